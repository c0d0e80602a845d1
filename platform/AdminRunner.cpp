#include "platform/AdminRunner.h"
#include "platform/TrashRecord.h"

#include "platform/Dispatch.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMessageAuthenticationCode>
#include <QtCore/QRandomGenerator>
#include <QtCore/QtEndian>

#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

Q_LOGGING_CATEGORY(lcAdmin, "purgo.platform.admin")

namespace purgo::platform {

// ---------------------------------------------------------------------------------------------
// Protocol

namespace AdminProtocol {

namespace {
QByteArray be64(quint64 v)
{
    QByteArray out(8, Qt::Uninitialized);
    qToBigEndian<quint64>(v, out.data());
    return out;
}
QByteArray be32(quint32 v)
{
    QByteArray out(4, Qt::Uninitialized);
    qToBigEndian<quint32>(v, out.data());
    return out;
}
} // namespace

QByteArray frame(const QByteArray &payload)
{
    return be32(quint32(payload.size())) + payload;
}

QByteArray authentication(const QByteArray &key, quint64 sequence, const QByteArray &script)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, key);
    mac.addData(be64(sequence));
    mac.addData(script);
    return mac.result();
}

QByteArray requestPayload(const QByteArray &key, quint64 sequence, const QByteArray &script)
{
    return be64(sequence) + authentication(key, sequence, script) + script;
}

std::optional<Request> parseRequest(const QByteArray &payload)
{
    if (payload.size() < 8 + 32)
        return std::nullopt;
    Request request;
    request.sequence = qFromBigEndian<quint64>(payload.constData());
    request.authentication = payload.mid(8, 32);
    request.script = payload.mid(40);
    return request;
}

bool isAuthentic(const QByteArray &key, const Request &request)
{
    if (key.size() != KeySize)
        return false;
    const QByteArray expected = authentication(key, request.sequence, request.script);
    if (expected.size() != request.authentication.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < expected.size(); ++i)
        diff |= static_cast<unsigned char>(expected.at(i) ^ request.authentication.at(i));
    return diff == 0;
}

QByteArray replyPayload(quint64 sequence, const AdminReply &reply)
{
    return be64(sequence) + QByteArray(1, char(reply.status)) + be32(quint32(qint32(reply.exitStatus)))
           + reply.output;
}

std::optional<std::pair<quint64, AdminReply>> parseReply(const QByteArray &payload)
{
    if (payload.size() < 13)
        return std::nullopt;
    const quint8 status = quint8(payload.at(8));
    if (status > quint8(AdminReply::Status::Failed))
        return std::nullopt;
    AdminReply reply;
    reply.status = AdminReply::Status(status);
    reply.exitStatus = qint32(qFromBigEndian<quint32>(payload.constData() + 9));
    reply.output = payload.mid(13);
    return std::make_pair(qFromBigEndian<quint64>(payload.constData()), reply);
}

namespace {
bool readExactly(int fd, char *buffer, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, buffer + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}
} // namespace

bool readFrame(int fd, QByteArray *payload)
{
    char header[4];
    if (!readExactly(fd, header, 4))
        return false;
    const quint32 size = qFromBigEndian<quint32>(header);
    if (size > MaxFrameSize)
        return false;
    QByteArray data(qsizetype(size), Qt::Uninitialized);
    if (size > 0 && !readExactly(fd, data.data(), size))
        return false;
    *payload = std::move(data);
    return true;
}

bool writeAll(int fd, const QByteArray &data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

QByteArray newKey()
{
    QByteArray key(KeySize, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(key.data()), KeySize / 4);
    return key;
}

} // namespace AdminProtocol

// ---------------------------------------------------------------------------------------------
// Spawning

namespace PreparedItemsRequest {

QByteArray encodeItem(const PreparedItem &item, const std::optional<QString> &folder)
{
    QByteArray token = QFile::encodeName(item.path).toHex() + ':' + QByteArray::number(item.identity.device) + ':'
                       + QByteArray::number(item.identity.inode);
    if (folder)
        token += ':' + QFile::encodeName(*folder).toHex();
    return token;
}

std::optional<DecodedItem> decodeItem(const QByteArray &token)
{
    const QList<QByteArray> fields = token.split(':');
    if (fields.size() != 3 && fields.size() != 4)
        return std::nullopt;
    const auto hexPath = [](const QByteArray &hex) -> std::optional<QString> {
        if (hex.isEmpty() || hex.size() % 2 != 0)
            return std::nullopt;
        for (const char c : hex) {
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                return std::nullopt;
        }
        return QFile::decodeName(QByteArray::fromHex(hex));
    };
    DecodedItem decoded;
    const std::optional<QString> path = hexPath(fields.at(0));
    bool deviceOk = false;
    bool inodeOk = false;
    decoded.item.identity.device = fields.at(1).toULongLong(&deviceOk);
    decoded.item.identity.inode = fields.at(2).toULongLong(&inodeOk);
    if (!path || !deviceOk || !inodeOk)
        return std::nullopt;
    decoded.item.path = *path;
    if (fields.size() == 4) {
        decoded.folder = hexPath(fields.at(3));
        if (!decoded.folder)
            return std::nullopt;
    }
    return decoded;
}

QByteArray encodeRestore(const QString &trashedPath, const QString &originalPath)
{
    return QFile::encodeName(trashedPath).toHex() + ':' + QFile::encodeName(originalPath).toHex();
}

std::optional<std::pair<QString, QString>> decodeRestore(const QByteArray &token)
{
    const QList<QByteArray> fields = token.split(':');
    if (fields.size() != 2)
        return std::nullopt;
    std::pair<QString, QString> paths;
    for (int i = 0; i < 2; ++i) {
        const QByteArray &hex = fields.at(i);
        if (hex.isEmpty() || hex.size() % 2 != 0)
            return std::nullopt;
        for (const char c : hex) {
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                return std::nullopt;
        }
        (i == 0 ? paths.first : paths.second) = QFile::decodeName(QByteArray::fromHex(hex));
    }
    return paths;
}

namespace {

void appendReport(QByteArray *output, const QByteArray &pathHex, const Error &error)
{
    QByteArray reason = error.message().toUtf8();
    reason.replace('\n', ' ');
    *output += "TQERROR;1;" + QByteArray::number(error.code()) + '\n' + pathHex + '\n' + reason + "\nTQERROREND\n";
}

} // namespace

int perform(const QList<QByteArray> &arguments, QByteArray *output)
{
    if (arguments.isEmpty())
        return 2;
    if (arguments.first() == RestoreMode) {
        QList<std::pair<QString, QString>> restores;
        for (qsizetype i = 1; i < arguments.size(); ++i) {
            const std::optional<std::pair<QString, QString>> restore = decodeRestore(arguments.at(i));
            if (!restore)
                return 2;
            restores.append(*restore);
        }
        int status = 0;
        for (const auto &[trashed, original] : restores) {
            if (const Result<void> restored = TrashRecord::restore(trashed, original); !restored) {
                appendReport(output, QFile::encodeName(trashed).toHex(), restored.error());
                status = 1;
            }
        }
        return status;
    }
    const bool toTrash = arguments.first() == TrashMode;
    const bool copying = arguments.first() == CopyMode;
    const bool unlocking = arguments.first() == UnlockMode;
    if (!toTrash && !copying && !unlocking && arguments.first() != RemoveMode)
        return 2;
    qsizetype first = 1;
    quint32 owner = 0;
    if (toTrash) {
        bool ok = false;
        owner = arguments.size() > 1 ? arguments.at(1).toUInt(&ok) : 0;
        if (!ok)
            return 2;
        first = 2;
    }
    QList<DecodedItem> items;
    for (qsizetype i = first; i < arguments.size(); ++i) {
        std::optional<DecodedItem> item = decodeItem(arguments.at(i));
        if (!item || item->folder.has_value() != (toTrash || copying))
            return 2;
        items.append(std::move(*item));
    }
    int status = 0;
    for (const DecodedItem &item : items) {
        std::optional<Error> failure;
        if (toTrash) {
            MovedItem moved;
            // Root puts back later only what it wrote down now: without room in its record
            // nothing is moved, and an item it could not record is a failure the user sees.
            const bool asRoot = ::geteuid() == 0;
            if (const Result<void> room = asRoot ? TrashRecord::checkRoom(owner) : Result<void>(); !room) {
                failure = room.error();
            } else if (const Result<QString> to = FileSystem::movePreparedItem(item.item, *item.folder, owner, &moved); !to) {
                failure = to.error();
            } else if (asRoot) {
                if (const Result<void> recorded = TrashRecord::add(item.item.identity, item.item.path, moved); !recorded)
                    failure = Error(recorded.error().domain(), recorded.error().code(),
                                    QStringLiteral("moved to the Trash, but it cannot be put back from there: ") + recorded.error().message());
            }
        } else if (copying) {
            if (const Result<void> copied = FileSystem::copyPreparedItem(item.item, *item.folder); !copied)
                failure = copied.error();
        } else if (unlocking) {
            if (const Result<void> unlocked = FileSystem::unlockPreparedItem(item.item); !unlocked)
                failure = unlocked.error();
        } else if (const Result<void> removed = FileSystem::removePreparedItem(item.item); !removed) {
            failure = removed.error();
        }
        if (failure) {
            appendReport(output, QFile::encodeName(item.item.path).toHex(), *failure);
            status = 1;
        }
    }
    return status;
}

std::optional<QString> pathOfReport(const QString &errorMessage)
{
    const QString hex = errorMessage.section(QLatin1Char('\n'), 0, 0);
    if (hex.isEmpty() || hex.size() % 2 != 0)
        return std::nullopt;
    for (const QChar c : hex) {
        if (!std::isxdigit(static_cast<unsigned char>(c.toLatin1())) || c.unicode() > 127)
            return std::nullopt;
    }
    return QFile::decodeName(QByteArray::fromHex(hex.toLatin1()));
}

} // namespace PreparedItemsRequest

namespace internal {

QList<QByteArray> environmentWith(const QList<QByteArray> &overrides)
{
    QList<QByteArray> result;
    const auto nameOf = [](const QByteArray &entry) { return entry.left(entry.indexOf('=')); };
    QList<QByteArray> names;
    for (const QByteArray &o : overrides)
        names.append(nameOf(o));
    for (char **e = environ; e && *e; ++e) {
        const QByteArray entry(*e);
        if (!names.contains(nameOf(entry)))
            result.append(entry);
    }
    result.append(overrides);
    return result;
}

Result<qint64> spawn(const QStringList &argv, const QList<QByteArray> &environment, int stdinFd,
                     int stdoutFd, int stderrFd)
{
    if (argv.isEmpty() || !argv.first().startsWith(QLatin1Char('/')))
        return Error::platform(Error::NotFound, QStringLiteral("program needs an absolute path"));
    // Everything the child needs is made before fork: it may only call async-signal-safe functions.
    QList<QByteArray> argBytes;
    for (const QString &a : argv)
        argBytes.append(QFile::encodeName(a));
    std::vector<char *> args;
    for (QByteArray &a : argBytes)
        args.push_back(a.data());
    args.push_back(nullptr);
    QList<QByteArray> envBytes = environment;
    std::vector<char *> env;
    for (QByteArray &e : envBytes)
        env.push_back(e.data());
    env.push_back(nullptr);

    const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devNull < 0)
        return Error::platform(Error::IoError, QStringLiteral("cannot open /dev/null"));
    const int in = stdinFd >= 0 ? stdinFd : devNull;
    const int out = stdoutFd >= 0 ? stdoutFd : devNull;
    const int err = stderrFd >= 0 ? stderrFd : devNull;

    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(devNull);
        return Error::platform(Error::ProcessFailed, QStringLiteral("fork failed"));
    }
    if (pid == 0) {
        ::setsid();
        // dup2 clears close-on-exec on the copies; a descriptor already in place needs it cleared.
        const int fds[3] = {in, out, err};
        for (int target = 0; target < 3; ++target) {
            if (fds[target] == target)
                ::fcntl(target, F_SETFD, 0);
            else if (::dup2(fds[target], target) < 0)
                ::_exit(127);
        }
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        ::sigaction(SIGPIPE, &dfl, nullptr);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execve(args[0], args.data(), env.data());
        ::_exit(127);
    }
    ::close(devNull);
    return qint64(pid);
}

void ignoreBrokenPipes()
{
    // A write to a child that has gone must fail with EPIPE, not end the program.
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current {};
        if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            ::signal(SIGPIPE, SIG_IGN);
    });
}

int waitForExit(qint64 pid)
{
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid_t(pid), &status, 0);
    } while (r < 0 && errno == EINTR);
    if (r < 0)
        return -1;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

} // namespace internal

// ---------------------------------------------------------------------------------------------
// The runner and its rights

namespace {
std::mutex g_lock;
QString g_runnerPath;
QString g_elevationOverride;

QString defaultRunnerPath()
{
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                     : QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget().section(QLatin1Char('/'), 0, -2);
    return dir + QStringLiteral("/purgo-root-runner");
}

bool isExecutableFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

QString modeText(mode_t mode)
{
    return QStringLiteral("%1").arg(uint(mode & 07777), 4, 8, QLatin1Char('0'));
}

Error untrusted(const QString &what)
{
    return Error::platform(Error::PermissionDenied, what);
}
} // namespace

QString AdminRunner::helperPathBeside(const QString &runnerPath)
{
    return QFileInfo(runnerPath).path() + QStringLiteral("/purgo-osascript");
}

Result<QString> AdminRunner::trustedPath(const QString &path, uint user)
{
    char resolved[PATH_MAX];
    if (::realpath(QFile::encodeName(path).constData(), resolved) == nullptr)
        return Error::platform(Error::NotFound, path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
    const QString canonical = QFile::decodeName(resolved);
    QString current = canonical;
    for (bool isFile = true;; isFile = false) {
        struct stat st {};
        if (::lstat(QFile::encodeName(current).constData(), &st) != 0)
            return Error::platform(Error::IoError, current + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
        if (isFile && !S_ISREG(st.st_mode))
            return untrusted(current + QStringLiteral(" is not a regular file"));
        if (!isFile && !S_ISDIR(st.st_mode))
            return untrusted(current + QStringLiteral(" is not a folder"));
        if (st.st_uid != 0 && st.st_uid != user)
            return untrusted(current + QStringLiteral(" belongs to user ") + QString::number(st.st_uid)
                             + QStringLiteral(", neither root nor the running user"));
        const bool sticky = !isFile && (st.st_mode & S_ISVTX) != 0;
        if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && !sticky)
            return untrusted(current + QStringLiteral(" can be changed by other users (mode ") + modeText(st.st_mode)
                             + QLatin1Char(')'));
        if (current == QLatin1String("/"))
            return canonical;
        const qsizetype slash = current.lastIndexOf(QLatin1Char('/'));
        current = slash <= 0 ? QStringLiteral("/") : current.left(slash);
    }
}

QString AdminRunner::runnerPath()
{
    std::lock_guard guard(g_lock);
    return g_runnerPath.isEmpty() ? defaultRunnerPath() : g_runnerPath;
}

void AdminRunner::setRunnerPath(const QString &path)
{
    std::lock_guard guard(g_lock);
    g_runnerPath = path;
}

void AdminRunner::setElevationProgramForTesting(const QString &program)
{
    std::lock_guard guard(g_lock);
    g_elevationOverride = program;
}

Result<QStringList> AdminRunner::commandLine(const QStringList &runnerArguments)
{
    const QString runner = runnerPath();
    if (!runner.startsWith(QLatin1Char('/')) || !isExecutableFile(runner))
        return Error::platform(Error::NotFound, QStringLiteral("the root side is missing: ") + runner);
    // Root will run the runner and, from its scripts, the helper beside it: both must be beyond
    // the reach of other users, or any of them could run code as root.
    const Result<QString> trusted = trustedPath(runner, ::getuid());
    if (!trusted)
        return Error::platform(Error::PermissionDenied, QStringLiteral("refusing administrator rights: the root side is unsafe: ")
                                                            + trusted.error().message());
    const QString helper = helperPathBeside(*trusted);
    struct stat helperStat {};
    if (::lstat(QFile::encodeName(helper).constData(), &helperStat) == 0) {
        const Result<QString> trustedHelper = trustedPath(helper, ::getuid());
        if (!trustedHelper)
            return Error::platform(Error::PermissionDenied,
                                   QStringLiteral("refusing administrator rights: the helper for root scripts is unsafe: ")
                                       + trustedHelper.error().message());
    }
    QString elevation;
    {
        std::lock_guard guard(g_lock);
        elevation = g_elevationOverride;
    }
    if (elevation.isEmpty() && ::geteuid() != 0) {
        for (const char *candidate : {"/usr/bin/pkexec", "/usr/bin/sudo"}) {
            if (isExecutableFile(QString::fromLatin1(candidate))) {
                elevation = QString::fromLatin1(candidate);
                break;
            }
        }
        if (elevation.isEmpty())
            return Error::platform(Error::Unsupported,
                                   QStringLiteral("neither pkexec nor sudo is available for administrator rights"));
    }
    QStringList argv;
    if (!elevation.isEmpty())
        argv << elevation;
    argv << *trusted << runnerArguments;
    return argv;
}

// ---------------------------------------------------------------------------------------------
// Sessions

struct AdminSession::State
{
    std::mutex lock;
    qint64 pid = -1;
    int inputFd = -1;  // we write; -1 once closed
    int outputFd = -1; // the reader thread reads
    QByteArray key;
    quint64 nextSequence = 1;
    std::deque<std::function<void(const AdminReply &)>> pending;
    bool ended = false;
    std::function<void()> onEnded;
    SerialQueue writer{QStringLiteral("com.quillory.AdminSession.writer")};
};

namespace {

void readReplies(const std::shared_ptr<AdminSession::State> &state)
{
    QByteArray payload;
    while (AdminProtocol::readFrame(state->outputFd, &payload)) {
        const auto reply = AdminProtocol::parseReply(payload);
        if (!reply)
            break;
        std::function<void(const AdminReply &)> done;
        {
            std::lock_guard guard(state->lock);
            if (state->pending.empty())
                break;
            done = std::move(state->pending.front());
            state->pending.pop_front();
        }
        if (done)
            done(reply->second);
        if (reply->second.status == AdminReply::Status::Refused)
            break;
    }
    ::close(state->outputFd);
    // Only the writer queue touches the input descriptor.
    state->writer.async([state] {
        if (state->inputFd >= 0) {
            ::close(state->inputFd);
            state->inputFd = -1;
        }
    });
    std::deque<std::function<void(const AdminReply &)>> left;
    std::function<void()> onEnded;
    {
        std::lock_guard guard(state->lock);
        state->ended = true;
        left.swap(state->pending);
        onEnded = std::move(state->onEnded);
    }
    const int status = internal::waitForExit(state->pid);
    qCInfo(lcAdmin) << "root side ended with status" << status;
    for (auto &done : left) {
        if (done)
            done(AdminReply{});
    }
    if (onEnded)
        onEnded();
}

} // namespace

Result<std::shared_ptr<AdminSession>> AdminSession::start(std::function<void()> onEnded)
{
    internal::ignoreBrokenPipes();
    auto argv = AdminRunner::commandLine({});
    if (!argv)
        return argv.error();
    int toChild[2];
    int fromChild[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0)
        return Error::platform(Error::IoError, QStringLiteral("pipe failed"));
    if (::pipe2(fromChild, O_CLOEXEC) != 0) {
        ::close(toChild[0]);
        ::close(toChild[1]);
        return Error::platform(Error::IoError, QStringLiteral("pipe failed"));
    }
    // The root side's standard error goes where ours goes (pkexec and sudo talk there).
    auto pid = internal::spawn(*argv, internal::environmentWith({}), toChild[0], fromChild[1], 2);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    if (!pid) {
        ::close(toChild[1]);
        ::close(fromChild[0]);
        return pid.error();
    }
    auto state = std::make_shared<State>();
    state->pid = *pid;
    state->inputFd = toChild[1];
    state->outputFd = fromChild[0];
    state->key = AdminProtocol::newKey();
    state->onEnded = std::move(onEnded);
    const QByteArray keyFrame = AdminProtocol::frame(state->key);
    state->writer.async([state, keyFrame] {
        BlockingScope waiting;
        if (state->inputFd >= 0)
            (void)AdminProtocol::writeAll(state->inputFd, keyFrame);
    });
    std::thread([state] { readReplies(state); }).detach();
    return std::make_shared<AdminSession>(state);
}

void AdminSession::run(const QByteArray &script, std::function<void(const AdminReply &)> done)
{
    QByteArray message;
    {
        std::lock_guard guard(m_state->lock);
        if (m_state->ended) {
            if (done)
                done(AdminReply{});
            return;
        }
        const quint64 sequence = m_state->nextSequence++;
        message = AdminProtocol::frame(AdminProtocol::requestPayload(m_state->key, sequence, script));
        m_state->pending.push_back(std::move(done));
    }
    auto state = m_state;
    m_state->writer.async([state, message] {
        BlockingScope waiting;
        // A write to a root side that has gone fails; the reader answers the request then.
        if (state->inputFd >= 0)
            (void)AdminProtocol::writeAll(state->inputFd, message);
    });
}

void AdminSession::close()
{
    auto state = m_state;
    m_state->writer.async([state] {
        if (state->inputFd >= 0) {
            ::close(state->inputFd);
            state->inputFd = -1;
        }
    });
}

} // namespace purgo::platform
