#include "programs/privileged-helper/service/XpcListener.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSocketNotifier>
#include <QtNetwork/QLocalServer>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

namespace purgo {

using namespace UpdaterXPCProtocol;

namespace {

const QString listenerDomain = QStringLiteral("XpcListener");

/// Descriptors one read may bring; more closes the connection.
constexpr int MaxDescriptorsPerRead = 4;
/// Descriptors waiting for their frame; more closes the connection.
constexpr qsizetype MaxPendingDescriptors = 4;
/// Replies a peer may leave unread before its connection is closed.
constexpr qsizetype MaxUnsentBytes = 1024 * 1024;

/// A local server that hands over each accepted connection's descriptor as it is, so that the
/// connection can read the descriptors a peer sends beside its frames.
class DescriptorServer final : public QLocalServer
{
public:
    using QLocalServer::QLocalServer;
    std::function<void(int socket)> onConnection;

protected:
    void incomingConnection(quintptr socketDescriptor) override
    {
        if (onConnection)
            onConnection(int(socketDescriptor));
        else
            ::close(int(socketDescriptor));
    }
};

/// One read from the connection `socket`: its bytes, the descriptors that came with it (each
/// held, so that it is closed whatever follows) and who wrote it. Sets `truncated` when the
/// control data did not fit.
struct Received
{
    ssize_t bytes = -1;
    int error = 0;
    bool truncated = false;
    FrameReader::Descriptors descriptors;
    std::optional<ucred> writer;
};

Received receiveOnce(int socket, std::array<char, 16384> &buffer)
{
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(ucred)) + CMSG_SPACE(sizeof(int) * MaxDescriptorsPerRead)> control{};
    iovec part{buffer.data(), buffer.size()};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control.data();
    message.msg_controllen = control.size();
    Received received;
    do {
        received.bytes = ::recvmsg(socket, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
    } while (received.bytes < 0 && errno == EINTR);
    received.error = received.bytes < 0 ? errno : 0;
    for (cmsghdr *header = received.bytes >= 0 ? CMSG_FIRSTHDR(&message) : nullptr; header; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_CREDENTIALS
            && header->cmsg_len == CMSG_LEN(sizeof(ucred))) {
            ucred credentials{};
            std::memcpy(&credentials, CMSG_DATA(header), sizeof credentials);
            received.writer = credentials;
            continue;
        }
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS)
            continue;
        const size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; ++i) {
            int fd = -1;
            std::memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof(int));
            received.descriptors.append(std::make_shared<const ReceivedDescriptor>(fd));
        }
    }
    received.truncated = received.bytes >= 0 && (message.msg_flags & MSG_CTRUNC) != 0;
    return received;
}

} // namespace

XpcConnection::XpcConnection(int socket, AuthorizedClient client, PeerIdentity peer, int clientProcess,
                             UpdaterXPCService &service, std::function<void()> closed, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_clientProcess(clientProcess)
    , m_readable(new QSocketNotifier(qintptr(socket), QSocketNotifier::Read, this))
    , m_writable(new QSocketNotifier(qintptr(socket), QSocketNotifier::Write, this))
    , m_clientEnded(new QSocketNotifier(qintptr(clientProcess), QSocketNotifier::Read, this))
    , m_client(std::move(client))
    , m_peer(std::move(peer))
    , m_service(service)
    , m_challenge(challengeBytes, Qt::Uninitialized)
    , m_closed(std::move(closed))
    , m_open(std::make_shared<int>(0))
{
    (void)::fcntl(m_socket, F_SETFL, ::fcntl(m_socket, F_GETFL) | O_NONBLOCK);
    (void)::fcntl(m_socket, F_SETFD, FD_CLOEXEC);
    // Every read says who wrote it.
    const int on = 1;
    (void)::setsockopt(m_socket, SOL_SOCKET, SO_PASSCRED, &on, sizeof on);
    m_writable->setEnabled(false);
    connect(m_readable, &QSocketNotifier::activated, this, &XpcConnection::readRequests);
    connect(m_writable, &QSocketNotifier::activated, this, &XpcConnection::flush);
    // A process descriptor becomes readable when its process ends: the connection serves nobody
    // after its client.
    connect(m_clientEnded, &QSocketNotifier::activated, this, &XpcConnection::invalidate);
    // What the process wrote before it passed the check goes unread, whoever wrote it; the
    // client proves with its answer that it reads this connection now.
    discardWaiting();
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(m_challenge.data()), challengeBytes / 4);
    send(encodeChallenge(m_challenge));
    readRequests();
}

void XpcConnection::discardWaiting()
{
    std::array<char, 16384> buffer{};
    // Until nothing more waits, or the peer has gone (the next read sees it); what came beside
    // the bytes is closed with them.
    while (receiveOnce(m_socket, buffer).bytes > 0) {
    }
}

XpcConnection::~XpcConnection()
{
    close();
}

bool XpcConnection::clientRuns() const
{
    pollfd ended{m_clientProcess, POLLIN, 0};
    return m_clientProcess >= 0 && ::poll(&ended, 1, 0) == 0;
}

void XpcConnection::readRequests()
{
    if (m_socket < 0)
        return;
    std::array<char, 16384> buffer{};
    const Received received = receiveOnce(m_socket, buffer);
    const ssize_t n = received.bytes;
    if (n < 0 && (received.error == EAGAIN || received.error == EWOULDBLOCK))
        return;
    const FrameReader::Descriptors &descriptors = received.descriptors;
    const std::optional<ucred> &writer = received.writer;
    if (n < 0 || received.truncated)
        return invalidate();
    if (n == 0) {
        close();
        deleteLater();
        return;
    }
    // Written by the process checked, which still runs and still passes the check: once for
    // this read, whatever number of frames it brings.
    if (!writer || writer->pid != m_peer.pid || writer->uid != m_peer.uid || !clientRuns())
        return invalidate();
    const platform::Result<PeerIdentity> peer = PeerCheck::check(m_socket, m_client);
    if (!peer || peer->uid != m_peer.uid || peer->pid != m_peer.pid || peer->startTime != m_peer.startTime)
        return invalidate();
    m_reader.append(QByteArray(buffer.data(), qsizetype(n)), descriptors);
    if (m_reader.pendingDescriptors() > MaxPendingDescriptors)
        return invalidate();
    handleFrames();
}

void XpcConnection::handleFrames()
{
    for (int handled = 0; m_socket >= 0; ++handled) {
        if (handled == maxFramesPerTurn) {
            // The rest after the other connections' turns; no new read before.
            m_readable->setEnabled(false);
            QMetaObject::invokeMethod(this, &XpcConnection::handleFrames, Qt::QueuedConnection);
            return;
        }
        bool invalid = false;
        const std::optional<QByteArray> payload = m_reader.next(&invalid);
        if (invalid)
            return invalidate();
        if (!payload)
            break;
        if (!clientRuns())
            return invalidate();
        if (!m_challenge.isEmpty()) {
            // The first frame answers the challenge, and nothing comes beside it.
            const std::optional<QByteArray> answer = decodeChallengeAnswer(*payload);
            if (!answer || !m_reader.descriptors().isEmpty() || answer->size() != m_challenge.size())
                return invalidate();
            unsigned char differs = 0;
            for (qsizetype i = 0; i < answer->size(); ++i)
                differs |= static_cast<unsigned char>(answer->at(i) ^ m_challenge.at(i));
            if (differs != 0)
                return invalidate();
            m_challenge.clear();
            continue;
        }
        handle(*payload, m_reader.descriptors());
    }
    if (m_socket >= 0)
        m_readable->setEnabled(true);
}

void XpcConnection::handle(const QByteArray &payload, const FrameReader::Descriptors &descriptors)
{
    std::optional<Request> request = decodeRequest(payload);
    if (!request)
        return invalidate();
    Install *install = std::get_if<Install>(&request->call);
    // A descriptor comes beside an archive install, and only there.
    if (install && install->archive) {
        if (descriptors.size() != 1)
            return invalidate();
        install->archiveFile = descriptors.first();
    } else if (!descriptors.isEmpty()) {
        return invalidate();
    }
    if (std::holds_alternative<GetVersion>(request->call)) {
        send(encodeVersionReply(request->id, UpdaterXPCService::version()));
    } else if (std::holds_alternative<Stop>(request->call)) {
        m_service.stop(m_peer);
    } else {
        const qint64 id = request->id;
        QPointer<XpcConnection> self(this);
        m_service.install(
            *install, m_peer,
            [self, id](bool success, const UpdaterXPCService::Outcome &error) {
                const QByteArray bytes = encodeInstallReply(id, success, error);
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [self, bytes] { if (self) self->send(bytes); }, Qt::QueuedConnection);
            },
            m_open);
    }
}

void XpcConnection::send(const QByteArray &bytes)
{
    if (m_socket < 0)
        return;
    m_out += bytes;
    if (m_out.size() > MaxUnsentBytes)
        return invalidate();
    flush();
}

void XpcConnection::flush()
{
    while (m_socket >= 0 && !m_out.isEmpty()) {
        const ssize_t n = ::send(m_socket, m_out.constData(), size_t(m_out.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            m_writable->setEnabled(true);
            return;
        }
        if (n < 0)
            return invalidate();
        m_out.remove(0, qsizetype(n));
    }
    if (m_socket >= 0)
        m_writable->setEnabled(false);
}

void XpcConnection::close()
{
    m_open.reset(); // requests that have not begun are dropped
    if (m_closed)
        std::exchange(m_closed, nullptr)();
    if (m_clientProcess >= 0) {
        m_clientEnded->setEnabled(false);
        ::close(m_clientProcess);
        m_clientProcess = -1;
    }
    if (m_socket < 0)
        return;
    m_readable->setEnabled(false);
    m_writable->setEnabled(false);
    ::close(m_socket);
    m_socket = -1;
}

void XpcConnection::invalidate()
{
    close();
    deleteLater();
}

XpcListener::XpcListener(AuthorizedClient client, UpdaterXPCService &service, QObject *parent)
    : QObject(parent), m_client(std::move(client)), m_service(service)
{
    auto *server = new DescriptorServer(this);
    server->onConnection = [this](int socket) { accept(socket); };
    m_server = server;
}

XpcListener::~XpcListener()
{
    m_server->close();
    // The connections go first: each counts itself out of this listener as it closes.
    qDeleteAll(findChildren<XpcConnection *>(Qt::FindDirectChildrenOnly));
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
    // As many descriptors as the system lets the helper have; a quarter of them for connections.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        (void)::setrlimit(RLIMIT_NOFILE, &files);
        (void)::getrlimit(RLIMIT_NOFILE, &files);
    }
    constexpr rlim_t mostConnections = 1024;
    m_maxConnections = int(std::clamp<rlim_t>(files.rlim_cur / 4, 1, mostConnections));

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
    // Whatever a client writes, even before its connection is accepted, carries who wrote it.
    const int on = 1;
    if (::setsockopt(int(m_server->socketDescriptor()), SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0)
        return platform::Error(listenerDomain, 3, QStringLiteral("cannot ask for the writers' credentials"));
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

void XpcListener::accept(int socket)
{
    // Counted by the user the kernel names, before anything costs more than that question.
    ucred credentials{};
    socklen_t length = sizeof credentials;
    const bool known = ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && length == sizeof credentials;
    const auto held = known ? m_connectionsOf.find(credentials.uid) : m_connectionsOf.end();
    if (!known || m_connections >= m_maxConnections || (held != m_connectionsOf.end() && held->second >= maxConnectionsPerUser)) {
        ::close(socket);
        return;
    }
    const platform::Result<PeerIdentity> peer = PeerCheck::check(socket, m_client);
    if (!peer) {
        ::close(socket);
        return;
    }
    // The process itself, not its number: held from now on, and still the one checked (the
    // same start time) once it is held.
    const int process = int(::syscall(SYS_pidfd_open, peer->pid, 0));
    if (process < 0 || PeerCheck::startTimeOf(peer->pid) != peer->startTime) {
        if (process >= 0)
            ::close(process);
        ::close(socket);
        return;
    }
    (void)::fcntl(process, F_SETFD, FD_CLOEXEC);
    const uid_t uid = peer->uid;
    ++m_connections;
    ++m_connectionsOf[uid];
    new XpcConnection(socket, m_client, *peer, process, m_service, [this, uid] {
        --m_connections;
        if (--m_connectionsOf[uid] <= 0)
            m_connectionsOf.erase(uid);
    }, this);
}

} // namespace purgo
