#pragma once

#include "platform/Clock.h"
#include "platform/Error.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

namespace purgo::platform {

/// Hears the desktop service's "ActionInvoked" signal (a click on a shown notification or on one
/// of its buttons) for `UserNotificationCenter`.
class UserNotificationResponses final : public QObject
{
    Q_OBJECT

public:
    std::function<void(uint notificationId, const QString &actionKey)> onAction;

public slots:
    void actionInvoked(uint notificationId, const QString &actionKey)
    {
        if (onAction)
            onAction(notificationId, actionKey);
    }
};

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
/// service a delivery is logged and counts as done. A click on a shown notification (the action
/// "default") or on one of its buttons reaches the response handler, on the thread that first set
/// one.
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

    /// The identifier the desktop reports for a click on the notification itself.
    static inline const QString defaultActionIdentifier = QStringLiteral("default");
    /// What the user answered to a notification shown by this center: its request identifier
    /// and the action (`defaultActionIdentifier` for a click on it).
    using ResponseHandler = std::function<void(const QString &requestIdentifier, const QString &actionIdentifier)>;
    /// Listens to the desktop service's answers from now on (empty: stops passing them on).
    void setResponseHandler(ResponseHandler handler);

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
    ResponseHandler m_responseHandler;           // Guarded by m_mutex.
    mutable QHash<uint, QString> m_shownRequests; // Guarded by m_mutex: desktop id to request.
    std::unique_ptr<UserNotificationResponses> m_responses;
};

} // namespace purgo::platform
