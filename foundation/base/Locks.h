#pragma once

#include <QtCore/QSemaphore>

#include <mutex>
#include <type_traits>
#include <utility>

namespace purgo {

/// The platform's plain and recursive locks: a std::mutex and a std::recursive_mutex serve.
using NSLock = std::mutex;
using NSRecursiveLock = std::recursive_mutex;

/// A lock made from a counting semaphore of value 1.
///
/// Not re-entrant: a second `lock()` on the same thread waits for ever. Unlike a mutex it may be
/// released by a thread other than the one that took it. Satisfies BasicLockable.
class LockBasedOnDispatchSemaphore final
{
public:
    LockBasedOnDispatchSemaphore() = default;
    LockBasedOnDispatchSemaphore(const LockBasedOnDispatchSemaphore &) = delete;
    LockBasedOnDispatchSemaphore &operator=(const LockBasedOnDispatchSemaphore &) = delete;

    void lock() { m_semaphore.acquire(); }
    void unlock() { m_semaphore.release(); }
    [[nodiscard]] bool try_lock() { return m_semaphore.tryAcquire(); }

private:
    QSemaphore m_semaphore{1};
};

/// Takes `lock`, runs `fn`, releases the lock and returns what `fn` returned. The lock is
/// released also when `fn` throws; the exception then passes to the caller.
/// Works with any BasicLockable: NSLock, NSRecursiveLock, LockBasedOnDispatchSemaphore.
///
///     const int n = performLocked(m_lock, [&] { return m_items.size(); });
template<typename Lock, typename Fn>
decltype(auto) performLocked(Lock &lock, Fn &&fn)
{
    std::lock_guard<Lock> guard(lock);
    return std::forward<Fn>(fn)();
}

} // namespace purgo
