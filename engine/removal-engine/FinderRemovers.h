#pragma once

#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "engine/removal-engine/FinderRemoverItem.h"
#include "engine/removal-tasks/BashScript.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace purgo {

class AppleScriptsManager2Delegate;
class FinderRemover;
using FinderRemoverPtr = std::shared_ptr<FinderRemover>;

/// Hears how a Finder remover's run went. Every call is made on the main queue, in this order:
/// possibly `onUserWasnotAllowedExecuteRemover`, possibly `onUserNotGrantedControlToFinder`,
/// then `onRemoverDidRemove`, then `onRemoverFinished`.
class FinderRemoverListener
{
public:
    virtual ~FinderRemoverListener() = default;
    /// The shell task was not performed (the rights were refused or it could not start).
    virtual void onUserWasnotAllowedExecuteRemover(const FinderRemoverPtr &remover) = 0;
    /// The user did not allow the program to control Finder (first error -1743).
    virtual void onUserNotGrantedControlToFinder(const FinderRemoverPtr &remover, const platform::Error &error) = 0;
    /// The items whose files are gone.
    virtual void onRemoverDidRemove(const FinderRemoverPtr &remover, const QList<FinderRemoverItemPtr> &items) = 0;
    virtual void onRemoverFinished(const FinderRemoverPtr &remover) = 0;
};

/// One item prepared for a run: the item, its path then, and the file's identity then.
class FinderRemoveDataInfo final
{
public:
    FinderRemoveDataInfo(FinderRemoverItemPtr item, QString path, platform::FileIdentity reference)
        : m_item(std::move(item)), m_path(std::move(path)), m_reference(reference)
    {
    }

    /// Nothing when the item has no path or nothing is at it.
    [[nodiscard]] static std::shared_ptr<FinderRemoveDataInfo> buildUsing(const FinderRemoverItemPtr &item);

    [[nodiscard]] const FinderRemoverItemPtr &item() const { return m_item; }
    [[nodiscard]] const QString &path() const { return m_path; }
    /// The file as it was when prepared: (device, inode), which stays with it when it is moved.
    [[nodiscard]] const platform::FileIdentity &referenceURL() const { return m_reference; }

private:
    FinderRemoverItemPtr m_item;
    QString m_path;
    platform::FileIdentity m_reference;
};
using FinderRemoveDataInfoPtr = std::shared_ptr<FinderRemoveDataInfo>;

/// Removes, in one shell task with more rights, the files that the in-process removal could not
/// remove, then checks which are gone. Used once: items are added, `start` runs the task, the
/// listener hears the outcome. Keep the remover alive until `onRemoverFinished`.
class FinderRemover : public std::enable_shared_from_this<FinderRemover>
{
public:
    FinderRemover(std::weak_ptr<FinderRemoverListener> listener,
                  std::weak_ptr<AppleScriptsManager2Delegate> appleScriptsManagerDelegate);
    virtual ~FinderRemover() = default;
    FinderRemover(const FinderRemover &) = delete;
    FinderRemover &operator=(const FinderRemover &) = delete;

    /// Before `start`: appends and returns true; afterwards changes nothing and returns false.
    bool addItem(const FinderRemoverItemPtr &item);
    bool addItems(const QList<FinderRemoverItemPtr> &items);
    /// The first call starts the run and returns true; every later call returns false.
    virtual bool start();

    [[nodiscard]] bool isUsed() const { return m_isUsed; }
    [[nodiscard]] const QList<FinderRemoverItemPtr> &sourceItems() const { return m_sourceItems; }
    [[nodiscard]] const QList<FinderRemoveDataInfoPtr> &removeDataInfos() const { return m_removeDataInfos; }
    /// Items that failed preparation, then (at the end) those whose files are still present.
    [[nodiscard]] const QList<FinderRemoverItemPtr> &removeErrors() const { return m_removeErrors; }
    /// Why the root side refused or failed to act on the item prepared at `path` (after the run;
    /// nothing when it did not say).
    [[nodiscard]] std::optional<QString> refusalReason(const QString &path) const;
    [[nodiscard]] std::shared_ptr<FinderRemoverListener> listener() const { return m_listener.lock(); }

    /// The runner of the remover's script: the shell task runner by default; tests give their own.
    using TaskRunner = std::function<void(const BashScriptPtr &script,
                                          const std::shared_ptr<AppleScriptsManager2Delegate> &delegate,
                                          std::function<void(const BashTaskExecutionResult &)> completion)>;
    static void setTaskRunnerForTesting(TaskRunner runner);

protected:
    /// Prepares every source item; the prepared ones are returned, the others go to the errors.
    QList<FinderRemoveDataInfoPtr> prepareItems();
    void runScript(const BashScriptPtr &script, std::function<void(const BashTaskExecutionResult &)> completion);
    /// Sorts the prepared items into removed and still present, and reports the end.
    void finish();
    /// The prepared items with their identities and physical paths, each once, for the root side.
    [[nodiscard]] QList<platform::PreparedItem> preparedItems();
    /// Keeps (and logs) the reasons the root side gave for the items that did not go.
    void noteRefusals(const std::optional<QList<platform::Error>> &errors);

    bool m_isUsed = false;
    std::weak_ptr<FinderRemoverListener> m_listener;
    std::weak_ptr<AppleScriptsManager2Delegate> m_appleScriptsManagerDelegate;
    QList<FinderRemoverItemPtr> m_sourceItems;
    QList<FinderRemoveDataInfoPtr> m_removeDataInfos;
    QList<FinderRemoverItemPtr> m_removeErrors;
    QHash<QString, QString> m_preparedPaths; // the prepared path by the physical path sent
    QHash<QString, QString> m_refusals;      // by prepared path
};

/// Moves the items to the Trash: through Finder with "Remove:RemoveMode" 0, else with a shell
/// script run with administrator rights. While the task runs it brings the system's
/// authentication window to the front once it appears.
class FinderRemoverToTrash final : public FinderRemover
{
public:
    using FinderRemover::FinderRemover;
    bool start() override;

    [[nodiscard]] bool shouldActivateSecurityAgent() const { return m_shouldActivateSecurityAgent; }
    /// The bundle identifier of the system's authentication window.
    static inline const QString SecurityAgentBundleIdentifier = QStringLiteral("com.apple.SecurityAgent");
    /// The pause between two looks for the authentication window.
    static constexpr qint64 SecurityAgentCheckIntervalMs = 300;

private:
    void checkSecurityAgent();

    std::atomic<bool> m_shouldActivateSecurityAgent = false; // set where start() runs, read on the main queue
};

/// Deletes the items with a shell script run with administrator rights.
class FinderRemoverPermanent final : public FinderRemover
{
public:
    using FinderRemover::FinderRemover;
    bool start() override;
};

} // namespace purgo
