/*
 * Turns a downloaded update file into the path of the item to install, with an unarchiver chosen
 * by file type. The factory makes the unarchiver, and the performer runs it on a serial queue and
 * passes its result to a completion. Archives are unpacked into the destination and then searched,
 * going one level into a nested ZIP. Disk images are attached, searched, copied out and detached,
 * while packages stay where they are. Both searches go through listItems, so links, hidden items
 * and the insides of bundles are never candidates. During the disk image copy a ramp on another
 * thread supplies the progress.
 */
#include "engine/updates-install/UpdateUnarchiver.h"

#include "engine/updates-install/internal/TreeCopy.h"

#include "engine/texts/UpdaterErrorLocalizable.h"
#include "platform/ArchiveExtractor.h"
#include "platform/DiskImage.h"
#include "platform/FileSystem.h"
#include "foundation/utilities/SystemUtilities.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

Q_LOGGING_CATEGORY(lcUnarchive, "purgo.updates.unarchive")

namespace purgo {

using platform::Error;
using platform::Result;

std::optional<UpdateFileType> updateFileTypeFromExtension(const QString &extension)
{
    static const QStringList archive{QStringLiteral("zip"), QStringLiteral("tar"), QStringLiteral("gz"),
                                     QStringLiteral("tgz"), QStringLiteral("xz")};
    if (archive.contains(extension))
        return UpdateFileType::archive;
    if (extension == QLatin1String("dmg"))
        return UpdateFileType::diskImage;
    if (extension == QLatin1String("pkg"))
        return UpdateFileType::package;
    return std::nullopt;
}

QString lastPathExtension(const QString &fileName)
{
    // The folder part is cut off first, so a dot in a folder name does not count: "v1.2/Tool" has
    // no extension.
    const QString name = fileName.section(QLatin1Char('/'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at index 0 marks a hidden file rather than an extension, so ".zip" gives an empty
    // string. A trailing dot, as in "Tool.", gives one too.
    return dot <= 0 ? QString() : name.mid(dot + 1);
}

namespace {

/// Items below `root`, by relative path in name order, hidden ones and links left out and bundles
/// not entered.
QStringList listItems(const QString &root)
{
    QStringList found;
    // Folders still to be read, relative to the root; the empty string stands for the root itself.
    // The walk is breadth-first, so the list needs the sort at the end to come out in path order.
    QStringList folders{QString()};
    while (!folders.isEmpty()) {
        const QString relative = folders.takeFirst();
        const QDir dir(relative.isEmpty() ? root : root + QLatin1Char('/') + relative);
        const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
        for (const QFileInfo &entry : entries) {
            if (entry.fileName().startsWith(QLatin1Char('.')) || entry.isSymLink())
                continue;
            const QString path = relative.isEmpty() ? entry.fileName() : relative + QLatin1Char('/') + entry.fileName();
            found << path;
            // A bundle is listed but not queued. An application embedded in Outer.app/Contents is
            // therefore never offered beside Outer.app.
            if (entry.isDir() && !platform::FileSystem::isPackageExtension(entry.suffix().toLower()))
                folders << path;
        }
    }
    found.sort();
    return found;
}

/// The names in `folder`, hidden ones included.
QStringList topLevelNames(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

/// Removes what is in `root` now and was not among `before` (links as links).
void removeAddedItems(const QString &root, const QStringList &before)
{
    // Compares top-level names alone: an item that was there before stays, even if the unpacking
    // wrote into it.
    for (const QString &item : topLevelNames(root)) {
        if (before.contains(item))
            continue;
        const QString path = root + QLatin1Char('/') + item;
        const QFileInfo info(path);
        if (info.isDir() && !info.isSymLink())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
}

Error zipError(int code, const QString &message)
{
    return Error(ZipUpdateUnarchiver::Domain, code, message);
}

} // namespace

Result<QString> ZipUpdateUnarchiver::unarchive(const QString &file, const QString &destination, const UnarchiveProgress &progress)
{
    // The downloaded file sets the size bound for the whole run, so its size is taken here once
    // and handed down unchanged to a nested archive.
    return unarchive(file, destination, progress, 0, QFileInfo(file).size(), 0);
}

Result<QString> ZipUpdateUnarchiver::unarchive(const QString &file, const QString &destination,
                                               const UnarchiveProgress &progress, int level, qint64 sourceBytes,
                                               qint64 written)
{
    const QString name = QFileInfo(file).fileName();
    const QString extension = lastPathExtension(name);
    // The test for the last extension covers "app.tar.gz" through "gz". An "xz" file passes only
    // as ".tar.xz"; a bare "app.xz" is refused with code 0.
    const bool known = extension == QLatin1String("zip") || extension == QLatin1String("tar") || extension == QLatin1String("gz")
                       || extension == QLatin1String("tbz") || name.endsWith(QLatin1String(".tar.gz"))
                       || name.endsWith(QLatin1String(".tgz")) || name.endsWith(QLatin1String(".tar.xz"));
    if (!known)
        return zipError(0, QStringLiteral("Unsupported archive format: ") + file);

    // A nested archive shares the bound of the file that was downloaded.
    const QStringList before = topLevelNames(destination);
    platform::ArchiveExtractor::Options options;
    options.progress = progress;
    options.sourceBytes = sourceBytes;
    options.alreadyWritten = written;
    // Filled by the extractor through the pointer in the options, so it has to outlive the call.
    // It is needed again below as the starting count of a nested archive.
    qint64 writtenHere = 0;
    options.written = &writtenHere;
    const Result<void> extracted = platform::ArchiveExtractor::extract(file, destination, options);
    if (!extracted) {
        const Error &e = extracted.error();
        // These two refusals keep codes of their own, so that a caller can tell them from an
        // ordinary unpacking failure, which becomes code 2.
        if (e.domain() == platform::ArchiveExtractor::Domain && e.code() == platform::ArchiveExtractor::UnsafeEntry)
            return zipError(4, e.message());
        if (e.domain() == platform::ArchiveExtractor::Domain && e.code() == platform::ArchiveExtractor::TooLarge)
            return zipError(5, e.message());
        // The unpacker's own reason, which the tool's exit status alone would not tell.
        qCWarning(lcUnarchive) << "unpacking failed:" << e.message();
        return zipError(2, e.message());
    }

    const QStringList items = listItems(destination);
    // The outer loop runs over the extensions, so an application anywhere wins over a package:
    // with "a.pkg" and "z/Tool.app" the result is the application. Among equals the first in path
    // order is taken. The comparison is exact in case, unlike the one for disk images.
    for (const char *wanted : {"app", "pkg"}) {
        for (const QString &item : items) {
            if (lastPathExtension(item) == QLatin1String(wanted))
                return destination + QLatin1Char('/') + item;
        }
    }
    for (const QString &item : items) {
        // At level 1 a further ZIP is skipped, which ends the recursion and leads to code 3 below.
        if (lastPathExtension(item) != QLatin1String("zip") || level >= 1)
            continue;
        // A nested archive: once, into a fresh folder of its own.
        QByteArray pattern = QFile::encodeName(destination + QStringLiteral("/nested-XXXXXX"));
        // mkdtemp writes the chosen name into the buffer, which is why the path is decoded from
        // the pattern afterwards.
        if (!::mkdtemp(pattern.data()))
            return Error::platform(Error::IoError, QStringLiteral("cannot make a folder in %1").arg(destination));
        const QString nested = QFile::decodeName(pattern);
        // The nested run starts from the total so far. If the outer archive wrote 300 MB, the
        // inner one begins counting at 300 MB and is still measured against the size of the
        // download.
        Result<QString> inner = unarchive(destination + QLatin1Char('/') + item, nested, progress, level + 1, sourceBytes,
                                          written + writtenHere);
        if (!inner && inner.error().domain() == Domain && inner.error().code() == 5) {
            // Refused as too large: the outer archive's files go too, the nested one's went.
            QDir(nested).removeRecursively();
            removeAddedItems(destination, before);
        }
        // The first nested ZIP decides the outcome, success or error; later ones are not tried.
        return inner;
    }
    return zipError(3, QStringLiteral("Did not find .app file in the directory: ") + destination);
}

QStringList DMGUpdateUnarchiver::installableItems(const QString &root, bool appleSilicon)
{
    // Each filter runs only while two or more items remain, so a lone item is kept whatever its
    // name. On Apple silicon, "Tool-arm64.app" and "Tool-x86_64.app" are reduced to the first.
    QStringList items;
    for (const QString &item : listItems(root)) {
        const QString extension = lastPathExtension(item).toLower();
        if (extension == QLatin1String("app") || extension == QLatin1String("pkg"))
            items << root + QLatin1Char('/') + item;
    }
    if (items.size() < 2)
        return items;
    const QString other = appleSilicon ? QStringLiteral("x86_64") : QStringLiteral("arm64");
    // Only the item's own name is tested, not the folders above it. If all names match, the list
    // becomes empty, and the caller reports that as code 6.
    items.removeIf([&](const QString &item) { return item.section(QLatin1Char('/'), -1).contains(other); });
    if (items.size() < 2)
        return items;
    items.removeIf([](const QString &item) {
        return item.section(QLatin1Char('/'), -1).toLower().contains(QLatin1String("rudivavevor"));
    });
    return items;
}

Result<QString> DMGUpdateUnarchiver::unarchive(const QString &file, const QString &destination, const UnarchiveProgress &progress)
{
    QString warning;
    platform::DiskImage::Options options;
    options.warning = &warning;
    const Result<QString> mounted = platform::DiskImage::attach(file, options);
    if (!mounted) {
        const Error &e = mounted.error();
        // An image that asks for a password is no damaged one: it says so.
        if (e.domain() == platform::DiskImage::Domain && e.code() == platform::DiskImage::Encrypted)
            return Error(Domain, EncryptedImage, UpdaterErrorLocalizable::diskImageIsEncrypted(), e);
        return Error(Domain, 4, QStringLiteral("hdiutil failed with code 1: ") + e.message());
    }
    if (!warning.isEmpty())
        qCWarning(lcUnarchive).noquote() << "the disk image attached with a warning:" << warning;
    const QString mountPoint = *mounted;
    if (progress)
        progress(0.2);
    const QStringList items = installableItems(mountPoint, MachineInfo::isAppleSilicon());
    // None and several are both errors, since nothing here could choose between several. The image
    // is detached before leaving.
    if (items.size() != 1) {
        platform::DiskImage::detach(mountPoint);
        return Error(Domain, 6, QStringLiteral("Failed to get .app from dmg"));
    }
    const QString target = destination + QLatin1Char('/') + items.first().section(QLatin1Char('/'), -1);
    // Started just before the copy, at the value last reported. At 0.01 every 50 ms it goes from
    // 0.2 to its ceiling of 0.95 in about 3.75 seconds and then ends by itself, even if the copy
    // is still running.
    UpdateProgressRamp ramp(0.2, progress);
    const Result<void> copied = internal::copyTree(items.first(), target);
    // The ramp must have ended before 1.0 is reported, or a late step could make the progress fall
    // back.
    ramp.stopAndWait();
    // Detached only after the copy, which reads from the mount, but before its result is checked,
    // so that a failed copy does not leave the image attached.
    platform::DiskImage::detach(mountPoint);
    if (!copied)
        return copied.error();
    if (progress)
        progress(1.0);
    return target;
}

Result<QString> PkgUpdateUnarchiver::unarchive(const QString &file, const QString &, const UnarchiveProgress &progress)
{
    // There is nothing to unpack, so the destination is ignored and the step is complete at once.
    if (progress)
        progress(1.0);
    return file;
}

std::unique_ptr<UpdateUnarchiver> UpdateUnarchiverFactory::make(UpdateFileType type)
{
    switch (type) {
    case UpdateFileType::archive:
        return std::make_unique<ZipUpdateUnarchiver>();
    case UpdateFileType::diskImage:
        return std::make_unique<DMGUpdateUnarchiver>();
    case UpdateFileType::package:
        return std::make_unique<PkgUpdateUnarchiver>();
    }
    return nullptr;
}

UpdateUnarchiverAsyncPerformer::UpdateUnarchiverAsyncPerformer(UpdateFileType type)
    : m_unarchiver(UpdateUnarchiverFactory::make(type))
{
}

void UpdateUnarchiverAsyncPerformer::unarchive(const QString &file, const QString &destination,
                                               const UnarchiveProgress &progress, const Completion &completion)
{
    // The caller is blocked until the block has run, which is what lets the lambda capture the
    // arguments by reference.
    m_queue.sync([&] {
        m_isProcessing = true;
        const Result<QString> result = m_unarchiver->unarchive(file, destination, progress);
        if (result) {
            // The flag is read after the unpacking, so stopping does not interrupt the work but
            // only silences a success. It is never reset: a stopped performer reports no later
            // success either.
            if (!m_isStopped && completion)
                completion(*result, std::nullopt);
        } else if (completion) {
            completion(std::nullopt, result.error());
        }
        // Cleared after the completion has returned, so isProcessing is still true inside it.
        m_isProcessing = false;
    });
}

// Shared by the ramp object and its task on the global queue, each holding a reference. Both flags
// are read and written under the lock.
struct UpdateProgressRamp::State
{
    std::mutex lock;
    std::condition_variable changed;
    bool stop = false;
    bool ended = false;
};

UpdateProgressRamp::UpdateProgressRamp(double start, UnarchiveProgress progress) : m_state(std::make_shared<State>())
{
    platform::DispatchQueue::global(platform::QualityOfService::UserInitiated).async([state = m_state, start, progress] {
        double value = start;
        std::unique_lock guard(state->lock);
        while (!state->stop && value < 0.95) {
            // Serves as both the timer and the stop signal: it times out after 50 ms for the next
            // step, or returns early once a stop is requested.
            state->changed.wait_for(guard, std::chrono::milliseconds(50), [&] { return state->stop; });
            if (state->stop)
                break;
            value += 0.01;
            if (progress) {
                // The callback runs without the lock, so stopAndWait can set its flag meanwhile;
                // the loop condition sees it after relocking.
                guard.unlock();
                progress(qMin(value, 0.95));
                guard.lock();
            }
        }
        state->ended = true;
        state->changed.notify_all();
    });
}

UpdateProgressRamp::~UpdateProgressRamp()
{
    stopAndWait();
}

void UpdateProgressRamp::stopAndWait()
{
    std::unique_lock guard(m_state->lock);
    m_state->stop = true;
    m_state->changed.notify_all();
    // Waits for the task to end, including a callback in progress, so it must not be called from
    // that callback. A second call, such as the destructor's after an explicit stop, returns at
    // once because the flag stays set.
    m_state->changed.wait(guard, [&] { return m_state->ended; });
}

bool UnzipperImpl::unzipFileAtPath(const QString &archivePath, const QString &destination)
{
    // An existing destination is fine, as mkpath succeeds for it.
    if (!QDir().mkpath(destination))
        return false;
    const Result<void> r = platform::ArchiveExtractor::extract(archivePath, destination);
    if (!r)
        qCWarning(lcUnarchive) << "cannot unzip" << archivePath << ":" << r.error().message();
    return r.ok();
}

} // namespace purgo
