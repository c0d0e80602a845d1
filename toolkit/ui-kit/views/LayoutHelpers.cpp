/*
 * Free functions that scroll tables, show and hide stack views and centre a view, together with a
 * one-pass vertical layout and a shared width. Both scroll functions get their upward target from
 * `topRowScrollPoint`, which uses `isGroupWithRow` to find the group row floating above the target
 * row. `showViews` and `hideViews` change visibility first, then force the layout through
 * `layOutWindowOf`, and only then start a timed animation. `ViewFillLayout` assigns geometry as
 * views are placed and touches the parent only in `apply`, so `apply` has to come last.
 */
#include "toolkit/ui-kit/views/LayoutHelpers.h"

#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/cocoa/OutlineView.h"

#include <QtCore/QVariantAnimation>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QLayout>

#include <cmath>

namespace purgo {

namespace internal {

// The top-left corner to scroll to so that `row` stands at the top, under the group row of its
// section when the table floats group rows. `byRowView` also recognises group rows by the
// style of their existing row views.
QPointF topRowScrollPoint(TableView &table, int row, bool byRowView)
{
    const QRectF rect = table.rectOfRow(row);
    QPointF target = rect.topLeft();
    if (!table.floatsGroupRows() || row < 0)
        return target;
    int group = -1;
    // The walk starts at `row` itself, so a group row finds itself, `group` equals `row`, and no
    // room is left above it.
    for (int candidate = row; candidate >= 0; --candidate) {
        bool isGroup = false;
        const TableRowView *rowView = byRowView ? table.rowViewAtRow(candidate, false) : nullptr;
        if (rowView)
            isGroup = rowView->isGroupRowStyle();
        else
            isGroup = isGroupWithRow(table, candidate);
        if (isGroup) {
            group = candidate;
            break;
        }
    }
    // The floating group row covers the top of the visible area, so the target moves up by its
    // height. A row at y 200 under a group row 24 high gives 176, and the row shows just below the
    // group.
    if (group >= 0 && group != row)
        target.ry() -= table.rectOfRow(group).height();
    return target;
}

// Runs pending layouts now instead of in a later event loop pass. The window goes first because
// its layout can resize the stack, whose own layout then works with the new size.
void layOutWindowOf(StackView *stack)
{
    QWidget *window = stack ? stack->window() : nullptr;
    if (window && window->layout())
        window->layout()->activate();
    if (stack && stack->layout())
        stack->layout()->activate();
}

} // namespace internal

bool isDarkAppearance(const QWidget *view)
{
    return view && AppAppearance::of(view->palette()) == Appearance::Dark;
}

void addToTheCenterOfContainer(QWidget *view, QWidget *container)
{
    if (!view || !container)
        return;
    view->setGeometry(container->rect());
    setTranslatesAutoresizingMaskIntoConstraints(view, false);
    // Reparenting hides a widget in Qt, hence the `show` after it. The constraints come last, once
    // `view` is inside the container they tie it to.
    view->setParent(container);
    view->show();
    LayoutConstraint::activate(
        {LayoutConstraint::make(view, LayoutAttribute::centerX, LayoutRelation::equal, container,
                                LayoutAttribute::centerX, 1.0, 0.0),
         LayoutConstraint::make(view, LayoutAttribute::centerY, LayoutRelation::equal, container,
                                LayoutAttribute::centerY, 1.0, 0.0)});
}

QString safeAccessibilityIdentifier(const QObject *object)
{
    return object ? object->objectName() : QString();
}

void setSafeAccessibilityIdentifier(QObject *object, const std::optional<QString> &identifier)
{
    if (object)
        object->setObjectName(identifier.value_or(QString()));
}

bool isGroupWithRow(const TableView &table, int row)
{
    // An outline asks about the row's item; a row without one is no group.
    if (const auto *outline = qobject_cast<const OutlineView *>(&table)) {
        const OutlineItem item = outline->itemAtRow(row);
        return item && outline->dataSource() && outline->dataSource()->isGroupItem(*outline, item);
    }
    const TableViewDelegate *delegate = table.delegate();
    return delegate && delegate->isGroupRow(table, row);
}

void scrollToTopRow(TableView &table, int row)
{
    table.scrollPoint(internal::topRowScrollPoint(table, row, true));
}

void scrollRowToVisibleIfNeed(TableView &table, int row)
{
    const QRectF rect = table.rectOfRow(row);
    const QRectF visible = table.visibleRect();
    if (visible.contains(rect))
        return;
    // A row starting at or below the visible top is aligned by its bottom edge. With 300 visible
    // from y 100, a row at 390 that is 40 high scrolls to 390 + 40 - 300 = 130, so both end at
    // 430.
    if (rect.y() >= visible.y()) {
        table.scrollPoint(QPointF(rect.x(), rect.y() + rect.height() - visible.height()));
        return;
    }
    table.scrollPoint(internal::topRowScrollPoint(table, row, false));
}

// Looks at the direct parent only: a view nested deeper inside the cell gives false.
bool getRowViewSelectedState(const QWidget *cellView)
{
    const auto *rowView = cellView ? qobject_cast<const TableRowView *>(cellView->parentWidget()) : nullptr;
    return rowView && rowView->isSelected();
}

void showViews(StackView *stack, const QList<QWidget *> &views, bool animated)
{
    for (QWidget *view : views) {
        if (!view)
            continue;
        view->setHidden(false);
        if (animated) {
            // At opacity 0 the view already takes its place in the layout below but stays
            // invisible until the effect is removed.
            auto *effect = new QGraphicsOpacityEffect(view);
            effect->setOpacity(0.0);
            view->setGraphicsEffect(effect);
        }
    }
    internal::layOutWindowOf(stack);
    if (!animated)
        return;
    // The animated values drive nothing; the animation serves as a 300 ms timer whose end removes
    // the effects.
    auto *group = new QVariantAnimation(stack);
    group->setDuration(300);
    group->setStartValue(0.0);
    group->setEndValue(1.0);
    // Views may be destroyed before the animation ends, so guarded pointers are captured in place
    // of raw ones.
    QList<QPointer<QWidget>> shown;
    for (QWidget *view : views)
        shown.append(view);
    QObject::connect(group, &QVariantAnimation::finished, group, [shown] {
        for (const QPointer<QWidget> &view : shown) {
            if (view)
                view->setGraphicsEffect(nullptr);
        }
    });
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void hideViews(StackView *stack, const QList<QWidget *> &views, bool animated)
{
    for (QWidget *view : views) {
        if (view)
            view->setHidden(true);
    }
    internal::layOutWindowOf(stack);
    if (!animated)
        return;
    auto *group = new QVariantAnimation(stack);
    group->setDuration(300);
    group->setStartValue(0.0);
    group->setEndValue(1.0);
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

// Gives 0 while a `showViews` animation runs and 1 once its end has removed the effect. An effect
// of another type also counts as 1.
double shownViewOpacity(const QWidget *view)
{
    const auto *effect = view ? qobject_cast<const QGraphicsOpacityEffect *>(view->graphicsEffect()) : nullptr;
    return effect ? effect->opacity() : 1.0;
}

ViewFillLayout::ViewFillLayout(QWidget *view) : m_view(view), m_freeViewRect(view ? QRectF(view->rect()) : QRectF()) {}

void ViewFillLayout::placeWithOwnHeight(QWidget *subview)
{
    if (subview)
        place(subview, subview->height());
}

// The frame is in the coordinates of the laid-out view, even while `subview` still has another
// parent. Placing a view twice keeps one entry, and the later frame wins.
void ViewFillLayout::place(QWidget *subview, double height)
{
    if (!subview)
        return;
    subview->setGeometry(QRectF(m_freeViewRect.x(), m_freeViewRect.y(), m_freeViewRect.width(), height).toRect());
    if (!m_nextSubViews.contains(subview))
        m_nextSubViews.append(subview);
    // `setY` moves the top edge and keeps the bottom, so the height shrinks too: placing 40 in a
    // free area of 300 leaves y 40 and height 260. Nothing clamps it, so strips that add up to
    // more than the view leave a negative height.
    m_freeViewRect.setY(m_freeViewRect.y() + height);
}

// Leaves the free area as it is, so a second call would give its view the same frame.
void ViewFillLayout::fillRemaining(QWidget *subview)
{
    if (!subview)
        return;
    subview->setGeometry(m_freeViewRect.toRect());
    if (!m_nextSubViews.contains(subview))
        m_nextSubViews.append(subview);
}

void ViewFillLayout::apply()
{
    if (!m_view)
        return;
    for (QWidget *child : m_view->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // Children that were not placed are detached, not deleted, and then have no parent to own
        // them. Child windows such as dialogs stay.
        if (!m_nextSubViews.contains(child) && !child->isWindow())
            child->setParent(nullptr);
    }
    for (const QPointer<QWidget> &subview : std::as_const(m_nextSubViews)) {
        if (!subview)
            continue;
        // `setParent` moves the widget to (0, 0), so the frame is read first and set again
        // afterwards. Raising in placement order puts later views above earlier ones.
        const QRect frame = subview->geometry();
        if (subview->parentWidget() != m_view)
            subview->setParent(m_view);
        subview->setGeometry(frame);
        subview->raise();
        subview->show();
    }
}

// Listeners are told even when the value is unchanged, and the width may also go down here. It is
// stored first, so a listener reading `maxWidth` gets the new one.
void EqualWidthController::setMaxWidth(double width)
{
    m_maxWidth = width;
    m_listeners.invoke([this](EqualWidthControllerListener &listener) { listener.equalWidthControllerDidChange(*this); });
}

// Reports of 80, 120 and 100 notify twice and leave 120.
void EqualWidthController::reportWidth(double width)
{
    if (width > m_maxWidth)
        setMaxWidth(width);
}

} // namespace purgo
