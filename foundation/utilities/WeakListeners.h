#pragma once

#include "platform/Dispatch.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace purgo {

/// A box that holds one object weakly. `getPointer()` is null once the object has gone.
template<typename T>
class WeakContainer final
{
public:
    explicit WeakContainer(const std::shared_ptr<T> &pointer) : m_pPointer(pointer) {}

    [[nodiscard]] static std::shared_ptr<WeakContainer> withPointer(const std::shared_ptr<T> &pointer)
    {
        return std::make_shared<WeakContainer>(pointer);
    }

    [[nodiscard]] std::shared_ptr<T> getPointer() const { return m_pPointer.lock(); }

private:
    std::weak_ptr<T> m_pPointer;
};

namespace internal {

/// One entry of a weak list. `removed` marks an entry taken out of the list while a walk over a
/// snapshot of the list is still running, so that the walk skips it.
template<typename T>
struct WeakEntry
{
    explicit WeakEntry(const std::shared_ptr<T> &object) : container(object) {}
    WeakContainer<T> container;
    bool removed = false;
};

template<typename T>
using WeakEntries = std::vector<std::shared_ptr<WeakEntry<T>>>;

/// Removes (and marks) every entry whose object is `object`; a null `object` matches the
/// entries whose object has gone. Walks from the last entry to the first.
template<typename T>
void removeIdentical(WeakEntries<T> &entries, const T *object)
{
    for (auto i = entries.size(); i-- > 0;) {
        if (entries[i]->container.getPointer().get() == object) {
            entries[i]->removed = true;
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

template<typename T>
void eraseEntry(WeakEntries<T> &entries, const std::shared_ptr<WeakEntry<T>> &entry)
{
    entry->removed = true;
    entries.erase(std::remove(entries.begin(), entries.end(), entry), entries.end());
}

} // namespace internal

/// An ordered list of weakly held listeners of the model objects. A listener is added once;
/// `notify` calls the live ones from the newest to the oldest and drops entries whose listener
/// has gone.
///
/// Changes during a walk: `notify` walks a snapshot taken when it starts. A listener added by a
/// callback is not called in that walk; a listener removed by a callback before its turn is not
/// called. Callbacks may also notify the same list again.
///
/// Not thread-safe: one thread at a time (the GUI thread in practice).
///
///     Listeners<ItemListener> m_listeners;
///     m_listeners.add(listener);
///     m_listeners.notify([&](const auto &l) { l->onItemChanged(item); });
template<typename T>
class Listeners final
{
public:
    using Block = std::function<void(const std::shared_ptr<T> &)>;

    Listeners() : m_state(std::make_shared<State>()) {}
    Listeners(const Listeners &) = delete;
    Listeners &operator=(const Listeners &) = delete;

    /// Appends the listener unless it is null or already present.
    void add(const std::shared_ptr<T> &listener)
    {
        if (!listener || hasListener(listener))
            return;
        m_state->entries.push_back(std::make_shared<internal::WeakEntry<T>>(listener));
    }

    /// True when an entry holds this very object (identity, not equality); false for null.
    [[nodiscard]] bool hasListener(const std::shared_ptr<T> &listener) const
    {
        if (!listener)
            return false;
        return std::any_of(m_state->entries.begin(), m_state->entries.end(), [&](const auto &entry) {
            return entry->container.getPointer() == listener;
        });
    }

    /// Removes every entry of this object. Removing null removes the entries whose listener
    /// has gone (a released listener reads as null).
    void remove(const std::shared_ptr<T> &listener) { internal::removeIdentical(m_state->entries, listener.get()); }

    void removeAll()
    {
        for (const auto &entry : m_state->entries)
            entry->removed = true;
        m_state->entries.clear();
    }

    /// Calls `block` for every live listener, newest first; drops entries of gone listeners.
    void notify(const Block &block) const { notifyState(m_state, block); }

    /// Queues `notify(block)` on the main thread and returns at once. The queued call keeps the
    /// entries and the block alive until it has run, even when this list is destroyed first.
    void notifyAsync(Block block) const
    {
        std::shared_ptr<State> state = m_state;
        platform::onMain([state, block = std::move(block)] { notifyState(state, block); });
    }

    /// Number of entries, those of gone listeners included.
    [[nodiscard]] std::int64_t count() const { return static_cast<std::int64_t>(m_state->entries.size()); }

private:
    struct State
    {
        internal::WeakEntries<T> entries;
    };

    static void notifyState(const std::shared_ptr<State> &state, const Block &block)
    {
        const internal::WeakEntries<T> snapshot = state->entries;
        for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
            const auto &entry = *it;
            if (entry->removed)
                continue;
            if (std::shared_ptr<T> listener = entry->container.getPointer())
                block(listener);
            else
                internal::eraseEntry(state->entries, entry);
        }
    }

    std::shared_ptr<State> m_state;
};

/// A lighter list of weakly held delegates: no duplicate test, calls from the oldest entry to
/// the newest, and never drops entries by itself (`removeListener(nullptr)` does).
///
/// Changes during `invoke` are tolerated as in `Listeners`: the walk goes over a snapshot,
/// skips entries removed before their turn and does not visit entries added during it.
/// Not thread-safe.
template<typename T>
class WeakDelegatesObjc final
{
public:
    using Block = std::function<void(const std::shared_ptr<T> &)>;

    WeakDelegatesObjc() = default;
    WeakDelegatesObjc(const WeakDelegatesObjc &) = delete;
    WeakDelegatesObjc &operator=(const WeakDelegatesObjc &) = delete;

    /// Appends an entry; the same object twice gives two entries.
    void addListener(const std::shared_ptr<T> &listener)
    {
        m_items.push_back(std::make_shared<internal::WeakEntry<T>>(listener));
    }

    /// Removes every entry of this object; null removes the entries whose object has gone.
    void removeListener(const std::shared_ptr<T> &listener) { internal::removeIdentical(m_items, listener.get()); }

    /// Calls `block` once per entry whose object is alive, oldest first. Dead entries stay.
    void invoke(const Block &block) const
    {
        const internal::WeakEntries<T> snapshot = m_items;
        for (const auto &entry : snapshot) {
            if (entry->removed)
                continue;
            if (std::shared_ptr<T> listener = entry->container.getPointer())
                block(listener);
        }
    }

    /// Number of entries whose object is alive (an entry added twice counts twice).
    [[nodiscard]] std::int64_t count() const
    {
        return std::count_if(m_items.begin(), m_items.end(),
                             [](const auto &entry) { return entry->container.getPointer() != nullptr; });
    }

    /// Number of entries, dead ones included.
    [[nodiscard]] std::int64_t entryCount() const { return static_cast<std::int64_t>(m_items.size()); }

private:
    internal::WeakEntries<T> m_items;
};

} // namespace purgo
