/*
 * Carries out http and https requests through libcurl, either blocking or in the background. get,
 * post and postMultipart only fill in an HttpRequest; send checks the address and the fields and
 * then runs sendNow through runBlocking. sendNow sets the rules, fields and body on a
 * CurlTransfer, performs it and gathers the answer, or returns the first error. sendAsync calls
 * the same send on a detached thread and posts the result through a ContextRelay, so both ways
 * share the same checks and defaults.
 */
#include "platform/HttpClient.h"

#include "platform/ContextRelay.h"
#include "platform/Dispatch.h"
#include "platform/CurlTransfer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QThread>

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <thread>

namespace purgo::platform {

QByteArray HttpResponse::header(const QByteArray &name) const
{
    return internal::headerOf(headers, name);
}

namespace {

/// What the server is told the user reads, for pages of release notes and ratings.
QByteArray acceptLanguage()
{
    // Qt writes the locale as "de_DE" where the header wants "de-DE"; the result is then
    // "de-DE,en,*". An English locale such as "en-GB" gives "en-GB,*", without a second "en".
    const QString system = QLocale::system().name().replace(QLatin1Char('_'), QLatin1Char('-'));
    if (system.isEmpty() || system == QLatin1String("C"))
        return "en,*";
    if (system.startsWith(QLatin1String("en-")))
        return system.toLatin1() + ",*";
    return system.toLatin1() + ",en,*";
}

// A field with an empty value counts as present, which `headerOf` could not tell from an absent
// one.
bool hasField(const HttpHeaders &headers, const char *name)
{
    return std::any_of(headers.cbegin(), headers.cend(), [name](const QPair<QByteArray, QByteArray> &field) {
        return field.first.compare(name, Qt::CaseInsensitive) == 0;
    });
}

/// Frees a form built for one request.
struct MimeDeleter
{
    void operator()(curl_mime *mime) const { curl_mime_free(mime); }
};
using Mime = std::unique_ptr<curl_mime, MimeDeleter>;

/// The multipart/form-data body; every file part's file is opened here first, so that one that
/// cannot be read fails before anything is sent.
Result<Mime> buildForm(CURL *easy, const QList<HttpFormPart> &parts)
{
    Mime mime(curl_mime_init(easy));
    if (!mime)
        return Error::platform(Error::IoError, QStringLiteral("cannot build a form"));
    for (const HttpFormPart &p : parts) {
        curl_mimepart *part = curl_mime_addpart(mime.get());
        curl_mime_name(part, p.name.toUtf8().constData());
        if (!p.filePath.isEmpty()) {
            // Opened only as a test and closed again at the end of this block; libcurl reads the
            // file by its name while sending, so its content is not loaded into memory here.
            QFile file(p.filePath);
            if (!file.open(QIODevice::ReadOnly))
                return Error::platform(Error::InvalidData, QStringLiteral("cannot read %1: %2").arg(p.filePath, file.errorString()));
            curl_mime_filedata(part, QFile::encodeName(p.filePath).constData());
        } else {
            // The explicit size lets the data contain zero bytes; libcurl keeps its own copy.
            curl_mime_data(part, p.data.constData(), size_t(p.data.size()));
        }
        // This has to come after the data is set: curl_mime_filedata also sets the sent file name
        // to the local file's base name, which is replaced here by `fileName` or removed, so that
        // the server sees a plain field.
        if (!p.fileName.isEmpty()) {
            curl_mime_filename(part, p.fileName.toUtf8().constData());
            curl_mime_type(part, p.contentType.isEmpty() ? "application/octet-stream" : p.contentType.constData());
        } else if (!p.filePath.isEmpty()) {
            curl_mime_filename(part, nullptr); // a field whose value is read from disk
        }
    }
    return mime;
}

/// One request, its redirects and its answer, on the calling thread.
Result<HttpResponse> sendNow(const HttpRequest &request)
{
    internal::CurlTransfer transfer(request.url);
    if (!transfer.ready())
        return Error::platform(Error::IoError, QStringLiteral("cannot start a transfer"));
    CURL *easy = transfer.handle();
    const QByteArray method = request.method.toUpper();
    // Decides two things that must agree: whether our own Accept-Encoding is added, and whether
    // the transfer undoes the coding.
    const bool takesCoding = hasField(request.headers, "Accept-Encoding");
    internal::CurlTransfer::Rules rules;
    rules.noBody = method == "HEAD";
    rules.maxBodyBytes = request.maxBodyBytes;
    rules.tooLarge = QStringLiteral("the answer exceeds %1 bytes").arg(request.maxBodyBytes);
    rules.maxRedirects = request.maxRedirects;
    // The limit covers the transfer as a whole, not just idle gaps. Zero or a negative value sets
    // none here.
    if (request.timeout.count() > 0)
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(request.timeout.count()));
    // gzip and deflate are offered and undone as the body arrives, so that the cap counts what
    // is unpacked; a caller that asks for a coding itself gets the body as sent.
    rules.undoContentCoding = !takesCoding;
    transfer.setRules(rules);

    HttpHeaders fields;
    // These four fields follow from the URL, the body and the connection, which libcurl handles
    // itself. A caller's value could contradict what is really sent, so it is dropped without an
    // error.
    for (const auto &[name, value] : request.headers) {
        if (name.compare("Host", Qt::CaseInsensitive) != 0 && name.compare("Content-Length", Qt::CaseInsensitive) != 0
            && name.compare("Connection", Qt::CaseInsensitive) != 0 && name.compare("Transfer-Encoding", Qt::CaseInsensitive) != 0)
            fields.append(qMakePair(name, value));
    }
    if (!takesCoding)
        fields.append(qMakePair(QByteArray("Accept-Encoding"), QByteArray("gzip, deflate")));
    if (!hasField(request.headers, "User-Agent"))
        fields.append(qMakePair(QByteArray("User-Agent"), QByteArray("Mozilla/5.0")));
    if (!hasField(request.headers, "Accept-Language"))
        fields.append(qMakePair(QByteArray("Accept-Language"), acceptLanguage()));
    // A form's Content-Type carries the boundary that libcurl makes up, so `contentType` is not
    // used for one.
    if (!request.contentType.isEmpty() && request.formParts.isEmpty() && !hasField(request.headers, "Content-Type"))
        fields.append(qMakePair(QByteArray("Content-Type"), request.contentType));
    // The body goes at once, without waiting for a "100 Continue".
    fields.append(qMakePair(QByteArray("Expect"), QByteArray()));
    transfer.setRequestFields(fields);

    // libcurl reads the form during perform, so it is held until the function returns. Declared
    // after `transfer`, it is also freed before it.
    Mime form;
    // Form parts come first: CURLOPT_MIMEPOST makes the request a POST by itself, and `body` is
    // then not sent.
    if (!request.formParts.isEmpty()) {
        Result<Mime> built = buildForm(easy, request.formParts);
        if (!built)
            return built.error();
        form = std::move(*built);
        curl_easy_setopt(easy, CURLOPT_MIMEPOST, form.get());
    } else if (method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (method == "POST") {
        // The size must be set before the copy is made: libcurl copies that many bytes at once,
        // and without it would stop at the first zero byte.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request.body.constData());
    } else if (method != "GET") {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.constData());
        // An empty PUT still gets a body of length 0, whereas a DELETE without a body announces
        // none. A GET passes through this chain untouched, and its `body` is ignored.
        if (!request.body.isEmpty() || method == "PUT") {
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
            curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request.body.constData());
        }
    }

    QByteArray body;
    // The sink accepts everything, as the size limit is left to the rules given to the transfer.
    // It writes to `body` by reference, so `body` has to outlive perform.
    transfer.setSink([&body](const char *data, size_t size) {
        body.append(data, qsizetype(size));
        return true;
    });
    // The display form leaves out a password in the URL, which keeps it out of error messages.
    const QString where = request.url.toDisplayString();
    if (const std::optional<Error> failed = transfer.perform(where))
        return *failed;

    HttpResponse response;
    response.statusCode = transfer.statusCode();
    response.headers = transfer.headers();
    response.finalUrl = transfer.effectiveUrl();
    // The fields describe the body as sent, no longer the body returned.
    if (transfer.contentCodingUndone() && !body.isEmpty()) {
        // A body of 1000 bytes sent as 300 would otherwise come with a Content-Length of 300. An
        // empty body, as after HEAD, keeps both fields, so the announced size can still be read.
        response.headers.removeIf([](const QPair<QByteArray, QByteArray> &field) {
            return field.first.compare("Content-Encoding", Qt::CaseInsensitive) == 0
                   || field.first.compare("Content-Length", Qt::CaseInsensitive) == 0;
        });
    }
    response.body = std::move(body);
    return response;
}

} // namespace

void HttpClient::initialize()
{
    internal::CurlTransfer::initializeOnce();
}

void HttpClient::setTrustedCertificatesForTesting(const QString &pemPath)
{
    internal::CurlTransfer::setTrustedCertificates(pemPath);
}

Result<HttpResponse> HttpClient::send(const HttpRequest &request)
{
    if (!HttpClient::isWebAddress(request.url))
        return Error::platform(Error::InvalidData, QStringLiteral("not an http(s) URL: %1").arg(request.url.toDisplayString()));
    // A line break in a field would end it early and let the rest pose as fields of its own.
    for (const auto &[name, value] : request.headers) {
        // A colon in the name would move the point where name and value are split. The message
        // shows the name percent-encoded, a line feed as %0A, and leaves out the value.
        if (name.isEmpty() || name.contains('\r') || name.contains('\n') || name.contains(':') || name.contains('\0')
            || value.contains('\r') || value.contains('\n') || value.contains('\0'))
            return Error::platform(Error::InvalidData, QStringLiteral("not a valid header field: %1").arg(QString::fromLatin1(name.toPercentEncoding())));
    }
    // The lambda fills this by reference and it is dereferenced right after, so runBlocking must
    // not return before the lambda has run.
    std::optional<Result<HttpResponse>> result;
    internal::runBlocking([&] { result.emplace(sendNow(request)); });
    return std::move(*result);
}

Result<HttpResponse> HttpClient::get(const QUrl &url, const HttpHeaders &headers)
{
    HttpRequest request;
    request.url = url;
    request.headers = headers;
    return send(request);
}

Result<HttpResponse> HttpClient::post(const QUrl &url, const QByteArray &body, const QByteArray &contentType,
                                      const HttpHeaders &headers)
{
    HttpRequest request;
    request.url = url;
    request.method = "POST";
    request.body = body;
    request.contentType = contentType;
    request.headers = headers;
    return send(request);
}

Result<HttpResponse> HttpClient::postMultipart(const QUrl &url, const QList<HttpFormPart> &parts,
                                               const HttpHeaders &headers)
{
    HttpRequest request;
    request.url = url;
    request.method = "POST";
    request.formParts = parts;
    request.headers = headers;
    return send(request);
}

void HttpClient::sendAsync(const HttpRequest &request, QObject *context,
                           std::function<void(const Result<HttpResponse> &)> done)
{
    // The continuation runs on the context's thread and is dropped when the context dies first.
    QObject *receiver = context ? context : QCoreApplication::instance();
    if (!receiver) { // no application object: nowhere to post to, so call back on the worker thread
        std::thread([request, done = std::move(done)] {
            if (done)
                done(HttpClient::send(request));
        }).detach();
        return;
    }
    // Made on the calling thread, before the worker starts; from then on the worker holds only the
    // relay and never touches `receiver` itself.
    internal::ContextRelay relay(receiver);
    // The request is copied because the caller's may be gone before the thread reads it. `mutable`
    // allows `done` to be moved on into the posted call. With an empty `done` the request is still
    // sent.
    std::thread([request, relay, done = std::move(done)]() mutable {
        auto result = HttpClient::send(request);
        relay.post([result = std::move(result), done = std::move(done)] {
            if (done)
                done(result);
        });
    }).detach();
}

bool HttpClient::isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // A URL with the right scheme but no host is refused too.
    return url.isValid() && !url.isRelative() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool HttpClient::isSecureOrTestLoopback(const QUrl &url, bool allowLoopbackHttp)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    // The host is compared as text, without a lookup, so "localhost" does not pass even when
    // loopback is allowed.
    return allowLoopbackHttp && scheme == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1");
}

} // namespace purgo::platform
