#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace purgo::internal {

/// How much a page archive may hold.
struct PageArchiveLimits
{
    int maxEntries = 2000;
    int maxDepth = 16;
    qint64 maxEntryBytes = 32ll * 1024 * 1024;
    qint64 maxTotalBytes = 96ll * 1024 * 1024;
};

/// True for a ZIP archive's local-file signature at the start of `data`.
[[nodiscard]] bool looksLikeZipArchive(const QByteArray &data);

/// Unpacks a ZIP archive read in memory into `folder`, which exists and is empty: folders and
/// regular files only, each file created new (never through an existing name). Any other kind of
/// member (links, devices), an unsafe name, a repeated name, a member or archive over the limits,
/// or a read error refuses the whole archive: false, and the caller removes the folder.
[[nodiscard]] bool extractPageArchive(const QByteArray &archive, const QString &folder,
                                      const PageArchiveLimits &limits = {});

} // namespace purgo::internal
