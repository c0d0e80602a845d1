#include "platform/CurlTransfer.h"

#include "platform/Dispatch.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QThread>

#include <algorithm>
#include <mutex>
#include <thread>
#include <utility>

namespace purgo::platform::internal {

namespace {

std::mutex trustLock;
QByteArray trustedPem; // guarded by trustLock

bool isSecure(const QUrl &url)
{
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

/// The statuses whose "Location" libcurl follows.
bool isFollowedStatus(int status)
{
    return status >= 300 && status < 400 && status != 304;
}

} // namespace

void runBlocking(const std::function<void()> &work)
{
    BlockingScope waiting;
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread()) {
        work();
        return;
    }
    QEventLoop loop;
    std::thread worker([&] {
        work();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
}

void CurlTransfer::initializeOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void CurlTransfer::setTrustedCertificates(const QString &pemPath)
{
    std::lock_guard lock(trustLock);
    trustedPem = pemPath.isEmpty() ? QByteArray() : QFile::encodeName(pemPath);
}

CurlTransfer::CurlTransfer(const QUrl &url) : m_start(url)
{
    initializeOnce();
    m_easy = curl_easy_init();
}

CurlTransfer::~CurlTransfer()
{
    if (m_easy)
        curl_easy_cleanup(m_easy);
    curl_slist_free_all(m_fields);
}

void CurlTransfer::setRequestFields(const HttpHeaders &fields)
{
    curl_slist_free_all(m_fields);
    m_fields = nullptr;
    for (const auto &[name, value] : fields) {
        // "Name:" removes the field libcurl would add; "Name;" sends it empty.
        const QByteArray line = value.isEmpty() ? name + ':' : name + ": " + value;
        if (curl_slist *more = curl_slist_append(m_fields, line.constData()))
            m_fields = more;
    }
}

void CurlTransfer::fail(Error::PlatformCode code, const QString &what)
{
    if (!m_failure)
        m_failure = std::make_pair(code, what);
}

QUrl CurlTransfer::effectiveUrl() const
{
    char *url = nullptr;
    if (curl_easy_getinfo(m_easy, CURLINFO_EFFECTIVE_URL, &url) != CURLE_OK || !url)
        return m_start;
    return QUrl::fromEncoded(QByteArray(url));
}

std::optional<Error> CurlTransfer::perform(const QString &where)
{
    const QByteArray url = m_start.toEncoded();
    curl_easy_setopt(m_easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(m_easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // From https, libcurl itself follows no redirect but to https; from http the header callback
    // keeps a redirect that reached https there.
    curl_easy_setopt(m_easy, CURLOPT_REDIR_PROTOCOLS_STR, isSecure(m_start) ? "https" : "http,https");
    curl_easy_setopt(m_easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(m_easy, CURLOPT_MAXREDIRS, long(qMax(0, m_rules.maxRedirects)));
    curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
    // No transfer coding but chunks is asked for, and none other taken (see headEnded).
    curl_easy_setopt(m_easy, CURLOPT_TRANSFER_ENCODING, 0L);
    // A proxy's answer to its tunnel is no answer of the target's: its fields never reach the
    // header callback.
    curl_easy_setopt(m_easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(m_easy, CURLOPT_ERRORBUFFER, m_errorText);
    curl_easy_setopt(m_easy, CURLOPT_HEADERFUNCTION, &CurlTransfer::onHeader);
    curl_easy_setopt(m_easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, &CurlTransfer::onBody);
    curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(m_easy, CURLOPT_XFERINFOFUNCTION, &CurlTransfer::onProgress);
    curl_easy_setopt(m_easy, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(m_easy, CURLOPT_NOPROGRESS, 0L);
    if (m_fields)
        curl_easy_setopt(m_easy, CURLOPT_HTTPHEADER, m_fields);
    {
        std::lock_guard lock(trustLock);
        if (!trustedPem.isEmpty()) {
            curl_easy_setopt(m_easy, CURLOPT_CAINFO, trustedPem.constData());
            curl_easy_setopt(m_easy, CURLOPT_CAPATH, nullptr);
        }
    }

    CURLcode code = CURLE_OK;
    {
        BlockingScope waiting;
        code = curl_easy_perform(m_easy);
    }
    if (m_failure)
        return Error::platform(m_failure->first, QStringLiteral("%1: %2").arg(where, m_failure->second));
    const QString said = QString::fromUtf8(m_errorText[0] ? m_errorText : curl_easy_strerror(code)).trimmed();
    switch (code) {
    case CURLE_OK:
        if (m_decoder && !m_decoder->whole())
            return Error::platform(Error::NetworkError, QStringLiteral("%1: the transfer broke off: the compressed body ends early").arg(where));
        return std::nullopt;
    case CURLE_OPERATION_TIMEDOUT:
        return Error::platform(Error::TimedOut, QStringLiteral("%1: no complete answer in time (%2)").arg(where, said));
    case CURLE_TOO_MANY_REDIRECTS:
        return Error::platform(Error::NetworkError, QStringLiteral("%1: too many redirects").arg(where));
    case CURLE_UNSUPPORTED_PROTOCOL:
        return Error::platform(Error::NetworkError, QStringLiteral("%1: refused a redirect to a URL that is not http(s)").arg(where));
    case CURLE_FILESIZE_EXCEEDED:
        return Error::platform(Error::TooLarge, QStringLiteral("%1: %2").arg(where, m_rules.tooLarge));
    case CURLE_ABORTED_BY_CALLBACK:
        return Error::platform(Error::Cancelled, QStringLiteral("%1: cancelled").arg(where));
    default:
        break;
    }
    // After a status the answer broke off (cut short, its framing or coding broken); before one
    // there was none (no connection, no name, a refused certificate).
    if (m_head.status() != 0)
        return Error::platform(Error::NetworkError, QStringLiteral("%1: the transfer broke off: %2").arg(where, said));
    return Error::platform(Error::NetworkError, QStringLiteral("%1: %2").arg(where, said));
}

size_t CurlTransfer::onHeader(char *buffer, size_t size, size_t count, void *self)
{
    auto *transfer = static_cast<CurlTransfer *>(self);
    const size_t length = size * count;
    switch (transfer->m_head.take(QByteArray(buffer, qsizetype(length)))) {
    case AnswerHead::Line::Status:
        // A new answer: an interim one, a redirect's, or the final one.
        transfer->m_redirecting = false;
        transfer->m_bodyBytes = 0;
        transfer->m_decoder.reset();
        transfer->m_contentCodingUndone = false;
        return length;
    case AnswerHead::Line::End:
        return transfer->headEnded() ? length : 0;
    case AnswerHead::Line::Field:
        break;
    }
    return length;
}

bool CurlTransfer::headEnded()
{
    const int status = m_head.status();
    if (status >= 100 && status < 200)
        return true; // an interim answer; the real one follows
    const QByteArray location = headerOf(m_head.fields(), "Location").trimmed();
    if (isFollowedStatus(status) && !location.isEmpty()) {
        if (m_redirects++ >= qMax(0, m_rules.maxRedirects))
            return true; // libcurl refuses it as one too many
        const QUrl here = effectiveUrl();
        const QUrl target = here.resolved(QUrl::fromEncoded(location));
        if (!HttpClient::isWebAddress(target)) {
            fail(Error::NetworkError, QStringLiteral("refused a redirect to a URL that is not http(s)"));
            return false;
        }
        if (isSecure(here) && !isSecure(target)) {
            fail(Error::NetworkError, QStringLiteral("refused a redirect from https to http"));
            return false;
        }
        if (m_rules.hopAllowed && !m_rules.hopAllowed(target)) {
            fail(Error::NetworkError, m_rules.refusedHop);
            return false;
        }
        m_redirecting = true;
        return true;
    }
    const bool carriesBody = !m_rules.noBody && status != 204 && status != 304;
    // HTTP/2 and 3 frame every body themselves.
    if (carriesBody && !m_head.chunked() && !m_head.sized() && m_head.version().startsWith("HTTP/1") && isSecure(effectiveUrl())) {
        fail(Error::NetworkError, QStringLiteral("the transfer broke off: an answer over https framed only by the close of its "
                                                 "connection may have been cut anywhere"));
        return false;
    }
    const std::optional<qint64> announced = m_head.contentLength();
    // Lengths that disagree leave the body's end to whoever reads the answer (libcurl takes the
    // last): no length is known, and the answer is none.
    if (carriesBody && m_head.sized() && !m_head.chunked() && !announced) {
        fail(Error::NetworkError, QStringLiteral("the transfer broke off: the answer's length is not one number"));
        return false;
    }
    if (carriesBody && m_rules.maxBodyBytes >= 0 && announced && *announced > m_rules.maxBodyBytes) {
        fail(Error::TooLarge, m_rules.tooLarge);
        return false;
    }
    if (!carriesBody)
        return !m_headCheck || m_headCheck();
    // Chunks, once and last, are the only transfer coding taken. libcurl undoes any other it
    // knows whether asked for or not, and takes a compressed stream that ends early, even inside
    // whole chunks, for a whole one: such a body could be any part of what was sent.
    const QList<QByteArray> layers = m_head.transferCodings();
    if (!layers.isEmpty() && layers != QList<QByteArray>{"chunked"}) {
        fail(Error::NetworkError, QStringLiteral("the transfer broke off: a transfer coding other than chunks (%1)")
                                      .arg(QString::fromLatin1(layers.join(", "))));
        return false;
    }
    // A content coding this client did not offer, or cannot undo, leaves the body as sent.
    const QList<QByteArray> content = m_head.contentCodings();
    if (m_rules.undoContentCoding && !content.isEmpty() && BodyDecoder::canUndo(content)) {
        m_decoder = std::make_unique<BodyDecoder>(content);
        m_contentCodingUndone = true;
    }
    return !m_headCheck || m_headCheck();
}

bool CurlTransfer::deliver(const char *data, size_t size)
{
    m_bodyBytes += qint64(size);
    if (m_rules.maxBodyBytes >= 0 && m_bodyBytes > m_rules.maxBodyBytes) {
        fail(Error::TooLarge, m_rules.tooLarge);
        return false;
    }
    return !m_sink || m_sink(data, size);
}

size_t CurlTransfer::onBody(char *data, size_t size, size_t count, void *self)
{
    auto *transfer = static_cast<CurlTransfer *>(self);
    const size_t length = size * count;
    if (transfer->m_redirecting)
        return length; // a redirect's body is never kept
    if (!transfer->m_decoder)
        return transfer->deliver(data, length) ? length : 0;
    // What is unpacked counts against the cap, so that a small body cannot unpack without end.
    if (transfer->m_decoder->feed(data, length, [transfer](const char *made, size_t madeLength) { return transfer->deliver(made, madeLength); }))
        return length;
    if (!transfer->m_decoder->problem().isEmpty())
        transfer->fail(Error::NetworkError, QStringLiteral("the transfer broke off: %1").arg(transfer->m_decoder->problem()));
    return 0;
}

int CurlTransfer::onProgress(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto *transfer = static_cast<CurlTransfer *>(self);
    if (transfer->m_poll && !transfer->m_poll())
        return 1;
    return 0;
}

} // namespace purgo::platform::internal
