#include "privileged-helper/service/XpcListener.h"

#include <QtCore/QCoreApplication>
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
            m_service.stop();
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

XpcListener::~XpcListener() = default;

platform::Result<void> XpcListener::listen(const QString &socketPath)
{
    const QString folder = QFileInfo(socketPath).absolutePath();
    const QByteArray folderBytes = QFile::encodeName(folder);
    if (::mkdir(folderBytes.constData(), 0755) != 0 && errno != EEXIST)
        return platform::Error(listenerDomain, 1, QStringLiteral("cannot make ") + folder);
    struct stat st{};
    if (::lstat(folderBytes.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != 0
        || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return platform::Error(listenerDomain, 2, folder + QStringLiteral(" is not a folder only root can change"));
    const QByteArray socketBytes = QFile::encodeName(socketPath);
    ::unlink(socketBytes.constData());
    if (!m_server->listen(socketPath))
        return platform::Error(listenerDomain, 3, m_server->errorString());
    if (::chmod(socketBytes.constData(), 0666) != 0)
        return platform::Error(listenerDomain, 4, QStringLiteral("cannot open ") + socketPath + QStringLiteral(" to clients"));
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
