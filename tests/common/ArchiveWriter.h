#pragma once

// Writes test archives with libarchive's writers: ordinary trees and hostile ones (names out of
// the folder, links out, devices, bombs, headers that lie about sizes).

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

namespace purgo::test {

struct ArchiveMember
{
    enum class Kind { file, folder, symlink, hardlink, device, fifo, blockDevice, socket };

    QByteArray name;
    Kind kind = Kind::file;
    QByteArray data;       ///< a file's bytes
    QByteArray target;     ///< a link's target
    qint64 zeroBytes = 0;  ///< a file of this many zero bytes instead of `data`, written in pieces
    int mode = 0644;
    /// When not 0, the inode and the count of names the header records (a hard link as a cpio
    /// writer stores it: every name a member of its own with one inode).
    qint64 inode = 0;
    int names = 0;

    [[nodiscard]] static ArchiveMember file(QByteArray name, QByteArray data, int mode = 0644)
    {
        return {std::move(name), Kind::file, std::move(data), {}, 0, mode};
    }
    [[nodiscard]] static ArchiveMember folder(QByteArray name) { return {std::move(name), Kind::folder, {}, {}, 0, 0755}; }
    [[nodiscard]] static ArchiveMember symlink(QByteArray name, QByteArray target)
    {
        return {std::move(name), Kind::symlink, {}, std::move(target), 0, 0755};
    }
    [[nodiscard]] static ArchiveMember hardlink(QByteArray name, QByteArray target)
    {
        return {std::move(name), Kind::hardlink, {}, std::move(target), 0, 0644};
    }
};

enum class ArchiveFormat { zip, tar, tarGz, tarXz, cpioGz, iso9660, xar };

/// Writes `members` as an archive of `format` to `path`; false (with a test failure) on error.
bool writeArchive(const QString &path, ArchiveFormat format, const QList<ArchiveMember> &members);

/// A sparse file: the pieces of data at their offsets in a file of `realSize` bytes, holes
/// everywhere else.
struct SparseMember
{
    QByteArray name;
    qint64 realSize = 0;
    QList<QPair<qint64, QByteArray>> pieces; ///< offset and bytes, in order, not overlapping
};

/// How a tar archive maps a sparse file: the old GNU header ("S"), or GNU's pax records of
/// versions 0.1 ("GNU.sparse.map") and 1.0 (the map at the start of the data).
enum class SparseFormat { gnu, pax01, pax10 };

/// The bytes of a tar archive of `members` in `format`, header by header (libarchive's writers
/// make no GNU sparse headers). The map ends with an empty piece at the real size, as GNU tar
/// writes it, so a file without data has one entry too.
QByteArray sparseTar(SparseFormat format, const QList<SparseMember> &members);

/// Writes a ZIP of `members` empty stored files named by their number (4 base-36 digits or more)
/// to `path`, cheaply: headers only, with a ZIP64 end record when the count needs one. Its end
/// record declares `declared` entries (default: the true count), so that a test can make it lie.
/// False (with a test failure) on error.
bool writeZipOfEmptyMembers(const QString &path, qint64 members, qint64 declared = -1);

/// The name `writeZipOfEmptyMembers` gives its member number `index` (from 0).
QByteArray emptyMemberName(qint64 index);

/// The bytes of a gzip-compressed cpio (odc) archive of the folder `folder` and the file
/// `folder`/`name` of `zeroBytes` zero bytes (a multiple of 64 MiB), cheaply: one compressed
/// piece of zeros repeated as gzip members, as a reader reads concatenated members on.
QByteArray cpioGzOfZeros(const QByteArray &folder, const QByteArray &name, qint64 zeroBytes);

/// A xar of one file "f" whose data is `data` as stored, declared `archivedLength` bytes long in
/// the heap (the heap holds `data` and then zeros up to that length) and `size` unpacked, with
/// `encoding` and no checksums.
QByteArray handMadeXar(const QByteArray &data, qint64 archivedLength, qint64 size, const QByteArray &encoding);

/// A small application bundle "<name>.app" below `prefix` as archive members: Info.plist with
/// the identifier and version, the executable, and a framework link inside.
QList<ArchiveMember> appMembers(const QByteArray &prefix, const QByteArray &name, const QByteArray &bundleId,
                                const QByteArray &version);

} // namespace purgo::test
