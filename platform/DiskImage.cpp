#include "platform/DiskImage.h"

#include "platform/OwnedFd.h"
#include "platform/TempDir.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSet>
#include <QtCore/QUuid>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace purgo::platform {

// Names of their own, as this file may share a unity batch with others.
namespace diskimage {
namespace {

Q_LOGGING_CATEGORY(lcDiskImage, "purgo.platform.diskimage")

std::mutex g_toolLock;
std::optional<QString> g_toolForTesting; // guarded by g_toolLock

/// How long 7-Zip may take over one listing or one unpacking.
constexpr std::chrono::minutes SevenZipTimeout{20};
/// The part of 7-Zip's error output kept in a message.
constexpr qsizetype MaxToolMessageChars = 4096;

Error failure(DiskImage::Code code, const QString &message)
{
    return Error(DiskImage::Domain, code, message);
}

Error unsafe(const QByteArray &name, const char *why)
{
    return failure(DiskImage::UnsafeEntry, QStringLiteral("Unsafe disk image entry: %1 (%2)")
                                               .arg(ArchiveExtractor::escapedName(name), QLatin1String(why)));
}

Error holdsNothing()
{
    return failure(DiskImage::Unreadable, QStringLiteral("The disk image holds nothing that could be read"));
}

/// Records a volume keeps at its top for itself, never part of what it carries.
bool isVolumeRecord(const QByteArray &name)
{
    static const QSet<QByteArray> records{
        "[HFS+ Private Data]", ".HFS+ Private Directory Data\r", ".fseventsd", ".Trashes", ".DS_Store",
        ".background", ".journal", ".journal_info_block", ".VolumeIcon.icns", ".Spotlight-V100",
        ".TemporaryItems", ".DocumentRevisions-V100", ".apdisk"};
    return records.contains(name);
}

QByteArray topOf(const QByteArray &path)
{
    const qsizetype slash = path.indexOf('/');
    return slash < 0 ? path : path.left(slash);
}

/// An executable file only root or this user can change, in a folder likewise.
bool isTrustedProgram(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return false;
    const auto trusted = [](const QString &item, bool folder) {
        struct stat st{};
        if (::stat(QFile::encodeName(item).constData(), &st) != 0)
            return false;
        if (folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))
            return false;
        return (st.st_uid == 0 || st.st_uid == ::geteuid()) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    };
    return trusted(canonical, false) && trusted(QFileInfo(canonical).absolutePath(), true)
           && ::access(QFile::encodeName(canonical).constData(), X_OK) == 0;
}

/// Bytes of the file open as `fd` at `offset`; shorter where the file ends.
QByteArray bytesAt(int fd, qint64 offset, qsizetype count)
{
    QByteArray bytes(count, '\0');
    qsizetype done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, bytes.data() + done, size_t(count - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    bytes.truncate(done);
    return bytes;
}

// ---- The tree an unpacking wrote ----------------------------------------------------------

struct Item
{
    QByteArray path; ///< relative to the walked folder
    mode_t type = 0; ///< S_IFDIR, S_IFREG, S_IFLNK or another kind
    qint64 size = 0;
    QByteArray target; ///< a link's
};

enum class WalkEnd { done, tooMany, tooDeep, failed };

/// Every item below the folder open as `dirFd`, never through a link, made ours to handle on the
/// way: folders (mode & 0755) | 0700, files mode & 0755 (no set-user-ID, set-group-ID, sticky or
/// group and other write bits). Stops after `maxItems` items or below `maxDepth` folders.
WalkEnd walkTree(int dirFd, const QByteArray &prefix, int depth, qsizetype maxItems, int maxDepth, QList<Item> &items)
{
    if (depth > maxDepth)
        return WalkEnd::tooDeep;
    QList<QByteArray> names;
    {
        const int listFd = ::dup(dirFd);
        DIR *dir = listFd < 0 ? nullptr : ::fdopendir(listFd);
        if (!dir) {
            if (listFd >= 0)
                ::close(listFd);
            return WalkEnd::failed;
        }
        ::rewinddir(dir);
        while (const dirent *entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                names << name;
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    for (const QByteArray &name : std::as_const(names)) {
        struct stat st{};
        if (::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return WalkEnd::failed;
        if (items.size() >= maxItems)
            return WalkEnd::tooMany;
        Item item{prefix.isEmpty() ? name : prefix + '/' + name, mode_t(st.st_mode & S_IFMT), qint64(st.st_size), {}};
        if (S_ISDIR(st.st_mode)) {
            (void)::fchmodat(dirFd, name.constData(), (st.st_mode & 0755) | 0700, 0);
            items << item;
            const OwnedFd folder(::openat(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (folder.fd < 0)
                return WalkEnd::failed;
            if (const WalkEnd end = walkTree(folder.fd, item.path, depth + 1, maxItems, maxDepth, items); end != WalkEnd::done)
                return end;
            continue;
        }
        if (S_ISREG(st.st_mode)) {
            (void)::fchmodat(dirFd, name.constData(), st.st_mode & 0755, 0);
        } else if (S_ISLNK(st.st_mode)) {
            QByteArray target(4097, '\0');
            const ssize_t n = ::readlinkat(dirFd, name.constData(), target.data(), size_t(target.size()));
            if (n < 0)
                return WalkEnd::failed;
            target.truncate(n);
            item.target = target;
        }
        items << item;
    }
    return WalkEnd::done;
}

/// Removes everything inside `folder` (never through a link); the folder stays.
void clearFolder(const QString &folder)
{
    const OwnedFd root(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (root.fd < 0)
        return;
    // Modes first, so that folders 7-Zip made unwritable can be emptied.
    QList<Item> items;
    (void)walkTree(root.fd, {}, 0, std::numeric_limits<qsizetype>::max(), 4096, items);
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        const QFileInfo info(dir.filePath(name));
        if (info.isDir() && !info.isSymLink())
            QDir(info.filePath()).removeRecursively();
        else
            QFile::remove(info.filePath());
    }
}

/// Removes the item `name` below the folder open as `dirFd`, a folder with what it holds.
void removeItemAt(int dirFd, const QByteArray &name, const QString &folderPath)
{
    struct stat st{};
    if (::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    if (S_ISDIR(st.st_mode))
        QDir(folderPath + QLatin1Char('/') + QFile::decodeName(name)).removeRecursively();
    else
        (void)::unlinkat(dirFd, name.constData(), 0);
}

// ---- 7-Zip --------------------------------------------------------------------------------

/// One member of 7-Zip's technical listing ("7zz l -slt").
struct ListedMember
{
    QByteArray path;
    bool folder = false;
    bool link = false;
    bool otherKind = false; ///< a device, fifo or socket
    bool alternateStream = false;
    qint64 size = 0;
    bool sizeUnreadable = false;
};

struct Listing
{
    QByteArray innermostType; ///< the type of the innermost archive 7-Zip opened ("HFS", "APFS", "Dmg")
    QList<ListedMember> members;
};

/// Reads 7-Zip's technical listing: the archives it opened ("Type = ") above the line
/// "----------", then one block per member, each from its "Path = " line.
Listing parseListing(const QByteArray &output)
{
    Listing listing;
    const QList<QByteArray> lines = output.split('\n');
    qsizetype at = 0;
    for (; at < lines.size(); ++at) {
        const QByteArray &line = lines[at];
        if (line == "----------") {
            ++at;
            break;
        }
        if (line.startsWith("Type = "))
            listing.innermostType = line.mid(7);
    }
    if (at >= lines.size())
        return listing;
    for (; at < lines.size(); ++at) {
        const QByteArray &line = lines[at];
        if (line.startsWith("Path = ")) {
            listing.members.append(ListedMember{line.mid(7)});
            continue;
        }
        if (listing.members.isEmpty())
            continue;
        ListedMember &member = listing.members.last();
        if (line.startsWith("Folder = ")) {
            member.folder = line.mid(9) == "+";
        } else if (line.startsWith("Size = ")) {
            const QByteArray value = line.mid(7);
            bool ok = true;
            member.size = value.isEmpty() ? 0 : value.toLongLong(&ok);
            member.sizeUnreadable = !ok || member.size < 0;
        } else if (line.startsWith("Mode = ") && line.size() > 7) {
            const char kind = line.at(7);
            member.folder = member.folder || kind == 'd';
            member.link = kind == 'l';
            member.otherKind = kind != 'd' && kind != 'l' && kind != '-';
        } else if (line.startsWith("Alternate Stream = ")) {
            member.alternateStream = line.mid(19) == "+";
        }
    }
    return listing;
}

/// What a run of 7-Zip came to: nothing on success (status 0, or 1 with `warning` filled).
Result<void> toolOutcome(const ProcessResult &run, const char *what, QString *warning)
{
    QString message = QString::fromUtf8(run.standardError).trimmed();
    if (message.size() > MaxToolMessageChars)
        message = message.left(MaxToolMessageChars) + QStringLiteral("…");
    if (run.error)
        return failure(DiskImage::Unreadable, QStringLiteral("7-Zip could not be started: ") + run.error->message());
    if (run.cancelled)
        return failure(DiskImage::Stopped, QStringLiteral("stopped"));
    if (run.timedOut)
        return failure(DiskImage::Unreadable, QStringLiteral("7-Zip did not finish %1 the disk image in time").arg(QLatin1String(what)));
    if (run.exitStatus != ProcessResult::ExitStatus::NormalExit)
        return failure(DiskImage::Unreadable, QStringLiteral("7-Zip ended with signal %1 while %2 the disk image").arg(run.signal).arg(QLatin1String(what)));
    if (run.exitCode == 1) {
        qCWarning(lcDiskImage).noquote() << "7-Zip warned while" << what << "a disk image:" << message;
        if (warning)
            *warning = message;
        return {};
    }
    if (run.exitCode != 0)
        return failure(DiskImage::Unreadable, QStringLiteral("7-Zip could not read the disk image (status %1): %2").arg(run.exitCode).arg(message));
    return {};
}

/// The expansion bound of `limits` for an image of `imageBytes`.
qint64 expansionBound(const ArchiveLimits &limits, qint64 imageBytes)
{
    qint64 bound = limits.maxTotalBytes;
    if (limits.maxExpansion > 0) {
        const double expansion = qMax(double(limits.minExpansionBytes), limits.maxExpansion * double(qMax<qint64>(0, imageBytes)));
        bound = qMin(bound, qint64(qMin(expansion, 9.0e18)));
    }
    return bound;
}

/// Checks the listing before anything is written: names, kinds, count and sizes. `members` gets
/// what the volume carries (paths below its top, without the volume's own records).
Result<void> checkListing(const Listing &listing, const QByteArray &volumeFolder, const ArchiveLimits &limits, qint64 imageBytes,
                          const QString &destination, QHash<QByteArray, ListedMember> &members)
{
    if (listing.members.size() > limits.maxEntries)
        return failure(DiskImage::TooLarge, QStringLiteral("The disk image holds more than %1 items").arg(limits.maxEntries));
    qint64 total = 0;
    bool any = false;
    for (const ListedMember &member : listing.members) {
        if (member.alternateStream)
            continue;
        any = true;
        QByteArray path = member.path;
        if (!volumeFolder.isEmpty()) {
            if (path == volumeFolder)
                continue;
            path = path.mid(volumeFolder.size() + 1);
        }
        const bool record = isVolumeRecord(topOf(path));
        if (!record && (path.size() > limits.maxPathBytes || !isSafeArchiveMemberName(path, limits.maxDepth)))
            return unsafe(member.path, "name");
        if (member.otherKind)
            return unsafe(member.path, "device, fifo or socket");
        if (member.sizeUnreadable || member.size > limits.maxEntryBytes)
            return failure(DiskImage::TooLarge, QStringLiteral("The disk image holds a file larger than %1 bytes: %2")
                                                    .arg(limits.maxEntryBytes)
                                                    .arg(ArchiveExtractor::escapedName(member.path)));
        if (!member.folder && !member.link)
            total += member.size;
        if (!record)
            members.insert(path, member);
    }
    const qint64 bound = expansionBound(limits, imageBytes);
    if (total > bound)
        return failure(DiskImage::TooLarge, QStringLiteral("The disk image unpacks to %1 bytes, more than %2 for the %3 bytes it came as")
                                                .arg(total)
                                                .arg(bound)
                                                .arg(imageBytes));
    struct statvfs space{};
    if (limits.freeSpaceReserve >= 0 && ::statvfs(QFile::encodeName(destination).constData(), &space) == 0
        && qint64(space.f_bavail) * qint64(space.f_frsize) - total < limits.freeSpaceReserve)
        return failure(DiskImage::TooLarge, QStringLiteral("Unpacking the disk image would leave less than %1 bytes free")
                                                .arg(limits.freeSpaceReserve));
    // 7-Zip lists nothing at all: whatever its status, it did not read the image.
    if (!any)
        return holdsNothing();
    return {};
}

/// The volume's folder 7-Zip puts around an HFS+ volume's files (its name), when the listing has
/// one; empty otherwise.
QByteArray volumeFolderOf(const Listing &listing)
{
    if (listing.innermostType != "HFS" && listing.innermostType != "HFSX")
        return {};
    if (listing.members.isEmpty() || !listing.members.first().folder || listing.members.first().path.contains('/'))
        return {};
    const QByteArray folder = listing.members.first().path;
    for (const ListedMember &member : listing.members)
        if (member.path != folder && !member.path.startsWith(folder + '/'))
            return {};
    return folder;
}

/// Checks the tree 7-Zip wrote at the volume's top (open as `topFd`) against the listing, and
/// leaves out the volume's own records and the links at the top that lead outside.
Result<void> checkWrittenTree(int topFd, const QString &topPath, const QHash<QByteArray, ListedMember> &listed,
                              const ArchiveLimits &limits, qint64 imageBytes)
{
    QList<Item> items;
    switch (walkTree(topFd, {}, 0, limits.maxEntries, limits.maxDepth, items)) {
    case WalkEnd::done:
        break;
    case WalkEnd::tooMany:
        return failure(DiskImage::TooLarge, QStringLiteral("The disk image holds more than %1 items").arg(limits.maxEntries));
    case WalkEnd::tooDeep:
        return failure(DiskImage::UnsafeEntry, QStringLiteral("The disk image's folders lie more than %1 deep").arg(limits.maxDepth));
    case WalkEnd::failed:
        return failure(DiskImage::WriteFailed, QStringLiteral("cannot read what 7-Zip unpacked: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    }

    // What stays: the volume's own records and the links at the top that lead outside go.
    QHash<QByteArray, QByteArray> links;
    for (const Item &item : std::as_const(items))
        if (item.type == S_IFLNK)
            links.insert(item.path, item.target);
    QSet<QByteArray> leftOut;
    for (const Item &item : std::as_const(items)) {
        if (item.path.contains('/'))
            continue;
        if (isVolumeRecord(item.path)
            || (item.type == S_IFLNK && !resolveArchiveLink({}, item.target, links)))
            leftOut.insert(item.path);
    }
    qint64 total = 0;
    QSet<QByteArray> written;
    for (const Item &item : std::as_const(items)) {
        if (leftOut.contains(topOf(item.path)))
            continue;
        if (item.path.size() > limits.maxPathBytes || !isSafeArchiveMemberName(item.path, limits.maxDepth))
            return unsafe(item.path, "name");
        switch (item.type) {
        case S_IFDIR:
            break;
        case S_IFREG:
            if (item.size > limits.maxEntryBytes)
                return failure(DiskImage::TooLarge, QStringLiteral("The disk image holds a file larger than %1 bytes: %2")
                                                        .arg(limits.maxEntryBytes)
                                                        .arg(ArchiveExtractor::escapedName(item.path)));
            total += item.size;
            break;
        case S_IFLNK: {
            QList<QByteArray> folder = item.path.split('/');
            folder.removeLast();
            if (item.target.size() > limits.maxPathBytes || !resolveArchiveLink(folder, item.target, links))
                return unsafe(item.path, "link leading out");
            break;
        }
        default:
            return unsafe(item.path, "device, fifo or socket");
        }
        if (!listed.contains(item.path))
            return unsafe(item.path, "not what 7-Zip listed");
        written.insert(item.path);
    }
    for (auto it = listed.constBegin(); it != listed.constEnd(); ++it)
        if (!written.contains(it.key()) && !leftOut.contains(topOf(it.key())))
            return unsafe(it.key(), "listed but not unpacked");
    if (total > expansionBound(limits, imageBytes))
        return failure(DiskImage::TooLarge, QStringLiteral("The disk image unpacks to more than %1 bytes").arg(expansionBound(limits, imageBytes)));
    // 7-Zip wrote nothing at all: whatever its status, it did not read the image.
    if (items.isEmpty())
        return holdsNothing();
    for (const QByteArray &name : std::as_const(leftOut))
        removeItemAt(topFd, name, topPath);
    return {};
}

Result<void> unpackWithSevenZip(const QString &image, qint64 imageBytes, const QString &folder, const DiskImage::Options &options)
{
    const QString tool = DiskImage::sevenZipProgram();
    if (tool.isEmpty())
        return failure(DiskImage::ToolMissing,
                       QStringLiteral("7-Zip is not installed (the program 7zz, Debian's package 7zip): this disk image cannot be read without it"));
    ProcessOptions run;
    run.environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    run.environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    run.replaceEnvironment = true;
    run.workingDirectory = folder;
    run.timeout = SevenZipTimeout;
    run.cancel = options.cancel;
    // The image's path is taken as it is (no wildcards), and only the files themselves are
    // written, not extended attributes as files beside them.
    const QStringList common{QStringLiteral("-sns-"), QStringLiteral("-spd"), QStringLiteral("-bsp0")};

    // What the image holds, checked before anything is written.
    const ProcessResult listedRun = ProcessRunner::run(tool, QStringList{QStringLiteral("l"), QStringLiteral("-slt")} + common + QStringList{QStringLiteral("--"), image}, run);
    if (Result<void> listedOk = toolOutcome(listedRun, "listing", options.warning); !listedOk)
        return listedOk;
    if (listedRun.outputTruncated)
        return failure(DiskImage::TooLarge, QStringLiteral("The disk image lists too much"));
    const Listing listing = parseListing(listedRun.standardOutput);
    const QByteArray volumeFolder = volumeFolderOf(listing);
    if (!volumeFolder.isEmpty() && (volumeFolder.size() > options.limits.maxPathBytes || !isSafeArchiveMemberName(volumeFolder, 1)))
        return unsafe(volumeFolder, "volume name");
    QHash<QByteArray, ListedMember> listed;
    if (Result<void> checked = checkListing(listing, volumeFolder, options.limits, imageBytes, folder, listed); !checked)
        return checked;

    // Unpacking into a folder of its own, whose name no member at the top takes.
    QSet<QByteArray> tops;
    for (auto it = listed.constBegin(); it != listed.constEnd(); ++it)
        tops.insert(topOf(it.key()));
    QByteArray unpacking = "unpacking";
    while (tops.contains(unpacking) || isVolumeRecord(unpacking))
        unpacking += '_';
    const OwnedFd folderFd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folderFd.fd < 0 || ::mkdirat(folderFd.fd, unpacking.constData(), 0700) != 0)
        return failure(DiskImage::WriteFailed, QStringLiteral("cannot make a folder in %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
    const QString output = folder + QLatin1Char('/') + QFile::decodeName(unpacking);
    const ProcessResult unpacked = ProcessRunner::run(
        tool, QStringList{QStringLiteral("x"), QStringLiteral("-y"), QStringLiteral("-bso0")} + common + QStringList{QStringLiteral("-o") + output, QStringLiteral("--"), image},
        run);
    // Whatever came of it, everything written becomes ours to check or remove.
    QList<Item> modes;
    if (const OwnedFd out(::open(QFile::encodeName(output).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)); out.fd >= 0)
        (void)walkTree(out.fd, {}, 0, options.limits.maxEntries + 16, options.limits.maxDepth + 2, modes);
    if (Result<void> unpackedOk = toolOutcome(unpacked, "unpacking", options.warning); !unpackedOk)
        return unpackedOk;

    // The volume's top: the unpacking folder, or the volume's folder inside it, alone there.
    QString top = output;
    if (!volumeFolder.isEmpty()) {
        const QStringList inside = QDir(output).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        if (inside != QStringList{QFile::decodeName(volumeFolder)} || !QFileInfo(output + QLatin1Char('/') + inside.first()).isDir()
            || QFileInfo(output + QLatin1Char('/') + inside.first()).isSymLink())
            return unsafe(volumeFolder, "not what 7-Zip listed");
        top = output + QLatin1Char('/') + QFile::decodeName(volumeFolder);
    }
    const OwnedFd topFd(::open(QFile::encodeName(top).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (topFd.fd < 0)
        return failure(DiskImage::WriteFailed, QStringLiteral("cannot open what 7-Zip unpacked"));
    if (Result<void> checked = checkWrittenTree(topFd.fd, top, listed, options.limits, imageBytes); !checked)
        return checked;

    // The volume's top becomes the folder's.
    const QStringList names = QDir(top).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QByteArray encoded = QFile::encodeName(name);
        if (::renameat2(topFd.fd, encoded.constData(), folderFd.fd, encoded.constData(), RENAME_NOREPLACE) != 0)
            return failure(DiskImage::WriteFailed, QStringLiteral("cannot move %1 into place: %2").arg(name, QString::fromLocal8Bit(std::strerror(errno))));
    }
    if (!QDir(output).removeRecursively())
        return failure(DiskImage::WriteFailed, QStringLiteral("cannot remove %1").arg(output));
    return {};
}

// ---- libarchive (ISO 9660) ----------------------------------------------------------------

Result<void> unpackWithLibarchive(const QString &image, const QString &folder, const DiskImage::Options &options)
{
    ArchiveExtractor::Options extraction;
    extraction.limits = options.limits;
    extraction.skipOutsideTopLinks = true;
    extraction.skipResourceForkFolder = false;
    extraction.stop = options.cancel.get();
    if (const Result<void> extracted = ArchiveExtractor::extract(image, folder, extraction); !extracted) {
        const Error &e = extracted.error();
        const DiskImage::Code code = e.code() == ArchiveExtractor::UnsafeEntry ? DiskImage::UnsafeEntry
                                     : e.code() == ArchiveExtractor::TooLarge  ? DiskImage::TooLarge
                                     : e.code() == ArchiveExtractor::Stopped   ? DiskImage::Stopped
                                     : e.code() == ArchiveExtractor::WriteFailed ? DiskImage::WriteFailed
                                                                                 : DiskImage::Unreadable;
        return failure(code, e.message());
    }
    const OwnedFd folderFd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    bool holdsSomething = false;
    for (const QString &name : QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        const QByteArray encoded = QFile::encodeName(name);
        if (isVolumeRecord(encoded))
            removeItemAt(folderFd.fd, encoded, folder);
        else
            holdsSomething = true;
    }
    return holdsSomething ? Result<void>() : Result<void>(holdsNothing());
}

} // namespace
} // namespace diskimage

DiskImage::Format DiskImage::formatOf(const QString &imagePath)
{
    const OwnedFd fd(::open(QFile::encodeName(imagePath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st{};
    if (fd.fd < 0 || ::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return Format::unknown;
    const qint64 size = qint64(st.st_size);
    // An encrypted image: the version 2 header leads, the version 1 trailer ends the file.
    if (diskimage::bytesAt(fd.fd, 0, 8) == "encrcdsa" || (size >= 8 && diskimage::bytesAt(fd.fd, size - 8, 8) == "cdsaencr"))
        return Format::encrypted;
    // UDIF: the 512-byte "koly" trailer, version 4.
    if (size >= 512) {
        const QByteArray trailer = diskimage::bytesAt(fd.fd, size - 512, 12);
        if (trailer.startsWith("koly") && trailer.mid(4, 4) == QByteArray("\0\0\0\x04", 4) && trailer.mid(8, 4) == QByteArray("\0\0\x02\0", 4))
            return Format::udif;
    }
    const QByteArray volumeHeader = diskimage::bytesAt(fd.fd, 1024, 4);
    if (volumeHeader == QByteArray("H+\0\x04", 4) || volumeHeader == QByteArray("HX\0\x05", 4))
        return Format::hfs;
    if (diskimage::bytesAt(fd.fd, 32, 4) == "NXSB")
        return Format::apfs;
    if (diskimage::bytesAt(fd.fd, 512, 8) == "EFI PART" || (diskimage::bytesAt(fd.fd, 0, 2) == "ER" && diskimage::bytesAt(fd.fd, 512, 2) == "PM"))
        return Format::partitioned;
    if (diskimage::bytesAt(fd.fd, 32769, 5) == "CD001")
        return Format::iso9660;
    return Format::unknown;
}

Result<QString> DiskImage::volumesFolder()
{
    const Result<QString> temp = TempDir::path();
    if (!temp)
        return temp.error();
    const QString folder = *temp + QStringLiteral("/Volumes");
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
        return Error::platform(Error::IoError, QStringLiteral("cannot make %1").arg(folder));
    if (Result<void> checked = TempDir::verifyPrivateFolder(folder); !checked)
        return checked.error();
    return folder;
}

Result<QString> DiskImage::attach(const QString &imagePath, const Options &options)
{
    const Result<QString> volumes = volumesFolder();
    if (!volumes)
        return volumes.error();
    QString mountPoint;
    for (;;) {
        mountPoint = *volumes + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        if (::mkdir(QFile::encodeName(mountPoint).constData(), 0700) == 0)
            break;
        if (errno != EEXIST)
            return Error::platform(Error::IoError, QStringLiteral("cannot make %1").arg(mountPoint));
    }
    if (const Result<void> attached = attachInto(imagePath, mountPoint, options); !attached) {
        detach(mountPoint);
        return attached.error();
    }
    return mountPoint;
}

Result<void> DiskImage::attachInto(const QString &imagePath, const QString &folder, const Options &options)
{
    if (const Result<void> privateFolder = TempDir::verifyPrivateFolder(folder); !privateFolder)
        return diskimage::failure(WriteFailed, privateFolder.error().message());
    if (!QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        return diskimage::failure(WriteFailed, QStringLiteral("%1 is not empty").arg(folder));
    const QString image = QFileInfo(imagePath).absoluteFilePath();
    struct stat st{};
    if (::stat(QFile::encodeName(image).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return diskimage::failure(Unreadable, QStringLiteral("cannot open the disk image %1").arg(image));

    Result<void> result;
    switch (formatOf(image)) {
    case Format::encrypted:
        return diskimage::failure(Encrypted, QStringLiteral("This disk image is encrypted"));
    case Format::unknown:
        return diskimage::failure(Unreadable, QStringLiteral("%1 is no disk image that can be read here (UDIF, HFS+, APFS, a partitioned disk or ISO 9660)").arg(image));
    case Format::iso9660:
        result = diskimage::unpackWithLibarchive(image, folder, options);
        break;
    case Format::udif:
    case Format::hfs:
    case Format::apfs:
    case Format::partitioned:
        result = diskimage::unpackWithSevenZip(image, qint64(st.st_size), folder, options);
        break;
    }
    if (!result)
        diskimage::clearFolder(folder);
    return result;
}

void DiskImage::detach(const QString &mountPoint)
{
    const Result<QString> volumes = volumesFolder();
    if (!volumes)
        return;
    const QFileInfo info(mountPoint);
    // Only a mount point of ours: a direct child of the volumes folder, a real folder.
    if (info.isSymLink() || !info.isDir() || QDir::cleanPath(info.absolutePath()) != QDir::cleanPath(*volumes))
        return;
    diskimage::clearFolder(mountPoint);
    (void)::rmdir(QFile::encodeName(mountPoint).constData());
}

QString DiskImage::sevenZipProgram()
{
    {
        std::lock_guard guard(diskimage::g_toolLock);
        if (diskimage::g_toolForTesting)
            return diskimage::isTrustedProgram(*diskimage::g_toolForTesting) ? QFileInfo(*diskimage::g_toolForTesting).canonicalFilePath() : QString();
    }
    for (const char *folder : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        const QString candidate = QLatin1String(folder) + QStringLiteral("/7zz");
        if (diskimage::isTrustedProgram(candidate))
            return QFileInfo(candidate).canonicalFilePath();
    }
    return {};
}

void DiskImage::setSevenZipProgramForTesting(const QString &path)
{
    std::lock_guard guard(diskimage::g_toolLock);
    diskimage::g_toolForTesting = path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}

} // namespace purgo::platform
