#include "tests/common/ArchiveWriter.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace purgo::test {

bool writeArchive(const QString &path, ArchiveFormat format, const QList<ArchiveMember> &members)
{
    std::unique_ptr<archive, decltype(&archive_write_free)> a(archive_write_new(), &archive_write_free);
    switch (format) {
    case ArchiveFormat::zip:
        archive_write_set_format_zip(a.get());
        // Names go in as UTF-8 and are flagged so, whatever the test's locale.
        archive_write_set_format_option(a.get(), "zip", "hdrcharset", "UTF-8");
        break;
    case ArchiveFormat::tar:
        archive_write_set_format_pax_restricted(a.get());
        break;
    case ArchiveFormat::tarGz:
        archive_write_set_format_pax_restricted(a.get());
        archive_write_add_filter_gzip(a.get());
        break;
    case ArchiveFormat::tarXz:
        archive_write_set_format_pax_restricted(a.get());
        archive_write_add_filter_xz(a.get());
        break;
    case ArchiveFormat::cpioGz:
        archive_write_set_format_cpio_odc(a.get());
        archive_write_add_filter_gzip(a.get());
        break;
    case ArchiveFormat::xar:
        archive_write_set_format_xar(a.get());
        break;
    case ArchiveFormat::iso9660:
        archive_write_set_format_iso9660(a.get());
        archive_write_set_option(a.get(), "iso9660", "rockridge", "1");
        break;
    }
    if (archive_write_open_filename(a.get(), QFile::encodeName(path).constData()) != ARCHIVE_OK) {
        ADD_FAILURE() << "cannot write " << path.toStdString() << ": " << archive_error_string(a.get());
        return false;
    }
    const QByteArray zeros(1024 * 1024, '\0');
    for (const ArchiveMember &m : members) {
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> e(archive_entry_new(), &archive_entry_free);
        archive_entry_set_pathname_utf8(e.get(), m.name.constData());
        archive_entry_set_perm(e.get(), mode_t(m.mode));
        archive_entry_set_mtime(e.get(), 1700000000, 0);
        qint64 size = 0;
        switch (m.kind) {
        case ArchiveMember::Kind::file:
            archive_entry_set_filetype(e.get(), AE_IFREG);
            size = m.zeroBytes > 0 ? m.zeroBytes : m.data.size();
            break;
        case ArchiveMember::Kind::folder:
            archive_entry_set_filetype(e.get(), AE_IFDIR);
            break;
        case ArchiveMember::Kind::symlink:
            archive_entry_set_filetype(e.get(), AE_IFLNK);
            archive_entry_set_symlink_utf8(e.get(), m.target.constData());
            break;
        case ArchiveMember::Kind::hardlink:
            archive_entry_set_filetype(e.get(), AE_IFREG);
            archive_entry_set_hardlink_utf8(e.get(), m.target.constData());
            break;
        case ArchiveMember::Kind::device:
            archive_entry_set_filetype(e.get(), AE_IFCHR);
            archive_entry_set_rdev(e.get(), makedev(1, 3));
            break;
        case ArchiveMember::Kind::fifo:
            archive_entry_set_filetype(e.get(), AE_IFIFO);
            break;
        }
        archive_entry_set_size(e.get(), size);
        if (archive_write_header(a.get(), e.get()) < ARCHIVE_WARN) {
            ADD_FAILURE() << "cannot write member " << m.name.constData() << ": " << archive_error_string(a.get());
            return false;
        }
        if (m.kind == ArchiveMember::Kind::file) {
            if (m.zeroBytes > 0) {
                for (qint64 left = m.zeroBytes; left > 0;) {
                    const qint64 n = qMin<qint64>(left, zeros.size());
                    if (archive_write_data(a.get(), zeros.constData(), size_t(n)) < 0)
                        return false;
                    left -= n;
                }
            } else if (!m.data.isEmpty() && archive_write_data(a.get(), m.data.constData(), size_t(m.data.size())) < 0) {
                return false;
            }
        }
    }
    if (archive_write_close(a.get()) != ARCHIVE_OK) {
        ADD_FAILURE() << "cannot finish " << path.toStdString() << ": " << archive_error_string(a.get());
        return false;
    }
    return true;
}

QList<ArchiveMember> appMembers(const QByteArray &prefix, const QByteArray &name, const QByteArray &bundleId,
                                const QByteArray &version)
{
    const QByteArray app = prefix + name + ".app";
    const QByteArray plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                             "<plist version=\"1.0\"><dict>"
                             "<key>CFBundleIdentifier</key><string>" + bundleId + "</string>"
                             "<key>CFBundleShortVersionString</key><string>" + version + "</string>"
                             "<key>CFBundleVersion</key><string>" + version + "</string>"
                             "<key>CFBundleExecutable</key><string>" + name + "</string>"
                             "<key>CFBundleName</key><string>" + name + "</string>"
                             "</dict></plist>\n";
    return {
        ArchiveMember::folder(app + "/"),
        ArchiveMember::folder(app + "/Contents/"),
        ArchiveMember::file(app + "/Contents/Info.plist", plist),
        ArchiveMember::folder(app + "/Contents/MacOS/"),
        ArchiveMember::file(app + "/Contents/MacOS/" + name, "#!/bin/sh\necho " + version + "\n", 0755),
        ArchiveMember::folder(app + "/Contents/Frameworks/Kit.framework/Versions/A/"),
        ArchiveMember::file(app + "/Contents/Frameworks/Kit.framework/Versions/A/Kit", "kit"),
        ArchiveMember::symlink(app + "/Contents/Frameworks/Kit.framework/Versions/Current", "A"),
        ArchiveMember::symlink(app + "/Contents/Frameworks/Kit.framework/Kit", "Versions/Current/Kit"),
    };
}

} // namespace purgo::test
