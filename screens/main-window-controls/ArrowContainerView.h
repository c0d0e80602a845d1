#pragma once

#include "toolkit/cocoa/View.h"

#include <QtCore/QPointF>
#include <QtCore/QString>

#include <optional>
#include <utility>

namespace purgo {

/// A transparent view that draws one stretchable arrow picture from a start point to an end
/// point of its own bounds, as its form sets them (bottom-up coordinates: y grows upwards from
/// the lower-left corner). Without an image name it draws nothing of its own; setting a value
/// does not redraw by itself.
class ArrowContainerView : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ArrowContainerView)

public:
    explicit ArrowContainerView(QWidget *parent = nullptr);

    double startPositionX = 0.0;
    double startPositionY = 0.0;
    double endPositionX = 100.0;
    double endPositionY = 100.0;
    std::optional<QString> stratchableImageName;

    /// The arrow's start and end (bottom-up), or none without an image name.
    [[nodiscard]] std::optional<std::pair<QPointF, QPointF>> arrowLine() const;

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;
};

} // namespace purgo
