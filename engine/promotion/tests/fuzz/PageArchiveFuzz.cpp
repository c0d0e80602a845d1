// Fuzz target: the rating page's ZIP archive, unpacked into a fresh folder below one temporary
// folder (removed again after every input). Whatever the archive holds, nothing may land outside
// the folder it is unpacked into.
#include "engine/promotion/internal/PageArchive.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir root;
    if (!root.isValid())
        std::abort();
    const QString folder = root.filePath(QStringLiteral("page"));
    const QString beside = root.filePath(QStringLiteral("beside"));
    QDir(folder).removeRecursively();
    QDir(beside).removeRecursively();
    if (!QDir().mkpath(folder) || !QDir().mkpath(beside))
        std::abort();

    // Small limits keep each input fast; the checks are the same at any size.
    purgo::internal::PageArchiveLimits limits;
    limits.maxEntries = 200;
    limits.maxEntryBytes = 1024 * 1024;
    limits.maxTotalBytes = 4 * 1024 * 1024;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)purgo::internal::extractPageArchive(bytes, folder, limits);

    // Only folders and regular files, all inside the folder; the folder beside it stays empty.
    if (!QDir(beside).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        std::abort();
    QDirIterator entries(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QFileInfo entry(entries.next());
        if (entry.isSymLink() || !(entry.isDir() || entry.isFile()))
            std::abort();
    }
    QDir(folder).removeRecursively();
    return 0;
}
