#pragma once

#include "platform/Clock.h"
#include "platform/Error.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

namespace purgo::platform {

/// What a user notification shows.
struct UserNotificationContent
{
    QString title;
    QString body;
    QString categoryIdentifier;
    bool defaultSound = true;
};

/// A pending notification: shown when due, then again every `repeatInterval` seconds when it
/// repeats.
struct UserNotificationRequest
{
    QString identifier;
    UserNotificationContent content;
    qint64 repeatInterval = 0; // seconds
    bool repeats = false;
    QDateTime due;              // UTC
};

/// The desktop's user notifications for this program: pending requests are kept in a property
/// list (`storePath`) and delivered through the session bus's "org.freedesktop.Notifications"
/// when due; `deliverDueNotifications` runs at start and from a timer of the caller. Without that
/// service a delivery is logged and counts as done.
///
/// Thread-safe.
class UserNotificationCenter final
{
public:
    /// One action of a category: identifier and button title.
    struct Action
    {
        QString identifier;
        QString title;
    };

    UserNotificationCenter(QString storePath, ClockPtr clock = {}, QString busAddress = {});

    /// Recorded; the desktop asks nothing.
    void requestAuthorization() {}
    /// The actions of a category, shown as the notification's buttons.
    void setCategoryActions(const QString &category, const QList<Action> &actions);

    /// Adds (or replaces, by identifier) a request due `interval` seconds from now.
    [[nodiscard]] Result<void> addRequest(const QString &identifier, const UserNotificationContent &content,
                                          qint64 interval, bool repeats);
    void removePendingRequests(const QStringList &identifiers);
    void removeAllPendingRequests();
    [[nodiscard]] QList<UserNotificationRequest> pendingRequests() const;

    /// Shows every due request; repeating ones move on by whole intervals, others are dropped.
    /// The number of notifications handed to the desktop.
    int deliverDueNotifications();

private:
    [[nodiscard]] QList<UserNotificationRequest> loadLocked() const;
    [[nodiscard]] Result<void> saveLocked(const QList<UserNotificationRequest> &requests) const;
    bool notify(const UserNotificationRequest &request) const;

    const QString m_storePath;
    const ClockPtr m_clock;
    const QString m_busAddress;
    mutable QMutex m_mutex;
    QHash<QString, QList<Action>> m_categories;
};

} // namespace purgo::platform
