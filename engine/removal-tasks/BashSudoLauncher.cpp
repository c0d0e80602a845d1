#include "engine/removal-tasks/BashSudoLauncher.h"

#include "platform/AdminRunner.h"
#include "platform/FileSystem.h"
#include "platform/TempDir.h"
#include "foundation/shell-quoting/ShellQuoting.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileSystemWatcher>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSaveFile>

Q_LOGGING_CATEGORY(lcSudoLauncher, "purgo.tasks.root")

namespace purgo {

BashSudoLauncher::PathSettings BashSudoLauncher::PathSettings::fromFolder(const QString &folder)
{
    PathSettings settings;
    settings.conversationURL = folder;
    const QString base = folder + QLatin1Char('/');
    settings.scriptURL = base + QStringLiteral("script.sh");
    settings.tempOutputURL = base + QStringLiteral("completion_tmp");
    settings.completionURL = base + QStringLiteral("completion.msgtoc");
    settings.terminationURL = base + QStringLiteral("ptermflag.msgtoas");
    return settings;
}

QString BashSudoLauncher::loopText(const PathSettings &settings)
{
    const QString termination = shellDoubleQuoted(settings.terminationURL);
    const QString script = shellDoubleQuoted(settings.scriptURL);
    const QString completion = shellDoubleQuoted(settings.completionURL);
    const QString tempOutput = shellDoubleQuoted(settings.tempOutputURL);
    const QString folder = shellDoubleQuoted(settings.conversationURL);
    const QStringList lines = {
        QStringLiteral("#!/bin/bash"),
        QStringLiteral("shouldStayAlive=true"),
        QStringLiteral("while [[ \"$shouldStayAlive\" = true ]]; do"),
        QStringLiteral("    if [ -f ") + termination + QStringLiteral(" ]; then"),
        QStringLiteral("        shouldStayAlive=false"),
        QStringLiteral("    else"),
        QStringLiteral("        if [ -f ") + script + QStringLiteral(" ]; then"),
        QStringLiteral("            sudo sh ") + script + QLatin1Char(' ') + completion + QLatin1Char(' ') + tempOutput,
        QStringLiteral("            rm ") + script,
        QStringLiteral("        else"),
        QStringLiteral("            sleep 0.2"),
        QStringLiteral("        fi"),
        QStringLiteral("    fi"),
        QStringLiteral("done"),
        QStringLiteral("rm $0"),
        QStringLiteral("rm -rf ") + folder,
    };
    return lines.join(QLatin1Char('\n'));
}

QString BashSudoLauncher::triggerText(const QString &taskScriptPath)
{
    const QString task = shellDoubleQuoted(taskScriptPath);
    return QStringLiteral("if [[ -f ") + task + QStringLiteral(" ]]; then\n")
           + QStringLiteral("\tsudo sh ") + task + QStringLiteral(" &> $2\n")
           + QStringLiteral("else\n")
           + QStringLiteral("\techo \"FILE DOES NOT EXIST\" > $2\n")
           + QStringLiteral("fi\n")
           + QStringLiteral("mv $2 $1\n");
}

BashSudoLauncherDaemonScript::BashSudoLauncherDaemonScript(const BashSudoLauncher::PathSettings &settings)
    : m_bash(BashSudoLauncher::loopText(settings))
{
}

// ---------------------------------------------------------------------------------------------

std::shared_ptr<BashSudoLauncher> BashSudoLauncher::make()
{
    std::shared_ptr<BashSudoLauncher> launcher(new BashSudoLauncher());
    const auto folder = platform::TempDir::createFolder(QStringLiteral("conversation-"));
    launcher->m_pathSettings = PathSettings::fromFolder(folder ? *folder : QString());
    if (!folder)
        qCWarning(lcSudoLauncher) << "no conversation folder:" << folder.error().toString();

    // The watcher and the end-of-application hook live on the main thread.
    std::weak_ptr<BashSudoLauncher> weak = launcher;
    const QString path = launcher->m_pathSettings.conversationURL;
    platform::onMain([weak, path] {
        auto self = weak.lock();
        if (!self || self->m_terminated)
            return;
        auto *watcher = new QFileSystemWatcher(QCoreApplication::instance());
        if (!path.isEmpty())
            watcher->addPath(path);
        QObject::connect(watcher, &QFileSystemWatcher::directoryChanged, watcher, [weak](const QString &) {
            if (auto launcher = weak.lock())
                launcher->directoryDidChange();
        });
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, watcher, [weak] {
            if (auto launcher = weak.lock())
                launcher->terminate();
        });
        self->m_directoryWatcher = watcher;
    });
    return launcher;
}

BashSudoLauncher::~BashSudoLauncher()
{
    if (m_session)
        m_session->close();
}

bool BashSudoLauncher::isStarted() const
{
    return m_started;
}

int BashSudoLauncher::daemonStartCount() const
{
    int count = 0;
    const_cast<platform::SerialQueue &>(m_queue).sync([&] { count = m_daemonStarts; });
    return count;
}

void BashSudoLauncher::run(const BashTaskStartInvocation &invocation)
{
    auto self = shared_from_this();
    m_queue.async([self, invocation] {
        Task task;
        task.scriptPath = invocation.parameters.scriptPath;
        task.scriptBytes = invocation.parameters.scriptBytes;
        task.completion = [invocation](const BashTaskExecutionResult &result) {
            if (invocation.resultHandler)
                invocation.resultHandler(result);
            if (invocation.executionCompletion)
                invocation.executionCompletion();
        };
        self->m_executionQueue.enqueue(std::move(task));
        self->processNext();
    });
}

void BashSudoLauncher::processNext()
{
    if (m_currentTask || m_executionQueue.isEmpty())
        return;
    m_currentTask = m_executionQueue.dequeue();
    m_currentTask->serial = ++m_lastSerial;
    if (!m_started) {
        m_started = true;
        startDaemon();
    }
    const QString trigger = triggerText(m_currentTask->scriptPath);
    auto self = shared_from_this();
    m_currentActionOnDirectoryEvent = [self] { self->checkCompletion(); };

    QSaveFile file(m_pathSettings.scriptURL);
    const QByteArray bytes = trigger.toUtf8();
    if (m_pathSettings.conversationURL.isEmpty() || !file.open(QIODevice::WriteOnly)
        || file.write(bytes) != bytes.size() || !file.commit()) {
        finishCurrentTask(false);
        return;
    }

    // The root side gets only bytes: those the task wrote, else the file read here. A file that
    // is gone (or replaced by a link) is not run, as the trigger would not run it.
    QFile script(m_currentTask->scriptPath);
    if (!platform::FileSystem::exists(m_currentTask->scriptPath) || platform::FileSystem::isSymLink(m_currentTask->scriptPath)
        || (!m_currentTask->scriptBytes && !script.open(QIODevice::ReadOnly))) {
        scriptDidRun(m_currentTask->serial, QByteArrayLiteral("FILE DOES NOT EXIST\n"), true, 0);
        return;
    }
    const QByteArray scriptBytes = m_currentTask->scriptBytes ? *m_currentTask->scriptBytes : script.readAll();
    if (!m_session) {
        // The root side could not be started; daemonDidFinish reports the task.
        return;
    }
    const quint64 serial = m_currentTask->serial;
    m_session->run(scriptBytes, [self, serial](const platform::AdminReply &reply) {
        self->m_queue.async([self, serial, reply] {
            self->scriptDidRun(serial, reply.output, reply.status == platform::AdminReply::Status::Ran, reply.exitStatus);
        });
    });
}

void BashSudoLauncher::startDaemon()
{
    ++m_daemonStarts;
    // The loop's text, for the record; the root side here is the runner program.
    const BashSudoLauncherDaemonScript loop(m_pathSettings);
    Q_UNUSED(loop);
    auto self = shared_from_this();
    auto holder = std::make_shared<std::weak_ptr<platform::AdminSession>>();
    // The holder is filled below, before the queue runs the end notice.
    auto session = platform::AdminSession::start([self, holder] {
        self->m_queue.async([self, holder] { self->daemonDidFinish(holder->lock()); });
    });
    if (!session) {
        qCWarning(lcSudoLauncher) << "cannot start the root side:" << session.error().toString();
        m_queue.async([self] { self->daemonDidFinish(nullptr); });
        return;
    }
    m_session = *session;
    *holder = m_session;
}

void BashSudoLauncher::scriptDidRun(quint64 serial, const QByteArray &output, bool ran, int exitStatus)
{
    if (!m_currentTask || m_currentTask->serial != serial)
        return; // an answer for a task that was already reported
    if (!ran) {
        // The root side could not run the script (it could not write its copy or start the
        // shell, or it has ended): the task was not performed, and the next script is taken.
        qCWarning(lcSudoLauncher) << "the root side did not run the script";
        finishCurrentTask(false);
        return;
    }
    qCInfo(lcSudoLauncher) << "root script ended with status" << exitStatus;
    m_currentTask->exitStatus = exitStatus;
    m_currentTask->errors = errorsFromOutput(QString::fromUtf8(output));
    // What the trigger does after the script: the output becomes the completion file, and the
    // loop removes the trigger.
    QFile::remove(m_pathSettings.tempOutputURL);
    QFile out(m_pathSettings.tempOutputURL);
    if (out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        out.write(output);
        out.close();
        QFile::remove(m_pathSettings.completionURL);
        QFile::rename(m_pathSettings.tempOutputURL, m_pathSettings.completionURL);
    }
    QFile::remove(m_pathSettings.scriptURL);
    directoryDidChange();
}

void BashSudoLauncher::directoryDidChange()
{
    auto self = shared_from_this();
    m_queue.async([self] {
        if (self->m_currentActionOnDirectoryEvent)
            self->m_currentActionOnDirectoryEvent();
    });
}

void BashSudoLauncher::checkCompletion()
{
    if (!platform::FileSystem::exists(m_pathSettings.scriptURL))
        finishCurrentTask(true);
}

void BashSudoLauncher::finishCurrentTask(bool performed)
{
    m_currentActionOnDirectoryEvent = nullptr;
    // The trigger's removal and the end of the root side may both finish the same task.
    if (m_finishing)
        return;
    m_finishing = true;
    auto self = shared_from_this();
    platform::onMain([self, performed] { self->completeCurrentTask(performed); });
}

void BashSudoLauncher::completeCurrentTask(bool performed)
{
    // The current task cannot change until cleanUpAfterTask.
    if (m_currentTask && m_currentTask->completion) {
        BashTaskExecutionResult result;
        result.taskPerformed = performed;
        result.exitStatus = m_currentTask->exitStatus;
        result.errors = m_currentTask->errors;
        m_currentTask->completion(result);
    }
    auto self = shared_from_this();
    m_queue.async([self] { self->cleanUpAfterTask(); });
}

void BashSudoLauncher::cleanUpAfterTask()
{
    QFile::remove(m_pathSettings.tempOutputURL);
    QFile::remove(m_pathSettings.completionURL);
    m_currentTask.reset();
    m_finishing = false;
    processNext();
}

void BashSudoLauncher::daemonDidFinish(const std::shared_ptr<platform::AdminSession> &session)
{
    // On the queue.
    if (session != m_session)
        return; // an earlier root side
    m_session.reset();
    while (!m_executionQueue.isEmpty()) {
        Task task = m_executionQueue.dequeue();
        platform::onMain([task] {
            if (task.completion)
                task.completion(BashTaskExecutionResult{});
        });
    }
    // Only a current task is finished: the clean-up after it empties the current task, and it
    // must not empty a task that a later run made current meanwhile.
    if (m_currentTask)
        finishCurrentTask(false);
    m_started = false;
}

void BashSudoLauncher::terminate()
{
    if (m_terminated)
        return;
    m_terminated = true;
    if (m_directoryWatcher) {
        m_directoryWatcher->disconnect();
        m_directoryWatcher->deleteLater();
    }
    if (m_started) {
        QFile stop(m_pathSettings.terminationURL);
        if (stop.open(QIODevice::WriteOnly))
            stop.close();
        std::shared_ptr<platform::AdminSession> session;
        m_queue.sync([&] { session = m_session; });
        if (session)
            session->close(); // the root side ends after the script it runs
    }
    if (!m_pathSettings.conversationURL.isEmpty())
        QDir(m_pathSettings.conversationURL).removeRecursively();
}

} // namespace purgo
