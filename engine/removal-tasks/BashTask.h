#pragma once

#include "engine/removal-tasks/BashScript.h"

#include <QtCore/QByteArray>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace purgo {

class AppleScriptsManager2Delegate;
class BashSudoLauncher;
class BashTask;
using BashTaskPtr = std::shared_ptr<BashTask>;
using BashTaskCompletion = std::function<void(const BashTaskExecutionResult &)>;

/// What a start strategy starts.
struct ScriptExecutionParameters
{
    QString scriptPath;
    bool useAdminPrivileges = false;
    QString outputPath = QStringLiteral("/dev/null");
    /// The bytes the task wrote at `scriptPath`. The root launcher sends these to the root side
    /// instead of reading the file again, which another process of the user may have replaced
    /// meanwhile; nothing means the file is read.
    std::optional<QByteArray> scriptBytes;

    /// Runs the launch script (through AppleScriptsManager2) with the four launch arguments;
    /// `completion` gets (success, process id) on the main queue.
    void execute(const std::shared_ptr<AppleScriptsManager2Delegate> &delegate,
                 std::function<void(bool, std::optional<qint32>)> completion) const;
    /// The four launch arguments: script path, "adm" or "", the password prompt, output path.
    [[nodiscard]] QStringList launchArguments() const;
};

/// What a task hands its start strategy.
struct BashTaskStartInvocation
{
    ScriptExecutionParameters parameters;
    std::optional<double> timeout;
    std::shared_ptr<AppleScriptsManager2Delegate> delegate;
    BashTaskCompletion resultHandler;
    std::function<void()> executionCompletion;
};

/// A way of starting a written script. Calls `resultHandler` with the result (the task uses
/// only the first call) and `executionCompletion` once, after the script ended or failed to start.
class BashTaskStartBehaviour
{
public:
    virtual ~BashTaskStartBehaviour() = default;
    virtual void start(const BashTaskStartInvocation &invocation) = 0;
};
using BashTaskStartBehaviourPtr = std::shared_ptr<BashTaskStartBehaviour>;

class BashTaskListener
{
public:
    virtual ~BashTaskListener() = default;
    virtual void bashTaskDidStart(const BashTaskPtr &task) = 0;
    virtual void bashTaskDidFinish(const BashTaskPtr &task) = 0;
};

/// The description of one task. Callers set the fields they need, then `start()`.
///
///     BashTaskFactory factory(std::make_shared<CustomBashScript>(text, false));
///     factory.timeout = 60.0;
///     factory.completion = [](const BashTaskExecutionResult &r) { ... };   // main thread
///     factory.start();
struct BashTaskFactory
{
    explicit BashTaskFactory(BashScriptPtr script) : bashScript(std::move(script)) {}

    BashScriptPtr bashScript;
    std::shared_ptr<AppleScriptsManager2Delegate> delegate;
    BashTaskCompletion completion;
    std::optional<double> timeout;
    bool forceAppleScriptStart = false;

    /// Makes a task and hands it to the shared manager. Returns the task.
    BashTaskPtr start() const;
};

/// One running task. Writes "script.sh" into a fresh private folder, hands it to its strategy,
/// delivers one result on the main thread and removes the folder when the script has ended.
class BashTask : public std::enable_shared_from_this<BashTask>
{
public:
    /// Chooses the strategy: the root loop for a script that needs administrator rights (unless
    /// forced through AppleScript or it is the loop's own script), else the AppleScript start.
    [[nodiscard]] static BashTaskPtr make(const BashTaskFactory &factory);
    /// The same with a given strategy (tests).
    [[nodiscard]] static BashTaskPtr make(const BashTaskFactory &factory, BashTaskStartBehaviourPtr behaviour);
    virtual ~BashTask() = default;

    virtual void start(const std::shared_ptr<BashTaskListener> &listener);

    [[nodiscard]] bool isStarted() const { return m_isStarted; }
    [[nodiscard]] const BashScriptPtr &script() const { return m_script; }
    [[nodiscard]] std::optional<QString> shellScriptFolder() const;
    [[nodiscard]] const BashTaskStartBehaviourPtr &behaviour() const { return m_behaviour; }
    /// Lets go of the strategy and the completion of a task that will never be waited for (the
    /// program ends while it runs): the strategy's handlers hold the task, so that neither would
    /// be freed otherwise.
    void abandon();
    static inline const QString scriptFileName = QStringLiteral("script.sh");
    static inline const QString outputFileName = QStringLiteral("output.txt");

protected:
    BashTask(const BashTaskFactory &factory, BashTaskStartBehaviourPtr behaviour);
    virtual void writeScriptAndLaunch(const QString &text);
    virtual void launch(const QString &scriptPath);
    virtual void finish(const BashTaskExecutionResult &result);
    virtual void cleanUp();

private:
    std::weak_ptr<BashTaskListener> m_listener;
    std::weak_ptr<AppleScriptsManager2Delegate> m_appleScriptDelegate;
    bool m_isStarted = false;
    BashScriptPtr m_script;
    BashTaskCompletion m_completion;
    mutable std::mutex m_lock; // guards m_completion, m_folder and m_scriptBytes across threads
    std::optional<QString> m_folder;
    std::optional<QByteArray> m_scriptBytes; // what was written into the folder's script file
    std::optional<double> m_timeout;
    BashTaskStartBehaviourPtr m_behaviour;
};

/// Holds every running task until it has ended; owns the root launcher.
class BashTasksManager final : public BashTaskListener, public std::enable_shared_from_this<BashTasksManager>
{
public:
    [[nodiscard]] static std::shared_ptr<BashTasksManager> shared();

    void run(const BashTaskPtr &task);
    void bashTaskDidStart(const BashTaskPtr &task) override;
    void bashTaskDidFinish(const BashTaskPtr &task) override;

    [[nodiscard]] const std::shared_ptr<BashSudoLauncher> &sudoLauncher() const { return m_sudoLauncher; }
    [[nodiscard]] int runningTaskCount() const;

    BashTasksManager();
    /// Abandons the tasks still running.
    ~BashTasksManager() override;

private:
    QSet<BashTask *> m_taskKeys;
    QList<BashTaskPtr> m_tasks;
    std::shared_ptr<BashSudoLauncher> m_sudoLauncher;
    mutable std::mutex m_lock;
};

/// One call for callers that only want to know when a script is done.
class ScriptPerformerWithCompletion final
{
public:
    ScriptPerformerWithCompletion() = delete;
    /// Starts `script` with the time-out; `completion` runs on the main thread once the result is known.
    static void performWithScript(const BashScriptPtr &script, double timeout, std::function<void()> completion);
};

} // namespace purgo
