#pragma once

#include "engine/main-window-core/BottomBarStateConfigurator.h"
#include "engine/apps/protocols/AppsContainer.h"

#include <QtCore/QSet>
#include <QtCore/QString>

#include <memory>

namespace purgo {

/// What the bottom bar's answers need of the applications and remains screen's controller:
/// which of its two screens is shown, and its two ways of uninstalling an entry.
class AppsListScreen
{
public:
    virtual ~AppsListScreen() = default;

    [[nodiscard]] virtual bool isApplicationsOnScreen() const = 0;
    [[nodiscard]] virtual bool isLeftoversOnScreen() const = 0;
    /// The normal one-step uninstall of `item`.
    virtual void performQuickUninstall(const AppsContainerPtr &item) = 0;
    /// Removes only the application bundle at `path` of `item`.
    virtual void deleteBinary(const QString &path, const AppsContainerPtr &item) = 0;
};

/// The bottom bar's answers on the applications and remains screens, and the updates screen's
/// uninstall requests carried out there. "Uninstall" while one application at a time is
/// uninstalled on the applications screen, "Remove" otherwise; the action waits for the scan,
/// for a selection on the remains screen and in expert mode, and for the sizes of the chosen
/// application otherwise. The selection comes from the shared `TrashManager`, the mode from the
/// shared `AppsRemoveModeManager`, the scan state and the entries from the shared
/// `AppsListManager`, each asked afresh.
///
///     const auto state = std::make_shared<AppsBottomBarState>(screen);
///     button->setText(state->actionTitle());
///
/// Main thread only.
class AppsBottomBarState final : public BottomBarStateConfigurator, public UpdaterAppUnistallPerformer
{
public:
    /// `screen` is held weakly; without it neither screen is shown and requests are dropped.
    explicit AppsBottomBarState(std::weak_ptr<AppsListScreen> screen);

    /// "Remove" and "Uninstall".
    [[nodiscard]] static QSet<QString> possibleActionTitles();

    [[nodiscard]] QString actionTitle() override;
    [[nodiscard]] bool isActionEnabled() override;
    [[nodiscard]] std::shared_ptr<ScanProgressItem> scanProgressItem() override { return nullptr; }
    [[nodiscard]] bool selectedFilesInfoIsVisible() override;
    /// 1 for the uninstall of one application, 0 otherwise.
    [[nodiscard]] std::int64_t bottomBarBottomAnalyticsIdentifier() override;
    [[nodiscard]] std::optional<QString> warningText() override { return std::nullopt; }

    /// Nothing for a path that is no entry, or an entry outside a list.
    void onUpdaterUninstallAppAt(const QString &appPath, bool fullUninstall) override;

private:
    /// The applications screen while expert mode is off.
    [[nodiscard]] bool isSingleUninstall() const;

    std::weak_ptr<AppsListScreen> m_screen;
};

} // namespace purgo
