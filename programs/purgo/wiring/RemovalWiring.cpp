#include "programs/purgo/wiring/RemovalWiring.h"

#include "engine/removal-engine/SharedDocumentEdits.h"

#include "programs/purgo/wiring/DataDecoderAdapter.h"
#include "programs/purgo/wiring/ReviewSizeWiring.h"

#include "engine/apps/SessionLoginItems.h"
#include "engine/apps-list/AppsList.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/history/log/QOLog.h"
#include "engine/history/log/QOLogAsync.h"
#include "engine/leftovers-engine/DependencyModelServices.h"
#include "platform/NotificationCenter.h"
#include "engine/removal-dock/DockChanger.h"
#include "engine/removal-engine/DependencyDisplaySource.h"
#include "engine/removal-engine/RemovalServices.h"
#include "engine/removal-engine/UnifiedRemoveItems.h"
#include "engine/removal-protocols/UnifiedRemoveWorkers.h"
#include "engine/removal-review/TrashManager.h"
#include "engine/removal-tasks/AppleScriptsManager2.h"

#include <memory>

namespace purgo {

bool SharedSessionLoginItems::removeRecord(const std::shared_ptr<const SessionLoginItemRecord> &record, qint32 *errorNumber)
{
    if (!record)
        return false;
    int status = 0;
    const bool removed = SessionLoginItems::sharedInstance().removeRecord(*record, &status);
    if (errorNumber)
        *errorNumber = status;
    return removed;
}

bool SharedSessionLoginItems::addRecord(const std::shared_ptr<const SessionLoginItemRecord> &record)
{
    return record && SessionLoginItems::sharedInstance().addRecord(*record);
}

void wireRemoval()
{
    AppsListManager::Environment environment = AppsListManager::sharedManager()->environment();
    environment.markRemovalDataChanged = [] { TrashManager::sharedInstance()->markAsChanged(); };
    AppsListManager::setSharedEnvironment(std::move(environment));
    // A changed selection marks the summaries too, before the screens that read them hear of it
    // (this observer is added at start-up, ahead of theirs). One observer for the life of the
    // process, also when the wiring runs again.
    static bool observingSelection = false;
    if (!observingSelection) {
        observingSelection = true;
        platform::NotificationCenter::defaultCenter()
            .addObserver(AppNotification::ItemSelectionChangedNotificationName(), QVariant(),
                         [](const platform::Notification &) { TrashManager::sharedInstance()->markAsChanged(); })
            .detach();
    }

    AppsContainerDisplaySource::setListMembershipTest([](const AppsContainerPtr &app) {
        for (const AppsListPtr &list : AppsListManager::sharedManager()->getAllLists()) {
            if (list && list->isContainsAppItem(app))
                return true;
        }
        return false;
    });

    RemovalServices::setLogWriterFactory([] { return std::make_shared<QOLogAsync>(); });
    RemovalServices::setDockBackupPathBuilder([] { return QOLog::shared()->buildDockBackupPlistFilePath(); });
    // What a removal takes out of browsers' documents is kept beside the history's logs.
    SharedDocumentEdits::setFolder([]() -> std::optional<QString> {
        const std::optional<QString> logs = QOLog::shared()->logFolderPath();
        return logs ? std::optional<QString>(*logs + QStringLiteral("/DocumentEdits")) : std::nullopt;
    });
    RemovalServices::setSessionLoginItems(std::make_shared<SharedSessionLoginItems>());

    DependencyModelServices::setDockTest([](const QString &path) { return DockChanger::isHasInDockApplicationWithPath(path); });
    DependencyModelServices::setSessionLoginItemsTest([](const std::shared_ptr<const SessionLoginItemRecord> &record) {
        return record && SessionLoginItems::sharedInstance().hasRecord(*record, true);
    });

    // The shell tasks of a run start through the shipped launch script, stored in the suite's
    // data-file format.
    AppleScriptsManager2::shared()->setDataDecoder(makeDataDecoder());

    UnifiedFileRemover::setShared(UnifiedFileRemoverWorker::shared());
    UnifiedLoginItemRemover::setShared(UnifiedLoginItemRemoverWorker::shared());

    wireReviewSizeRequests();
}

} // namespace purgo
