#pragma once

#include <QtCore/QMetaType>
#include <QtCore/QPointF>
#include <QtGui/QColor>

namespace purgo {

/// A drop shadow: of the glyphs of styled text (`TextAttribute::shadow`) or of a whole view.
/// The offset is in points in Qt's orientation (x right, y down): (0, 2) lies 2 points below.
struct Shadow
{
    /// The platform's default shadow colour: black at one third.
    QColor color = QColor(0, 0, 0, 85);
    QPointF offset;
    double blurRadius = 0.0;

    friend bool operator==(const Shadow &, const Shadow &) = default;
};

} // namespace purgo

Q_DECLARE_METATYPE(purgo::Shadow)
