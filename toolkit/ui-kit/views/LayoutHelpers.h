#pragma once

#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/StackView.h"
#include "toolkit/cocoa/TableView.h"

#include "foundation/base/WeakDelegates.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>
#include <type_traits>

/// Layout, appearance and table helpers that the screens share.
namespace purgo {

// --- appearance --------------------------------------------------------------------------------

/// Runs `code` with the application's effective appearance as the drawing appearance and puts
/// the previous one back afterwards; returns what `code` returns. Drawing and text styling that
/// resolve palette colours run inside it.
template<typename F>
auto withApplicationEffectiveAppearance(F &&code) -> std::invoke_result_t<F>
{
    return AppAppearance::withAppAppearance(std::forward<F>(code));
}

/// Whether the view shows the dark appearance (read from its palette).
[[nodiscard]] bool isDarkAppearance(const QWidget *view);

// --- views and containers ----------------------------------------------------------------------

/// Gives `view` the container's bounds as frame, adds it to `container` and keeps it centred
/// there (centre x and y); its size is left to its own rules.
void addToTheCenterOfContainer(QWidget *view, QWidget *container);

/// The identifier by which accessibility and tests find a view, window or menu action (its
/// object name); empty when none.
[[nodiscard]] QString safeAccessibilityIdentifier(const QObject *object);
/// Sets it; none clears it.
void setSafeAccessibilityIdentifier(QObject *object, const std::optional<QString> &identifier);

// --- tables ------------------------------------------------------------------------------------

/// Whether the table's delegate calls `row` a group row; false without a delegate. An outline
/// asks its data source about the row's item instead (false for a row without an item).
[[nodiscard]] bool isGroupWithRow(const TableView &table, int row);
/// Scrolls so that `row` stands at the top of the visible area; under a floating group row, it
/// stands just below its section's group row.
void scrollToTopRow(TableView &table, int row);
/// Scrolls only when `row` is not wholly visible: a row below the visible part is brought up to
/// its bottom edge, one above it goes to the top as in `scrollToTopRow`.
void scrollRowToVisibleIfNeed(TableView &table, int row);
/// Whether the row that holds `cellView` is selected; false when its superview is no row view.
[[nodiscard]] bool getRowViewSelectedState(const QWidget *cellView);

// --- stack views -------------------------------------------------------------------------------

/// Shows `views` of `stack`. Animated, they appear transparent and turn opaque when a 0.3 s
/// animation group ends (the layout itself changes at once).
void showViews(StackView *stack, const QList<QWidget *> &views, bool animated);
/// Hides `views`; animated, a 0.3 s group runs with nothing to do when it ends.
void hideViews(StackView *stack, const QList<QWidget *> &views, bool animated);
/// The opacity `showViews` gave `view` (1 when it set none).
[[nodiscard]] double shownViewOpacity(const QWidget *view);

// --- manual stacking ---------------------------------------------------------------------------

/// Stacks subviews of one view from the top, each taking a strip of what is left; `apply` makes
/// the placed views the view's only subviews. Built for one pass.
///
///     ViewFillLayout layout(container);
///     layout.place(header, 40);
///     layout.fillRemaining(body);
///     layout.apply();
class ViewFillLayout final
{
public:
    explicit ViewFillLayout(QWidget *view);

    void placeWithOwnHeight(QWidget *subview);
    void place(QWidget *subview, double height);
    void fillRemaining(QWidget *subview);
    void apply();

    [[nodiscard]] QRectF freeViewRect() const { return m_freeViewRect; }

private:
    QPointer<QWidget> m_view;
    QRectF m_freeViewRect;
    QList<QPointer<QWidget>> m_nextSubViews;
};

// --- equal widths ------------------------------------------------------------------------------

class EqualWidthController;

/// Told after every change of the shared width.
class EqualWidthControllerListener
{
public:
    virtual ~EqualWidthControllerListener() = default;
    virtual void equalWidthControllerDidChange(EqualWidthController &controller) = 0;
};

/// The widest width reported by a group of labels, so that they can align.
class EqualWidthController final
{
public:
    EqualWidthController() = default;
    EqualWidthController(const EqualWidthController &) = delete;
    EqualWidthController &operator=(const EqualWidthController &) = delete;

    [[nodiscard]] double maxWidth() const { return m_maxWidth; }
    /// Stores the width and tells every live listener.
    void setMaxWidth(double width);
    /// Raises the width when `width` is strictly greater (a NaN never is), and only then tells
    /// the listeners.
    void reportWidth(double width);

    [[nodiscard]] WeakDelegates<EqualWidthControllerListener> &listeners() { return m_listeners; }

private:
    double m_maxWidth = 0.0;
    WeakDelegates<EqualWidthControllerListener> m_listeners;
};

} // namespace purgo
