#include "privileged-helper/service/XpcListener.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <sys/stat.h>
#include <unistd.h>

namespace purgo {

using namespace UpdaterXPCProtocol;

namespace {

const QString listenerDomain = QStringLiteral("XpcListener");

} // namespace

XpcConnection::XpcConnection(QLocalSocket *socket, AuthorizedClient client, PeerIdentity peer,
                             UpdaterXPCService &service, QObject *parent)
    : QObject(parent), m_socket(socket), m_client(std::move(client)), m_peer(peer), m_service(service)
{
    m_socket->setParent(this);
    connect(m_socket, &QLocalSocket::readyRead, this, &XpcConnection::readRequests);
    connect(m_socket, &QLocalSocket::disconnected, this, &QObject::deleteLater);
    readRequests();
}

void XpcConnection::readRequests()
{
    if (m_socket->state() != QLocalSocket::ConnectedState)
        return;
    m_reader.append(m_socket->readAll());
    for (;;) {
        bool invalid = false;
        const std::optional<QByteArray> payload = m_reader.next(&invalid);
        if (invalid)
            return invalidate();
        if (!payload)
            return;
        const platform::Result<PeerIdentity> peer = PeerCheck::check(int(m_socket->socketDescriptor()), m_client);
        if (!peer || peer->uid != m_peer.uid || peer->pid != m_peer.pid)
            return invalidate();
        const std::optional<Request> request = decodeRequest(*payload);
        if (!request)
            return invalidate();
        if (std::holds_alternative<GetVersion>(request->call)) {
            send(encodeVersionReply(request->id, UpdaterXPCService::version()));
        } else if (std::holds_alternative<Stop>(request->call)) {
            m_service.stop(m_peer);
        } else {
            const qint64 id = request->id;
            QPointer<XpcConnection> self(this);
            m_service.install(std::get<Install>(request->call), m_peer,
                              [self, id](bool success, const UpdaterXPCService::Outcome &error) {
                                  const QByteArray bytes = encodeInstallReply(id, success, error);
                                  QMetaObject::invokeMethod(
                                      QCoreApplication::instance(), [self, bytes] { if (self) self->send(bytes); }, Qt::QueuedConnection);
                              });
        }
    }
}

void XpcConnection::send(const QByteArray &bytes)
{
    if (m_socket->state() == QLocalSocket::ConnectedState) {
        m_socket->write(bytes);
        m_socket->flush();
    }
}

void XpcConnection::invalidate()
{
    m_socket->abort();
    deleteLater();
}

XpcListener::XpcListener(AuthorizedClient client, UpdaterXPCService &service, QObject *parent)
    : QObject(parent), m_client(std::move(client)), m_service(service), m_server(new QLocalServer(this))
{
    connect(m_server, &QLocalServer::newConnection, this, &XpcListener::accept);
}

XpcListener::~XpcListener()
{
    m_server->close();
    // The socket file goes with the listener, unless another helper has taken the name since.
    if (!m_socketPath.isEmpty()) {
        const QByteArray path = QFile::encodeName(m_socketPath);
        struct stat st{};
        if (::lstat(path.constData(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_dev == m_socketDevice
            && st.st_ino == m_socketInode)
            ::unlink(path.constData());
    }
}

platform::Result<void> XpcListener::listen(const QString &socketPath)
{
    const QString folder = QFileInfo(socketPath).absolutePath();
    const QByteArray folderBytes = QFile::encodeName(folder);
    // Folders above it that are missing are made as well: a tree need not have its run folder.
    const QString above = QFileInfo(folder).absolutePath();
    if (!QFileInfo::exists(above) && !QDir().mkpath(above))
        return platform::Error(listenerDomain, 1, QStringLiteral("cannot make ") + above);
    if (::mkdir(folderBytes.constData(), 0755) != 0 && errno != EEXIST)
        return platform::Error(listenerDomain, 1, QStringLiteral("cannot make ") + folder);
    struct stat st{};
    if (::lstat(folderBytes.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != 0
        || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return platform::Error(listenerDomain, 2, folder + QStringLiteral(" is not a folder only root can change"));
    // No link on the way: the name removed and bound below is the one checked here.
    if (QFileInfo(folder).canonicalFilePath() != QDir::cleanPath(folder))
        return platform::Error(listenerDomain, 2, folder + QStringLiteral(" is reached through a link"));
    const QByteArray socketBytes = QFile::encodeName(socketPath);
    struct stat old{};
    if (::lstat(socketBytes.constData(), &old) == 0) {
        if (!S_ISSOCK(old.st_mode))
            return platform::Error(listenerDomain, 3, socketPath + QStringLiteral(" is taken by something else"));
        ::unlink(socketBytes.constData());
    }
    if (!m_server->listen(socketPath))
        return platform::Error(listenerDomain, 3, m_server->errorString());
    if (::chmod(socketBytes.constData(), 0666) != 0)
        return platform::Error(listenerDomain, 4, QStringLiteral("cannot open ") + socketPath + QStringLiteral(" to clients"));
    struct stat bound{};
    if (::lstat(socketBytes.constData(), &bound) == 0) {
        m_socketPath = socketPath;
        m_socketDevice = bound.st_dev;
        m_socketInode = bound.st_ino;
    }
    return {};
}

void XpcListener::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        const platform::Result<PeerIdentity> peer = PeerCheck::check(int(socket->socketDescriptor()), m_client);
        if (!peer) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        new XpcConnection(socket, m_client, *peer, m_service, this);
    }
}

} // namespace purgo
