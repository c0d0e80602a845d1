#pragma once

#include "platform/Error.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

QT_BEGIN_NAMESPACE
class QObject;
QT_END_NAMESPACE

namespace purgo::platform {

/// Header name and value pairs in order; names compare without regard to case.
using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

/// One field of a multipart/form-data body. With an empty `fileName` it is a plain field;
/// otherwise a file with that name, its bytes in `data` or, when `filePath` is set, read from disk.
struct HttpFormPart
{
    QString name;
    QByteArray data;
    QString fileName;
    QString filePath;
    QByteArray contentType; ///< for files; "application/octet-stream" when empty
};

struct HttpRequest
{
    QUrl url;
    QByteArray method = "GET"; ///< "GET", "POST", "HEAD", "PUT", "DELETE"
    HttpHeaders headers;
    /// A raw body and its type. Ignored when `formParts` is not empty (multipart/form-data).
    QByteArray body;
    QByteArray contentType;
    QList<HttpFormPart> formParts;

    /// The whole transfer, redirects included, must end within this time (TimedOut).
    std::chrono::milliseconds timeout{60000};
    /// Largest accepted body (TooLarge); negative: no limit.
    qint64 maxBodyBytes = 64ll * 1024 * 1024;
    /// Redirects followed; more fail with NetworkError. A redirect from https to http always fails.
    int maxRedirects = 5;
};

struct HttpResponse
{
    int statusCode = 0;
    HttpHeaders headers;
    QByteArray body;
    QUrl finalUrl;

    /// The first value of header `name` (case-insensitive); empty when absent.
    [[nodiscard]] QByteArray header(const QByteArray &name) const;
    [[nodiscard]] bool isSuccess() const { return statusCode >= 200 && statusCode < 300; }
};

/// A download of one file to disk (`HttpClient::download`).
struct HttpDownload
{
    QUrl url;
    /// Fails when no data arrives for this long (TimedOut).
    std::chrono::milliseconds idleTimeout{60000};
    /// Largest accepted file (TooLarge).
    qint64 maxBytes = 8ll * 1024 * 1024 * 1024;
    /// Test switch: plain http to 127.0.0.1 is accepted too.
    bool allowLoopbackHttp = false;
    /// Bytes received and the expected total (-1 when the server sends no length); called on the
    /// downloading thread.
    std::function<void(qint64 received, qint64 expected)> progress;
    /// Set to stop the download (Cancelled).
    std::shared_ptr<std::atomic_bool> cancel;
    /// The digests computed while writing; one left off stays empty in the result. Each costs a
    /// thread and, for SHA-512, more time than a fast download takes, so ask only for those used.
    bool sha256 = true;
    bool sha512 = true;
};

/// A finished download: the file lies alone in a fresh private folder that the caller owns.
struct HttpDownloadResult
{
    QString folder;   ///< made for this download with TempDir::createFolder
    QString filePath; ///< "<folder>/download"
    qint64 size = 0;
    int statusCode = 0;
    QUrl finalUrl;
    /// The raw "Content-Disposition" header, empty when absent.
    QByteArray contentDisposition;
    QByteArray sha256; ///< of the bytes written, computed while writing; empty when not asked for
    QByteArray sha512; ///< likewise
};

/// HTTP(S), every request of the programs: feeds, pages, downloads and form uploads, over
/// libcurl (HTTP/1.1 and HTTP/2, IPv6 with a fallback to IPv4, the proxies the environment names
/// in `http_proxy`, `https_proxy` and `no_proxy`).
///
/// The blocking calls may be made from any thread; each transfer runs with libcurl's easy
/// interface on the calling thread, or, called on the application's thread, on a worker thread
/// of its own while a nested event loop runs (so prefer `sendAsync` there). Any complete answer
/// is a response, whatever its status, 404 included; an Error (Error::PlatformDomain) is returned
/// when there is none: NetworkError (no connection, a certificate that does not verify for the
/// host asked for, too many redirects, a refused redirect, and a transfer that broke off after
/// its status: the connection closed before the announced length or the last chunk, a body that
/// could not be decompressed, lengths that disagree, a transfer coding other than chunks, or an
/// answer over https framed only by the close of its connection, which a cut without TLS's
/// closure alert cannot be told from), TimedOut, TooLarge
/// (the body counted as it arrives, after its content coding is undone), InvalidData (not an
/// http(s) URL, an unreadable form file, a header field with a line break). A redirect from
/// https never leads to http.
///
///     HttpRequest request{QUrl("https://example.org/feed.yml")};
///     request.timeout = std::chrono::seconds(20);
///     const Result<HttpResponse> r = HttpClient::send(request);
class HttpClient final
{
public:
    HttpClient() = delete;

    /// Sets up the HTTP library's global state, once in the process; each program calls it at
    /// start, before its threads (a transfer makes sure of it too).
    static void initialize();

    /// Tests: trusts only the roots in the PEM file `pemPath` from now on; empty: the system's.
    static void setTrustedCertificatesForTesting(const QString &pemPath);

    [[nodiscard]] static Result<HttpResponse> send(const HttpRequest &request);

    [[nodiscard]] static Result<HttpResponse> get(const QUrl &url, const HttpHeaders &headers = {});
    [[nodiscard]] static Result<HttpResponse> post(const QUrl &url, const QByteArray &body,
                                                   const QByteArray &contentType,
                                                   const HttpHeaders &headers = {});
    [[nodiscard]] static Result<HttpResponse> postMultipart(const QUrl &url,
                                                            const QList<HttpFormPart> &parts,
                                                            const HttpHeaders &headers = {});

    /// Streams the body of a GET into a new private folder (see HttpDownloadResult), hashing as
    /// it writes. Blocking, like `send`. Only https (and the test switch's loopback http) is
    /// fetched, also after redirects; a final status outside 2xx fails (NetworkError) and leaves
    /// no file. Every failure removes the folder.
    [[nodiscard]] static Result<HttpDownloadResult> download(const HttpDownload &request);

    /// True for an absolute http or https address with a host: the one test of a web address,
    /// whatever asks it (what `send` fetches, addresses found in texts and settings).
    [[nodiscard]] static bool isWebAddress(const QUrl &url);

    /// True for an absolute https address with a host; with `allowLoopbackHttp` (a test switch)
    /// also for plain http to 127.0.0.1. What the updaters of downloaded data fetch.
    [[nodiscard]] static bool isSecureOrTestLoopback(const QUrl &url, bool allowLoopbackHttp);

    /// Sends on a thread of its own and calls `done` on the thread of `context` (the main thread
    /// when `context` is null; the worker thread when there is no application object). Nothing
    /// is called when `context` is destroyed first.
    static void sendAsync(const HttpRequest &request, QObject *context,
                          std::function<void(const Result<HttpResponse> &)> done);
};

} // namespace purgo::platform
