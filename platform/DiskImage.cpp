#include "platform/DiskImage.h"

#include "platform/OwnedFd.h"
#include "platform/SevenZipListing.h"
#include "platform/TempDir.h"
#include "platform/UnpackedTree.h"
#include "platform/UnpackingSandbox.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSet>
#include <QtCore/QUuid>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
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

/// The part of 7-Zip's error output kept in a message.
constexpr qsizetype MaxToolMessageChars = 4096;
/// The descriptors 7-Zip may hold at once: its output, the image, the file it writes and a few
/// of its own.
constexpr int MaxToolDescriptors = 64;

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

/// What the bytes of the regular file open as `fd` say it is.
DiskImage::Format formatAt(int fd)
{
    using Format = DiskImage::Format;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return Format::unknown;
    const qint64 size = qint64(st.st_size);
    // An encrypted image: the version 2 header leads, the version 1 trailer ends the file.
    if (bytesAt(fd, 0, 8) == "encrcdsa" || (size >= 8 && bytesAt(fd, size - 8, 8) == "cdsaencr"))
        return Format::encrypted;
    // UDIF: the 512-byte "koly" trailer, version 4.
    if (size >= 512) {
        const QByteArray trailer = bytesAt(fd, size - 512, 12);
        if (trailer.startsWith("koly") && trailer.mid(4, 4) == QByteArray("\0\0\0\x04", 4) && trailer.mid(8, 4) == QByteArray("\0\0\x02\0", 4))
            return Format::udif;
    }
    const QByteArray volumeHeader = bytesAt(fd, 1024, 4);
    if (volumeHeader == QByteArray("H+\0\x04", 4) || volumeHeader == QByteArray("HX\0\x05", 4))
        return Format::hfs;
    if (bytesAt(fd, 32, 4) == "NXSB")
        return Format::apfs;
    if (bytesAt(fd, 512, 8) == "EFI PART" || (bytesAt(fd, 0, 2) == "ER" && bytesAt(fd, 512, 2) == "PM"))
        return Format::partitioned;
    if (bytesAt(fd, 32769, 5) == "CD001")
        return Format::iso9660;
    return Format::unknown;
}

// ---- The tree an unpacking wrote ----------------------------------------------------------

using Item = UnpackedTree::Item;
using WalkEnd = UnpackedTree::WalkEnd;
using Usage = UnpackedTree::Usage;

/// Removes everything inside `folder` (never through a link); the folder stays.
void clearFolder(const QString &folder)
{
    const OwnedFd root(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (root.fd < 0)
        return;
    // Modes first, so that folders 7-Zip made unwritable can be emptied.
    QList<Item> items;
    (void)UnpackedTree::walk(root.fd, std::numeric_limits<qsizetype>::max(), 4096, items);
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

using Member = SevenZipListing::Member;

/// The image as 7-Zip reads it: the descriptor handed to it as its first one past the standard
/// three, so that it reads the very file whose bytes decided the format (and needs no path).
const QString ImageInTool = QStringLiteral("/proc/self/fd/3");

/// A chain of archive types 7-Zip is told to open, inner first as its "-t" takes them, and the
/// types its listing must then show, outer first.
struct Chain
{
    const char *switchValue;
    QList<QByteArray> types;
};

/// The chains an image of `format` may be read as: a volume of HFS+ or APFS, in the disk image
/// or partition map its bytes showed, and nothing else.
QList<Chain> chainsFor(DiskImage::Format format, int fd)
{
    switch (format) {
    case DiskImage::Format::udif:
        return {{"hfs.dmg", {"Dmg", "HFS"}}, {"apfs.dmg", {"Dmg", "APFS"}}};
    case DiskImage::Format::hfs:
        return {{"hfs", {"HFS"}}};
    case DiskImage::Format::apfs:
        return {{"apfs", {"APFS"}}};
    case DiskImage::Format::partitioned:
        if (bytesAt(fd, 512, 8) == "EFI PART")
            return {{"hfs.gpt", {"GPT", "HFS"}}, {"apfs.gpt", {"GPT", "APFS"}}};
        return {{"hfs.apm", {"APM", "HFS"}}, {"apfs.apm", {"APM", "APFS"}}};
    case DiskImage::Format::unknown:
    case DiskImage::Format::encrypted:
    case DiskImage::Format::iso9660:
        break;
    }
    return {};
}

/// The listing's chain is the one asked for (HFSX stands for HFS).
bool isChain(const QList<QByteArray> &listed, const Chain &chain)
{
    if (listed.size() != chain.types.size())
        return false;
    for (qsizetype i = 0; i < listed.size(); ++i) {
        const QByteArray type = listed[i].toUpper() == "HFSX" ? QByteArray("HFS") : listed[i];
        if (type.compare(chain.types[i], Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

/// 7-Zip's own words from a run: its error output, then the error and warning lines of its
/// standard output, with the image named as the caller knows it.
QString toolMessage(const ProcessResult &run, const QString &imageName)
{
    QList<QByteArray> lines;
    for (const QByteArray &line : run.standardError.split('\n')) {
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    }
    for (const QByteArray &line : SevenZipListing::messagesIn(run.standardOutput)) {
        if (!lines.contains(line))
            lines << line;
    }
    QString message = QString::fromUtf8(lines.join('\n')).replace(ImageInTool, imageName);
    if (message.size() > MaxToolMessageChars)
        message = message.left(MaxToolMessageChars) + QStringLiteral("…");
    return message;
}

/// What a run of 7-Zip came to: nothing on success (status 0, or 1 with `warning` filled).
Result<void> toolOutcome(const ProcessResult &run, const char *what, const QString &imageName, QString *warning)
{
    const QString message = toolMessage(run, imageName);
    if (run.error)
        return failure(DiskImage::Unreadable, QStringLiteral("7-Zip could not be started: ") + run.error->message());
    if (run.cancelled)
        return failure(DiskImage::Stopped, QStringLiteral("stopped"));
    if (run.stoppedByWatch)
        return failure(DiskImage::TooLarge, QStringLiteral("7-Zip was stopped while %1 the disk image: it wrote more than the image lists").arg(QLatin1String(what)));
    if (run.timedOut)
        return failure(DiskImage::Unreadable, QStringLiteral("7-Zip did not finish %1 the disk image in time").arg(QLatin1String(what)));
    if (run.exitStatus != ProcessResult::ExitStatus::NormalExit && run.signal == SIGXFSZ)
        return failure(DiskImage::TooLarge, QStringLiteral("7-Zip was stopped while %1 the disk image: it wrote a file larger than the image lists").arg(QLatin1String(what)));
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

/// What the listing allows 7-Zip to write: every item, the lengths of its files together (a link
/// it may write with another target), and the longest file.
struct Promise
{
    Usage most;
    qint64 longestFile = 0;
};

/// Checks the listing before anything is written: names, kinds, count and sizes. `members` gets
/// what the volume carries (paths below its top, without the volume's own records); `promise`
/// what 7-Zip may then write.
Result<void> checkListing(const SevenZipListing &listing, const QByteArray &volumeFolder, const ArchiveLimits &limits, qint64 imageBytes,
                          const QString &destination, QHash<QByteArray, Member> &members, Promise &promise)
{
    if (listing.malformed)
        return failure(DiskImage::UnsafeEntry, QStringLiteral("7-Zip's listing of the disk image does not read as one"));
    if (listing.members.size() > limits.maxEntries)
        return failure(DiskImage::TooLarge, QStringLiteral("The disk image holds more than %1 items").arg(limits.maxEntries));
    qint64 total = 0;
    for (const Member &member : listing.members) {
        if (member.alternateStream)
            continue;
        ++promise.most.items;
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
        if (member.sizeUnreadable || member.size.value_or(0) > limits.maxEntryBytes)
            return failure(DiskImage::TooLarge, QStringLiteral("The disk image holds a file larger than %1 bytes: %2")
                                                    .arg(limits.maxEntryBytes)
                                                    .arg(ArchiveExtractor::escapedName(member.path)));
        // A file must say how long it is; one that says nothing (or nothing at all) while the
        // image holds data for it could unpack to anything.
        const bool sizeless = !member.size || (*member.size == 0 && member.packedSize > 0 && !member.link);
        if (!member.folder && sizeless)
            return unsafe(member.path, "listed without its size");
        if (!member.folder && !member.link) {
            total += *member.size;
            promise.longestFile = qMax(promise.longestFile, *member.size);
        }
        if (!record)
            members.insert(path, member);
    }
    const qint64 bound = expansionBound(limits, imageBytes);
    promise.most.bytes = total;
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
    if (promise.most.items == 0)
        return holdsNothing();
    return {};
}

/// The volume's folder 7-Zip puts around an HFS+ volume's files (its name), when the listing has
/// one; empty otherwise.
QByteArray volumeFolderOf(const SevenZipListing &listing)
{
    if (listing.types.isEmpty() || !isChain({listing.types.last()}, Chain{"hfs", {"HFS"}}))
        return {};
    if (listing.members.isEmpty() || !listing.members.first().folder || listing.members.first().path.contains('/'))
        return {};
    const QByteArray folder = listing.members.first().path;
    for (const Member &member : listing.members)
        if (member.path != folder && !member.path.startsWith(folder + '/'))
            return {};
    return folder;
}

/// Checks the tree 7-Zip wrote at the volume's top (open as `topFd`) against the listing, and
/// leaves out the volume's own records and the links at the top that lead outside.
Result<void> checkWrittenTree(int topFd, const QString &topPath, const QHash<QByteArray, Member> &listed,
                              const ArchiveLimits &limits, qint64 imageBytes)
{
    QList<Item> items;
    switch (UnpackedTree::walk(topFd, limits.maxEntries, limits.maxDepth, items)) {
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
            // A second name of a file: its bytes could be reached, and changed, from elsewhere.
            if (item.links != 1)
                return unsafe(item.path, "hard link");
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

/// How long a run of 7-Zip over the image open as `imageFd` may take: as long as any run over a
/// user's bytes of its size.
std::chrono::milliseconds sevenZipTime(int imageFd)
{
    struct stat st{};
    return UnpackingSandbox::timeLimitFor(::fstat(imageFd, &st) == 0 ? qint64(st.st_size) : 0);
}

/// Runs 7-Zip over the image open as `imageFd`, in the folder open as `cwdFd`, as the options
/// say: as the unpacking user when there is one, never with new privileges, writing no file, or
/// within `promise` when one is given (no file longer than the longest listed, killed once the
/// folder `watchedFd` holds more than the listing).
ProcessResult runSevenZip(const QString &tool, const QStringList &arguments, int imageFd, int cwdFd, const DiskImage::Options &options,
                          const Promise *promise = nullptr, int watchedFd = -1)
{
    ProcessOptions run;
    run.environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    run.environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    run.replaceEnvironment = true;
    run.workingDirectoryFd = cwdFd;
    run.passedDescriptors = {imageFd};
    run.timeout = sevenZipTime(imageFd);
    run.cancel = options.cancel;
    // A listing writes no file at all.
    confineUnpacker(run, options.unpackAs, promise ? promise->longestFile : 0, MaxToolDescriptors);
    if (promise) {
        run.watchInterval = std::chrono::milliseconds(10);
        run.watch = UnpackedTree::watch(watchedFd, promise->most);
    }
    if (!options.unpackAs)
        return ProcessRunner::run(tool, arguments, run);
    // For root, only in the sandbox (a listing in none of its own folders: it writes nothing).
    Result<UnpackingSandbox::Launch> launch = UnpackingSandbox::prepare(tool, arguments, promise ? cwdFd : -1, run);
    if (!launch) {
        ProcessResult refused;
        refused.error = Error::platform(Error::ProcessFailed, QStringLiteral("nothing is unpacked: ") + launch.error().message());
        return refused;
    }
    ProcessResult ran = ProcessRunner::run(launch->program, launch->arguments, run);
    if (std::optional<Error> notStarted = UnpackingSandbox::startFailure(ran)) {
        ran.error = std::move(notStarted);
        return ran;
    }
    // A signal that ends 7-Zip in the sandbox comes back as bwrap's status 128 + signal.
    if (ran.exitStatus == ProcessResult::ExitStatus::NormalExit && ran.exitCode > 128 && ran.exitCode < 128 + 65) {
        ran.exitStatus = ProcessResult::ExitStatus::CrashExit;
        ran.signal = ran.exitCode - 128;
        ran.exitCode = -1;
    }
    return ran;
}

Result<void> unpackWithSevenZip(int imageFd, const QString &image, DiskImage::Format format, qint64 imageBytes, const QString &folder,
                                const DiskImage::Options &options)
{
    const QString tool = DiskImage::sevenZipProgram();
    if (tool.isEmpty())
        return failure(DiskImage::ToolMissing,
                       QStringLiteral("7-Zip is not installed (the program 7zz, Debian's package 7zip): this disk image cannot be read without it"));
    const OwnedFd folderFd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folderFd.fd < 0)
        return failure(DiskImage::WriteFailed, QStringLiteral("cannot open %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
    // The folder 7-Zip writes in lies in this one, which must be ours alone: nothing outside the
    // sandbox reaches what the unpacking user writes by a path. No process holds the unpacking
    // user when it starts, and nothing it started is left when it ends.
    std::optional<UnpackingTurn> turn;
    if (options.unpackAs) {
        struct stat st{};
        if (::fstat(folderFd.fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
            return failure(DiskImage::WriteFailed, QStringLiteral("%1 is not a private folder of ours").arg(folder));
        if (Result<void> taken = turn.emplace(*options.unpackAs).taken(); !taken)
            return failure(DiskImage::WriteFailed, taken.error().message());
    }
    const auto endUnpackersProcesses = [&]() -> Result<void> {
        if (!turn)
            return {};
        if (Result<void> ended = turn->checkEnded(); !ended)
            return failure(DiskImage::WriteFailed, ended.error().message());
        return {};
    };
    const QString imageName = QFileInfo(image).fileName();
    // The image's path is taken as it is (no wildcards), and only the files themselves are
    // written, not extended attributes as files beside them.
    const QStringList common{QStringLiteral("-sns-"), QStringLiteral("-spd"), QStringLiteral("-bsp0")};

    // What the image holds, checked before anything is written: 7-Zip opens only a volume of
    // HFS+ or APFS, in the container the image's bytes showed.
    std::optional<Chain> chain;
    SevenZipListing listing;
    QStringList refusals;
    for (const Chain &candidate : chainsFor(format, imageFd)) {
        const ProcessResult listedRun = runSevenZip(
            tool,
            QStringList{QStringLiteral("l"), QStringLiteral("-slt"), QStringLiteral("-t") + QLatin1String(candidate.switchValue)} + common
                + QStringList{QStringLiteral("--"), ImageInTool},
            imageFd, folderFd.fd, options);
        if (listedRun.error || listedRun.cancelled || listedRun.timedOut)
            return toolOutcome(listedRun, "listing", imageName, nullptr);
        QString warning;
        if (Result<void> listedOk = toolOutcome(listedRun, "listing", imageName, &warning); !listedOk) {
            refusals << listedOk.error().message();
            continue;
        }
        if (listedRun.outputTruncated)
            return failure(DiskImage::TooLarge, QStringLiteral("The disk image lists too much"));
        listing = SevenZipListing::parse(listedRun.standardOutput);
        if (!isChain(listing.types, candidate)) {
            const QString message = toolMessage(listedRun, imageName);
            refusals << QStringLiteral("7-Zip opened %1").arg(QString::fromUtf8(listing.types.join(" in ")))
                            + (message.isEmpty() ? QString() : QStringLiteral(": ") + message);
            continue;
        }
        chain = candidate;
        if (options.warning && !warning.isEmpty())
            *options.warning = warning;
        break;
    }
    if (!chain)
        return failure(DiskImage::Unreadable, QStringLiteral("The disk image holds no HFS+ or APFS volume that could be read")
                                                  + (refusals.isEmpty() ? QString() : QStringLiteral(": ") + refusals.join(QStringLiteral("; "))));
    const QByteArray volumeFolder = volumeFolderOf(listing);
    if (!volumeFolder.isEmpty() && (volumeFolder.size() > options.limits.maxPathBytes || !isSafeArchiveMemberName(volumeFolder, 1)))
        return unsafe(volumeFolder, "volume name");
    QHash<QByteArray, Member> listed;
    Promise promise;
    if (Result<void> checked = checkListing(listing, volumeFolder, options.limits, imageBytes, folder, listed, promise); !checked)
        return checked;

    // Unpacking into a folder of its own, whose name no member at the top takes.
    QSet<QByteArray> tops;
    for (auto it = listed.constBegin(); it != listed.constEnd(); ++it)
        tops.insert(topOf(it.key()));
    QByteArray unpacking = "unpacking";
    while (tops.contains(unpacking) || isVolumeRecord(unpacking))
        unpacking += '_';
    if (::mkdirat(folderFd.fd, unpacking.constData(), 0700) != 0)
        return failure(DiskImage::WriteFailed, QStringLiteral("cannot make a folder in %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
    const QString output = folder + QLatin1Char('/') + QFile::decodeName(unpacking);
    const OwnedFd outputFd(::openat(folderFd.fd, unpacking.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (outputFd.fd < 0 || (options.unpackAs && ::fchown(outputFd.fd, options.unpackAs->uid, options.unpackAs->gid) != 0))
        return failure(DiskImage::WriteFailed, QStringLiteral("cannot hand %1 to the unpacking: %2").arg(output, QString::fromLocal8Bit(std::strerror(errno))));
    const ProcessResult unpacked = runSevenZip(
        tool,
        QStringList{QStringLiteral("x"), QStringLiteral("-y"), QStringLiteral("-bso0"), QStringLiteral("-t") + QLatin1String(chain->switchValue)}
            + common + QStringList{QStringLiteral("-o."), QStringLiteral("--"), ImageInTool},
        imageFd, outputFd.fd, options, &promise, outputFd.fd);
    // Whatever came of it, everything written becomes ours to check or remove, once nothing of
    // the unpacking runs any more.
    if (Result<void> ended = endUnpackersProcesses(); !ended)
        return ended;
    QList<Item> modes;
    const std::optional<DiskImage::Identity> ours =
        options.unpackAs ? std::optional<DiskImage::Identity>(DiskImage::Identity{::geteuid(), ::getegid()}) : std::nullopt;
    if (ours)
        (void)::fchown(outputFd.fd, ours->uid, ours->gid);
    (void)UnpackedTree::walk(outputFd.fd, options.limits.maxEntries + 16, options.limits.maxDepth + 2, modes, ours);
    if (Result<void> unpackedOk = toolOutcome(unpacked, "unpacking", imageName, options.warning); !unpackedOk)
        return unpackedOk;
    // For root, 7-Zip in its sandbox cannot make a set-id or sticky bit: one there (the walk took
    // it off) was made past the sandbox, and the image is refused.
    if (options.unpackAs) {
        for (const Item &item : std::as_const(modes))
            if (item.type != S_IFLNK && (item.mode & (S_ISUID | S_ISGID | S_ISVTX)) != 0)
                return unsafe(item.path, "set-id or sticky");
    }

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
    return fd.fd < 0 ? Format::unknown : diskimage::formatAt(fd.fd);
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
    // Opened once: the bytes that decide the format are the ones read.
    const OwnedFd imageFd(::open(QFile::encodeName(image).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st{};
    if (imageFd.fd < 0 || ::fstat(imageFd.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return diskimage::failure(Unreadable, QStringLiteral("cannot open the disk image %1").arg(image));
    (void)::fcntl(imageFd.fd, F_SETFL, ::fcntl(imageFd.fd, F_GETFL) & ~O_NONBLOCK);

    Result<void> result;
    const Format format = diskimage::formatAt(imageFd.fd);
    switch (format) {
    case Format::encrypted:
        return diskimage::failure(Encrypted, QStringLiteral("This disk image is encrypted"));
    case Format::unknown:
        return diskimage::failure(Unreadable, QStringLiteral("%1 is no disk image that can be read here (UDIF, HFS+, APFS, a partitioned disk or ISO 9660)").arg(image));
    case Format::iso9660:
        // Read in this process: never with rights the unpacking is not to have.
        if (options.unpackAs)
            return diskimage::failure(Unreadable, QStringLiteral("%1 is an ISO 9660 image: only UDIF images and HFS+ or APFS volumes are read here").arg(image));
        result = diskimage::unpackWithLibarchive(image, folder, options);
        break;
    case Format::udif:
    case Format::hfs:
    case Format::apfs:
    case Format::partitioned:
        result = diskimage::unpackWithSevenZip(imageFd.fd, image, format, qint64(st.st_size), folder, options);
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
