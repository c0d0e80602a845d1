#pragma once

#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/Gradient.h"
#include "toolkit/cocoa/View.h"

#include <memory>
#include <optional>

namespace purgo {

class LayoutConstraint;
using LayoutConstraintPtr = std::shared_ptr<LayoutConstraint>;

/// A line filled with a solid colour or a gradient (setting one clears the other). A gradient runs
/// along the long side: at 90° in a view narrower than tall, else at 0°. The view's own width or
/// height constraint (relation equal) with the constant 0.5 is set to the hairline width of its
/// screen when the view enters a window or changes screens.
class TQSeparatorView : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQSeparatorView)

public:
    explicit TQSeparatorView(QWidget *parent = nullptr);

    [[nodiscard]] const std::optional<DynamicColor> &color() const { return m_color; }
    void setColor(std::optional<DynamicColor> colour);
    [[nodiscard]] const std::optional<Gradient> &gradient() const { return m_gradient; }
    void setGradient(std::optional<Gradient> gradient);

    [[nodiscard]] LayoutConstraintPtr thicknessConstraint() const { return m_thicknessConstraint.lock(); }
    [[nodiscard]] bool hasHalfPointSizeOnRetina() const { return m_hasHalfPointSizeOnRetina; }

    void viewDidMoveToWindow() override;
    void viewDidChangeBackingProperties() override;
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

private:
    void findThicknessConstraint();
    void adjustThickness();

    std::optional<DynamicColor> m_color;
    std::optional<Gradient> m_gradient;
    std::weak_ptr<LayoutConstraint> m_thicknessConstraint;
    bool m_hasHalfPointSizeOnRetina = false;
};

} // namespace purgo
