#include "utilities/PropertyListReader.h"

#include "platform/PropertyList.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace purgo::internal {

platform::Result<QVariant> readPropertyListFile(const QUrl &url)
{
    if (!url.isLocalFile())
        return platform::Error::platform(platform::Error::NotFound,
                                         QStringLiteral("not a file URL: %1").arg(url.toString()));
    QFile file(url.toLocalFile());
    if (!file.exists())
        return platform::Error::platform(platform::Error::NotFound,
                                         QStringLiteral("no such file: %1").arg(file.fileName()));
    // A device or a pipe reports size 0 and may never end: only regular files are read.
    if (!QFileInfo(file.fileName()).isFile() || file.size() > platform::PropertyList::MaxInputSize)
        return platform::Error::platform(platform::Error::TooLarge,
                                         QStringLiteral("property list too large: %1").arg(file.fileName()));
    if (!file.open(QIODevice::ReadOnly))
        return platform::Error::platform(platform::Error::IoError,
                                         QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString()));
    const QByteArray data = file.read(platform::PropertyList::MaxInputSize + 1);
    if (file.error() != QFileDevice::NoError)
        return platform::Error::platform(platform::Error::IoError,
                                         QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString()));
    if (data.size() > platform::PropertyList::MaxInputSize)
        return platform::Error::platform(platform::Error::TooLarge,
                                         QStringLiteral("property list too large: %1").arg(file.fileName()));
    return platform::PropertyList::read(data);
}

} // namespace purgo::internal
