#pragma once

#include "platform/Error.h"
#include "platform/NotificationCenter.h"

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>

namespace purgo::platform {

/// Notifications between processes of the same user session, over the D-Bus session bus.
///
/// Every notification is the signal "Notification" (arguments: s name, s object, a{sv} userInfo)
/// of interface "com.quillory.DistributedNotification" on path
/// "/com/quillory/DistributedNotification". User info may hold strings, numbers, booleans, byte
/// arrays, and lists and maps of these at any depth; dates travel as ISO 8601 text and other
/// values as their text, or are left out when they have none.
///
/// Callbacks run on the main thread. Without a usable bus, post() and addObserver() return an
/// error of the platform domain (NotConnected) and isAvailable() is false; nothing crashes.
/// A process receives its own notifications too.
/// Who sent a distributed notification, as the bus daemon knows the signal's sender
/// (`GetConnectionUnixProcessID`, `GetConnectionUnixUser`); -1 when it cannot tell (the sender
/// has left the bus already, or another bus daemon). The only facts about a peer to trust.
struct NotificationSender
{
    qint64 pid = -1;
    qint64 uid = -1;
    QString busName; ///< the sender's unique bus name
};

class DistributedNotificationCenter final
{
public:
    using Callback = std::function<void(const QString &name, const QString &object, const QVariantMap &userInfo,
                                        const NotificationSender &sender)>;

    /// A center on the session bus (`busAddress` empty) or on the bus at `busAddress`.
    explicit DistributedNotificationCenter(const QString &busAddress = {});
    DistributedNotificationCenter(const DistributedNotificationCenter &) = delete;
    DistributedNotificationCenter &operator=(const DistributedNotificationCenter &) = delete;

    /// The process-wide center on the session bus.
    [[nodiscard]] static DistributedNotificationCenter &defaultCenter();

    /// True when connected to a bus.
    [[nodiscard]] bool isAvailable() const;
    /// The connection error when not available.
    [[nodiscard]] QString lastError() const;

    [[nodiscard]] Result<void> post(const QString &name, const QString &object = {},
                                    const QVariantMap &userInfo = {});

    /// Calls `callback` on the main thread for every notification named `name` (empty: every
    /// name) whose object equals `object` (a null QString: any object).
    [[nodiscard]] Result<ObserverToken> addObserver(const QString &name, Callback callback,
                                                    const QString &object = QString());

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};

} // namespace purgo::platform
