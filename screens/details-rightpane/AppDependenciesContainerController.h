#pragma once

#include "screens/details-rightpane/RightPaneInterfaces.h"
#include "engine/apps/protocols/ScreenState.h"
#include "toolkit/cocoa/ViewController.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <memory>
#include <optional>

namespace purgo {

class ViewFillLayout;

class AppDependenciesContainerController;
class NoAppsFoundForSearchQueryVCDataSource;
class RemainsEmptyViewSelectionManager;

/// Owns the right half of a window: shows exactly one child over the host view, decided from a
/// few inputs in a fixed order (home-folder access, scanning, search without results, empty
/// selection, application chooser, extension group, startup item, update, service files). The
/// three state children are made by name when first needed and released once a state further
/// down is shown. Input writes coalesce into one re-evaluation on the next main-queue turn;
/// `updateStateForced` re-evaluates at once.
///
/// Main thread only.
///
///     auto container = std::make_unique<AppDependenciesContainerController>(rightHost);
///     container->setController(screen);
///     container->setShouldShowScanningState(false);
class AppDependenciesContainerController final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppDependenciesContainerController)

public:
    /// `view`: the host whose whole bounds the visible child fills. Asks once whether the home
    /// folder can be read.
    explicit AppDependenciesContainerController(QWidget *view);
    ~AppDependenciesContainerController() override;

    [[nodiscard]] QWidget *view() const { return m_view; }

    void setDelegate(const std::weak_ptr<AppDependenciesContainerControllerDelegate> &delegate) { m_delegate = delegate; }
    void setController(const std::weak_ptr<ApplicationsScreenState> &controller) { m_controller = controller; }
    void setEmptySearchQueryDataSource(const std::weak_ptr<NoAppsFoundForSearchQueryVCDataSource> &dataSource)
    {
        m_emptySearchQueryDataSource = dataSource;
    }
    void setEmptySelectionDataSource(const std::weak_ptr<DependenciesEmptySelectionStateDataSource> &dataSource)
    {
        m_emptySelectionDataSource = dataSource;
    }

    // The detail children, made by their owners and only held here.
    void setAppsServiceFilesVC(ViewControllerPtr vc) { m_appsServiceFilesVC = std::move(vc); }
    void setAppDepExtensionsVC(ViewControllerPtr vc) { m_appDepExtensionsVC = std::move(vc); }
    void setAccessUserFolderVC(ViewControllerPtr vc) { m_accessUserFolderVC = std::move(vc); }
    void setSelectDefaultApplications(ViewControllerPtr vc) { m_selectDefaultApplications = std::move(vc); }
    void setStartupItemDetailsViewController(ViewControllerPtr vc) { m_startupItemDetailsViewController = std::move(vc); }
    void setUpdaterDetailsViewController(ViewControllerPtr vc) { m_updaterDetailsViewController = std::move(vc); }
    [[nodiscard]] const ViewControllerPtr &appsServiceFilesVC() const { return m_appsServiceFilesVC; }

    // The state children (null while not made).
    [[nodiscard]] const ViewControllerPtr &scanningStateVC() const { return m_scanningStateVC; }
    [[nodiscard]] const ViewControllerPtr &noAppsFoundForSearchQueryVC() const { return m_noAppsFoundForSearchQueryVC; }
    [[nodiscard]] const ViewControllerPtr &emptySelectionStateVC() const { return m_emptySelectionStateVC; }

    /// The child shown by the last pass that found one to show; null: none yet (or released).
    [[nodiscard]] ViewControllerPtr visibleViewController() const { return m_visibleViewController.lock(); }

    // Inputs. Each of the four truth values requests a re-evaluation on every write;
    // `extensionsViewMode` only when it changes.
    void setShouldShowScanningState(bool value);
    void setShoudlShowSelectDefaultApplications(bool value);
    void setShouldShowEmptySelectionState(bool value);
    void setShouldShowGrantAccess(bool value);
    void setExtensionsViewMode(int mode);
    [[nodiscard]] bool shouldShowScanningState() const { return m_shouldShowScanningState; }
    [[nodiscard]] bool shoudlShowSelectDefaultApplications() const { return m_shoudlShowSelectDefaultApplications; }
    [[nodiscard]] bool shouldShowEmptySelectionState() const { return m_shouldShowEmptySelectionState; }
    [[nodiscard]] bool shouldShowGrantAccess() const { return m_shouldShowGrantAccess; }
    [[nodiscard]] int extensionsViewMode() const { return m_extensionsViewMode; }

    // Outputs of the last re-evaluation.
    [[nodiscard]] bool scanningStateVisible() const { return m_scanningStateVisible; }
    [[nodiscard]] bool emptySelectionStateVisible() const { return m_emptySelectionStateVisible; }
    [[nodiscard]] bool isUpdatingState() const { return m_isUpdatingState; }
    /// Re-evaluations run so far (tests count coalescing with it).
    [[nodiscard]] int evaluationCount() const { return m_evaluationCount; }

    /// Requests one re-evaluation on the main queue; calls while one is pending do nothing.
    void updateAsync();
    /// Re-evaluates now; a pending request then does nothing.
    void updateStateForced();

    /// The drag-and-drop hint of the placeholder or the scanning child on the applications
    /// screen, in the coordinates of the host's window; the null rectangle otherwise.
    [[nodiscard]] QRect dndDropViewFrame() const;

    /// The name of the notification posted whenever the placeholder or the no-results page shows.
    static const QString OverlayNotificationsShowResultsViewStateChanged;

protected:
    /// Keeps the shown child filling the host when the host is resized.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void show(const ViewControllerPtr &child, ViewFillLayout &fill);
    void setVisibleViewController(const ViewControllerPtr &child);
    ViewControllerPtr makeChild(const QString &className) const;

    QPointer<QWidget> m_view;
    std::weak_ptr<AppDependenciesContainerControllerDelegate> m_delegate;
    std::weak_ptr<ApplicationsScreenState> m_controller;
    std::weak_ptr<NoAppsFoundForSearchQueryVCDataSource> m_emptySearchQueryDataSource;
    std::weak_ptr<DependenciesEmptySelectionStateDataSource> m_emptySelectionDataSource;
    ViewControllerPtr m_appsServiceFilesVC;
    ViewControllerPtr m_appDepExtensionsVC;
    ViewControllerPtr m_accessUserFolderVC;
    ViewControllerPtr m_selectDefaultApplications;
    ViewControllerPtr m_startupItemDetailsViewController;
    ViewControllerPtr m_updaterDetailsViewController;
    ViewControllerPtr m_scanningStateVC;
    ViewControllerPtr m_noAppsFoundForSearchQueryVC;
    ViewControllerPtr m_emptySelectionStateVC;
    std::weak_ptr<ViewController> m_visibleViewController;
    bool m_shouldShowScanningState = true;
    bool m_shoudlShowSelectDefaultApplications = false;
    bool m_shouldShowEmptySelectionState = true;
    bool m_shouldShowGrantAccess = false;
    int m_extensionsViewMode = 0;
    bool m_scanningStateVisible = false;
    bool m_emptySelectionStateVisible = false;
    bool m_isUpdatingState = false;
    int m_evaluationCount = 0;
};

} // namespace purgo
