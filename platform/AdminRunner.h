#pragma once

#include "platform/Error.h"
#include "platform/FileSystem.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace purgo::platform {

/// What the root side answered for one script.
struct AdminReply
{
    enum class Status : quint8 {
        Ran = 0,     ///< the script ran; `exitStatus` and `output` are its own
        Refused = 1, ///< the request did not carry the session's authentication; nothing ran
        Failed = 2,  ///< the root side could not run it, or ended before answering
    };
    Status status = Status::Failed;
    /// The exit code of a normal exit, else 128 + the signal; -1 when it did not run.
    int exitStatus = -1;
    /// Standard output and standard error of the script, interleaved.
    QByteArray output;
};

/// The wire format between the program and its root side ("purgo-root-runner").
///
/// Every message is a frame: a 4-byte big-endian length and that many bytes. The program's
/// first frame is the session key (32 random bytes); each request frame is an 8-byte sequence
/// number (1, 2, …), the HMAC-SHA256 of (sequence number, script) under the key, and the script
/// bytes. The root side answers each request with the sequence number, one status byte, a 4-byte
/// signed exit status and the output. A request whose authentication or sequence number is
/// wrong is refused and ends the session. The root side reads nothing but its standard input.
namespace AdminProtocol {
inline constexpr int KeySize = 32;
inline constexpr quint32 MaxFrameSize = 256u * 1024 * 1024;
/// The byte a one-shot root side writes first on its standard output once it runs.
inline constexpr char ReadyMark = 0x06;

[[nodiscard]] QByteArray frame(const QByteArray &payload);
[[nodiscard]] QByteArray authentication(const QByteArray &key, quint64 sequence, const QByteArray &script);
[[nodiscard]] QByteArray requestPayload(const QByteArray &key, quint64 sequence, const QByteArray &script);

struct Request
{
    quint64 sequence = 0;
    QByteArray authentication;
    QByteArray script;
};
[[nodiscard]] std::optional<Request> parseRequest(const QByteArray &payload);
/// Constant-time check of the request's authentication.
[[nodiscard]] bool isAuthentic(const QByteArray &key, const Request &request);

[[nodiscard]] QByteArray replyPayload(quint64 sequence, const AdminReply &reply);
[[nodiscard]] std::optional<std::pair<quint64, AdminReply>> parseReply(const QByteArray &payload);

/// Blocking, EINTR-safe reads and writes on a descriptor. readFrame is false at the end of the
/// stream, on an error or on a frame above MaxFrameSize.
[[nodiscard]] bool readFrame(int fd, QByteArray *payload);
[[nodiscard]] bool writeAll(int fd, const QByteArray &data);
[[nodiscard]] QByteArray newKey();
} // namespace AdminProtocol

/// The root side's one built-in request: acting only on prepared items. A root script runs
///
///     <runner> --prepared-items remove <item>...
///     <runner> --prepared-items trash <owner uid> <item>...
///     <runner> --prepared-items copy <item>...
///     <runner> --prepared-items unlock <item>...
///     <runner> --prepared-items restore <trashed path as hex>:<original path as hex>...
///
/// where an item is "<path as hex>:<device>:<inode>" (for the Trash followed by ":<folder as
/// hex>", the folder it goes into; for a copy by ":<destination as hex>", the new name it takes).
/// Paths travel as hex, so no name can change what the script does. Each item is removed, moved,
/// copied or has its immutable and append-only attributes cleared by
/// `FileSystem::removePreparedItem` / `movePreparedItem` / `copyPreparedItem` /
/// `unlockPreparedItem`: walked from "/" without links, checked against its identity, acted on by
/// descriptor; run as
/// root, every item moved to a Trash goes into root's own record of what it took
/// (`TrashRecord`), and a restore puts back only what that record holds (`TrashRecord::restore`),
/// never what a log or a Trash merely names. Every item that did not go is reported as an error
/// block ("TQERROR;1;<code>", the path as hex, the reason, "TQERROREND"); the exit status is 0
/// only when every item went.
namespace PreparedItemsRequest {
inline constexpr char Option[] = "--prepared-items";
inline constexpr char RemoveMode[] = "remove";
inline constexpr char TrashMode[] = "trash";
inline constexpr char RestoreMode[] = "restore";
inline constexpr char CopyMode[] = "copy";
inline constexpr char UnlockMode[] = "unlock";
/// Items per call of the runner, so that no argument list grows past the system's limit.
inline constexpr int ItemsPerCall = 200;

[[nodiscard]] QByteArray encodeItem(const PreparedItem &item, const std::optional<QString> &folder = std::nullopt);
struct DecodedItem
{
    PreparedItem item;
    std::optional<QString> folder;
};
[[nodiscard]] std::optional<DecodedItem> decodeItem(const QByteArray &token);
/// A restore's item: where the item is now and where it is to go back.
[[nodiscard]] QByteArray encodeRestore(const QString &trashedPath, const QString &originalPath);
[[nodiscard]] std::optional<std::pair<QString, QString>> decodeRestore(const QByteArray &token);
/// Performs a request with the process's own rights: `arguments` are those after `Option`.
/// Appends the report to `output` and returns the exit status (2 for a malformed request).
[[nodiscard]] int perform(const QList<QByteArray> &arguments, QByteArray *output);
/// The path (as the request named it) of an error block that `perform` wrote; nothing for
/// any other message.
[[nodiscard]] std::optional<QString> pathOfReport(const QString &errorMessage);
} // namespace PreparedItemsRequest

/// Where the root side lives and how it gets its rights.
///
/// The root side is the program "purgo-root-runner" beside our own executable (a test may name
/// another). It gets administrator rights through "/usr/bin/pkexec", else "/usr/bin/sudo" (fixed
/// paths, never a search path); a process that is already root starts it directly.
///
/// Before anything is elevated, the runner and the helper it hands to root scripts
/// ("purgo-osascript" beside it) must be files that nobody but root and the running user can
/// change (`trustedPath`); otherwise nothing starts and the error says which file or folder is
/// open to others.
class AdminRunner final
{
public:
    AdminRunner() = delete;

    [[nodiscard]] static QString runnerPath();
    static void setRunnerPath(const QString &path);
    /// Tests only: use `program` (e.g. a fake "sudo") to get the rights, also when we are root;
    /// empty restores the normal choice.
    static void setElevationProgramForTesting(const QString &program);

    /// The argument vector that starts the root side with `runnerArguments`: the elevation
    /// program (when one is needed) and the runner, both absolute paths; the runner's with its
    /// links resolved, as checked.
    [[nodiscard]] static Result<QStringList> commandLine(const QStringList &runnerArguments);

    /// The AppleScript stand-in that the runner at `runnerPath` hands to root scripts.
    [[nodiscard]] static QString helperPathBeside(const QString &runnerPath);

    /// Checks that root may run the file at `path`: the file, with its links resolved, is a
    /// regular file, and it and every folder above it up to "/" belong to root or to `user`, and
    /// none of them can be written by group or others. A folder with the sticky bit (such as
    /// /tmp) is accepted although others may write it: they cannot rename or remove what is not
    /// theirs. Returns the resolved path, the one to run; else an error that names the culprit.
    [[nodiscard]] static Result<QString> trustedPath(const QString &path, uint user);
};

/// One long-running root side: scripts are sent one after another through its standard input;
/// each answer comes back on its standard output.
///
///     auto session = AdminSession::start([] { /* the root side has ended */ });
///     if (session) (*session)->run(scriptBytes, [](const AdminReply &reply) { ... });
///
/// Answers and the end notice come on an internal reader thread, in request order. Thread-safe.
class AdminSession final : public std::enable_shared_from_this<AdminSession>
{
public:
    struct State;

    /// Starts the root side. `onEnded` is called once when it has ended (also when the user
    /// refused the rights), after every pending request was answered with Failed.
    [[nodiscard]] static Result<std::shared_ptr<AdminSession>> start(std::function<void()> onEnded);

    /// Sends one script. `done` gets the answer (Failed when the session ends first).
    void run(const QByteArray &script, std::function<void(const AdminReply &)> done);
    /// Closes the root side's input: it finishes the script it runs and ends.
    void close();

    explicit AdminSession(std::shared_ptr<State> state) : m_state(std::move(state)) {}

private:
    std::shared_ptr<State> m_state;
};

namespace internal {
/// fork + execve of `argv` (absolute program path first) with the environment `environment`
/// ("NAME=value" entries), the given descriptors as standard input, output and error (-1:
/// /dev/null), in a new session. Returns the child's id.
[[nodiscard]] Result<qint64> spawn(const QStringList &argv, const QList<QByteArray> &environment,
                                   int stdinFd, int stdoutFd, int stderrFd);
/// Our environment plus (or replaced by) `overrides` ("NAME=value").
[[nodiscard]] QList<QByteArray> environmentWith(const QList<QByteArray> &overrides);
/// Makes SIGPIPE harmless for this process (once; only when nobody set a handler).
void ignoreBrokenPipes();
/// Waits for the child and returns its status as a shell would ($?).
int waitForExit(qint64 pid);
} // namespace internal

} // namespace purgo::platform
