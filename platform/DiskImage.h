#pragma once

#include "platform/Error.h"

#include <QtCore/QString>

#include <atomic>

namespace purgo::platform {

/// Disk images, the stand-in of `hdiutil attach` and `detach`. Attaching unpacks an image that
/// libarchive reads (ISO 9660, or an archive format) with `ArchiveExtractor` into a fresh mount
/// point "<private temporary folder>/Volumes/<UUID>"; symbolic links that lead outside (the usual
/// link to /Applications) are left out. A real UDIF image cannot be read here and fails to attach.
/// Detaching removes the mount point with what it holds. Thread-safe.
class DiskImage final
{
public:
    DiskImage() = delete;

    static inline const QString Domain = QStringLiteral("com.quillory.platform.DiskImage");

    /// The folder that holds the mount points.
    [[nodiscard]] static Result<QString> volumesFolder();
    /// Attaches the image; the mount point's path.
    [[nodiscard]] static Result<QString> attach(const QString &imagePath, const std::atomic_bool *stop = nullptr);
    /// Removes a mount point made by `attach`; anything else is left alone.
    static void detach(const QString &mountPoint);
};

} // namespace purgo::platform
