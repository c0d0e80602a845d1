#pragma once

// Helpers of the view, window and sheet tests: fixed screens, a system version of choice, and
// waiting for the event loop.

#include "toolkit/cocoa/Screens.h"

#include "foundation/base/MacOSVersion.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

namespace purgo::test {

/// Replaces the screens for the life of the object.
class ScopedScreens final
{
public:
    explicit ScopedScreens(QList<ScreenInfo> screens) { Screens::setScreensForTesting(std::move(screens)); }
    ~ScopedScreens() { Screens::setScreensForTesting(std::nullopt); }
    ScopedScreens(const ScopedScreens &) = delete;
    ScopedScreens &operator=(const ScopedScreens &) = delete;
};

/// One screen of 1440 × 900 at `scale`.
[[nodiscard]] ScreenInfo screenWithScale(double scale);

/// A system version read from a SystemVersion.plist of its own (under a temporary root).
[[nodiscard]] std::shared_ptr<const MacOSVersion> systemVersion(const QString &productVersion);

/// Shows `window` and waits until it is exposed and active.
bool showAndActivate(QWidget *window);

/// Runs the event loop until `condition` holds or `timeoutMs` pass; whether it held.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 3000);

/// Runs the event loop for `ms` milliseconds.
void processEvents(int ms = 0);

} // namespace purgo::test
