#pragma once

#include "platform/Error.h"
#include "programs/privileged-helper/service/PeerCheck.h"
#include "programs/privileged-helper/service/UpdaterXPCService.h"
#include "engine/updates-helper-protocol/UpdaterXPCProtocol.h"

#include <QtCore/QObject>

#include <functional>
#include <map>
#include <memory>

#include <sys/types.h>

class QLocalServer;
class QSocketNotifier;

namespace purgo {

/// One accepted connection, on the socket's own descriptor: reads request frames with the
/// descriptors that come beside them and hands the requests to the service.
///
/// Nothing written before the peer passed the check counts: the connection first throws away
/// whatever waits on the socket, then sends a fresh challenge (`UpdaterXPCProtocol`), and the
/// first frame must be its answer; anything else closes the connection, and only the frames
/// after the answer are served.
///
/// The connection belongs to the process checked when it was accepted, held by a process
/// descriptor: it closes when that process ends, and it serves only what that process itself
/// writes. Each read carries its writer's credentials (SO_PASSCRED): a read written by any other
/// process (one that took or was handed the socket), or by a process no longer the one checked
/// (another start time at that pid), closes the connection, and so does a peer that no longer
/// passes `PeerCheck`, run once for each read. One read at a time is taken, and at most
/// `maxFramesPerTurn` of its frames are handled before the other connections have their turn.
/// A bad frame, an unknown selector, a wrong argument, a descriptor beside any frame but an
/// archive install (or none beside one), or a peer that leaves its replies unread closes it as
/// well; the service drops its requests that have not begun.
class XpcConnection final : public QObject
{
    Q_OBJECT
public:
    /// Frames handled before the event loop runs again.
    static constexpr int maxFramesPerTurn = 8;

    /// Takes over `socket`, an accepted connection whose peer `peer` passed the check, and
    /// `clientProcess`, a process descriptor of that peer. `closed` is called once when the
    /// connection closes.
    XpcConnection(int socket, AuthorizedClient client, PeerIdentity peer, int clientProcess, UpdaterXPCService &service,
                  std::function<void()> closed, QObject *parent);
    ~XpcConnection() override;

private:
    void discardWaiting();
    void readRequests();
    void handleFrames();
    [[nodiscard]] bool clientRuns() const;
    void handle(const QByteArray &payload, const UpdaterXPCProtocol::FrameReader::Descriptors &descriptors);
    void send(const QByteArray &bytes);
    void flush();
    void close();
    void invalidate();

    int m_socket;
    int m_clientProcess;
    QSocketNotifier *m_readable;
    QSocketNotifier *m_writable;
    QSocketNotifier *m_clientEnded;
    QByteArray m_out;
    AuthorizedClient m_client;
    PeerIdentity m_peer;
    UpdaterXPCService &m_service;
    UpdaterXPCProtocol::FrameReader m_reader;
    /// The challenge sent; emptied once its answer came.
    QByteArray m_challenge;
    std::function<void()> m_closed;
    /// Held while the connection is open: the service drops the requests of a closed one.
    std::shared_ptr<const void> m_open;
};

/// The helper's listener on a local socket. The socket's folder must belong to root, be writable
/// by nobody else and be reached through no link (it is made 0755 when missing, with the folders
/// above it); the socket itself is 0666, for the peer check on each connection is the gate. A
/// stale socket at the name is replaced, anything else there is refused; the socket file goes
/// with the listener.
///
/// Connections are few: `maxConnectionsPerUser` for one user at a time, and all together no more
/// than a quarter of the descriptors the process may hold (each takes two), so that no user's
/// connections leave another user or the installations without descriptors. One over either
/// bound is closed as it comes, before it is checked. `listen` raises the process's soft limit
/// of open descriptors to its hard one.
class XpcListener final : public QObject
{
    Q_OBJECT
public:
    XpcListener(AuthorizedClient client, UpdaterXPCService &service, QObject *parent = nullptr);
    ~XpcListener() override;

    /// Connections of one user kept at a time.
    static constexpr int maxConnectionsPerUser = 4;

    [[nodiscard]] platform::Result<void> listen(const QString &socketPath);
    /// Connections kept at a time, for all users together.
    [[nodiscard]] int maxConnections() const { return m_maxConnections; }

private:
    void accept(int socket);

    AuthorizedClient m_client;
    UpdaterXPCService &m_service;
    QLocalServer *m_server;
    QString m_socketPath;
    dev_t m_socketDevice = 0;
    ino_t m_socketInode = 0;
    int m_maxConnections = 1;
    int m_connections = 0;
    std::map<uid_t, int> m_connectionsOf;
};

} // namespace purgo
