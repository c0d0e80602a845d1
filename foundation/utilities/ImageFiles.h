#pragma once

#include <QtCore/QString>
#include <QtGui/QImage>

#include <functional>

namespace purgo {

/// Pictures read from image files, kept by the file's path and the file as it was when read: a
/// replaced or rewritten file is read again, and a file that cannot be read is remembered as such.
/// Lists and screens ask for the same icons and bundle images again and again. Bounded by
/// kilobytes; thread-safe. Only a plain file is kept: what a link leads to may change without the
/// link changing.
///
///     const QImage icon = ImageFiles::read(bundle->pathForResource(u"AppIcon"_s, u"png"_s));
namespace ImageFiles {

/// What reads a file into a picture.
using Decoder = std::function<QImage(const QString &path)>;

/// The picture Qt reads from the file at `path`.
[[nodiscard]] QImage read(const QString &path);
/// The picture `decode` makes of the file at `path`; `kind` names the decoder, so that two
/// decoders of one file keep two pictures.
[[nodiscard]] QImage read(const QString &path, const QString &kind, const Decoder &decode);

} // namespace ImageFiles

} // namespace purgo
