/*
 * Turns a logged Dock state into a "Restore" menu action that runs as a chain of asynchronous
 * steps. Each step starts in the completion of the one before, which keeps the order without
 * blocking the caller. The closures of the chain hold the `DockChanger` and the paths by value and
 * never the performer, so a restore under way does not depend on the performer staying alive.
 */
#include "engine/history/restore/HRDockBarActionPerformer.h"

#include "engine/history/log/QOLog.h"
#include "engine/history/model/HRStringsLocalizable.h"
#include "platform/PropertyList.h"
#include "engine/removal-dock/DockChanger.h"
#include "engine/removal-tasks/BashTask.h"
#include "engine/removal-tasks/ScriptObjects.h"

#include <QtCore/QLoggingCategory>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcHistoryDock, "purgo.history.dock")

/// A backup is usable when a dictionary property list lies at its path.
bool isDockBackupAt(const QString &path)
{
    if (path.isEmpty())
        return false;
    const auto value = platform::PropertyList::readFile(path);
    return value && value->typeId() == QMetaType::QVariantMap;
}

} // namespace

std::optional<HRContextMenuItem> HRDockBarActionPerformer::menu()
{
    // A kept menu item does not keep the performer alive. Once the performer is gone, the lock
    // fails and the action does nothing.
    const std::weak_ptr<HRDockBarActionPerformer> weakSelf = weak_from_this();
    return HRContextMenuItem{HRStringsLocalizable::restoreMenuItemTitle(), QStringLiteral("restore"), [weakSelf] {
                                 if (const auto self = weakSelf.lock())
                                     self->restore();
                             }};
}

void HRDockBarActionPerformer::restore()
{
    const std::optional<QUrl> url = m_log ? m_log->url() : std::nullopt;
    if (!url || !url->isLocalFile())
        return;
    const QString loggedPath = url->toLocalFile();
    const std::shared_ptr<DockChanger> dock = DockChanger::init();
    m_dockChanger = dock;
    const std::shared_ptr<QOLog> &front = QOLog::shared();
    const QString backupPath = front ? front->buildDockBackupPlistFilePath().value_or(QString()) : QString();
    if (backupPath.isEmpty()) {
        qCWarning(lcHistoryDock) << "no place for a backup of the present Dock; the Dock is not restored";
        return;
    }

    // The present state is saved first; without that save the restore could not be undone.
    dock->makeDockBackup(backupPath, [dock, loggedPath, backupPath](bool) {
        // The callback's flag is not looked at: what lies on disk decides, so a file that is
        // missing or not a dictionary ends the chain before the Dock is changed.
        if (!isDockBackupAt(backupPath)) {
            qCWarning(lcHistoryDock) << "the present Dock could not be saved; the Dock is not restored";
            return;
        }
        dock->restoreDockFromBackupFile(loggedPath, [dock, backupPath] {
            auto relaunch = std::make_shared<CompoundBashScript>();
            dock->relaunchDockIfNeededWithDelayedTasks(*relaunch, true, [] {});
            BashTaskFactory factory(relaunch);
            factory.forceAppleScriptStart = true;
            factory.completion = [backupPath](const BashTaskExecutionResult &) {
                // The log is asked for again here, because this runs after the relaunch script,
                // long after `restore()` returned.
                if (QOLog::shared())
                    HRCustomActionLogger::logDockStateCustomAction(backupPath);
            };
            (void)factory.start();
        });
    });
}

} // namespace purgo
