#pragma once

#include "platform/Dispatch.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace purgo {

/// Memoises an expensive calculation from a key to a value, for the life of the cacher (no
/// expiry, no size limit, no removal). Whatever the calculation returns is cached.
///
/// - `value(key)`: synchronous, the calculation runs under the lock (one at a time).
/// - `valueComputingUnlocked(key)`: synchronous, the calculation runs outside the lock; racing
///   callers may both calculate, and both get the first value stored.
/// - `value(key, queue|operationQueue, lane, completionQueue, completion)`: asynchronous, one
///   flight per (key, lane): requests that arrive while it runs wait for it. The completion is
///   always called asynchronously on its queue, exactly once, in request order.
///
///     TQCalculationCacher<QString, QString> names([](const QString &path) { return slowName(path); });
///     names.value(path, workQueue, QString(), DispatchQueue::main(), [](const QString &n) { show(n); });
///
/// `Key` needs qHash and ==; the calculation may be called on any thread, also several times at
/// once for one key (asynchronous and unlocked forms).
template<typename Key, typename Value>
class TQCalculationCacher final : public std::enable_shared_from_this<TQCalculationCacher<Key, Value>>
{
public:
    using Calculation = std::function<Value(const Key &)>;
    using Completion = std::function<void(const Value &)>;
    using Executor = std::function<void(platform::Task work)>;
    using Lane = QString;

    /// Lanes keep separate flights for one key while sharing the cache.
    struct FlightKey
    {
        Key key;
        Lane lane;
        friend bool operator==(const FlightKey &a, const FlightKey &b) { return a.key == b.key && a.lane == b.lane; }
        friend size_t qHash(const FlightKey &k, size_t seed = 0) { return qHashMulti(seed, k.key, k.lane); }
    };

    explicit TQCalculationCacher(Calculation calculationBlock) : m_calculationBlock(std::move(calculationBlock)) {}
    TQCalculationCacher(const TQCalculationCacher &) = delete;
    TQCalculationCacher &operator=(const TQCalculationCacher &) = delete;

    [[nodiscard]] Value value(const Key &key)
    {
        std::lock_guard guard(m_lock);
        const auto it = m_cache.constFind(key);
        if (it != m_cache.constEnd())
            return *it;
        Value result = m_calculationBlock(key);
        m_cache.insert(key, result);
        return result;
    }

    [[nodiscard]] Value valueComputingUnlocked(const Key &key)
    {
        {
            std::lock_guard guard(m_lock);
            const auto it = m_cache.constFind(key);
            if (it != m_cache.constEnd())
                return *it;
        }
        Value own = m_calculationBlock(key);
        std::lock_guard guard(m_lock);
        const auto it = m_cache.constFind(key);
        if (it != m_cache.constEnd())
            return *it;
        m_cache.insert(key, own);
        return own;
    }

    /// Calculates on `queue` (one asynchronous task).
    void value(const Key &key, const platform::DispatchQueue &queue, const Lane &lane,
               const platform::DispatchQueue &completionQueue, Completion completion)
    {
        value(key, lane, completionQueue, std::move(completion),
              [queue](platform::Task work) { queue.async(std::move(work)); });
    }

    /// Calculates on `operationQueue` (one operation).
    void value(const Key &key, platform::OperationQueue &operationQueue, const Lane &lane,
               const platform::DispatchQueue &completionQueue, Completion completion)
    {
        value(key, lane, completionQueue, std::move(completion),
              [&operationQueue](platform::Task work) { operationQueue.addOperation(std::move(work)); });
    }

    /// The asynchronous core: `executor` receives the work block and runs it somewhere.
    /// The work block keeps the cacher alive while it runs only when the cacher is held by a
    /// std::shared_ptr; otherwise the owner keeps the cacher alive until its flights end.
    void value(const Key &key, const Lane &lane, const platform::DispatchQueue &completionQueue,
               Completion completion, const Executor &executor)
    {
        {
            std::unique_lock guard(m_lock);
            const auto it = m_cache.constFind(key);
            if (it != m_cache.constEnd()) {
                const Value cached = *it;
                guard.unlock();
                completionQueue.async([completion = std::move(completion), cached] { completion(cached); });
                return;
            }
        }
        const FlightKey flightKey{key, lane};
        bool first = false;
        {
            std::lock_guard guard(m_lock);
            auto it = m_inFlight.find(flightKey);
            if (it == m_inFlight.end()) {
                m_inFlight.insert(flightKey, QList<Waiter>{Waiter{completionQueue, std::move(completion)}});
                first = true;
            } else {
                it->append(Waiter{completionQueue, std::move(completion)});
            }
        }
        if (!first)
            return;
        std::shared_ptr<TQCalculationCacher> keepAlive = this->weak_from_this().lock();
        executor([this, keepAlive, flightKey] { runFlight(flightKey); });
    }

    /// True when a value is cached for `key` (tests and diagnostics).
    [[nodiscard]] bool contains(const Key &key) const
    {
        std::lock_guard guard(m_lock);
        return m_cache.contains(key);
    }

private:
    struct Waiter
    {
        platform::DispatchQueue queue;
        Completion completion;
    };

    void runFlight(const FlightKey &flightKey)
    {
        Value own = m_calculationBlock(flightKey.key);
        QList<Waiter> waiters;
        std::optional<Value> result;
        {
            std::lock_guard guard(m_lock);
            const auto it = m_cache.constFind(flightKey.key);
            if (it != m_cache.constEnd()) {
                result = *it; // a value stored meanwhile wins
            } else {
                result = std::move(own);
                m_cache.insert(flightKey.key, *result);
            }
            waiters = m_inFlight.take(flightKey);
        }
        for (Waiter &waiter : waiters) {
            waiter.queue.async([completion = std::move(waiter.completion), value = *result] { completion(value); });
        }
    }

    mutable std::mutex m_lock; // Guards m_cache and m_inFlight.
    QHash<Key, Value> m_cache;
    const Calculation m_calculationBlock;
    QHash<FlightKey, QList<Waiter>> m_inFlight;
};

} // namespace purgo
