/*
 * Installs an update through a helper that runs as root and is reached over a local socket.
 * install() works on a detached thread: it connects, checks the helper's version, has the helper
 * installed once if that fails, sends the request and waits for the reply while reporting
 * progress. stop() uses a connection of its own, because the first one is busy waiting. The
 * threads share a State object instead of the installer, so they can outlive it.
 * PrivilegedHelperInstaller puts the helper in place through an administrator session.
 */
#include "platform/Clock.h"
#include "engine/updates-install/PrivilegedUpdateInstaller.h"

#include "engine/updates-core/UpdaterTypes.h"
#include "engine/updates-helper-protocol/UpdaterXPCProtocol.h"

#include "platform/AdminRunner.h"
#include "platform/Bundle.h"
#include "platform/SystemRoot.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <mutex>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace purgo {

using namespace UpdaterXPCProtocol;
using platform::Error;
using platform::Result;
using Clock = std::chrono::steady_clock;

namespace {

const QString clientDomain = QStringLiteral("PrivilegedUpdateInstaller");

// Every failure to open a connection or get a version has this one domain and code; the text alone
// tells the causes apart.
Error noHelper(const QString &why)
{
    return Error(clientDomain, 1, QStringLiteral("no helper: ") + why);
}

/// A connection to the helper: a blocking local socket and the replies read so far.
class HelperConnection final
{
public:
    HelperConnection() = default;
    // The object owns the descriptor and closes it in the destructor, so a copy would close the
    // same number twice.
    HelperConnection(const HelperConnection &) = delete;
    HelperConnection &operator=(const HelperConnection &) = delete;
    ~HelperConnection()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    /// Connects only to a helper that root runs: the socket's folder root-owned and writable by
    /// nobody else, the server's credentials uid 0; then answers the helper's challenge, which
    /// must come within `timeout`.
    Result<void> open(const QString &socketPath, std::chrono::milliseconds timeout)
    {
        const QByteArray path = QFile::encodeName(socketPath);
        struct stat folder{};
        // lstat does not follow a link, so a link in place of the folder fails the directory test.
        // Mode 0755 passes, while 0775 is refused because the group may write: someone with write
        // access could put another socket in the helper's place.
        if (::lstat(QFile::encodeName(QFileInfo(socketPath).absolutePath()).constData(), &folder) != 0
            || !S_ISDIR(folder.st_mode) || folder.st_uid != 0 || (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0)
            return noHelper(QStringLiteral("the helper's folder is not root's alone"));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Equality is refused too, which leaves room for the terminating zero that the
        // zero-initialised address already holds.
        if (size_t(path.size()) >= sizeof address.sun_path)
            return noHelper(QStringLiteral("the socket path is too long"));
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        // Stored in the member at once, so the destructor closes the socket on each failure that
        // follows. SOCK_CLOEXEC keeps programs started later from inheriting it.
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd < 0 || ::connect(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
            return noHelper(QString::fromLocal8Bit(std::strerror(errno)));
        ucred credentials{};
        socklen_t length = sizeof credentials;
        // The kernel supplies these credentials, so the other side cannot state a false user.
        // Nothing is sent before this test.
        if (::getsockopt(m_fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || credentials.uid != 0)
            return noHelper(QStringLiteral("the server is not root"));
        // The same reader is used again by waitForReply, so bytes left in it behind the challenge
        // are not lost to the first reply.
        if (!answerChallenge(m_fd, int(timeout.count()), m_reader))
            return noHelper(QStringLiteral("the helper did not open the connection"));
        return {};
    }

    /// Sends the request, with `descriptor` beside it when it is not -1.
    bool send(const Request &request, int descriptor = -1)
    {
        // A helper that has gone makes the write fail, never ends the program.
        return sendFrame(m_fd, encode(request), descriptor);
    }

    // The value closed also covers a frame that is invalid or cannot be decoded: after that the
    // stream is of no more use and the caller gives up the connection.
    enum class Wait { reply, timeout, closed };
    /// Waits up to `timeout` (negative: without end) for the reply `id`.
    Wait waitForReply(qint64 id, std::chrono::milliseconds timeout, Reply *reply)
    {
        const auto deadline = Clock::now() + timeout;
        for (;;) {
            bool invalid = false;
            // Frames already buffered are used up before polling. One read can bring several, and
            // polling first could wait for data that is already here.
            while (const std::optional<QByteArray> payload = m_reader.next(&invalid)) {
                const std::optional<Reply> decoded = decodeReply(*payload);
                if (!decoded)
                    return Wait::closed;
                // Replies to other requests are dropped. In stop(), for example, the first version
                // question has id 1, the stop 2 and the second question 3, so a reply to 2 is
                // passed over while waiting for 3.
                if (decoded->id == id) {
                    *reply = *decoded;
                    return Wait::reply;
                }
            }
            if (invalid)
                return Wait::closed;
            int wait = -1;
            if (timeout.count() >= 0) {
                // Worked out anew in each round, so signals, partial frames and replies to other
                // requests do not prolong the wait. Less than a whole millisecond counts as over,
                // and a timeout of zero looks at the buffered frames alone.
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
                if (left.count() <= 0)
                    return Wait::timeout;
                wait = int(left.count());
            }
            pollfd p{m_fd, POLLIN, 0};
            const int ready = ::poll(&p, 1, wait);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready < 0)
                return Wait::closed;
            if (ready == 0)
                return Wait::timeout;
            std::array<char, 16384> buffer{};
            const ssize_t n = ::read(m_fd, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR)
                continue;
            // Zero means that the helper has closed its end. A reply cut off at that point is
            // incomplete and is not delivered.
            if (n <= 0)
                return Wait::closed;
            m_reader.append(QByteArray(buffer.data(), qsizetype(n)));
        }
    }

    /// The helper's version within `timeout`, or why not.
    Result<QString> version(std::chrono::milliseconds timeout)
    {
        const qint64 id = m_nextId++;
        if (!send(Request{id, GetVersion{}}))
            return noHelper(QStringLiteral("the helper closed the connection"));
        Reply reply;
        switch (waitForReply(id, timeout, &reply)) {
        case Wait::reply:
            if (reply.version)
                return *reply.version;
            return noHelper(QStringLiteral("the helper gave no version"));
        case Wait::timeout:
            return noHelper(QStringLiteral("the helper did not answer in time"));
        case Wait::closed:
            break;
        }
        return noHelper(QStringLiteral("the helper closed the connection"));
    }

    qint64 nextId() { return m_nextId++; }

private:
    int m_fd = -1;
    qint64 m_nextId = 1;
    FrameReader m_reader;
};

/// A connection to a helper of the expected version, or nothing.
std::unique_ptr<HelperConnection> connectToHelper(const QString &socketPath, std::chrono::milliseconds timeout)
{
    auto connection = std::make_unique<HelperConnection>();
    if (!connection->open(socketPath, timeout))
        return nullptr;
    const Result<QString> version = connection->version(timeout);
    // The version must be equal: an older and a newer helper both count as absent, which makes
    // install() put the bundle's own helper in place.
    if (!version || *version != PGUpdateHelperVersion::version)
        return nullptr;
    return connection;
}

std::pair<QString, QString> currentUser()
{
    struct passwd entry{};
    struct passwd *found = nullptr;
    std::array<char, 16384> buffer{};
    QString name;
    // The found entry points into the local buffer, so the name is copied before returning. If the
    // lookup fails the name is empty, while the home folder comes from SystemRoot either way.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        name = QString::fromLocal8Bit(found->pw_name);
    return {name, platform::SystemRoot::home()};
}

// Makes one shell word of any text. Inside single quotes the apostrophe alone is special, so it
// closes the quotes, is written escaped and opens them again: it's becomes 'it'\''s'.
QString quoted(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

} // namespace

// Shared by the installer and its detached threads. The options are set in the constructor and
// only read afterwards, so they need no lock; the archive changes between installations and does.
struct PrivilegedUpdateInstaller::State
{
    Options options;
    std::mutex lock;
    std::optional<SignedArchive> archive; // guarded by lock
};

PrivilegedUpdateInstaller::PrivilegedUpdateInstaller() : PrivilegedUpdateInstaller(Options{}) {}

PrivilegedUpdateInstaller::PrivilegedUpdateInstaller(Options options) : m_state(std::make_shared<State>())
{
    if (options.socketPath.isEmpty())
        options.socketPath = socketPathUnder(platform::SystemRoot::root());
    if (!options.bless)
        options.bless = [] { return PrivilegedHelperInstaller::blessRunningProgram(); };
    // Name and home folder are filled in as a pair: a home folder given without a user name is
    // replaced by that of the current user.
    if (options.username.isEmpty()) {
        const auto [name, home] = currentUser();
        options.username = name;
        options.homeDirectory = home;
    }
    m_state->options = std::move(options);
}

PrivilegedUpdateInstaller::~PrivilegedUpdateInstaller() = default;

// Reports whatever version answers, without comparing it and without installing a helper.
Result<QString> PrivilegedUpdateInstaller::helperVersion(const QString &socketPath, std::chrono::milliseconds timeout)
{
    HelperConnection connection;
    if (Result<void> opened = connection.open(socketPath, timeout); !opened)
        return opened.error();
    return connection.version(timeout);
}

// Has to be called before the install() it is meant for. That call takes the archive out again, so
// a later installation does not reuse it.
void PrivilegedUpdateInstaller::setSignedArchive(const SignedArchive &archive)
{
    std::lock_guard guard(m_state->lock);
    m_state->archive = archive;
}

Install PrivilegedUpdateInstaller::installRequest(const QString &oldApplication, const QString &update,
                                                 const std::optional<QString> &receipt, const std::optional<SignedArchive> &archive,
                                                 const QString &username, const QString &homeDirectory)
{
    // A bundle from a signed archive: the archive goes instead, open, for root to check and unpack.
    if (archive && update.endsWith(QLatin1String(".app"))) {
        // O_NOFOLLOW refuses a link as the last part of the path. If the file cannot be opened,
        // the request names the unpacked bundle instead, with the receipt and no signatures.
        const int fd = ::open(QFile::encodeName(archive->path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0)
            return Install{oldApplication, archive->path, std::nullopt, username, homeDirectory,
                           ArchiveSignatures{archive->edSignature, archive->dsaSignature}, std::make_shared<const ReceivedDescriptor>(fd)};
    }
    return Install{oldApplication, update, receipt, username, homeDirectory};
}

void PrivilegedUpdateInstaller::install(const QString &oldApplication, const QString &update,
                                        const std::optional<QString> &receipt, Completion completion, Progress progress)
{
    const std::shared_ptr<State> state = m_state;
    std::optional<SignedArchive> archive;
    {
        std::lock_guard guard(state->lock);
        // Read and cleared in one step under the lock, so two installations cannot both take the
        // same archive.
        archive = std::exchange(state->archive, std::nullopt);
    }
    Install request = installRequest(oldApplication, update, receipt, archive, state->options.username, state->options.homeDirectory);
    // The descriptor travels beside the encoded request and is therefore taken out of it. The
    // archive was opened on the caller's thread, and the thread below holds it open until its work
    // is done.
    const std::shared_ptr<const ReceivedDescriptor> archiveFile = std::exchange(request.archiveFile, nullptr);
    // The thread captures the shared state and not this, so destroying the installer during an
    // installation does no harm. The completion and the progress run on this thread, not on the
    // caller's.
    std::thread([state, request, archiveFile, completion = std::move(completion), progress = std::move(progress)] {
        const Options &options = state->options;
        // Wraps the cause, if there is one, as CIFailedInstallHelper and converts it to a plain
        // Error, the form that CustomUpdatePerformer passes to UpdaterError::fromError.
        const auto failed = [&](std::optional<Error> error) {
            completion(false, UpdaterError(UpdaterError::Kind::CIFailedInstallHelper, std::move(error)).toError());
        };
        if (progress)
            progress(0.1);
        std::unique_ptr<HelperConnection> connection = connectToHelper(options.socketPath, options.versionTimeout);
        // Covers a helper that is missing, does not answer or has another version. It is installed
        // and tried again once; a second failure ends the installation, so the user is not asked
        // over and over.
        if (!connection) {
            if (std::optional<Error> blessError = options.bless())
                return failed(std::move(blessError));
            connection = connectToHelper(options.socketPath, options.versionTimeout);
            if (!connection)
                return failed(std::nullopt);
        }
        const qint64 id = connection->nextId();
        if (!connection->send(Request{id, request}, archiveFile ? archiveFile->fd() : -1))
            return failed(std::nullopt);
        // While the helper works the progress grows by 0.05 per interval, up to 0.95.
        constexpr int lastStep = 17; // 0.1 + 17 × 0.05 = 0.95
        int steps = 0;
        Reply reply;
        for (;;) {
            // The progress interval serves as the timeout, so each timeout is one tick and not a
            // failure; after three ticks the value is 0.1 + 3 × 0.05 = 0.25. There is no overall
            // limit: once the steps are used up the loop goes on waiting until a reply comes or
            // the connection closes.
            const HelperConnection::Wait waited = connection->waitForReply(id, options.progressInterval, &reply);
            if (waited == HelperConnection::Wait::closed)
                return failed(std::nullopt); // interrupted
            if (waited == HelperConnection::Wait::reply)
                break;
            if (steps < lastStep) {
                ++steps;
                if (progress)
                    progress(0.1 + 0.05 * steps);
            }
        }
        connection.reset();
        if (progress)
            progress(1.0);
        // The helper's own domain, code and message are kept inside the wrapped error, and its
        // success flag is passed on as it came. A failure without an error falls to the next test.
        if (reply.error)
            return completion(reply.success,
                              UpdaterError(UpdaterError::Kind::CIFailedInstallHelper,
                                           Error(reply.error->domain, reply.error->code, reply.error->message))
                                  .toError());
        if (!reply.success)
            return failed(std::nullopt);
        completion(true, std::nullopt);
    }).detach();
}

// Returns at once and reports nothing itself; the outcome comes through the completion of
// install(). A helper that does not answer is not installed here, since there would be nothing to
// stop.
void PrivilegedUpdateInstaller::stop()
{
    const std::shared_ptr<State> state = m_state;
    std::thread([state] {
        const std::unique_ptr<HelperConnection> connection =
            connectToHelper(state->options.socketPath, state->options.versionTimeout);
        if (!connection)
            return; // no helper of ours answers: nothing is sent
        (void)connection->send(Request{connection->nextId(), Stop{}});
        // One more question, so that the helper has read the stop before the connection closes.
        (void)connection->version(state->options.versionTimeout);
    }).detach();
}

// Blocks until the administrator session has answered, so it belongs on a thread that may wait.
// Nothing returned means that the helper was installed.
std::optional<Error> PrivilegedHelperInstaller::bless(const QString &bundlePath, const QString &clientExecutable)
{
    const QString helper = bundlePath + QStringLiteral("/Contents/Library/LaunchServices/") + serviceName;
    // Root runs the helper from the bundle: only a file nobody but root and the user can change.
    const platform::Result<QString> trusted = platform::AdminRunner::trustedPath(helper, ::getuid());
    if (!trusted)
        return trusted.error();
    // The client's path goes into a command that root runs, so it has to pass the same test as the
    // helper.
    const platform::Result<QString> client = platform::AdminRunner::trustedPath(clientExecutable, ::getuid());
    if (!client)
        return client.error();
    // Uses the paths that trustedPath returned, not those passed in. All three are quoted because
    // this is shell text, where a space or an apostrophe in a folder name would split the command.
    // With exec the shell is replaced, so the exit status is the helper's own.
    const QByteArray script = (QStringLiteral("exec ") + quoted(*trusted) + QStringLiteral(" --install ") + quoted(*client)
                               + QStringLiteral(" ") + quoted(platform::SystemRoot::root()) + QLatin1Char('\n'))
                                  .toUtf8();
    const platform::Result<std::shared_ptr<platform::AdminSession>> session = platform::AdminSession::start([] {});
    if (!session)
        return session.error();
    // Turns the callback into a plain wait. The promise is captured by reference and must outlive
    // the callback, which it does because get() does not return before the value is set.
    std::promise<platform::AdminReply> answer;
    (*session)->run(script, [&answer](const platform::AdminReply &reply) { answer.set_value(reply); });
    const platform::AdminReply reply = answer.get_future().get();
    (*session)->close();
    // The script did not run at all, so there is no exit status to pass on and the fixed refused
    // code is used.
    if (reply.status != platform::AdminReply::Status::Ran)
        return Error(blessDomain, blessRefused, QString());
    // Here the script ran and the helper itself failed: its exit status becomes the error code, 3
    // for example giving code 3, and its output the message.
    if (reply.exitStatus != 0)
        return Error(blessDomain, reply.exitStatus,
                     QStringLiteral("the helper could not be installed: ") + QString::fromUtf8(reply.output).trimmed());
    return std::nullopt;
}

std::optional<Error> PrivilegedHelperInstaller::blessRunningProgram()
{
    // On Linux this link names the file of the running process, whatever name or path it was
    // started by.
    const QString executable = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    const QString bundle = platform::Bundle::bundlePathForExecutable(executable);
    if (bundle.isEmpty())
        return Error(blessDomain, blessRefused, QStringLiteral("the program has no bundle"));
    return bless(bundle, executable);
}

} // namespace purgo
