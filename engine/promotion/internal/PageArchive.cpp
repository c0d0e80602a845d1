/*
 * Unpacks a ZIP archive held in memory into a folder, member by member, and gives up at the first
 * thing it does not accept. For each member the header is judged first (count, name, links, type,
 * declared size), then the folder or file is created, and the data is copied in chunks under
 * limits that count the bytes really unpacked. The running total is shared by all members. A
 * refusal leaves behind what was already written, so a false result means the folder holds an
 * incomplete page.
 */
#include "engine/promotion/internal/PageArchive.h"

#include "platform/ArchiveExtractor.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

Q_LOGGING_CATEGORY(lcPageArchive, "purgo.promotion.archive")

namespace purgo::internal {

namespace {

using PageReadArchive = std::unique_ptr<archive, decltype(&archive_read_free)>;

// Copies the current member into the open file. `written` starts anew for each member, while
// `totalBytes` belongs to the caller and grows over the whole archive.
bool writeMemberData(archive *a, QFile &file, qint64 maxEntryBytes, qint64 &totalBytes, qint64 maxTotalBytes)
{
    qint64 written = 0;
    char chunk[16384];
    for (;;) {
        const la_ssize_t n = archive_read_data(a, chunk, sizeof chunk);
        if (n == 0)
            return true;
        if (n < 0) {
            qCWarning(lcPageArchive) << "cannot read an archive member:" << archive_error_string(a);
            return false;
        }
        written += n;
        totalBytes += n;
        // Counted before the chunk is written, on unpacked bytes, so a header that understates the
        // size gains nothing. A member of exactly the limit still passes.
        if (written > maxEntryBytes || totalBytes > maxTotalBytes) {
            qCWarning(lcPageArchive) << "an archive member is larger than allowed";
            return false;
        }
        if (file.write(chunk, n) != n)
            return false;
    }
}

} // namespace

bool looksLikeZipArchive(const QByteArray &data)
{
    // An archive without members has no local-file header and gives false here; extractPageArchive
    // refuses it as well.
    return data.startsWith(QByteArrayLiteral("PK\x03\x04"));
}

bool extractPageArchive(const QByteArray &archiveBytes, const QString &folder, const PageArchiveLimits &limits)
{
    if (archiveBytes.isEmpty() || folder.isEmpty())
        return false;
    const platform::ArchiveUtf8Names utf8Names; // names read as UTF-8 in any locale
    // The deleter frees the reader on every return path. The reader uses the bytes in place, so
    // `archiveBytes` must stay unchanged until then.
    PageReadArchive a(archive_read_new(), &archive_read_free);
    if (!a || archive_read_support_format_zip(a.get()) != ARCHIVE_OK
        || archive_read_open_memory(a.get(), archiveBytes.constData(), size_t(archiveBytes.size())) != ARCHIVE_OK) {
        qCWarning(lcPageArchive) << "cannot open the page archive";
        return false;
    }
    const QDir root(folder);
    int entries = 0;
    qint64 totalBytes = 0;
    archive_entry *entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(a.get(), &entry);
        if (status == ARCHIVE_EOF)
            return entries > 0;
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
            qCWarning(lcPageArchive) << "cannot read the page archive:" << archive_error_string(a.get());
            return false;
        }
        // Folders count too: with a limit of 2000 the 2001st member refuses the archive.
        if (++entries > limits.maxEntries) {
            qCWarning(lcPageArchive) << "the page archive has too many members";
            return false;
        }
        // No UTF-8 name (or none at all) is no safe name either.
        const char *rawName = archive_entry_pathname_utf8(entry);
        // Copied because the entry belongs to the reader, which reuses it for the next header.
        const QByteArray name = rawName ? QByteArray(rawName) : QByteArray();
        if (!platform::isSafeArchiveMemberName(name, limits.maxDepth)) {
            qCWarning(lcPageArchive) << "the page archive names a member outside its folder:" << name;
            return false;
        }
        // Tested before the type, since a hard link can carry the type of a regular file.
        if (archive_entry_hardlink(entry) || archive_entry_hardlink_utf8(entry) || archive_entry_symlink(entry)
            || archive_entry_symlink_utf8(entry) || archive_entry_filetype(entry) == AE_IFLNK) {
            qCWarning(lcPageArchive) << "the page archive holds a link:" << name;
            return false;
        }
        QByteArray relative = name;
        if (relative.endsWith('/'))
            relative.chop(1);
        const QString relativePath = QString::fromUtf8(relative);
        const unsigned type = archive_entry_filetype(entry);
        if (type == AE_IFDIR) {
            // mkpath() also succeeds for a folder that exists, so a folder may be listed twice or
            // after its files, unlike a repeated file.
            if (!root.mkpath(relativePath))
                return false;
            continue;
        }
        if (type != AE_IFREG || name.endsWith('/')) {
            qCWarning(lcPageArchive) << "the page archive holds a member that is no file:" << name;
            return false;
        }
        // The declared size is optional and just allows an early refusal; writeMemberData enforces
        // the limit in any case.
        if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > limits.maxEntryBytes)
            return false;
        // Archives need not list their folders: "css/main.css" creates "css" first, while
        // "rate.html" has no slash and needs none.
        const qsizetype slash = relativePath.lastIndexOf(QLatin1Char('/'));
        if (slash > 0 && !root.mkpath(relativePath.left(slash)))
            return false;
        QFile file(root.filePath(relativePath));
        // NewOnly creates the file or fails: a repeated name or anything already there refuses.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            qCWarning(lcPageArchive) << "cannot create an archive member:" << name;
            return false;
        }
        if (!writeMemberData(a.get(), file, limits.maxEntryBytes, totalBytes, limits.maxTotalBytes))
            return false;
        // Writes are buffered, so a full disk may show only here; the destructor would close the
        // file without reporting it.
        if (!file.flush())
            return false;
    }
}

} // namespace purgo::internal
