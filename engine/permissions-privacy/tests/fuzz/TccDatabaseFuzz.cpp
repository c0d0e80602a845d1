// Fuzz target: a privacy database file of any content, read as the reader reads the user's and
// the system's. Nothing may crash, and a read never gives rows together with an open failure.
#include "engine/permissions-privacy/TCCManager.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TCC.db"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();
    const purgo::TCCManager::DatabaseRead read = purgo::TCCManager::readDatabase(path);
    if (read.error && read.error->kind == purgo::TCCManagerError::Kind::databaseOpenFailed && !read.entries.isEmpty())
        std::abort();
    return 0;
}
