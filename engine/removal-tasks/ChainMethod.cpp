#include "engine/removal-tasks/ChainMethod.h"

namespace purgo {

std::shared_ptr<ChainMethod> ChainMethod::make()
{
    return std::shared_ptr<ChainMethod>(new ChainMethod());
}

ChainMethod &ChainMethod::add(Step step)
{
    if (!m_wasUsed && step)
        m_actions.append(std::move(step));
    return *this;
}

void ChainMethod::start()
{
    if (m_wasUsed)
        return;
    m_wasUsed = true;
    next();
}

void ChainMethod::next()
{
    ++m_actionIndex;
    if (m_actionIndex >= m_actions.size()) {
        m_actions.clear();
        return;
    }
    // The continuation holds the chain, so it lives as long as a step keeps its continuation.
    auto self = shared_from_this();
    const Step step = m_actions.at(m_actionIndex);
    step([self] { self->next(); });
}

} // namespace purgo
