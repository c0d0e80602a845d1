// Fuzz target: the file name a server suggests for a download. It must always be one safe path
// component.
#include "engine/updates-install/CustomUpdateDownloader.h"

#include <QtCore/QByteArray>
#include <QtCore/QUrl>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray header = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString name = purgo::CustomUpdateDownloader::safeFileName(
        header, QUrl(QStringLiteral("https://example.org/") + QString::fromUtf8(header.left(300))));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)) || name.toUtf8().size() > 255)
        std::abort();
    return 0;
}
