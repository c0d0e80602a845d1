#include "platform/ContextRelay.h"

#include "platform/TaskEvent.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QThread>

namespace purgo::platform::internal {

/// Lives in the context's thread. The context is only looked at there, where it is destroyed,
/// so the check cannot race with its destruction.
class ContextRelayObject final : public TaskReceiver
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ContextRelayObject)

public:
    explicit ContextRelayObject(QObject *context) : m_context(context) {}

    void deliver(const std::function<void()> &call)
    {
        if (m_context && call)
            call();
        deleteLater();
    }

private:
    QPointer<QObject> m_context;
};

ContextRelay::ContextRelay(QObject *context)
    : m_relay(new ContextRelayObject(context))
{
    m_relay->moveToThread(context->thread());
}

void ContextRelay::post(std::function<void()> call)
{
    ContextRelayObject *relay = m_relay;
    TaskReceiver::post(relay, [relay, call = std::move(call)] { relay->deliver(call); });
}

} // namespace purgo::platform::internal

#include "ContextRelay.moc"
