#pragma once

#include "foundation/utilities/ScanProgressItem.h"

#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace purgo {

/// What the main window's bottom bar asks of the screen it serves: the action button's title
/// and whether it is enabled, the scan progress to show, whether the selected-files summary is
/// shown, the button's analytics identifier and a warning line. Asked on the main thread.
class BottomBarStateConfigurator
{
public:
    virtual ~BottomBarStateConfigurator() = default;

    [[nodiscard]] virtual QString actionTitle() = 0;
    [[nodiscard]] virtual bool isActionEnabled() = 0;
    [[nodiscard]] virtual std::shared_ptr<ScanProgressItem> scanProgressItem() = 0;
    [[nodiscard]] virtual bool selectedFilesInfoIsVisible() = 0;
    [[nodiscard]] virtual std::int64_t bottomBarBottomAnalyticsIdentifier() = 0;
    [[nodiscard]] virtual std::optional<QString> warningText() = 0;
};

/// The updates screen's request to uninstall an application it lists: the whole application
/// with its files, or only its bundle.
class UpdaterAppUnistallPerformer
{
public:
    virtual ~UpdaterAppUnistallPerformer() = default;

    virtual void onUpdaterUninstallAppAt(const QString &appPath, bool fullUninstall) = 0;
};

} // namespace purgo
