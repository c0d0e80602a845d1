/*
 * Turns the separate parts of a layer's transform into one 2D matrix for painting, and builds
 * transforms that differ from the identity in one kind of part.
 */
#include "platform/animation/LayerTransform.h"

#include <QtCore/QtMath>

namespace purgo::platform {

QTransform LayerTransform::toQTransform() const
{
    // Each QTransform call acts on points before the calls above it, so the code runs in reverse:
    // scale first, translation last. translationZ and scaleZ do not enter the result.
    QTransform t;
    t.translate(translationX, translationY);
    if (rotationZ != 0.0)
        t.rotateRadians(rotationZ, Qt::ZAxis);
    if (rotationY != 0.0)
        t.rotateRadians(rotationY, Qt::YAxis);
    if (rotationX != 0.0)
        t.rotateRadians(rotationX, Qt::XAxis);
    t.scale(scaleX, scaleY);
    return t;
}

LayerTransform LayerTransform::scale(double sx, double sy, double sz)
{
    LayerTransform t;
    t.scaleX = sx;
    t.scaleY = sy;
    t.scaleZ = sz;
    return t;
}

LayerTransform LayerTransform::rotation(double radians)
{
    LayerTransform t;
    t.rotationZ = radians;
    return t;
}

LayerTransform LayerTransform::translation(double tx, double ty, double tz)
{
    LayerTransform t;
    t.translationX = tx;
    t.translationY = ty;
    t.translationZ = tz;
    return t;
}

} // namespace purgo::platform
