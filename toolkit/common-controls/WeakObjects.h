#pragma once

#include <QtCore/QList>

#include <functional>
#include <memory>
#include <type_traits>

namespace purgo {

/// A weak reference to one object; empty once the object is destroyed.
template<typename T>
class TQWeakObjectWrapper final
{
public:
    explicit TQWeakObjectWrapper(const std::shared_ptr<T> &object) : m_value(object) {}

    /// The held object when it still exists and is a `U`, else null.
    template<typename U = T>
    [[nodiscard]] std::shared_ptr<U> typedValue() const
    {
        const std::shared_ptr<T> object = m_value.lock();
        if constexpr (std::is_same_v<U, T>)
            return object;
        else
            return std::dynamic_pointer_cast<U>(object);
    }

private:
    std::weak_ptr<T> m_value;
};

/// An ordered list that refers to its members weakly, so that a model can keep listeners without
/// keeping them alive. Members that went away leave dead entries, dropped lazily by `forEach`
/// (when it met one) and `compact`. One thread at a time; no locking.
///
///     TQWeakObjects<SelectionInfoListener> listeners;
///     listeners.add(presenter);
///     listeners.forEach([](SelectionInfoListener &l) { l.onSelectionInfoChanged(); });
template<typename T>
class TQWeakObjects final
{
public:
    using Wrapper = TQWeakObjectWrapper<T>;

    /// Appends a weak entry; no duplicate check, no clean-up.
    void add(const std::shared_ptr<T> &element)
    {
        m_objects.append(std::make_shared<Wrapper>(element));
    }

    void removeAll() { m_objects.clear(); }

    /// Removes every live entry that is `element` (compared by object). Dead entries stay.
    void remove(const T *element)
    {
        // Visited from the last to the first, so removing one moves none still to be visited.
        for (qsizetype i = m_objects.size() - 1; i >= 0; --i) {
            const std::shared_ptr<T> object = m_objects[i]->typedValue();
            if (object && object.get() == element)
                m_objects.removeAt(i);
        }
    }
    void remove(const std::shared_ptr<T> &element) { remove(element.get()); }

    /// Calls `function` for every live entry in list order, over the list as it was when the walk
    /// began (changes made meanwhile reach the list, not this walk); then compacts once when the
    /// walk met a dead entry.
    void forEach(const std::function<void(T &)> &function)
    {
        const QList<std::shared_ptr<Wrapper>> snapshot = m_objects;
        bool sawDead = false;
        for (const auto &wrapper : snapshot) {
            if (const std::shared_ptr<T> object = wrapper->typedValue())
                function(*object);
            else
                sawDead = true;
        }
        if (sawDead)
            compact();
    }

    /// Keeps only the live entries (the same wrappers), in their order.
    void compact()
    {
        QList<std::shared_ptr<Wrapper>> alive;
        alive.reserve(m_objects.size());
        for (const auto &wrapper : std::as_const(m_objects)) {
            if (wrapper->typedValue())
                alive.append(wrapper);
        }
        m_objects = std::move(alive);
    }

    /// The number of entries, dead ones included.
    [[nodiscard]] qsizetype count() const { return m_objects.size(); }

    /// The entries (tests).
    [[nodiscard]] const QList<std::shared_ptr<Wrapper>> &objects() const { return m_objects; }

private:
    QList<std::shared_ptr<Wrapper>> m_objects;
};

} // namespace purgo
