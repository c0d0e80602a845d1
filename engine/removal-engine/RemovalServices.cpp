#include "engine/removal-engine/RemovalServices.h"

#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/ProcessTable.h"
#include "engine/removal-tasks/CustomBashScript.h"

#include <QtCore/QFile>
#include <QtCore/QSet>

#include <mutex>

#include <unistd.h>

namespace purgo {

namespace {

class AnsweringLogWriter final : public RemovalLogWriter
{
public:
    void beginLogForRemoveItems(const QList<UnifiedRemoveItemPtr> &, const std::optional<QString> &,
                                const std::optional<QString> &, std::function<void()> itemsWereProcessed) override
    {
        m_queue.async([done = std::move(itemsWereProcessed)] {
            if (done)
                done();
        });
    }
    void endLogWithCompletion(std::function<void()> completion) override
    {
        m_queue.async([done = std::move(completion)] {
            if (done)
                done();
        });
    }

private:
    platform::SerialQueue m_queue{QStringLiteral("RemovalLog.standIn")};
};

class SilentTrashMonitor final : public TrashMonitorCommands
{
public:
    void excludeRemovedPaths(const QStringList &) override {}
    void cancelExcludeRemovedPaths() override {}
};

class ScriptedLoginItemsEditor final : public LoginItemsEditor
{
public:
    void removeNonSandboxedLoginItemWithName(const QString &name, Completion completion) override
    {
        if (name.isEmpty()) {
            succeedOnMain(std::move(completion));
            return;
        }
        CustomBashScript::removeUserLoginItemWithName(name, std::move(completion));
    }
    void addNonSandboxedLoginItem(const QString &path, Completion completion) override
    {
        if (path.isEmpty()) {
            succeedOnMain(std::move(completion));
            return;
        }
        CustomBashScript::addUserLoginItemWithPath(path, std::move(completion));
    }

private:
    static void succeedOnMain(Completion completion)
    {
        if (completion)
            platform::onMain([completion = std::move(completion)] { completion(true, std::nullopt); });
    }
};

class EmptySessionLoginItems final : public SessionLoginItemsStore
{
public:
    bool removeRecord(const std::shared_ptr<const SessionLoginItemRecord> &, qint32 *errorNumber,
                      std::optional<platform::SessionLoginItemsFile::RemovedItem> *) override
    {
        if (errorNumber)
            *errorNumber = -1;
        return false;
    }
    bool addRecord(const std::shared_ptr<const SessionLoginItemRecord> &) override { return false; }
};

/// The start time of a process in clock ticks since boot (field 22 of /proc/<pid>/stat).
std::optional<quint64> processStartTime(qint32 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = stat.readAll();
    // The command name (field 2) is in parentheses and may itself hold spaces and parentheses.
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    // Fields from the third on: the start time is the twentieth of them.
    if (fields.size() < 20)
        return std::nullopt;
    bool ok = false;
    const quint64 ticks = fields.at(19).toULongLong(&ok);
    return ok ? std::optional<quint64>(ticks) : std::nullopt;
}

class ProcessTableWorkspace final : public Workspace
{
public:
    QList<RunningApplicationInfo> runningApplications() override
    {
        QList<RunningApplicationInfo> apps;
        const auto processes = platform::ProcessTable::processList();
        if (!processes)
            return apps;
        // The applications are this system's only (another tree's copy is left alone); the
        // user's processes outside any bundle are listed too.
        QSet<qint32> applications;
        for (const platform::RunningApplicationInfo &application : platform::ProcessTable::runningApplications())
            applications.insert(application.process.pid);
        const quint32 me = ::geteuid();
        static const QString bundleMarker = QStringLiteral(".app/Contents/MacOS/");
        for (const platform::ProcessInfo &process : *processes) {
            const auto owner = platform::FileSystem::facts(QStringLiteral("/proc/%1").arg(process.pid));
            if (!owner || owner->ownerUid != me)
                continue;
            if (process.executablePath.contains(bundleMarker) && !applications.contains(process.pid))
                continue;
            RunningApplicationInfo app;
            app.pid = process.pid;
            app.executablePath = process.executablePath;
            app.localizedName = process.applicationName;
            app.startTime = processStartTime(process.pid);
            if (process.executablePath.contains(bundleMarker)) {
                const QString bundle = platform::Bundle::bundlePathForExecutable(process.executablePath);
                app.bundlePath = bundle;
                app.iconPath = bundle;
                const QString identifier = platform::Bundle(bundle).bundleIdentifier();
                if (!identifier.isEmpty())
                    app.bundleIdentifier = identifier;
            }
            apps.append(app);
        }
        return apps;
    }
    bool hasOnScreenWindow(qint32) override { return false; }
    void activateIgnoringOtherApps(qint32) override {}
};

struct Installed
{
    std::mutex lock;
    std::shared_ptr<RemovalLogWriter> logWriter;
    std::shared_ptr<const RemovalServices::LogWriterFactory> logWriterFactory;
    std::shared_ptr<const RemovalServices::DockBackupPathBuilder> dockBackupPathBuilder;
    std::shared_ptr<TrashMonitorCommands> trashMonitor;
    std::shared_ptr<LoginItemsEditor> loginItemsEditor;
    std::shared_ptr<SessionLoginItemsStore> sessionLoginItems;
    std::shared_ptr<Workspace> workspace;
    std::shared_ptr<const RemovalServices::FinderConfirmation> finderConfirmation;
};

Installed &installed()
{
    static Installed services;
    return services;
}

template<typename T, typename StandIn>
std::shared_ptr<T> serviceOrStandIn(std::shared_ptr<T> Installed::*member)
{
    Installed &s = installed();
    std::lock_guard guard(s.lock);
    if (!(s.*member))
        s.*member = std::make_shared<StandIn>();
    return s.*member;
}

template<typename T>
void installService(std::shared_ptr<T> Installed::*member, std::shared_ptr<T> service)
{
    Installed &s = installed();
    std::lock_guard guard(s.lock);
    s.*member = std::move(service);
}

} // namespace

std::shared_ptr<RemovalLogWriter> RemovalServices::logWriter()
{
    std::shared_ptr<const LogWriterFactory> factory;
    {
        Installed &s = installed();
        std::lock_guard guard(s.lock);
        if (s.logWriter)
            return s.logWriter;
        factory = s.logWriterFactory;
    }
    if (factory && *factory) {
        if (std::shared_ptr<RemovalLogWriter> writer = (*factory)())
            return writer;
    }
    // The stand-in is kept apart, so that a factory installed later still takes over.
    static const std::shared_ptr<RemovalLogWriter> standIn = std::make_shared<AnsweringLogWriter>();
    return standIn;
}

void RemovalServices::setLogWriterFactory(LogWriterFactory factory)
{
    Installed &s = installed();
    std::lock_guard guard(s.lock);
    s.logWriterFactory = factory ? std::make_shared<const LogWriterFactory>(std::move(factory)) : nullptr;
}

std::optional<QString> RemovalServices::buildDockBackupPlistFilePath()
{
    std::shared_ptr<const DockBackupPathBuilder> builder;
    {
        Installed &s = installed();
        std::lock_guard guard(s.lock);
        builder = s.dockBackupPathBuilder;
    }
    // Called outside the lock: the builder creates folders and files.
    return builder && *builder ? (*builder)() : std::nullopt;
}

void RemovalServices::setDockBackupPathBuilder(DockBackupPathBuilder builder)
{
    Installed &s = installed();
    std::lock_guard guard(s.lock);
    s.dockBackupPathBuilder = builder ? std::make_shared<const DockBackupPathBuilder>(std::move(builder)) : nullptr;
}

void RemovalServices::setLogWriter(std::shared_ptr<RemovalLogWriter> writer)
{
    installService(&Installed::logWriter, std::move(writer));
}

std::shared_ptr<TrashMonitorCommands> RemovalServices::trashMonitor()
{
    return serviceOrStandIn<TrashMonitorCommands, SilentTrashMonitor>(&Installed::trashMonitor);
}

void RemovalServices::setTrashMonitor(std::shared_ptr<TrashMonitorCommands> monitor)
{
    installService(&Installed::trashMonitor, std::move(monitor));
}

std::shared_ptr<LoginItemsEditor> RemovalServices::loginItemsEditor()
{
    return serviceOrStandIn<LoginItemsEditor, ScriptedLoginItemsEditor>(&Installed::loginItemsEditor);
}

void RemovalServices::setLoginItemsEditor(std::shared_ptr<LoginItemsEditor> editor)
{
    installService(&Installed::loginItemsEditor, std::move(editor));
}

std::shared_ptr<SessionLoginItemsStore> RemovalServices::sessionLoginItems()
{
    return serviceOrStandIn<SessionLoginItemsStore, EmptySessionLoginItems>(&Installed::sessionLoginItems);
}

void RemovalServices::setSessionLoginItems(std::shared_ptr<SessionLoginItemsStore> store)
{
    installService(&Installed::sessionLoginItems, std::move(store));
}

std::shared_ptr<Workspace> RemovalServices::workspace()
{
    return serviceOrStandIn<Workspace, ProcessTableWorkspace>(&Installed::workspace);
}

void RemovalServices::setWorkspace(std::shared_ptr<Workspace> workspace)
{
    installService(&Installed::workspace, std::move(workspace));
}

void RemovalServices::showConfirmationFinderAlert(const std::shared_ptr<AlertSheetHost> &window, bool aboutApplications,
                                                  std::function<void(bool)> completion)
{
    std::shared_ptr<const FinderConfirmation> confirmation;
    {
        Installed &s = installed();
        std::lock_guard guard(s.lock);
        confirmation = s.finderConfirmation;
    }
    if (confirmation && *confirmation) {
        (*confirmation)(window, aboutApplications, std::move(completion));
        return;
    }
    if (completion)
        completion(true);
}

void RemovalServices::setFinderConfirmation(FinderConfirmation confirmation)
{
    Installed &s = installed();
    std::lock_guard guard(s.lock);
    s.finderConfirmation = confirmation ? std::make_shared<const FinderConfirmation>(std::move(confirmation)) : nullptr;
}

} // namespace purgo
