#include "engine/removal-tasks/BashTask.h"

#include "platform/Dispatch.h"
#include "platform/TempDir.h"
#include "engine/removal-tasks/AppleScriptsManager2.h"
#include "engine/removal-tasks/BashSudoLauncher.h"
#include "engine/removal-tasks/BashTaskStart.h"

#include <QtCore/QDir>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSaveFile>

Q_LOGGING_CATEGORY(lcBashTask, "purgo.tasks.bash")

namespace purgo {

BashTaskPtr BashTaskFactory::start() const
{
    BashTaskPtr task = BashTask::make(*this);
    BashTasksManager::shared()->run(task);
    return task;
}

// ---------------------------------------------------------------------------------------------

BashTaskPtr BashTask::make(const BashTaskFactory &factory)
{
    BashTaskStartBehaviourPtr behaviour;
    const bool isLoop = std::dynamic_pointer_cast<BashSudoLauncherDaemonScript>(factory.bashScript) != nullptr;
    if (!factory.forceAppleScriptStart && factory.bashScript && factory.bashScript->requireAdminPrivileges() && !isLoop)
        behaviour = std::make_shared<BashTaskSudoShellStart>();
    else
        behaviour = std::make_shared<BashTaskAppleScriptStart>();
    return make(factory, std::move(behaviour));
}

BashTaskPtr BashTask::make(const BashTaskFactory &factory, BashTaskStartBehaviourPtr behaviour)
{
    return BashTaskPtr(new BashTask(factory, std::move(behaviour)));
}

BashTask::BashTask(const BashTaskFactory &factory, BashTaskStartBehaviourPtr behaviour)
    : m_appleScriptDelegate(factory.delegate)
    , m_script(factory.bashScript)
    , m_completion(factory.completion)
    , m_timeout(factory.timeout)
    , m_behaviour(std::move(behaviour))
{
}

std::optional<QString> BashTask::shellScriptFolder() const
{
    std::lock_guard guard(m_lock);
    return m_folder;
}

void BashTask::start(const std::shared_ptr<BashTaskListener> &listener)
{
    if (m_isStarted)
        return;
    m_isStarted = true;
    m_listener = listener;
    auto self = shared_from_this();
    if (listener)
        listener->bashTaskDidStart(self);
    if (!m_script) {
        BashTaskExecutionResult result;
        result.errors = QList<platform::Error>{platform::Error::platform(platform::Error::InvalidData,
                                                                         QStringLiteral("no script"))};
        finish(result);
        cleanUp();
        return;
    }
    buildScriptAsync(m_script, [self](const QString &text) { self->writeScriptAndLaunch(text); });
}

void BashTask::writeScriptAndLaunch(const QString &text)
{
    const auto fail = [this](const platform::Error &error) {
        qCWarning(lcBashTask) << "cannot write the task's script:" << error.toString();
        BashTaskExecutionResult result;
        result.errors = QList<platform::Error>{error};
        finish(result);
        cleanUp();
    };
    const auto folder = platform::TempDir::createFolder(QStringLiteral("task-"));
    if (!folder) {
        fail(folder.error());
        return;
    }
    {
        std::lock_guard guard(m_lock);
        m_folder = *folder;
    }
    const QString scriptPath = *folder + QLatin1Char('/') + scriptFileName;
    QSaveFile file(scriptPath);
    const QByteArray bytes = text.toUtf8();
    bool written = file.open(QIODevice::WriteOnly);
    if (written)
        written = file.write(bytes) == bytes.size() && file.commit();
    if (!written) {
        fail(platform::Error::platform(platform::Error::IoError, file.errorString()));
        return;
    }
    {
        std::lock_guard guard(m_lock);
        m_scriptBytes = bytes;
    }
    auto self = shared_from_this();
    platform::onMain([self, scriptPath] { self->launch(scriptPath); });
}

void BashTask::launch(const QString &scriptPath)
{
    BashTaskStartInvocation invocation;
    invocation.parameters.scriptPath = scriptPath;
    invocation.parameters.useAdminPrivileges = m_script->requireAdminPrivileges();
    {
        std::lock_guard guard(m_lock);
        invocation.parameters.scriptBytes = m_scriptBytes;
    }
    if (const auto folder = shellScriptFolder())
        invocation.parameters.outputPath = *folder + QLatin1Char('/') + outputFileName;
    invocation.timeout = m_timeout;
    invocation.delegate = m_appleScriptDelegate.lock();
    auto self = shared_from_this();
    invocation.resultHandler = [self](const BashTaskExecutionResult &result) { self->finish(result); };
    invocation.executionCompletion = [self] { self->cleanUp(); };
    m_behaviour->start(invocation);
}

void BashTask::finish(const BashTaskExecutionResult &result)
{
    auto self = shared_from_this();
    platform::onMain([self, result] {
        BashTaskCompletion completion;
        {
            std::lock_guard guard(self->m_lock);
            completion = std::move(self->m_completion);
            self->m_completion = nullptr;
        }
        if (completion)
            completion(result);
    });
}

void BashTask::abandon()
{
    BashTaskStartBehaviourPtr behaviour;
    {
        std::lock_guard guard(m_lock);
        m_completion = nullptr;
        behaviour.swap(m_behaviour);
    }
}

void BashTask::cleanUp()
{
    if (const auto folder = shellScriptFolder())
        QDir(*folder).removeRecursively();
    auto self = shared_from_this();
    platform::onMain([self] {
        if (auto listener = self->m_listener.lock())
            listener->bashTaskDidFinish(self);
    });
}

// ---------------------------------------------------------------------------------------------

std::shared_ptr<BashTasksManager> BashTasksManager::shared()
{
    static const auto instance = std::make_shared<BashTasksManager>();
    return instance;
}

BashTasksManager::BashTasksManager()
    : m_sudoLauncher(BashSudoLauncher::make())
{
}

BashTasksManager::~BashTasksManager()
{
    QList<BashTaskPtr> running;
    {
        std::lock_guard guard(m_lock);
        running.swap(m_tasks);
        m_taskKeys.clear();
    }
    for (const BashTaskPtr &task : std::as_const(running))
        task->abandon();
}

void BashTasksManager::run(const BashTaskPtr &task)
{
    if (task)
        task->start(shared_from_this());
}

void BashTasksManager::bashTaskDidStart(const BashTaskPtr &task)
{
    std::lock_guard guard(m_lock);
    if (!m_taskKeys.contains(task.get())) {
        m_taskKeys.insert(task.get());
        m_tasks.append(task);
    }
}

void BashTasksManager::bashTaskDidFinish(const BashTaskPtr &task)
{
    std::lock_guard guard(m_lock);
    if (m_taskKeys.remove(task.get()))
        m_tasks.removeOne(task);
}

int BashTasksManager::runningTaskCount() const
{
    std::lock_guard guard(m_lock);
    return int(m_tasks.size());
}

void ScriptPerformerWithCompletion::performWithScript(const BashScriptPtr &script, double timeout,
                                                      std::function<void()> completion)
{
    BashTaskFactory factory(script);
    factory.timeout = timeout;
    factory.completion = [completion](const BashTaskExecutionResult &) {
        if (completion)
            completion();
    };
    factory.start();
}

} // namespace purgo
