#include "engine/promotion/KovalaAutoshowManager.h"

#include <mutex>

namespace purgo {

KovalaAutoshowManager::KovalaAutoshowManager()
    : m_hasFinishedScan(PreferenceItem<bool>::make(HasFinishedScanKey, false))
    , m_hasFinishedScanAtTheMomentOfLaunch(m_hasFinishedScan->value())
{
}

std::shared_ptr<KovalaAutoshowManager> KovalaAutoshowManager::shared()
{
    static std::once_flag once;
    static std::shared_ptr<KovalaAutoshowManager> manager;
    std::call_once(once, [] { manager = std::make_shared<KovalaAutoshowManager>(); });
    return manager;
}

void KovalaAutoshowManager::onScanFinished()
{
    m_hasFinishedScan->setValue(true);
}

} // namespace purgo
