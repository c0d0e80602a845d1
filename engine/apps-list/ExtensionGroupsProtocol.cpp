/*
 * Keeps one process-wide extension manager behind a mutex, so threads can read and replace it; the
 * returned copy keeps a manager alive after it has been replaced.
 */
#include "engine/apps-list/ExtensionGroupsProtocol.h"

#include <mutex>

namespace purgo {

namespace {

std::mutex g_extManagerLock;
std::shared_ptr<ExtManagerProtocol> g_sharedExtManager; // Guarded by g_extManagerLock.

} // namespace

std::shared_ptr<ExtManagerProtocol> ExtManagerProtocol::shared()
{
    std::lock_guard guard(g_extManagerLock);
    return g_sharedExtManager;
}

void ExtManagerProtocol::setShared(std::shared_ptr<ExtManagerProtocol> manager)
{
    std::lock_guard guard(g_extManagerLock);
    g_sharedExtManager = std::move(manager);
}

} // namespace purgo
