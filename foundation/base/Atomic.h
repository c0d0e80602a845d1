#pragma once

#include <functional>
#include <mutex>
#include <utility>

namespace purgo {

/// One value guarded by its own lock: single reads and writes are safe across threads.
/// `modify` is a locked read, the change on a copy outside the lock and a locked write, so it is
/// not atomic as a whole; a read-modify-write that must not lose updates needs an outer lock.
template<typename T>
class Atomic final
{
public:
    explicit Atomic(T value = T{}) : m_value(std::move(value)) {}
    Atomic(const Atomic &) = delete;
    Atomic &operator=(const Atomic &) = delete;

    [[nodiscard]] T value() const
    {
        std::lock_guard guard(m_lock);
        return m_value;
    }

    void setValue(T value)
    {
        std::lock_guard guard(m_lock);
        m_value = std::move(value);
    }

    void modify(const std::function<void(T &)> &change)
    {
        T copy = value();
        change(copy);
        setValue(std::move(copy));
    }

private:
    mutable std::mutex m_lock;
    T m_value;
};

} // namespace purgo
