#include "engine/removal-engine/RemovalRunInput.h"

namespace purgo {

RemovalRunAccumulator::RemovalRunAccumulator()
    : m_preremoveAlertManager(std::make_shared<PreOperationsCloseAlertManager>(OperationType::remove))
{
}

} // namespace purgo
