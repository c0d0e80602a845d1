#include "engine/removal-tasks/BashTaskStart.h"

#include "foundation/base/BundleInfo.h"
#include "platform/Dispatch.h"
#include "platform/ProcessTable.h"
#include "platform/ScriptLauncher.h"
#include "engine/removal-tasks/AppleScriptsManager2.h"
#include "engine/removal-tasks/BashSudoLauncher.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLoggingCategory>
#include <QtCore/QThread>

Q_LOGGING_CATEGORY(lcTaskStart, "purgo.tasks.start")

namespace purgo {

namespace {
QString applicationName()
{
    if (auto name = bundleinfo::bundleName(bundleinfo::mainBundleInfo()))
        return *name;
    return QCoreApplication::applicationName();
}
} // namespace

QStringList ScriptExecutionParameters::launchArguments() const
{
    return {scriptPath, useAdminPrivileges ? QStringLiteral("adm") : QString(),
            AppleScriptsManager2Localizable::makeChangesPromptWithAppName(applicationName()), outputPath};
}

void ScriptExecutionParameters::execute(const std::shared_ptr<AppleScriptsManager2Delegate> &delegate,
                                        std::function<void(bool, std::optional<qint32>)> completion) const
{
    AppleScriptsManager2::shared()->run(
        AppleScript::launchScript(), launchArguments(), delegate,
        [completion](bool success, std::optional<QVariant> value) {
            std::optional<qint32> pid;
            if (value) {
                bool ok = false;
                const int number = value->toInt(&ok);
                if (ok)
                    pid = number;
            }
            platform::onMain([completion, success, pid] { completion(success, pid); });
        });
}

std::optional<QList<qint32>> BSDProcess::processList()
{
    return platform::ProcessTable::processIds();
}

// ---------------------------------------------------------------------------------------------

void BashTaskAppleScriptStart::start(const BashTaskStartInvocation &invocation)
{
    m_timeout = invocation.timeout;
    m_outputPath = invocation.parameters.outputPath;
    m_resultHandler = invocation.resultHandler;
    m_executionCompletion = invocation.executionCompletion;
    auto self = shared_from_this();
    invocation.parameters.execute(invocation.delegate, [self](bool success, std::optional<qint32> pid) {
        self->launchDidAnswer(success, pid);
    });
}

void BashTaskAppleScriptStart::launchDidAnswer(bool success, std::optional<qint32> value)
{
    if (m_timeout)
        m_timeoutStartDate = std::chrono::steady_clock::now();
    if (success)
        m_taskProcessId = value;
    auto self = shared_from_this();
    platform::onMain([self] { self->checkProcess(); });
}

void BashTaskAppleScriptStart::checkProcess()
{
    if (m_taskProcessId) {
        // The launcher knows its own children: a process that took the id after ours ended is
        // not ours (on a busy machine ids come round again within minutes). An id it does not
        // know is looked up in the process table.
        const std::optional<bool> ours = platform::ScriptLauncher::isRunning(*m_taskProcessId);
        const auto table = ours ? std::nullopt : BSDProcess::processList();
        if (ours ? *ours : (table && table->contains(*m_taskProcessId))) {
            if (m_timeout && m_timeoutStartDate) {
                const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - *m_timeoutStartDate;
                if (elapsed.count() > *m_timeout) {
                    m_timeoutStartDate.reset();
                    qCInfo(lcTaskStart) << "script" << *m_taskProcessId << "passed its time-out of" << *m_timeout << "s";
                    BashTaskExecutionResult result;
                    result.taskPerformed = true;
                    result.timedOut = true;
                    report(result);
                }
            }
            auto self = shared_from_this();
            platform::DispatchQueue::main().asyncAfter(CheckIntervalMs, [self] { self->checkProcess(); });
            return;
        }
    }
    auto self = shared_from_this();
    platform::DispatchQueue::global(platform::QualityOfService::UserInitiated).async([self] { self->finishFromOutput(); });
}

void BashTaskAppleScriptStart::finishFromOutput()
{
    BashTaskExecutionResult result;
    result.taskPerformed = m_taskProcessId.has_value();
    result.errors = errorsFromOutputFile(m_outputPath);
    if (m_taskProcessId) {
        // The reaper may be a moment behind the process table.
        for (int i = 0; i < 50 && !result.exitStatus; ++i) {
            result.exitStatus = platform::ScriptLauncher::takeExitStatus(*m_taskProcessId);
            if (!result.exitStatus)
                QThread::msleep(10);
        }
        if (result.exitStatus)
            qCInfo(lcTaskStart) << "script" << *m_taskProcessId << "ended with status" << *result.exitStatus;
    }
    report(result);
    // The completion holds the task, which holds this strategy: let go of it once called, or
    // neither would ever be freed.
    const auto executionCompletion = std::move(m_executionCompletion);
    m_executionCompletion = nullptr;
    if (executionCompletion)
        executionCompletion();
}

void BashTaskAppleScriptStart::report(const BashTaskExecutionResult &result)
{
    auto self = shared_from_this();
    platform::onMain([self, result] {
        if (self->m_resultHandler) {
            const auto handler = std::move(self->m_resultHandler);
            self->m_resultHandler = nullptr;
            handler(result);
        }
    });
}

void BashTaskSudoShellStart::start(const BashTaskStartInvocation &invocation)
{
    BashTasksManager::shared()->sudoLauncher()->run(invocation);
}

} // namespace purgo
