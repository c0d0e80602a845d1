// Fuzz target: the "Module Cache.xml" a sound module keeps in the user's preferences, from
// which the installed version is read. Each input is written to one file in a temporary folder.
#include "engine/updates-core/UpdaterAppVersionReader.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir folder;
    if (!folder.isValid())
        std::abort();
    const QString path = folder.filePath(QStringLiteral("Module Cache.xml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        std::abort();
    file.close();
    (void)purgo::UpdaterAppVersionReader::halionModuleCacheVersion(path);
    return 0;
}
