#pragma once

#include "screens/details-review/SelectedFilesVC.h"
#include "screens/details-review/SelectedFilesVCPresenterController.h"
#include "toolkit/ui-kit/controls/ButtonWithTrackingArea.h"
#include "toolkit/ui-kit/views/KeyWindows.h"
#include "toolkit/cocoa/WindowController.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace purgo {
class UpdaterItem;
using UpdaterItemPtr = std::shared_ptr<UpdaterItem>;
} // namespace purgo

namespace purgo {
class PathForRemove;
using PathForRemovePtr = std::shared_ptr<PathForRemove>;
} // namespace purgo

namespace purgo {
class AppsContainer;
using AppsContainerPtr = std::shared_ptr<AppsContainer>;
} // namespace purgo

namespace purgo {

class CloseAlertForRemoveFromNotificationWC;
class RemoveFromNotificationInfoData;
class RequestWindowHost;

/// The request window: movable by its background, clear, with its own buttons. A close asked by
/// the window system (its standard close button, a keyboard shortcut) goes to the controller
/// instead of closing; the controller's own closing closes it.
class RemoveFromNotificationWindow final : public DraggableWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RemoveFromNotificationWindow)

public:
    RemoveFromNotificationWindow();

    std::function<void()> onCloseRequested;
    /// Escape typed in the window: its red button's close.
    std::function<void()> onEscape;
    std::function<void()> onFlags;
    std::function<void()> onFullScreenChanged;
    std::function<void()> onResized;
    std::function<void()> onBackingChanged;

protected:
    void flagsChanged(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
};

/// The window in which the removals and updates that the menu-bar helper and the Trash monitor
/// hand over are reviewed and run: the review panel fills it, its own close, minimise and
/// full-screen buttons sit in its top left corner. Closing it returns to the main window (with
/// the applications or updates screen selected), or quits when the program was started only for
/// the request; a request of the monitor may first ask whether all applications should be
/// scanned. A request that arrives while another is shown waits, and is shown in the same window
/// when the first one closes; each request keeps its own origin.
///
///     m_fastRemove = RemoveFromNotificationWC::createWithisOpenedFromHelper(fromHelper, *this);
///     m_fastRemove->showRemoveWindowWithPaths(message.getPathsForRemove(), fromHelper);
///     …
///     void AppDelegate::closeFastRemoveCtrl() { m_fastRemove.reset(); }
///
/// The host outlives the controller; the controller calls `closeFastRemoveCtrl` last, after it
/// closed its window and asked for the screen to select. The title buttons' images are those of
/// the main window's buttons without its name prefix ("btn_red" …). GUI thread.
class RemoveFromNotificationWC final : public WindowController,
                                       public SelectedFilesVCPresenterController,
                                       public std::enable_shared_from_this<RemoveFromNotificationWC>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RemoveFromNotificationWC)

    struct Private
    {
    };

public:
    /// What the window does outside itself; an empty member takes the default.
    struct Environment
    {
        /// Makes a review panel. Default: a `SelectedFilesVC` with the panels' default environment.
        std::function<SelectedFilesVC *(QWidget *parent)> makePanel;
    };

    /// The window's size when it first shows, and its least size.
    static constexpr int initialWidth = 760;
    static constexpr int initialHeight = 600;
    static constexpr int minimumWidth = 640;
    static constexpr int minimumHeight = 480;

    /// A new controller whose request comes from the menu-bar helper (true) or the Trash monitor.
    [[nodiscard]] static std::shared_ptr<RemoveFromNotificationWC> createWithisOpenedFromHelper(bool isOpenedFromHelper,
                                                                                               RequestWindowHost &host,
                                                                                               Environment environment = {});
    RemoveFromNotificationWC(Private, bool isOpenedFromHelper, RequestWindowHost &host, Environment environment);
    ~RemoveFromNotificationWC() override;

    // ---- requests. `isOpenedFromHelper` is the request's origin; none: the controller's first.
    /// The offered paths, with the related files of the applications whose bundles they name.
    void showRemoveWindowWithPaths(const QList<PathForRemovePtr> &paths, std::optional<bool> isOpenedFromHelper = {});
    /// The related files of the applications the user has not removed yet (also when none).
    void showRemoveWindowWithAppItems(const QList<AppsContainerPtr> &items, std::optional<bool> isOpenedFromHelper = {});
    /// The updates; nothing is shown for an empty list.
    void showUpdateWindowWithItems(const QList<UpdaterItemPtr> &items, std::optional<bool> isOpenedFromHelper = {});

    /// Shows the window in front as key window (a fresh panel when it was visible already).
    void makeKeyAndShow();
    /// A fresh review panel for the current request.
    void replaceRemoveDialogVC();

    // ---- closing
    void closeWindow() { closeWindowAndMakeMainAppActiveWithSelectingApproprieteTab(false); }
    /// Goes back to the main window, or quits, as the request's origin and the settings say;
    /// `select` asks for the screen that matches the request. A waiting request is shown instead
    /// of the return or the quit.
    void closeWindowAndMakeMainAppActiveWithSelectingApproprieteTab(bool select);
    /// The panel closes with its hide animation (the close button, the menu's close and quit);
    /// `okBlock`, when given, runs once the panel reports that it closed (the menu's quit ends
    /// the program then).
    void closeWithOkBlock(std::function<void()> okBlock = {});

    // SelectedFilesVCPresenterController
    [[nodiscard]] bool isReadyToWork() const override { return true; }
    [[nodiscard]] SelectedFilesVCHostScreen *controller() const override { return nullptr; }
    void processCloseActionWithCompletion(std::function<void()> completion, bool mainButtonAction) override;

    /// The main menu's file actions: false without panel, else the panel's answer.
    [[nodiscard]] bool isFirstResponderAndHasSelectedItem() const;

    // ---- the title buttons (the main menu's minimise and full-screen items call the last two
    // while this window is key)
    void quitButtonHandler() { closeWithOkBlock(); }
    void minimizerButtonHandler();
    void fullScreenButtonHandler();
    /// The three buttons above everything else of the content.
    void makeControllButtonsForemost();
    /// Images for the pointer, the Option key and full screen now.
    void setControllButtonsImages();

    // ---- what is shown, for the delegate and tests
    [[nodiscard]] RemoveFromNotificationWindow *requestWindow() const { return m_window; }
    [[nodiscard]] const std::shared_ptr<RemoveFromNotificationInfoData> &removeData() const { return m_removeData; }
    [[nodiscard]] SelectedFilesVC *removeDialogVC() const { return m_removeDialogVC; }
    [[nodiscard]] QWidget *selectedViewContainer() const { return m_selectedViewContainer; }
    [[nodiscard]] CloseAlertForRemoveFromNotificationWC *closeAlert() const { return m_pCloseAlertWC.get(); }
    [[nodiscard]] ButtonWithTrackingArea *quitButton() const { return m_quitButton; }
    [[nodiscard]] ButtonWithTrackingArea *minimizeButton() const { return m_minimizeButton; }
    [[nodiscard]] ButtonWithTrackingArea *fullScreenButton() const { return m_fullScreenButton; }
    /// Requests waiting for the one shown to close.
    [[nodiscard]] int waitingRequestCount() const { return int(m_waiting.size()); }

private:
    void windowDidLoad();
    void awakeFromNib();
    void setUpButtons();
    void layoutContent();
    /// The data of a new request of that origin (none: the current one's).
    [[nodiscard]] std::shared_ptr<RemoveFromNotificationInfoData> newRequest(std::optional<bool> isOpenedFromHelper) const;
    void fillFromAppItems(const std::shared_ptr<RemoveFromNotificationInfoData> &data, const QList<AppsContainerPtr> &items) const;
    /// Shows `data` now, or lets it wait while another request is on screen.
    void present(std::shared_ptr<RemoveFromNotificationInfoData> data);
    /// Shows the next waiting request; false when none waits.
    bool showNextWaitingRequest();
    /// Closes the window and lets the host forget the controller, unless a request waits.
    void closeAndForget(bool select);
    void quitUnlessRequestWaits();

    RequestWindowHost &m_host;
    Environment m_env;
    const bool m_isOpenedFromHelper;
    std::unique_ptr<CloseAlertForRemoveFromNotificationWC> m_pCloseAlertWC;
    QPointer<ButtonWithTrackingArea> m_quitButton;
    QPointer<ButtonWithTrackingArea> m_minimizeButton;
    QPointer<ButtonWithTrackingArea> m_fullScreenButton;
    bool m_awakeFromNibInitially = true;
    QPointer<QWidget> m_selectedViewContainer;
    QPointer<QWidget> m_cornerMask; // clears what lies outside the rounded corners
    std::shared_ptr<RemoveFromNotificationInfoData> m_removeData;
    QPointer<SelectedFilesVC> m_removeDialogVC;
    QPointer<RemoveFromNotificationWindow> m_window;
    std::deque<std::shared_ptr<RemoveFromNotificationInfoData>> m_waiting;
};

} // namespace purgo
