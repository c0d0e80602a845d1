#include "platform/desktop/DocumentOpenServer.h"

#include "platform/SystemRoot.h"
#include "platform/TempDir.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QLoggingCategory>
#include <QtCore/QtEndian>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcDocumentOpen, "purgo.platform.documentopen")

namespace purgo::platform {
namespace {

Result<void> makePrivateFolder(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return Error::platform(Error::IoError, QStringLiteral("cannot make ") + path);
    return TempDir::verifyPrivateFolder(path);
}

bool isPlainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QLatin1Char('/'))
           && !name.contains(QChar(0));
}

/// The longest path a Unix socket may be bound to, in bytes (the address holds its final NUL).
constexpr qsizetype kLongestSocketPath = qsizetype(sizeof(sockaddr_un::sun_path)) - 1;

bool fitsASocket(const QString &path)
{
    return QFile::encodeName(path).size() <= kLongestSocketPath;
}

/// Where the sockets go whose place in the message folder is too long to bind: "purgo-<uid>" in
/// $TMPDIR or else in /tmp, made with mode 0700 and checked (a real folder of this user, closed to
/// others) at every call, so that another user's folder or link of that name is refused, never
/// used. The first place whose socket names fit is taken.
Result<QString> shortSocketFolder()
{
    QStringList places;
    const QString tmp = qEnvironmentVariable("TMPDIR");
    if (!tmp.isEmpty() && QDir::isAbsolutePath(tmp))
        places.append(QDir::cleanPath(tmp));
    if (!places.contains(QStringLiteral("/tmp")))
        places.append(QStringLiteral("/tmp"));
    // "<folder>/" and a name of 16 letters and ".open".
    constexpr qsizetype kNameBytes = 1 + 16 + 5;
    for (const QString &place : std::as_const(places)) {
        const QString folder = place + QStringLiteral("/purgo-") + QString::number(::geteuid());
        if (QFile::encodeName(folder).size() + kNameBytes > kLongestSocketPath)
            continue;
        const Result<void> made = makePrivateFolder(folder);
        if (made)
            return folder;
        // A folder of that name that is not ours stops here: a quiet step to the next place would
        // let two copies that see different places both listen.
        return made.error();
    }
    return Error::platform(Error::IoError, QStringLiteral("no folder short enough for a socket: ") + places.join(QStringLiteral(", ")));
}

} // namespace

Result<QString> PrivateMessageFolder::base()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && TempDir::verifyPrivateFolder(runtime))
        return QDir::cleanPath(runtime);
    const QString caches = SystemRoot::resolve(QStringLiteral("~/Library/Caches"));
    if (!QDir().mkpath(caches))
        return Error::platform(Error::IoError, QStringLiteral("cannot make ") + caches);
    const QString base = caches + QStringLiteral("/TemporaryItems");
    if (auto made = makePrivateFolder(base); !made)
        return made.error();
    return base;
}

Result<QString> PrivateMessageFolder::folderFor(const QString &bundleIdentifier)
{
    if (!isPlainName(bundleIdentifier))
        return Error::platform(Error::InvalidData, QStringLiteral("not an identifier: ") + bundleIdentifier);
    const Result<QString> root = base();
    if (!root)
        return root.error();
    const QString folder = *root + QLatin1Char('/') + bundleIdentifier;
    if (auto made = makePrivateFolder(folder); !made)
        return made.error();
    return folder;
}

Result<QString> PrivateMessageFolder::socketPathFor(const QString &bundleIdentifier)
{
    if (!isPlainName(bundleIdentifier))
        return Error::platform(Error::InvalidData, QStringLiteral("not an identifier: ") + bundleIdentifier);
    const Result<QString> root = base();
    if (!root)
        return root.error();
    const QString path = *root + QLatin1Char('/') + bundleIdentifier + QStringLiteral(".open");
    if (fitsASocket(path))
        return path;
    // A long home folder: the socket goes to a short private folder instead, under a name made
    // from the long path, so that every copy of the program of this user and this home finds the
    // same one, and another home (another tree) has its own.
    const Result<QString> folder = shortSocketFolder();
    if (!folder)
        return Error(folder.error().domain(), folder.error().code(),
                     QStringLiteral("%1 is too long for a socket, and %2").arg(path, folder.error().message()));
    const QByteArray digest = QCryptographicHash::hash(QFile::encodeName(path), QCryptographicHash::Sha256).toHex();
    return *folder + QLatin1Char('/') + QString::fromLatin1(digest.left(16)) + QStringLiteral(".open");
}

qint64 DocumentOpenServer::peerUserId(qintptr socketDescriptor)
{
    struct ucred credentials = {};
    socklen_t length = sizeof(credentials);
    if (socketDescriptor < 0
        || ::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0
        || length != sizeof(credentials))
        return -1;
    return qint64(credentials.uid);
}

namespace {

constexpr char kURLMark = '\x01';
/// How long a sender waits for the listener to take its request.
constexpr int kAnswerWaitMs = 10000;
constexpr char kActivateMark = '\x02';

} // namespace

QByteArray DocumentOpenRequest::encode(const DocumentOpenRequest &request)
{
    switch (request.kind) {
    case Kind::openFile: {
        const QByteArray bytes = request.value.toUtf8();
        if (bytes.isEmpty() || bytes.front() == kURLMark || bytes.front() == kActivateMark)
            return {};
        return bytes;
    }
    case Kind::openURL:
        if (request.value.isEmpty())
            return {};
        return kURLMark + request.value.toUtf8();
    case Kind::activate:
        return QByteArray(1, kActivateMark);
    }
    return {};
}

std::optional<DocumentOpenRequest> DocumentOpenRequest::decode(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    if (bytes.front() == kActivateMark)
        return DocumentOpenRequest{Kind::activate, {}};
    if (bytes.front() == kURLMark) {
        if (bytes.size() == 1)
            return std::nullopt;
        return DocumentOpenRequest{Kind::openURL, QString::fromUtf8(bytes.mid(1))};
    }
    return DocumentOpenRequest{Kind::openFile, QString::fromUtf8(bytes)};
}

Result<std::unique_ptr<DocumentOpenServer>> DocumentOpenServer::listen(const QString &bundleIdentifier, Handler handler)
{
    return listenForRequests(bundleIdentifier, [handler = std::move(handler)](const DocumentOpenRequest &request) {
        if (request.kind != DocumentOpenRequest::Kind::openFile) {
            qCInfo(lcDocumentOpen) << "took and dropped a request that is not a file";
            return;
        }
        if (handler)
            handler(request.value);
    });
}

Result<std::unique_ptr<DocumentOpenServer>> DocumentOpenServer::listenForRequests(const QString &bundleIdentifier,
                                                                                 RequestHandler handler)
{
    const Result<QString> path = PrivateMessageFolder::socketPathFor(bundleIdentifier);
    if (!path)
        return path.error();
    {
        // A live server answers: another instance of the program listens already.
        QLocalSocket probe;
        probe.connectToServer(*path);
        if (probe.waitForConnected(200))
            return Error::platform(Error::AlreadyExists, QStringLiteral("another program listens on ") + *path);
    }
    QLocalServer::removeServer(*path);
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(*path))
        return Error::platform(Error::IoError, QStringLiteral("cannot listen on %1: %2").arg(*path, server->errorString()));
    return std::unique_ptr<DocumentOpenServer>(new DocumentOpenServer(std::move(server), std::move(handler)));
}

DocumentOpenServer::DocumentOpenServer(std::unique_ptr<QLocalServer> server, RequestHandler handler)
    : m_server(std::move(server))
    , m_handler(std::move(handler))
{
    connect(m_server.get(), &QLocalServer::newConnection, this, &DocumentOpenServer::acceptConnections);
}

DocumentOpenServer::~DocumentOpenServer()
{
    const QString path = socketPath();
    m_server->close();
    QLocalServer::removeServer(path);
}

QString DocumentOpenServer::socketPath() const
{
    return m_server->fullServerName();
}

void DocumentOpenServer::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        if (peerUserId(socket->socketDescriptor()) != qint64(::geteuid())) {
            qCWarning(lcDocumentOpen) << "dropped a request of another user";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        readRequest(socket);
    }
}

void DocumentOpenServer::readRequest(QLocalSocket *socket)
{
    // One request: a 32-bit big-endian length, then the path in UTF-8.
    if (socket->bytesAvailable() < 4)
        return;
    char header[4];
    socket->peek(header, 4);
    const qint32 length = qFromBigEndian<qint32>(header);
    if (length <= 0 || length > MaxPathBytes) {
        qCWarning(lcDocumentOpen) << "dropped a malformed request";
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < 4 + length)
        return;
    socket->read(4);
    const std::optional<DocumentOpenRequest> request = DocumentOpenRequest::decode(socket->read(length));
    socket->write("k", 1);
    socket->flush();
    socket->disconnectFromServer();
    if (m_handler && request)
        m_handler(*request);
}

DocumentOpenServer::Delivery DocumentOpenServer::deliver(const QString &bundleIdentifier, const DocumentOpenRequest &request)
{
    const QByteArray bytes = DocumentOpenRequest::encode(request);
    if (bytes.isEmpty() || bytes.size() > MaxPathBytes)
        return Delivery::noListener;
    const Result<QString> socketPath = PrivateMessageFolder::socketPathFor(bundleIdentifier);
    if (!socketPath)
        return Delivery::noListener;
    QLocalSocket socket;
    socket.connectToServer(*socketPath);
    if (!socket.waitForConnected(500))
        return Delivery::noListener;
    if (peerUserId(socket.socketDescriptor()) != qint64(::geteuid())) {
        qCWarning(lcDocumentOpen) << "the listener of" << bundleIdentifier << "is not ours";
        socket.abort();
        return Delivery::noListener;
    }
    char header[4];
    qToBigEndian<qint32>(qint32(bytes.size()), header);
    socket.write(header, 4);
    socket.write(bytes);
    // The listener answers once it has taken the request; a busy or starved program may take a while.
    if (socket.waitForBytesWritten(kAnswerWaitMs) && socket.waitForReadyRead(kAnswerWaitMs) && socket.read(1) == "k")
        return Delivery::taken;
    // A listener that went away without an answer has ended; one still connected runs.
    if (socket.state() != QLocalSocket::ConnectedState)
        return Delivery::noListener;
    qCWarning(lcDocumentOpen) << "the running" << bundleIdentifier << "did not confirm a request";
    return Delivery::unconfirmed;
}

bool DocumentOpenServer::send(const QString &bundleIdentifier, const DocumentOpenRequest &request)
{
    return deliver(bundleIdentifier, request) == Delivery::taken;
}

} // namespace purgo::platform
