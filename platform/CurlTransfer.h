#pragma once

#include "platform/HttpAnswer.h"
#include "platform/HttpClient.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <curl/curl.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace purgo::platform::internal {

/// Runs `work` on the calling thread, or, on the application's thread, on a worker thread while
/// a nested event loop (without user input) runs meanwhile; marks the wait for the dispatch pool.
void runBlocking(const std::function<void()> &work);

/// One transfer over libcurl's easy interface, with its redirects, run on the calling thread.
/// It keeps the rules libcurl does not keep by itself:
/// - an answer over https that is framed only by the close of its connection (HTTP/1, neither
///   a Content-Length nor chunked) is refused as its fields arrive: with OpenSSL, libcurl takes
///   a connection closed without TLS's closure alert, which anyone on the way can cut, for the
///   end of the body;
/// - the body's content codings are undone here, as the bytes arrive, and the bytes undone are
///   counted against the cap (libcurl's own size limit looks only at a length announced, and its
///   own decoding takes a compressed stream that ends early for a whole one): a stream cut short
///   or damaged breaks the transfer off; for the same reason an answer with a transfer coding
///   other than chunks, which libcurl would undo itself, is refused;
/// - an answer whose Content-Length fields disagree is refused (libcurl takes the last);
/// - a redirect from https never leads to http, whatever address the transfer started from, nor
///   to anything but http(s);
/// - the body of a redirect that is followed is never handed over.
/// Proxies come from the environment as libcurl reads it (`http_proxy`, `https_proxy`,
/// `no_proxy`); the server's certificate is verified for the host asked for against the
/// system's roots.
class CurlTransfer final
{
public:
    struct Rules
    {
        bool noBody = false;      ///< the answer to a HEAD request, which carries no body
        /// The content codings offered (gzip, deflate) are undone; else the body stays as sent.
        bool undoContentCoding = false;
        qint64 maxBodyBytes = -1; ///< negative: no limit
        QString tooLarge;         ///< what a body over the cap is said to be
        int maxRedirects = 5;
        /// A redirect's target must also pass this, when set; `refusedHop` says why not.
        std::function<bool(const QUrl &)> hopAllowed;
        QString refusedHop;
    };

    /// `curl_global_init`, once in the process; the programs call it at start, and every
    /// transfer makes sure of it.
    static void initializeOnce();
    /// Tests: the PEM file of the only roots trusted from now on; empty: the system's again.
    static void setTrustedCertificates(const QString &pemPath);

    explicit CurlTransfer(const QUrl &url);
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer &) = delete;
    CurlTransfer &operator=(const CurlTransfer &) = delete;

    [[nodiscard]] bool ready() const { return m_easy != nullptr; }
    /// For the options of the request itself (method, body, codings, time limit).
    [[nodiscard]] CURL *handle() const { return m_easy; }

    void setRules(Rules rules) { m_rules = std::move(rules); }
    /// The request's own fields, in order; a field with an empty value removes libcurl's own.
    void setRequestFields(const HttpHeaders &fields);
    /// Takes the final answer's body as it arrives; false stops the transfer (after `fail`).
    void setSink(std::function<bool(const char *data, size_t size)> sink) { m_sink = std::move(sink); }
    /// Looks at the final answer once its fields are read; false stops it (after `fail`).
    void setHeadCheck(std::function<bool()> check) { m_headCheck = std::move(check); }
    /// Asked often while the transfer runs, also while nothing arrives; false stops it (after
    /// `fail`).
    void setPoll(std::function<bool()> poll) { m_poll = std::move(poll); }
    /// Says why the transfer is being stopped.
    void fail(Error::PlatformCode code, const QString &what);

    /// Runs the transfer: nothing when it ended with a whole answer (any status), else the error,
    /// its message beginning with `where`.
    [[nodiscard]] std::optional<Error> perform(const QString &where);

    [[nodiscard]] int statusCode() const { return m_head.status(); }
    /// The final answer's fields, in order.
    [[nodiscard]] const HttpHeaders &headers() const { return m_head.fields(); }
    [[nodiscard]] QUrl effectiveUrl() const;
    /// True when the final answer's content coding was undone (its body is no longer as sent).
    [[nodiscard]] bool contentCodingUndone() const { return m_contentCodingUndone; }

private:
    static size_t onHeader(char *buffer, size_t size, size_t count, void *self);
    static size_t onBody(char *data, size_t size, size_t count, void *self);
    static int onProgress(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    bool headEnded();
    /// Counts the bytes of the body as returned against the cap, then hands them to the sink.
    bool deliver(const char *data, size_t size);

    CURL *m_easy = nullptr;
    curl_slist *m_fields = nullptr;
    QUrl m_start;
    Rules m_rules;
    std::function<bool(const char *, size_t)> m_sink;
    std::function<bool()> m_headCheck;
    std::function<bool()> m_poll;
    std::optional<std::pair<Error::PlatformCode, QString>> m_failure;
    AnswerHead m_head;
    bool m_redirecting = false; ///< the current answer is a redirect libcurl follows
    int m_redirects = 0;
    qint64 m_bodyBytes = 0;
    /// The final answer's content codings, when they are undone.
    std::unique_ptr<BodyDecoder> m_decoder;
    bool m_contentCodingUndone = false;
    char m_errorText[CURL_ERROR_SIZE] = {};
};

} // namespace purgo::platform::internal
