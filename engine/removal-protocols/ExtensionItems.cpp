/*
 * Keeps two process-wide services, the extension manager and the cover told of removed paths,
 * behind one mutex shared by their getters and setters. A getter hands out a shared_ptr copy, so
 * an object already fetched outlives its replacement, and calls on it run outside the lock.
 */
#include "engine/removal-protocols/DisplayItemSources.h"
#include "engine/removal-protocols/ExtensionItems.h"

#include <mutex>

namespace purgo {

namespace {

std::mutex &servicesLock()
{
    static std::mutex lock;
    return lock;
}

std::shared_ptr<ExtManager> &extManager()
{
    static std::shared_ptr<ExtManager> manager;
    return manager;
}

std::shared_ptr<ExtManagerUpdatableCover> &updatableCover()
{
    static std::shared_ptr<ExtManagerUpdatableCover> cover;
    return cover;
}

} // namespace

std::shared_ptr<ExtManager> ExtManager::shared()
{
    std::lock_guard guard(servicesLock());
    return extManager();
}

void ExtManager::setShared(std::shared_ptr<ExtManager> manager)
{
    std::lock_guard guard(servicesLock());
    // Releasing the previous manager's last reference here runs its destructor under the
    // non-recursive lock.
    extManager() = std::move(manager);
}

std::shared_ptr<ExtManagerUpdatableCover> ExtManagerUpdatableCover::shared()
{
    std::lock_guard guard(servicesLock());
    return updatableCover();
}

void ExtManagerUpdatableCover::setShared(std::shared_ptr<ExtManagerUpdatableCover> cover)
{
    std::lock_guard guard(servicesLock());
    updatableCover() = std::move(cover);
}

} // namespace purgo
