#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace purgo {

class ValueTracker;

/// Told the tracked value: at once when it registers, later after every accepted change.
class ValueTrackerListener
{
public:
    virtual ~ValueTrackerListener() = default;
    virtual void onValueTracker(ValueTracker &tracker, double didChangeValue) = 0;
};

/// One number that many objects agree on, e.g. the widest size label of a list, so that all rows
/// line up. A maximum tracker accepts only growth, a new-value tracker every change.
///
/// Listeners are held weakly and may be registered twice (they are then told twice). After an
/// accepted `updateValue` the listeners are told later, on the main thread, the value current at
/// that time, newest listener first; gone listeners are dropped then.
///
///     static auto widths = ValueTracker::createMaxValueTracker();
///     widths->registerListener(cell);        // cell is told the current width at once
///     widths->updateValue(label.width());    // every cell is told the new maximum later
///
/// Main thread only.
class ValueTracker final : public std::enable_shared_from_this<ValueTracker>
{
public:
    using DecisionMaker = std::function<bool(double oldValue, double newValue)>;

    /// A tracker with a decision function: whether a new value replaces the old one.
    [[nodiscard]] static std::shared_ptr<ValueTracker> make(DecisionMaker decisionMaker);
    /// Accepts a value only when it is greater than the current one.
    [[nodiscard]] static std::shared_ptr<ValueTracker> createMaxValueTracker();
    /// Accepts a value whenever it differs from the current one.
    [[nodiscard]] static std::shared_ptr<ValueTracker> createNewValueTracker();

    /// Adds the listener and tells it the current value before returning.
    void registerListener(const std::shared_ptr<ValueTrackerListener> &listener);
    /// Offers a value; an accepted one is stored and announced later on the main thread.
    void updateValue(double value);
    /// Sets the value back to 0 without telling anyone.
    void resetTracker();

    [[nodiscard]] double currentValue() const { return m_currentValue; }

    struct Private
    {
    };
    ValueTracker(Private, DecisionMaker decisionMaker) : m_decisionMaker(std::move(decisionMaker)) {}

private:
    void notifyListeners();

    double m_currentValue = 0.0;
    std::vector<std::weak_ptr<ValueTrackerListener>> m_listeners;
    DecisionMaker m_decisionMaker;
};

} // namespace purgo
