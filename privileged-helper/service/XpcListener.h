#pragma once

#include "platform/Error.h"
#include "privileged-helper/service/PeerCheck.h"
#include "privileged-helper/service/UpdaterXPCService.h"
#include "updates/helper-protocol/UpdaterXPCProtocol.h"

#include <QtCore/QObject>

#include <sys/types.h>

class QLocalServer;
class QSocketNotifier;

namespace purgo {

/// One accepted connection, on the socket's own descriptor: reads request frames with the
/// descriptors that come beside them, checks the peer again before each request and hands the
/// request to the service. A bad frame, an unknown selector, a wrong argument, a descriptor
/// beside any frame but an archive install (or none beside one), a peer that no longer passes,
/// or a peer that leaves its replies unread closes it.
class XpcConnection final : public QObject
{
    Q_OBJECT
public:
    /// Takes over `socket`, an accepted connection.
    XpcConnection(int socket, AuthorizedClient client, PeerIdentity peer, UpdaterXPCService &service, QObject *parent);
    ~XpcConnection() override;

private:
    void readRequests();
    void handle(const QByteArray &payload, const UpdaterXPCProtocol::FrameReader::Descriptors &descriptors);
    void send(const QByteArray &bytes);
    void flush();
    void close();
    void invalidate();

    int m_socket;
    QSocketNotifier *m_readable;
    QSocketNotifier *m_writable;
    QByteArray m_out;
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
    void accept(int socket);

    AuthorizedClient m_client;
    UpdaterXPCService &m_service;
    QLocalServer *m_server;
    QString m_socketPath;
    dev_t m_socketDevice = 0;
    ino_t m_socketInode = 0;
};

} // namespace purgo
