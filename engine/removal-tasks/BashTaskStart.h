#pragma once

#include "engine/removal-tasks/BashTask.h"

#include <chrono>
#include <optional>

namespace purgo {

/// Starts a script through the launch script (with administrator rights and the prompt when it
/// needs them), watches its process every 0.5 seconds, reports a time-out once, and reads the
/// error blocks of the output file when the process is gone.
class BashTaskAppleScriptStart : public BashTaskStartBehaviour,
                                 public std::enable_shared_from_this<BashTaskAppleScriptStart>
{
public:
    /// Time between two looks at the process table.
    static constexpr qint64 CheckIntervalMs = 500;

    void start(const BashTaskStartInvocation &invocation) override;

protected:
    virtual void launchDidAnswer(bool success, std::optional<qint32> value);
    virtual void report(const BashTaskExecutionResult &result);
    virtual void checkProcess();
    virtual void finishFromOutput();

private:
    std::optional<qint32> m_taskProcessId;
    QString m_outputPath;
    BashTaskCompletion m_resultHandler;
    std::function<void()> m_executionCompletion;
    std::optional<double> m_timeout;
    std::optional<std::chrono::steady_clock::time_point> m_timeoutStartDate;
};

/// Hands the script to the root loop of the shared manager's launcher.
class BashTaskSudoShellStart final : public BashTaskStartBehaviour
{
public:
    void start(const BashTaskStartInvocation &invocation) override;
};

/// The kernel's process table, as the watch reads it.
class BSDProcess final
{
public:
    BSDProcess() = delete;
    /// Every process id; nothing when the table cannot be read.
    [[nodiscard]] static std::optional<QList<qint32>> processList();
};

} // namespace purgo
