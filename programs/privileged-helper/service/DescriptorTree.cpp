/*
 * Copies and removes trees relative to a parent folder held open; both calls hand the work to
 * `platform::FileSystem`.
 */
#include "programs/privileged-helper/service/DescriptorTree.h"
#include "platform/FileSystem.h"
#include "platform/OwnedFd.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <fcntl.h>

namespace purgo {

bool DescriptorTree::copy(const QString &source, int parentFd, const QByteArray &name)
{
    const QFileInfo info(source);
    const platform::OwnedFd folder(::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A source folder that cannot be opened ends the copy here, before anything is made below
    // `parentFd`.
    return folder.fd >= 0
           && platform::FileSystem::copyItemAt(folder.fd, QFile::encodeName(info.fileName()), parentFd, name, false).ok();
}

void DescriptorTree::remove(int parentFd, const QByteArray &name)
{
    (void)platform::FileSystem::removeItemAt(parentFd, name);
}

} // namespace purgo
