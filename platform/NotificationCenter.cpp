#include "platform/NotificationCenter.h"

#include "platform/DispatchPool.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace purgo::platform {

using internal::lcDispatch;

ObserverToken &ObserverToken::operator=(ObserverToken &&other) noexcept
{
    if (this != &other) {
        reset();
        m_remove = std::exchange(other.m_remove, {});
    }
    return *this;
}

void ObserverToken::reset()
{
    if (auto remove = std::exchange(m_remove, {}))
        remove();
}

namespace {

struct Observer
{
    QString name;
    QVariant object;
    NotificationCallback callback;
    std::optional<DispatchQueue> queue;

    std::mutex mutex;
    std::condition_variable idleCv;
    bool alive = true;
    std::vector<std::thread::id> inFlight; // threads calling the callback now

    [[nodiscard]] bool matches(const Notification &n) const
    {
        return (name.isEmpty() || name == n.name) && (!object.isValid() || object == n.object);
    }

    void deliver(const Notification &n)
    {
        {
            std::lock_guard lock(mutex);
            if (!alive)
                return;
            inFlight.push_back(std::this_thread::get_id());
        }
        {
            internal::FrameScope frame(this);
            internal::runTask([&] { callback(n); }, "a notification observer");
        }
        std::lock_guard lock(mutex);
        inFlight.erase(std::find(inFlight.begin(), inFlight.end(), std::this_thread::get_id()));
        idleCv.notify_all();
    }

    // No call starts after this returns, and calls on other threads have returned (unless that
    // would deadlock, which is logged). A call of the current thread (removal from inside the
    // callback) goes on.
    void deactivate()
    {
        NotificationCallback dropped;
        {
            std::unique_lock lock(mutex);
            alive = false;
            const auto self = std::this_thread::get_id();
            auto othersDone = [&] {
                return std::all_of(inFlight.begin(), inFlight.end(), [&](auto id) { return id == self; });
            };
            if (!othersDone()) {
                internal::WaitScope wait(this, "NotificationCenter observer removal");
                if (!wait.deadlocked())
                    idleCv.wait(lock, othersDone);
            }
            if (inFlight.empty())
                dropped = std::move(callback); // release what it captured; none runs it any more
        }
    }
};

using ObserverList = std::vector<std::shared_ptr<Observer>>;

} // namespace

struct NotificationCenter::Shared
{
    mutable std::mutex mutex;
    std::shared_ptr<const ObserverList> observers = std::make_shared<ObserverList>(); // copy on write

    std::shared_ptr<const ObserverList> snapshot() const
    {
        std::lock_guard lock(mutex);
        return observers;
    }

    void remove(const Observer *observer)
    {
        std::lock_guard lock(mutex);
        auto list = std::make_shared<ObserverList>(*observers);
        list->erase(std::remove_if(list->begin(), list->end(), [&](const auto &o) { return o.get() == observer; }),
                    list->end());
        observers = std::move(list);
    }
};

NotificationCenter::NotificationCenter()
    : m_shared(std::make_shared<Shared>())
{
}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter &NotificationCenter::defaultCenter()
{
    static auto *center = new NotificationCenter; // never destroyed: observers may outlive main()
    return *center;
}

void NotificationCenter::post(const Notification &notification)
{
    const auto observers = m_shared->snapshot();
    for (const auto &observer : *observers) {
        if (!observer->matches(notification))
            continue;
        if (observer->queue && !observer->queue->isCurrent()) {
            observer->queue->async([observer, notification] { observer->deliver(notification); });
            continue;
        }
        observer->deliver(notification);
    }
}

void NotificationCenter::post(const QString &name, const QVariant &object, const QVariantMap &userInfo)
{
    post(Notification{name, object, userInfo});
}

ObserverToken NotificationCenter::addObserver(const QString &name, const QVariant &object,
                                              NotificationCallback callback, std::optional<DispatchQueue> queue)
{
    if (!callback) {
        qCWarning(lcDispatch) << "addObserver without a callback for" << name << "; ignored";
        return ObserverToken();
    }
    auto observer = std::make_shared<Observer>();
    observer->name = name;
    observer->object = object;
    observer->callback = std::move(callback);
    observer->queue = std::move(queue);
    {
        std::lock_guard lock(m_shared->mutex);
        auto list = std::make_shared<ObserverList>(*m_shared->observers);
        list->push_back(observer);
        m_shared->observers = std::move(list);
    }
    return ObserverToken([weak = std::weak_ptr<Shared>(m_shared), observer] {
        if (auto shared = weak.lock())
            shared->remove(observer.get());
        observer->deactivate();
    });
}

int NotificationCenter::observerCount() const
{
    return int(m_shared->snapshot()->size());
}

} // namespace purgo::platform
