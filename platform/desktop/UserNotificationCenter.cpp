/*
 * Keeps notification requests in a property list on disk and shows those whose time has come
 * through the desktop's D-Bus notification service. Nothing here runs on a timer: a request is
 * shown when deliverDueNotifications is called after its due time. That call takes the due
 * requests out of the store or moves them ahead, then sends them over the bus. The id the desktop
 * returns is remembered with the request's identifier, so that a later click can be passed to the
 * response handler. One mutex guards the store file, the categories, the handler and the
 * remembered ids.
 */
#include "platform/Clock.h"
#include "platform/desktop/UserNotificationCenter.h"

#include "platform/PropertyList.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>

Q_LOGGING_CATEGORY(lcUserNotifications, "purgo.platform.usernotifications")

namespace purgo::platform {
namespace {

// Serves as both the service name and the interface name in the calls below.
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// The keys must match those fromDictionary reads, since this is the form in which requests lie in
// the store.
QVariantMap toDictionary(const UserNotificationRequest &request)
{
    return {{QStringLiteral("identifier"), request.identifier},
            {QStringLiteral("title"), request.content.title},
            {QStringLiteral("body"), request.content.body},
            {QStringLiteral("category"), request.content.categoryIdentifier},
            {QStringLiteral("sound"), request.content.defaultSound},
            {QStringLiteral("interval"), request.repeatInterval},
            {QStringLiteral("repeats"), request.repeats},
            {QStringLiteral("due"), request.due}};
}

// Missing keys read as empty, zero or false. An entry without an identifier or a valid due time is
// refused, because it could be neither removed by name nor scheduled.
std::optional<UserNotificationRequest> fromDictionary(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    UserNotificationRequest request;
    request.identifier = map.value(QStringLiteral("identifier")).toString();
    request.content.title = map.value(QStringLiteral("title")).toString();
    request.content.body = map.value(QStringLiteral("body")).toString();
    request.content.categoryIdentifier = map.value(QStringLiteral("category")).toString();
    request.content.defaultSound = map.value(QStringLiteral("sound")).toBool();
    request.repeatInterval = map.value(QStringLiteral("interval")).toLongLong();
    request.repeats = map.value(QStringLiteral("repeats")).toBool();
    request.due = map.value(QStringLiteral("due")).toDateTime().toUTC();
    if (request.identifier.isEmpty() || !request.due.isValid())
        return std::nullopt;
    return request;
}

} // namespace

UserNotificationCenter::UserNotificationCenter(QString storePath, ClockPtr clock, QString busAddress)
    : m_storePath(std::move(storePath))
    , m_clock(clock ? std::move(clock) : Clock::defaultClock())
    , m_busAddress(std::move(busAddress))
{
}

// Replaces the earlier actions of the category. They are looked up when a notification is shown,
// so one already on screen keeps its old buttons.
void UserNotificationCenter::setCategoryActions(const QString &category, const QList<Action> &actions)
{
    QMutexLocker lock(&m_mutex);
    m_categories.insert(category, actions);
}

// The first call also subscribes to the desktop's signal; once that receiver exists, later calls
// just swap the handler.
void UserNotificationCenter::setResponseHandler(ResponseHandler handler)
{
    {
        QMutexLocker lock(&m_mutex);
        m_responseHandler = std::move(handler);
        if (m_responses)
            return;
    }
    // The bus is chosen as in notify, with the same connection name, so clicks are listened for on
    // the bus the notifications are sent to.
    QDBusConnection bus = m_busAddress.isEmpty()
                              ? QDBusConnection::sessionBus()
                              : QDBusConnection::connectToBus(m_busAddress, QStringLiteral("purgo-user-notifications"));
    auto responses = std::make_unique<UserNotificationResponses>();
    responses->onAction = [this](uint notificationId, const QString &actionKey) {
        ResponseHandler handler;
        QString request;
        {
            // The handler is copied under the lock and called after it is released, so it may call
            // back into this center without deadlocking on the mutex.
            QMutexLocker lock(&m_mutex);
            request = m_shownRequests.value(notificationId);
            handler = m_responseHandler;
        }
        // Another program's notification, or one shown before this center existed.
        if (request.isEmpty() || !handler)
            return;
        handler(request, actionKey);
    };
    if (!bus.isConnected()
        || !bus.connect(kService, kPath, kService, QStringLiteral("ActionInvoked"), responses.get(), SLOT(actionInvoked(uint, QString)))) {
        qCInfo(lcUserNotifications) << "the desktop's answers to notifications are not heard";
    }
    QMutexLocker lock(&m_mutex);
    m_responses = std::move(responses);
}

// The caller must hold m_mutex. A store that cannot be read gives an empty list, and entries that
// fromDictionary refuses are skipped.
QList<UserNotificationRequest> UserNotificationCenter::loadLocked() const
{
    QList<UserNotificationRequest> requests;
    const Result<QVariant> stored = PropertyList::readFile(m_storePath);
    if (!stored)
        return requests;
    for (const QVariant &value : stored->toList()) {
        if (auto request = fromDictionary(value))
            requests << *request;
    }
    return requests;
}

// The caller must hold m_mutex from loading to saving, or a change made in between would be
// overwritten. The whole list is written each time.
Result<void> UserNotificationCenter::saveLocked(const QList<UserNotificationRequest> &requests) const
{
    QVariantList list;
    for (const UserNotificationRequest &request : requests)
        list << toDictionary(request);
    if (!QDir().mkpath(QFileInfo(m_storePath).path()))
        return Error::platform(Error::IoError, QStringLiteral("cannot make the folder of ") + m_storePath);
    return PropertyList::writeFile(m_storePath, list, PropertyList::Format::Binary);
}

Result<void> UserNotificationCenter::addRequest(const QString &identifier, const UserNotificationContent &content,
                                                qint64 interval, bool repeats)
{
    if (identifier.isEmpty() || interval <= 0)
        return Error::platform(Error::InvalidData, QStringLiteral("a request needs an identifier and an interval"));
    QMutexLocker lock(&m_mutex);
    QList<UserNotificationRequest> requests = loadLocked();
    // An identifier names at most one pending request: adding it again replaces the old one and
    // restarts its interval.
    requests.removeIf([&](const UserNotificationRequest &r) { return r.identifier == identifier; });
    // The first showing is one full interval away, for repeating requests too: an interval of 60
    // added at 12:00:00 is due at 12:01:00.
    requests << UserNotificationRequest{identifier, content, interval, repeats, m_clock->now().toUTC().addSecs(interval)};
    return saveLocked(requests);
}

void UserNotificationCenter::removePendingRequests(const QStringList &identifiers)
{
    QMutexLocker lock(&m_mutex);
    QList<UserNotificationRequest> requests = loadLocked();
    // The file is rewritten only when something was removed.
    if (requests.removeIf([&](const UserNotificationRequest &r) { return identifiers.contains(r.identifier); }) > 0)
        (void)saveLocked(requests);
}

void UserNotificationCenter::removeAllPendingRequests()
{
    QMutexLocker lock(&m_mutex);
    (void)saveLocked({});
}

QList<UserNotificationRequest> UserNotificationCenter::pendingRequests() const
{
    QMutexLocker lock(&m_mutex);
    return loadLocked();
}

// Works in two phases: the store is updated under the lock, then the notifications are sent
// without it. notify takes the same mutex itself and may wait seconds for the desktop. Since the
// store comes first, a failed showing does not put a request back. The result counts the
// notifications the desktop accepted, which can be fewer than were due.
int UserNotificationCenter::deliverDueNotifications()
{
    QList<UserNotificationRequest> due;
    {
        QMutexLocker lock(&m_mutex);
        QList<UserNotificationRequest> requests = loadLocked();
        const QDateTime now = m_clock->now().toUTC();
        QList<UserNotificationRequest> kept;
        for (UserNotificationRequest request : requests) {
            if (request.due > now) {
                kept << request;
                continue;
            }
            // The copy is taken before the due time moves; a request that does not repeat goes no
            // further and so drops out of the store.
            due << request;
            if (request.repeats && request.repeatInterval > 0) {
                // Missed repetitions are not shown one by one: the next one lies in the future.
                const qint64 late = request.due.secsTo(now);
                // Whole intervals are added, which keeps the original rhythm. With an interval of
                // 3600, due at 10:00 and now 12:30, late is 9000, 9000 / 3600 is 2, and 3
                // intervals lead to 13:00. The + 1 keeps the result after now even when late is 0.
                request.due = request.due.addSecs((late / request.repeatInterval + 1) * request.repeatInterval);
                kept << request;
            }
        }
        if (!due.isEmpty())
            (void)saveLocked(kept);
    }
    int delivered = 0;
    for (const UserNotificationRequest &request : due)
        delivered += notify(request) ? 1 : 0;
    return delivered;
}

// Must be called without m_mutex held, since it locks the mutex twice: to read the actions and to
// remember the id.
bool UserNotificationCenter::notify(const UserNotificationRequest &request) const
{
    QDBusConnection bus = m_busAddress.isEmpty()
                              ? QDBusConnection::sessionBus()
                              : QDBusConnection::connectToBus(m_busAddress, QStringLiteral("purgo-user-notifications"));
    if (!bus.isConnected()) {
        qCInfo(lcUserNotifications) << "no session bus; not shown:" << request.content.title;
        return false;
    }
    // A click on the notification itself is its default action.
    QStringList actions{defaultActionIdentifier, QString()};
    {
        QMutexLocker lock(&m_mutex);
        // The service expects a flat list in which each action key is followed by its label. An
        // unknown category adds nothing, leaving just the default action.
        for (const Action &action : m_categories.value(request.content.categoryIdentifier))
            actions << action.identifier << action.title;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    QVariantMap hints;
    if (request.content.defaultSound)
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    // The order is fixed by the Notify method: application name, id to replace (0 for a new
    // notification), icon, title, body, actions, hints, and timeout, where -1 leaves the duration
    // to the desktop. The explicit integer types matter because D-Bus checks the signature.
    call << QStringLiteral("Purgo") << quint32(0) << QString() << request.content.title << request.content.body << actions
         << hints << qint32(-1);
    // Blocks the calling thread for up to 5000 milliseconds per notification; a timeout also
    // arrives as an error message.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        qCInfo(lcUserNotifications) << "the desktop shows no notifications; not shown:" << request.content.title
                                    << reply.errorMessage();
        return false;
    }
    if (!reply.arguments().isEmpty()) {
        QMutexLocker lock(&m_mutex);
        // The desktop's id is the only link from a later click back to the request; the response
        // receiver looks it up here.
        m_shownRequests.insert(reply.arguments().constFirst().toUInt(), request.identifier);
    }
    return true;
}

} // namespace purgo::platform
