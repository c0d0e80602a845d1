#pragma once

#include "engine/helper/model/HelperFeature.h"
#include "screens/helper/ui/HelperWCDelegate.h"
#include "screens/helper/ui/StatusItem.h"
#include "toolkit/cocoa/ColoredViews.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace purgo {
class HoverCustomButton;
} // namespace purgo

namespace purgo::helper {

class LaunchMainAppButton;

/// The helper window's in-process notifications (default centre, no object, no user info).
namespace HelperNotificationsNames {
/// The window has been shown and is visible.
inline const QString windowWasOpened = QStringLiteral("HelperWindowWasOpenedNotificationName");
/// The window is about to close.
inline const QString windowWasClosed = QStringLiteral("HelperWindowWasClosedNotificationName");
} // namespace HelperNotificationsNames

/// The helper's version texts from its main bundle's Info dictionary (of the helper, so it never
/// meets the main application's promotion manager).
class PromoManager final
{
public:
    PromoManager() = delete;
    /// The value of `key` when it is a string.
    [[nodiscard]] static std::optional<QString> infoString(const QString &key);
    /// "v. <short version> (<build>)" when both exist.
    [[nodiscard]] static std::optional<QString> versionText();
};

/// The kind of the sheet on top of the helper window, which decides whether it may close.
enum class TopSheetKind { none, loginItemPopup, other };
/// The window closes with no sheet or under the login-item popup; any other sheet (the
/// not-found alert) keeps it open.
[[nodiscard]] bool windowMayClose(TopSheetKind kind);
/// The kind of `window`'s top sheet.
[[nodiscard]] TopSheetKind topSheetKind(QWidget *window);

/// Where the helper window goes under its status item, in bottom-up coordinates (origin at the
/// bottom left, y up): centred under the anchor, moved left so that its right edge stays 10
/// points inside `screen`, its top 4 points below the anchor; over an anchor in the lower half
/// of its screen (a bottom panel) its bottom goes 4 points above the anchor instead.
[[nodiscard]] QPointF helperWindowOrigin(const QRectF &anchor, const QSizeF &window, const std::optional<QRectF> &screen);
/// The same for Qt's coordinates (y down): flipped once, on the anchor's screen.
[[nodiscard]] QPoint helperWindowPosition(const QRect &anchor, const QSize &window, const QRect &screen);

/// A background of the window with some corners rounded (the window's own corners).
class HelperMainWindowBackgroundView final : public ColoredView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HelperMainWindowBackgroundView)

public:
    enum Corners { noCorners = 0, topCorners = 1, bottomCorners = 2 };
    explicit HelperMainWindowBackgroundView(int corners = noCorners, QWidget *parent = nullptr);
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

private:
    int m_corners;
};

/// The helper's floating window: frameless, translucent, kept on top, corners of radius 12. It
/// closes as soon as the user works elsewhere: when it stops being the active window, or on a
/// left press in another window of the helper while the outside-press watch runs; and with
/// Escape, as any panel does.
class HelperMainWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HelperMainWindow)

public:
    static constexpr double cornerRadius = 12.0;

    explicit HelperMainWindow(QWidget *parent = nullptr);
    ~HelperMainWindow() override;

    /// Posts the closed notification and closes, unless a sheet other than the login-item popup
    /// is attached. Nothing while hidden.
    void closeWindow();
    void startOutsideClickMonitor();
    void stopOutsideClickMonitor();
    [[nodiscard]] bool hasOutsideClickMonitor() const { return m_monitor != nullptr; }

signals:
    void windowWillClose();
    void frameChanged();

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class OutsideClickMonitor;
    std::unique_ptr<OutsideClickMonitor> m_monitor;
    std::optional<QPoint> m_dragOffset;
};

/// The helper window's controller: builds the window (the coloured header for the applications
/// summary, the stack of feature blocks, the bottom area with the button that opens the main
/// application and the settings button with the helper's menu), shows it under the status item,
/// keeps its frame under "HelperWCAutosave" and runs its menu. Made once and reused; closing
/// only hides the window.
class HelperWC final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HelperWC)

public:
    static inline const QString windowFrameSaveName = QStringLiteral("HelperWCAutosave");
    /// The key of the frame in the helper's standard suite.
    static inline const QString frameDefaultsKey = QStringLiteral("NSWindow Frame HelperWCAutosave");
    static constexpr int minimumWidth = 360;
    static constexpr int defaultWidth = 390;
    static constexpr int headerHeight = 64;
    static constexpr int bottomHeight = 56;

    struct Environment
    {
        /// Ends the program (default: the application object's quit).
        std::function<void()> quit;
    };

    explicit HelperWC(Environment environment = {}, QObject *parent = nullptr);
    ~HelperWC() override;

    /// Builds the window and its parts, then styles them (`awakeFromNib`).
    void loadWindow();
    void awakeFromNib();

    [[nodiscard]] HelperMainWindow *window() const { return m_window; }
    void setDelegate(const std::weak_ptr<HelperWCDelegate> &delegate) { m_delegate = delegate; }
    [[nodiscard]] std::shared_ptr<HelperWCDelegate> delegate() const { return m_delegate.lock(); }

    /// Appends a block's view to the stack, 24 points narrower than it.
    void addBlockView(QWidget *view, HelperFeature feature);
    /// Closes a visible window, shows a hidden one under the item.
    void toggle(StatusItem *statusItem);
    void showWindowUnder(StatusItem *statusItem, const std::function<void()> &completion);
    /// The window is closing: the item's highlight goes off.
    void windowWillClose();
    /// Puts the window under the status item, inside its screen (10 points from the right edge
    /// at the least), at the size it has now.
    void placeUnderStatusItem();

    // Actions.
    void settingsButtonPressed();
    void openPGMenuItemPressed();
    void onMainActionBtnPressed();
    void rescanMenuItemPressed();
    void onShowNewUpdatesBadgePressed();
    void onShowNewStartupItemsBadgePressed();
    void onTestModeBtnStateChanged();
    void quitMenuItemPressed();
    /// Enables and titles one item of the menu; the answer is whether it is enabled.
    bool validateMenuItem(QAction *item);
    /// Every item, as before the menu shows.
    void validateMenu();

    // The parts (the features manager, tests).
    [[nodiscard]] QWidget *mainContainer() const { return m_mainContainer; }
    [[nodiscard]] ColoredView *frameView() const { return m_frameView; }
    [[nodiscard]] ColoredView *helperHeaderWindowBackgroundView() const { return m_header; }
    [[nodiscard]] ColoredView *helperMainWindowBackgroundView() const { return m_main; }
    [[nodiscard]] ColoredView *helperBottomWindowBackgroundView() const { return m_bottom; }
    [[nodiscard]] QMenu *helperMenu() const { return m_helperMenu; }
    [[nodiscard]] QAction *openPGMenuItem() const { return m_openPGMenuItem; }
    [[nodiscard]] QAction *rescanMenuItem() const { return m_rescanMenuItem; }
    [[nodiscard]] QAction *showNewUpdatesBadgeMenuItem() const { return m_showNewUpdatesBadgeMenuItem; }
    [[nodiscard]] QAction *showNewStartupItemsBadgeMenuItem() const { return m_showNewStartupItemsBadgeMenuItem; }
    [[nodiscard]] QAction *versionMenuItem() const { return m_versionMenuItem; }
    [[nodiscard]] QAction *testModeMenuItem() const { return m_testModeMenuItem; }
    [[nodiscard]] QAction *quitMenuItem() const { return m_quitMenuItem; }
    [[nodiscard]] QWidget *contentStackView() const { return m_contentStackView; }
    [[nodiscard]] LaunchMainAppButton *mainActionBtn() const;
    /// The autosave name in use at this opening (empty while the reset size applies).
    [[nodiscard]] const QString &frameAutosaveName() const { return m_frameAutosaveName; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyFrame();
    void saveFrame();
    void layoutBottom();
    /// Sets the chosen width and widens the window to what its blocks need beyond it.
    void setChosenWidth(int width);
    void fitWidthToBlocks();

    Environment m_env;
    std::weak_ptr<HelperWCDelegate> m_delegate;
    QPointer<HelperMainWindow> m_window;
    QPointer<QWidget> m_mainContainer;
    QPointer<ColoredView> m_frameView;
    QPointer<ColoredView> m_header;
    QPointer<ColoredView> m_main;
    QPointer<ColoredView> m_bottom;
    QPointer<HoverCustomButton> m_settingsButton;
    QPointer<QMenu> m_helperMenu;
    QPointer<QAction> m_openPGMenuItem;
    QPointer<QAction> m_rescanMenuItem;
    QPointer<QAction> m_showNewUpdatesBadgeMenuItem;
    QPointer<QAction> m_showNewStartupItemsBadgeMenuItem;
    QPointer<QAction> m_versionMenuItem;
    QPointer<QAction> m_testModeMenuItem;
    QPointer<QAction> m_quitMenuItem;
    QPointer<QWidget> m_contentStackView;
    QVBoxLayout *m_contentLayout = nullptr;
    /// The width chosen for the window (the default, the minimum or the saved one); the window
    /// is wider where a block needs more to show its texts whole.
    int m_chosenWidth = defaultWidth;
    QPointer<LaunchMainAppButton> m_mainActionBtn;
    QPointer<StatusItem> m_statusItem;
    QString m_frameAutosaveName;
};

/// Owns the helper window's controller.
class HelperPresenter
{
public:
    virtual ~HelperPresenter() = default;
    [[nodiscard]] virtual HelperWC *helperWC() const = 0;
    virtual void setDelegate(const std::weak_ptr<HelperWCDelegate> &delegate) = 0;
};

class HelperPresenterImpl final : public HelperPresenter
{
public:
    /// Makes the controller and builds its window.
    explicit HelperPresenterImpl(HelperWC::Environment environment = {});
    ~HelperPresenterImpl() override;

    [[nodiscard]] HelperWC *helperWC() const override { return m_helperWC.get(); }
    void setDelegate(const std::weak_ptr<HelperWCDelegate> &delegate) override;

private:
    std::unique_ptr<HelperWC> m_helperWC;
    std::weak_ptr<HelperWCDelegate> m_delegate;
};

} // namespace purgo::helper
