/*
 * Finds the constraints that place the box and later moves it by rewriting their constants.
 * `awakeFromNib` has to run first, with the superview already set, or there is nothing to rewrite.
 * The constraints are held weakly, so one that has been dropped elsewhere is skipped.
 */
#include "screens/main-window-controls/FrameSettableOverlayView.h"

namespace purgo {

namespace {

bool isCandidate(const LayoutConstraint &c)
{
    return c.relation() == LayoutRelation::equal && c.multiplier() == 1.0 && c.priority() == LayoutConstraint::required;
}

} // namespace

QRectF bottomUpBoundsOf(const QWidget *view, const QWidget *in)
{
    // Qt's y runs down: a view 20 high whose top is 40 below the top of a 300 high `in` gets y =
    // 300 - 40 - 20 = 240.
    const QPointF topLeft = in->mapFromGlobal(view->mapToGlobal(QPointF(0, 0)));
    const QSizeF size(view->size());
    return {topLeft.x(), in->height() - topLeft.y() - size.height(), size.width(), size.height()};
}

void FrameSettableOverlayView::awakeFromNib()
{
    View::awakeFromNib();
    for (const LayoutConstraintPtr &c : LayoutConstraint::constraints(this)) {
        // A fixed size has no second item; a width tied to another view is passed over. Of several
        // matches the last one stays.
        if (!isCandidate(*c) || c->firstItem() != this || c->secondItem())
            continue;
        if (c->firstAttribute() == LayoutAttribute::width)
            m_widthConstraint = c;
        else if (c->firstAttribute() == LayoutAttribute::height)
            m_heightConstraint = c;
    }
    QWidget *superview = parentWidget();
    if (!superview)
        return;
    for (const LayoutConstraintPtr &c : LayoutConstraint::constraints(superview)) {
        if (!isCandidate(*c))
            continue;
        if (c->firstItem() == this && c->secondItem() == superview && c->firstAttribute() == LayoutAttribute::left
            && c->secondAttribute() == LayoutAttribute::left)
            m_leftConstraint = c;
        // The superview comes first here, so the constant is +y; the same rule written from the
        // box's side would need -y and isn't matched.
        if (c->secondItem() == this && c->firstItem() == superview && c->firstAttribute() == LayoutAttribute::bottom
            && c->secondAttribute() == LayoutAttribute::bottom)
            m_bottomConstraint = c;
    }
}

void FrameSettableOverlayView::setOverlayFrame(const QRectF &rect)
{
    if (const LayoutConstraintPtr c = leftConstraint())
        c->setConstant(rect.x());
    if (const LayoutConstraintPtr c = widthConstraint())
        c->setConstant(rect.width());
    if (const LayoutConstraintPtr c = bottomConstraint())
        c->setConstant(rect.y());
    if (const LayoutConstraintPtr c = heightConstraint())
        c->setConstant(rect.height());
}

void FrameSettableOverlayView::setOverlayFrameFromView(const QWidget *view)
{
    const QWidget *superview = parentWidget();
    if (!view || !superview)
        return;
    setOverlayFrame(bottomUpBoundsOf(view, superview));
}

} // namespace purgo
