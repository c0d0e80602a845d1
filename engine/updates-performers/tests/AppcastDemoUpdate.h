#pragma once
// The appcast tests' run of the real driver on the installed Demo 1.0 (see their fixtures).

#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-core/tests/UpdatesTestSupport.h"
#include "engine/updates-performers/AppcastUpdateDriver.h"
#include "engine/updates-performers/SparkleUpdatePerformer.h"

#include <gtest/gtest.h>

#include <QtCore/QString>

#include <mutex>
#include <vector>

namespace purgo::test {

/// Runs the appcast performer with the real driver on the Demo application at `app` (1.0, the
/// update `offered`, as its feed offers it) and returns its final events: those that came by the
/// first one (a failed expectation when none comes within 20 s) and within `settleMs` more of the
/// event loop.
inline std::vector<UpdatePerformerEvent> runDemoUpdate(const QString &app, int settleMs, const QString &offered = QStringLiteral("2.0"))
{
    auto item = ApplicationUpdate::make({.path = app, .bundleID = QStringLiteral("com.example.demo"), .type = UpdaterItemType::sparkle,
                                         .currentVersion = QStringLiteral("1.0"), .currentBuild = QStringLiteral("1.0"),
                                         .updateVersion = offered, .updateBuild = offered, .canBeUpdated = true});
    auto performer = SparkleUpdatePerformer::make(item, nullptr, AppcastUpdateDriver::factory());
    std::mutex lock;
    std::vector<UpdatePerformerEvent> finals;
    performer->update([&](const UpdatePerformerEvent &event) {
        if (event.kind == UpdatePerformerEvent::Kind::progress || event.kind == UpdatePerformerEvent::Kind::started)
            return;
        std::lock_guard guard(lock);
        finals.push_back(event);
    });
    EXPECT_TRUE(waitUntil(
        [&] {
            std::lock_guard guard(lock);
            return !finals.empty();
        },
        20000));
    processEventsFor(settleMs);
    std::lock_guard guard(lock);
    return finals;
}

} // namespace purgo::test
