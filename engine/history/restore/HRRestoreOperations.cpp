/*
 * Brings removed files back from the Trash in a chain: check the sources, make destination
 * folders, move the items, put back entries in shared documents, load daemons, report. Each
 * manager runs its steps on its own serial queue, and completions hop back onto that queue before
 * the next step. The folder and move stages first work in this process and hand only their
 * failures to a script. The in-process stages share one path guard, while each script stage makes
 * a new one. Outcomes travel in the status of the log items, next to a count of failures.
 */
#include "engine/history/restore/HRRestoreOperations.h"

#include "engine/removal-engine/SharedDocumentEdits.h"

#include "platform/FileSystem.h"

#include "platform/SystemRoot.h"
#include "platform/Trash.h"
#include "engine/removal-tasks/BashTask.h"
#include "engine/removal-tasks/CustomBashScript.h"
#include "engine/removal-tasks/ScriptObjects.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <algorithm>
#include <utility>
#include <vector>

#include <cerrno>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcRestore, "purgo.history.restore")

std::mutex &restoreRunnerLock()
{
    // One mutex guards both the installed runner and the installed plain move.
    static std::mutex lock;
    return lock;
}

HRRestoreTasks::Runner &installedRestoreRunner()
{
    static HRRestoreTasks::Runner runner;
    return runner;
}

HRRestoreTasks::PlainMove &installedPlainMove()
{
    static HRRestoreTasks::PlainMove move;
    return move;
}

QString localPath(const QUrl &url)
{
    // A URL that is not local becomes an empty path, which the guard refuses and the existence
    // check takes as missing.
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

/// lstat: a link is the item itself.
bool itemExists(const QString &path)
{
    // A link whose target is gone still counts as present, since the link is what would be moved.
    struct stat st {};
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

/// An absolute path without ".", ".." or doubled separators (and not "/" itself).
bool isCleanAbsolute(const QString &path)
{
    // "/a/b" passes, while "/a//b", "/a/../b" and "/a/b/" differ from their cleaned form and fail.
    // The guard's other tests cut and compare paths as text and rely on this.
    return path.size() > 1 && path.startsWith(QLatin1Char('/')) && QDir::cleanPath(path) == path;
}

/// From this many items of one folder on, the folder's listing answers whether they exist: a
/// few bulk reads instead of one `lstat` each.
constexpr qsizetype kListedFolderItems = 64;

/// The names in a folder, or nothing when it cannot be listed or searched (then each item is
/// asked on its own, as `lstat` would answer).
std::optional<QSet<QByteArray>> namesInFolder(const QByteArray &folder)
{
    // An entry listed in a folder that cannot be searched still fails `lstat`.
    if (::faccessat(AT_FDCWD, folder.constData(), X_OK, AT_EACCESS) != 0)
        return std::nullopt;
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return std::nullopt;
    QSet<QByteArray> names;
    // `readdir` returns null both at the end and on an error, and only an error sets `errno`, so
    // it is cleared before the loop and read before `closedir` can change it. A listing that broke
    // off must not be used: names it lacks would pass for missing items.
    errno = 0;
    while (const dirent *entry = ::readdir(dir))
        names.insert(QByteArray(entry->d_name));
    const bool failed = errno != 0;
    ::closedir(dir);
    if (failed)
        return std::nullopt;
    return names;
}

/// Whether one of the path's components is ".Trash" or ".Trashes" (one pass, no allocation).
bool liesInATrash(QStringView path)
{
    qsizetype start = 0;
    // The loop runs one step past the last character, so the last component is tested like one
    // followed by a slash. In "/a/.Trash" the parts are cut at 0, 2 and 9, and the last one,
    // ".Trash", matches. A name such as ".Trashed" does not match, as whole components are
    // compared.
    for (qsizetype i = 0; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != u'/')
            continue;
        const QStringView part = path.mid(start, i - start);
        if (part == QLatin1String(".Trash") || part == QLatin1String(".Trashes"))
            return true;
        start = i + 1;
    }
    return false;
}

QString canonicalFolder(const QString &folder)
{
    // Empty when the folder does not exist, so callers must not take two empty results for the
    // same folder.
    return QFileInfo(folder).canonicalFilePath();
}

int destinationDepth(const HRRemovalLogPtr &item)
{
    // Counts slashes: "/a/b" has depth 2 and "/a/b/c" depth 3, so a folder is always less deep
    // than what lies in it.
    return int(localPath(item->destURL()).count(QLatin1Char('/')));
}

QStringList destinationPaths(const QList<HRRemovalLogPtr> &items)
{
    QStringList paths;
    for (const HRRemovalLogPtr &item : items)
        paths << localPath(item->destURL());
    return paths;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// HRRestoreTasks

void HRRestoreTasks::run(const BashScriptPtr &script, Completion completion)
{
    Runner runner;
    {
        // The runner is copied under the lock and called after it is released. A runner that
        // itself starts a task or installs another runner would otherwise block on the same mutex.
        std::lock_guard guard(restoreRunnerLock());
        runner = installedRestoreRunner();
    }
    if (runner) {
        runner(script, std::move(completion));
        return;
    }
    BashTaskFactory factory(script);
    factory.completion = std::move(completion);
    factory.start();
}

void HRRestoreTasks::setRunnerForTesting(Runner runner)
{
    std::lock_guard guard(restoreRunnerLock());
    installedRestoreRunner() = std::move(runner);
}

platform::Result<void> HRRestoreTasks::movePlainly(const QString &trashedPath, const QString &originalPath)
{
    PlainMove move;
    {
        std::lock_guard guard(restoreRunnerLock());
        move = installedPlainMove();
    }
    // `Trash::restore` does the move unless a replacement is installed. As with the runner, the
    // call is made outside the lock.
    return move ? move(trashedPath, originalPath) : platform::Trash::restore(trashedPath, originalPath);
}

void HRRestoreTasks::setPlainMoveForTesting(PlainMove move)
{
    std::lock_guard guard(restoreRunnerLock());
    installedPlainMove() = std::move(move);
}

// ---------------------------------------------------------------------------------------------
// HRRestorePathGuard

QString HRRestorePathGuard::parentFolder(const QString &path)
{
    // "/a/b" gives "/a". Both "/a" and a name without a slash give "/", so the result is never
    // empty.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

std::optional<QString> HRRestorePathGuard::trashFolderRefusal(const QString &folder, const QString &item)
{
    {
        // The cache has two layers of "nothing": no entry means the folder was not examined yet,
        // an entry holding no text means it was examined and accepted. The lock is not held during
        // the file system calls, so two threads may both examine a folder, and the later insert
        // stands.
        std::lock_guard guard(m_lock);
        const auto it = m_trashFolders.constFind(folder);
        if (it != m_trashFolders.constEnd())
            return *it;
    }
    std::optional<QString> refusal;
    struct stat st {};
    // `lstat` does not follow links, so a symbolic link in the place of a Trash folder is refused
    // here as "no folder".
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        refusal = QStringLiteral("%1 is no folder").arg(folder);
    } else if (st.st_uid != ::geteuid()) {
        refusal = QStringLiteral("%1 belongs to another user").arg(folder);
    } else {
        // This user's Trash folders: the home's, and the one of the item's own volume.
        const QString canonical = canonicalFolder(folder);
        QStringList trashes{platform::SystemRoot::home() + QStringLiteral("/.Trash")};
        if (const platform::Result<QString> own = platform::Trash::trashFolderFor(item, false))
            trashes << *own;
        // The folders are compared by canonical path, so a different spelling of the same folder
        // still matches. The test for an empty path comes first because a folder that cannot be
        // resolved gives an empty one, which would equal that of a missing Trash.
        const bool isTrash = !canonical.isEmpty() && std::any_of(trashes.cbegin(), trashes.cend(), [&](const QString &trash) {
            return canonicalFolder(trash) == canonical;
        });
        if (!isTrash)
            refusal = QStringLiteral("%1 is not one of this user's Trash folders").arg(folder);
    }
    std::lock_guard guard(m_lock);
    m_trashFolders.insert(folder, refusal);
    return refusal;
}

std::optional<QString> HRRestorePathGuard::parentChainRefusal(const QString &folder)
{
    {
        std::lock_guard guard(m_lock);
        const auto it = m_parentChains.constFind(folder);
        if (it != m_parentChains.constEnd())
            return *it;
    }
    // Below the home when the folder lies there, else below the root.
    const QString home = platform::SystemRoot::home();
    const QString root = platform::SystemRoot::root();
    // Only components below the base are examined; links in the path to the home or the root
    // itself are not held against an item. With the home "/Users/u", the folder "/Users/u/Docs/x"
    // is tested as "/Users/u/Docs" and then "/Users/u/Docs/x".
    const QString base = platform::SystemRoot::isInside(folder, home) ? home : root;
    std::optional<QString> refusal;
    // Cuts off the base and the slash after it. The base "/" is its own slash, so just one
    // character goes, and `current` starts empty to avoid a leading "//".
    const QStringList parts = QStringView(folder).mid(base == QLatin1String("/") ? 1 : base.size() + 1).toString().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = base == QLatin1String("/") ? QString() : base;
    for (const QString &part : parts) {
        current += QLatin1Char('/') + part;
        struct stat st {};
        if (::lstat(QFile::encodeName(current).constData(), &st) != 0)
            break; // nothing exists below a missing folder
        // A link among the parents would send the item to another place than the one its log
        // names. Missing folders are no reason to refuse, since they can be made later.
        if (S_ISLNK(st.st_mode)) {
            refusal = QStringLiteral("%1 is a symbolic link").arg(current);
            break;
        }
    }
    std::lock_guard guard(m_lock);
    m_parentChains.insert(folder, refusal);
    return refusal;
}

std::optional<QString> HRRestorePathGuard::refusal(const HRRemovalLog &item)
{
    const QString source = localPath(item.sourceURL());
    const QString dest = localPath(item.destURL());
    // The order matters: the tests on the text of the paths come first, and the file system is
    // asked only about paths that passed them. The first reason found is the one returned.
    if (!isCleanAbsolute(source))
        return QStringLiteral("the Trash path \"%1\" is not a clean absolute path").arg(source);
    if (!isCleanAbsolute(dest))
        return QStringLiteral("the destination \"%1\" is not a clean absolute path").arg(dest);
    const QString root = platform::SystemRoot::root();
    const QString home = platform::SystemRoot::home();
    // Strictly inside: neither the root nor the home folder itself can be a destination.
    if (!platform::SystemRoot::isStrictlyInside(dest, root) && !platform::SystemRoot::isStrictlyInside(dest, home))
        return QStringLiteral("the destination %1 lies outside the root and the home folder").arg(dest);
    if (liesInATrash(dest))
        return QStringLiteral("the destination %1 lies in a Trash").arg(dest);
    if (std::optional<QString> trash = trashFolderRefusal(parentFolder(source), source))
        return trash;
    return parentChainRefusal(parentFolder(dest));
}

bool HRRestorePathGuard::admit(const HRRemovalLog &item)
{
    std::optional<QString> why;
    bool known = false;
    {
        std::lock_guard guard(m_lock);
        // Answers are kept by the address of the log item, so the items must outlive the guard.
        // The restore manager holds its item list next to the guard for the whole restore.
        const auto it = m_items.constFind(&item);
        if (it != m_items.constEnd()) {
            why = *it;
            known = true;
        }
    }
    // An item is examined once per guard. Changes on disk after that are not noticed by the same
    // guard, so code that needs a current answer has to make a new one.
    if (!known) {
        why = refusal(item);
        std::lock_guard guard(m_lock);
        m_items.insert(&item, why);
    }
    if (!why)
        return true;
    // Reached for a remembered refusal too, so each call with a refused item writes the warning
    // and sets the status again.
    qCWarning(lcRestore).noquote() << "not restored:" << *why;
    const_cast<HRRemovalLog &>(item).updateStatus(
        HRRemovalLogStatus::restorationNotAvailable(HRRestorationNotAvailableReason::permissionDenied));
    return false;
}

QList<HRRemovalLogPtr> HRRestorePathGuard::admitted(const QList<HRRemovalLogPtr> &items)
{
    // Keeps the order of the items. Null entries are dropped without a trace, so whatever comes
    // after this may dereference each item.
    QList<HRRemovalLogPtr> passed;
    for (const HRRemovalLogPtr &item : items) {
        if (item && admit(*item))
            passed.append(item);
    }
    return passed;
}

// ---------------------------------------------------------------------------------------------
// HRSourceExistanceCheckerImpl

QList<HRRemovalLogPtr> HRSourceExistanceCheckerImpl::checkSources(const QList<HRRemovalLogPtr> &of)
{
    // Items mostly come back from one Trash folder: where many share a folder, its listing is
    // read once. Only clean absolute paths are answered that way (their last component is the
    // name the folder lists); any other path, or a folder that cannot be listed, is asked with
    // `lstat`.
    std::vector<QString> paths;
    // One path per item, with an empty one for a null entry, so that `paths` and `of` share their
    // indexes in the last loop.
    paths.reserve(std::size_t(of.size()));
    QHash<QString, qsizetype> perFolder;
    for (const HRRemovalLogPtr &item : of) {
        paths.push_back(item ? localPath(item->sourceURL()) : QString());
        if (isCleanAbsolute(paths.back()))
            ++perFolder[HRRestorePathGuard::parentFolder(paths.back())];
    }
    QHash<QString, std::optional<QSet<QByteArray>>> listings;
    // With 64 items in one folder, the folder is listed once; with 63, each item gets its own
    // `lstat`. A listing that failed is stored as an empty optional, and the lookup then falls
    // through to `lstat`.
    for (auto it = perFolder.cbegin(); it != perFolder.cend(); ++it) {
        if (it.value() >= kListedFolderItems)
            listings.insert(it.key(), namesInFolder(QFile::encodeName(it.key())));
    }
    // For "/t/a.txt" the listing of "/t" is searched for "a.txt", encoded as bytes like the names
    // that `readdir` gave.
    const auto exists = [&listings](const QString &path) {
        if (!listings.isEmpty() && isCleanAbsolute(path)) {
            const auto listing = listings.constFind(HRRestorePathGuard::parentFolder(path));
            if (listing != listings.constEnd() && listing->has_value())
                return (*listing)->contains(QFile::encodeName(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1)));
        }
        return itemExists(path);
    };

    // Items found keep their status and order. Missing ones are marked here and left out, so no
    // later stage sees them.
    QList<HRRemovalLogPtr> present;
    for (qsizetype i = 0; i < of.size(); ++i) {
        const HRRemovalLogPtr &item = of.at(i);
        if (!item)
            continue;
        if (exists(paths[std::size_t(i)]))
            present.append(item);
        else
            item->updateStatus(HRRemovalLogStatus::restorationNotAvailable(HRRestorationNotAvailableReason::sourceNotAvailable));
    }
    return present;
}

// ---------------------------------------------------------------------------------------------
// Destination folders

HRDestinationRestorerOperationImpl::HRDestinationRestorerOperationImpl(QList<HRRemovalLogPtr> items, QList<HRRemovalLogPtr> allItems,
                                                                       HRRestorePathGuardPtr guard)
    : m_items(std::move(items)), m_allItems(std::move(allItems)), m_guard(std::move(guard))
{
}

bool HRDestinationRestorerOperationImpl::isBroughtBack(const QString &folder, const QList<HRRemovalLogPtr> &items)
{
    // A folder that lies in another item's destination comes back with that item. Making it early
    // would occupy that destination, and the move would fail as already existing. With "/a/App"
    // and "/a/App/sub/x" to restore, "/a/App/sub" is not made.
    return std::any_of(items.cbegin(), items.cend(), [&folder](const HRRemovalLogPtr &item) {
        return item && platform::SystemRoot::isInside(folder, localPath(item->destURL()));
    });
}

void HRDestinationRestorerOperationImpl::start(Completion completion)
{
    QHash<QString, bool> failedFolders; // folder → whether making it failed; present ones are in it too
    // Works through the items in the calling thread, so the completion runs before `start`
    // returns. Refused items are skipped without being listed as errors, which keeps them away
    // from the script stage.
    for (const HRRemovalLogPtr &item : m_items) {
        if (!m_guard->admit(*item))
            continue;
        const QString folder = HRRestorePathGuard::parentFolder(localPath(item->destURL()));
        // Further items of a folder share the outcome of the first, so `mkpath` is tried once per
        // folder, yet each item of a failed folder is listed.
        if (const auto known = failedFolders.constFind(folder); known != failedFolders.constEnd()) {
            if (*known)
                m_itemsWithError.append(item);
            continue;
        }
        bool failed = false;
        if (!itemExists(folder) && !isBroughtBack(folder, m_allItems))
            failed = !QDir().mkpath(folder);
        failedFolders.insert(folder, failed);
        if (failed)
            m_itemsWithError.append(item);
    }
    if (completion)
        completion();
}

void HRDestinationRestorerOperationUsingScriptImpl::start(Completion completion)
{
    // Items that are refused now get their status from the guard and drop out. When none is left,
    // the completion must still be called, or the manager would never go on to the moves.
    const QList<HRRemovalLogPtr> passed = HRRestorePathGuard().admitted(m_items);
    if (passed.isEmpty()) {
        if (completion)
            completion();
        return;
    }
    // With the user's own rights: root makes no folder a log names. Root puts an item back only
    // into the very folders it took it from, and a folder it made now would be none of them.
    auto creator = std::make_shared<DestinationDirectoryCreator>(destinationPaths(passed));
    creator->setRequireAdminPrivileges(false);
    // The script's result is not looked at: a folder that is still missing shows when its item is
    // moved. The closure does not hold this operation, so it may be released before the script
    // ends.
    HRRestoreTasks::run(creator, [completion = std::move(completion)](const BashTaskExecutionResult &) {
        if (completion)
            completion();
    });
}

HRDestinationRestorerManager::HRDestinationRestorerManager(QList<HRRemovalLogPtr> items, QList<HRRemovalLogPtr> allItems,
                                                           HRRestorePathGuardPtr guard)
    : m_items(std::move(items)), m_allItems(std::move(allItems)), m_guard(std::move(guard)),
      m_internalSerialQ(1, QStringLiteral("HRDestinationRestorerManager"))
{
}

void HRDestinationRestorerManager::start(std::function<void()> completion)
{
    // Closures hold the manager weakly, so its owner must keep it until the completion has run.
    // Once it is released, the remaining steps do nothing and the completion is not called.
    const std::weak_ptr<HRDestinationRestorerManager> weakSelf = weak_from_this();
    m_internalSerialQ.addOperation([weakSelf, completion = std::move(completion)]() mutable {
        const auto self = weakSelf.lock();
        if (!self)
            return;
        self->m_completion = std::move(completion);
        self->m_operation = std::make_shared<HRDestinationRestorerOperationImpl>(self->m_items, self->m_allItems, self->m_guard);
        // The plain operation calls back from within its own `start`. Queuing the next step lets
        // that call return first, so `step` can replace `m_operation` without destroying an object
        // that is still running.
        self->m_operation->start([weakSelf] {
            if (const auto again = weakSelf.lock())
                again->m_internalSerialQ.addOperation([weakSelf] {
                    if (const auto s = weakSelf.lock())
                        s->step(HROperationType::regular);
                });
        });
    });
}

void HRDestinationRestorerManager::step(HROperationType stage)
{
    // `stage` names the stage that has just ended. Only the end of the regular stage can lead to
    // the script, so there is one script attempt at most, and its end always leads to the
    // completion.
    const QList<HRRemovalLogPtr> failed = m_operation ? m_operation->itemsWithError() : QList<HRRemovalLogPtr>{};
    if (!failed.isEmpty() && stage == HROperationType::regular) {
        const std::weak_ptr<HRDestinationRestorerManager> weakSelf = weak_from_this();
        m_operation = std::make_shared<HRDestinationRestorerOperationUsingScriptImpl>(failed);
        m_operation->start([weakSelf] {
            if (const auto self = weakSelf.lock())
                self->m_internalSerialQ.addOperation([weakSelf] {
                    if (const auto s = weakSelf.lock())
                        s->step(HROperationType::script);
                });
        });
        return;
    }
    if (m_completion)
        m_completion();
}

// ---------------------------------------------------------------------------------------------
// File moves

HRFileMoveOperationImpl::HRFileMoveOperationImpl(QList<HRRemovalLogPtr> items, HRRestorePathGuardPtr guard)
    : m_items(std::move(items)), m_guard(std::move(guard))
{
}

void HRFileMoveOperationImpl::start(Completion completion)
{
    // Items are moved in the order given. The restore manager passes them shallowest first, so a
    // folder is back before the items that belong in it.
    for (const HRRemovalLogPtr &item : m_items) {
        if (!m_guard->admit(*item)) {
            m_settledItems.append(item); // settled: counted, never retried
            continue;
        }
        const platform::Result<void> moved = HRRestoreTasks::movePlainly(localPath(item->sourceURL()), localPath(item->destURL()));
        if (moved) {
            item->updateStatus(HRRemovalLogStatus::restored());
        } else if (moved.error().code() == platform::Error::AlreadyExists) {
            item->updateStatus(HRRemovalLogStatus::restorationNotAvailable(HRRestorationNotAvailableReason::destinationUsed));
            m_settledItems.append(item);
        } else {
            // This status may be provisional. The script stage replaces it when its task was
            // performed, and it stands when the task was not.
            item->updateStatus(HRRemovalLogStatus::restorationCompletedWithError(HRRemovalLogStatusError::permissionDenied));
            m_itemsWithError.append(item);
        }
    }
    if (completion)
        completion();
}

QList<HRRemovalLogPtr> HRFileMoveOperationUsingScriptImpl::itemsWithError() const
{
    // The list is written from the task's completion and read from the manager's queue, hence the
    // lock and the copy.
    std::lock_guard guard(m_lock);
    return m_itemsWithError;
}

void HRFileMoveOperationUsingScriptImpl::start(Completion completion)
{
    // A new guard: the file system as it is right before the script.
    HRRestorePathGuard guard;
    QList<HRRemovalLogPtr> passed;
    QList<HRRemovalLogPtr> refused;
    for (const HRRemovalLogPtr &item : m_items)
        (guard.admit(*item) ? passed : refused).append(item);
    {
        std::lock_guard lock(m_lock);
        // Refused items are failures from the start. The completion later appends those that the
        // script did not bring back, so the two groups add up and no item is listed twice.
        m_itemsWithError = refused;
    }
    if (passed.isEmpty()) {
        if (completion)
            completion();
        return;
    }
    QList<MoveUsingShellBashScript::Item> moves;
    for (const HRRemovalLogPtr &item : passed)
        moves.append({localPath(item->sourceURL()), localPath(item->destURL())});
    // The task's completion may come after the manager let go of this operation.
    const std::shared_ptr<HRFileMoveOperationUsingScriptImpl> self = shared_from_this();
    HRRestoreTasks::run(std::make_shared<MoveUsingShellBashScript>(moves),
                        [self, passed, completion = std::move(completion)](const BashTaskExecutionResult &result) {
                            QList<HRRemovalLogPtr> failed;
                            // Success is judged by looking at both paths of each item, not by the
                            // script's exit status, so one failed move does not mark the others as
                            // failed.
                            if (result.taskPerformed) {
                                for (const HRRemovalLogPtr &item : passed) {
                                    // The root side may put an item where this user cannot look
                                    // (a folder only root may search): a destination that cannot
                                    // be examined is not "not there", and a source that cannot
                                    // be examined has not left.
                                    const platform::Result<bool> source = platform::FileSystem::presence(localPath(item->sourceURL()));
                                    const platform::Result<bool> destination = platform::FileSystem::presence(localPath(item->destURL()));
                                    // Source gone and destination unreadable counts as restored.
                                    // Source unreadable counts as failed, whatever the destination
                                    // shows. Source still there with something at the destination
                                    // gives `destinationUsed`, and with nothing there
                                    // `permissionDenied`.
                                    const bool sourceLeft = source && !*source;
                                    const bool destinationThere = !destination || *destination;
                                    if (sourceLeft && destinationThere) {
                                        item->updateStatus(HRRemovalLogStatus::restored());
                                        continue;
                                    }
                                    item->updateStatus(HRRemovalLogStatus::restorationNotAvailable(
                                        destination && *destination ? HRRestorationNotAvailableReason::destinationUsed
                                                         : HRRestorationNotAvailableReason::permissionDenied));
                                    failed.append(item);
                                }
                            } else {
                                failed = passed; // the statuses stay as the plain stage left them
                            }
                            {
                                std::lock_guard guard(self->m_lock);
                                self->m_itemsWithError += failed;
                            }
                            if (completion)
                                completion();
                        });
}

// ---------------------------------------------------------------------------------------------
// HRFileMoveOperationManagerImpl

HRFileMoveOperationManagerImpl::HRFileMoveOperationManagerImpl(QList<HRRemovalLogPtr> items, HRRestorePathGuardPtr guard)
    : m_items(std::move(items)), m_guard(std::move(guard)), m_internalSerialQ(1, QStringLiteral("HRFileMoveOperationManager"))
{
}

qint64 HRFileMoveOperationManagerImpl::itemsWithErrorCount() const
{
    std::lock_guard guard(m_lock);
    return m_itemsWithErrorCount;
}

void HRFileMoveOperationManagerImpl::start(std::function<void()> completion)
{
    const std::weak_ptr<HRFileMoveOperationManagerImpl> weakSelf = weak_from_this();
    m_internalSerialQ.addOperation([weakSelf, completion = std::move(completion)]() mutable {
        const auto self = weakSelf.lock();
        if (!self)
            return;
        {
            std::lock_guard guard(self->m_lock);
            // Reset for a new run, so that a reader does not get the count of an earlier one.
            self->m_itemsWithErrorCount = 0;
        }
        self->m_onAllItemsProcessed = std::move(completion);
        auto plain = std::make_shared<HRFileMoveOperationImpl>(self->m_items, self->m_guard);
        // Stored before `start`, because `step` takes the failures from this member.
        self->m_fileMoveOperation = plain;
        plain->start([weakSelf] {
            if (const auto again = weakSelf.lock())
                again->m_internalSerialQ.addOperation([weakSelf] {
                    if (const auto s = weakSelf.lock())
                        s->step(HROperationType::regular);
                });
        });
    });
}

void HRFileMoveOperationManagerImpl::step(HROperationType stage)
{
    const QList<HRRemovalLogPtr> failed = m_fileMoveOperation ? m_fileMoveOperation->itemsWithError() : QList<HRRemovalLogPtr>{};
    switch (stage) {
    case HROperationType::regular: {
        // Only the plain operation knows settled items, so their number is saved here, before the
        // script operation takes its place.
        if (const auto plain = std::dynamic_pointer_cast<HRFileMoveOperationImpl>(m_fileMoveOperation))
            m_settledCount = plain->settledItems().size();
        {
            std::lock_guard guard(m_lock);
            // With 2 settled and 3 failed items the count is 5 for now. If the script then brings
            // back 2 of the 3, the second stage sets it to 2 + 1 = 3.
            m_itemsWithErrorCount = m_settledCount + failed.size();
        }
        if (!failed.isEmpty()) {
            const std::weak_ptr<HRFileMoveOperationManagerImpl> weakSelf = weak_from_this();
            m_fileMoveOperation = std::make_shared<HRFileMoveOperationUsingScriptImpl>(failed);
            m_fileMoveOperation->start([weakSelf] {
                if (const auto self = weakSelf.lock())
                    self->m_internalSerialQ.addOperation([weakSelf] {
                        if (const auto s = weakSelf.lock())
                            s->step(HROperationType::script);
                    });
            });
            // The completion is not called yet; the script stage comes back through `step` and
            // does it.
            return;
        }
        break;
    }
    case HROperationType::script: {
        // The script stage's failures replace the plain stage's.
        std::lock_guard guard(m_lock);
        m_itemsWithErrorCount = m_settledCount + failed.size();
        break;
    }
    }
    if (m_onAllItemsProcessed)
        m_onAllItemsProcessed();
}

// ---------------------------------------------------------------------------------------------
// HRRestoreOperationManagerImpl

HRRestoreOperationManagerImpl::HRRestoreOperationManagerImpl() : m_internalSerialQ(1, QStringLiteral("HRRestoreOperationManager")) {}

QList<HRRemovalLogPtr> HRRestoreOperationManagerImpl::shallowestFirst(const QList<HRRemovalLogPtr> &items)
{
    // Each depth is worked out once, not at every comparison.
    std::vector<std::pair<int, HRRemovalLogPtr>> byDepth;
    // The items must not be null, as the depth is read from each. A folder has to come before its
    // contents: were "/a/App/x" moved first, "/a/App" could find its place taken. The stable sort
    // keeps the given order among items of equal depth.
    byDepth.reserve(std::size_t(items.size()));
    for (const HRRemovalLogPtr &item : items)
        byDepth.emplace_back(destinationDepth(item), item);
    std::stable_sort(byDepth.begin(), byDepth.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<HRRemovalLogPtr> sorted;
    sorted.reserve(items.size());
    for (auto &entry : byDepth)
        sorted.append(std::move(entry.second));
    return sorted;
}

void HRRestoreOperationManagerImpl::restore(const QList<HRRemovalLogPtr> &items, Completion completion)
{
    // Returns at once, and the work starts on the queue. A manager carries one restore at a time:
    // the items, the guard and the completion are members that belong to the running one.
    const std::weak_ptr<HRRestoreOperationManagerImpl> weakSelf = weak_from_this();
    m_internalSerialQ.addOperation([weakSelf, items, completion = std::move(completion)]() mutable {
        if (const auto self = weakSelf.lock())
            self->checkSources(items, std::move(completion));
    });
}

void HRRestoreOperationManagerImpl::checkSources(const QList<HRRemovalLogPtr> &items, Completion completion)
{
    m_initialItems = items;
    m_guard = std::make_shared<HRRestorePathGuard>();
    const QList<HRRemovalLogPtr> present = HRSourceExistanceCheckerImpl().checkSources(items);
    m_items = shallowestFirst(m_guard->admitted(present));
    // Counts what never reaches the moves: missing sources, refused items and null entries. With
    // 10 items, 2 gone from the Trash and 1 refused, `m_items` holds 7 and this is 3.
    m_correptedItemsCountAfterSourceChecking = m_initialItems.size() - m_items.size();
    m_onAllItemsProcessed = std::move(completion);
    const std::weak_ptr<HRRestoreOperationManagerImpl> weakSelf = weak_from_this();
    m_internalSerialQ.addOperation([weakSelf] {
        if (const auto self = weakSelf.lock())
            self->restoreDestinations();
    });
}

void HRRestoreOperationManagerImpl::restoreDestinations()
{
    const std::weak_ptr<HRRestoreOperationManagerImpl> weakSelf = weak_from_this();
    // The same list serves twice: as the items that need a folder, and as the items whose return
    // may bring such a folder along.
    m_destinationRestorerManager = std::make_shared<HRDestinationRestorerManager>(m_items, m_items, m_guard);
    m_destinationRestorerManager->start([weakSelf] {
        if (const auto self = weakSelf.lock())
            self->m_internalSerialQ.addOperation([weakSelf] {
                if (const auto s = weakSelf.lock())
                    s->moveFiles();
            });
    });
}

void HRRestoreOperationManagerImpl::moveFiles()
{
    m_destinationRestorerManager.reset();
    const std::weak_ptr<HRRestoreOperationManagerImpl> weakSelf = weak_from_this();
    // Unlike the folder manager, this one is kept after its work, since `report` reads its failure
    // count.
    m_fileMoveOperation = std::make_shared<HRFileMoveOperationManagerImpl>(m_items, m_guard);
    m_fileMoveOperation->start([weakSelf] {
        if (const auto self = weakSelf.lock())
            self->m_internalSerialQ.addOperation([weakSelf] {
                if (const auto s = weakSelf.lock())
                    s->finish();
            });
    });
}

void HRRestoreOperationManagerImpl::finish()
{
    // What the removal took out of other programs' documents with these files goes back too.
    QStringList restored;
    // Only items that are back in place count; entries for a file that did not return stay out of
    // the documents. These destination paths are also what `report` looks up among the owners.
    for (const HRRemovalLogPtr &item : std::as_const(m_items))
        if (item->status() == HRRemovalLogStatus::restored())
            restored.append(item->destURL().toLocalFile());
    loadSystemJobs(std::make_shared<SharedDocumentEdits::Result>(SharedDocumentEdits::putBack(restored)), 0);
}

void HRRestoreOperationManagerImpl::loadSystemJobs(const std::shared_ptr<SharedDocumentEdits::Result> &documents, qsizetype next)
{
    // Jobs are loaded one after another, each step queuing the next with a higher index. With no
    // jobs, the report follows directly.
    if (next >= documents->jobsForAdministrator.size()) {
        report(*documents);
        return;
    }
    const SharedDocumentEdits::JobToLoad job = documents->jobsForAdministrator.at(next);
    const std::weak_ptr<HRRestoreOperationManagerImpl> weakSelf = weak_from_this();
    // Each outcome of a job, a refused command included, goes through here. A failure is recorded
    // and the next job follows, so one daemon that does not load does not hold up the rest. The
    // result is shared because it is updated across these queued steps.
    const auto settled = [weakSelf, documents, job, next](bool loaded) {
        if (const auto self = weakSelf.lock())
            self->m_internalSerialQ.addOperation([weakSelf, documents, job, next, loaded] {
                SharedDocumentEdits::settleJob(job, loaded, *documents);
                if (const auto s = weakSelf.lock())
                    s->loadSystemJobs(documents, next + 1);
            });
    };
    // Root loads the file only where it is the daemon's own, as it was restored.
    const platform::Result<QString> code =
        SharedDocumentEdits::isSystemJobFile(job.jobFile)
            ? CustomBashScript::launchctlCommandForRoot({QStringLiteral("load"), QStringLiteral("-w"), QStringLiteral("-F"), job.jobFile})
            : platform::Result<QString>(platform::Error::platform(platform::Error::PermissionDenied,
                                                                  job.jobFile + QStringLiteral(" is not a daemon of the system's folder")));
    if (!code) {
        qCWarning(lcRestore).noquote() << "the restored daemon" << job.jobFile << "cannot be loaded:" << code.error().message();
        // Without this call the chain would stop at this job and the restore would never report.
        settled(false);
        return;
    }
    HRRestoreTasks::run(std::make_shared<CustomBashScript>(*code, true), [settled](const BashTaskExecutionResult &result) {
        // A performed task is not enough: a timeout, a script error or a nonzero exit status
        // counts as not loaded. A missing exit status is accepted when nothing else speaks against
        // it.
        settled(result.taskPerformed && !result.timedOut && !result.firstError() && (!result.exitStatus || *result.exitStatus == 0));
    });
}

void HRRestoreOperationManagerImpl::report(const SharedDocumentEdits::Result &documents)
{
    // Starts from the move failures. The script run further down ends `cfprefsd`, the macOS daemon
    // that caches preferences, so that restored preference files are read anew from disk.
    qint64 failed = m_fileMoveOperation ? m_fileMoveOperation->itemsWithErrorCount() : 0;
    // A file whose entries could not go back is back only in part; one whose service is still
    // off says so.
    for (const HRRemovalLogPtr &item : std::as_const(m_items)) {
        // Items with another status are in one of the two counts already, so passing over them
        // keeps each failure from being counted twice.
        if (item->status() != HRRemovalLogStatus::restored())
            continue;
        const QString path = item->destURL().toLocalFile();
        // A file in both lists is reported as `listNotUpdated`, since that test comes first, and
        // it adds one failure, not two.
        if (documents.ownersNotPutBack.contains(path))
            item->updateStatus(HRRemovalLogStatus::restorationCompletedWithError(HRRemovalLogStatusError::listNotUpdated));
        else if (documents.ownersStillOff.contains(path))
            item->updateStatus(HRRemovalLogStatus::restorationCompletedWithError(HRRemovalLogStatusError::serviceStillOff));
        else
            continue;
        ++failed;
    }
    // Started without waiting and without looking at its result.
    HRRestoreTasks::run(std::make_shared<CustomBashScript>(QStringLiteral("killall cfprefsd"), false),
                        [](const BashTaskExecutionResult &) {});
    // The completion gets the list as it was passed in, dropped items included, whose statuses say
    // why. With 3 items dropped early, 1 failed move and 1 file whose entries did not go back, the
    // count is 5.
    if (m_onAllItemsProcessed)
        m_onAllItemsProcessed(m_initialItems, failed + m_correptedItemsCountAfterSourceChecking);
}

} // namespace purgo
