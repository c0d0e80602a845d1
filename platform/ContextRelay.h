#pragma once

#include <QtCore/QtGlobal>

#include <functional>

QT_BEGIN_NAMESPACE
class QObject;
QT_END_NAMESPACE

namespace purgo::platform::internal {

class ContextRelayObject;

/// Carries one call from a worker thread to the thread of a context object, and drops it when
/// the context is destroyed before the call gets there.
///
/// Made on any thread while the context is alive; `post` may then be called once, from any
/// thread. The relay keeps a small object of its own in the context's thread until the call has
/// been delivered or dropped, so a worker never posts to an object that may be gone.
///
///     internal::ContextRelay relay(context);
///     std::thread([relay, ...]() mutable { auto r = work(); relay.post([r, done] { done(r); }); }).detach();
class ContextRelay final
{
public:
    explicit ContextRelay(QObject *context);

    /// Queues `call` on the context's thread; it runs there only if the context still exists.
    /// Call it exactly once: the relay's object lives until then.
    void post(std::function<void()> call);

private:
    ContextRelayObject *m_relay; // Not owned: deletes itself once its call is delivered or dropped.
};

} // namespace purgo::platform::internal
