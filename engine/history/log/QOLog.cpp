/*
 * Turns the outcome of a removal into one log document. Remove items note a path and a file
 * reference before the files are touched; when the run ends, a cached footprint of where the file
 * is now decides whether the item adds a moved entry, a removed entry or nothing. Control then
 * passes through the log manager, to which the shared front end has given its factory, and the
 * factory settles the folder, the file name and whether the document is written at all. Items must
 * therefore be built before the removal, and the run ended after it.
 */
#include "engine/history/log/QOLog.h"

#include "engine/history/log/HRAccessSaver.h"
#include "engine/files/PathsGenerator.h"
#include "platform/Bundle.h"
#include "platform/FileSystem.h"
#include "platform/Trash.h"
#include "foundation/utilities/DateExtensions.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QUrl>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcRemovalLog, "purgo.history.removallog")

} // namespace

// ---------------------------------------------------------------------------------------------
// QOLogRemoveItem

QOLogRemoveItem::QOLogRemoveItem(QString sourcePath, quint64 size)
    : m_sourcePath(std::move(sourcePath)), m_size(size),
      m_sourceReferenceUrl([this]() -> std::optional<FileReference> {
          // Reads m_sourcePath, which is already set because the class declares it before this
          // member. Moving the declarations around would make this read an unconstructed string.
          const FileReference reference = FileReference::forPath(m_sourcePath);
          return reference.identity.isValid() ? std::optional<FileReference>(reference) : std::nullopt;
      }())
{
}

const FileItemStateFootPrint &QOLogRemoveItem::fileItemStateFootPrint()
{
    // The answer is kept, so a question asked before the file is touched would still say
    // "unchanged" afterwards. That is why endLog clears the cache first.
    if (!m_fileItemStateFootPrint) {
        const std::optional<QString> trashed = m_pathInTrash ? m_pathInTrash() : std::nullopt;
        // The reported place counts only if it differs from the source path and something exists
        // there. Otherwise, for example when the Trash was emptied meanwhile, the search by
        // reference below decides.
        if (trashed && *trashed != m_sourcePath && platform::FileSystem::exists(*trashed)) {
            FileItemStateFootPrint moved;
            moved.isMoved = true;
            moved.changedFilePath = trashed;
            m_fileItemStateFootPrint = moved;
            return *m_fileItemStateFootPrint;
        }
        // Without a reference an invalid one is passed, and the lookup is null outside endLog, so
        // this call has to cope with both.
        m_fileItemStateFootPrint = FileItemStateFootPrint::initSourcePath(
            m_sourcePath, m_sourceReferenceUrl.value_or(FileReference{}), m_lookup.get());
    }
    return *m_fileItemStateFootPrint;
}

bool QOLogRemoveItem::isModified()
{
    const FileItemStateFootPrint &footprint = fileItemStateFootPrint();
    return footprint.isRemoved || footprint.isMoved;
}

void QOLogRemoveItem::clearCache()
{
    // References returned earlier by fileItemStateFootPrint point into this optional and must not
    // be used after the reset.
    m_fileItemStateFootPrint.reset();
}

void QOLogRemoveItem::writeWithLog(Log &log, const QString &groupID)
{
    LogConfigurator configurator;
    configurator.path = m_sourcePath;
    configurator.size = m_size;
    configurator.isDirectory = false;
    // This is the moment the entry is written, not the file's own modification time.
    configurator.modificationDate = QDateTime::currentDateTimeUtc();
    configurator.context = m_context;
    if (!isModified())
        return;
    // isModified has just filled the cache, so this is the same footprint and the disk is not
    // looked at twice.
    const FileItemStateFootPrint &footprint = fileItemStateFootPrint();
    if (footprint.changedFilePath) {
        // Hands over the bookmark for the new place; QOLogGroup::writeTo syncs the store once,
        // after its last item.
        HRAccessSaver::shared()->save(QUrl::fromLocalFile(*footprint.changedFilePath));
        log.inGroupWithId(groupID, footprint.changedFilePath, configurator);
    } else {
        log.inGroupWithId(groupID, configurator);
    }
}

// ---------------------------------------------------------------------------------------------
// QOLogCustomActionItem

QOLogCustomActionItem::QOLogCustomActionItem(QString type, std::optional<QString> path,
                                             const std::optional<QString> &bundleID)
    : m_type(std::move(type)), m_path(std::move(path)), m_bundleID(bundleID.value_or(QStringLiteral("-")))
{
}

// The group identifier is ignored: custom actions go into the log through a call of their own, not
// under a group.
void QOLogCustomActionItem::writeWithLog(Log &log, const QString &)
{
    CustomActionConfigurator configurator;
    configurator.type = m_type;
    configurator.path = m_path;
    configurator.bundleID = m_bundleID;
    configurator.modificationDate = QDateTime::currentDateTimeUtc();
    log.addCustomAction(configurator);
}

// ---------------------------------------------------------------------------------------------
// QOLogGroup

void QOLogGroup::add(const BaseLogItemPtr &item)
{
    if (!item)
        return;
    const QString key = item->uniqueKey();
    // The index maps a key to its position in m_items. It stays right because items are never
    // removed or reordered. Adding keys a, b, a leaves two items: the second a at position 0 and b
    // at position 1.
    if (const auto known = m_indexByKey.constFind(key); known != m_indexByKey.constEnd()) {
        m_items[*known] = item;
        return;
    }
    m_indexByKey.insert(key, m_items.size());
    m_items.append(item);
}

bool QOLogGroup::hasModifiedItems() const
{
    for (const BaseLogItemPtr &item : m_items) {
        if (item->isModified())
            return true;
    }
    return false;
}

void QOLogGroup::writeTo(const WritableLogPtr &log) const
{
    if (log) {
        for (const BaseLogItemPtr &item : m_items)
            item->writeWithLog(*log, m_identifier);
    }
    // Runs for a null log too, and after the loop, so that the bookmarks saved by all items of the
    // group are covered by one sync.
    HRAccessSaver::shared()->sync();
}

void QOLogGroup::clearCache() const
{
    for (const BaseLogItemPtr &item : m_items)
        item->clearCache();
}

// ---------------------------------------------------------------------------------------------
// QOLogRun

void QOLogRun::addGroup(const QOLogGroupPtr &group)
{
    if (!group || group->identifier().isEmpty())
        return;
    for (QOLogGroupPtr &known : m_groups) {
        // The replacement takes the old group's position, so the order of groups in the log
        // follows the first appearance of each identifier.
        if (known->identifier() == group->identifier()) {
            known = group;
            return;
        }
    }
    m_groups.append(group);
}

QList<QOLogGroupPtr> QOLogRun::groups() const
{
    return m_groups;
}

bool QOLogRun::hasRemovedItems() const
{
    // Stops at the first modified item. Footprints of the items after it are computed later, while
    // the log is written.
    for (const QOLogGroupPtr &group : m_groups) {
        if (group->hasModifiedItems())
            return true;
    }
    return false;
}

void QOLogRun::clearCache() const
{
    for (const QOLogGroupPtr &group : m_groups)
        group->clearCache();
}

void QOLogRun::removeAllGroups()
{
    m_groups.clear();
}

// ---------------------------------------------------------------------------------------------
// QOLogFactory

namespace {

/// The main program's bundle that holds `bundlePath` as one of its login items
/// ("<main>.app/Contents/Library/LoginItems/<companion>.app"); empty for any other bundle.
QString enclosingMainBundle(const QString &bundlePath)
{
    // Works on the text of the path, without checking the disk. From
    // "/Applications/Main.app/Contents/Library/LoginItems/Helper.app" the steps give
    // ".../LoginItems", ".../Library", ".../Contents" and at last "/Applications/Main.app". The
    // path must not end in a slash, or every step would be one level off.
    const QString loginItems = QFileInfo(bundlePath).absolutePath();
    const QString library = QFileInfo(loginItems).absolutePath();
    const QString contents = QFileInfo(library).absolutePath();
    if (QFileInfo(loginItems).fileName() != QLatin1String("LoginItems") || QFileInfo(library).fileName() != QLatin1String("Library")
        || QFileInfo(contents).fileName() != QLatin1String("Contents"))
        return {};
    const QString main = QFileInfo(contents).absolutePath();
    return main.endsWith(QLatin1String(".app"), Qt::CaseInsensitive) ? main : QString();
}

/// The removal-log folder of the program with `bundleIdentifier`; nothing when it has no usable
/// application folder.
std::optional<QString> logFolderOfIdentifier(const QString &bundleIdentifier)
{
    const std::optional<QString> appFolder = PathsGenerator().buildApplicationFolderPathInApplicationSupportWithBundleID(bundleIdentifier);
    if (!appFolder)
        return std::nullopt;
    return QDir(*appFolder).filePath(QOLogFactory::LogFolderName);
}

} // namespace

std::optional<QString> QOLogFactory::logFolderPath() const
{
    const platform::BundlePtr bundle = platform::Bundle::mainBundle();
    if (!bundle)
        return std::nullopt;
    // A companion writes into the main program's history, which the user opens.
    if (const QString main = enclosingMainBundle(bundle->bundlePath()); !main.isEmpty()) {
        // A companion whose main bundle cannot be opened gets no folder rather than its own, so
        // its entries never land in a separate history.
        if (const platform::BundlePtr mainBundle = platform::Bundle::atPath(main))
            return logFolderOfIdentifier(mainBundle->bundleIdentifier());
        return std::nullopt;
    }
    return logFolderOfIdentifier(bundle->bundleIdentifier());
}

QStringList QOLogFactory::formerLogFolderPaths() const
{
    const platform::BundlePtr bundle = platform::Bundle::mainBundle();
    if (!bundle)
        return {};
    // Gives the same starting point in the main program and in a companion, so both list the same
    // former folders.
    QString main = enclosingMainBundle(bundle->bundlePath());
    if (main.isEmpty())
        main = bundle->bundlePath();
    const std::optional<QString> current = logFolderPath();
    QStringList folders;
    const QDir loginItems(main + QStringLiteral("/Contents/Library/LoginItems"));
    for (const QString &companion : loginItems.entryList({QStringLiteral("*.app")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const platform::BundlePtr companionBundle = platform::Bundle::atPath(loginItems.filePath(companion));
        if (!companionBundle)
            continue;
        const std::optional<QString> folder = logFolderOfIdentifier(companionBundle->bundleIdentifier());
        // The current folder is left out because it is read anyway. The duplicate check covers
        // companions that share a bundle identifier.
        if (folder && folder != current && QFileInfo(*folder).isDir() && !folders.contains(*folder))
            folders.append(*folder);
    }
    return folders;
}

QString QOLogFactory::fileNameOfLogCreatedOnDate(const QDateTime &date)
{
    return DateExtra::dateToString(date) + QStringLiteral(".log");
}

WritableLogPtr QOLogFactory::createEmptyLog()
{
    // shared_from_this needs the factory to be owned by a shared_ptr already, as QOLog's
    // constructor arranges; a factory on the stack would throw std::bad_weak_ptr here.
    return RemoveLog::initWithDelegate(shared_from_this());
}

WriteProviderPtr QOLogFactory::generateWriteProviderForLog(const WritableLog &)
{
    // The provider gets a weak pointer, so it does not keep the factory alive.
    return std::make_shared<AtomicWriteToFileProvider>(weak_from_this());
}

JWriterPtr QOLogFactory::generateWriterForLog(const WritableLog &)
{
    return std::make_shared<WriterToJSON>();
}

JValuePtr QOLogFactory::prepareForWriteRootObject(const JObjectPtr &root, const WritableLog &)
{
    return RemoveLog::isHasChangesRootObject(root) ? root : nullptr;
}

std::optional<QString> QOLogFactory::logFolderPathForWriteProvider(const WriteToFileProvider &)
{
    std::optional<QString> folder = logFolderPath();
    if (!folder)
        qCWarning(lcRemovalLog) << "no application folder for the removal log: the log is not written";
    return folder;
}

std::optional<QString> QOLogFactory::logFileNameForObject(const JValuePtr &, const Log &ofLog, const WriteToFileProvider &)
{
    const auto *removeLog = dynamic_cast<const RemoveLog *>(&ofLog);
    const QDateTime date =
        removeLog && removeLog->creationDate().isValid() ? removeLog->creationDate() : QDateTime::currentDateTimeUtc();
    return fileNameOfLogCreatedOnDate(date);
}

// ---------------------------------------------------------------------------------------------
// QOLog

const std::shared_ptr<QOLog> &QOLog::shared()
{
    // Initialisation of a local static runs once even with several threads, so the manager has the
    // factory before any caller sees the front end. A QOLog constructed directly does not register
    // its factory.
    static const std::shared_ptr<QOLog> instance = [] {
        auto log = std::make_shared<QOLog>();
        LogManager::shared().setLogFactory(log->factory());
        return log;
    }();
    return instance;
}

QOLog::QOLog() : m_factory(std::make_shared<QOLogFactory>()) {}

std::optional<QString> QOLog::logFolderPath() const
{
    return m_factory->logFolderPath();
}

QStringList QOLog::formerLogFolderPaths() const
{
    return m_factory->formerLogFolderPaths();
}

std::optional<QString> QOLog::dockBackupsFolderPath() const
{
    const std::optional<QString> folder = logFolderPath();
    if (!folder)
        return std::nullopt;
    return QDir(*folder).filePath(QOLogFactory::DockBackupsFolderName);
}

std::optional<QString> QOLog::buildDockBackupPlistFilePath() const
{
    const std::optional<QString> folder = dockBackupsFolderPath();
    if (!folder)
        return std::nullopt;
    // The result of mkpath is not looked at: if the folder is still missing, the open below fails
    // with an error other than EEXIST and the loop ends at once.
    if (!platform::FileSystem::exists(*folder))
        QDir().mkpath(*folder);
    const QString name = DateExtra::dateToString(QDateTime::currentDateTimeUtc()) + QStringLiteral(".plist");
    // Two backups in one second must not share a file: the first log would point at the second
    // backup. The free name is taken by creating the file.
    constexpr int MaxNumber = 1000;
    for (int n = 1; n <= MaxNumber; ++n) {
        const QString path = QDir(*folder).filePath(platform::Trash::numberedName(name, n));
        // O_EXCL makes the test for a free name and the taking of it one step, so another thread
        // or process cannot get the same name in between. Mode 0600 keeps the file readable by its
        // owner alone.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST)
            return path; // the folder cannot be written; the backup will fail there as well
    }
    return QDir(*folder).filePath(name);
}

QOLogRunPtr QOLog::beginLogOfGroups(const QList<QOLogGroupPtr> &groups)
{
    auto run = std::make_shared<QOLogRun>();
    // Nothing is looked up on disk here; the run just collects the groups. Of two groups with the
    // same identifier, the later one is kept.
    std::lock_guard guard(m_lock);
    for (const QOLogGroupPtr &group : groups)
        run->addGroup(group);
    return run;
}

void QOLog::endLog(const QOLogRunPtr &run)
{
    if (!run)
        return;
    // The mutex is not recursive. Code called back from here, such as a source set with
    // setPathInTrashSource, must not begin or end a log on this thread.
    std::lock_guard guard(m_lock);
    // One folder listing per folder for the whole run: the files no longer move meanwhile.
    const auto lookup = std::make_shared<FileReferenceLookup>();
    for (const QOLogGroupPtr &group : run->m_groups) {
        for (const BaseLogItemPtr &item : group->items())
            item->useReferenceLookup(lookup);
    }
    // Has to come before hasRemovedItems: footprints cached before or during the removal would
    // otherwise decide what is logged.
    run->clearCache();
    if (run->hasRemovedItems()) {
        LogManager &manager = LogManager::shared();
        // The manager has a single current log. Holding the lock from here to endLog keeps entries
        // of two runs out of the same document.
        manager.beginLog();
        const WritableLogPtr log = manager.currentLog();
        for (const QOLogGroupPtr &group : run->m_groups)
            group->writeTo(log);
        manager.endLog();
    }
    // Callers may still hold the items. Taking the listing away makes a later question read the
    // folders afresh instead of using this run's snapshot.
    for (const QOLogGroupPtr &group : run->m_groups) {
        for (const BaseLogItemPtr &item : group->items())
            item->useReferenceLookup(nullptr);
    }
    // Ending the same run a second time finds no groups and so writes nothing.
    run->removeAllGroups();
}

} // namespace purgo
