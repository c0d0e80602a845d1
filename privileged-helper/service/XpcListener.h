#pragma once

#include "platform/Error.h"
#include "privileged-helper/service/PeerCheck.h"
#include "privileged-helper/service/UpdaterXPCService.h"
#include "updates/helper-protocol/UpdaterXPCProtocol.h"

#include <QtCore/QObject>

#include <sys/types.h>

class QLocalServer;
class QLocalSocket;

namespace purgo {

/// One accepted connection: reads request frames, checks the peer again before each request and
/// hands the request to the service. A bad frame, an unknown selector, a wrong argument or a peer
/// that no longer passes closes it.
class XpcConnection final : public QObject
{
    Q_OBJECT
public:
    XpcConnection(QLocalSocket *socket, AuthorizedClient client, PeerIdentity peer, UpdaterXPCService &service,
                  QObject *parent);

private:
    void readRequests();
    void send(const QByteArray &bytes);
    void invalidate();

    QLocalSocket *m_socket;
    AuthorizedClient m_client;
    PeerIdentity m_peer;
    UpdaterXPCService &m_service;
    UpdaterXPCProtocol::FrameReader m_reader;
};

/// The helper's listener on a local socket. The socket's folder must belong to root, be writable
/// by nobody else and be reached through no link (it is made 0755 when missing, with the folders
/// above it); the socket itself is 0666, for the peer check on each connection is the gate. A
/// stale socket at the name is replaced, anything else there is refused; the socket file goes
/// with the listener.
class XpcListener final : public QObject
{
    Q_OBJECT
public:
    XpcListener(AuthorizedClient client, UpdaterXPCService &service, QObject *parent = nullptr);
    ~XpcListener() override;

    [[nodiscard]] platform::Result<void> listen(const QString &socketPath);

private:
    void accept();

    AuthorizedClient m_client;
    UpdaterXPCService &m_service;
    QLocalServer *m_server;
    QString m_socketPath;
    dev_t m_socketDevice = 0;
    ino_t m_socketInode = 0;
};

} // namespace purgo
