#include "engine/removal-engine/UnifiedRemoveItems.h"

#include "engine/files/FileLayerServices.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/Trash.h"
#include "engine/removal-engine/RemovalServices.h"
#include "engine/removal-engine/SharedDocumentEdits.h"
#include "platform/SystemRoot.h"

#include <QtCore/QDir>
#include <QtCore/QUrl>

namespace purgo {

// ---------------------------------------------------------------------------------------------
// Files

UnifiedFileRemoverWorker::UnifiedFileRemoverWorker()
    : m_rootRemover(std::make_shared<RootFileRemover>())
{
}

std::shared_ptr<UnifiedFileRemoverWorker> UnifiedFileRemoverWorker::shared()
{
    static const auto worker = std::make_shared<UnifiedFileRemoverWorker>();
    return worker;
}

void UnifiedFileRemoverWorker::setFileOperationsForTesting(FileOperations operations)
{
    std::lock_guard guard(m_operationsLock);
    m_operations = std::move(operations);
}

UnifiedFileRemoverWorker::FileOperations UnifiedFileRemoverWorker::fileOperations() const
{
    std::lock_guard guard(m_operationsLock);
    FileOperations operations = m_operations;
    if (!operations.moveToTrash)
        operations.moveToTrash = [](const QString &path) { return platform::Trash::moveToTrash(path); };
    if (!operations.removeItem)
        operations.removeItem = [](const QString &path) { return platform::FileSystem::removeItem(path); };
    return operations;
}

void UnifiedFileRemoverWorker::removeItem(const UnifiedRemoveFileItemPtr &item, const UnifiedRemoveItemListenerPtr &listener)
{
    if (!listener)
        return;
    const QString path = item ? item->getUnifiedRemoveFileItemPath() : QString();
    // Only a missing entry is "already gone"; an item we cannot examine (a folder we may not
    // search, a link loop, a name too long) is a failure with that error, for the second pass.
    const platform::Result<bool> present = path.isEmpty() ? platform::Result<bool>(false) : platform::FileSystem::presence(path);
    if (!present) {
        onDuplicateItemRemoveFailed(item, present.error(), listener);
        return;
    }
    if (!*present) {
        notifyListenerThatItemRemoveSucceed(listener, item); // already gone counts as removed
        return;
    }
    if (listener->isNeedRemoveToTrash())
        recycleItem(item, listener);
    else
        deleteItem(item, listener);
}

void UnifiedFileRemoverWorker::recycleItem(const UnifiedRemoveFileItemPtr &item, const UnifiedRemoveItemListenerPtr &listener)
{
    const QString path = QDir::cleanPath(item->getUnifiedRemoveFileItemPath());
    if (!path.isEmpty())
        RemovalServices::trashMonitor()->excludeRemovedPaths({path});
    const platform::Result<QString> moved = fileOperations().moveToTrash(path);
    if (!moved) {
        const platform::Result<bool> present = platform::FileSystem::presence(path);
        if (present && !*present)
            notifyListenerThatItemRemoveSucceed(listener, item); // it went all the same
        else
            onDuplicateItemRemoveFailed(item, moved.error(), listener);
        return;
    }
    item->notePathInTrash(*moved);
    notifyListenerThatItemRemoveSucceed(listener, item);
}

void UnifiedFileRemoverWorker::deleteItem(const UnifiedRemoveFileItemPtr &item, const UnifiedRemoveItemListenerPtr &listener)
{
    const platform::Result<void> removed = fileOperations().removeItem(item->getUnifiedRemoveFileItemPath());
    if (removed)
        notifyListenerThatItemRemoveSucceed(listener, item);
    else
        onDuplicateItemRemoveFailed(item, removed.error(), listener);
}

void UnifiedFileRemoverWorker::notifyListenerThatItemRemoveSucceed(const UnifiedRemoveItemListenerPtr &listener,
                                                                   const UnifiedRemoveFileItemPtr &item)
{
    if (listener)
        listener->onUnifiedItem(item, true, std::nullopt);
}

void UnifiedFileRemoverWorker::onDuplicateItemRemoveFailed(const UnifiedRemoveFileItemPtr &item,
                                                           const std::optional<platform::Error> &error,
                                                           const UnifiedRemoveItemListenerPtr &listener)
{
    if (listener)
        listener->onUnifiedItem(item, false, error);
}

bool UnifiedFileRemoverWorker::isOnlyAppsIn(const QList<RootFileRemoveItemPtr> &items)
{
    for (const RootFileRemoveItemPtr &item : items) {
        if (item && item->path() && !FileLayerServices::isApplicationAtPath(*item->path()))
            return false;
    }
    return true;
}

RootFileRemoveItemPtr UnifiedFileRemoverWorker::generateFinderRemoverItemFromErrorInfo(const UnifiedRemoveErrorInfoPtr &info,
                                                                                       bool permanently)
{
    if (!info)
        return nullptr;
    const auto fileItem = std::dynamic_pointer_cast<UnifiedRemoveFileItem>(info->item());
    if (!fileItem)
        return nullptr;
    auto item = std::make_shared<RootFileRemoveItem>(fileItem, info);
    return item->isCanBeRemovedPermanently(permanently) ? item : nullptr;
}

void UnifiedFileRemoverWorker::checkNotRemovedItems(const QList<UnifiedRemoveErrorInfoPtr> &infos,
                                                    const UnifiedRemovedInfoCheckListenerPtr &listener,
                                                    std::function<void()> completion)
{
    const bool permanently = listener && !listener->isNeedRemoveToTrash();
    QList<RootFileRemoveItemPtr> kept;
    for (const UnifiedRemoveErrorInfoPtr &info : infos) {
        if (auto item = generateFinderRemoverItemFromErrorInfo(info, permanently))
            kept.append(item);
    }
    if (kept.isEmpty() || !listener) {
        if (completion)
            completion();
        return;
    }
    const std::shared_ptr<RootFileRemover> root = m_rootRemover;
    listener->askAboutAbilityToRemoveWithTextAboutRemovingOnlyApps(
        isOnlyAppsIn(kept), [root, kept, permanently, listener, completion](bool mayGoOn) {
            if (mayGoOn)
                root->remove(kept, permanently, listener, completion);
            else if (completion)
                completion();
        });
}

// ---------------------------------------------------------------------------------------------
// Groups

UnifiedMultiItemRemover::UnifiedMultiItemRemover(UnifiedRemoveItemListenerPtr targetListener,
                                                 UnifiedRemoveItemPtr removeItem, QList<UnifiedRemoveItemPtr> items)
    : m_targetListener(std::move(targetListener)), m_answeringListener(m_targetListener), m_removeItem(std::move(removeItem)),
      m_itemsToBeRemoved(std::move(items)), m_countOfItemsToBeRemoved(m_itemsToBeRemoved.size())
{
}

std::shared_ptr<UnifiedMultiItemRemover> UnifiedMultiItemRemover::make(const UnifiedRemoveItemListenerPtr &targetListener,
                                                                       const UnifiedRemoveItemPtr &targetRemoveItem,
                                                                       const QList<UnifiedRemoveItemPtr> &itemsToBeRemoved)
{
    auto remover = std::make_shared<UnifiedMultiItemRemover>(targetListener, targetRemoveItem, itemsToBeRemoved);
    remover->removeItems();
    return remover;
}

void UnifiedMultiItemRemover::removeItems()
{
    if (m_itemsToBeRemoved.isEmpty()) {
        // Nothing to wait for: without this the group would never report and the run would stall.
        UnifiedRemoveItemPtr group;
        UnifiedRemoveItemListenerPtr listener;
        {
            std::lock_guard guard(m_lock);
            m_wasCalled = true;
            group = std::move(m_removeItem);
            listener = std::move(m_targetListener);
        }
        if (listener)
            listener->onUnifiedItem(group, true, std::nullopt);
        return;
    }
    const auto self = shared_from_this();
    for (const UnifiedRemoveItemPtr &item : m_itemsToBeRemoved)
        item->removeItemWithListener(self);
}

void UnifiedMultiItemRemover::onUnifiedItem(const UnifiedRemoveItemPtr &, bool removeCompleted,
                                            const std::optional<platform::Error> &error)
{
    UnifiedRemoveItemPtr group;
    UnifiedRemoveItemListenerPtr listener;
    {
        std::lock_guard guard(m_lock);
        if (m_wasCalled)
            return;
        if (removeCompleted) {
            if (--m_countOfItemsToBeRemoved > 0)
                return;
        }
        m_wasCalled = true;
        // Reported once, the group and its listener are let go: a group item keeps its remover,
        // and a run keeps the items it was told about, so holding either on would keep them all
        // alive for good.
        group = std::move(m_removeItem);
        listener = std::move(m_targetListener);
    }
    if (!listener)
        return;
    if (removeCompleted)
        listener->onUnifiedItem(group, true, std::nullopt);
    else
        listener->onUnifiedItem(group, false, error);
}

bool UnifiedMultiItemRemover::isNeedRemoveToTrash() const
{
    UnifiedRemoveItemListenerPtr listener;
    {
        std::lock_guard guard(m_lock);
        listener = m_targetListener;
    }
    if (!listener)
        listener = m_answeringListener.lock();
    return listener ? listener->isNeedRemoveToTrash() : true;
}

// ---------------------------------------------------------------------------------------------
// Login items

std::shared_ptr<UnifiedLoginItemRemoverWorker> UnifiedLoginItemRemoverWorker::shared()
{
    static const auto worker = std::make_shared<UnifiedLoginItemRemoverWorker>();
    return worker;
}

QStringList UnifiedLoginItemRemoverWorker::nameVariants(const QString &name)
{
    QString withoutApp = name;
    withoutApp.remove(QStringLiteral(".app"));
    QStringList names = {withoutApp, name};
    if (name.endsWith(QLatin1String(".app")))
        names.append(name.chopped(4));
    return names;
}

namespace {

/// Tries the names one after another through the login-items editor; `done` gets the outcome of
/// the last attempt made (on the editor's queue, the main queue).
void removeLoginItemByNames(QStringList names, std::function<void(bool)> done)
{
    if (names.isEmpty()) {
        done(false);
        return;
    }
    const QString name = names.takeFirst();
    RemovalServices::loginItemsEditor()->removeNonSandboxedLoginItemWithName(
        name, [names, done](bool success, const std::optional<platform::Error> &) {
            if (success || names.isEmpty())
                done(success);
            else
                removeLoginItemByNames(names, done);
        });
}

} // namespace

void UnifiedLoginItemRemoverWorker::removeItem(const UnifiedRemoveLoginItemPtr &item, Completion completion)
{
    if (!item) {
        if (completion)
            completion(false);
        return;
    }
    const auto finish = [item, completion](bool success) {
        platform::onMain([item, completion, success] {
            if (success)
                item->setIsEnabled(false);
            if (completion)
                completion(success);
        });
    };
    // Within a removal, the entry taken out is kept for the restore of the files the run removes.
    const std::optional<QStringList> owners = SharedDocumentEdits::currentOwners();
    platform::DispatchQueue::global().async([item, finish, owners] {
        qint32 errorNumber = 0;
        std::optional<platform::SessionLoginItemsFile::RemovedItem> taken;
        if (RemovalServices::sessionLoginItems()->removeRecord(item->getSessionLoginItemRecord(), &errorNumber, &taken)) {
            if (taken && owners) {
                const SharedDocumentEdits::Owners removal(*owners);
                SharedDocumentEdits::recordSessionLoginItem(*taken, platform::SystemRoot::toPhysical(taken->logicalPath()));
            }
            finish(true);
            return;
        }
        const std::optional<QString> name = item->getUnifiedRemoveLoginItemName();
        if (!name) {
            finish(false);
            return;
        }
        const QStringList names = nameVariants(*name);
        platform::onMain([names, finish] { removeLoginItemByNames(names, finish); });
    });
}

void UnifiedLoginItemRemoverWorker::addItem(const LoginItemExtItemInterfacePtr &item, Completion completion)
{
    if (!item || item->isSandboxedLoginItem()) {
        if (completion)
            completion(false);
        return;
    }
    platform::DispatchQueue::global().async([item, completion] {
        if (RemovalServices::sessionLoginItems()->addRecord(item->loginItemRecord())) {
            item->setIsEnabled(true);
            if (completion)
                completion(true);
            return;
        }
        const QString path = item->executablePath().value_or(QString());
        RemovalServices::loginItemsEditor()->addNonSandboxedLoginItem(
            path, [item, completion](bool success, const std::optional<platform::Error> &) {
                if (success)
                    platform::onMain([item] { item->setIsEnabled(true); });
                if (completion)
                    completion(success);
            });
    });
}

} // namespace purgo
