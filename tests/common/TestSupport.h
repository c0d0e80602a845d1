#pragma once

// Helpers shared by the tests of every folder: readable failure output for Qt types,
// the location of the shared sample files, and temporary trees.

#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtCore/QVariant>

#include <cstddef>
#include <functional>
#include <ostream>
#include <sys/types.h>

QT_BEGIN_NAMESPACE
void PrintTo(const QString &value, std::ostream *os);
void PrintTo(const QByteArray &value, std::ostream *os);
void PrintTo(const QStringList &value, std::ostream *os);
void PrintTo(const QVariant &value, std::ostream *os);
QT_END_NAMESPACE

namespace purgo::test {

/// The folder of real-world sample files beside the repository ("../shared/samples"), or an
/// empty string when it is absent. PURGO_SHARED_DIR overrides the place.
QString samplesDir();

/// Skips the calling test with a clear message when the samples are absent.
#define PURGO_REQUIRE_SAMPLES()                                                                    \
    do {                                                                                           \
        if (::purgo::test::samplesDir().isEmpty())                                                 \
            GTEST_SKIP() << "the shared samples folder (../shared/samples) is absent";            \
    } while (0)

/// The build folder (for artefacts such as screenshots written by tests).
QString binaryDir();

/// Writes `data` to `path`, creating parent folders. Fails the test on error.
void writeFile(const QString &path, const QByteArray &data);
QByteArray readFile(const QString &path);

/// True when the process runs as root (CI does).
bool isRoot();

/// Runs `fn` in a forked child that dropped to an unprivileged user (nobody) and returns the
/// child's exit status (0 when fn returned true). Returns -1 when dropping is impossible.
int runUnprivileged(const std::function<bool()> &fn);

/// Runs this test program again, only the tests of `gtestFilter`, in a child process as the
/// unprivileged user "nobody" (through setpriv), with HOME, TMPDIR and XDG_RUNTIME_DIR in a fresh
/// folder the child may write; true when the child passed. False when setpriv is missing. For a
/// process in whole (threads, a scan, a removal run), where a forked child would not do.
bool passesAsNobody(const QString &gtestFilter, int timeoutMs = 120000);

/// Mounts a tmpfs of one MiB at `folder` (which must exist) with the further mount options
/// `options` ("ro", or empty). False, with mount's complaint in `why`, where this process may
/// not mount (mounting needs root). `unmount` takes it away again.
bool mountTmpfs(const QString &folder, const QString &options = {}, QString *why = nullptr);
void unmount(const QString &folder);

/// Runs `fn` in a forked child whose address space may grow by no more than `headroomBytes`, and
/// returns the child's exit status: 0 when fn returned true, 1 when it returned false, 2 when an
/// allocation failed, 3 when the child died otherwise. Returns -1 where the limit cannot be set
/// (the sanitizers reserve their shadow memory out of the address space). Shows that a read
/// allocates what it reads and not its cap.
int runWithinAddressSpace(qint64 headroomBytes, const std::function<bool()> &fn);

/// Runs `fn` on a new thread whose stack holds `stackBytes` (as small as a worker thread's may
/// be), and waits for it. Work that recurses once per input element overflows such a stack.
void runOnStackOf(std::size_t stackBytes, const std::function<void()> &fn);

/// Names that break naive quoting: quotes, $, backticks, backslashes, new lines, globs,
/// spaces, non-ASCII, a leading dash and "..".
QStringList hostileNames();

/// Makes a FIFO at `path` (replacing nothing: the path must be free) and runs `read`, which
/// should look at it, on a thread of its own. True when `read` returned within `limit`; when it
/// waits instead, a writer opens and closes the FIFO so that it ends, and the answer is false.
bool returnsWithoutWaitingOnFifo(const QString &path, const std::function<void()> &read, int limitMs = 3000);

/// Ends every process whose executable lies inside `folder` (a test's own tree), whatever started
/// it (the test, a login item, a hand-over that launched a program), and waits up to `timeoutMs`
/// for them to go. True when none is left. Tests call it in tear-down, so that nothing they
/// started outlives them, even when they failed half-way.
bool endProcessesRunningFrom(const QString &folder, int timeoutMs = 5000);

/// A stand-in of a program that runs with fewer rights than its caller: at `path` (made 0755, its
/// folder too) it notes who it runs as in the names of empty files in `probe` (made 01777: the
/// stand-in may write nothing else), "<first argument> <line>" for the Uid, Gid, Groups,
/// NoNewPrivs and capability lines of its status and "files <ulimit -f>", "descriptors
/// <ulimit -n>"; then runs `body` (shell, with the arguments it was given).
void writeRightsProbe(const QString &path, const QString &probe, const QByteArray &body);
/// (The probe folder is writable in root's unpacking sandbox too.)
/// What such a probe noted, by the first argument of each run; the probe is emptied.
QHash<QString, QStringList> takeProbedRights(const QString &probe);
/// Every run noted shows the user `uid` alone, no supplementary group, no capability, no new
/// privileges, a bound on the files it writes and at most `descriptors` descriptors.
void expectConfinedRuns(const QHash<QString, QStringList> &runs, uid_t uid, int descriptors);
/// The same for runs each of a fresh unpacking user (`platform::UnpackingUser::unused`): the same
/// id as user and group in every field, drawn from the span such ids come from.
void expectConfinedRunsOfFreshUsers(const QHash<QString, QStringList> &runs, int descriptors);

/// Holds an exclusive lock on "<build>/test-locks/<name>.lock" while it lives, so that tests of
/// separate processes (CTest runs them side by side) that share one system resource, such as the
/// user's running companion programs, run one at a time. Released when the process ends, too.
class ExclusiveTestLock final
{
public:
    explicit ExclusiveTestLock(const QString &name);
    ~ExclusiveTestLock();
    ExclusiveTestLock(const ExclusiveTestLock &) = delete;
    ExclusiveTestLock &operator=(const ExclusiveTestLock &) = delete;

private:
    int m_fd = -1;
};

/// The process runs in the C locale while it lives (as the privileged helper does, whose whole
/// environment is its root folder); the locale before comes back after.
class CLocaleScope final
{
public:
    CLocaleScope();
    ~CLocaleScope();
    CLocaleScope(const CLocaleScope &) = delete;
    CLocaleScope &operator=(const CLocaleScope &) = delete;

private:
    QByteArray m_saved;
};

} // namespace purgo::test
