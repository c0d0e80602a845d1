#pragma once

#include "platform/Dispatch.h"
#include "engine/removal-tasks/BashTask.h"

#include <QtCore/QPointer>
#include <QtCore/QQueue>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

QT_BEGIN_NAMESPACE
class QFileSystemWatcher;
QT_END_NAMESPACE

namespace purgo {

namespace platform {
class AdminSession;
}

/// Runs every root script of the program through one root side that the user authorises once,
/// one script at a time, in arrival order, until the program ends.
///
/// Here the root side is "purgo-root-runner" under pkexec or sudo (platform::AdminSession): the
/// launcher reads each task's script from the task's own private folder and sends its bytes
/// through the root side's standard input; the root side runs its own copy and answers. The
/// conversation folder, the trigger file and the completion files are kept as the program's
/// own record of the running script (written and removed by the program, never read by root).
/// When the root side answers, the program moves the output to the completion file and removes
/// the trigger; the removal completes the task.
class BashSudoLauncher final : public std::enable_shared_from_this<BashSudoLauncher>
{
public:
    /// The launcher's file names inside its conversation folder.
    struct PathSettings
    {
        QString conversationURL;
        QString scriptURL;      ///< "script.sh", the trigger
        QString tempOutputURL;  ///< "completion_tmp"
        QString completionURL;  ///< "completion.msgtoc"
        QString terminationURL; ///< "ptermflag.msgtoas", the stop file

        [[nodiscard]] static PathSettings fromFolder(const QString &folder);
    };

    /// One waiting or running script.
    struct Task
    {
        QString scriptPath;
        /// The bytes the task wrote at `scriptPath`, when it handed them over.
        std::optional<QByteArray> scriptBytes;
        BashTaskCompletion completion;
        /// The script's exit status once the root side answered (logged and passed on).
        std::optional<int> exitStatus;
        /// The error blocks of the script's output, as the AppleScript start reads them.
        std::optional<QList<platform::Error>> errors;
        /// Tells the root side's answer for this task from a late answer for an earlier one.
        quint64 serial = 0;
    };

    /// Makes the conversation folder and watches it; ends with the application.
    [[nodiscard]] static std::shared_ptr<BashSudoLauncher> make();
    ~BashSudoLauncher();

    /// Any thread: queues the invocation's script; its result comes through the invocation's
    /// `resultHandler` and then `executionCompletion`, both on the main queue.
    void run(const BashTaskStartInvocation &invocation);
    /// Stops the loop (after the script it runs) or removes the conversation folder.
    void terminate();
    /// A change in the conversation folder (any thread).
    void directoryDidChange();

    [[nodiscard]] const PathSettings &pathSettings() const { return m_pathSettings; }
    /// The loop is running (read on the launcher's queue; a snapshot elsewhere).
    [[nodiscard]] bool isStarted() const;
    /// How many times a root side was started (each start asks for the rights).
    [[nodiscard]] int daemonStartCount() const;

    /// The trigger text for a task's script (`$1` the completion file, `$2` the temporary output).
    [[nodiscard]] static QString triggerText(const QString &taskScriptPath);
    /// The loop text for the given files.
    [[nodiscard]] static QString loopText(const PathSettings &settings);

private:
    BashSudoLauncher() = default;
    void processNext();
    void startDaemon();
    void checkCompletion();
    void finishCurrentTask(bool performed);
    void completeCurrentTask(bool performed);
    void cleanUpAfterTask();
    void daemonDidFinish(const std::shared_ptr<platform::AdminSession> &session);
    void scriptDidRun(quint64 serial, const QByteArray &output, bool ran, int exitStatus);

    QQueue<Task> m_executionQueue;
    QPointer<QFileSystemWatcher> m_directoryWatcher;
    std::function<void()> m_currentActionOnDirectoryEvent;
    PathSettings m_pathSettings;
    std::atomic_bool m_started{false};
    std::optional<Task> m_currentTask;
    platform::SerialQueue m_queue{QStringLiteral("com.quillory.MultiscriptConversationManager")};
    std::shared_ptr<platform::AdminSession> m_session;
    int m_daemonStarts = 0;
    quint64 m_lastSerial = 0;
    bool m_finishing = false; // the current task is being reported; a second report is dropped
    bool m_terminated = false;
};

/// The loop's script: as root, runs every trigger written into the conversation folder until the
/// stop file appears. Its text is built once, when the object is made.
class BashSudoLauncherDaemonScript final : public BashScript
{
public:
    explicit BashSudoLauncherDaemonScript(const BashSudoLauncher::PathSettings &settings);

    [[nodiscard]] bool requireAdminPrivileges() const override { return true; }
    [[nodiscard]] bool allowBackgroundBuild() const override { return true; }
    [[nodiscard]] QString buildScript() const override { return m_bash; }

private:
    QString m_bash;
};

} // namespace purgo
