/*
 * Carries notifications between processes as one D-Bus signal and replays incoming ones through a
 * local NotificationCenter. Going out, post() turns the user info into types the bus can carry and
 * sends the signal. Coming in, a receiver object checks the signature, asks the bus daemon who
 * sent it, unpacks the containers and posts to the local center, where the wrappers made by
 * addObserver() filter by object and run on the main queue. Connection, receiver and local center
 * live in one Shared block, whose availability is settled in the constructor.
 */
#include "platform/DistributedNotificationCenter.h"

#include "platform/Dispatch.h"

#include <QtCore/QAtomicInteger>
#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtCore/QUrl>
#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusReply>
#include <QtDBus/QDBusError>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusMetaType>
#include <QtDBus/QDBusVariant>

namespace purgo::platform {

namespace {

Q_LOGGING_CATEGORY(lcDistributed, "purgo.platform.distributed")

const QString kInterface = QStringLiteral("com.quillory.DistributedNotification");
const QString kPath = QStringLiteral("/com/quillory/DistributedNotification");
const QString kSignal = QStringLiteral("Notification");

// ---- Outgoing values: only what D-Bus can carry.

QVariant toWire(const QVariant &value);

// Drops values that toWire() returns as invalid, so the receiver sees a missing key rather than an
// empty value. Nested maps are filtered the same way.
QVariantMap mapToWire(const QVariantMap &map)
{
    QVariantMap out;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        QVariant v = toWire(it.value());
        if (v.isValid())
            out.insert(it.key(), v);
        else
            qCDebug(lcDistributed) << "user info value left out (no D-Bus form):" << it.key();
    }
    return out;
}

// Returns a form D-Bus can marshal, or an invalid QVariant, which callers take as "leave it out".
// Narrow integers widen to 32 bits, long types to 64 bits and float to double, so the receiver may
// see another numeric type than was posted.
QVariant toWire(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QStringList:
        return value;
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char:
        return value.toInt();
    case QMetaType::UShort:
    case QMetaType::UChar:
        return value.toUInt();
    case QMetaType::Long:
        return value.toLongLong();
    case QMetaType::ULong:
        return value.toULongLong();
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QDateTime:
        // Normalised to UTC, so 12:00 at offset +02:00 travels as 10:00:00.000Z. The receiver gets
        // text and no hint that it was a date.
        return value.toDateTime().toUTC().toString(Qt::ISODateWithMs);
    case QMetaType::QUrl:
        return value.toUrl().toString();
    case QMetaType::QVariantMap:
        return mapToWire(value.toMap());
    case QMetaType::QVariantHash: {
        QVariantMap map;
        const QVariantHash hash = value.toHash();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            map.insert(it.key(), it.value());
        return mapToWire(map);
    }
    case QMetaType::QVariantList: {
        QVariantList out;
        for (const QVariant &item : value.toList()) {
            // Dropped items leave no gap: a list of 1, an invalid value and 3 arrives as 1, 3, so
            // positions may shift. Unlike for map values, the drop is not logged.
            QVariant v = toWire(item);
            if (v.isValid())
                out.append(v);
        }
        return out;
    }
    default:
        break;
    }
    if (value.isValid() && value.canConvert<QString>()) {
        const QString text = value.toString();
        if (!text.isNull())
            return text;
    }
    return {};
}

// ---- Incoming values: containers arrive as QDBusArgument and are unpacked recursively.

QVariant fromWire(const QVariant &value);

// A QDBusArgument is read like a stream: each read moves past one element, so elements must be
// taken in wire order and each begin call needs its matching end call. Nested containers come back
// here through fromWire().
QVariant argumentToVariant(const QDBusArgument &arg)
{
    switch (arg.currentType()) {
    case QDBusArgument::BasicType:
    case QDBusArgument::VariantType:
        return fromWire(arg.asVariant());
    case QDBusArgument::ArrayType: {
        const QString signature = arg.currentSignature();
        // Byte arrays and string lists are read whole to come out as QByteArray and QStringList,
        // the types toWire() sent; the loop below would give a QVariantList of single elements.
        if (signature == QLatin1String("ay")) {
            QByteArray bytes;
            arg >> bytes;
            return bytes;
        }
        if (signature == QLatin1String("as")) {
            QStringList list;
            arg >> list;
            return list;
        }
        QVariantList list;
        arg.beginArray();
        while (!arg.atEnd())
            list.append(fromWire(arg.asVariant()));
        arg.endArray();
        return list;
    }
    case QDBusArgument::MapType: {
        QVariantMap map;
        arg.beginMap();
        while (!arg.atEnd()) {
            arg.beginMapEntry();
            // The key has to be read before the value. It becomes text whatever its basic type, so
            // an integer key 5 turns into "5"; a repeated key keeps the last value.
            const QString key = fromWire(arg.asVariant()).toString();
            const QVariant v = fromWire(arg.asVariant());
            arg.endMapEntry();
            map.insert(key, v);
        }
        arg.endMap();
        return map;
    }
    case QDBusArgument::StructureType: {
        QVariantList list;
        arg.beginStructure();
        while (!arg.atEnd())
            list.append(fromWire(arg.asVariant()));
        arg.endStructure();
        return list;
    }
    case QDBusArgument::MapEntryType:
    case QDBusArgument::UnknownType:
        break;
    }
    return {};
}

// Undoes the bus wrapping until plain Qt values remain. A variant inside a variant is peeled layer
// by layer, and maps and lists that Qt has already unpacked are still walked, since their values
// may hold a QDBusArgument.
QVariant fromWire(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<QDBusVariant>())
        return fromWire(value.value<QDBusVariant>().variant());
    if (value.userType() == qMetaTypeId<QDBusArgument>())
        return argumentToVariant(value.value<QDBusArgument>());
    if (value.userType() == QMetaType::QVariantMap) {
        QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            it.value() = fromWire(it.value());
        return map;
    }
    if (value.userType() == QMetaType::QVariantList) {
        QVariantList list = value.toList();
        for (QVariant &item : list)
            item = fromWire(item);
        return list;
    }
    return value;
}

} // namespace

/// Receives the bus signal on the main thread and hands it to the center's observers.
class DistributedNotificationReceiver final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DistributedNotificationReceiver)

public:
    // Holds the local center weakly: a signal still queued for this object when the Shared block
    // goes away finds lock() empty and is dropped, rather than keeping the center alive.
    DistributedNotificationReceiver(std::weak_ptr<NotificationCenter> observers, const QDBusConnection &connection)
        : m_observers(std::move(observers))
        , m_connection(connection)
    {
    }

public Q_SLOTS:
    void onNotification(const QDBusMessage &message)
    {
        const QVariantList args = message.arguments();
        if (args.size() < 3 || message.signature() != QLatin1String("ssa{sv}")) {
            qCWarning(lcDistributed) << "ignoring a malformed notification signal with signature"
                                     << message.signature();
            return;
        }
        const auto observers = m_observers.lock();
        if (!observers)
            return;
        // The object travels with the sender's facts; each observer's wrapper filters by it.
        const NotificationSender sender = senderOf(message.service());
        observers->post(args.at(0).toString(),
                        QVariantList{args.at(1).toString(), sender.pid, sender.uid, sender.busName},
                        fromWire(args.at(2)).toMap());
    }

private:
    // Both lookups wait for the bus daemon's reply on the receiving thread. They are independent:
    // if one fails, its field stays -1 and the other is still filled.
    NotificationSender senderOf(const QString &busName) const
    {
        NotificationSender sender;
        sender.busName = busName;
        QDBusConnectionInterface *daemon = m_connection.interface();
        if (busName.isEmpty() || !daemon)
            return sender;
        if (const QDBusReply<uint> pid = daemon->servicePid(busName); pid.isValid())
            sender.pid = pid.value();
        if (const QDBusReply<uint> uid = daemon->serviceUid(busName); uid.isValid())
            sender.uid = uid.value();
        return sender;
    }

    std::weak_ptr<NotificationCenter> m_observers;
    QDBusConnection m_connection;
};

struct DistributedNotificationCenter::Shared
{
    QDBusConnection connection{QString()};
    QString connectionName; // set when this center opened its own connection
    bool available = false;
    QString error;
    std::shared_ptr<NotificationCenter> observers = std::make_shared<NotificationCenter>();
    QPointer<DistributedNotificationReceiver> receiver;

    // Unsubscribes first, then deletes the receiver through its own event loop, because it may
    // live on the application's thread while this runs on another. A named connection was opened
    // by this center and is closed; the shared session bus stays open for its other users.
    ~Shared()
    {
        if (receiver) {
            connection.disconnect(QString(), kPath, kInterface, kSignal, receiver.data(),
                                  SLOT(onNotification(QDBusMessage)));
            receiver->deleteLater();
        }
        if (!connectionName.isEmpty())
            QDBusConnection::disconnectFromBus(connectionName);
    }
};

DistributedNotificationCenter::DistributedNotificationCenter(const QString &busAddress)
    : m_shared(std::make_shared<Shared>())
{
    Shared &s = *m_shared;
    if (busAddress.isEmpty()) {
        s.connection = QDBusConnection::sessionBus();
    } else {
        // Qt hands back the existing connection when a name is used twice, so each center with its
        // own address gets a new name: purgo-distributed-0, then purgo-distributed-1.
        static QAtomicInteger<int> serial;
        s.connectionName = QStringLiteral("purgo-distributed-%1").arg(serial.fetchAndAddRelaxed(1));
        s.connection = QDBusConnection::connectToBus(busAddress, s.connectionName);
    }
    s.available = s.connection.isConnected();
    if (!s.available) {
        const QDBusError err = s.connection.lastError();
        s.error = err.isValid() ? err.message() : QStringLiteral("no D-Bus session bus");
        qCWarning(lcDistributed).noquote() << "Distributed notifications unavailable:" << s.error;
        return;
    }
    auto *receiver = new DistributedNotificationReceiver(s.observers, s.connection);
    // Moved before connecting, because Qt delivers the signal on the thread the receiver lives on;
    // with an application object that is the application's thread, wherever the center was
    // created.
    if (QCoreApplication *app = QCoreApplication::instance(); app && receiver->thread() != app->thread())
        receiver->moveToThread(app->thread());
    s.receiver = receiver;
    if (!s.connection.connect(QString(), kPath, kInterface, kSignal, receiver, SLOT(onNotification(QDBusMessage)))) {
        s.available = false;
        s.error = QStringLiteral("cannot listen on the bus: %1").arg(s.connection.lastError().message());
        qCWarning(lcDistributed).noquote() << "Distributed notifications unavailable:" << s.error;
    }
}

DistributedNotificationCenter &DistributedNotificationCenter::defaultCenter()
{
    static auto *center = new DistributedNotificationCenter; // never destroyed, as the bus connection
    return *center;
}

bool DistributedNotificationCenter::isAvailable() const
{
    return m_shared->available;
}

QString DistributedNotificationCenter::lastError() const
{
    return m_shared->error;
}

// Name, object and map are marshalled as "ssa{sv}", the signature onNotification() insists on.
// Success means the message was queued for sending, not that some process received it.
Result<void> DistributedNotificationCenter::post(const QString &name, const QString &object, const QVariantMap &userInfo)
{
    if (!m_shared->available)
        return Error::platform(Error::NotConnected,
                               QStringLiteral("cannot post distributed notification \"%1\": %2").arg(name, m_shared->error));
    QDBusMessage message = QDBusMessage::createSignal(kPath, kInterface, kSignal);
    message << name << object << QVariant::fromValue(mapToWire(userInfo));
    if (!m_shared->connection.send(message))
        return Error::platform(Error::IoError, QStringLiteral("cannot post distributed notification \"%1\": %2")
                                                   .arg(name, m_shared->connection.lastError().message()));
    return {};
}

Result<ObserverToken> DistributedNotificationCenter::addObserver(const QString &name, Callback callback,
                                                                 const QString &object)
{
    if (!m_shared->available)
        return Error::platform(Error::NotConnected,
                               QStringLiteral("cannot observe distributed notification \"%1\": %2").arg(name, m_shared->error));
    // The local center is given no object to match, since what it gets posted is a list of object,
    // pid, uid and bus name and not the plain object string; the wrapper compares the first entry
    // itself.
    ObserverToken token = m_shared->observers->addObserver(
        name, QVariant(),
        [callback = std::move(callback), object](const Notification &n) {
            const QVariantList posted = n.object.toList();
            if (posted.size() != 4)
                return;
            const QString postedObject = posted.at(0).toString();
            // A null object accepts everything. An empty but non-null one matches just
            // notifications whose object is empty, such as those posted without an object.
            if (!object.isNull() && postedObject != object)
                return;
            NotificationSender sender;
            sender.pid = posted.at(1).toLongLong();
            sender.uid = posted.at(2).toLongLong();
            sender.busName = posted.at(3).toString();
            callback(n.name, postedObject, n.userInfo, sender);
        },
        DispatchQueue::main());
    return Result<ObserverToken>(std::move(token));
}

} // namespace purgo::platform

#include "DistributedNotificationCenter.moc"
