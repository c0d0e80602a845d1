#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace purgo {

/// Copying and removing trees below a folder held open, so that nothing on the target side is
/// reached through a path string: a link there is never followed, whoever made it.
class DescriptorTree final
{
public:
    DescriptorTree() = delete;

    /// Copies the item at `source` (a file, a folder with what it holds, or a link; `source` must
    /// lie where only root writes) to `name` below `parentFd`, made new. Links stay links, set-id
    /// and sticky bits are dropped, devices, fifos and sockets are left out. On failure what was
    /// made is removed.
    [[nodiscard]] static bool copy(const QString &source, int parentFd, const QByteArray &name);

    /// Removes `name` below `parentFd` with what it holds; links are removed, never followed.
    static void remove(int parentFd, const QByteArray &name);
};

} // namespace purgo
