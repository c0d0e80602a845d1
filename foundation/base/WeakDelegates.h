#pragma once

#include <QtCore/QList>

#include <functional>
#include <memory>
#include <mutex>

namespace purgo {

/// A thread-safe list of weakly held listeners.
///
/// `invoke` calls the live listeners newest first, on the calling thread, with the list's
/// recursive lock held: a listener may add or remove listeners of the same list from its call
/// (an entry added during a visit is not called in that visit). Entries whose listener is gone
/// are dropped during the next visit.
///
///     WeakDelegates<Listener> m_listeners;
///     m_listeners.addListener(listener);                  // held weakly
///     m_listeners.invoke([&](Listener &l) { l.itemChanged(item); });
template<typename Listener>
class WeakDelegates final
{
public:
    WeakDelegates() = default;
    WeakDelegates(const WeakDelegates &) = delete;
    WeakDelegates &operator=(const WeakDelegates &) = delete;

    /// Appends `listener`, held weakly. Adding the same listener twice gives two entries.
    void addListener(const std::shared_ptr<Listener> &listener)
    {
        if (!listener)
            return;
        std::lock_guard guard(m_lock);
        m_weakDelegates.append({listener, listener.get()});
    }

    /// Removes every entry that holds this very object. Entries of dead listeners are left for
    /// the next visit. Works also from the listener's own destructor (pass `weak_from_this()`).
    void removeListener(const std::weak_ptr<Listener> &listener, const Listener *identity)
    {
        std::lock_guard guard(m_lock);
        m_weakDelegates.removeIf([&](const Wrapper &w) {
            return w.identity == identity && !w.value.owner_before(listener)
                && !listener.owner_before(w.value);
        });
    }
    void removeListener(const std::shared_ptr<Listener> &listener)
    {
        removeListener(std::weak_ptr<Listener>(listener), listener.get());
    }

    /// Calls `fn` for each live listener, newest first, and drops the dead entries.
    void invoke(const std::function<void(Listener &)> &fn)
    {
        std::lock_guard guard(m_lock);
        const QList<Wrapper> snapshot = m_weakDelegates;
        for (qsizetype i = snapshot.size() - 1; i >= 0; --i) {
            if (const std::shared_ptr<Listener> listener = snapshot.at(i).value.lock()) {
                fn(*listener);
            } else {
                // Positions below i are untouched by a removal at i, as long as nothing was
                // removed from the live list meanwhile; find the dead entry by identity.
                removeDeadEntry(snapshot.at(i));
            }
        }
    }

    /// The number of entries, dead ones included (for tests and diagnostics).
    [[nodiscard]] qsizetype entryCount() const
    {
        std::lock_guard guard(m_lock);
        return m_weakDelegates.size();
    }

private:
    struct Wrapper
    {
        std::weak_ptr<Listener> value;
        const Listener *identity = nullptr; // Never dereferenced; only compared.
    };

    void removeDeadEntry(const Wrapper &dead)
    {
        for (qsizetype j = m_weakDelegates.size() - 1; j >= 0; --j) {
            const Wrapper &w = m_weakDelegates.at(j);
            if (w.identity == dead.identity && w.value.expired()
                && !w.value.owner_before(dead.value) && !dead.value.owner_before(w.value)) {
                m_weakDelegates.removeAt(j);
                return;
            }
        }
    }

    mutable std::recursive_mutex m_lock;
    QList<Wrapper> m_weakDelegates;
};

} // namespace purgo
