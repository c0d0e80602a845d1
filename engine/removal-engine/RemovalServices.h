#pragma once

#include "platform/Error.h"
#include "platform/SessionLoginItemsFile.h"
#include "engine/removal-protocols/UnifiedRemoveProtocols.h"
#include "engine/removal-tasks/AlertSheetHost.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>

/// What the removal engine asks of the layers around it. The start-up wiring installs the real
/// services; tests install fakes. Each getter gives the installed service or a stand-in whose
/// behaviour its comment states, so the engine never waits for an answer that cannot come.
namespace purgo {

/// The removal log: begun before a run touches anything, ended after its last item. The writer
/// always answers (also when it cannot write), on a queue of its own.
class RemovalLogWriter
{
public:
    virtual ~RemovalLogWriter() = default;
    /// Groups the items for the log (noting the Dock backup when given), then calls
    /// `itemsWereProcessed`, then begins the log.
    virtual void beginLogForRemoveItems(const QList<UnifiedRemoveItemPtr> &items, const std::optional<QString> &context,
                                        const std::optional<QString> &dockBackupPath,
                                        std::function<void()> itemsWereProcessed) = 0;
    /// Ends the log, then calls `completion`.
    virtual void endLogWithCompletion(std::function<void()> completion) = 0;
};

/// The commands the program sends the Trash monitor so that it raises no notification for the
/// program's own removals.
class TrashMonitorCommands
{
public:
    virtual ~TrashMonitorCommands() = default;
    virtual void excludeRemovedPaths(const QStringList &paths) = 0;
    virtual void cancelExcludeRemovedPaths() = 0;
};

/// The startup-programs layer's login-item calls. Completions run on the main queue.
class LoginItemsEditor
{
public:
    using Completion = std::function<void(bool success, std::optional<platform::Error> error)>;
    virtual ~LoginItemsEditor() = default;
    /// Removes the user's session login item of that name (an empty name succeeds at once).
    virtual void removeNonSandboxedLoginItemWithName(const QString &name, Completion completion) = 0;
    /// Adds a session login item for the path (an empty path succeeds at once).
    virtual void addNonSandboxedLoginItem(const QString &path, Completion completion) = 0;
};

/// The shared list of the user's session login items.
class SessionLoginItemsStore
{
public:
    virtual ~SessionLoginItemsStore() = default;
    /// Removes every entry equal to the record; true when one was removed, else the system's
    /// error number in `errorNumber`. `taken` gets the entry taken out, with what puts it back
    /// where it was, when the store can tell (else nothing).
    virtual bool removeRecord(const std::shared_ptr<const SessionLoginItemRecord> &record, qint32 *errorNumber,
                              std::optional<platform::SessionLoginItemsFile::RemovedItem> *taken) = 0;
    /// Appends the record's item; true on success.
    virtual bool addRecord(const std::shared_ptr<const SessionLoginItemRecord> &record) = 0;
};

/// One running application as the workspace lists it.
struct RunningApplicationInfo
{
    qint32 pid = 0;
    /// The application bundle the process runs from; nothing for a process outside a bundle.
    std::optional<QString> bundlePath;
    std::optional<QString> bundleIdentifier;
    std::optional<QString> localizedName;
    /// The path of the image that stands for the application; empty when none.
    QString iconPath;
    /// The process's executable and start time (clock ticks since boot): together with the pid
    /// they tell the same process from a later one that reuses the pid.
    QString executablePath;
    std::optional<quint64> startTime;
};

/// The running applications of the user and the few window-server questions the engine asks.
class Workspace
{
public:
    virtual ~Workspace() = default;
    [[nodiscard]] virtual QList<RunningApplicationInfo> runningApplications() = 0;
    /// True when an on-screen window belongs to the process.
    [[nodiscard]] virtual bool hasOnScreenWindow(qint32 pid) = 0;
    /// Brings the application to the front, ignoring other applications.
    virtual void activateIgnoringOtherApps(qint32 pid) = 0;
};

class RemovalServices final
{
public:
    RemovalServices() = delete;

    /// The writer installed with `setLogWriter`; else a new one from the installed factory, so
    /// that each caller (one per removal run) has a writer of its own; else the stand-in, which
    /// answers every call at once on a serial queue of its own and writes nothing.
    [[nodiscard]] static std::shared_ptr<RemovalLogWriter> logWriter();
    static void setLogWriter(std::shared_ptr<RemovalLogWriter> writer);
    using LogWriterFactory = std::function<std::shared_ptr<RemovalLogWriter>()>;
    static void setLogWriterFactory(LogWriterFactory factory);

    /// A new path for a backup of the Dock's settings, in the removal logs' folder (the Dock
    /// code exports the Dock there before it removes icons); none without the installed
    /// builder or when there is no such folder.
    [[nodiscard]] static std::optional<QString> buildDockBackupPlistFilePath();
    using DockBackupPathBuilder = std::function<std::optional<QString>()>;
    static void setDockBackupPathBuilder(DockBackupPathBuilder builder);

    /// Stand-in: sends nothing.
    [[nodiscard]] static std::shared_ptr<TrashMonitorCommands> trashMonitor();
    static void setTrashMonitor(std::shared_ptr<TrashMonitorCommands> monitor);

    /// Stand-in: the session login item of a name is removed and added through System Events
    /// (the task layer's login-item scripts).
    [[nodiscard]] static std::shared_ptr<LoginItemsEditor> loginItemsEditor();
    static void setLoginItemsEditor(std::shared_ptr<LoginItemsEditor> editor);

    /// Stand-in: removes and adds nothing (answers false).
    [[nodiscard]] static std::shared_ptr<SessionLoginItemsStore> sessionLoginItems();
    static void setSessionLoginItems(std::shared_ptr<SessionLoginItemsStore> store);

    /// Stand-in: the user's own processes from the process table; a process whose executable
    /// lies in "<X>.app/Contents/MacOS/" runs from that bundle. No windows.
    [[nodiscard]] static std::shared_ptr<Workspace> workspace();
    static void setWorkspace(std::shared_ptr<Workspace> workspace);

    /// The confirmation before files are handed to Finder: `window`, whether every file is an
    /// application, and the answer (true: go on). Stand-in: answers true at once, as the
    /// confirmation does without a window.
    using FinderConfirmation = std::function<void(const std::shared_ptr<AlertSheetHost> &window, bool aboutApplications,
                                                  std::function<void(bool)> completion)>;
    static void showConfirmationFinderAlert(const std::shared_ptr<AlertSheetHost> &window, bool aboutApplications,
                                            std::function<void(bool)> completion);
    static void setFinderConfirmation(FinderConfirmation confirmation);
};

} // namespace purgo
