#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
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
///
/// An install that hands over the downloaded archive itself sends the archive's open descriptor
/// beside its frame (SCM_RIGHTS, with the frame's first bytes, `sendFrame`); every other frame
/// comes without one.
///
/// Every connection begins with the helper's challenge: once the helper has checked the process
/// at the other end, it throws away whatever that connection carried so far and sends
/// {"challenge": hex of `challengeBytes` random bytes}; the client's first frame is
/// {"answer": the same hex}, and only what follows it is served. Bytes written before the check
/// (by whatever program the process ran then) never count.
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
/// Random bytes in the helper's challenge.
constexpr int challengeBytes = 32;

inline const QString getVersionSelector = QStringLiteral("getVersionWithReply:");
inline const QString installSelector =
    QStringLiteral("installAppWithOldAppURL:updateFileURL:downloadedReceiptURL:username:homeDirectory:withReply:");
/// The same install with the downloaded archive: its file URL names it (its name says how it is
/// unpacked; root never opens it by that path), its bytes come as the descriptor beside the frame,
/// and the signatures its feed gave (EdDSA, DSA; base64 or null) travel in the frame.
inline const QString installArchiveSelector = QStringLiteral(
    "installAppWithOldAppURL:updateArchiveURL:edSignature:dsaSignature:username:homeDirectory:withReply:");
inline const QString stopSelector = QStringLiteral("stop");
/// The longest signature text a request may carry.
constexpr int maxSignatureBytes = 4096;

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
/// The signatures an update archive's feed gave for it, base64 as the feed wrote them; empty when
/// it gave none.
struct ArchiveSignatures
{
    QByteArray edSignature;
    QByteArray dsaSignature;
    friend bool operator==(const ArchiveSignatures &, const ArchiveSignatures &) = default;
};

/// A descriptor received beside a frame; closed when the last holder lets it go.
class ReceivedDescriptor final
{
public:
    explicit ReceivedDescriptor(int fd) : m_fd(fd) {}
    ~ReceivedDescriptor();
    ReceivedDescriptor(const ReceivedDescriptor &) = delete;
    ReceivedDescriptor &operator=(const ReceivedDescriptor &) = delete;
    [[nodiscard]] int fd() const { return m_fd; }

private:
    int m_fd;
};

struct Install
{
    QString oldAppPath;    ///< sent as a file URL
    QString updateFilePath; ///< with `archive`: the archive as the client knows it, for its name only
    std::optional<QString> receiptPath; ///< never with `archive`
    QString username;
    QString homeDirectory;
    /// Set for the install that hands over the downloaded archive (`installArchiveSelector`).
    std::optional<ArchiveSignatures> archive;
    /// With `archive`, on the receiving side: the descriptor that came beside the frame. Not part
    /// of the frame; the sender passes it to `sendFrame`.
    std::shared_ptr<const ReceivedDescriptor> archiveFile;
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

/// The helper's challenge frame around `nonce`, and the client's answer frame.
[[nodiscard]] QByteArray encodeChallenge(const QByteArray &nonce);
[[nodiscard]] QByteArray encodeChallengeAnswer(const QByteArray &nonce);
/// The nonce of a challenge payload, or of an answer payload; nothing when it is not one.
[[nodiscard]] std::optional<QByteArray> decodeChallenge(const QByteArray &payload);
[[nodiscard]] std::optional<QByteArray> decodeChallengeAnswer(const QByteArray &payload);

/// The request in a payload; nothing when it is not one (the connection is then closed).
[[nodiscard]] std::optional<Request> decodeRequest(const QByteArray &payload);
/// The reply in a payload; nothing when it is not one.
[[nodiscard]] std::optional<Reply> decodeReply(const QByteArray &payload);

/// Writes all of `bytes` (whole frames) to the stream socket `socket`, with `descriptor` beside the
/// first of them when it is not -1. False when the peer has gone or the socket fails.
[[nodiscard]] bool sendFrame(int socket, const QByteArray &bytes, int descriptor = -1);

class FrameReader;
/// The client's side of the challenge on the connected stream socket `socket`: waits up to
/// `timeoutMs` for the helper's challenge (read through `reader`, which keeps what came after
/// it) and sends its answer. False when none came in time, something else came first, or the
/// socket failed.
[[nodiscard]] bool answerChallenge(int socket, int timeoutMs, FrameReader &reader);

/// Cuts a byte stream into frame payloads, and hands each payload the descriptors that came beside
/// it: a descriptor belongs to the frame that holds the last byte received with it (the kernel
/// ends a read with the bytes a descriptor was sent with, and the sender sends it with a frame's
/// first bytes).
class FrameReader final
{
public:
    using Descriptors = QList<std::shared_ptr<const ReceivedDescriptor>>;

    void append(const QByteArray &bytes) { m_buffer += bytes; }
    /// Bytes that came in one read together with `descriptors`.
    void append(const QByteArray &bytes, const Descriptors &descriptors);
    /// The next whole payload, if one has arrived. Sets `invalid` on a length over the limit.
    [[nodiscard]] std::optional<QByteArray> next(bool *invalid);
    /// The descriptors that came beside the payload `next` gave last.
    [[nodiscard]] const Descriptors &descriptors() const { return m_taken; }
    /// How many descriptors wait for frames not yet whole.
    [[nodiscard]] qsizetype pendingDescriptors() const { return m_pending.size(); }

private:
    struct Pending
    {
        qint64 at = 0; ///< the stream offset of the last byte that came with it
        std::shared_ptr<const ReceivedDescriptor> descriptor;
    };
    QByteArray m_buffer;
    qint64 m_offset = 0; ///< the stream offset of the buffer's first byte
    QList<Pending> m_pending;
    Descriptors m_taken;
};

} // namespace UpdaterXPCProtocol

} // namespace purgo
