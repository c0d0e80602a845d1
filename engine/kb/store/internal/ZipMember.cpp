#include "engine/kb/store/internal/ZipMember.h"

#include "engine/kb/store/DataChangeCommon.h"

#include "platform/ArchiveExtractor.h"

#include <QtCore/QLoggingCategory>

#include <archive.h>
#include <archive_entry.h>

#include <openssl/crypto.h>

#include <memory>

Q_LOGGING_CATEGORY(lcZipMember, "purgo.kb.store.zip")

namespace purgo::internal {

namespace {

using ReadArchive = std::unique_ptr<archive, decltype(&archive_read_free)>;
using WriteArchive = std::unique_ptr<archive, decltype(&archive_write_free)>;
using Entry = std::unique_ptr<archive_entry, decltype(&archive_entry_free)>;

/// Grows `buffer` to at least `needed` bytes of capacity without leaving a copy of its bytes in
/// freed memory.
void growWiping(QByteArray &buffer, qsizetype needed)
{
    if (needed <= buffer.capacity())
        return;
    QByteArray bigger;
    bigger.reserve(std::max(needed, buffer.capacity() * 2));
    bigger.append(buffer);
    DataChangeCommon::wipe(buffer);
    buffer = std::move(bigger);
}

std::optional<QByteArray> readEntryData(archive *a, archive_entry *entry, qint64 maxSize)
{
    QByteArray data;
    if (archive_entry_size_is_set(entry)) {
        const la_int64_t size = archive_entry_size(entry);
        if (size < 0 || size > maxSize)
            return std::nullopt;
        // The stated size is not trusted beyond a first reservation.
        data.reserve(qsizetype(std::min<la_int64_t>(size, 16ll * 1024 * 1024)));
    }
    char chunk[16384];
    for (;;) {
        const la_ssize_t n = archive_read_data(a, chunk, sizeof chunk);
        if (n == 0)
            break;
        if (n < 0 || data.size() + n > maxSize) {
            if (n < 0)
                qCWarning(lcZipMember) << "cannot read the archive member:" << archive_error_string(a);
            OPENSSL_cleanse(chunk, sizeof chunk);
            DataChangeCommon::wipe(data);
            return std::nullopt;
        }
        growWiping(data, data.size() + n);
        data.append(chunk, n);
    }
    OPENSSL_cleanse(chunk, sizeof chunk);
    return data;
}

la_ssize_t appendToBuffer(archive *, void *clientData, const void *buffer, size_t length)
{
    static_cast<QByteArray *>(clientData)->append(static_cast<const char *>(buffer), qsizetype(length));
    return la_ssize_t(length);
}

} // namespace

std::optional<QByteArray> readZipMember(const QByteArray &archiveBytes, const QString &name,
                                        qint64 maxSize)
{
    if (archiveBytes.isEmpty())
        return std::nullopt;
    const platform::ArchiveUtf8Names utf8Names; // names compare as UTF-8 in any locale
    ReadArchive a(archive_read_new(), &archive_read_free);
    if (!a || archive_read_support_format_zip(a.get()) != ARCHIVE_OK
        || archive_read_open_memory(a.get(), archiveBytes.constData(), size_t(archiveBytes.size()))
            != ARCHIVE_OK) {
        qCWarning(lcZipMember) << "cannot open the archive:" << (a ? archive_error_string(a.get()) : "");
        return std::nullopt;
    }
    const QByteArray wanted = name.toUtf8();
    archive_entry *entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(a.get(), &entry);
        if (status == ARCHIVE_EOF)
            return std::nullopt;
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
            qCWarning(lcZipMember) << "cannot read the archive:" << archive_error_string(a.get());
            return std::nullopt;
        }
        const char *path = archive_entry_pathname_utf8(entry);
        if (path && wanted == path && archive_entry_filetype(entry) == AE_IFREG)
            return readEntryData(a.get(), entry, maxSize);
        archive_read_data_skip(a.get());
    }
}

std::optional<QByteArray> writeZipMember(const QString &name, const QByteArray &data)
{
    QByteArray out;
    WriteArchive a(archive_write_new(), &archive_write_free);
    Entry entry(archive_entry_new(), &archive_entry_free);
    if (!a || !entry || archive_write_set_format_zip(a.get()) != ARCHIVE_OK
        || archive_write_zip_set_compression_deflate(a.get()) != ARCHIVE_OK
        || archive_write_set_options(a.get(), "zip:hdrcharset=UTF-8") != ARCHIVE_OK
        || archive_write_set_bytes_in_last_block(a.get(), 1) != ARCHIVE_OK
        || archive_write_open(a.get(), &out, nullptr, &appendToBuffer, nullptr) != ARCHIVE_OK)
        return std::nullopt;
    const QByteArray path = name.toUtf8();
    archive_entry_set_pathname_utf8(entry.get(), path.constData());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    archive_entry_set_size(entry.get(), data.size());
    archive_entry_set_mtime(entry.get(), 978307200, 0); // 2001-01-01: the output does not date the build
    if (archive_write_header(a.get(), entry.get()) != ARCHIVE_OK
        || (!data.isEmpty() && archive_write_data(a.get(), data.constData(), size_t(data.size())) != data.size())
        || archive_write_close(a.get()) != ARCHIVE_OK) {
        qCWarning(lcZipMember) << "cannot write the archive:" << archive_error_string(a.get());
        return std::nullopt;
    }
    return out;
}

} // namespace purgo::internal
