/*
 * Wraps a startup item in a controller and links it to the storage of new-item labels by a string
 * key. make leaves out the program's own parts and registers the controller as the item's
 * listener. The storage is attached afterwards; until then, or once it is gone, isNew is false and
 * markAsSeen does nothing.
 */
#include "engine/helper/model/NewItemsCountInfo.h"
#include "engine/helper/startup/HelperStartupItemController.h"

namespace purgo::helper {

std::shared_ptr<HelperStartupItemController>
HelperStartupItemController::make(const extensions::GenericExtItemPtr &item, const QString &monitorBundleIdentifier,
                                  const QString &helperBundleIdentifier, const QString &privilegedHelperLabel)
{
    if (!item)
        return nullptr;
    // An item without an identifier is kept, as it cannot be matched to any of the three. The
    // monitor's identifier is compared without regard to case, the other two exactly.
    if (const std::optional<QString> identifier = item->bundleID(); identifier && !identifier->isEmpty()) {
        if (identifier->compare(monitorBundleIdentifier, Qt::CaseInsensitive) == 0)
            return nullptr;
        if (*identifier == helperBundleIdentifier)
            return nullptr;
        if (!privilegedHelperLabel.isEmpty() && *identifier == privilegedHelperLabel)
            return nullptr;
    }
    auto controller = std::make_shared<HelperStartupItemController>(item);
    // Done here because a constructor has no shared pointer to itself to hand out yet.
    item->addListener(std::static_pointer_cast<extensions::GenericExtItemListener>(controller));
    return controller;
}

HelperStartupItemController::HelperStartupItemController(extensions::GenericExtItemPtr item)
    : StartupItemControllerImp(std::move(item))
{
}

void HelperStartupItemController::setNewStateStorage(const std::weak_ptr<NewStateStorage> &storage)
{
    std::lock_guard guard(m_storageLock);
    m_newStateStorage = storage;
}

std::shared_ptr<NewStateStorage> HelperStartupItemController::newStateStorage() const
{
    // The returned shared pointer keeps the storage alive while the caller uses it.
    std::lock_guard guard(m_storageLock);
    return m_newStateStorage.lock();
}

QString HelperStartupItemController::trackingIdentifier() const
{
    // Items with the same executable path share one key, and so one label: marking one as seen
    // clears both. The short name serves only when there is no path.
    const auto item = innerObject();
    if (const std::optional<QString> path = item->executablePath())
        return *path;
    const QString shortName = item->shortName();
    return shortName;
}

bool HelperStartupItemController::isNew() const
{
    const auto storage = newStateStorage();
    return storage && storage->hasLabel(trackingIdentifier());
}

void HelperStartupItemController::markAsSeen()
{
    if (const auto storage = newStateStorage())
        storage->removeLabel(trackingIdentifier());
}

bool HelperStartupItemController::isActive() const
{
    // An item that is still loading counts as inactive, even if it is enabled.
    return !isLoading() && innerObject()->isEnabled();
}

} // namespace purgo::helper
