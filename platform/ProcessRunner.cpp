/*
 * Runs a child process by fork and exec and collects its output, exit state and reason for
 * stopping in a ProcessResult. run() blocks: it prepares strings and pipes, forks, learns over a
 * separate pipe whether exec worked, then polls the pipes and the process until exit,
 * cancellation, timeout or a negative watch answer. The child leads its own process group, so
 * signals reach its descendants too, and it is reaped last so that the group id stays reserved
 * until then. runAsync() calls run() on a detached thread and posts the result back;
 * findExecutable() supplies the path that run() demands.
 */
#include "platform/ProcessRunner.h"

#include "platform/Dispatch.h"
#include "platform/ContextRelay.h"
#include "platform/SystemError.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

Q_LOGGING_CATEGORY(lcProcess, "purgo.platform.process", QtWarningMsg)

namespace purgo::platform {

namespace {

using SteadyClock = std::chrono::steady_clock;

/// A file descriptor closed when it goes out of scope.
class Fd
{
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    // The source is left at -1, so exactly one object closes the descriptor.
    Fd(Fd &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

    [[nodiscard]] int get() const { return m_fd; }
    [[nodiscard]] bool valid() const { return m_fd >= 0; }
    // Closes the descriptor held so far before taking the new one; without an argument it just
    // closes, and a second call does nothing.
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

// O_CLOEXEC is set as the pipe is created, so a program started by another thread at the same
// moment cannot inherit an end and hold it open. On failure both arguments stay as they were and
// errno tells why.
bool makePipe(Fd &readEnd, Fd &writeEnd)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    readEnd.reset(fds[0]);
    writeEnd.reset(fds[1]);
    return true;
}

void setNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

/// The NUL-terminated strings an exec needs, prepared before fork (the child may only call
/// async-signal-safe functions).
class CStringArray
{
public:
    void add(const QByteArray &s) { m_storage.push_back(s); }
    // The pointers refer to the stored byte arrays, so they hold only until the next add() or
    // data(). This call allocates, which is why run() makes it before fork; the closing null
    // pointer is the end mark execve() needs.
    char **data()
    {
        m_pointers.clear();
        for (QByteArray &s : m_storage)
            m_pointers.push_back(s.data());
        m_pointers.push_back(nullptr);
        return m_pointers.data();
    }

private:
    std::vector<QByteArray> m_storage;
    std::vector<char *> m_pointers;
};

// Gives a descriptor that poll() reports as readable once the process exits. Where the call is not
// available the result is -1, and run() then relies on its regular wake-ups.
int pidfdOpen(pid_t pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    Q_UNUSED(pid);
    errno = ENOSYS;
    return -1;
#endif
}

/// True once the child has exited (it stays a zombie until reaped).
bool hasExited(pid_t pid)
{
    siginfo_t info;
    // With WNOHANG, waitid() also returns 0 when the child is still running and leaves si_pid at
    // 0; clearing the structure first makes the comparison below reliable. WNOWAIT leaves the
    // zombie for the waitpid() in run().
    std::memset(&info, 0, sizeof info);
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return errno == ECHILD;
    return info.si_pid == pid;
}

Error startError(int err, const QString &program)
{
    return internal::systemError(err, QStringLiteral("cannot run ") + program, Error::ProcessFailed);
}

/// Blocks SIGPIPE in this thread while it writes to the child's standard input, and swallows a
/// SIGPIPE raised meanwhile, so a child that closes its input early cannot kill us.
class SigPipeGuard
{
public:
    SigPipeGuard()
    {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        // A SIGPIPE that was already pending belongs to somebody else; the destructor then
        // consumes none.
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &set, &m_old);
    }
    ~SigPipeGuard()
    {
        if (!m_wasPending) {
            sigset_t set;
            sigemptyset(&set);
            sigaddset(&set, SIGPIPE);
            const timespec zero{0, 0};
            // The signal has to be taken out while it is still blocked, because restoring the old
            // mask first would deliver it. The zero timeout makes the loop end as soon as nothing
            // is pending.
            while (sigtimedwait(&set, nullptr, &zero) > 0) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    SigPipeGuard(const SigPipeGuard &) = delete;
    SigPipeGuard &operator=(const SigPipeGuard &) = delete;

private:
    sigset_t m_old;
    bool m_wasPending = false;
};

/// Appends `data` to `out` within `cap` (negative: no cap); true when something was dropped.
bool appendCapped(QByteArray &out, const char *data, qint64 size, qint64 cap)
{
    if (cap < 0) {
        out.append(data, size);
        return false;
    }
    // With a cap of 10, 8 bytes stored and 5 arriving, room is 2: two bytes are appended and the
    // result is true. Data that fills the cap exactly is not reported as dropped.
    const qint64 room = qMax<qint64>(0, cap - out.size());
    out.append(data, qMin(room, size));
    return size > room;
}

} // namespace

ProcessResult ProcessRunner::run(const QString &program, const QStringList &arguments,
                                 const ProcessOptions &options)
{
    ProcessResult result;
    // execve() does not search PATH, so a bare name is refused here instead of being taken as a
    // file in the current folder.
    if (program.isEmpty() || !program.contains(QLatin1Char('/'))) {
        result.error = Error::platform(Error::NotFound,
                                       QStringLiteral("program \"%1\" is not a path; look it up with findExecutable").arg(program));
        return result;
    }
    // A relative path is resolved against the caller's current folder now, since the child changes
    // to its working directory before exec.
    const QString programPath = QDir::isAbsolutePath(program) ? program : QDir::current().absoluteFilePath(program);

    // Everything the child needs is prepared here, before fork.
    const QByteArray programBytes = QFile::encodeName(programPath);
    CStringArray argv;
    argv.add(programBytes);
    for (const QString &argument : arguments)
        argv.add(argument.toUtf8());
    CStringArray envp;
    QProcessEnvironment environment = options.replaceEnvironment ? QProcessEnvironment() : QProcessEnvironment::systemEnvironment();
    if (!options.replaceEnvironment) {
        // The given variables are laid over the inherited ones, replacing equal names; with
        // replaceEnvironment they are all the child gets.
        for (const QString &key : options.environment.keys())
            environment.insert(key, options.environment.value(key));
    } else {
        environment = options.environment;
    }
    for (const QString &entry : environment.toStringList())
        envp.add(entry.toUtf8());
    const QByteArray cwd = QFile::encodeName(options.workingDirectory);
    char **argvData = argv.data();
    char **envpData = envp.data();
    // A chunk callback sends standard error into the output pipe as well, so chunks keep the order
    // of writing and result.standardError stays empty.
    const bool mergeOutput = static_cast<bool>(options.onOutputChunk);
    const std::vector<int> passed(options.passedDescriptors.cbegin(), options.passedDescriptors.cend());
    // Sized before fork, because the child fills it and must not allocate.
    std::vector<int> lifted(passed.size(), -1);
    // The passed descriptors take the numbers from 3 up: with two of them they become 3 and 4, and
    // firstFree is 5.
    const int firstFree = 3 + int(passed.size());
    const ProcessOptions::Confinement &confinement = options.confinement;

    // These close themselves on each return from the parent's side, including the one where only
    // some of the pipes could be made.
    Fd inRead, inWrite, outRead, outWrite, errRead, errWrite, execRead, execWrite;
    if (!makePipe(inRead, inWrite) || !makePipe(outRead, outWrite) || !makePipe(errRead, errWrite)
        || !makePipe(execRead, execWrite)) {
        result.error = startError(errno, program);
        return result;
    }

    const pid_t pid = ::fork();
    if (pid < 0) {
        result.error = startError(errno, program);
        return result;
    }
    // Only the forking thread exists in the child, so a lock another thread held, such as the
    // allocator's, would never be released. That is why nothing below allocates or calls Qt
    // containers in a way that could.
    if (pid == 0) {
        // Child: async-signal-safe calls only.
        int reportFd = execWrite.get();
        // Sends errno to the parent through the report pipe and leaves by _exit(), which skips
        // exit handlers and buffered output copied from the parent. reportFd is captured by
        // reference because it moves further down.
        const auto fail = [&reportFd]() {
            const int err = errno;
            (void)!::write(reportFd, &err, sizeof err);
            ::_exit(127);
        };
        ::setpgid(0, 0);
        // The signal mask survives exec, so it is emptied here; otherwise the program would start
        // with whatever the calling thread had blocked.
        sigset_t all;
        sigemptyset(&all);
        ::sigprocmask(SIG_SETMASK, &all, nullptr);
        // Exec resets handlers but keeps ignored signals ignored, so each one is put back to its
        // default. SIGKILL and SIGSTOP cannot be changed.
        for (int sig = 1; sig < NSIG; ++sig) {
            if (sig != SIGKILL && sig != SIGSTOP)
                ::signal(sig, SIG_DFL);
        }
        // A working directory descriptor takes precedence over the path; with neither, the child
        // stays in the caller's folder.
        if (options.workingDirectoryFd >= 0 ? ::fchdir(options.workingDirectoryFd) != 0
                                            : !cwd.isEmpty() && ::chdir(cwd.constData()) != 0)
            fail();
        // Passed descriptors go above the numbers they take, and so does the report pipe, before
        // anything is put in place.
        if (!passed.empty()) {
            reportFd = ::fcntl(execWrite.get(), F_DUPFD_CLOEXEC, firstFree);
            if (reportFd < 0) {
                reportFd = execWrite.get();
                fail();
            }
            // Copying straight into place could overwrite a source still needed: for passed
            // descriptors 4 and 3, putting 4 onto 3 destroys the second one. Lifting both to 5 or
            // above first avoids this.
            for (size_t i = 0; i < passed.size(); ++i) {
                lifted[i] = ::fcntl(passed[i], F_DUPFD_CLOEXEC, firstFree);
                if (lifted[i] < 0)
                    fail();
            }
        }
        if (::dup2(inRead.get(), 0) < 0 || ::dup2(outWrite.get(), 1) < 0
            || ::dup2(mergeOutput ? outWrite.get() : errWrite.get(), 2) < 0)
            fail();
        // dup2() clears close-on-exec on the target, so the numbers from 3 up survive exec while
        // the lifted copies vanish.
        for (size_t i = 0; i < passed.size(); ++i) {
            if (::dup2(lifted[i], 3 + int(i)) < 0)
                fail();
        }
#ifdef SYS_close_range
        // Descriptors other threads opened without O_CLOEXEC must not leak into the child.
        ::syscall(SYS_close_range, unsigned(firstFree), ~0u, 4u /* CLOSE_RANGE_CLOEXEC */);
#endif
        // A negative limit counts as 0. Soft and hard limit are equal, so an unprivileged program
        // cannot raise it again.
        if (confinement.maxFileBytes) {
            const rlimit limit{rlim_t(qMax<qint64>(0, *confinement.maxFileBytes)), rlim_t(qMax<qint64>(0, *confinement.maxFileBytes))};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                fail();
        }
        // Set after the descriptors are in place, since dup2() fails for a number at or above the
        // limit.
        if (confinement.maxDescriptors) {
            const rlimit limit{rlim_t(qMax(0, *confinement.maxDescriptors)), rlim_t(qMax(0, *confinement.maxDescriptors))};
            if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
                fail();
        }
        // Besides turning core dumps off, this keeps exec from granting privileges through
        // set-user-ID bits or file capabilities.
        if (confinement.noNewPrivileges) {
            const rlimit none{0, 0};
            if (::setrlimit(RLIMIT_CORE, &none) != 0 || ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
                fail();
        }
        if (confinement.uid) {
            // No capability stays for the program, nor for anything it could start.
            for (int capability = 0; capability < 64; ++capability) {
                // EINVAL marks the first capability number the kernel does not know, which ends
                // the loop.
                if (::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0 && errno == EINVAL)
                    break;
            }
            (void)::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
            const gid_t gid = confinement.gid;
            const uid_t uid = *confinement.uid;
            // Order matters: groups and group id go first, because after the user id is given up
            // the process may no longer change them. Raw system calls avoid the library wrappers,
            // which coordinate all threads of a process.
            if (::syscall(SYS_setgroups, 0, nullptr) != 0 || ::syscall(SYS_setresgid, gid, gid, gid) != 0
                || ::syscall(SYS_setresuid, uid, uid, uid) != 0)
                fail();
        }
        ::execve(argvData[0], argvData, envpData);
        // Reached only when execve() failed, since on success it does not return.
        fail();
    }

    // Parent.
    ::setpgid(pid, pid); // also done by the child; whichever runs first wins the race
    // The parent must drop its copies of the child's ends. While it held outWrite or errWrite,
    // reading would never reach end of file, and an open execWrite would block the read below
    // forever.
    inRead.reset();
    outWrite.reset();
    errWrite.reset();
    execWrite.reset();
    if (mergeOutput)
        errRead.reset(); // standard error shares the output pipe

    int execErrno = 0;
    ssize_t n;
    do {
        // A successful exec closes the child's close-on-exec end, so the read returns 0. A failure
        // at any step before it delivers one whole errno value instead.
        n = ::read(execRead.get(), &execErrno, sizeof execErrno);
    } while (n < 0 && errno == EINTR);
    execRead.reset();
    if (n == sizeof execErrno) {
        int status = 0;
        // The child has already called _exit(127) or is about to, so this wait is short and leaves
        // no zombie.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        result.error = startError(execErrno, program);
        // ENOENT can come from chdir() as well as from execve(); looking at the folder tells the
        // two apart for the message.
        if (execErrno == ENOENT && !cwd.isEmpty() && !QFileInfo(QString::fromLocal8Bit(cwd)).isDir())
            result.error = Error::platform(Error::NotFound, QStringLiteral("working folder %1 does not exist").arg(options.workingDirectory));
        return result;
    }

    SigPipeGuard sigPipeGuard;
    // If a write could block, the parent might wait for the child to read while the child waits
    // for its full output pipe to be emptied.
    setNonBlocking(inWrite.get());
    setNonBlocking(outRead.get());
    setNonBlocking(errRead.get());
    Fd pidFd(pidfdOpen(pid));

    qint64 inputOffset = 0;
    // Without input the pipe is closed at once, so a child that reads it sees end of file instead
    // of waiting.
    if (options.standardInput.isEmpty())
        inWrite.reset();

    // A timeout of zero or less means no time limit.
    const bool hasDeadline = options.timeout.count() > 0;
    const SteadyClock::time_point deadline = SteadyClock::now() + options.timeout;
    bool stopping = false;        // SIGTERM sent
    SteadyClock::time_point killAt;
    bool exited = false;
    char buffer[65536];

    // Reads what is there, at most `maxReads` buffers, so that a child that writes without
    // pause cannot keep us from checking the clock and the cancel flag.
    auto drain = [&](Fd &fd, QByteArray &out, int maxReads) {
        for (int reads = 0; reads < maxReads; ++reads) {
            const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
            if (got > 0) {
                // The cap limits only what is stored. The callback below still gets each chunk
                // whole, and reading goes on so that the child does not stall on a full pipe.
                if (appendCapped(out, buffer, got, options.maxOutputBytes))
                    result.outputTruncated = true;
                if (mergeOutput && &out == &result.standardOutput)
                    options.onOutputChunk(QByteArray(buffer, got));
                continue;
            }
            if (got < 0 && errno == EINTR)
                continue;
            // End of file or a real error closes the pipe, which also removes it from the next
            // poll set. EAGAIN only means it is empty for now.
            if (got == 0 || (got < 0 && errno != EAGAIN))
                fd.reset();
            return;
        }
    };

    auto stopGroup = [&](bool timedOut) {
        // The first reason wins: a timeout that passes during the grace period after a cancel
        // changes neither the flags nor killAt.
        if (stopping)
            return;
        stopping = true;
        result.timedOut = timedOut;
        result.cancelled = !timedOut;
        ::kill(-pid, SIGTERM);
        killAt = SteadyClock::now() + options.killGrace;
    };

    const bool watching = static_cast<bool>(options.watch);
    // At least 1 ms, so a zero or negative interval cannot turn the loop into a busy one.
    const std::chrono::milliseconds watchInterval = qMax(options.watchInterval, std::chrono::milliseconds(1));
    SteadyClock::time_point nextWatch = SteadyClock::now() + watchInterval;

    // The pool may start another thread while this one waits for the process.
    BlockingScope waiting;
    while (!exited) {
        // Tested before the deadline, so when both apply in the same pass the result says
        // cancelled and not timed out.
        if (options.cancel && options.cancel->load())
            stopGroup(false);
        SteadyClock::time_point now = SteadyClock::now();
        if (hasDeadline && now >= deadline)
            stopGroup(true);
        if (watching && !stopping && now >= nextWatch) {
            // A false answer skips SIGTERM and the grace period. With killAt set to now, the test
            // below leaves the loop in the same pass. The callback runs on this thread, so output
            // waits while it works.
            if (!options.watch()) {
                result.stoppedByWatch = true;
                stopping = true;
                ::kill(-pid, SIGKILL);
                killAt = now;
            }
            now = SteadyClock::now();
            nextWatch = now + watchInterval;
        }
        if (stopping && now >= killAt)
            break; // SIGKILL below

        // Built anew in each pass because pipes drop out as they close.
        std::vector<pollfd> fds;
        if (outRead.valid())
            fds.push_back({outRead.get(), POLLIN, 0});
        if (errRead.valid())
            fds.push_back({errRead.get(), POLLIN, 0});
        if (inWrite.valid())
            fds.push_back({inWrite.get(), POLLOUT, 0});
        if (pidFd.valid())
            fds.push_back({pidFd.get(), POLLIN, 0});

        // Wake up at least every 50 ms for the cancel flag (and to check for exit without a pidfd).
        qint64 waitMs = 50;
        // The cast cuts off fractions, so 1 ms is added: with 12.7 ms left the wait is 13 ms, just
        // past the deadline. Without it, the last fraction would be spent in polls of 0 ms.
        if (hasDeadline && !stopping)
            waitMs = qMin<qint64>(waitMs, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1);
        if (stopping)
            waitMs = qMin<qint64>(waitMs, std::chrono::duration_cast<std::chrono::milliseconds>(killAt - now).count() + 1);
        if (watching && !stopping)
            waitMs = qMin<qint64>(waitMs, std::chrono::duration_cast<std::chrono::milliseconds>(nextWatch - now).count() + 1);
        // A negative timeout would make poll() wait without end, hence the lower bound of 0.
        const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(qMax<qint64>(0, waitMs)));
        if (ready < 0 && errno != EINTR) {
            qCWarning(lcProcess) << "poll failed:" << ::strerror(errno);
            break;
        }
        for (const pollfd &p : fds) {
            if (!p.revents)
                continue;
            // Entries in the list are never negative, so a pipe closed earlier in this pass, whose
            // get() is now -1, matches none of them. The limit of 16 buffers of 64 KiB allows 1
            // MiB per pass.
            if (p.fd == outRead.get())
                drain(outRead, result.standardOutput, 16);
            else if (p.fd == errRead.get())
                drain(errRead, result.standardError, 16);
            else if (p.fd == inWrite.get()) {
                if (p.revents & (POLLERR | POLLHUP)) {
                    inWrite.reset();
                    continue;
                }
                const ssize_t put = ::write(inWrite.get(), options.standardInput.constData() + inputOffset,
                                            options.standardInput.size() - inputOffset);
                // A write may take only part of the data; the offset lets the next pass continue
                // from there. Closing the pipe after the last byte gives the child its end of
                // file.
                if (put > 0)
                    inputOffset += put;
                else if (put < 0 && errno != EAGAIN && errno != EINTR)
                    inWrite.reset(); // EPIPE: the child does not read its input
                if (inputOffset >= options.standardInput.size())
                    inWrite.reset();
            }
        }
        // Asked in every pass, whatever poll() reported, so exit is noticed without a pidfd as
        // well.
        exited = hasExited(pid);
    }

    if (stopping) {
        // Kill what is left of the group while the leader is still unreaped, so its id
        // cannot have been reused.
        ::kill(-pid, SIGKILL);
    }
    // The child's own output is all in the pipes now; descendants that keep them open are
    // not waited for.
    // (A pipe holds at most 1 MiB unless enlarged; 32 buffers take all of it.)
    if (outRead.valid())
        drain(outRead, result.standardOutput, 32);
    // The bound matters here too: a descendant that goes on writing could otherwise keep this read
    // busy after the child is gone.
    if (errRead.valid())
        drain(errRead, result.standardError, 32);

    int status = 0;
    // This is the reaping that hasExited() left undone; from here on the process id may be reused.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        result.exitStatus = ProcessResult::ExitStatus::NormalExit;
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.exitStatus = ProcessResult::ExitStatus::CrashExit;
        result.signal = WTERMSIG(status);
        // A child ended by a signal has no exit code, so -1 stands in and the signal number is
        // kept separately.
        result.exitCode = -1;
    }
    return result;
}

// The options are copied to the worker, but passed descriptors are plain numbers and must stay
// open until the worker has forked. The chunk and watch callbacks run on the worker thread; only
// `done` is posted to the receiver.
void ProcessRunner::runAsync(const QString &program, const QStringList &arguments,
                             const ProcessOptions &options, QObject *context,
                             std::function<void(const ProcessResult &)> done)
{
    // The continuation runs on the context's thread and is dropped when the context dies first.
    QObject *receiver = context ? context : QCoreApplication::instance();
    if (!receiver) { // no application object: nowhere to post to, so call back on the worker thread
        std::thread([program, arguments, options, done = std::move(done)] {
            if (done)
                done(ProcessRunner::run(program, arguments, options));
        }).detach();
        return;
    }
    // Made on the calling thread before the worker starts, so the worker goes through the relay
    // and never touches the receiver itself.
    internal::ContextRelay relay(receiver);
    std::thread([program, arguments, options, relay, done = std::move(done)]() mutable {
        auto result = ProcessRunner::run(program, arguments, options);
        relay.post([result = std::move(result), done = std::move(done)] {
            if (done)
                done(result);
        });
    }).detach();
}

QString ProcessRunner::findExecutable(const QString &name, const QStringList &searchPaths)
{
    if (name.isEmpty())
        return {};
    auto isExecutableFile = [](const QString &path) {
        const QFileInfo info(path);
        return info.isFile() && info.isExecutable();
    };
    // A name with a slash is a path and is not searched for; a relative one is taken from the
    // current folder.
    if (name.contains(QLatin1Char('/'))) {
        const QString path = QDir::isAbsolutePath(name) ? name : QDir::current().absoluteFilePath(name);
        return isExecutableFile(path) ? QDir::cleanPath(path) : QString();
    }
    QStringList paths = searchPaths;
    // PATH is consulted only when no search paths are given, so a given list replaces it and does
    // not extend it.
    if (paths.isEmpty())
        paths = qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &dir : std::as_const(paths)) {
        if (!QDir::isAbsolutePath(dir))
            continue; // a relative PATH entry would make the result depend on our current folder
        const QString candidate = QDir(dir).absoluteFilePath(name);
        // The first match in list order wins; directories and files that cannot be executed are
        // passed over, and no match gives an empty string.
        if (isExecutableFile(candidate))
            return QDir::cleanPath(candidate);
    }
    return {};
}

} // namespace purgo::platform
