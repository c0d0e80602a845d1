#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>
#include <variant>

namespace purgo {

/// The helper version this program expects and the helper answers.
struct PGUpdateHelperVersion
{
    PGUpdateHelperVersion() = delete;
    static inline const QString version = QStringLiteral("3.5");
};

/// The protocol between the main application and its privileged helper over the helper's local
/// socket: frames of a 4-byte big-endian length (at most 64 KiB) and JSON. A request is
/// {"id", "selector", "arguments"}; each is answered by {"id", "reply": [...]} in request order
/// (`stop` has no reply). An unknown selector, a wrong argument type or a bad frame closes the
/// connection.
namespace UpdaterXPCProtocol {

inline const QString serviceName = QStringLiteral("com.quillory.PGUpdaterHelper");
/// The helper's socket for the tree whose physical root is `root`: each tree has its own
/// helper. On a real system ("/") it is "/run/com.quillory.PGUpdaterHelper/socket", in a tree
/// "<root>/private/var/run/com.quillory.PGUpdaterHelper/socket".
[[nodiscard]] inline QString socketPathUnder(const QString &root)
{
    const QString base = root == QLatin1String("/") ? QStringLiteral("/run") : root + QStringLiteral("/private/var/run");
    return base + QStringLiteral("/com.quillory.PGUpdaterHelper/socket");
}
inline const QString errorDomain = QStringLiteral("UpdaterXPCService");
enum ErrorCode {
    unsupportedExtension = 104, ///< "unsupported extension: " + the extension
    installerFailed = 105,      ///< "installer exited with code N: " + its error output
    requestRefused = 106,       ///< "request refused: " + why
    stopped = 107,              ///< "stopped"
};
constexpr int maxFrameBytes = 64 * 1024;

inline const QString getVersionSelector = QStringLiteral("getVersionWithReply:");
inline const QString installSelector =
    QStringLiteral("installAppWithOldAppURL:updateFileURL:downloadedReceiptURL:username:homeDirectory:withReply:");
inline const QString stopSelector = QStringLiteral("stop");

/// An error as it crosses the socket.
struct WireError
{
    QString domain;
    int code = 0;
    QString message;
    friend bool operator==(const WireError &, const WireError &) = default;
};

struct GetVersion
{
    friend bool operator==(const GetVersion &, const GetVersion &) = default;
};
struct Install
{
    QString oldAppPath;    ///< sent as a file URL
    QString updateFilePath;
    std::optional<QString> receiptPath;
    QString username;
    QString homeDirectory;
    friend bool operator==(const Install &, const Install &) = default;
};
struct Stop
{
    friend bool operator==(const Stop &, const Stop &) = default;
};

struct Request
{
    qint64 id = 0;
    std::variant<GetVersion, Install, Stop> call;
    friend bool operator==(const Request &, const Request &) = default;
};

/// A reply: the version text, or the install outcome.
struct Reply
{
    qint64 id = 0;
    std::optional<QString> version;
    bool success = false;
    std::optional<WireError> error;
    friend bool operator==(const Reply &, const Reply &) = default;
};

/// A length-prefixed frame around `payload`.
[[nodiscard]] QByteArray frame(const QByteArray &payload);
[[nodiscard]] QByteArray encode(const Request &request);
[[nodiscard]] QByteArray encodeVersionReply(qint64 id, const QString &version);
[[nodiscard]] QByteArray encodeInstallReply(qint64 id, bool success, const std::optional<WireError> &error);

/// The request in a payload; nothing when it is not one (the connection is then closed).
[[nodiscard]] std::optional<Request> decodeRequest(const QByteArray &payload);
/// The reply in a payload; nothing when it is not one.
[[nodiscard]] std::optional<Reply> decodeReply(const QByteArray &payload);

/// Cuts a byte stream into frame payloads.
class FrameReader final
{
public:
    void append(const QByteArray &bytes) { m_buffer += bytes; }
    /// The next whole payload, if one has arrived. Sets `invalid` on a length over the limit.
    [[nodiscard]] std::optional<QByteArray> next(bool *invalid);

private:
    QByteArray m_buffer;
};

} // namespace UpdaterXPCProtocol

} // namespace purgo
