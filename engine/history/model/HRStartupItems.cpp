/*
 * Keeps one manager for the whole process behind a mutex. The getter returns a shared pointer
 * copied under the lock, so a caller can go on using its manager after another one is installed.
 */
#include "engine/history/model/HRStartupItems.h"

#include <mutex>

namespace purgo {

namespace {

struct InstalledExtManager
{
    std::mutex lock;
    ExtManagerInterfacePtr manager;
};

InstalledExtManager &installedExtManager()
{
    // Built on the first call, so it is ready even during static initialization elsewhere.
    static InstalledExtManager installed;
    return installed;
}

} // namespace

ExtManagerInterfacePtr HRStartupItems::extManager()
{
    InstalledExtManager &installed = installedExtManager();
    std::lock_guard guard(installed.lock);
    return installed.manager;
}

void HRStartupItems::setExtManager(ExtManagerInterfacePtr manager)
{
    InstalledExtManager &installed = installedExtManager();
    std::lock_guard guard(installed.lock);
    installed.manager = std::move(manager);
}

} // namespace purgo
