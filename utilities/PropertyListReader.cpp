#include "utilities/PropertyListReader.h"

#include "platform/PropertyList.h"

#include <QtCore/QFile>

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
    if (file.size() > platform::PropertyList::MaxInputSize)
        return platform::Error::platform(platform::Error::TooLarge,
                                         QStringLiteral("property list too large: %1").arg(file.fileName()));
    if (!file.open(QIODevice::ReadOnly))
        return platform::Error::platform(platform::Error::IoError,
                                         QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString()));
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return platform::Error::platform(platform::Error::IoError,
                                         QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString()));
    return platform::PropertyList::read(data);
}

} // namespace purgo::internal
