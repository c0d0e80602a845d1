// Fuzz target: disk images attached into a fresh private folder, whatever their format (UDIF and
// raw volumes through 7-Zip, ISO 9660 through libarchive). Nothing may crash, nothing may appear
// beside the folder, a refused image leaves the folder empty, and an attached one holds no link
// that leads out of it.
#include "platform/DiskImage.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <sys/stat.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir work;
    if (!work.isValid())
        std::abort();
    const QString base = work.path() + QStringLiteral("/run");
    QDir(base).removeRecursively();
    QDir().mkpath(base);
    const QString folder = base + QStringLiteral("/volume");
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0)
        std::abort();
    QFile input(base + QStringLiteral("/input"));
    if (!input.open(QIODevice::WriteOnly) || input.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        std::abort();
    input.close();

    purgo::platform::DiskImage::Options options;
    options.limits.maxEntries = 2000;
    options.limits.maxEntryBytes = 16 * 1024 * 1024;
    options.limits.maxTotalBytes = 64 * 1024 * 1024;
    const purgo::platform::Result<void> result = purgo::platform::DiskImage::attachInto(input.fileName(), folder, options);
    const auto all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    if (!result && !QDir(folder).isEmpty(all))
        std::abort();
    if (result) {
        // Every link leads to a place inside the folder (or to nothing there).
        const QString inside = QFileInfo(folder).canonicalFilePath() + QLatin1Char('/');
        QDirIterator it(folder, all, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo item(it.next());
            if (!item.isSymLink())
                continue;
            const QString target = item.symLinkTarget();
            if (target.startsWith(QLatin1Char('/')) && !(target + QLatin1Char('/')).startsWith(inside))
                std::abort();
        }
    }

    const QStringList beside = QDir(base).entryList(all);
    if (beside != QStringList{QStringLiteral("input"), QStringLiteral("volume")})
        std::abort();
    const QStringList above = QDir(work.path()).entryList(all);
    if (above != QStringList{QStringLiteral("run")})
        std::abort();
    return 0;
}
