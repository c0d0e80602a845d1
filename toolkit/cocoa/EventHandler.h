#pragma once

#include "toolkit/cocoa/Event.h"
#include "toolkit/cocoa/WeakDelegate.h"

#include <optional>

namespace purgo {

/// Sees the application's matched input events; returns the event to let it go on, none to
/// swallow it.
class TQEventHandlerListener
{
public:
    virtual ~TQEventHandlerListener() = default;
    [[nodiscard]] virtual std::optional<Event> handleEvent(const Event &event) = 0;
};

/// A switchable watcher of the application's own input events of chosen kinds.
class TQEventHandler
{
public:
    virtual ~TQEventHandler() = default;
    [[nodiscard]] virtual TQEventHandlerListener *listener() const = 0;
    virtual void setListener(TQEventHandlerListener *listener) = 0;
    [[nodiscard]] virtual bool isActive() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
};

/// One local event monitor for the types of a mask (bit n for type n; 5122 is left press, key
/// down and modifier change) that hands each matched event to the listener, held weakly (it must
/// be a QObject). Without a listener events go on unchanged. `start` while active does nothing;
/// destruction stops the monitor.
class TQEventHandlerImpl final : public TQEventHandler
{
public:
    explicit TQEventHandlerImpl(quint64 mask) : m_matchingEvents(mask) {}
    ~TQEventHandlerImpl() override { stop(); }
    TQEventHandlerImpl(const TQEventHandlerImpl &) = delete;
    TQEventHandlerImpl &operator=(const TQEventHandlerImpl &) = delete;

    [[nodiscard]] TQEventHandlerListener *listener() const override { return m_listener.get(); }
    void setListener(TQEventHandlerListener *listener) override { m_listener.set(listener); }
    [[nodiscard]] bool isActive() const override { return m_isActive; }
    [[nodiscard]] quint64 matchingEvents() const { return m_matchingEvents; }

    void start() override
    {
        if (m_isActive)
            return;
        m_eventMonitorHadler = LocalEventMonitor::addLocalMonitorForEvents(
            m_matchingEvents, [this](const Event &event) -> std::optional<Event> {
                if (TQEventHandlerListener *listener = m_listener.get())
                    return listener->handleEvent(event);
                return event;
            });
        m_isActive = true;
    }

    void stop() override
    {
        if (m_eventMonitorHadler) {
            LocalEventMonitor::removeMonitor(m_eventMonitorHadler);
            m_eventMonitorHadler.reset();
        }
        m_isActive = false;
    }

private:
    WeakDelegate<TQEventHandlerListener> m_listener;
    LocalEventMonitor::Token m_eventMonitorHadler;
    bool m_isActive = false;
    quint64 m_matchingEvents;
};

} // namespace purgo
