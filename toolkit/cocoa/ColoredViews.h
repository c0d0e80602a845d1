#pragma once

#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/View.h"

#include <QtGui/QImage>
#include <QtGui/QRegion>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {
class LayoutConstraint;
using LayoutConstraintPtr = std::shared_ptr<LayoutConstraint>;
} // namespace purgo

namespace purgo {

/// One shape (a rectangle, rounded when `cornerRadius` is not 0) filled with `backgroundColor`
/// and stroked with `borderColor`, inset by half the border width so the stroke stays inside.
/// A border width of 0.5 is one device pixel (`hairlineWidth`). Colours resolve at each draw.
/// Every setter asks for a redraw, also for an unchanged value.
class ColoredView : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ColoredView)

public:
    explicit ColoredView(QWidget *parent = nullptr);

    [[nodiscard]] const std::optional<DynamicColor> &backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(std::optional<DynamicColor> colour);
    [[nodiscard]] const std::optional<DynamicColor> &borderColor() const { return m_borderColor; }
    void setBorderColor(std::optional<DynamicColor> colour);
    [[nodiscard]] double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    [[nodiscard]] double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

private:
    /// Lays the part `dirtyRect` of the shape from a picture of the whole, made the first time
    /// the view is repainted in parts (a moving picture over it repaints small parts of it
    /// often) and kept while its size, colours and shape stay; false where it paints nothing.
    /// `within` limits it to those parts of the view.
    bool drawFromPicture(QPainter &painter, const QRectF &dirtyRect, const QRectF &shapeRect, double lineWidth,
                         const std::optional<QRegion> &within = std::nullopt);

    std::optional<DynamicColor> m_backgroundColor;
    std::optional<DynamicColor> m_borderColor;
    double m_cornerRadius = 0.0;
    double m_borderWidth = 0.0;
    struct Picture
    {
        QImage image;
        QSize size;
        qreal ratio = 1.0;
        QColor fill;
        QColor line;
        double lineWidth = 0.0;
        double cornerRadius = 0.0;
    };
    std::optional<Picture> m_picture;
};

/// A square background over the whole bounds, then a rounded inner shape filled with
/// `fillColor` and stroked with `borderColor` (width by the hairline rule).
class BorderedView : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BorderedView)

public:
    explicit BorderedView(QWidget *parent = nullptr);

    [[nodiscard]] const std::optional<DynamicColor> &backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(std::optional<DynamicColor> colour);
    [[nodiscard]] double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    [[nodiscard]] const std::optional<DynamicColor> &borderColor() const { return m_borderColor; }
    void setBorderColor(std::optional<DynamicColor> colour);
    [[nodiscard]] double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);
    [[nodiscard]] const std::optional<DynamicColor> &fillColor() const { return m_fillColor; }
    void setFillColor(std::optional<DynamicColor> colour);

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

private:
    std::optional<DynamicColor> m_backgroundColor;
    double m_cornerRadius = 0.0;
    std::optional<DynamicColor> m_borderColor;
    double m_borderWidth = 0.0;
    std::optional<DynamicColor> m_fillColor;
};

/// A `ColoredView` whose whole drawing is replaced by `customDrawBody` (called with the painter
/// and the view's bounds) while one is set. Setting the closure does not redraw by itself.
class TQCustomDrawView : public ColoredView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQCustomDrawView)

public:
    using DrawBody = std::function<void(QPainter &painter, const QRectF &bounds)>;

    explicit TQCustomDrawView(QWidget *parent = nullptr) : ColoredView(parent) {}

    [[nodiscard]] const DrawBody &customDrawBody() const { return m_customDrawBody; }
    void setCustomDrawBody(DrawBody body) { m_customDrawBody = std::move(body); }

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

private:
    DrawBody m_customDrawBody;
};

/// A box (fill, border, corner radius) whose border width of 0.5 becomes one device pixel: the
/// width it had when it first entered a window or changed screens is kept in
/// `originalBorderWidth`, and while that is 0.5 the box shows the hairline width of its screen.
class TQBox : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQBox)

public:
    explicit TQBox(QWidget *parent = nullptr);

    [[nodiscard]] double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);
    [[nodiscard]] const std::optional<DynamicColor> &borderColor() const { return m_borderColor; }
    void setBorderColor(std::optional<DynamicColor> colour);
    [[nodiscard]] const std::optional<DynamicColor> &fillColor() const { return m_fillColor; }
    void setFillColor(std::optional<DynamicColor> colour);
    [[nodiscard]] double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    [[nodiscard]] std::optional<double> originalBorderWidth() const { return m_originalBorderWidth; }

    void viewDidMoveToWindow() override;
    void viewDidChangeBackingProperties() override;
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

private:
    void adjustBorderWidth();

    double m_borderWidth = 1.0;
    std::optional<DynamicColor> m_borderColor;
    std::optional<DynamicColor> m_fillColor;
    double m_cornerRadius = 0.0;
    std::optional<double> m_originalBorderWidth;
};

} // namespace purgo
