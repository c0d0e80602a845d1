// Fuzz target: archives of any format unpacked into a fresh folder. Nothing may crash, nothing
// may appear beside the destination, whatever the archive names or links, and a refused archive
// leaves the destination empty.
#include "platform/ArchiveExtractor.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir work;
    if (!work.isValid())
        std::abort();
    const QString base = work.path() + QStringLiteral("/run");
    QDir(base).removeRecursively();
    QDir().mkpath(base + QStringLiteral("/dest"));
    QFile input(base + QStringLiteral("/input"));
    if (!input.open(QIODevice::WriteOnly) || input.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        std::abort();
    input.close();

    purgo::platform::ArchiveExtractor::Options options;
    options.limits.maxEntries = 2000;
    options.limits.maxEntryBytes = 4 * 1024 * 1024;
    options.limits.maxTotalBytes = 16 * 1024 * 1024;
    options.limits.minExpansionBytes = 1024 * 1024; // so that small inputs meet the ratio bound
    const purgo::platform::Result<void> result =
        purgo::platform::ArchiveExtractor::extract(input.fileName(), base + QStringLiteral("/dest"), options);
    if (!result && !QDir(base + QStringLiteral("/dest")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        std::abort();

    const QStringList beside = QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (beside != QStringList{QStringLiteral("dest"), QStringLiteral("input")})
        std::abort();
    const QStringList above = QDir(work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (above != QStringList{QStringLiteral("run")})
        std::abort();
    return 0;
}
