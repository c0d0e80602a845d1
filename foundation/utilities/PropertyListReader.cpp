#include "foundation/utilities/PropertyListReader.h"

#include "platform/PropertyList.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>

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
    // Read up to one byte past the limit into a buffer sized by the file: asking QFile for the
    // limit at once would set aside the whole 64 MiB for every small list.
    constexpr qint64 limit = platform::PropertyList::MaxInputSize;
    QByteArray data(qsizetype(std::min(file.size(), limit)) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    for (;;) {
        if (got == data.size()) {
            if (got > limit)
                break;
            data.resize(qsizetype(std::min(qint64(got) * 2, limit + 1)));
        }
        const qint64 read = file.read(data.data() + got, data.size() - got);
        if (read <= 0)
            break;
        got += qsizetype(read);
    }
    data.truncate(got);
    if (file.error() != QFileDevice::NoError)
        return platform::Error::platform(platform::Error::IoError,
                                         QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString()));
    if (data.size() > platform::PropertyList::MaxInputSize)
        return platform::Error::platform(platform::Error::TooLarge,
                                         QStringLiteral("property list too large: %1").arg(file.fileName()));
    return platform::PropertyList::read(data);
}

} // namespace purgo::internal
