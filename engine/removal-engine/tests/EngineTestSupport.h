#pragma once

#include "platform/Dispatch.h"
#include "engine/removal-engine/PreOperationsCloseAlertManager.h"
#include "engine/removal-engine/RemovalServices.h"
#include "engine/removal-protocols/UnifiedRemoveProtocols.h"
#include "engine/removal-tasks/AlertSheetHost.h"
#include "engine/removal-tasks/tests/TasksTestSupport.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace purgo::test {

/// A file or folder to remove, with what the remover told it.
class TestFileItem : public UnifiedRemoveFileItem
{
public:
    explicit TestFileItem(QString path) : m_path(std::move(path)) {}
    void removeItemWithListener(const UnifiedRemoveItemListenerPtr &listener) override;
    void onUnifiedRemoveItemRemoveCompleted(bool completed, const std::optional<platform::Error> &error) override;
    QSet<QString> unifiedRemoveItemPaths() const override;
    QString getUnifiedRemoveFileItemPath() const override { return m_path; }

    /// The answers of the remover, in order: true for success.
    QList<bool> answers() const;
    std::function<void()> beforeRemoval; ///< runs on the remove queue before the removal

private:
    QString m_path;
    mutable std::mutex m_lock;
    QList<bool> m_answers;
};

/// An item that reports what it is told to, without touching any file.
class ScriptedItem : public UnifiedRemoveItem
{
public:
    ScriptedItem(QString name, bool succeeds) : m_name(std::move(name)), m_succeeds(succeeds) {}
    void removeItemWithListener(const UnifiedRemoveItemListenerPtr &listener) override;
    void onUnifiedRemoveItemRemoveCompleted(bool completed, const std::optional<platform::Error> &) override;
    QSet<QString> unifiedRemoveItemPaths() const override { return {m_name}; }

    const QString &name() const { return m_name; }
    QList<bool> answers() const;
    std::function<void(const QString &)> onRemove; ///< called with the name when removal starts
    std::optional<platform::Error> error;

private:
    QString m_name;
    bool m_succeeds;
    mutable std::mutex m_lock;
    QList<bool> m_answers;
};

/// A window that answers sheet alerts with scripted buttons and keeps what it showed.
class ScriptedWindow final : public AlertSheetHost
{
public:
    void showSheetAlert(const SheetAlert &alert, std::function<void(int, bool)> done) override;
    QList<SheetAlert> shown;
    QList<int> answers; ///< taken first to last; -1 when none is left
};

/// The running applications the tests declare.
class FakeWorkspace final : public Workspace
{
public:
    QList<RunningApplicationInfo> runningApplications() override;
    bool hasOnScreenWindow(qint32 pid) override;
    void activateIgnoringOtherApps(qint32 pid) override;

    void setApps(const QList<RunningApplicationInfo> &apps);
    QList<qint32> withWindows;
    QList<qint32> activated;
    std::atomic<int> listings = 0;

private:
    std::mutex m_lock;
    QList<RunningApplicationInfo> m_apps;
};

/// A removal log that records its calls and always answers.
class RecordingLogWriter final : public RemovalLogWriter
{
public:
    void beginLogForRemoveItems(const QList<UnifiedRemoveItemPtr> &items, const std::optional<QString> &context,
                                const std::optional<QString> &dockBackupPath, std::function<void()> itemsWereProcessed) override;
    void endLogWithCompletion(std::function<void()> completion) override;
    QStringList calls() const;

private:
    mutable std::mutex m_lock;
    QStringList m_calls;
    platform::SerialQueue m_queue{QStringLiteral("test.log")};
};

class RecordingTrashMonitor final : public TrashMonitorCommands
{
public:
    void excludeRemovedPaths(const QStringList &paths) override;
    void cancelExcludeRemovedPaths() override;
    QStringList commands() const;

private:
    mutable std::mutex m_lock;
    QStringList m_commands;
};

/// Sets or clears the immutable ("locked") flag with chattr; false when the file system keeps
/// none or we may not set it.
bool setLocked(const QString &path, bool locked);

/// A running application of a bundle.
RunningApplicationInfo runningApp(qint32 pid, const QString &bundlePath, const QString &bundleId, const QString &name);

/// The task fixture with the engine's services replaced by recording fakes, reset afterwards.
class EngineFixture : public TasksFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::shared_ptr<FakeWorkspace> m_workspace = std::make_shared<FakeWorkspace>();
    std::shared_ptr<RecordingLogWriter> m_log = std::make_shared<RecordingLogWriter>();
    std::shared_ptr<RecordingTrashMonitor> m_monitor = std::make_shared<RecordingTrashMonitor>();
};

} // namespace purgo::test
