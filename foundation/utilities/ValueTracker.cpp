/*
 * Stores one number and lets a decision function filter the changes offered to it. An accepted
 * value is stored at once while its announcement is queued, so listeners read the value current
 * when the queue runs: a maximum tracker given 10 and then 20 before that announces 20 twice.
 */
#include "foundation/utilities/ValueTracker.h"

#include "platform/Dispatch.h"

namespace purgo {

std::shared_ptr<ValueTracker> ValueTracker::make(DecisionMaker decisionMaker)
{
    return std::make_shared<ValueTracker>(Private{}, std::move(decisionMaker));
}

std::shared_ptr<ValueTracker> ValueTracker::createMaxValueTracker()
{
    return make([](double oldValue, double newValue) { return oldValue < newValue; });
}

std::shared_ptr<ValueTracker> ValueTracker::createNewValueTracker()
{
    return make([](double oldValue, double newValue) { return oldValue != newValue; });
}

void ValueTracker::registerListener(const std::shared_ptr<ValueTrackerListener> &listener)
{
    // A null listener leaves an expired entry, which the next walk drops.
    m_listeners.push_back(listener);
    if (listener)
        listener->onValueTracker(*this, m_currentValue);
}

void ValueTracker::updateValue(double value)
{
    if (!m_decisionMaker || !m_decisionMaker(m_currentValue, value))
        return;
    m_currentValue = value;
    // The captured shared pointer keeps the tracker alive until the queued call has run.
    platform::onMain([self = shared_from_this()] { self->notifyListeners(); });
}

void ValueTracker::resetTracker()
{
    // A maximum tracker then accepts any positive value again, even one below its former maximum.
    m_currentValue = 0.0;
}

void ValueTracker::notifyListeners()
{
    // A snapshot: a listener that registers or goes away during the walk cannot upset it.
    const std::vector<std::weak_ptr<ValueTrackerListener>> snapshot = m_listeners;
    bool dropped = false;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        if (const auto listener = it->lock())
            listener->onValueTracker(*this, m_currentValue);
        else
            dropped = true;
    }
    if (dropped)
        std::erase_if(m_listeners, [](const auto &entry) { return entry.expired(); });
}

} // namespace purgo
