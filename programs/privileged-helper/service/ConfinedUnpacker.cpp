#include "programs/privileged-helper/service/ConfinedUnpacker.h"

#include "programs/privileged-helper/service/DescriptorTree.h"

#include "platform/AdminRunner.h"
#include "platform/OwnedFd.h"
#include "platform/UnpackedTree.h"
#include "platform/UnpackingSandbox.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtCore/QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace purgo {

using platform::Error;
using platform::OwnedFd;
using platform::Result;
using platform::UnpackedTree;

namespace {

std::mutex g_programLock;
std::optional<QString> g_programForTesting; // guarded by g_programLock

/// The descriptors the unpacker may hold at once: its output, its input, the file it writes, the
/// folders on the way and a few of its own.
constexpr int MaxDescriptors = 64;
/// The longest reply root reads.
constexpr qint64 MaxReplyBytes = 64ll * 1024 * 1024;
/// The part of the unpacker's error output kept in a message.
constexpr qsizetype MaxMessageChars = 4096;
/// The longest property list handed to the unpacker.
constexpr qint64 MaxPlistBytes = 4 * 1024 * 1024;
/// What a package's listing may write beyond the expansion itself (the applications' records).
constexpr qint64 ListingSlackBytes = 64ll * 1024 * 1024;

Error failure(Error::PlatformCode code, const QString &message)
{
    return Error::platform(code, message);
}

QString systemMessage(const QString &what)
{
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

/// Text of the unpacker's, made safe to show: UTF-8 (else nothing), bounded.
QString shown(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = QString(decoder(bytes.left(MaxMessageChars * 4))).trimmed();
    if (decoder.hasError())
        return {};
    if (text.size() > MaxMessageChars)
        text = text.left(MaxMessageChars) + QStringLiteral("…");
    return text;
}

/// The user the unpacker runs as: none unless this process is root.
Result<std::optional<platform::UnpackingUser>> unpackingUser(const ConfinedUnpacker::Run &run)
{
    if (::geteuid() != 0)
        return std::optional<platform::UnpackingUser>();
    const std::optional<platform::UnpackingUser> user = run.user ? run.user : platform::UnpackingUser::unused();
    if (!user || user->uid == 0)
        return failure(Error::NotFound, QStringLiteral("no user id is free to unpack as"));
    return user;
}

/// The size of the file open as `fd`; 0 for anything else.
qint64 sizeOf(int fd)
{
    struct stat st{};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? qint64(st.st_size) : 0;
}

/// One run of the unpacker over `inputs` (its descriptors 3, 4, ...), in the folder open as
/// `folderFd` (a run's folder, handed to it while it runs; none: an empty folder of the
/// sandbox's), writing no file longer than `maxFileBytes` and, with `most`, killed once its
/// folder holds more. As root it runs as a fresh unpacking user in the sandbox, or not at all.
/// Its reply.
Result<QByteArray> runUnpacker(const QStringList &arguments, const QList<int> &inputs, int folderFd, qint64 maxFileBytes,
                               const std::optional<UnpackedTree::Usage> &most, const ConfinedUnpacker::Run &run)
{
    const QString tool = ConfinedUnpacker::program();
    if (tool.isEmpty())
        return failure(Error::NotFound, QStringLiteral("the unpacker (purgo-unpacker beside the helper) is not installed"));
    const Result<std::optional<platform::UnpackingUser>> user = unpackingUser(run);
    if (!user)
        return user.error();
    std::optional<platform::UnpackingTurn> turn;
    if (*user) {
        if (Result<void> taken = turn.emplace(**user).taken(); !taken)
            return taken.error();
    }
    qint64 inputBytes = 0;
    for (const int input : inputs)
        inputBytes += sizeOf(input);

    platform::ProcessOptions options;
    options.environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    options.environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
    // Built with the thread sanitizer: its runtime makes a file of its own below TMPDIR as a
    // program starts (a shadow of its read-only memory), which the bound on file sizes forbids;
    // pointed at a folder where nobody can make one, it goes without.
    options.environment.insert(QStringLiteral("TMPDIR"), QStringLiteral("/proc"));
#endif
#endif
    options.replaceEnvironment = true;
    if (folderFd >= 0)
        options.workingDirectoryFd = folderFd;
    else
        options.workingDirectory = QStringLiteral("/");
    options.passedDescriptors = inputs;
    options.timeout = platform::UnpackingSandbox::timeLimitFor(inputBytes);
    options.cancel = run.cancel;
    options.maxOutputBytes = MaxReplyBytes;
    platform::confineUnpacker(options, *user, maxFileBytes, MaxDescriptors);
    if (most && folderFd >= 0) {
        options.watchInterval = std::chrono::milliseconds(10);
        options.watch = UnpackedTree::watch(folderFd, *most);
    }
    QString program = tool;
    QStringList programArguments = arguments;
    std::optional<platform::UnpackingSandbox::Launch> launch;
    if (*user) {
        Result<platform::UnpackingSandbox::Launch> prepared = platform::UnpackingSandbox::prepare(tool, arguments, folderFd, options);
        if (!prepared)
            return failure(Error::ProcessFailed, QStringLiteral("nothing is unpacked: ") + prepared.error().message());
        launch = std::move(*prepared);
        program = launch->program;
        programArguments = launch->arguments;
    }
    // The folder is the unpacker's while it runs, and ours again once nothing of it runs.
    if (folderFd >= 0 && *user && ::fchown(folderFd, (*user)->uid, (*user)->gid) != 0)
        return failure(Error::IoError, systemMessage(QStringLiteral("cannot hand a folder to the unpacker")));
    const platform::ProcessResult ran = platform::ProcessRunner::run(program, programArguments, options);
    if (turn) {
        if (Result<void> ended = turn->checkEnded(); !ended)
            return ended.error();
        if (folderFd >= 0 && (::fchown(folderFd, ::geteuid(), ::getegid()) != 0 || ::fchmod(folderFd, 0700) != 0))
            return failure(Error::IoError, systemMessage(QStringLiteral("cannot take back the unpacker's folder")));
    }

    if (launch) {
        if (const std::optional<Error> notStarted = platform::UnpackingSandbox::startFailure(ran))
            return failure(Error::ProcessFailed, QStringLiteral("nothing is unpacked: ") + notStarted->message());
    }
    const QString said = shown(ran.standardError);
    if (ran.error)
        return failure(Error::ProcessFailed, QStringLiteral("the unpacker could not be started: ") + ran.error->message());
    if (ran.cancelled)
        return failure(Error::Cancelled, QStringLiteral("stopped"));
    if (ran.stoppedByWatch)
        return failure(Error::TooLarge, QStringLiteral("the unpacker was stopped: it wrote more than it may"));
    if (ran.timedOut)
        return failure(Error::TimedOut, QStringLiteral("the unpacker did not finish in time"));
    if (ran.exitStatus != platform::ProcessResult::ExitStatus::NormalExit && ran.signal == SIGXFSZ)
        return failure(Error::TooLarge, QStringLiteral("the unpacker was stopped: it wrote a file larger than it may"));
    if (ran.exitStatus != platform::ProcessResult::ExitStatus::NormalExit)
        return failure(Error::ProcessFailed, QStringLiteral("the unpacker ended with signal %1").arg(ran.signal));
    // In the sandbox a signal that ends the unpacker comes back as bwrap's status 128 + signal.
    if (launch && ran.exitCode == 128 + SIGXFSZ)
        return failure(Error::TooLarge, QStringLiteral("the unpacker was stopped: it wrote a file larger than it may"));
    if (ran.exitCode != 0)
        return failure(Error::ProcessFailed, QStringLiteral("the unpacker failed (status %1)").arg(ran.exitCode)
                                                 + (said.isEmpty() ? QString() : QStringLiteral(": ") + said));
    if (ran.outputTruncated)
        return failure(Error::TooLarge, QStringLiteral("the unpacker's reply is too long"));
    return ran.standardOutput;
}

/// A folder for one run of the unpacker, made in `parentFd` (a private folder of ours, which the
/// unpacking user cannot enter: nothing outside the sandbox reaches the run's folder by a path
/// while it is that user's).
struct RunFolder
{
    OwnedFd fd;
    int parentFd = -1;
    QByteArray name = ".unpacking";
    /// Whatever came of the run, nothing of it stays unless it was taken over and moved up.
    ~RunFolder()
    {
        if (parentFd >= 0)
            DescriptorTree::remove(parentFd, name);
    }
    RunFolder() = default;
    RunFolder(RunFolder &&other) noexcept
        : fd(std::move(other.fd)), parentFd(std::exchange(other.parentFd, -1)), name(std::move(other.name)) {}
    RunFolder &operator=(RunFolder &&) = delete;
};

Result<RunFolder> makeRunFolder(int parentFd)
{
    RunFolder folder;
    if (::mkdirat(parentFd, folder.name.constData(), 0700) != 0)
        return failure(Error::IoError, systemMessage(QStringLiteral("cannot make the unpacker's folder")));
    folder.parentFd = parentFd;
    folder.fd = OwnedFd(::openat(parentFd, folder.name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.fd.fd < 0)
        return failure(Error::IoError, systemMessage(QStringLiteral("cannot open the unpacker's folder")));
    return folder;
}

/// Moves what the run left in its folder (taken over and checked) up into `parentFd`, or with
/// `only` those of its items alone, and removes the run's folder with whatever else it holds.
Result<void> liftRunFolder(int parentFd, RunFolder &folder, const std::optional<QSet<QByteArray>> &only = std::nullopt)
{
    QSet<QByteArray> names;
    const int listFd = ::dup(folder.fd.fd);
    DIR *dir = listFd < 0 ? nullptr : ::fdopendir(listFd);
    if (!dir) {
        if (listFd >= 0)
            ::close(listFd);
        return failure(Error::IoError, systemMessage(QStringLiteral("cannot read the unpacker's folder")));
    }
    ::rewinddir(dir);
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.insert(name);
    }
    ::closedir(dir);
    // The run's folder first takes a name none of its items has.
    QByteArray aside = folder.name;
    while (names.contains(aside))
        aside += '_';
    if (aside != folder.name) {
        if (::renameat2(parentFd, folder.name.constData(), parentFd, aside.constData(), RENAME_NOREPLACE) != 0)
            return failure(Error::IoError, systemMessage(QStringLiteral("cannot move the unpacker's folder")));
        folder.name = aside;
    }
    QList<QByteArray> sorted = names.values();
    std::sort(sorted.begin(), sorted.end());
    for (const QByteArray &name : std::as_const(sorted)) {
        if (only && !only->contains(name))
            continue;
        if (::renameat2(folder.fd.fd, name.constData(), parentFd, name.constData(), RENAME_NOREPLACE) != 0)
            return failure(Error::IoError, systemMessage(QStringLiteral("cannot move what was unpacked into place")));
    }
    folder.parentFd = -1;
    DescriptorTree::remove(parentFd, aside);
    struct stat st{};
    if (::fstatat(parentFd, aside.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return failure(Error::IoError, QStringLiteral("cannot remove the unpacker's folder"));
    return {};
}

/// The one record a reply of a single answer holds.
std::optional<QList<QByteArray>> onlyRecord(const QByteArray &reply)
{
    const std::optional<QList<QList<QByteArray>>> records = UnpackerReply::records(reply);
    if (!records || records->size() != 1)
        return std::nullopt;
    return records->first();
}

Error malformedReply()
{
    return failure(Error::InvalidData, QStringLiteral("the unpacker's reply reads as none"));
}

/// A refusal of the unpacker's ("refused", a code of `ArchiveExtractor`'s and its message).
Error archiveRefusal(const QList<QByteArray> &record, const QString &archiveName)
{
    bool number = false;
    const int code = record.value(1).toInt(&number);
    const QString message = shown(record.value(2)).replace(platform::ArchiveExtractor::descriptorPath(3), archiveName);
    return Error(platform::ArchiveExtractor::Domain, number ? code : int(platform::ArchiveExtractor::Unreadable),
                 message.isEmpty() ? QStringLiteral("the archive cannot be unpacked") : message);
}

/// Opens `folder`, a private folder of ours, to hand to the unpacker.
Result<int> openPrivateFolder(const QString &folder)
{
    OwnedFd fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st{};
    if (fd.fd < 0 || ::fstat(fd.fd, &st) != 0)
        return failure(Error::IoError, systemMessage(QStringLiteral("cannot open ") + folder));
    if (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
        return failure(Error::PermissionDenied, folder + QStringLiteral(" is not a private folder of ours"));
    return std::exchange(fd.fd, -1);
}

/// The watch's bound for what the unpacker may write under `limits`.
UnpackedTree::Usage bound(const platform::ArchiveLimits &limits, qint64 slack = 0)
{
    return UnpackedTree::Usage{limits.maxEntries + 1000, limits.maxTotalBytes + slack};
}

/// The longest file the unpacker may write under `limits`: none past the whole bound.
qint64 longestFile(const platform::ArchiveLimits &limits)
{
    return qMin(limits.maxEntryBytes, limits.maxTotalBytes);
}

/// `limits` with the total held to the expansion bound for the input open as `fd`: the bound the
/// unpacker keeps holds while it runs, whatever it does.
platform::ArchiveLimits withinExpansion(platform::ArchiveLimits limits, int fd)
{
    struct stat st{};
    if (limits.maxExpansion > 0 && ::fstat(fd, &st) == 0) {
        const double expansion = qMax(double(limits.minExpansionBytes), limits.maxExpansion * double(qMax<qint64>(0, st.st_size)));
        limits.maxTotalBytes = qMin(limits.maxTotalBytes, qint64(qMin(expansion, 9.0e18)));
    }
    return limits;
}

/// `name` below `parentFd`, when it is a file of its kind root may hand over: regular, within the
/// size. Opened without following a link; -1 with `unreadable` set when something else is there,
/// -1 alone when nothing is.
int openRecordFile(int parentFd, const char *name, bool &unreadable)
{
    OwnedFd fd(::openat(parentFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st{};
    if (fd.fd < 0) {
        unreadable = errno != ENOENT;
        return -1;
    }
    if (::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > MaxPlistBytes) {
        unreadable = true;
        return -1;
    }
    return std::exchange(fd.fd, -1);
}

/// The folder `name` below `parentFd`, opened without following a link; -1 with `unreadable`
/// set when something else is there, -1 alone when nothing is.
int openRecordFolder(int parentFd, const char *name, bool &unreadable)
{
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        unreadable = errno != ENOENT;
    return fd;
}

/// The two records of a bundle, opened through descriptors.
struct BundleFiles
{
    OwnedFd info;
    OwnedFd record;
    /// A signing record is there but cannot be handed over.
    bool recordUnreadable = false;
};

BundleFiles openBundleFiles(int bundleFd)
{
    BundleFiles files;
    bool contentsOdd = false;
    const OwnedFd contents(openRecordFolder(bundleFd, "Contents", contentsOdd));
    bool infoOdd = false;
    if (contents.fd >= 0)
        files.info = OwnedFd(openRecordFile(contents.fd, "Info.plist", infoOdd));
    // The record lies in "Contents" when the bundle has one, else at its top.
    if (contentsOdd) {
        files.recordUnreadable = true;
        return files;
    }
    const OwnedFd signing(openRecordFolder(contents.fd >= 0 ? contents.fd : bundleFd, "_CodeSignature", files.recordUnreadable));
    if (signing.fd >= 0)
        files.record = OwnedFd(openRecordFile(signing.fd, "SigningInfo.plist", files.recordUnreadable));
    return files;
}

} // namespace

QString ConfinedUnpacker::program()
{
    QString candidate;
    {
        std::lock_guard guard(g_programLock);
        if (g_programForTesting)
            candidate = *g_programForTesting;
    }
    if (candidate.isEmpty())
        candidate = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath() + QStringLiteral("/purgo-unpacker");
    const Result<QString> trusted = platform::AdminRunner::trustedPath(candidate, ::geteuid());
    if (!trusted || !QFileInfo(*trusted).isExecutable())
        return {};
    return *trusted;
}

void ConfinedUnpacker::setProgramForTesting(const QString &path)
{
    std::lock_guard guard(g_programLock);
    g_programForTesting = path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}

Result<qint64> ConfinedUnpacker::unpackArchive(int archiveFd, const QString &archiveName, const QString &folder,
                                               const platform::ArchiveLimits &asked, const Run &run)
{
    const platform::ArchiveLimits limits = withinExpansion(asked, archiveFd);
    const Result<int> opened = openPrivateFolder(folder);
    if (!opened)
        return opened.error();
    const OwnedFd folderFd(*opened);
    Result<RunFolder> runFolder = makeRunFolder(folderFd.fd);
    if (!runFolder)
        return runFolder.error();
    // The unpacker keeps the bounds asked (its own expansion bound among them); this process holds
    // it to them while it runs, whatever it does.
    const Result<QByteArray> reply = runUnpacker({QStringLiteral("archive"), QString::number(asked.maxTotalBytes)}, {archiveFd},
                                                 runFolder->fd.fd, longestFile(limits), bound(limits), run);
    if (!reply)
        return reply.error();
    const std::optional<QList<QByteArray>> answer = onlyRecord(*reply);
    if (answer && answer->first() == "refused" && answer->size() == 3)
        return archiveRefusal(*answer, archiveName);
    if (!answer || answer->first() != "written" || answer->size() != 2)
        return malformedReply();
    // What it says it wrote counts for nothing: the tree is what it is.
    const Result<qint64> taken = UnpackedTree::takeOver(runFolder->fd.fd, platform::UnpackingUser{::geteuid(), ::getegid()}, limits);
    if (!taken)
        return taken.error();
    if (Result<void> lifted = liftRunFolder(folderFd.fd, *runFolder); !lifted)
        return lifted.error();
    return *taken;
}

Result<QList<BundleRecords>> ConfinedUnpacker::readBundles(const QList<int> &bundleFds, const Run &run)
{
    std::vector<BundleFiles> files;
    QList<int> inputs;
    QList<int> infoIndex;
    QList<int> recordIndex;
    for (const int bundleFd : bundleFds) {
        files.push_back(openBundleFiles(bundleFd));
        const BundleFiles &opened = files.back();
        infoIndex << (opened.info.fd >= 0 ? int(inputs.size()) : -1);
        if (opened.info.fd >= 0)
            inputs << opened.info.fd;
        recordIndex << (opened.record.fd >= 0 ? int(inputs.size()) : -1);
        if (opened.record.fd >= 0)
            inputs << opened.record.fd;
    }
    QHash<QByteArray, UnpackerReply::PlistFacts> facts;
    if (!inputs.isEmpty()) {
        const Result<QByteArray> reply =
            runUnpacker(QStringList{QStringLiteral("plists"), QString::number(inputs.size())} + BundleRecords::keys(), inputs, -1, 0,
                        std::nullopt, run);
        if (!reply)
            return reply.error();
        const std::optional<QList<QList<QByteArray>>> records = UnpackerReply::records(*reply);
        const std::optional<QHash<QByteArray, UnpackerReply::PlistFacts>> read = records ? UnpackerReply::plistFacts(*records) : std::nullopt;
        if (!read)
            return malformedReply();
        facts = *read;
    }
    QList<BundleRecords> out;
    for (size_t i = 0; i < files.size(); ++i) {
        const auto info = infoIndex[i] < 0 ? facts.cend() : facts.constFind(QByteArray::number(infoIndex[i]));
        const auto record = recordIndex[i] < 0 ? facts.cend() : facts.constFind(QByteArray::number(recordIndex[i]));
        out << BundleRecords::from(info == facts.cend() ? nullptr : &*info, record == facts.cend() ? nullptr : &*record,
                                   recordIndex[i] >= 0 || files[i].recordUnreadable);
    }
    return out;
}

Result<PackageListing> ConfinedUnpacker::listPackage(int packageFd, const QString &identifier, qint64 maxBytes,
                                                     const QString &scratchParent, const Run &run)
{
    const OwnedFd parent(::open(QFile::encodeName(scratchParent).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (parent.fd < 0)
        return failure(Error::IoError, systemMessage(QStringLiteral("cannot open ") + scratchParent));
    const QByteArray name = "listing";
    if (::mkdirat(parent.fd, name.constData(), 0700) != 0)
        return failure(Error::IoError, systemMessage(QStringLiteral("cannot make a scratch folder")));
    const OwnedFd folder(::openat(parent.fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.fd < 0)
        return failure(Error::IoError, systemMessage(QStringLiteral("cannot open a scratch folder")));
    platform::ArchiveLimits asked;
    asked.maxTotalBytes = qMax<qint64>(0, maxBytes);
    const platform::ArchiveLimits limits = withinExpansion(asked, packageFd);
    Result<RunFolder> runFolder = makeRunFolder(folder.fd);
    if (!runFolder) {
        DescriptorTree::remove(parent.fd, name);
        return runFolder.error();
    }
    const Result<QByteArray> reply = runUnpacker({QStringLiteral("package-listing"), identifier, QString::number(asked.maxTotalBytes)},
                                                 {packageFd}, runFolder->fd.fd, longestFile(limits) + ListingSlackBytes,
                                                 bound(limits, ListingSlackBytes), run);
    // Nothing of it is kept: the listing is all root reads.
    DescriptorTree::remove(parent.fd, name);
    if (!reply)
        return reply.error();
    std::optional<PackageListing> listing = PackageListing::fromReply(*reply);
    if (!listing)
        return malformedReply();
    return std::move(*listing);
}

Result<PackageListing> ConfinedUnpacker::unpackPackage(int packageFd, const QString &folder, const platform::ArchiveLimits &asked,
                                                       const Run &run)
{
    const platform::ArchiveLimits limits = withinExpansion(asked, packageFd);
    const Result<int> opened = openPrivateFolder(folder);
    if (!opened)
        return opened.error();
    const OwnedFd folderFd(*opened);
    Result<RunFolder> runFolder = makeRunFolder(folderFd.fd);
    if (!runFolder)
        return runFolder.error();
    const Result<QByteArray> reply = runUnpacker({QStringLiteral("package-unpack"), QString::number(asked.maxTotalBytes)}, {packageFd},
                                                 runFolder->fd.fd, longestFile(limits), bound(limits), run);
    if (!reply)
        return reply.error();
    std::optional<PackageListing> listing = PackageListing::fromReply(*reply);
    if (!listing)
        return malformedReply();
    qint64 total = 0;
    QSet<QByteArray> trees;
    for (const PackageListing::Component &component : std::as_const(listing->components)) {
        if (!component.payload)
            continue;
        const QByteArray treeName = QFile::encodeName(component.tree);
        if (treeName.isEmpty() || treeName.contains('/') || treeName == "." || treeName == ".." || trees.contains(treeName))
            return malformedReply();
        trees.insert(treeName);
        const OwnedFd tree(::openat(runFolder->fd.fd, treeName.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (tree.fd < 0)
            return failure(Error::InvalidData, QStringLiteral("the unpacker left no folder for a payload"));
        platform::ArchiveLimits left = limits;
        left.maxTotalBytes = limits.maxTotalBytes - total;
        const Result<qint64> taken = UnpackedTree::takeOver(tree.fd, platform::UnpackingUser{::geteuid(), ::getegid()}, left);
        if (!taken)
            return taken.error();
        total += *taken;
    }
    // Only the payloads' trees stay; the rest of what the unpacker wrote is of no use.
    if (Result<void> lifted = liftRunFolder(folderFd.fd, *runFolder, trees); !lifted)
        return lifted.error();
    return std::move(*listing);
}

Result<void> ConfinedUnpacker::expandTableOfContents(int packageFd, const QString &folder, const Run &run)
{
    const Result<int> opened = openPrivateFolder(folder);
    if (!opened)
        return opened.error();
    const OwnedFd folderFd(*opened);
    platform::ArchiveLimits limits;
    limits.maxTotalBytes = 64ll * 1024 * 1024;
    limits.maxEntries = 10000;
    Result<RunFolder> runFolder = makeRunFolder(folderFd.fd);
    if (!runFolder)
        return runFolder.error();
    const Result<QByteArray> reply =
        runUnpacker({QStringLiteral("table-of-contents")}, {packageFd}, runFolder->fd.fd, limits.maxTotalBytes, bound(limits), run);
    if (!reply)
        return reply.error();
    const std::optional<QList<QByteArray>> answer = onlyRecord(*reply);
    if (answer && answer->first() == "refused" && answer->size() == 2)
        return failure(Error::InvalidData, shown(answer->at(1)));
    if (!answer || answer->first() != "expanded")
        return malformedReply();
    const Result<qint64> taken = UnpackedTree::takeOver(runFolder->fd.fd, platform::UnpackingUser{::geteuid(), ::getegid()}, limits);
    if (!taken)
        return taken.error();
    return liftRunFolder(folderFd.fd, *runFolder);
}

} // namespace purgo
