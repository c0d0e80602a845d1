#pragma once

#include "platform/Dispatch.h"

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace purgo::platform {

/// One posted notification.
///
/// `object` identifies the sender or the subject: a QString (a path, an identifier) compares by
/// value; an object compares by identity, posted as `QVariant::fromValue(ptr)` with a
/// std::shared_ptr<T>, a QObject * or a raw T * (an observer reads it back with
/// `object.value<std::shared_ptr<T>>()`). An invalid QVariant means no object.
struct Notification
{
    QString name;
    QVariant object;
    QVariantMap userInfo;
};

using NotificationCallback = std::function<void(const Notification &)>;

/// Keeps an observer registered; removes it when destroyed or reset. Move-only.
///
/// Keep it as a member of the object whose callback it holds, so the observer goes with the
/// object. `detach()` keeps the observer for the life of its center.
class [[nodiscard]] ObserverToken final
{
public:
    ObserverToken() = default;
    /// `remove` is called once, by reset() or the destructor.
    explicit ObserverToken(std::function<void()> remove) : m_remove(std::move(remove)) {}
    ObserverToken(ObserverToken &&other) noexcept : m_remove(std::exchange(other.m_remove, {})) {}
    ObserverToken &operator=(ObserverToken &&other) noexcept;
    ObserverToken(const ObserverToken &) = delete;
    ObserverToken &operator=(const ObserverToken &) = delete;
    ~ObserverToken() { reset(); }

    /// Removes the observer now (nothing when already removed).
    void reset();
    /// Forgets the observer without removing it.
    void detach() { m_remove = {}; }
    [[nodiscard]] bool isActive() const { return bool(m_remove); }

private:
    std::function<void()> m_remove;
};

/// In-process notifications: names as the callers give them, an object, user info.
///
/// Posting is thread-safe. An observer is called synchronously on the posting thread, in the order
/// observers were added, unless it asked for a queue: then it runs on that queue (inline when the
/// post happens on that queue already, e.g. a main-queue observer and a post on the main thread).
/// Observers are never called with the center's lock held, so a callback may post, add and remove
/// observers. An observer removed (from any thread, also by another observer of the same post)
/// is not called afterwards, also not from deliveries already queued; removing it waits until a
/// call running on another thread has returned, so its owner may be destroyed right after.
///
///     m_token = NotificationCenter::defaultCenter().addObserver(
///         QStringLiteral("AppListDidChange"), {}, [this](const Notification &n) { reload(); },
///         DispatchQueue::main());
class NotificationCenter final
{
public:
    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter &) = delete;
    NotificationCenter &operator=(const NotificationCenter &) = delete;

    /// The process-wide center.
    [[nodiscard]] static NotificationCenter &defaultCenter();

    void post(const Notification &notification);
    void post(const QString &name, const QVariant &object = {}, const QVariantMap &userInfo = {});

    /// Calls `callback` for notifications named `name` (empty: every name) whose object equals
    /// `object` (invalid: any object), on `queue` when given.
    ObserverToken addObserver(const QString &name, const QVariant &object, NotificationCallback callback,
                              std::optional<DispatchQueue> queue = std::nullopt);

    /// Removes the observer of a token (the same as token.reset()).
    void removeObserver(ObserverToken &token) { token.reset(); }

    /// Observers currently registered.
    [[nodiscard]] int observerCount() const;

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};

} // namespace purgo::platform
