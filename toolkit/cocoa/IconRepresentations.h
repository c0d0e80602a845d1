#pragma once

#include <QtGui/QIcon>

namespace purgo {

/// The representations of `icon` that are exactly `pixelsWide` × `pixelsHigh` pixels, as a new
/// icon holding only those (in their order, every mode and state kept); `icon` itself when it has
/// none of that size. Application icons come with many sizes; a layer that shows one at a fixed
/// size takes only the matching pixmaps so that it never scales a larger one down.
[[nodiscard]] QIcon withRepresentationsOfPixelSize(const QIcon &icon, double pixelsWide, double pixelsHigh);

} // namespace purgo
