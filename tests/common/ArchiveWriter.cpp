/*
 * Produces archives for tests in two ways: through libarchive where an ordinary archive will do,
 * and byte by byte where a test must choose header fields itself, such as sparse maps, declared
 * counts or lengths. The functions that take a path write a file and return false on failure,
 * while the others return the archive's bytes or, for an application, a member list to write. The
 * hand-made formats share small helpers for octal, little-endian and padded fields. Member times
 * are constants, not the clock.
 */
#include "tests/common/ArchiveWriter.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>

#include <archive.h>
#include <archive_entry.h>

#include <functional>
#include <memory>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace purgo::test {

// Writes the members in the order given, so a hard link should come after the member it names.
// Every early return frees the libarchive objects through their owners, but may leave a partly
// written file at the path.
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
        // Restricted pax writes plain ustar headers and adds a pax header only for values that
        // ustar fields cannot hold.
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
        // Rock Ridge carries the long names, modes and symbolic links that plain ISO 9660 has no
        // fields for.
        archive_write_set_option(a.get(), "iso9660", "rockridge", "1");
        break;
    }
    // The format and filters must be set before this call, since libarchive refuses to change them
    // once the archive is open.
    if (archive_write_open_filename(a.get(), QFile::encodeName(path).constData()) != ARCHIVE_OK) {
        ADD_FAILURE() << "cannot write " << path.toStdString() << ": " << archive_error_string(a.get());
        return false;
    }
    // One block of zeros is written again and again, so a huge zero-filled member costs no more
    // than 1 MiB of memory here.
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
            // zeroBytes wins when a member has both it and data. Kinds other than file keep size
            // 0, hard links included, because their content belongs to the target.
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
            // The entry merely describes a device node. Nothing is created on the disk, so the
            // test needs no special rights.
            archive_entry_set_rdev(e.get(), makedev(1, 3));
            break;
        case ArchiveMember::Kind::fifo:
            archive_entry_set_filetype(e.get(), AE_IFIFO);
            break;
        case ArchiveMember::Kind::blockDevice:
            archive_entry_set_filetype(e.get(), AE_IFBLK);
            archive_entry_set_rdev(e.get(), makedev(8, 0));
            break;
        case ArchiveMember::Kind::socket:
            archive_entry_set_filetype(e.get(), AE_IFSOCK);
            break;
        }
        // Members that share an inode number and carry a link count are one file to the formats
        // that record these. With names at 0 both stay unset.
        if (m.names > 0) {
            archive_entry_set_ino64(e.get(), m.inode);
            archive_entry_set_nlink(e.get(), unsigned(m.names));
        }
        archive_entry_set_size(e.get(), size);
        // libarchive's codes fall with severity: OK is 0, WARN is -20, FAILED is -25. The
        // comparison therefore lets a warning pass and stops at real failures.
        if (archive_write_header(a.get(), e.get()) < ARCHIVE_WARN) {
            ADD_FAILURE() << "cannot write member " << m.name.constData() << ": " << archive_error_string(a.get());
            return false;
        }
        if (m.kind == ArchiveMember::Kind::file) {
            if (m.zeroBytes > 0) {
                for (qint64 left = m.zeroBytes; left > 0;) {
                    // The last piece may be shorter: 2.5 MiB goes out as 1 MiB, 1 MiB and 0.5 MiB,
                    // matching the size in the header exactly.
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
    // Closing writes what ends the archive, such as a zip's central directory, so errors can still
    // appear here. It is called explicitly because the owner's deleter would drop the result.
    if (archive_write_close(a.get()) != ARCHIVE_OK) {
        ADD_FAILURE() << "cannot finish " << path.toStdString() << ": " << archive_error_string(a.get());
        return false;
    }
    return true;
}

namespace {

/// `value` in octal, `width` digits and a NUL.
QByteArray octal(qint64 value, int width)
{
    const QByteArray digits = QByteArray::number(value, 8);
    if (digits.size() > width)
        ADD_FAILURE() << value << " does not fit a tar field of " << width << " digits";
    // octal(0644, 7) gives "0000644" and a NUL, 8 bytes. A value that is too long is cut to its
    // first digits after the failure is recorded, so it cannot spill into the next field.
    return digits.rightJustified(width, '0', true) + '\0';
}

/// One 512-byte header of `type` for `name` with `size` bytes of data; `gnu` writes GNU's magic
/// (and lets `sparse` fill the GNU fields), otherwise POSIX's.
QByteArray tarHeader(const QByteArray &name, char type, qint64 size, bool gnu,
                     const std::function<void(QByteArray &header)> &sparse = {})
{
    QByteArray header(512, '\0');
    // Replaces as many bytes as it inserts, so the header stays at 512 bytes and later offsets
    // hold.
    auto put = [&header](int at, const QByteArray &value) { header.replace(at, value.size(), value); };
    // The field has 100 bytes; cutting at 99 keeps a terminating NUL. In the pax formats the full
    // name travels in a record.
    put(0, name.left(99));
    put(100, octal(0644, 7));
    put(108, octal(0, 7));
    put(116, octal(0, 7));
    // Eleven octal digits reach 8 GiB minus one byte.
    put(124, octal(size, 11));
    put(136, octal(1700000000, 11));
    header[156] = type;
    // The explicit length keeps the embedded NUL. The POSIX literal is split because "\000" would
    // be read as a single character.
    put(257, gnu ? QByteArray("ustar  \0", 8) : QByteArray("ustar\0" "00", 8));
    // Must run before the checksum is taken, or the fields it fills would not be counted.
    if (sparse)
        sparse(header);
    // The checksum is defined over the header with its own field holding eight spaces. The bytes
    // are summed as unsigned; the largest sum, 512 * 255, is 377000 in octal and still fits the
    // six digits.
    put(148, QByteArray(8, ' '));
    unsigned sum = 0;
    for (const char c : std::as_const(header))
        sum += quint8(c);
    put(148, QByteArray::number(sum, 8).rightJustified(6, '0') + QByteArray("\0 ", 2));
    return header;
}

/// `bytes` followed by zeros up to the next 512-byte boundary.
QByteArray padded(QByteArray bytes)
{
    // The outer remainder keeps aligned input unchanged: 700 bytes gain 324 zeros, 1024 gain none.
    bytes.append(QByteArray((512 - bytes.size() % 512) % 512, '\0'));
    return bytes;
}

/// A pax record "<length> <key>=<value>\n", its length counting itself.
QByteArray paxRecord(const QByteArray &key, const QByteArray &value)
{
    const QByteArray body = ' ' + key + '=' + value + '\n';
    // Starts with room for one digit and grows until the number agrees with itself. For
    // "GNU.sparse.major" and "1" the body has 20 bytes: 21 fails, as two digits and 20 make 22,
    // and 22 holds. A body of 98 bytes ends at 101.
    qsizetype length = body.size() + 1;
    while (QByteArray::number(length).size() + body.size() != length)
        ++length;
    return QByteArray::number(length) + body;
}

} // namespace

// Stores only the pieces of each member, joined in the order given, with a map of where they
// belong. The pieces should be sorted by offset, must not overlap and should lie within realSize.
QByteArray sparseTar(SparseFormat format, const QList<SparseMember> &members)
{
    QByteArray out;
    for (const SparseMember &m : members) {
        QList<QPair<qint64, QByteArray>> map = m.pieces;
        // An empty last entry marks the end of the file, so a trailing hole is kept. A piece of 3
        // bytes at 4096 in a file of 10000 gives the map (4096, 3), (10000, 0).
        map.append({m.realSize, QByteArray()});
        QByteArray data;
        for (const auto &piece : std::as_const(m.pieces))
            data += piece.second;
        switch (format) {
        case SparseFormat::gnu:
            // Four map entries fit the header; the tests need no more.
            out += tarHeader(m.name, 'S', data.size(), true, [&](QByteArray &header) {
                // The closing entry takes one of the four places, so a member of this format can
                // have at most three pieces.
                for (qsizetype i = 0; i < qMin<qsizetype>(map.size(), 4); ++i) {
                    // Each entry takes 24 bytes, a 12-byte offset and a 12-byte length. The fourth
                    // ends at byte 481, and byte 482 stays zero, which says that no further map
                    // block follows.
                    header.replace(386 + int(i) * 24, 12, octal(map[i].first, 11));
                    header.replace(386 + int(i) * 24 + 12, 12, octal(map[i].second.size(), 11));
                }
                // The expanded size goes here, while the ordinary size field counts only the
                // stored bytes.
                header.replace(483, 12, octal(m.realSize, 11));
            });
            out += padded(data);
            break;
        case SparseFormat::pax01:
        case SparseFormat::pax10: {
            // Both pax variants give the real name and size in records, since the entry's own
            // header carries a substitute name and the stored size.
            QByteArray records = paxRecord("GNU.sparse.name", m.name) + paxRecord("GNU.sparse.realsize", QByteArray::number(m.realSize));
            QByteArray body = data;
            if (format == SparseFormat::pax01) {
                // Version 0.1 keeps the whole map in one record; the example above becomes
                // "4096,3,10000,0" with numblocks 2.
                QByteArrayList pairs;
                for (const auto &piece : std::as_const(map))
                    pairs << QByteArray::number(piece.first) << QByteArray::number(piece.second.size());
                records += paxRecord("GNU.sparse.major", "0") + paxRecord("GNU.sparse.minor", "1")
                           + paxRecord("GNU.sparse.size", QByteArray::number(m.realSize))
                           + paxRecord("GNU.sparse.numblocks", QByteArray::number(map.size()))
                           + paxRecord("GNU.sparse.map", pairs.join(','));
            } else {
                records += paxRecord("GNU.sparse.major", "1") + paxRecord("GNU.sparse.minor", "0");
                // Version 1.0 puts the map in front of the data as decimal lines, "2", "4096",
                // "3", "10000", "0" in the example. It is padded to 512 bytes so the data starts
                // on a block, and the entry's size counts it: 512 + 3 = 515.
                QByteArray mapText = QByteArray::number(map.size()) + '\n';
                for (const auto &piece : std::as_const(map))
                    mapText += QByteArray::number(piece.first) + '\n' + QByteArray::number(piece.second.size()) + '\n';
                body = padded(mapText) + data;
            }
            // The extended header applies to the entry that follows it, so it must come first. Its
            // size counts the records without their padding.
            out += tarHeader("PaxHeaders/" + m.name, 'x', records.size(), false) + padded(records);
            out += tarHeader("GNUSparseFile.0/" + m.name, '0', body.size(), false) + padded(body);
            break;
        }
        }
    }
    // Two zero blocks end a tar archive.
    return out + QByteArray(1024, '\0');
}

namespace {

/// `value` as `bytes` little-endian bytes (zeros beyond its eight).
void putLe(QByteArray &out, quint64 value, int bytes)
{
    // Shifting a 64-bit value by 64 or more is undefined, hence the test for i. Callers use the
    // longer widths to zero several fields at once.
    for (int i = 0; i < bytes; ++i)
        out.append(i < 8 ? char((value >> (8 * i)) & 0xff) : '\0');
}

} // namespace

// Counts in base 36: 0 is "0000", 35 is "000z", 36 is "0010". From 36^4 = 1679616 on the names
// grow to five characters and stay distinct, so callers must take the length from the name.
QByteArray emptyMemberName(qint64 index)
{
    return QByteArray::number(index, 36).rightJustified(4, '0');
}

// Writes the local headers, then the central directory, then the end records. The end records
// claim `declared` members, which may differ from the number written; a negative value means the
// true number.
bool writeZipOfEmptyMembers(const QString &path, qint64 members, qint64 declared)
{
    if (declared < 0)
        declared = members;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return false;
    }
    constexpr quint64 Time = 0x5a215a21; // a DOS date and time
    QByteArray piece;
    // Writes the buffer once it exceeds 4 MiB, or at once when `always` is set, so memory stays
    // bounded for any number of members. It returns false only on a short write.
    auto flush = [&](bool always) {
        if ((always || piece.size() > (4 << 20)) && file.write(piece) != piece.size())
            return false;
        if (always || piece.size() > (4 << 20))
            piece.clear();
        return true;
    };
    // Counted by hand, as part of the archive may still be waiting in the buffer.
    quint64 offset = 0;
    for (qint64 i = 0; i < members; ++i) {
        const QByteArray name = emptyMemberName(i);
        piece += QByteArray("PK\x03\x04", 4);
        putLe(piece, 20, 2);   // version needed
        putLe(piece, 0, 2);    // flags
        putLe(piece, 0, 2);    // stored
        putLe(piece, Time, 4);
        putLe(piece, 0, 12);   // CRC and both sizes
        putLe(piece, quint64(name.size()), 2);
        putLe(piece, 0, 2);    // no extra field
        piece += name;
        // The fixed part of a local header has 30 bytes, so one with a four-character name takes
        // 34.
        offset += 30 + quint64(name.size());
        if (!flush(false))
            return false;
    }
    const quint64 centralOffset = offset;
    // Names and offsets are worked out again instead of being kept in a list. This must follow the
    // first loop exactly: with four-character names, member 1 starts at 34.
    for (qint64 i = 0, local = 0; i < members; ++i) {
        const QByteArray name = emptyMemberName(i);
        piece += QByteArray("PK\x01\x02", 4);
        putLe(piece, 0x031e, 2); // made by Unix
        putLe(piece, 20, 2);
        putLe(piece, 0, 2);
        putLe(piece, 0, 2);
        putLe(piece, Time, 4);
        putLe(piece, 0, 12);
        putLe(piece, quint64(name.size()), 2);
        putLe(piece, 0, 6);      // no extra field, comment, disk
        putLe(piece, 0, 2);      // internal attributes
        // The upper half of the external attributes holds the Unix mode, here a regular file with
        // rights 0644.
        putLe(piece, quint64(0100644) << 16, 4);
        // The field has 32 bits, so the local headers must stay below 4 GiB.
        putLe(piece, quint64(local), 4);
        piece += name;
        local += 30 + name.size();
        // The fixed part of a directory entry has 46 bytes.
        offset += 46 + quint64(name.size());
        if (!flush(false))
            return false;
    }
    const quint64 centralSize = offset - centralOffset;
    // 0xffff in the 16-bit count is the marker for zip64, so 65534 is the largest count written
    // without it. The declared count decides, not the number of members present.
    const bool zip64 = declared > 0xfffe;
    if (zip64) {
        piece += QByteArray("PK\x06\x06", 4);
        // The size of the record after this field: 56 bytes in all, less the 4 of the signature
        // and these 8.
        putLe(piece, 44, 8);
        putLe(piece, 45, 2);
        putLe(piece, 45, 2);
        putLe(piece, 0, 8); // this disk, the directory's disk
        putLe(piece, quint64(declared), 8);
        putLe(piece, quint64(declared), 8);
        putLe(piece, centralSize, 8);
        putLe(piece, centralOffset, 8);
        piece += QByteArray("PK\x06\x07", 4);
        putLe(piece, 0, 4);
        // The offset now stands at the end of the central directory, which is where the zip64 end
        // record begins.
        putLe(piece, offset, 8);
        putLe(piece, 1, 4);
    }
    piece += QByteArray("PK\x05\x06", 4);
    putLe(piece, 0, 4);
    // The marker sends the reader to the zip64 record for the count. Size and offset keep their
    // real values here.
    putLe(piece, zip64 ? 0xffff : quint64(declared), 2);
    putLe(piece, zip64 ? 0xffff : quint64(declared), 2);
    putLe(piece, centralSize, 4);
    putLe(piece, centralOffset, 4);
    putLe(piece, 0, 2);
    return flush(true);
}

namespace {

/// `data` as one gzip member.
QByteArray gzipMember(const QByteArray &data)
{
    std::unique_ptr<archive, decltype(&archive_write_free)> a(archive_write_new(), &archive_write_free);
    // A fixed room for the output: 64 MiB of input gets 736624 bytes. That is ample for zeros and
    // short headers; large data that compresses poorly would not fit, and the result would then be
    // empty with a recorded failure.
    QByteArray out(qsizetype(data.size() / 100 + 64 * 1024), '\0');
    size_t used = 0;
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> e(archive_entry_new(), &archive_entry_free);
    archive_entry_set_pathname(e.get(), "data");
    archive_entry_set_filetype(e.get(), AE_IFREG);
    archive_entry_set_size(e.get(), data.size());
    // The order matters: format and filter before opening, closing last. A last block of 1 byte
    // turns padding off, so members can be joined with no stray bytes between them.
    if (archive_write_set_format_raw(a.get()) != ARCHIVE_OK || archive_write_add_filter_gzip(a.get()) != ARCHIVE_OK
        || archive_write_set_bytes_in_last_block(a.get(), 1) != ARCHIVE_OK
        || archive_write_open_memory(a.get(), out.data(), size_t(out.size()), &used) != ARCHIVE_OK
        || archive_write_header(a.get(), e.get()) != ARCHIVE_OK || archive_write_data(a.get(), data.constData(), size_t(data.size())) != data.size()
        || archive_write_close(a.get()) != ARCHIVE_OK) {
        ADD_FAILURE() << "cannot compress: " << archive_error_string(a.get());
        return {};
    }
    // `used` is complete only after the close, which flushes the compressor.
    out.resize(qsizetype(used));
    return out;
}

/// An odc cpio header of `name` (its terminating zero added).
QByteArray odcHeader(const QByteArray &name, quint32 mode, qint64 size)
{
    // Fields are octal text with no separators, 76 bytes before the name. The name's length
    // includes its NUL, so "TRAILER!!!" is counted as 11, written "000013". This format has no
    // alignment, so data follows the name directly.
    const auto field = [](qint64 value, int width) { return QByteArray::number(value, 8).rightJustified(width, '0'); };
    return "070707" + field(0, 6) + field(1, 6) + field(mode, 6) + field(0, 6) + field(0, 6) + field(1, 6) + field(0, 6) + field(0, 11)
           + field(name.size() + 1, 6) + field(size, 11) + name + '\0';
}

} // namespace

// Relies on joined gzip members unpacking to their joined contents: 64 MiB of zeros are compressed
// once and the result is repeated, so 1 GiB takes 16 copies. zeroBytes should be a multiple of 64
// MiB, because whole pieces are written.
QByteArray cpioGzOfZeros(const QByteArray &folder, const QByteArray &name, qint64 zeroBytes)
{
    constexpr qint64 Piece = 64ll * 1024 * 1024;
    const QByteArray piece = gzipMember(QByteArray(qsizetype(Piece), '\0'));
    QByteArray out = gzipMember(odcHeader(folder, 040755, 0) + odcHeader(folder + '/' + name, 0100644, zeroBytes));
    for (qint64 done = 0; done < zeroBytes; done += Piece)
        out += piece;
    // A cpio archive ends with an entry of this name.
    return out + gzipMember(odcHeader("TRAILER!!!", 0, 0));
}

// Writes the lengths and the encoding into the table of contents as given, without comparing them
// with the data, so a test can make them disagree.
QByteArray handMadeXar(const QByteArray &data, qint64 archivedLength, qint64 size, const QByteArray &encoding)
{
    const QByteArray toc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><xar><toc>"
                           "<file id=\"1\"><name>f</name><type>file</type><mode>0644</mode><data>"
                           "<length>" + QByteArray::number(archivedLength) + "</length><offset>0</offset>"
                           "<size>" + QByteArray::number(size) + "</size><encoding style=\"" + encoding + "\"/>"
                           "</data></file></toc></xar>";
    const QByteArray compressed = qCompress(toc).mid(4); // a zlib stream, without Qt's length
    QByteArray out("xar!", 4);
    const auto big = [&out](quint64 value, int bytes) {
        for (int i = bytes - 1; i >= 0; --i)
            out += char((value >> (8 * i)) & 0xff);
    };
    // The header is big-endian and 28 bytes long: 4 + 2 + 2 + 8 + 8 + 4. The compressed length of
    // the table comes before the plain one.
    big(28, 2);
    big(1, 2);
    big(quint64(compressed.size()), 8);
    big(quint64(toc.size()), 8);
    big(0, 4); // no checksum
    out += compressed;
    out += data;
    // Fills the heap up to archivedLength: 10 bytes of data with a length of 100 gain 90 zeros.
    // Longer data is kept whole.
    out += QByteArray(qsizetype(qMax<qint64>(0, archivedLength - data.size())), '\0');
    return out;
}


// Lists a small application bundle with a framework. The prefix is joined as it is, so a folder
// needs its trailing slash. The texts enter the XML unescaped and must not contain characters such
// as & or <.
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
    // Contents/Frameworks and the folders down to Versions/A have no entries of their own, so an
    // extractor has to create them. The links are relative and chain: Kit leads to
    // Versions/Current/Kit, and Current leads to A.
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
