#pragma once

#include "platform/Error.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <sys/types.h>

#include <optional>

namespace purgo {

/// The one client the helper serves, as recorded when the helper was installed.
struct AuthorizedClient
{
    /// The client's executable, an absolute path without links.
    QString executablePath;
    /// SHA-256 of that executable at installation.
    QByteArray sha256;
    QString bundleIdentifier = QStringLiteral("com.quillory.Purgo-Tri");
    QString leafCertificate = QStringLiteral("Developer ID Application: Quillory LLC (W4R9HX2LQC)");

    /// The record's file name beside the helper: a property list with "ExecutablePath" and
    /// "SHA256" (hex), written when the helper is installed.
    static inline const QString recordFileName = QStringLiteral("com.quillory.PGUpdaterHelper.client.plist");
    /// The client recorded at `path`, a file only root can change; else why not.
    [[nodiscard]] static platform::Result<AuthorizedClient> readRecord(const QString &path);
    /// The record's property-list dictionary for `executablePath` as it is now.
    [[nodiscard]] static QVariantMap recordFor(const QString &executablePath);
};

/// Who is at the other end of a checked connection.
struct PeerIdentity
{
    uid_t uid = 0;
    gid_t gid = 0;
    pid_t pid = 0;
    /// When the process started (field 22 of "/proc/<pid>/stat"), as the check found it: a
    /// process that gets the same pid later has another.
    QByteArray startTime;
};

/// Decides whether the process at the other end of a local socket is the authorised client.
/// Checked on connection and again on every request:
/// - the socket's peer credentials (`SO_PEERCRED`);
/// - the process in the helper's own user and pid namespaces: a process in namespaces of its
///   own (any user may make them) is refused, whatever it names;
/// - "/proc/<pid>" held open as a folder while the process is looked at, its start time the same
///   before and after, its owner the peer's uid;
/// - its running executable not deleted, the same file as the recorded client, which root owns,
///   which group and others cannot write, in folders up to "/" that only root can change (a
///   root-owned sticky folder passes), with the recorded SHA-256 (hashed from the running file,
///   once for each device, inode, size and change time it has);
/// - the client's bundle carrying the bundle identifier, signed with the leaf certificate named,
///   its Info.plist and signing record as well guarded as the executable;
/// - nothing but that program's own code in the process: no tracer ("TracerPid" 0), none of
///   LD_PRELOAD, LD_LIBRARY_PATH or LD_AUDIT in its initial environment, every executable
///   mapping a file only root can change (the same file as at its path) or the kernel's own
///   ("[vdso]", "[vsyscall]"), never anonymous memory or a file that is gone.
class PeerCheck final
{
public:
    PeerCheck() = delete;

    static constexpr int errorCodeRefused = 1;
    /// The peer identity, or why the peer is refused.
    [[nodiscard]] static platform::Result<PeerIdentity> check(int socketDescriptor, const AuthorizedClient &client);
    /// SHA-256 of the file at `path`; empty when it cannot be read.
    [[nodiscard]] static QByteArray sha256OfFile(const QString &path);
    /// When the process `pid` started, as `PeerIdentity::startTime`; nothing when it has gone.
    [[nodiscard]] static std::optional<QByteArray> startTimeOf(pid_t pid);
    /// The start time (field 22) in the text of "/proc/<pid>/stat", whose command name (field 2,
    /// in parentheses) the process chose and may hold anything, ")" and spaces included; nothing
    /// when the text is not one.
    [[nodiscard]] static std::optional<QByteArray> startTimeInStat(const QByteArray &stat);

    /// One executable mapping of a process, as its "maps" file states it.
    struct CodeMapping
    {
        uint major = 0;
        uint minor = 0;
        quint64 inode = 0;
        QString path;         ///< the mapped file ("[vdso]" and the like for the kernel's own)
        bool anonymous = false; ///< no file: generated or injected code
        bool kernel = false;    ///< "[vdso]" or "[vsyscall]"
        bool deleted = false;   ///< the file is gone, or no path names it
    };
    /// The executable mappings in the text of "/proc/<pid>/maps"; nothing when it is not one.
    [[nodiscard]] static std::optional<QList<CodeMapping>> executableMappings(const QByteArray &maps);
    /// "TracerPid" in the text of "/proc/<pid>/status"; nothing when it is missing or no number.
    [[nodiscard]] static std::optional<qint64> tracerPid(const QByteArray &status);
    /// The first of LD_PRELOAD, LD_LIBRARY_PATH and LD_AUDIT set in the text of
    /// "/proc/<pid>/environ" (entries ending in a zero byte).
    [[nodiscard]] static std::optional<QString> loaderVariableIn(const QByteArray &environment);
};

} // namespace purgo
