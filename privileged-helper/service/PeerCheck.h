#pragma once

#include "platform/Error.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <sys/types.h>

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
};

/// Decides whether the process at the other end of a local socket is the authorised client.
/// Checked on connection and again on every request:
/// - the socket's peer credentials (`SO_PEERCRED`);
/// - "/proc/<pid>" held open as a folder while the process is looked at, its start time the same
///   before and after, its owner the peer's uid;
/// - its running executable not deleted, the same file as the recorded client, which root owns,
///   which group and others cannot write, in folders up to "/" that only root can change (a
///   root-owned sticky folder passes), with the recorded SHA-256 (hashed from the running file);
/// - the client's bundle carrying the bundle identifier, signed with the leaf certificate named,
///   its Info.plist and signing record as well guarded as the executable.
class PeerCheck final
{
public:
    PeerCheck() = delete;

    static constexpr int errorCodeRefused = 1;
    /// The peer identity, or why the peer is refused.
    [[nodiscard]] static platform::Result<PeerIdentity> check(int socketDescriptor, const AuthorizedClient &client);
    /// SHA-256 of the file at `path`; empty when it cannot be read.
    [[nodiscard]] static QByteArray sha256OfFile(const QString &path);
};

} // namespace purgo
