#pragma once

#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/View.h"
#include "toolkit/cocoa/LayoutConstraint.h"

#include <QtCore/QMap>
#include <QtGui/QPainterPath>

namespace purgo {

/// The side of the bubble that carries the arrow; the arrow points away from the bubble (with
/// `left` the bubble lies right of the point the arrow shows).
enum class TQHintArrowDirection : int { left = 0, bottom = 1, right = 2, top = 3 };

enum class TQHintCorner : int { topLeft = 0, topRight = 1, bottomLeft = 2, bottomRight = 3 };

/// The speech-bubble shape of a hint: a rectangle with individually rounded corners, filled and
/// outlined, with an arrow on one side whose tip is rounded and which can slide along the side.
/// The shape is built bottom-up (y grows upwards from the lower-left corner) and flipped once
/// when drawn. Whoever changes a value asks for the redraw.
class TQHintContentView final : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQHintContentView)

public:
    /// What the outline is made of.
    struct Shape
    {
        TQHintArrowDirection arrowDirection = TQHintArrowDirection::left;
        double cornerRadius = 0.0;
        double arrowHeight = 0.0;
        double arrowWidth = 0.0;
        double arrowShift = 0.0;
        double arrowCornerRadius = 0.0;
        QMap<TQHintCorner, double> customCornersRadius;
    };
    /// The outline in bounds of `size`, `inset` inside them (0 for the fill, half the border for
    /// the stroke), bottom-up.
    [[nodiscard]] static QPainterPath outline(const QSizeF &size, const Shape &shape, double inset);

    explicit TQHintContentView(QWidget *parent = nullptr);

    TQHintArrowDirection arrowDirection = TQHintArrowDirection::left;
    /// Carried for the hint; the drawing uses no insets.
    EdgeInsets rectInset;
    double cornerRadius = 0.0;
    double borderWidth = 0.0;
    /// How far the arrow stands out from the top or bottom side, or its base on the left or right.
    double arrowHeight = 0.0;
    /// Its base on the top or bottom side, or how far it stands out from the left or right side.
    double arrowWidth = 0.0;
    /// The arrow's displacement from the middle of its side (towards larger x or y).
    double arrowShift = 0.0;
    DynamicColor fillColor{QColor(Qt::transparent)};
    DynamicColor strokeColor{QColor(Qt::transparent)};
    double arrowCornerRadius = 0.0;
    QMap<TQHintCorner, double> customCornersRadius;

    [[nodiscard]] Shape shape() const;
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;
};

} // namespace purgo
