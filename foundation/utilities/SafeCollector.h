#pragma once

#include "platform/Dispatch.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>
#include <memory>

namespace purgo {

template<typename T>
class SafeCollector;

/// Receives the batches of a SafeCollector, on the collector's work queue.
template<typename T>
class SafeCollectorListener
{
public:
    virtual ~SafeCollectorListener() = default;
    virtual void onSafeCollector(SafeCollector<T> &collector, QList<T> &pushItems) = 0;
};

/// Collects items on its own serial queue ("SafeCollector work queue") and hands them to a
/// weakly held listener in batches: once at least `updateCount` items are collected, or when
/// `pushObjectsForced()` asks (then also an empty batch). A batch collected while the listener is
/// gone is dropped.
///
///     auto collector = SafeCollector<FileItem>::make(listener, 100);
///     collector->addObject(item);          // from any thread
///     collector->pushObjectsForced();      // at the end of the scan
///
/// Thread-safe: every change happens on the work queue; queued work keeps the collector alive.
template<typename T>
class SafeCollector final : public std::enable_shared_from_this<SafeCollector<T>>
{
    struct Private
    {
    };

public:
    using ListenerPtr = std::shared_ptr<SafeCollectorListener<T>>;

    /// `initWithListener:setUpdateCountTo:`.
    [[nodiscard]] static std::shared_ptr<SafeCollector> make(const ListenerPtr &listener, std::int64_t updateCount)
    {
        return std::make_shared<SafeCollector>(Private{}, listener, updateCount);
    }

    SafeCollector(Private, const ListenerPtr &listener, std::int64_t updateCount)
        : m_pListener(listener)
        , m_pWorkQueue(QStringLiteral("SafeCollector work queue"))
        , m_nUpdateCount(updateCount)
    {
    }

    void addObject(T object)
    {
        m_pWorkQueue.async([self = this->shared_from_this(), object = std::move(object)]() mutable {
            self->m_arrItems.append(std::move(object));
            self->m_nItemsCount += 1;
            self->updateListenerForced(false);
        });
    }

    void addObjects(QList<T> objects)
    {
        m_pWorkQueue.async([self = this->shared_from_this(), objects = std::move(objects)] {
            self->m_arrItems.append(objects);
            self->m_nItemsCount += objects.size();
            self->updateListenerForced(false);
        });
    }

    void pushObjectsForced()
    {
        m_pWorkQueue.async([self = this->shared_from_this()] { self->updateListenerForced(true); });
    }

    /// The work queue (callers may `sync` on it to wait for queued work).
    [[nodiscard]] const platform::SerialQueue &workQueue() const { return m_pWorkQueue; }

private:
    /// Runs on the work queue only.
    void updateListenerForced(bool forced)
    {
        if (m_nItemsCount < m_nUpdateCount && !forced)
            return;
        QList<T> batch;
        batch.swap(m_arrItems);
        m_nItemsCount = 0;
        if (ListenerPtr listener = m_pListener.lock())
            listener->onSafeCollector(*this, batch);
    }

    std::weak_ptr<SafeCollectorListener<T>> m_pListener;
    platform::SerialQueue m_pWorkQueue;
    QList<T> m_arrItems;
    const std::int64_t m_nUpdateCount;
    std::int64_t m_nItemsCount = 0;
};

} // namespace purgo
