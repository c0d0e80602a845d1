#pragma once

#include <QtCore/QStringView>
#include <QtCore/QVariant>

#include <optional>

namespace purgo::platform::LayerValues {

// Values of layer properties are QVariants holding a number, QPointF, QSizeF, QRectF, QColor,
// LayerTransform, QPainterPath, QImage, QString or bool. A key path names a property and,
// after a dot, a part of its value:
//   point  "x", "y"
//   size   "width", "height"
//   rect   "origin", "origin.x", "origin.y", "size", "size.width", "size.height"
//   transform "scale" (all three axes; reads the x scale), "scale.x", "scale.y", "scale.z",
//          "scale.xy", "rotation" (about z), "rotation.x", "rotation.y", "rotation.z",
//          "translation" (a QSizeF of x and y), "translation.x", "translation.y", "translation.z"

/// The number a value holds (any numeric type), or none.
[[nodiscard]] std::optional<double> toNumber(const QVariant &value);

/// The part `subPath` of `value` (the whole value for an empty path); invalid when the value
/// has no such part.
[[nodiscard]] QVariant component(const QVariant &value, QStringView subPath);

/// Replaces the part `subPath` of `value` (the whole value for an empty path). False, and
/// `value` unchanged, when the value has no such part or `part` does not fit it.
[[nodiscard]] bool setComponent(QVariant &value, QStringView subPath, const QVariant &part);

/// The value a fraction `f` of the way from `from` to `to`. Numbers, points, sizes, rects,
/// colours, transforms and paths of the same shape interpolate; anything else switches from
/// `from` to `to` half-way. `f` may leave 0…1 (overshooting timing curves).
[[nodiscard]] QVariant interpolate(const QVariant &from, const QVariant &to, double f);

} // namespace purgo::platform::LayerValues
