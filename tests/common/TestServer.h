#pragma once
// An HTTP server on 127.0.0.1 for tests of code that downloads: fixed answers per path, redirects,
// HEAD answers with chosen header fields, and a record of what each request carried.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <chrono>
#include <memory>
#include <optional>

namespace purgo::test {

/// Answers GET with the bytes put under a path (404 for anything else), HEAD with the header
/// fields set for the path (200 without body), and a redirected path with its status and
/// "Location". Counts the requests per path (query not included) and keeps the last request's
/// method, header fields and query. Thread-safe; the answers may change while it runs.
///
///     test::FileServer server;
///     server.put("/feed.xml", bytes, 200, "application/rss+xml");
///     server.redirect("/latest", "/tag/v2.0");
///     reader.read(QUrl(server.url("/feed.xml")));
class FileServer
{
public:
    /// What one request carried.
    struct Request
    {
        QByteArray method;
        QMap<QByteArray, QByteArray> headers; ///< names lower-case
        QList<QPair<QString, QString>> query; ///< decoded, in order
        QString rawQuery;                     ///< as sent, without "?"
    };

    FileServer();
    ~FileServer();
    FileServer(const FileServer &) = delete;
    FileServer &operator=(const FileServer &) = delete;

    void put(const QString &path, const QByteArray &body, int status = 200,
             const QByteArray &contentType = QByteArrayLiteral("application/octet-stream"));
    /// How `putCut` breaks an answer off.
    enum class Cut {
        ShortOfLength,    ///< announces twice the bytes it sends, then closes the connection
        ChunkedWithoutEnd ///< sends the bytes as chunks, then closes without the last chunk
    };
    /// GET of `path` answers 200 with `sent` and then breaks off as `how` says; with
    /// `contentEncoding` ("gzip") that field is sent too, `sent` being part of such a body.
    void putCut(const QString &path, const QByteArray &sent, Cut how, const QByteArray &contentEncoding = {});
    void remove(const QString &path);
    /// Every answer of `path` waits this long first.
    void setDelay(const QString &path, std::chrono::milliseconds delay);
    /// HEAD of `path` answers 200 with these header fields (say "Content-Length" and
    /// "Content-Type") and no body.
    void setHeadFields(const QString &path, const QList<QPair<QByteArray, QByteArray>> &fields);
    /// GET and HEAD of `path` answer `status` with "Location: <location>"; a location starting
    /// with "/" is taken on this server.
    void redirect(const QString &path, const QString &location, int status = 302);

    [[nodiscard]] int requests(const QString &path) const;
    /// Requests of every path together.
    [[nodiscard]] int totalRequests() const;
    /// The last request of `path`, if any.
    [[nodiscard]] std::optional<Request> lastRequest(const QString &path) const;
    /// "http://127.0.0.1:<port><path>".
    [[nodiscard]] QString url(const QString &path) const;
    /// "http://127.0.0.1:<port>".
    [[nodiscard]] QString origin() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace purgo::test
