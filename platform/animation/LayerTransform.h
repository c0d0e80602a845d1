#pragma once

#include <QtCore/QMetaType>
#include <QtGui/QTransform>

namespace purgo::platform {

/// The transform of a layer as its parts: translation, scale and rotation (radians) about the
/// three axes, applied around the layer's anchor point in the order scale, rotation about x,
/// y, z, then translation. Animations interpolate the parts one by one, so a rotation from 0
/// to 2π turns once instead of standing still.
struct LayerTransform
{
    double translationX = 0.0;
    double translationY = 0.0;
    double translationZ = 0.0;
    double scaleX = 1.0;
    double scaleY = 1.0;
    double scaleZ = 1.0;
    double rotationX = 0.0;
    double rotationY = 0.0;
    double rotationZ = 0.0;

    [[nodiscard]] bool isIdentity() const { return *this == LayerTransform{}; }
    /// The plane projection used for painting (rotations about x and y foreshorten).
    [[nodiscard]] QTransform toQTransform() const;

    [[nodiscard]] static LayerTransform scale(double sx, double sy, double sz = 1.0);
    [[nodiscard]] static LayerTransform rotation(double radians);
    [[nodiscard]] static LayerTransform translation(double tx, double ty, double tz = 0.0);

    friend bool operator==(const LayerTransform &, const LayerTransform &) = default;
};

} // namespace purgo::platform

Q_DECLARE_METATYPE(purgo::platform::LayerTransform)
