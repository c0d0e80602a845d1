#pragma once

#include "screens/main-window-search/NoAppsFoundInfo.h"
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

class AppDependenciesContainerController;
class RemainsEmptyViewSelectionManger;

/// Where the container reads the current screen of its window (the applications screen answers).
class ApplicationsScreenState
{
public:
    virtual ~ApplicationsScreenState() = default;
    [[nodiscard]] virtual ScreenState screenState() const = 0;
};

/// Told whenever the container shows another child (or none).
class AppDependenciesContainerControllerDelegate
{
public:
    virtual ~AppDependenciesContainerControllerDelegate() = default;
    virtual void appDepenciesContainerChangedOnContoller(const ViewControllerPtr &visibleViewController) = 0;
};

/// What the empty-selection placeholder shows, supplied by the screen behind it.
class DependenciesEmptySelectionStateDataSource
{
public:
    virtual ~DependenciesEmptySelectionStateDataSource() = default;
    /// Identity of the state; a change rebuilds the placeholder.
    [[nodiscard]] virtual std::int64_t stateID() const = 0;
    /// True: icon, title and description; false: the screen's illustration.
    [[nodiscard]] virtual bool shouldDescribeReasonOfBeingEmpty() const = 0;
    [[nodiscard]] virtual bool shouldShowDnDHint() const = 0;
    /// The illustration (the placeholder takes it into its view).
    [[nodiscard]] virtual QWidget *rightPanelEmptyView() = 0;
    /// Told of the remains illustration; null: none.
    [[nodiscard]] virtual RemainsEmptyViewSelectionManger *remainsEmptyViewSelectionManger() = 0;
    /// Tagged texts (markup) and the icon of the explanation face; none: not given.
    [[nodiscard]] virtual std::optional<QString> buildRightPanelDescriptionLabel() const = 0;
    [[nodiscard]] virtual std::optional<QImage> buildRightPanelIcon() const = 0;
    [[nodiscard]] virtual std::optional<QString> buildRightPanelTitle() const = 0;
    [[nodiscard]] virtual bool isLeftoversOnScreen() const = 0;
    /// A search with a non-empty query found nothing (read by the container).
    [[nodiscard]] virtual bool hasntResultsForNonEmptySearchQuery() const = 0;
};

/// The empty-selection placeholder as the container drives it.
class EmptySelectionStatePage
{
public:
    virtual ~EmptySelectionStatePage() = default;
    virtual void setController(const std::weak_ptr<DependenciesEmptySelectionStateDataSource> &controller) = 0;
    virtual void updateContent() = 0;
    /// Host of the drag-and-drop hint; null: none.
    [[nodiscard]] virtual QWidget *dndHintView() const = 0;
};

/// The scanning placeholder as the container reads it.
class ScanningStatePage
{
public:
    virtual ~ScanningStatePage() = default;
    /// Host of the drag-and-drop hint; null: none.
    [[nodiscard]] virtual QWidget *dndHintContainer() const = 0;
};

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
    void show(const ViewControllerPtr &child, QList<QPointer<QWidget>> &keep);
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
