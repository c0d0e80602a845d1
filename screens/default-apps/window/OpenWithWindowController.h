#pragma once

#include "screens/details-rightpane/RightPaneInterfaces.h"
#include "screens/default-apps/window/OpenWithInterfaces.h"
#include "screens/main-window-controls/ScreenControllerFactory.h"
#include "screens/main-window-search/NoAppsFoundDataSource.h"
#include "toolkit/cocoa/View.h"
#include "toolkit/cocoa/WindowController.h"

#include <QtCore/QPointer>

#include <memory>

class QPushButton;

namespace purgo {

class AppDependenciesContainerController;
class ButtonWithTrackingArea;
class ColoredView;
class DefaultApplicationsVC;
class NoAppsFoundInfo;
class OpenWithCloseButton;
class SelectDefaultApplicationVC;
class SplitViewWithDivider;
class TQTextField;
class TwoStyledButtonWithTrackingArea;

/// The window's content: a rounded rectangle (radius 24, palette case 13) with a 48-point band
/// (case 199) along its top.
class OpenWithContentView final : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OpenWithContentView)

public:
    explicit OpenWithContentView(QWidget *parent = nullptr);
    void awakeFromNib() override;
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;
};

/// The Open With window, a sheet of the main window: a header with the title and a close button,
/// the document-type list on the left and the right panel (the chooser of the selected type, the
/// Open With illustration while none is selected, or the no-results page of a search), and a
/// bottom bar with "Close" and "Set as Default". It tells its listener when it has closed and,
/// in a later turn, which application the user asked to see.
///
///     auto controller = OpenWithWindowController::make();
///     controller->setListener(mainWindow);
///     tq_beginSheet(mainWindow->window(), controller->window());
///
/// Main thread only. Every opening after a close makes a new controller with new panes; the
/// sort order and the selected type live outside them.
class OpenWithWindowController final : public WindowController,
                                       public OpenWithWindow,
                                       public DependenciesEmptySelectionStateDataSource,
                                       public DefaultApplicationsVCDelegate,
                                       public SelectDefaultApplicationVCDelegate,
                                       public NoAppsFoundForSearchQueryVCDataSource,
                                       public OpenWithBottomBarUpdate,
                                       public std::enable_shared_from_this<OpenWithWindowController>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OpenWithWindowController)

public:
    /// A controller with its window loaded.
    [[nodiscard]] static std::shared_ptr<OpenWithWindowController> make();
    OpenWithWindowController();
    ~OpenWithWindowController() override;

    // OpenWithWindow
    void setListener(std::weak_ptr<OpenWithWindowControllerListener> listener) override { m_listener = std::move(listener); }
    [[nodiscard]] QWidget *window() override;
    void makeSearchFieldActive() override;
    bool canPerformAppMenuAction(qint64 action, QAction *menuItem) override;
    void performAppMenuAction(qint64 action) override;

    void updateBottomBar() override;
    void closeOpenWithWindow();
    void onCloseButton();
    void onActionBtnPressed();
    void configureActionButton();

    // DefaultApplicationsVCDelegate
    void defaultApplicationDidSelectContainer(const DefaultApplicationsContainerPtr &container) override;
    // SelectDefaultApplicationVCDelegate
    bool selectDefaultApplicationsControllerCanShowInApplicationsAppWithBundleID(SelectDefaultApplicationVC &controller,
                                                                               const QString &bundleID) override;
    void selectDefaultApplicationsControllerTryToSelectAppWithBundleID(SelectDefaultApplicationVC &controller,
                                                                      const QString &bundleID) override;

    // DependenciesEmptySelectionStateDataSource
    std::int64_t stateID() const override { return 0; }
    bool shouldDescribeReasonOfBeingEmpty() const override;
    bool shouldShowDnDHint() const override { return false; }
    QWidget *rightPanelEmptyView() override;
    RemainsEmptyViewSelectionManager *remainsEmptyViewSelectionManager() override;
    std::optional<QString> buildRightPanelDescriptionLabel() const override;
    std::optional<QImage> buildRightPanelIcon() const override { return std::nullopt; }
    std::optional<QString> buildRightPanelTitle() const override { return std::nullopt; }
    bool isLeftoversOnScreen() const override { return false; }
    bool hasntResultsForNonEmptySearchQuery() const override;
    // NoAppsFoundForSearchQueryVCDataSource
    std::shared_ptr<NoAppsFoundInfo> getNoAppsFoundInfo() override;

    [[nodiscard]] const std::shared_ptr<DefaultApplicationsVC> &defaultApplicationsVC() const { return m_defaultApplicationsVC; }
    [[nodiscard]] const std::shared_ptr<SelectDefaultApplicationVC> &selectedDefaultTypeVC() const { return m_selectedDefaultTypeVC; }
    [[nodiscard]] AppDependenciesContainerController *rightPanelController() const;
    [[nodiscard]] TwoStyledButtonWithTrackingArea *actionBtn() const;
    [[nodiscard]] TQTextField *titleLabel() const;
    [[nodiscard]] OpenWithCloseButton *bottomBarCloseBtn() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadWindow();
    void windowDidLoad();
    void layoutContent();

    std::weak_ptr<OpenWithWindowControllerListener> m_listener;
    std::shared_ptr<DefaultApplicationsVC> m_defaultApplicationsVC;
    std::shared_ptr<SelectDefaultApplicationVC> m_selectedDefaultTypeVC;
    std::unique_ptr<AppDependenciesContainerController> m_rightPanelController;

    QPointer<TwoStyledButtonWithTrackingArea> m_actionBtn;
    QPointer<TQTextField> m_titleLabel;
    QPointer<ButtonWithTrackingArea> m_closeBtn;
    QPointer<OpenWithCloseButton> m_bottomBarCloseBtn;
    QPointer<QWidget> m_groupsContainer;
    QPointer<SplitViewWithDivider> m_splitView;
    QPointer<ColoredView> m_bottomBarSeparator;
    QPointer<QWidget> m_bottomBarContainer;
    QPointer<QWidget> m_groupContentContainer;
};

/// Registers the window's maker with the main window's screen factory and its panes' forms with
/// the view-controller factory (start-up wiring).
void registerOpenWithWindow();

} // namespace purgo
