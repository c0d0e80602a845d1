#pragma once

#include "platform/Error.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

QT_BEGIN_NAMESPACE
class QLocalServer;
class QLocalSocket;
QT_END_NAMESPACE

namespace purgo::platform {

/// The per-user private folder where the programs of the suite leave message files for each
/// other and listen for "open this file" requests: $XDG_RUNTIME_DIR when it is a private folder
/// of ours, else "~/Library/Caches/TemporaryItems" (made with mode 0700 and checked). Never the
/// shared /tmp itself: a socket whose path there would be too long to bind (a long home folder)
/// goes to "purgo-<uid>" in $TMPDIR or /tmp, a folder of this user alone (made 0700 and checked).
class PrivateMessageFolder final
{
public:
    PrivateMessageFolder() = delete;

    /// The base folder, checked at every call.
    [[nodiscard]] static Result<QString> base();
    /// "<base>/<identifier>": made with mode 0700 when missing and checked (a real folder of
    /// ours without group or other permissions) at every call. An identifier that is empty or
    /// holds "/" or is "." or ".." is refused.
    [[nodiscard]] static Result<QString> folderFor(const QString &bundleIdentifier);
    /// "<base>/<identifier>.open": where the program of that identifier listens; when that path
    /// is too long for a socket, "<short folder>/<16 letters of its digest>.open".
    [[nodiscard]] static Result<QString> socketPathFor(const QString &bundleIdentifier);
};

/// One request to a running program: open a file, open a URL of the program's scheme, or come
/// to the front (a second start without documents).
struct DocumentOpenRequest
{
    enum class Kind { openFile, openURL, activate };
    Kind kind = Kind::openFile;
    /// The path or the URL; empty for `activate`.
    QString value;

    friend bool operator==(const DocumentOpenRequest &, const DocumentOpenRequest &) = default;

    /// The bytes on the wire: a path as UTF-8 (as the channel always carried it), a URL as the
    /// byte 0x01 followed by its UTF-8 text, an activation as the one byte 0x02. Empty for a
    /// request that cannot travel: an empty path or URL, or a path that begins with 0x01 or 0x02.
    [[nodiscard]] static QByteArray encode(const DocumentOpenRequest &request);
    /// The request of `bytes`; none for empty bytes or a URL without text.
    [[nodiscard]] static std::optional<DocumentOpenRequest> decode(const QByteArray &bytes);
};

/// The receiving half of `Workspace::openFile`: listens on "<base>/<identifier>.open" and hands
/// every request a program of the same user sends to the handler, on the thread the server
/// lives on (the GUI thread). Peers of another user are dropped unread (SO_PEERCRED).
///
///     m_server = DocumentOpenServer::listen(ownIdentifier, [this](const QString &path) { open(path); });
class DocumentOpenServer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DocumentOpenServer)

public:
    using Handler = std::function<void(const QString &path)>;
    using RequestHandler = std::function<void(const DocumentOpenRequest &request)>;

    /// A listening server, or the reason it cannot listen (another instance already listens,
    /// the folder is not private).
    /// `handler` hears the paths; URL and activation requests are answered and dropped.
    [[nodiscard]] static Result<std::unique_ptr<DocumentOpenServer>> listen(const QString &bundleIdentifier, Handler handler);
    /// `handler` hears every kind of request.
    [[nodiscard]] static Result<std::unique_ptr<DocumentOpenServer>> listenForRequests(const QString &bundleIdentifier,
                                                                                      RequestHandler handler);
    ~DocumentOpenServer() override;

    [[nodiscard]] QString socketPath() const;

    /// The longest path a request may carry, in bytes.
    static constexpr qint32 MaxPathBytes = 16 * 1024;

    /// The user id of the process at the other end of a connected local socket, or -1.
    [[nodiscard]] static qint64 peerUserId(qintptr socketDescriptor);

    /// How a hand-over went: the listener took the request; none listens (or it is not a process
    /// of this user, or it went away without an answer); or a listener of ours holds the
    /// connection but did not answer in time (it runs: no other copy may start beside it).
    enum class Delivery { taken, noListener, unconfirmed };
    /// Hands `request` to the program listening for `bundleIdentifier`. Blocks for at most
    /// about ten seconds; any thread.
    static Delivery deliver(const QString &bundleIdentifier, const DocumentOpenRequest &request);
    /// `deliver` answered `taken`.
    static bool send(const QString &bundleIdentifier, const DocumentOpenRequest &request);

private:
    DocumentOpenServer(std::unique_ptr<QLocalServer> server, RequestHandler handler);
    void acceptConnections();
    void readRequest(QLocalSocket *socket);

    std::unique_ptr<QLocalServer> m_server;
    RequestHandler m_handler;
};

} // namespace purgo::platform
