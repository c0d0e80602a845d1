/*
 * Answers questions about files and volumes, reads files whole, and removes or moves items. The
 * plain queries go through facts(), one statx that never follows a final link, and turn a failure
 * into false, 0 or an empty value; callers that need the reason use the Result methods. Deletion
 * goes down a tree by open descriptors and stays on the device it started on. The prepared-item
 * methods first walk the path link by link and compare device and inode, then act only through the
 * folder opened that way. The state kept between calls is a replaceable volume reader, guarded by
 * a mutex.
 */
#include "platform/FileSystem.h"

#include "platform/OwnedFd.h"
#include "platform/SystemError.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QSet>

#include <cerrno>
#include <cstring>

#include <dirent.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <mutex>
#include <utility>

namespace purgo::platform {

namespace {

// Nanoseconds are cut down to whole milliseconds: 1 s and 999999999 ns give 1999. For times before
// 1970 the seconds are negative and the nanoseconds still count forward, so -1 s and 500000000 ns
// give -500.
QDateTime toDate(const statx_timestamp &t)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000, Qt::UTC);
}

} // namespace

// The mode comes from a look that does not follow links, so a link to a folder answers false here
// and true in isSymLink().
bool FileFacts::isDirectory() const
{
    return S_ISDIR(mode);
}

bool FileFacts::isRegularFile() const
{
    return S_ISREG(mode);
}

bool FileFacts::isSymLink() const
{
    return S_ISLNK(mode);
}

// Looks at the item itself, so a dangling link still has facts. An empty path is turned away as
// NotFound before any system call.
Result<FileFacts> FileSystem::facts(const QString &path)
{
    if (path.isEmpty())
        return Error::platform(Error::NotFound, QStringLiteral("empty path"));
    const QByteArray encoded = QFile::encodeName(path);
    struct statx sx;
    const unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
    // AT_NO_AUTOMOUNT keeps a mere query from mounting something when the last component is an
    // automount point.
    if (::statx(AT_FDCWD, encoded.constData(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, mask, &sx) != 0)
        return internal::systemError(errno, path);

    FileFacts f;
    // makedev packs the two numbers in the form st_dev has. isPrepared() and readVolumeFacts()
    // compare against this value, so both sides must keep to that form.
    f.identity = {static_cast<quint64>(makedev(sx.stx_dev_major, sx.stx_dev_minor)), sx.stx_ino};
    f.mode = sx.stx_mode;
    f.ownerUid = sx.stx_uid;
    f.groupId = sx.stx_gid;
    f.linkCount = sx.stx_nlink;
    f.logicalSize = static_cast<qint64>(sx.stx_size);
    // stx_blocks counts units of 512 bytes whatever the block size of the file system: 8 blocks
    // are 4096 bytes. A sparse file can therefore have a far smaller allocated size than its
    // logical size.
    f.allocatedSize = static_cast<qint64>(sx.stx_blocks) * 512;
    f.modificationDate = toDate(sx.stx_mtime);
    f.accessDate = toDate(sx.stx_atime);
    // Not every file system records a birth time; the returned mask tells whether this one did.
    // Without it the modification date stands in, so creationDate is filled in either case.
    f.creationDate = (sx.stx_mask & STATX_BTIME) ? toDate(sx.stx_btime) : f.modificationDate;
    return f;
}

// Any failure counts as absent, a folder that may not be searched included. Use presence() where
// "not there" and "could not look" must be told apart.
bool FileSystem::exists(const QString &path)
{
    return facts(path).ok();
}

Result<bool> FileSystem::presence(const QString &path)
{
    // The same look as facts(), without making the facts: a removal asks this once per item.
    if (path.isEmpty())
        return false;
    struct statx sx;
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                STATX_BASIC_STATS | STATX_BTIME, &sx) == 0)
        return true;
    // Only an error mapped to NotFound means the item is gone. Every other one goes back to the
    // caller, so that an unreadable folder is not mistaken for a finished removal.
    const Error error = internal::systemError(errno, path);
    if (error.domain() == Error::PlatformDomain && error.code() == Error::NotFound)
        return false;
    return error;
}

bool FileSystem::isDirectory(const QString &path)
{
    const Result<FileFacts> f = facts(path);
    return f && f->isDirectory();
}

bool FileSystem::isSymLink(const QString &path)
{
    const Result<FileFacts> f = facts(path);
    return f && f->isSymLink();
}

// Gives 0 both for an item without blocks and for one that cannot be looked at. For a folder it is
// the size of the folder's own inode, not of what it holds.
qint64 FileSystem::allocatedSize(const QString &path)
{
    const Result<FileFacts> f = facts(path);
    return f ? f->allocatedSize : 0;
}

qint64 FileSystem::logicalSize(const QString &path)
{
    const Result<FileFacts> f = facts(path);
    return f ? f->logicalSize : 0;
}

// Kept in their usual spelling, some with capitals, so compare through isPackageExtension(), which
// ignores case.
const QStringList &FileSystem::packageExtensions()
{
    static const QStringList extensions = {
        QStringLiteral("app"),         QStringLiteral("bundle"),        QStringLiteral("framework"),
        QStringLiteral("plugin"),      QStringLiteral("kext"),          QStringLiteral("appex"),
        QStringLiteral("prefPane"),    QStringLiteral("xpc"),           QStringLiteral("systemextension"),
        QStringLiteral("saver"),       QStringLiteral("qlgenerator"),   QStringLiteral("mdimporter"),
        QStringLiteral("wdgt"),        QStringLiteral("pkg"),           QStringLiteral("mpkg"),
        QStringLiteral("rtfd"),        QStringLiteral("photoslibrary"), QStringLiteral("component"),
        QStringLiteral("vst"),         QStringLiteral("vst3"),          QStringLiteral("driver"),
        QStringLiteral("dext"),        QStringLiteral("action"),        QStringLiteral("workflow"),
        QStringLiteral("colorPicker"), QStringLiteral("service"),       QStringLiteral("docset"),
        QStringLiteral("xcodeproj"),   QStringLiteral("xcworkspace"),   QStringLiteral("xcarchive"),
        QStringLiteral("dSYM"),        QStringLiteral("sparsebundle"),  QStringLiteral("scptd"),
    };
    return extensions;
}

bool FileSystem::isPackageExtension(const QString &extension)
{
    // Lowered once, on first use, so that each later question costs a single hash lookup:
    // "PREFPANE" and "prefPane" both become "prefpane" and match.
    static const QSet<QString> lowered = [] {
        QSet<QString> set;
        for (const QString &e : packageExtensions())
            set.insert(e.toLower());
        return set;
    }();
    return !extension.isEmpty() && lowered.contains(extension.toLower());
}

// The name is judged first and the disk is asked only when the extension fits. "/a/Foo.app/" loses
// its slash, leaves "Foo.app" and then "app"; a regular file of that name still answers false.
bool FileSystem::isPackage(const QString &path)
{
    QString name = path;
    while (name.size() > 1 && name.endsWith(QLatin1Char('/')))
        name.chop(1);
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // With the dot at index 0 the name is a dot file without an extension, so ".app" is no
    // package; -1 means there is no dot.
    if (dot <= 0 || !isPackageExtension(name.mid(dot + 1)))
        return false;
    return isDirectory(path);
}

// Goes by the last component alone and never touches the disk: "/home/.cache/" is hidden,
// "/home/.cache/x" is not. For "/" the name left over is empty, which gives false.
bool FileSystem::isHidden(const QString &path)
{
    QString cleaned = path;
    while (cleaned.size() > 1 && cleaned.endsWith(QLatin1Char('/')))
        cleaned.chop(1);
    const QString name = cleaned.mid(cleaned.lastIndexOf(QLatin1Char('/')) + 1);
    return name.startsWith(QLatin1Char('.')) && name != QLatin1String(".") && name != QLatin1String("..");
}

bool FileSystem::isOnReadOnlyVolume(const QString &path)
{
    // A missing item is judged by the folder it would be created in.
    QString probe = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
    // Climbs one folder at a time until statvfs finds something that exists. For "/mnt/a/new/file"
    // with only "/mnt/a" present, the third try answers. The step to "/" ends the climb.
    for (;;) {
        struct statvfs vfs;
        if (::statvfs(QFile::encodeName(probe).constData(), &vfs) == 0)
            return (vfs.f_flag & ST_RDONLY) != 0;
        // Only a missing component, or one that is not a folder, is a reason to climb. After any
        // other error the volume is reported as writable.
        if (errno != ENOENT && errno != ENOTDIR)
            return false;
        if (probe == QLatin1String("/"))
            return false;
        const qsizetype slash = probe.lastIndexOf(QLatin1Char('/'));
        probe = slash <= 0 ? QStringLiteral("/") : probe.left(slash);
    }
}

QDateTime FileSystem::creationDate(const QString &path)
{
    const Result<FileFacts> f = facts(path);
    return f ? f->creationDate : QDateTime();
}

QDateTime FileSystem::modificationDate(const QString &path)
{
    const Result<FileFacts> f = facts(path);
    return f ? f->modificationDate : QDateTime();
}

QDateTime FileSystem::accessDate(const QString &path)
{
    const Result<FileFacts> f = facts(path);
    return f ? f->accessDate : QDateTime();
}

FileIdentity FileSystem::fileIdentity(const QString &path)
{
    const Result<FileFacts> f = facts(path);
    return f ? f->identity : FileIdentity();
}

// Linux does not let folders be hard-linked, so the answer is the same for every path.
bool FileSystem::isDirectoryHardLink(const QString &)
{
    return false;
}

// A failed look gives 0, which is also root's id; use facts() where the two must be told apart.
quint32 FileSystem::ownerUid(const QString &path)
{
    const Result<FileFacts> f = facts(path);
    return f ? f->ownerUid : 0;
}

// Returns the whole content or an error, never a part. A file of exactly maxBytes is accepted.
// Unlike facts(), the open follows links, so the file a link leads to is read.
Result<QByteArray> FileSystem::readFile(const QString &path, qint64 maxBytes)
{
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a pipe; the fstat below
    // then turns it away as not a regular file.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return Error::platform(error == ENOENT ? Error::NotFound : Error::IoError,
                               QStringLiteral("cannot open %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error))));
    }
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Error::platform(Error::InvalidData, QStringLiteral("%1 is not a regular file").arg(path));
    }
    // Turns a large file away before anything is read. The size is only a first hint, since the
    // file can grow and files under /proc report 0, so the loop below counts again.
    if (st.st_size > maxBytes) {
        ::close(fd);
        return Error::platform(Error::TooLarge, QStringLiteral("%1 holds more than %2 bytes").arg(path).arg(maxBytes));
    }
    QByteArray data;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return Error::platform(Error::IoError, QStringLiteral("cannot read %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error))));
        }
        if (n == 0)
            break;
        // Checked before appending, so data never exceeds the limit. With maxBytes 100000 and a
        // first read of 65536, a second read of 34464 still fits and one byte more ends in
        // TooLarge.
        if (data.size() + n > maxBytes) { // it grew while read
            ::close(fd);
            return Error::platform(Error::TooLarge, QStringLiteral("%1 holds more than %2 bytes").arg(path).arg(maxBytes));
        }
        data.append(buffer, n);
    }
    ::close(fd);
    return data;
}

// Strips the file type and keeps the permission bits with set-uid, set-gid and sticky: 0100644
// becomes 0644. A failed look gives 0, the same as a file without any permission.
quint32 FileSystem::mode(const QString &path)
{
    const Result<FileFacts> f = facts(path);
    return f ? (f->mode & 07777) : 0;
}


// ---------------------------------------------------------------------------------------------
// Volumes

namespace {

// Both members belong together: lock must be held for each access to reader. A null reader means
// the mount table is read.
struct VolumeReaderHook
{
    std::mutex lock;
    std::shared_ptr<const std::function<Result<VolumeFacts>(const QString &)>> reader;
};

// A local static is built on first use, and the language makes that first use safe to race, so the
// hook needs no set-up at start.
VolumeReaderHook &volumeReaderHook()
{
    static VolumeReaderHook hook;
    return hook;
}

/// Mount points in the mount table write space, tab, new line and backslash as "\ooo".
QString unescapeMountField(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // An escape needs three more characters after the backslash. "\040" is octal for 32, a
        // space; i then moves on by 3 and the loop adds 1. A backslash that starts no valid escape
        // is copied as it is.
        if (field.at(i) == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = false;
            const int value = digits.toInt(&ok, 8);
            if (ok && digits.size() == 3 && value < 256) {
                out.append(char(value));
                i += 3;
                continue;
            }
        }
        out.append(field.at(i));
    }
    return QFile::decodeName(out);
}

// Matched exactly, case included, against the type written in the mount table. A type not listed
// here counts as local, which also goes for unlisted "fuse." types.
bool isNetworkFileSystem(const QString &format)
{
    static const QSet<QString> network = {
        QStringLiteral("nfs"),       QStringLiteral("nfs4"),      QStringLiteral("cifs"),
        QStringLiteral("smb3"),      QStringLiteral("smbfs"),     QStringLiteral("ncpfs"),
        QStringLiteral("afs"),       QStringLiteral("9p"),        QStringLiteral("ceph"),
        QStringLiteral("glusterfs"), QStringLiteral("lustre"),    QStringLiteral("davfs"),
        QStringLiteral("fuse.sshfs"), QStringLiteral("fuse.davfs2"), QStringLiteral("fuse.rclone"),
        QStringLiteral("fuse.s3fs"), QStringLiteral("fuse.glusterfs"), QStringLiteral("fuse.ceph"),
        QStringLiteral("sshfs"),     QStringLiteral("coda"),      QStringLiteral("afpfs"),
    };
    return network.contains(format);
}

/// True when `path` is `folder` or lies below it, by whole components.
bool isAtOrBelow(const QString &path, const QString &folder)
{
    // The root is handled apart because it already ends in the slash that the general test looks
    // for after the folder.
    if (folder == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    // The slash test keeps "/home2" from counting as below "/home". Reading at folder.size() stays
    // in range, since a path that starts with the folder and is not equal to it is longer.
    return path == folder || (path.startsWith(folder) && path.at(folder.size()) == QLatin1Char('/'));
}

// Finds the mounts of the item's device in the mount table and picks one. The device number does
// the matching; the path only decides between several mounts of that device.
Result<VolumeFacts> readVolumeFacts(const QString &path)
{
    const Result<FileFacts> item = FileSystem::facts(path);
    if (!item)
        return item.error();
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return Error::platform(Error::IoError, QStringLiteral("the mount table cannot be read"));
    const QString absolute = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));

    // Several mounts may show one device (bind mounts): take the one whose mount point is the
    // deepest folder above the item; without such a one, the first mount of the device.
    std::optional<VolumeFacts> best;
    bool bestContains = false;
    const QList<QByteArray> lines = table.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        // Optional fields of varying number stand before the lone "-", so the type can only be
        // found relative to it. Six fixed fields come first, so a dash before index 6 is not the
        // separator.
        const qsizetype dash = fields.indexOf("-");
        if (fields.size() < 6 || dash < 6 || dash + 1 >= fields.size())
            continue;
        const QList<QByteArray> numbers = fields.at(2).split(':');
        if (numbers.size() != 2)
            continue;
        const quint64 device = makedev(numbers.at(0).toUInt(), numbers.at(1).toUInt());
        if (device != item->identity.device)
            continue;
        VolumeFacts facts;
        facts.mountPoint = unescapeMountField(fields.at(4));
        facts.format = QString::fromUtf8(fields.at(dash + 1));
        facts.local = !isNetworkFileSystem(facts.format);
        const bool contains = isAtOrBelow(absolute, facts.mountPoint);
        // A mount above the item beats one that is not, and among those above it the longest mount
        // point wins. For "/srv/data/x", with the device mounted at "/backup", "/srv" and
        // "/srv/data", best takes each in turn and ends at "/srv/data".
        if (!best || (contains && (!bestContains || facts.mountPoint.size() > best->mountPoint.size()))) {
            best = facts;
            bestContains = contains;
        }
    }
    if (!best)
        return Error::platform(Error::NotFound, QStringLiteral("no mount of the volume of ") + path);
    // Asked of the path itself once a mount is chosen, so the flag comes from statvfs and not from
    // the option fields of the table line.
    best->readOnly = FileSystem::isOnReadOnlyVolume(path);
    return *best;
}

/// The inode attributes of an item (regular files and folders only; others are not opened).
std::optional<int> inodeAttributes(const QString &path)
{
    const Result<FileFacts> f = FileSystem::facts(path);
    if (!f || !(f->isRegularFile() || f->isDirectory()))
        return std::nullopt;
    // The item may be replaced after the look above. These flags make the open fail on a link and
    // keep it from waiting on a pipe or taking over a terminal.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    int flags = 0;
    const bool read = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    return read ? std::optional<int>(flags) : std::nullopt;
}

// Attributes that cannot be read count as not set, as on a file system without them or for an item
// that may not be opened.
bool isImmutableOrAppendOnly(const QString &path)
{
    const std::optional<int> flags = inodeAttributes(path);
    return flags && (*flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
}

} // namespace

Result<VolumeFacts> FileSystem::volumeFacts(const QString &path)
{
    // The pointer is copied under the lock and called after it is let go. The copy keeps the
    // reader alive if another thread replaces it meanwhile, and a reader may itself set a new one
    // without a deadlock.
    std::shared_ptr<const std::function<Result<VolumeFacts>(const QString &)>> reader;
    {
        std::lock_guard guard(volumeReaderHook().lock);
        reader = volumeReaderHook().reader;
    }
    if (reader)
        return (*reader)(path);
    return readVolumeFacts(path);
}

// An empty function brings back the reading of the mount table. Calls already running finish with
// the reader they copied.
void FileSystem::setVolumeFactsReaderForTesting(std::function<Result<VolumeFacts>(const QString &)> reader)
{
    std::lock_guard guard(volumeReaderHook().lock);
    volumeReaderHook().reader =
        reader ? std::make_shared<const std::function<Result<VolumeFacts>(const QString &)>>(std::move(reader)) : nullptr;
}

// Removing an entry changes its folder, so the folder's rights decide and not the item's own mode.
// The contents of a folder item are not looked at.
bool FileSystem::canDelete(const QString &path)
{
    const Result<FileFacts> item = facts(path);
    if (!item)
        return false;
    QString clean = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
    if (clean == QLatin1String("/"))
        return false;
    const qsizetype slash = clean.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash <= 0 ? QStringLiteral("/") : clean.left(slash);
    const QByteArray folderName = QFile::encodeName(folder);
    // AT_EACCESS tests with the effective ids, the ones the removal itself would run under; the
    // default would use the real ids.
    if (::faccessat(AT_FDCWD, folderName.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return false;
    struct stat folderStat;
    if (::stat(folderName.constData(), &folderStat) != 0)
        return false;
    const uid_t me = ::geteuid();
    // In a sticky folder such as /tmp, write access is not enough: only root, the item's owner or
    // the folder's owner may remove the entry.
    if ((folderStat.st_mode & S_ISVTX) && me != 0 && me != item->ownerUid && me != folderStat.st_uid)
        return false;
    // An immutable or append-only folder keeps its entries as firmly as such an attribute on the
    // item keeps the item, so both are asked.
    return !isImmutableOrAppendOnly(clean) && !isImmutableOrAppendOnly(folder);
}

} // namespace purgo::platform

// ---------------------------------------------------------------------------------------------
// Deleting

namespace purgo::platform {

namespace {

/// Deletes the entries of the open folder `folderFd` (on device `device`); returns 0 or the
/// first errno value met. `what` names the folder in errors.
int removeFolderContents(int folderFd, dev_t device)
{
    // fdopendir takes over the descriptor it gets and closedir closes it. The copy leaves folderFd
    // open for the calls below and for the caller, who still owns it.
    const int listFd = ::dup(folderFd);
    if (listFd < 0)
        return errno;
    DIR *listing = ::fdopendir(listFd);
    if (!listing) {
        const int err = errno;
        ::close(listFd);
        return err;
    }
    int firstError = 0;
    // Later errors are mostly consequences, so the first is kept. The loop goes on after an error
    // and removes whatever else it can.
    const auto note = [&firstError](int err) {
        if (firstError == 0)
            firstError = err;
    };
    while (true) {
        // readdir returns null both at the end and on failure; only an errno cleared beforehand
        // tells the two apart.
        errno = 0;
        const dirent *entry = ::readdir(listing);
        if (!entry) {
            if (errno != 0)
                note(errno);
            break;
        }
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        // Some file systems do not fill in the type, so the entry has to be looked at. One that
        // has vanished by then counts as removed and is no error.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st;
            if (::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno != ENOENT)
                    note(errno);
                continue;
            }
            isFolder = S_ISDIR(st.st_mode);
        }
        if (!isFolder) {
            if (::unlinkat(folderFd, name, 0) != 0 && errno != ENOENT)
                note(errno);
            continue;
        }
        const int childFd = ::openat(folderFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (childFd < 0) {
            if (errno != ENOENT)
                note(errno);
            continue;
        }
        // Asked of the opened folder and not of its name, so the device compared is that of the
        // folder about to be emptied.
        struct stat childStat;
        if (::fstat(childFd, &childStat) != 0) {
            note(errno);
            ::close(childFd);
            continue;
        }
        if (childStat.st_dev != device) {
            note(EXDEV); // a mount point: its file system is not ours to empty
            ::close(childFd);
            continue;
        }
        // Emptied through its own descriptor before its name is removed. If something inside
        // stays, the error noted here comes before the ENOTEMPTY that the removal below then
        // meets, so the cause is what gets reported.
        const int childError = removeFolderContents(childFd, device);
        ::close(childFd);
        if (childError != 0)
            note(childError);
        if (::unlinkat(folderFd, name, AT_REMOVEDIR) != 0 && errno != ENOENT)
            note(errno);
    }
    ::closedir(listing);
    return firstError;
}

} // namespace

Result<void> FileSystem::removeQuarantine(const QString &path)
{
    static const char kQuarantine[] = "user.com.apple.quarantine";
    struct stat top {};
    if (::lstat(QFile::encodeName(path).constData(), &top) != 0)
        return internal::systemError(errno, QStringLiteral("cannot read ") + path);
    std::optional<Error> failure;
    // Works on the entry itself and not on a link's target. Only the first failure is kept, and
    // the remaining entries are still done before it is returned.
    const auto lift = [&failure](const QString &entry) {
        const QByteArray name = QFile::encodeName(entry);
        if (::lgetxattr(name.constData(), kQuarantine, nullptr, 0) < 0)
            return; // none (ENODATA), or a file system that keeps no attributes
        if (::lremovexattr(name.constData(), kQuarantine) != 0 && errno != ENODATA && !failure)
            failure = internal::systemError(errno, QStringLiteral("cannot lift the quarantine of ") + entry);
    };
    lift(path);
    if (S_ISDIR(top.st_mode)) {
        // Hidden and System are needed to list dot files and broken links as well. Without
        // FollowSymlinks the iterator does not enter linked folders, so the walk stays inside the
        // tree.
        QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            lift(it.next());
    }
    if (failure)
        return *failure;
    return {};
}

// Tries the name as a folder first. name is taken relative to parentFd, which stays open and
// belongs to the caller.
Result<void> FileSystem::removeItemAt(int parentFd, const QByteArray &name)
{
    const OwnedFd folder(::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.fd < 0) {
        // Reached for files and links, which cannot be opened as a folder. Without AT_REMOVEDIR
        // the call refuses folders, so a folder that could not be opened ends in an error here.
        if (::unlinkat(parentFd, name.constData(), 0) != 0)
            return internal::systemError(errno, QString::fromLocal8Bit(name));
        return {};
    }
    struct stat st{};
    if (::fstat(folder.fd, &st) != 0)
        return internal::systemError(errno, QString::fromLocal8Bit(name));
    if (const int err = removeFolderContents(folder.fd, st.st_dev); err != 0)
        return internal::systemError(err, QString::fromLocal8Bit(name));
    if (::unlinkat(parentFd, name.constData(), AT_REMOVEDIR) != 0)
        return internal::systemError(errno, QString::fromLocal8Bit(name));
    return {};
}

// A link is removed itself and its target is left alone. A folder is emptied first; if any entry
// stays, the first error is returned and the folder is kept with what is left in it.
Result<void> FileSystem::removeItem(const QString &path)
{
    if (path.isEmpty())
        return Error::platform(Error::NotFound, QStringLiteral("empty path"));
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (::lstat(native.constData(), &st) != 0)
        return internal::systemError(errno, path);
    if (!S_ISDIR(st.st_mode)) {
        if (::unlink(native.constData()) != 0)
            return internal::systemError(errno, path);
        return {};
    }
    // O_NOFOLLOW makes this fail if a link has taken the folder's place since the lstat.
    const int folderFd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderFd < 0)
        return internal::systemError(errno, path);
    const int contentsError = removeFolderContents(folderFd, st.st_dev);
    ::close(folderFd);
    if (contentsError != 0)
        return internal::systemError(contentsError, path);
    if (::rmdir(native.constData()) != 0)
        return internal::systemError(errno, path);
    return {};
}

} // namespace purgo::platform

// ---------------------------------------------------------------------------------------------
// Prepared items: acting with more rights only on what was prepared

namespace purgo::platform {

namespace {

/// A descriptor closed at the end of its scope.
class Descriptor final
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    // Closes the descriptor held so far, so fd must be a different one, or -1 to hold none.
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    // Ownership stays here: the number is valid only as long as this object lives and is not
    // reset.
    [[nodiscard]] int get() const { return m_fd; }
    /// Hands the descriptor over to the caller.
    [[nodiscard]] int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

Error refusal(const QString &path, const QString &why)
{
    return Error::platform(Error::PermissionDenied, QStringLiteral("%1: %2").arg(path, why));
}

/// The components of an absolute path; nothing for a relative path or one with "." or "..".
std::optional<QList<QByteArray>> componentsOf(const QString &path)
{
    if (!path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    QList<QByteArray> parts;
    // Repeated and trailing slashes leave empty parts, which are dropped: "/a//b/" gives "a" and
    // "b". The root gives an empty list, which is not the same as no result.
    for (const QByteArray &part : QFile::encodeName(path).split('/')) {
        if (part.isEmpty())
            continue;
        // A ".." would lead the later step-by-step walk back up, so the whole path is refused
        // instead of being tidied.
        if (part == "." || part == "..")
            return std::nullopt;
        parts.append(part);
    }
    return parts;
}

/// Opens the folder made of the first `count` components, from "/", each step without following
/// a link. Returns the descriptor (the caller closes it) or the error, naming `what`.
Result<int> openFolderWithoutLinks(const QList<QByteArray> &parts, qsizetype count, const QString &what,
                                   QList<FileIdentity> *identities = nullptr)
{
    Descriptor folder(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        return internal::systemError(errno, what);
    // Appends to the caller's list without clearing it, starting with "/". Walking "/a/b" adds
    // "/", "/a" and "/a/b", in that order.
    const auto note = [identities](int fd) {
        struct stat st {};
        if (identities && ::fstat(fd, &st) == 0)
            identities->append(FileIdentity{quint64(st.st_dev), quint64(st.st_ino)});
    };
    note(folder.get());
    QByteArray walked;
    for (qsizetype i = 0; i < count; ++i) {
        walked += '/' + parts.at(i);
        // O_NOFOLLOW guards only the last component of the name it is given, which is why the path
        // is opened one component at a time, each relative to the folder before.
        const int next = ::openat(folder.get(), parts.at(i).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            // Saved first, because the look that follows can overwrite errno. That look only
            // serves to name the link in the message; the open has already failed.
            const int err = errno;
            struct stat st {};
            if (::fstatat(folder.get(), parts.at(i).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
                return refusal(what, QStringLiteral("the folder %1 on its path is a symbolic link").arg(QFile::decodeName(walked)));
            return internal::systemError(err, what);
        }
        // The parent is closed only now, after the child has been opened relative to it.
        folder.reset(next);
        note(folder.get());
    }
    return folder.release();
}

/// Clears the immutable and append-only attributes of an open item when it has them.
void clearLockAttributes(int fd)
{
    // Best effort: without support for these attributes, or without the right to change them,
    // nothing happens and the removal that follows reports its own error.
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0 || (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) == 0)
        return;
    flags &= ~(FS_IMMUTABLE_FL | FS_APPEND_FL);
    (void)::ioctl(fd, FS_IOC_SETFLAGS, &flags);
}

// Inode numbers are unique only within one device, so both numbers have to match.
bool isPrepared(const struct stat &st, const FileIdentity &identity)
{
    return quint64(st.st_dev) == identity.device && quint64(st.st_ino) == identity.inode;
}

/// The prepared item's folder, opened without links, and the item's facts there, checked
/// against the prepared identity.
struct OpenedItem
{
    Descriptor folder;
    QByteArray name;
    struct stat facts {};
};

// Must succeed before anything is done to a prepared item. For "/a/b/c" it opens "/", "a" and "b",
// keeps the descriptor of "b" and the name "c", and puts the three folders into walked when that
// is given.
Result<void> openPrepared(const PreparedItem &item, OpenedItem *opened, QList<FileIdentity> *walked = nullptr)
{
    const std::optional<QList<QByteArray>> parts = componentsOf(item.path);
    if (!parts)
        return refusal(item.path, QStringLiteral("not an absolute path without \".\" or \"..\""));
    if (parts->isEmpty())
        return refusal(item.path, QStringLiteral("the root folder is never removed"));
    const Result<int> folder = openFolderWithoutLinks(*parts, parts->size() - 1, item.path, walked);
    if (!folder)
        return folder.error();
    opened->folder.reset(*folder);
    opened->name = parts->last();
    // The last component is looked at and not opened, so a link can be a prepared item too.
    if (::fstatat(opened->folder.get(), opened->name.constData(), &opened->facts, AT_SYMLINK_NOFOLLOW) != 0)
        return internal::systemError(errno, item.path);
    if (!isPrepared(opened->facts, item.identity))
        return refusal(item.path, QStringLiteral("it is no longer the item that was prepared"));
    return {};
}

/// Opens the entry `name` of `folder` (a regular file or a folder) for its attributes, when it
/// is still the prepared item; -1 otherwise.
int openEntryForAttributes(int folder, const QByteArray &name, const FileIdentity &identity, bool isFolder)
{
    const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (isFolder ? O_DIRECTORY : 0);
    const int fd = ::openat(folder, name.constData(), flags);
    if (fd < 0)
        return -1;
    struct stat st {};
    // The name is resolved anew by this open, so the identity is checked again, this time on the
    // descriptor that will be used.
    if (::fstat(fd, &st) != 0 || !isPrepared(st, identity)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

/// The name the Trash script gives the n-th duplicate (n ≥ 1): "name n.ext" for a file whose
/// name has a dot after its first character, "name n" otherwise.
QByteArray numberedTrashName(const QByteArray &name, int n, bool isFolder)
{
    // The last dot counts: "a.tar.gz" with 2 becomes "a.tar 2.gz". ".profile" becomes ".profile
    // 2", and a folder "Foo.app" becomes "Foo.app 2".
    const qsizetype dot = name.lastIndexOf('.');
    const QByteArray number = ' ' + QByteArray::number(n);
    if (isFolder || dot <= 0)
        return name + number;
    return name.left(dot) + number + name.mid(dot);
}

} // namespace

// Opens the last component as well, unlike openPrepared(), and accepts "/". The caller has to
// close the descriptor returned.
Result<int> FileSystem::openFolderWithoutLinks(const QString &path, QList<FileIdentity> *walked)
{
    const std::optional<QList<QByteArray>> parts = componentsOf(path);
    if (!parts)
        return refusal(path, QStringLiteral("not an absolute path without \".\" or \"..\""));
    return purgo::platform::openFolderWithoutLinks(*parts, parts->size(), path, walked);
}

// Works from the opened folder and the entry's name, never from the full path again, so a folder
// renamed or swapped higher up does not redirect the removal.
Result<void> FileSystem::removePreparedItem(const PreparedItem &item)
{
    OpenedItem opened;
    if (const Result<void> found = openPrepared(item, &opened); !found)
        return found.error();
    const int folder = opened.folder.get();
    // Comes first because an immutable or append-only folder would refuse to give up the entry.
    clearLockAttributes(folder);
    const bool isFolder = S_ISDIR(opened.facts.st_mode);
    if (!isFolder) {
        // Only regular files are opened for their attributes; links, pipes and devices go straight
        // to the unlink. A file that cannot be opened is still tried.
        if (S_ISREG(opened.facts.st_mode)) {
            const Descriptor file(openEntryForAttributes(folder, opened.name, item.identity, false));
            if (file.get() >= 0)
                clearLockAttributes(file.get());
        }
        if (::unlinkat(folder, opened.name.constData(), 0) != 0)
            return internal::systemError(errno, item.path);
        return {};
    }
    // For a folder the opening is required, as its contents are deleted through this descriptor.
    // Its attributes must be cleared before that, or its entries could not be removed.
    const Descriptor contents(openEntryForAttributes(folder, opened.name, item.identity, true));
    if (contents.get() < 0)
        return refusal(item.path, QStringLiteral("it is no longer the item that was prepared"));
    clearLockAttributes(contents.get());
    if (const int err = removeFolderContents(contents.get(), opened.facts.st_dev); err != 0)
        return internal::systemError(err, item.path);
    if (::unlinkat(folder, opened.name.constData(), AT_REMOVEDIR) != 0)
        return internal::systemError(errno, item.path);
    return {};
}

// Renames the item into folder under the first free name and returns the new path. moved may be
// null and is written only after a successful rename.
Result<QString> FileSystem::movePreparedItem(const PreparedItem &item, const QString &folder, quint32 owner, MovedItem *moved)
{
    OpenedItem opened;
    QList<FileIdentity> walked;
    if (const Result<void> found = openPrepared(item, &opened, &walked); !found)
        return found.error();
    const std::optional<QList<QByteArray>> parts = componentsOf(folder);
    if (!parts || parts->isEmpty())
        return refusal(folder, QStringLiteral("not a folder to move items into"));
    // Everything above the target folder must exist already and be free of links; only the last
    // component may be created below.
    const Result<int> above = purgo::platform::openFolderWithoutLinks(*parts, parts->size() - 1, folder);
    if (!above)
        return above.error();
    const Descriptor aboveFolder(*above);
    const QByteArray folderName = parts->last();
    const int openFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    Descriptor target(::openat(aboveFolder.get(), folderName.constData(), openFlags));
    if (target.get() < 0 && errno == ENOENT && ::mkdirat(aboveFolder.get(), folderName.constData(), 0700) == 0) {
        // Only root can give a folder away. The group is left as it is, and a failure here does
        // not stop the move.
        if (::geteuid() == 0)
            (void)::fchownat(aboveFolder.get(), folderName.constData(), owner, gid_t(-1), AT_SYMLINK_NOFOLLOW);
        target.reset(::openat(aboveFolder.get(), folderName.constData(), openFlags));
    }
    if (target.get() < 0) {
        const int err = errno;
        struct stat st {};
        if (::fstatat(aboveFolder.get(), folderName.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
            return refusal(folder, QStringLiteral("it is a symbolic link"));
        return internal::systemError(err, folder);
    }
    struct stat targetFacts {};
    if (::fstat(target.get(), &targetFacts) != 0)
        return internal::systemError(errno, folder);
    // A rename cannot cross devices. Checking first gives this case its own Unsupported error
    // before any name is tried.
    if (targetFacts.st_dev != opened.facts.st_dev)
        return Error::platform(Error::Unsupported, QStringLiteral("%1: %2 is on another device").arg(item.path, folder));

    const bool isFolder = S_ISDIR(opened.facts.st_mode);
    // Tries the item's own name first, then numbers. With "a.txt" and "a 1.txt" taken, n = 2 gives
    // "a 2.txt".
    for (int n = 0; n <= 10000; ++n) {
        const QByteArray name = n == 0 ? opened.name : numberedTrashName(opened.name, n, isFolder);
        // Linux limits a name to 255 bytes, and a higher number never makes it shorter, so the
        // search ends and AlreadyExists is returned.
        if (name.size() > 255)
            break;
        // RENAME_NOREPLACE makes the test for a free name and the move one step, so an entry that
        // appears in between is not overwritten.
        if (::renameat2(opened.folder.get(), opened.name.constData(), target.get(), name.constData(), RENAME_NOREPLACE) == 0) {
            const QString to = folder + QLatin1Char('/') + QFile::decodeName(name);
            if (moved) {
                struct statx st {};
                // Read after the move, since a rename can itself alter the change time used when
                // there is no birth time. If this look fails, the two time fields keep their
                // earlier values and the move still counts as done.
                if (::statx(target.get(), name.constData(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME | STATX_CTIME, &st) == 0) {
                    const statx_timestamp made = (st.stx_mask & STATX_BTIME) ? st.stx_btime : st.stx_ctime;
                    moved->madeSeconds = qint64(made.tv_sec);
                    moved->madeNanoseconds = made.tv_nsec;
                }
                moved->folders = walked;
                moved->path = to;
            }
            return to;
        }
        if (errno == EEXIST || errno == ENOTEMPTY)
            continue;
        return internal::systemError(errno, item.path);
    }
    return Error::platform(Error::AlreadyExists, QStringLiteral("no free name for %1 in %2").arg(item.path, folder));
}

} // namespace purgo::platform
