#pragma once

#include "screens/main-window/WindowButtonImages.h"
#include "toolkit/ui-kit/controls/ButtonWithTrackingArea.h"
#include "toolkit/ui-kit/views/KeyWindows.h"
#include "toolkit/cocoa/WindowController.h"
#include "platform/NotificationCenter.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QVariantAnimation>
#include <QtWidgets/QFileDialog>

#include <functional>
#include <memory>
#include <optional>
#include <vector>


class QAction;

namespace purgo {

class ApplicationsVC;
class OpenWithWindow;
class StandardAlertBuilder;
class ToolsOffer;

/// The main window: frameless, movable by its background, clear; it draws its own buttons.
class MainDraggableWindow final : public DraggableWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainDraggableWindow)

public:
    /// Titled, miniaturisable, resizable, full-size content view.
    static constexpr quint64 mainStyleMask = 0x800D;

    explicit MainDraggableWindow(QWidget *parent = nullptr);

    /// Told of every change of the modifier keys and of Escape.
    std::function<void(Qt::KeyboardModifiers)> onFlagsChanged;
    std::function<void()> onCancelOperation;
    std::function<void(int key)> onKeyDown;
    /// Asked before the window closes; false keeps it open.
    std::function<bool()> shouldClose;
    /// Told when the window moved or changed its size.
    std::function<void()> onFrameChanged;

protected:
    void flagsChanged(QKeyEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
};

namespace main_window {

/// Owns the main window and its applications screen: sizes and centres the window, draws its
/// close, minimise and full-screen buttons, turns Escape and keys into notifications and quits
/// only once an open review panel is closed.
///
///     auto controller = std::make_unique<WindowController>();
///     controller->showWindow();
///
/// Main thread only.
class WindowController final : public purgo::WindowController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WindowController)

public:
    /// The first-run size, also the minimum on every start.
    static constexpr int minimumWidth = 1152;
    static constexpr int minimumHeight = 712;
    static constexpr int maximumWidth = 2880;
    static constexpr int maximumHeight = 1800;
    /// How far above the vertical centre of its screen the centred window sits.
    static constexpr int centringOffset = 30;
    static constexpr int frameResetDurationMs = 500;
    /// How long a quit waits for a review panel that still moves in before asking it again.
    static constexpr int QuitRetryMs = 100;
    /// Where the window's frame ("x y width height") is kept between starts, in the standard
    /// defaults.
    static inline const QString frameDefaultsKey = QStringLiteral("NSWindow Frame PurgoMainWindow");
    /// The saved frame when there is one that still fits on a screen of `screens` (made no
    /// smaller than the minimum).
    [[nodiscard]] static std::optional<QRect> savedFrame(const QList<QRect> &screens);

    /// The frame of a window of `size` centred on `screen`, `centringOffset` points above centre
    /// (y grows downwards).
    [[nodiscard]] static QRect centredFrame(const QRect &screen, const QSize &size);

    /// Builds the window and its screen. `screen` null: a new applications screen.
    explicit WindowController(std::shared_ptr<ApplicationsVC> screen = nullptr);
    ~WindowController() override;

    [[nodiscard]] MainDraggableWindow *window() const { return m_window; }
    void showWindow(QObject *) override { showWindow(); }
    [[nodiscard]] const std::shared_ptr<ApplicationsVC> &getApplicationsVC() const { return m_applicationsVC; }
    [[nodiscard]] ButtonWithTrackingArea *quitButton() const { return m_quitButton; }
    [[nodiscard]] ButtonWithTrackingArea *minimizeButton() const { return m_minimizeButton; }
    [[nodiscard]] ButtonWithTrackingArea *fullScreenButton() const { return m_fullScreenButton; }
    /// The image names the buttons show now.
    [[nodiscard]] WindowButtonImages currentImages(bool hovered) const;

    /// Shows the window (first run: 1152 × 712, centred; later: keeps its frame, never smaller)
    /// and lets the applications screen start.
    void showWindow();
    void showScreen(int state);
    void showApplications() { showScreen(0); }
    void showLeftovers() { showScreen(1); }
    void showExtensions() { showScreen(2); }
    void showStartupItems() { showScreen(3); }
    void showUpdaterTab() { showScreen(4); }
    void showLeftMenuAdvertisementSection() { showScreen(5); }

    /// The Open With window as a sheet of the main window, made on first use; nothing while it
    /// shows.
    void showDefaultApplications();
    [[nodiscard]] bool isOpenWithVisible() const;
    [[nodiscard]] const std::shared_ptr<OpenWithWindow> &openWithWindowController() const { return m_openWith; }
    /// The Open With window asks for the application of `bundleIdentifier`.
    void onTryToSelectAppWithBundleID(const QString &bundleIdentifier);
    /// The Open With window closed: it is let go.
    void onOpenWithWindowClosed();

    /// The removal history over the main window; a restore that changed something asks to rescan.
    void showRemovalHistory();
    /// The history window closes: when files were restored, the rescan question (a rescan waits
    /// for an open review panel to close).
    void fileRestorationWindowWantsToBeClosed(bool hasChanges);
    [[nodiscard]] const std::shared_ptr<StandardAlertBuilder> &standardAlertBuilder() const { return m_alertBuilder; }

    /// The File menu's actions (0 reveal, 1 get info, 2 deselect all) and the search command go
    /// to the Open With window while it shows, else to the applications screen.
    [[nodiscard]] bool canPerformAppMenuAction(qint64 action, QAction *menuItem);
    void performAppMenuAction(qint64 action);
    void makeSearchFieldActive();

    /// The open panel of the uninstall and reset commands: application bundles from the root's
    /// Applications folder go to the drag-and-drop manager. Equal flags do nothing.
    void openApplicationDialogAndSelectApplications(bool uninstall, bool reset);
    void uninstallApplicationPressed() { openApplicationDialogAndSelectApplications(true, false); }
    void resetApplicationPressed() { openApplicationDialogAndSelectApplications(false, true); }
    /// The open panel while it shows.
    [[nodiscard]] QFileDialog *applicationPanel() const { return m_panel; }
    /// Makes the open panel of the uninstall and reset commands as a child of `parent`; the
    /// controller gives it its title, button, folder and modality. Set by the start-up wiring
    /// (the program's panel of application bundles); unset, a plain dialog that chooses folders.
    using ApplicationPanelFactory = std::function<QFileDialog *(QWidget *parent)>;
    static void setApplicationPanelFactory(ApplicationPanelFactory factory);
    [[nodiscard]] static const ApplicationPanelFactory &applicationPanelFactory();

    // The Edit and View menus' list commands.
    void allApplicationsPressed();
    void selectedApplicationsPressed();
    void incompatibleApplicationsPressed();
    void selectAllRemains();
    void selectAllFilesForActiveApplication();
    void resetSelectedApplication();

    /// Whether a scan may start: not while a review panel is open.
    [[nodiscard]] bool isPossibleToStartScan() const;

    // The window's buttons and commands.
    void closeButtonPressed() { tryToQuitApplication(false); }
    void minimizerButtonHandler();
    void zoomButtonHandler();
    void fullScreenAction();
    /// Quits, or, with a review panel open, only hides the panel (and quits after it when
    /// `fromMenu`).
    void tryToQuitApplication(bool fromMenu);
    /// Quits once the review panel has closed (waiting while it still moves in); the user may
    /// keep a removal under way, and the program with it.
    void quitClosingThePanel();
    /// Animates the window to its minimum size at its origin (settings reset).
    void resetFrame();
    [[nodiscard]] QVariantAnimation *frameResetAnimation() const { return m_resetAnimation; }

    /// A new scan, unless the review panel is open (the start-rescan notification, the menu).
    void refreshPressed();

    /// Quits the program (tests replace it).
    std::function<void()> terminate;
    /// Starts a new applications scan (tests replace it).
    std::function<void()> rescan;

    void setControllButtonsImages();
    void makeControllButtonsForemost();

    /// The cross-promotion offer "Offer1", shown after a finished scan.
    [[nodiscard]] ToolsOffer &toolsOffer() const { return *m_offer; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setUpButtons();
    void setSizeLimits();
    void saveFrame();
    /// A window of the program that closed while it had the keyboard hands it back here.
    void sideWindowHidden(QWidget *window);

    QPointer<MainDraggableWindow> m_window;
    std::shared_ptr<ApplicationsVC> m_applicationsVC;
    QPointer<ButtonWithTrackingArea> m_quitButton;
    QPointer<ButtonWithTrackingArea> m_minimizeButton;
    QPointer<ButtonWithTrackingArea> m_fullScreenButton;
    QPointer<QVariantAnimation> m_resetAnimation;
    std::vector<platform::ObserverToken> m_tokens;
    std::shared_ptr<void> m_relay; // hears the list manager, the Open With and history windows
    std::shared_ptr<OpenWithWindow> m_openWith;
    std::shared_ptr<StandardAlertBuilder> m_alertBuilder;
    QPointer<QFileDialog> m_panel;
    std::unique_ptr<ToolsOffer> m_offer;
    bool m_savesFrame = false;
    std::optional<QRect> m_frameToRestore;
};

} // namespace main_window

} // namespace purgo
