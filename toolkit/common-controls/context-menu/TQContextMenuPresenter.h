#pragma once

#include "toolkit/cocoa/Event.h"
#include "toolkit/cocoa/EventHandler.h"
#include "toolkit/cocoa/WeakDelegate.h"
#include "toolkit/common-controls/context-menu/TQContextMenuItems.h"
#include "toolkit/common-controls/context-menu/TQContextMenuWC.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

namespace purgo {

/// Lets a host bring its items up to date just before the menu opens.
class TQContextMenuItemValidation
{
public:
    virtual ~TQContextMenuItemValidation() = default;
    virtual void validateItem(TQContextMenuDisplayItem &item) = 0;
};

/// What a host keeps for one context menu. Screen points and rectangles are bottom-up.
class TQContextMenuPresenter
{
public:
    virtual ~TQContextMenuPresenter() = default;

    [[nodiscard]] virtual TQContextMenuItemValidation *delegate() const = 0;
    /// Held weakly (a QObject).
    virtual void setDelegate(TQContextMenuItemValidation *delegate) = 0;
    [[nodiscard]] virtual DynamicColor backgroundColor() const = 0;
    virtual void setBackgroundColor(const DynamicColor &colour) = 0;
    [[nodiscard]] virtual DynamicColor borderColor() const = 0;
    virtual void setBorderColor(const DynamicColor &colour) = 0;
    [[nodiscard]] virtual double borderWidth() const = 0;
    virtual void setBorderWidth(double width) = 0;
    [[nodiscard]] virtual double cornerRadius() const = 0;
    virtual void setCornerRadius(double radius) = 0;
    [[nodiscard]] virtual double menuTopInset() const = 0;
    virtual void setMenuTopInset(double inset) = 0;
    [[nodiscard]] virtual double menuBottomInset() const = 0;
    virtual void setMenuBottomInset(double inset) = 0;
    /// The smallest menu width.
    [[nodiscard]] virtual double minWindowSize() const = 0;
    virtual void setMinWindowSize(double width) = 0;
    [[nodiscard]] virtual std::optional<double> maxWindowWidth() const = 0;
    virtual void setMaxWindowWidth(std::optional<double> width) = 0;
    /// Clicks here (screen coordinates) neither close the menu nor are blocked on the owner's window.
    [[nodiscard]] virtual QRectF ignoreArea() const = 0;
    virtual void setIgnoreArea(const QRectF &area) = 0;
    /// The owner view's window.
    [[nodiscard]] virtual QWidget *parentWindow() const = 0;
    [[nodiscard]] virtual QWidget *ownerView() const = 0;
    /// The menu window exists and is visible.
    [[nodiscard]] virtual bool isMenuVisible() const = 0;
    [[nodiscard]] virtual QWidget *menuWindow() const = 0;
    virtual void setItems(const QList<TQContextMenuDisplayItemPtr> &items) = 0;
    virtual void appendItem(const TQContextMenuDisplayItemPtr &item) = 0;
    virtual void removeAllItems() = 0;
    virtual void showMenu(QWidget *view, bool alignsRightEdge, bool opensUpward, const QPointF &point) = 0;
    virtual void showMenuCentered(QWidget *view, bool opensUpward, const QPointF &point) = 0;
    virtual void closeMenu() = 0;
    /// Opens or closes the sub-menu of the row under a mouse move; see the implementation.
    virtual bool updateSubMenu(const Event &event) = 0;
};

/// Transparent over a window's content while a menu is open: it swallows every click except
/// those inside `ignoreArea` (screen coordinates), which go on to the view underneath.
class TQClicksBlockingView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQClicksBlockingView)

public:
    explicit TQClicksBlockingView(QWidget *parent = nullptr);
    QRectF ignoreArea;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    [[nodiscard]] bool pointerInIgnoreArea() const;
    [[nodiscard]] QWidget *widgetBelow(const QPointF &position);
    static void forward(QMouseEvent *event, QWidget *to);

    QPointer<QWidget> m_pressTarget;
};

/// A context menu whose rows are arbitrary views. It opens the menu window for a view at a
/// screen point, closes it on a click elsewhere, when the owner's window becomes inactive or when
/// a row is chosen, makes the application's other windows ignore clicks while it is open, runs
/// the rows' shortcuts (also while closed, as long as the owner's window is key; the main menu's
/// key equivalents win), switches the rows to their alternative wording while Shift is held and
/// opens a row's sub-menu (another presenter) while the pointer rests on the row.
///
///     auto menu = std::make_shared<TQContextMenuPresenterImpl>();
///     menu->setItems(rows);
///     menu->showMenu(button, false, false, toBottomUp(QRectF(globalPoint, QSizeF())).topLeft());
class TQContextMenuPresenterImpl final : public QObject,
                                         public TQContextMenuPresenter,
                                         public TQContextMenuWCDelegate,
                                         public TQEventHandlerListener
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQContextMenuPresenterImpl)

public:
    /// Left presses, key presses and modifier changes.
    static constexpr quint64 eventsMask = 5122;
    /// Mouse moves.
    static constexpr quint64 mouseMovedMask = 32;
    /// Shift's bit among the modifier flags.
    static constexpr quint64 shiftFlag = 0x20000;

    TQContextMenuPresenterImpl();
    ~TQContextMenuPresenterImpl() override;

    [[nodiscard]] TQContextMenuItemValidation *delegate() const override { return m_delegate.get(); }
    void setDelegate(TQContextMenuItemValidation *delegate) override { m_delegate.set(delegate); }
    [[nodiscard]] DynamicColor backgroundColor() const override { return m_backgroundColor; }
    void setBackgroundColor(const DynamicColor &colour) override { m_backgroundColor = colour; }
    [[nodiscard]] DynamicColor borderColor() const override { return m_borderColor; }
    void setBorderColor(const DynamicColor &colour) override { m_borderColor = colour; }
    [[nodiscard]] double borderWidth() const override { return m_borderWidth; }
    void setBorderWidth(double width) override { m_borderWidth = width; }
    [[nodiscard]] double cornerRadius() const override { return m_cornerRadius; }
    void setCornerRadius(double radius) override { m_cornerRadius = radius; }
    [[nodiscard]] double menuTopInset() const override { return m_menuTopInset; }
    void setMenuTopInset(double inset) override { m_menuTopInset = inset; }
    [[nodiscard]] double menuBottomInset() const override { return m_menuBottomInset; }
    void setMenuBottomInset(double inset) override { m_menuBottomInset = inset; }
    [[nodiscard]] double minWindowSize() const override { return m_minWindowSize; }
    void setMinWindowSize(double width) override { m_minWindowSize = width; }
    [[nodiscard]] std::optional<double> maxWindowWidth() const override { return m_maxWindowWidth; }
    void setMaxWindowWidth(std::optional<double> width) override { m_maxWindowWidth = width; }
    [[nodiscard]] QRectF ignoreArea() const override { return m_ignoreArea; }
    void setIgnoreArea(const QRectF &area) override { m_ignoreArea = area; }
    [[nodiscard]] QWidget *parentWindow() const override;
    [[nodiscard]] QWidget *ownerView() const override { return m_ownerView; }
    [[nodiscard]] bool isMenuVisible() const override;
    [[nodiscard]] QWidget *menuWindow() const override;
    void setItems(const QList<TQContextMenuDisplayItemPtr> &items) override;
    void appendItem(const TQContextMenuDisplayItemPtr &item) override;
    void removeAllItems() override;
    void showMenu(QWidget *view, bool alignsRightEdge, bool opensUpward, const QPointF &point) override;
    void showMenuCentered(QWidget *view, bool opensUpward, const QPointF &point) override;
    void closeMenu() override;
    bool updateSubMenu(const Event &event) override;

    [[nodiscard]] std::optional<Event> handleEvent(const Event &event) override;
    void menuDidClose() override;

    [[nodiscard]] const TQContextMenuModel &model() const { return m_model; }
    /// The window controller of the last opening (kept until the next one or `closeMenu`).
    [[nodiscard]] TQContextMenuWC *contextMenu() const { return m_contextMenu.get(); }
    [[nodiscard]] bool contextMenuIsActive() const { return m_contextMenuIsActive; }
    [[nodiscard]] bool isEventHandlerActive() const { return m_eventsHandler.isActive(); }
    [[nodiscard]] bool observesMouseMoves() const { return m_monitor != nullptr; }
    [[nodiscard]] const std::shared_ptr<TQContextMenuPresenter> &visibleSubMenu() const { return m_visibleSubMenu; }
    [[nodiscard]] QList<QWidget *> clickBlockingViews() const;

    /// Runs the main menu's key equivalent of `event`: the first enabled action of the owner
    /// window's menu bar whose shortcut is the event's key sequence. False without a menu bar.
    [[nodiscard]] static bool performMainMenuKeyEquivalent(QWidget *window, const Event &event);

private:
    void open(QWidget *view, bool alignsRightEdge, bool centersOnPoint, bool opensUpward, const QPointF &point);
    void updateEventMonitoring();
    void updateMouseMoveMonitor();
    void installClickBlockers();
    void closeVisibleSubMenu();

    std::unique_ptr<TQContextMenuWC> m_contextMenu;
    TQEventHandlerImpl m_eventsHandler{eventsMask};
    TQContextMenuModel m_model;
    bool m_contextMenuIsActive = false;
    WeakDelegate<TQContextMenuItemValidation> m_delegate;
    double m_menuTopInset = 0.0;
    double m_menuBottomInset = 0.0;
    double m_borderWidth = 0.0;
    double m_cornerRadius = 0.0;
    DynamicColor m_backgroundColor{QColor(Qt::transparent)};
    DynamicColor m_borderColor{QColor(Qt::transparent)};
    double m_minWindowSize = TQContextMenuWC::defaultMinWindowSize;
    std::optional<double> m_maxWindowWidth;
    QRectF m_ignoreArea;
    QPointer<QWidget> m_ownerView;
    LocalEventMonitor::Token m_monitor;
    bool m_observeMouseEvents = false;
    std::shared_ptr<TQContextMenuPresenter> m_visibleSubMenu;
    QList<QPointer<QWidget>> m_clickBlockingViews;
};

} // namespace purgo
