#pragma once

#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/cocoa/View.h"

#include <QtCore/QRectF>

#include <memory>

namespace purgo {

/// A box inside an overlay view that a controller lays exactly over a control known only at run
/// time. Its form places it with four constraints of a fixed shape, which the box finds itself in
/// `awakeFromNib` and moves by their constants afterwards:
///
///     box.left = superview.left + x          superview.bottom = box.bottom + y
///     box.width = width                      box.height = height
///
/// Only equalities of multiplier 1 and required priority (1000) count; leading, trailing, top and
/// centre constraints are never taken. Rectangles are in the superview's bottom-up coordinates
/// (y is the distance of the bottom edge above the superview's bottom edge), which is what the
/// bottom constraint's constant holds. A constraint that was not found leaves that part of every
/// later rectangle without effect; nothing is reported.
///
///     box->setOverlayFrameFromView(removeButton);   // after every window resize again
class FrameSettableOverlayView : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrameSettableOverlayView)

public:
    explicit FrameSettableOverlayView(QWidget *parent = nullptr) : View(parent) {}

    [[nodiscard]] LayoutConstraintPtr leftConstraint() const { return m_leftConstraint.lock(); }
    [[nodiscard]] LayoutConstraintPtr widthConstraint() const { return m_widthConstraint.lock(); }
    [[nodiscard]] LayoutConstraintPtr bottomConstraint() const { return m_bottomConstraint.lock(); }
    [[nodiscard]] LayoutConstraintPtr heightConstraint() const { return m_heightConstraint.lock(); }

    /// Finds the four constraints among the box's own and its superview's.
    void awakeFromNib() override;

    /// Left, width, bottom and height constants from `rect` (bottom-up, superview coordinates).
    virtual void setOverlayFrame(const QRectF &rect);
    /// `view`'s bounds in the superview's coordinates, through `setOverlayFrame`; nothing without
    /// a view or without a superview.
    virtual void setOverlayFrameFromView(const QWidget *view);

private:
    std::weak_ptr<LayoutConstraint> m_leftConstraint;
    std::weak_ptr<LayoutConstraint> m_widthConstraint;
    std::weak_ptr<LayoutConstraint> m_bottomConstraint;
    std::weak_ptr<LayoutConstraint> m_heightConstraint;
};

/// `view`'s bounds in `in`'s bottom-up coordinates (origin at `in`'s lower-left corner). Both
/// views lie in one window.
[[nodiscard]] QRectF bottomUpBoundsOf(const QWidget *view, const QWidget *in);

} // namespace purgo
