/*
 * Keeps a text record, one line per item, of what was moved to the Trash, and moves an item back
 * only when that record vouches for it. Adding an entry, checking for room and restoring each open
 * a LockedRecord first, so reading, changing and replacing the entries happen under one exclusive
 * file lock. Entries are read whole into a list, pruned or edited there, and written out whole to
 * a second file that is renamed over the record. An item is recognised by device, inode and time,
 * never by its name alone, and its original place by the identities of the folders leading to it.
 */
#include "platform/TrashRecord.h"

#include "platform/OwnedFd.h"
#include "platform/StagedMove.h"
#include "platform/SystemError.h"
#include "platform/SystemRoot.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <utility>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace purgo::platform {

namespace {

/// The record's parent on a real system, and below a tree's root (made there when missing).
constexpr char SystemParentFolder[] = "/var/lib";
constexpr char TreeParentFolder[] = "private/var/lib";
constexpr char FolderName[] = "com.quillory.Purgo";
constexpr char RecordName[] = "trash-record";
constexpr char NewRecordName[] = "trash-record.new";
constexpr char LockName[] = "trash-record.lock";
Error refused(const QString &path, const QString &why)
{
    // The two-argument arg() fills both places in one pass, so a path that itself contains "%2" is
    // shown as it is.
    return Error::platform(Error::PermissionDenied, QStringLiteral("%1: %2").arg(path, why));
}

// True for an absolute path already in its shortest form. "/" is too short, and "/a/../b" and
// "/a/" differ from their cleaned forms "/b" and "/a", so all three are refused. Paths can
// therefore be compared as plain strings.
bool isCleanAbsolute(const QString &path)
{
    return path.size() > 1 && path.startsWith(QLatin1Char('/')) && QDir::cleanPath(path) == path;
}

/// The physical root of the tree this process works on, its links resolved; empty on a real system.
QString treeRoot()
{
    if (SystemRoot::isRealRoot())
        return {};
    const QString root = SystemRoot::root();
    const QString canonical = QFileInfo(root).canonicalFilePath();
    // canonicalFilePath() is empty for a root that does not exist; the path as given then stands
    // in, and opening it reports the error.
    return canonical.isEmpty() ? root : canonical;
}

/// The folder that holds the record's folder. On a real system it is there already; in a tree,
/// the folders from the tree's root down to it are made (0755) when missing, each opened
/// without following a link.
Result<int> openRecordParent()
{
    const QString root = treeRoot();
    if (root.isEmpty())
        return FileSystem::openFolderWithoutLinks(QString::fromLatin1(SystemParentFolder));
    const Result<int> top = FileSystem::openFolderWithoutLinks(root);
    if (!top)
        return top.error();
    OwnedFd current(*top);
    QString path = root;
    // Each pass goes one folder down: "private", then "private/var", then "private/var/lib".
    // Working from the open descriptor of the folder above keeps the walk in the folders already
    // opened, even if a name higher up changes meanwhile.
    for (const QByteArray &name : QByteArray(TreeParentFolder).split('/')) {
        path += QLatin1Char('/') + QLatin1String(name);
        if (::mkdirat(current.fd, name.constData(), 0755) != 0 && errno != EEXIST)
            return internal::systemError(errno, path);
        OwnedFd next(::openat(current.fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.fd < 0)
            return internal::systemError(errno, path);
        // The folder just opened becomes the current one, and the one above it passes to `next`,
        // whose life ends with this pass.
        std::swap(current.fd, next.fd);
    }
    // Hands the descriptor to the caller and leaves -1 behind, so `current` no longer owns it.
    return std::exchange(current.fd, -1);
}

/// The record's folder, made when missing: the running user's, writable by nobody else.
Result<int> openRecordFolder()
{
    const QByteArray name(FolderName);
    const Result<int> parent = openRecordParent();
    if (!parent)
        return parent.error();
    const OwnedFd above(*parent);
    if (::mkdirat(above.fd, name.constData(), 0700) != 0 && errno != EEXIST)
        return internal::systemError(errno, TrashRecord::folder());
    OwnedFd folder(::openat(above.fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (folder.fd < 0 || ::fstat(folder.fd, &st) != 0)
        return internal::systemError(errno, TrashRecord::folder());
    // A folder that was there already may have any owner and mode, hence the check after opening.
    // It looks at the open descriptor, so the folder checked is the folder returned. Mode 0755
    // passes, 0775 does not.
    if (st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return refused(TrashRecord::folder(), QStringLiteral("the record's folder is open to others"));
    return std::exchange(folder.fd, -1);
}

/// The record's entries, read whole from the folder `folderFd`; an absent record holds none.
Result<QList<TrashRecord::Entry>> readEntries(int folderFd)
{
    QList<TrashRecord::Entry> entries;
    // O_NONBLOCK keeps the open from waiting for a writer when the name is a FIFO; the
    // regular-file test below then refuses it. With O_NOFOLLOW a symbolic link at this name is an
    // error, not an empty record.
    const OwnedFd file(::openat(folderFd, RecordName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.fd < 0) {
        if (errno == ENOENT)
            return entries;
        return internal::systemError(errno, TrashRecord::folder() + QStringLiteral("/") + QLatin1String(RecordName));
    }
    struct stat st {};
    // A link count other than 1 means the same file also has a name elsewhere, or none at all any
    // more.
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1
        || st.st_size > TrashRecord::MaxRecordBytes)
        return refused(TrashRecord::folder(), QStringLiteral("the record is not the one root keeps"));
    QByteArray bytes;
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t n = ::read(file.fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return internal::systemError(errno, TrashRecord::folder());
        if (n == 0)
            break;
        bytes.append(buffer.data(), qsizetype(n));
        // The size is checked again while reading, because the file may have grown since fstat.
        if (bytes.size() > TrashRecord::MaxRecordBytes)
            return refused(TrashRecord::folder(), QStringLiteral("the record is too long"));
    }
    // A line that does not decode is skipped, as is the empty piece after the last newline. Since
    // the record is always rewritten from this list, skipped lines are gone after the next write.
    for (const QByteArray &line : bytes.split('\n')) {
        if (const std::optional<TrashRecord::Entry> entry = TrashRecord::decode(line))
            entries.append(*entry);
    }
    return entries;
}

// Replaces the whole record with `entries`. The caller must hold the lock, since every writer uses
// the same name for the new file. Until the rename the old record stays untouched, so an error
// before it loses no entry.
Result<void> writeEntries(int folderFd, const QList<TrashRecord::Entry> &entries)
{
    QByteArray bytes;
    for (const TrashRecord::Entry &entry : entries)
        bytes += TrashRecord::encode(entry) + '\n';
    {
        // O_TRUNC clears what an interrupted earlier write may have left under this name.
        const OwnedFd file(::openat(folderFd, NewRecordName, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (file.fd < 0)
            return internal::systemError(errno, TrashRecord::folder());
        // write() may take only part of the bytes, so `done` moves on by what was taken and the
        // rest is offered again.
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t n = ::write(file.fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return internal::systemError(errno, TrashRecord::folder());
            done += n;
        }
        // The content must reach the disk before the rename, or a crash could leave the record's
        // name on an incomplete file.
        if (::fsync(file.fd) != 0)
            return internal::systemError(errno, TrashRecord::folder());
    }
    if (::renameat(folderFd, NewRecordName, folderFd, RecordName) != 0)
        return internal::systemError(errno, TrashRecord::folder());
    return {};
}

/// The record's folder, held with the writers' lock while it lives.
struct LockedRecord
{
    OwnedFd folder;
    OwnedFd lock;

    /// Takes the lock and reads the entries.
    Result<QList<TrashRecord::Entry>> open()
    {
        const Result<int> made = openRecordFolder();
        if (!made)
            return made.error();
        folder.fd = *made;
        // The lock is on a file of its own because writeEntries puts a new file in the record's
        // place: a lock on the record itself would stay with the replaced file, and the next
        // process would lock the new one without waiting.
        lock.fd = ::openat(folder.fd, LockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (lock.fd < 0)
            return internal::systemError(errno, TrashRecord::folder());
        while (::flock(lock.fd, LOCK_EX) != 0) {
            if (errno != EINTR)
                return internal::systemError(errno, TrashRecord::folder());
        }
        // Read only once the lock is held; entries read earlier could miss what another writer has
        // just added.
        return readEntries(folder.fd);
    }
};

// What tells one item from another. A file system may give a deleted file's inode number to a new
// file, so the time is compared along with the identity.
struct Made
{
    FileIdentity identity;
    qint64 seconds = 0;
    quint32 nanoseconds = 0;
};

// Looks up `name` in the open folder without following a link; nothing when statx fails, with
// errno left for the caller to report.
std::optional<Made> madeAt(int folderFd, const QByteArray &name)
{
    struct statx st {};
    if (::statx(folderFd, name.constData(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME | STATX_CTIME, &st) != 0)
        return std::nullopt;
    // The mask says which fields were really filled in. Without a birth time the time of the last
    // status change is used.
    const statx_timestamp made = (st.stx_mask & STATX_BTIME) ? st.stx_btime : st.stx_ctime;
    // statx gives the device in two halves; makedev joins them into the form of st_dev, which
    // stillInTheTrash compares with the recorded device.
    return Made{FileIdentity{quint64(::makedev(st.stx_dev_major, st.stx_dev_minor)), quint64(st.stx_ino)}, qint64(made.tv_sec),
                made.tv_nsec};
}

// Spaces separate the fields of a line and newlines the lines, and a file name may hold both. In
// hex, "/a b" becomes "2f612062".
QByteArray hexPath(const QString &path)
{
    return QFile::encodeName(path).toHex();
}

std::optional<QString> pathOfHex(const QByteArray &hex)
{
    if (hex.isEmpty() || hex.size() % 2 != 0)
        return std::nullopt;
    // fromHex() skips characters that are not hex digits, so a damaged field would decode to some
    // other path if it were not refused here. Only lower case is taken, as toHex() writes it.
    for (const char c : hex) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return std::nullopt;
    }
    const QString path = QFile::decodeName(QByteArray::fromHex(hex));
    return isCleanAbsolute(path) ? std::optional<QString>(path) : std::nullopt;
}

// A plain decimal number: empty text, a value beyond 64 bits and a leading sign all give nothing.
std::optional<quint64> number(const QByteArray &text)
{
    bool ok = false;
    const quint64 value = text.toULongLong(&ok);
    return ok && !text.startsWith('+') && !text.startsWith('-') ? std::optional<quint64>(value) : std::nullopt;
}

} // namespace

namespace {

/// The user whose share an entry counts in: the owner of the Trash it went to; nothing when that
/// folder is gone.
std::optional<uint> ownerOf(const TrashRecord::Entry &entry)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(QFileInfo(entry.trashedPath).path()).constData(), &st) != 0)
        return std::nullopt;
    return uint(st.st_uid);
}

/// Nothing when `entries` leave room for `adding` (of `owner`'s); TooLarge otherwise.
Result<void> roomIn(const QList<TrashRecord::Entry> &entries, uint owner, qint64 adding)
{
    qint64 bytes = 0;
    qint64 ownBytes = 0;
    qsizetype own = 0;
    for (const TrashRecord::Entry &entry : entries) {
        // One more than the encoded entry, for the newline writeEntries puts after it.
        const qint64 size = TrashRecord::encode(entry).size() + 1;
        bytes += size;
        // An entry whose Trash folder is gone has no owner and equals no user: it counts in the
        // totals but in nobody's share.
        if (ownerOf(entry) == owner) {
            ++own;
            ownBytes += size;
        }
    }
    // The count is refused on reaching its limit, because the new entry would be one more; the
    // bytes only on passing theirs, because `adding` is already in the sum.
    if (own >= TrashRecord::MaxEntriesPerUser || ownBytes + adding > TrashRecord::MaxBytesPerUser)
        return Error::platform(Error::TooLarge, QStringLiteral("root's record of the items it moved to the Trash holds all it may for user %1: "
                                                               "empty the Trash before anything else is moved there")
                                                    .arg(owner));
    if (entries.size() >= TrashRecord::MaxEntries || bytes + adding > TrashRecord::MaxRecordBytes)
        return Error::platform(Error::TooLarge, QStringLiteral("root's record of the items it moved to the Trash is full"));
    return {};
}

/// Entries whose items are still where root put them.
QList<TrashRecord::Entry> stillInTheTrash(const QList<TrashRecord::Entry> &entries, const std::optional<FileIdentity> &except = std::nullopt)
{
    QList<TrashRecord::Entry> kept;
    for (const TrashRecord::Entry &entry : entries) {
        struct stat st {};
        // The path must still lead to the same device and inode. An item deleted, renamed or moved
        // away loses its entry, and so does one whose name another file has taken. lstat looks at
        // a link itself, as links are recorded as items too.
        if ((except && entry.item == *except) || ::lstat(QFile::encodeName(entry.trashedPath).constData(), &st) != 0
            || quint64(st.st_dev) != entry.item.device || quint64(st.st_ino) != entry.item.inode)
            continue;
        kept.append(entry);
    }
    return kept;
}

} // namespace

// The same path openRecordFolder reaches step by step. With the tree's root at "/tmp/t" it is
// FolderName below "/tmp/t/private/var/lib".
QString TrashRecord::folder()
{
    const QString root = treeRoot();
    const QString parent = root.isEmpty() ? QString::fromLatin1(SystemParentFolder) : root + QLatin1Char('/') + QLatin1String(TreeParentFolder);
    return parent + QLatin1Char('/') + QLatin1String(FolderName);
}

// Asks ahead of a move, when the new entry's size is not known yet: with 0 to add, the entry
// counts are tested in full and the bytes only for limits already passed. `add` tests again with
// the real size. The pruned list is not written back.
Result<void> TrashRecord::checkRoom(uint owner)
{
    LockedRecord record;
    const Result<QList<Entry>> entries = record.open();
    if (!entries)
        return entries.error();
    return roomIn(stillInTheTrash(*entries), owner, 0);
}

// Eight fields parted by single spaces. Item 2049/77 made at 1700000000 s and 5 ns, moved from
// "/b" to "/a" through folders 2049/2 and 2049/9, gives "1 2049 77 1700000000 5 2f61 2f62
// 2049:2,2049:9".
QByteArray TrashRecord::encode(const Entry &entry)
{
    QByteArray chain;
    for (const FileIdentity &folder : entry.folders)
        chain += (chain.isEmpty() ? "" : ",") + QByteArray::number(folder.device) + ':' + QByteArray::number(folder.inode);
    return "1 " + QByteArray::number(entry.item.device) + ' ' + QByteArray::number(entry.item.inode) + ' '
           + QByteArray::number(entry.madeSeconds) + ' ' + QByteArray::number(entry.madeNanoseconds) + ' '
           + hexPath(entry.trashedPath) + ' ' + hexPath(entry.originalPath) + ' ' + chain;
}

// Reverses `encode`, and refuses the whole line when any field is off, so no half-read entry can
// vouch for an item.
std::optional<TrashRecord::Entry> TrashRecord::decode(const QByteArray &line)
{
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() != 8 || fields[0] != "1")
        return std::nullopt;
    const std::optional<quint64> device = number(fields[1]);
    const std::optional<quint64> inode = number(fields[2]);
    bool secondsOk = false;
    const qint64 seconds = fields[3].toLongLong(&secondsOk);
    const std::optional<quint64> nanoseconds = number(fields[4]);
    const std::optional<QString> trashed = pathOfHex(fields[5]);
    const std::optional<QString> original = pathOfHex(fields[6]);
    // Nanoseconds below one thousand million also fit the 32-bit field they are cast to. The
    // seconds are signed, as times before 1970 are negative.
    if (!device || !inode || !secondsOk || !nanoseconds || *nanoseconds >= 1000000000 || !trashed || !original)
        return std::nullopt;
    Entry entry{FileIdentity{*device, *inode}, seconds, quint32(*nanoseconds), *trashed, *original, {}};
    // An empty chain splits into one empty piece without a ':', so an entry with no folders is
    // refused here.
    for (const QByteArray &folder : fields[7].split(',')) {
        const QList<QByteArray> parts = folder.split(':');
        const std::optional<quint64> folderDevice = parts.size() == 2 ? number(parts[0]) : std::nullopt;
        const std::optional<quint64> folderInode = parts.size() == 2 ? number(parts[1]) : std::nullopt;
        if (!folderDevice || !folderInode)
            return std::nullopt;
        entry.folders.append(FileIdentity{*folderDevice, *folderInode});
    }
    return entry;
}

// Records an item after its move: the Trash folder in `moved.path` must exist by now, since its
// owner decides whose share the entry counts in.
Result<void> TrashRecord::add(const FileIdentity &item, const QString &originalPath, const MovedItem &moved)
{
    // decode would drop an entry with an unclean path or without folders when the record is next
    // read, so it is not written at all.
    if (!isCleanAbsolute(originalPath) || !isCleanAbsolute(moved.path) || moved.folders.isEmpty())
        return refused(originalPath, QStringLiteral("nothing to record"));
    LockedRecord record;
    Result<QList<Entry>> entries = record.open();
    if (!entries)
        return entries.error();
    // What is no longer where root put it needs no entry; nor does an older entry of this item.
    // Nothing else is ever dropped: without room the new entry is refused.
    QList<Entry> kept = stillInTheTrash(*entries, item);
    const Entry added{item, moved.madeSeconds, moved.madeNanoseconds, moved.path, originalPath, moved.folders};
    const std::optional<uint> owner = ownerOf(added);
    if (!owner)
        return internal::systemError(errno, QFileInfo(moved.path).path());
    if (Result<void> room = roomIn(kept, *owner, encode(added).size() + 1); !room)
        return room;
    kept.append(added);
    // `record` lives to the end of the method, so the lock covers everything from the read to this
    // write.
    return writeEntries(record.folder.fd, kept);
}

Result<void> TrashRecord::restore(const QString &trashedPath, const QString &originalPath)
{
    if (!isCleanAbsolute(trashedPath) || !isCleanAbsolute(originalPath))
        return refused(trashedPath, QStringLiteral("not a clean absolute path"));
    const QFileInfo trashed(trashedPath);
    const QFileInfo original(originalPath);
    const Result<int> trashFolder = FileSystem::openFolderWithoutLinks(trashed.path());
    if (!trashFolder)
        return trashFolder.error();
    const OwnedFd from(*trashFolder);
    const QByteArray name = QFile::encodeName(trashed.fileName());
    // Taken through the open Trash folder, and used twice: to find the entry, and to test the item
    // again after it has been moved.
    const std::optional<Made> made = madeAt(from.fd, name);
    if (!made)
        return internal::systemError(errno, trashedPath);

    LockedRecord record;
    Result<QList<Entry>> entries = record.open();
    if (!entries)
        return entries.error();
    qsizetype found = -1;
    for (qsizetype i = 0; i < entries->size() && found < 0; ++i) {
        const Entry &entry = entries->at(i);
        // Everything must agree, both paths included: a recorded item that was renamed in the
        // Trash, or is asked back to another place, has no matching entry.
        if (entry.item == made->identity && entry.madeSeconds == made->seconds && entry.madeNanoseconds == made->nanoseconds
            && entry.trashedPath == trashedPath && entry.originalPath == originalPath)
            found = i;
    }
    if (found < 0)
        return refused(trashedPath, QStringLiteral("root did not move this item to the Trash from %1").arg(originalPath));

    QList<FileIdentity> walked;
    const Result<int> destination = FileSystem::openFolderWithoutLinks(original.path(), &walked);
    if (!destination)
        return destination.error();
    const OwnedFd to(*destination);
    // `walked` holds the identities of the folders passed on the way to the destination. A folder
    // deleted and made anew under the same name has another identity as a rule, and the item is
    // then not put there.
    if (walked != entries->at(found).folders)
        return refused(originalPath, QStringLiteral("the folders on its way are not the ones it was taken from"));
    // The Trash is the user's, and what stands at the name there may change at any moment: the
    // item is checked only once it is where nobody else can reach it, and takes its name only then.
    const auto isTheRecordedItem = [&made](int folder, const QByteArray &entry) {
        const std::optional<Made> moved = madeAt(folder, entry);
        return moved && moved->identity == made->identity && moved->seconds == made->seconds
               && moved->nanoseconds == made->nanoseconds;
    };
    // Tells under which name an item that could not be placed went back to the Trash. If "a" in
    // "/h/.Trash" came back as "a 2", the entry's path becomes "/h/.Trash/a 2"; a later restore
    // compares that path exactly and would otherwise not find the entry.
    StagedMove::Outcome outcome;
    if (const Result<void> moved = StagedMove::move({from.fd, name, trashedPath}, {to.fd, QFile::encodeName(original.fileName()), originalPath},
                                                    isTheRecordedItem, &outcome);
        !moved) {
        // The recorded item that found its place taken is still root's to put back, where it went.
        if (moved.error().code() == Error::AlreadyExists && !outcome.backInSourceAs.isEmpty() && outcome.backInSourceAs != name) {
            (*entries)[found].trashedPath = trashed.path() + QLatin1Char('/') + QFile::decodeName(outcome.backInSourceAs);
            (void)writeEntries(record.folder.fd, *entries);
        }
        return moved.error();
    }
    // The item is back in place by now, so a failed write does not turn the result into an error.
    // An entry left over no longer matches what is at its Trash path, and the next `add` drops it.
    entries->remove(found);
    (void)writeEntries(record.folder.fd, *entries);
    return {};
}

} // namespace purgo::platform
