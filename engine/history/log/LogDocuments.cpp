/*
 * Builds log documents in memory, writes them to files and holds the one being filled. Each change
 * to a document is a block queued through `modify`, so entries, root members and the final write
 * reach the root in call order without a lock. Saving asks the delegate for a provider and a
 * writer, then queues a block that prepares the root and lets the provider lend the writer a
 * destination. The file provider gathers the whole text first, then moves a finished temporary
 * file to a free name. The manager at the end guards only its own pointers with a mutex and saves
 * a log outside it.
 */
#include "engine/history/log/LogDocuments.h"

#include "platform/Bundle.h"
#include "platform/Trash.h"
#include "foundation/utilities/BundleExtensions.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcLogDocuments, "purgo.history.log")

/// Every queued change and write of every document belongs to this group.
const platform::DispatchGroup &pendingLogWork()
{
    // Created at first use and shared by all documents, so one wait covers the queues of all of
    // them.
    static const platform::DispatchGroup group;
    return group;
}

JTextValuePtr logText(const std::optional<QString> &text)
{
    return JTextValue::withText(text);
}

JTextValuePtr logText(const QString &text)
{
    return JTextValue::withText(text);
}

/// Sort numbers of the members of a file entry and of a custom-action entry.
void setRemovedEntrySortOrders(JObject &entry)
{
    // Numbers are also set for the optional members, whether or not this entry holds them.
    entry.setSortOrder(1, LogKeys::path);
    entry.setSortOrder(2, LogKeys::size);
    entry.setSortOrder(3, LogKeys::dateMod);
    entry.setSortOrder(4, LogKeys::isDirectory);
    entry.setSortOrder(5, LogKeys::context);
    entry.setSortOrder(6, LogKeys::bundleId);
}

void setMovedEntrySortOrders(JObject &entry)
{
    entry.setSortOrder(1, LogKeys::pathInTrash);
    entry.setSortOrder(2, LogKeys::originalPath);
    entry.setSortOrder(3, LogKeys::size);
    entry.setSortOrder(4, LogKeys::dateMod);
    entry.setSortOrder(5, LogKeys::isDirectory);
    entry.setSortOrder(6, LogKeys::context);
    entry.setSortOrder(7, LogKeys::bundleId);
}

void setCustomEntrySortOrders(JObject &entry)
{
    entry.setSortOrder(1, LogKeys::type);
    entry.setSortOrder(2, LogKeys::dateMod);
    entry.setSortOrder(3, LogKeys::path);
    entry.setSortOrder(4, LogKeys::errorKey);
    entry.setSortOrder(5, LogKeys::context);
    entry.setSortOrder(6, LogKeys::bundleId);
}

/// "size", "date_mod", "isDirectory" and the optional "context" and "bundle_id" of a file entry.
void fillCommonFileMembers(JObject &entry, const LogConfigurator &configurator)
{
    // Numbers and flags are stored as text: a size of 2048 becomes "2048", a directory "1" and
    // anything else "0".
    entry.setValue(logText(QString::number(configurator.size)), LogKeys::size);
    // An invalid date passes through as an absent text, while the two members below are left out
    // entirely when they have no value.
    entry.setValue(logText(Log::stringWithDate(configurator.modificationDate)), LogKeys::dateMod);
    entry.setValue(logText(configurator.isDirectory ? QStringLiteral("1") : QStringLiteral("0")), LogKeys::isDirectory);
    if (configurator.context)
        entry.setValue(logText(*configurator.context), LogKeys::context);
    if (configurator.bundleID)
        entry.setValue(logText(*configurator.bundleID), LogKeys::bundleId);
}

void fillRemoveLogRoot(const JObjectPtr &root, const QDateTime &creationDate)
{
    RemoveLog::setSortOrdersOfRootObject(root);
    root->setValue(logText(RemoveLog::appName()), LogKeys::application);
    root->setValue(logText(Log::stringWithDate(creationDate)), LogKeys::date);
    // Both containers are put in place empty. `groupWithIdentifier` gives null when "changes" is
    // not an object, and the entry would then be dropped.
    root->setValue(std::make_shared<JObject>(), LogKeys::changes);
    root->setValue(std::make_shared<JArray>(), LogKeys::customChanges);
}

/// Moves `from` to `to` unless something is at `to`; 0 or an errno value.
int moveWithoutReplacing(const QByteArray &from, const QByteArray &to)
{
    // The kernel checks the target and renames in one step, so no other process can take the name
    // between a check and the move.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // Only these two values mean that the flag or the call is not supported. Others, EEXIST among
    // them, go back to the caller, which picks its next step by them.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the no-replace rename: a hard link fails just as well on a taken name.
    if (::link(from.constData(), to.constData()) != 0)
        return errno;
    ::unlink(from.constData());
    // The data already stands under its final name here, so the move counts as done.
    return 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Log

Log::Log() : m_workQueue(WorkQueueName), m_root(std::make_shared<JObject>()) {}

Log::~Log() = default;

void Log::modify(RootBlock block)
{
    if (!block)
        return;
    // The block captures the root by shared pointer, not `this`. That lets the `RemoveLog`
    // constructor queue work before any shared pointer to the document exists.
    pendingLogWork().async(m_workQueue, [root = m_root, block = std::move(block)] { block(root); });
}

bool Log::waitForPendingWork(qint64 timeoutMs)
{
    // The group spans all documents, so a call from inside a queued block without a time limit
    // would wait for that very block.
    return pendingLogWork().wait(timeoutMs);
}

JObjectPtr Log::groupWithIdentifier(const QString &groupId, const JObjectPtr &fromRoot)
{
    if (!fromRoot)
        return nullptr;
    // Gives null both when the member is missing and when it is of another kind.
    const JObjectPtr changes = JValue::asObject(fromRoot->valueForKey(LogKeys::changes));
    if (!changes)
        return nullptr;
    bool created = false;
    JObjectPtr group = changes->objectForKey(groupId, &created);
    // Sort numbers are set only on a new group. They keep "removed" ahead of "moved to trash"
    // whichever kind of entry comes first.
    if (group && created) {
        group->setSortOrder(2, LogKeys::removed);
        group->setSortOrder(3, LogKeys::movedToTrash);
    }
    return group;
}

std::optional<QString> Log::stringWithDate(const QDateTime &date)
{
    if (!date.isValid())
        return std::nullopt;
    return dateFormatter().stringFromDate(date);
}

void Log::inGroupWithId(const QString &groupId, const LogConfigurator &fileRemovedWithConfigurator)
{
    // The configurator is copied into the block, because the caller's object may be gone when the
    // queue gets to it.
    modify([groupId, configurator = fileRemovedWithConfigurator](const JObjectPtr &root) {
        const JObjectPtr group = groupWithIdentifier(groupId, root);
        if (!group)
            return;
        const JArrayPtr removed = group->arrayForKey(LogKeys::removed);
        auto entry = std::make_shared<JObject>();
        entry->setValue(logText(configurator.path), LogKeys::path);
        fillCommonFileMembers(*entry, configurator);
        // The entry is complete before it is added to the array, so the document doesn't hold a
        // half-filled one.
        setRemovedEntrySortOrders(*entry);
        removed->addValue(entry);
    });
}

void Log::inGroupWithId(const QString &groupId, const std::optional<QString> &fileMovedToTrashWithPath,
                        const LogConfigurator &withConfigurator)
{
    modify([groupId, trashPath = fileMovedToTrashWithPath, configurator = withConfigurator](const JObjectPtr &root) {
        const JObjectPtr group = groupWithIdentifier(groupId, root);
        if (!group)
            return;
        const JArrayPtr moved = group->arrayForKey(LogKeys::movedToTrash);
        auto entry = std::make_shared<JObject>();
        // The configurator's path is where the file was before the move, hence a different key
        // than in a "removed" entry. Without a trash path the entry is still recorded, just
        // without that member.
        entry->setValue(logText(configurator.path), LogKeys::originalPath);
        if (trashPath)
            entry->setValue(logText(*trashPath), LogKeys::pathInTrash);
        fillCommonFileMembers(*entry, configurator);
        setMovedEntrySortOrders(*entry);
        moved->addValue(entry);
    });
}

void Log::addCustomAction(const CustomActionConfigurator &configurator)
{
    modify([configurator](const JObjectPtr &root) {
        const JArrayPtr customChanges = root->arrayForKey(LogKeys::customChanges);
        auto entry = std::make_shared<JObject>();
        // Type and date are set even when absent; the members below are added only when they have
        // a value.
        entry->setValue(logText(configurator.type), LogKeys::type);
        entry->setValue(logText(stringWithDate(configurator.modificationDate)), LogKeys::dateMod);
        if (configurator.path)
            entry->setValue(logText(*configurator.path), LogKeys::path);
        if (configurator.errorKey)
            entry->setValue(logText(*configurator.errorKey), LogKeys::errorKey);
        if (configurator.context)
            entry->setValue(logText(*configurator.context), LogKeys::context);
        if (configurator.bundleID)
            entry->setValue(logText(*configurator.bundleID), LogKeys::bundleId);
        setCustomEntrySortOrders(*entry);
        customChanges->addValue(entry);
    });
}

// ---------------------------------------------------------------------------------------------
// WritableLog and RemoveLog

WritableLog::WritableLog(WritableLogDelegatePtr delegate) : m_delegate(std::move(delegate)) {}

void WritableLog::save()
{
    if (!m_delegate)
        return;
    // Provider and writer are fetched on the caller's thread at the time of the call, while the
    // root is prepared later on the queue.
    const WriteProviderPtr provider = m_delegate->generateWriteProviderForLog(*this);
    const JWriterPtr writer = m_delegate->generateWriterForLog(*this);
    // Holding a shared pointer keeps the document and its delegate alive until the write has run.
    // `shared_from_this` throws when no shared pointer owns the document, so a save can't be
    // started from a constructor.
    const auto self = std::static_pointer_cast<WritableLog>(shared_from_this());
    modify([self, provider, writer](const JObjectPtr &root) {
        // Runs after the entries queued earlier, so the delegate sees them all in the root. It is
        // called even when the provider or the writer is null.
        const JValuePtr value = self->m_delegate->prepareForWriteRootObject(root, *self);
        if (!value || !provider || !writer)
            return;
        // The lambda refers to locals of this block, so a provider must call it before returning
        // and must not keep it.
        provider->provideWriteCommandForObject(value, *self,
                                               [&](const WriteCommand &write) { writer->writeValue(value, write); });
    });
}

std::shared_ptr<RemoveLog> RemoveLog::initWithDelegate(WritableLogDelegatePtr delegate, const QDateTime &creationDate)
{
    return std::make_shared<RemoveLog>(std::move(delegate), creationDate);
}

// The default date is invalid and stands for the current moment. The base class is built first, so
// queue and root exist when the body queues its block, which copies the date and doesn't refer to
// the object.
RemoveLog::RemoveLog(WritableLogDelegatePtr delegate, const QDateTime &creationDate)
    : WritableLog(std::move(delegate)),
      m_creationDate(creationDate.isValid() ? creationDate : QDateTime::currentDateTimeUtc())
{
    // Queued before any entry can be, so every entry finds "changes" and "custom_changes".
    modify([date = m_creationDate](const JObjectPtr &root) { fillRemoveLogRoot(root, date); });
}

std::optional<QString> RemoveLog::appName()
{
    const platform::BundlePtr bundle = platform::Bundle::mainBundle();
    if (!bundle)
        return std::nullopt;
    return BundleExtensions::appNameWithReleaseAndBuildNumber(*bundle);
}

void RemoveLog::setSortOrdersOfRootObject(const JObjectPtr &root)
{
    if (!root)
        return;
    root->setSortOrder(1, LogKeys::application);
    root->setSortOrder(2, LogKeys::date);
    root->setSortOrder(3, LogKeys::changes);
    root->setSortOrder(4, LogKeys::customChanges);
}

bool RemoveLog::isHasChangesRootObject(const JObjectPtr &root)
{
    if (!root)
        return false;
    // A fresh log already has both containers, so their presence proves nothing and the counts
    // decide. A group in "changes" counts even if it holds no entries.
    const JObjectPtr changes = JValue::asObject(root->valueForKey(LogKeys::changes));
    if (changes && changes->count() > 0)
        return true;
    const JArrayPtr customChanges = JValue::asArray(root->valueForKey(LogKeys::customChanges));
    return customChanges && customChanges->count() > 0;
}

// ---------------------------------------------------------------------------------------------
// Write providers

void WriteToFileProvider::provideWriteCommandForObject(const JValuePtr &value, const Log &ofLog,
                                                       const Completion &completion)
{
    // The locked pointer keeps the delegate alive through both questions below. If it is already
    // gone, nothing is written.
    const auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    const std::optional<QString> folder = delegate->logFolderPathForWriteProvider(*this);
    const std::optional<QString> name = delegate->logFileNameForObject(value, ofLog, *this);
    if (!folder || !name || folder->isEmpty() || name->isEmpty())
        return;
    // If the folder can't be made, the atomic provider meets the failure when it opens its
    // temporary file there.
    QDir().mkpath(*folder);
    _provideWriteCommandToFileAtPath(QDir(*folder).filePath(*name), completion);
}

void AtomicWriteToFileProvider::_provideWriteCommandToFileAtPath(const QString &path, const Completion &completion)
{
    if (!completion)
        return;
    QString text;
    // The writer delivers its text in pieces during this call, so the text is complete only once
    // it returns.
    completion([&text](QStringView piece) { text.append(piece); });
    // The caller gets no result: a failure shows up only as this warning, while the path actually
    // chosen is dropped.
    const auto written = writeNewFile(path, text.toUtf8());
    if (!written)
        qCWarning(lcLogDocuments) << "log not written:" << written.error().toString();
}

platform::Result<QString> AtomicWriteToFileProvider::writeNewFile(const QString &path, const QByteArray &data)
{
    const QFileInfo destination(path);
    const QString folder = destination.absolutePath();
    const QString name = destination.fileName();
    // The temporary file must be in the destination folder, since neither a rename nor a hard link
    // works across file systems.
    QTemporaryFile temporary(folder + QStringLiteral("/.XXXXXX.part"));
    if (!temporary.open())
        return platform::Error::platform(platform::Error::IoError,
                                         QStringLiteral("cannot create a file in %1: %2").arg(folder, temporary.errorString()));
    // `flush` empties Qt's buffer into the system and `fsync` forces the data to disk. Both come
    // before the move, so that a crash doesn't leave the final name on unfinished content.
    if (temporary.write(data) != data.size() || !temporary.flush() || ::fsync(temporary.handle()) != 0)
        return platform::Error::platform(platform::Error::IoError,
                                         QStringLiteral("cannot write %1: %2").arg(temporary.fileName(), temporary.errorString()));
    // On Linux Qt may open the file without a name. Asking for `fileName()` gives it one, which
    // the move needs.
    const QByteArray from = QFile::encodeName(temporary.fileName());
    constexpr int MaxNumber = 10000;
    // The data is written once and only the move is retried. If "name.ext" and "name 2.ext" are
    // taken, the first two attempts end in EEXIST and the third gives "name 3.ext".
    for (int n = 1; n <= MaxNumber; ++n) {
        const QString target = folder + QLatin1Char('/') + platform::Trash::numberedName(name, n);
        const int error = moveWithoutReplacing(from, QFile::encodeName(target));
        if (error == 0) {
            // On the other returns automatic removal stays on, so the destructor deletes the
            // temporary file.
            temporary.setAutoRemove(false);
            return target;
        }
        // Only a taken name justifies another number; a cause such as a missing permission would
        // fail again.
        if (error != EEXIST)
            return platform::Error::platform(platform::Error::IoError,
                                             QStringLiteral("cannot move the file to %1: %2")
                                                 .arg(target, QString::fromLocal8Bit(std::strerror(error))));
    }
    return platform::Error::platform(platform::Error::AlreadyExists, QStringLiteral("no free name for %1").arg(path));
}

// ---------------------------------------------------------------------------------------------
// LogManager

LogManager &LogManager::shared()
{
    static LogManager manager;
    return manager;
}

void LogManager::setLogFactory(WritableLogFactoryPtr factory)
{
    std::lock_guard guard(m_lock);
    m_factory = std::move(factory);
}

WritableLogFactoryPtr LogManager::factory() const
{
    std::lock_guard guard(m_lock);
    // Returns its own shared pointer, so the factory stays alive for the caller even if another
    // one is set meanwhile.
    return m_factory;
}

WritableLogPtr LogManager::currentLog() const
{
    std::lock_guard guard(m_lock);
    return m_currentLog;
}

void LogManager::beginLog()
{
    // The mutex is not recursive, and `currentLog`, `endLog` and `factory` each lock it
    // themselves. It is therefore taken here only for the final assignment, and the factory runs
    // without it.
    if (currentLog())
        endLog();
    const WritableLogFactoryPtr maker = factory();
    WritableLogPtr log = maker ? maker->createEmptyLog() : nullptr;
    std::lock_guard guard(m_lock);
    m_currentLog = std::move(log);
}

void LogManager::endLog()
{
    WritableLogPtr log;
    {
        // The pointer is taken out under the lock, but the save follows after its release.
        // Delegate code called by `save` can then use the manager without a deadlock.
        std::lock_guard guard(m_lock);
        log = std::move(m_currentLog);
        m_currentLog = nullptr;
    }
    if (log)
        save(log);
}

void LogManager::deleteLog()
{
    std::lock_guard guard(m_lock);
    // Only the manager's pointer is dropped. A save queued earlier holds its own and is not
    // cancelled.
    m_currentLog = nullptr;
}

void LogManager::save(const WritableLogPtr &log)
{
    // Accepts null and leaves the current log alone, so a log can be saved and still go on
    // collecting entries.
    if (log)
        log->save();
}

} // namespace purgo
