#pragma once

#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/cocoa/TableView.h"
#include "toolkit/cocoa/WeakDelegate.h"
#include "toolkit/cocoa/Window.h"
#include "toolkit/common-controls/context-menu/TQContextMenuItems.h"
#include "platform/animation/Layer.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QStringList>
#include <QtWidgets/QScrollArea>

#include <memory>
#include <optional>

namespace purgo {

/// The menu's window: it never becomes key, so the window the menu was opened for keeps the
/// keyboard. It is a frameless tool window that takes no focus and shows without activating.
class TQContextMenuWindow final : public Window
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQContextMenuWindow)

public:
    TQContextMenuWindow();
    [[nodiscard]] bool canBecomeKeyWindow() const override { return false; }
    /// Sets the window kind that keeps the focus where it is (after the style setters, which set
    /// the kind anew).
    void makeNonActivating();
};

/// The menu's table: controls inside rows take their clicks directly.
class TQContextMenuTableView final : public TableView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQContextMenuTableView)

public:
    explicit TQContextMenuTableView(QWidget *parent = nullptr) : TableView(parent) {}
    /// Every view may take a click.
    [[nodiscard]] bool validateProposedFirstResponder(const QWidget *view) const
    {
        static_cast<void>(view);
        return true;
    }
};

/// A layer whose `masksToBounds` stays false whatever is asked.
class NoClippingLayer final
{
public:
    NoClippingLayer() : m_layer(platform::Layer::create(QStringLiteral("NoClippingLayer"))) {}
    [[nodiscard]] const platform::LayerPtr &layer() const { return m_layer; }
    [[nodiscard]] bool masksToBounds() const { return false; }
    void setMasksToBounds(bool masks) { static_cast<void>(masks); }

private:
    platform::LayerPtr m_layer;
};

/// The menu's scroll view: it never scrolls with the wheel and its layer never clips. (The
/// widgets here still clip their children to the scroll view's bounds.)
class TQMenuScrollView final : public QScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQMenuScrollView)

public:
    explicit TQMenuScrollView(QWidget *parent = nullptr);
    [[nodiscard]] bool wantsDefaultClipping() const { return false; }
    /// Makes the scroll view layer-backed by a `NoClippingLayer`.
    void awakeFromNib();
    [[nodiscard]] const std::unique_ptr<NoClippingLayer> &layer() const { return m_layer; }

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    std::unique_ptr<NoClippingLayer> m_layer;
};

class TQContextMenuWCDelegate
{
public:
    virtual ~TQContextMenuWCDelegate() = default;
    /// The menu window is about to close.
    virtual void menuDidClose() = 0;
};

/// The window of one opening of a context menu: a borderless window sized to its visible rows,
/// placed at a screen point, with a soft shadow behind it and the rows in a table. Choosing a row
/// marks it selected, runs its action (the alternative one while Shift is held) and closes the
/// menu; the window the menu was opened for becoming inactive closes it too. Every close reaches
/// the delegate's `menuDidClose`. Screen points and frames are bottom-up (the platform's global
/// coordinates); `toBottomUp` and `fromBottomUp` turn Qt's into them and back.
///
/// Only the presenter makes one, once per opening.
class TQContextMenuWC final : public QObject, public TableViewDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQContextMenuWC)

public:
    static constexpr double defaultMinWindowSize = 169.0;
    /// The shadow window lies this far inside the menu on every side.
    static constexpr double shadowInset = 2.0;
    /// How far the shadow spreads outside the shadow window's frame.
    static constexpr double shadowSpread = 14.0;

    /// The menu's size: the widest visible row (at least `minWindowSize`, at most
    /// `maxWindowWidth`) by the visible rows' heights, the border twice and the insets.
    [[nodiscard]] static QSizeF menuSize(const QList<TQContextMenuDisplayItemPtr> &visibleItems, double minWindowSize,
                                         std::optional<double> maxWindowWidth, double borderWidth, double topInset,
                                         double bottomInset);
    /// The menu's origin for `point` (bottom-up screen coordinates) on a main screen of `screen`:
    /// right-aligned or centred on the point, kept 10 points inside the screen's right edge and
    /// at x 10 or more, below the point unless it opens upward.
    [[nodiscard]] static QPointF menuOrigin(const QPointF &point, const QSizeF &size, double currentFrameWidth,
                                            bool alignsRightEdge, bool centersOnPoint, bool opensUpward,
                                            const QRectF &screen);

    /// Builds its window from the form "TQContextMenuWC".
    TQContextMenuWC();
    ~TQContextMenuWC() override;

    // The form's outlets.
    [[nodiscard]] TQContextMenuWindow *window() const { return m_window; }
    [[nodiscard]] ColoredView *backgroundView() const { return m_backgroundView; }
    [[nodiscard]] TQContextMenuTableView *tableView() const { return m_tableView; }
    [[nodiscard]] TQMenuScrollView *scrollView() const { return m_scrollView; }
    [[nodiscard]] LayoutConstraintPtr menuLeadingConstraint() const { return m_menuLeadingConstraint.lock(); }
    [[nodiscard]] LayoutConstraintPtr menuTrailingConstraint() const { return m_menuTrailingConstraint.lock(); }
    [[nodiscard]] LayoutConstraintPtr menuTopConstraint() const { return m_menuTopConstraint.lock(); }
    [[nodiscard]] LayoutConstraintPtr menuBottomConstraint() const { return m_menuBottomConstraint.lock(); }

    [[nodiscard]] const TQContextMenuModel &model() const { return m_model; }
    /// Also registers the cell files of its visible items.
    void setModel(const TQContextMenuModel &model);
    /// The cell-file names registered with the table so far.
    [[nodiscard]] const QStringList &registeredNibs() const { return m_registeredNibs; }
    /// The cell file registered for an identifier, or none.
    [[nodiscard]] TQCellNibPtr registeredNib(const QString &identifier) const { return m_registeredCells.value(identifier); }
    [[nodiscard]] bool isInAlternativeState() const { return m_isInAlternativeState; }
    /// Shift is held; the caller reloads the table.
    void setIsInAlternativeState(bool alternative) { m_isInAlternativeState = alternative; }
    [[nodiscard]] TQContextMenuWCDelegate *delegate() const { return m_delegate.get(); }
    /// Held weakly (a QObject).
    void setDelegate(TQContextMenuWCDelegate *delegate) { m_delegate.set(delegate); }

    [[nodiscard]] double menuTopInset() const { return m_menuTopInset; }
    void setMenuTopInset(double inset);
    [[nodiscard]] double menuBottomInset() const { return m_menuBottomInset; }
    void setMenuBottomInset(double inset);
    [[nodiscard]] double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);
    /// The shadow window behind the menu, once presented.
    [[nodiscard]] QWidget *childWindow() const { return m_childWindow; }
    /// The shadow window's frame (bottom-up): the menu's frame inset by `shadowInset`.
    [[nodiscard]] QRectF shadowFrame() const;
    [[nodiscard]] QWidget *parentWindow() const { return m_parentWindow; }
    void setParentWindow(QWidget *window) { m_parentWindow = window; }
    DynamicColor backgroundColor{QColor(Qt::transparent)};
    DynamicColor borderColor{QColor(Qt::transparent)};
    double minWindowSize = defaultMinWindowSize;
    std::optional<double> maxWindowWidth;
    double cornerRadius = 0.0;

    /// Sizes, places and shows the menu for `point` (bottom-up screen coordinates).
    void presentMenu(bool alignsRightEdge, bool centersOnPoint, bool opensUpward, const QPointF &point);
    /// Closes the window (once): the delegate hears `menuDidClose`.
    void close();
    [[nodiscard]] bool isClosed() const { return m_closed; }
    /// The menu window's frame, bottom-up.
    [[nodiscard]] QRectF frame() const;

    /// Chooses the visible row `row` as a click would.
    void tableViewSelectionDidChange(int row);

    // TableViewDelegate
    [[nodiscard]] int numberOfRows(const TableView &table) const override;
    [[nodiscard]] QWidget *viewForCell(TableView &table, int column, int row) override;
    [[nodiscard]] double heightOfRow(const TableView &table, int row) const override;
    [[nodiscard]] bool shouldSelectRow(const TableView &table, int row) const override;
    [[nodiscard]] TableRowView *rowViewForRow(TableView &table, int row) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend struct TQContextMenuForm;
    void awakeFromNib();
    void registerCells();
    void scheduleConstraintUpdate();
    void updateConstraints();
    void configureShadowWindow();
    [[nodiscard]] TQContextMenuDisplayItemPtr visibleItem(int row) const;

    QPointer<TQContextMenuWindow> m_window;
    QPointer<ColoredView> m_backgroundView;
    QPointer<TQMenuScrollView> m_scrollView;
    QPointer<TQContextMenuTableView> m_tableView;
    std::weak_ptr<LayoutConstraint> m_menuLeadingConstraint;
    std::weak_ptr<LayoutConstraint> m_menuTrailingConstraint;
    std::weak_ptr<LayoutConstraint> m_menuTopConstraint;
    std::weak_ptr<LayoutConstraint> m_menuBottomConstraint;
    TQContextMenuModel m_model;
    QStringList m_registeredNibs;
    QHash<QString, TQCellNibPtr> m_registeredCells;
    bool m_isInAlternativeState = false;
    WeakDelegate<TQContextMenuWCDelegate> m_delegate;
    double m_menuTopInset = 0.0;
    double m_menuBottomInset = 0.0;
    double m_borderWidth = 0.0;
    QPointer<QWidget> m_childWindow;
    QPointer<QWidget> m_parentWindow;
    bool m_constraintUpdatePending = false;
    bool m_closed = false;
};

} // namespace purgo
