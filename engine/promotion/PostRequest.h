#pragma once

#include "platform/Error.h"
#include "platform/HttpClient.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// One multipart/form-data POST whose body is written to a file first.
///
/// The body file is made in the process's private temporary folder (`TempDir`, a fresh random
/// name, O_EXCL) and removed after the answer, at the next generation, by
/// `removeFileWithHTTPBody` or with the request. Only HTTPS is sent (plain http to 127.0.0.1
/// only behind the tests' switch).
///
///     auto request = PostRequest::make(url);
///     request->addVariableWithName(QStringLiteral("data"), json);
///     const int status = request->performRequestAndWait();
class PostRequest final : public std::enable_shared_from_this<PostRequest>
{
    struct Private {};

public:
    static constexpr qint64 searchChunkSize = 4194304;
    static constexpr int boundaryLength = 40;
    static inline const QByteArray boundaryAlphabet = QByteArrayLiteral("abcdefghijklmnopqrstuvwxyz-0123456789");

    PostRequest(Private, std::optional<QUrl> url);
    ~PostRequest();
    PostRequest(const PostRequest &) = delete;
    PostRequest &operator=(const PostRequest &) = delete;

    /// `initWithURL:`; without a URL nothing is ever sent.
    [[nodiscard]] static std::shared_ptr<PostRequest> make(std::optional<QUrl> url = std::nullopt);

    /// A string (as UTF-8) or bytes; any other value, an empty name, or a name that could break
    /// out of its header line (a double quote, CR or LF) is ignored. A second value for a name
    /// replaces the first in place.
    void addVariableWithName(const QString &name, const QVariant &value);
    [[nodiscard]] const QList<QPair<QString, QByteArray>> &variables() const { return m_variables; }
    [[nodiscard]] double timeout() const { return m_timeout; }

    /// Generates and sends the request on the calling thread and waits for the answer: the HTTP
    /// status, 0 when there was none or nothing was sent. For serial queues of their own.
    [[nodiscard]] int performRequestAndWait();
    /// The request, its body written to a new file; nothing without a URL or when the file
    /// cannot be written.
    [[nodiscard]] std::optional<platform::HttpRequest> generateRequest();
    void removeFileWithHTTPBody();
    [[nodiscard]] std::optional<QString> httpBodyFilePath() const;

    /// A boundary that does not occur in the body.
    [[nodiscard]] QByteArray generateUniqueBoundaryForCurrentRequest();
    /// The path of a new file holding the body with `boundary`; nothing on failure.
    [[nodiscard]] std::optional<QString> generateFileWithPostHTTPBodyWithBoundary(const QByteArray &boundary) const;
    /// 40 characters drawn from `boundaryAlphabet`.
    [[nodiscard]] static QByteArray generateRandomBoundary();
    /// Whether the file holds `data`, read in chunks of 4 MiB that overlap by twice its length.
    [[nodiscard]] static bool isFileContainsData(const QString &path, const QByteArray &data);
    /// The body for `variables` with `boundary`.
    [[nodiscard]] static QByteArray bodyFor(const QList<QPair<QString, QByteArray>> &variables, const QByteArray &boundary);
    [[nodiscard]] static qint64 getSizeOfFile(const QString &path);

    /// Where the requests may go: https, or (tests) plain http to 127.0.0.1.
    [[nodiscard]] static bool isAllowedUrl(const QUrl &url);
    static void setAllowLoopbackHttpForTesting(bool allow);
    /// Replaces the random draw of a boundary (tests); empty restores it.
    static void setBoundaryGeneratorForTesting(std::function<QByteArray()> generator);

private:
    const std::optional<QUrl> m_url;
    QList<QPair<QString, QByteArray>> m_variables;
    const double m_timeout = 60;
    mutable QMutex m_mutex;
    std::optional<QString> m_httpBodyFilePath; // guarded by m_mutex
};

} // namespace purgo
