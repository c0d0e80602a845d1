#include "platform/HttpClient.h"

#include "platform/Dispatch.h"
#include "platform/internal/ContextRelay.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTimer>
#include <QtNetwork/QHttpMultiPart>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <algorithm>
#include <memory>
#include <thread>

#include <zlib.h>

Q_LOGGING_CATEGORY(lcHttp, "purgo.platform.http", QtWarningMsg)

namespace purgo::platform {

namespace {

/// Builds the multipart body; file parts read from disk are opened here (owned by the result).
Result<QHttpMultiPart *> buildMultipart(const QList<HttpFormPart> &parts)
{
    auto multi = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    for (const HttpFormPart &p : parts) {
        QHttpPart part;
        QByteArray disposition = "form-data; name=\"" + p.name.toUtf8().replace('"', "%22").replace('\r', "").replace('\n', "") + '"';
        if (!p.fileName.isEmpty()) {
            disposition += "; filename=\"" + p.fileName.toUtf8().replace('"', "%22").replace('\r', "").replace('\n', "") + '"';
            part.setHeader(QNetworkRequest::ContentTypeHeader,
                           p.contentType.isEmpty() ? QByteArray("application/octet-stream") : p.contentType);
        }
        part.setRawHeader("Content-Disposition", disposition);
        if (!p.filePath.isEmpty()) {
            auto *file = new QFile(p.filePath, multi.get());
            if (!file->open(QIODevice::ReadOnly))
                return Error::platform(Error::InvalidData,
                                       QStringLiteral("cannot read %1: %2").arg(p.filePath, file->errorString()));
            part.setBodyDevice(file);
        } else {
            part.setBody(p.data);
        }
        multi->append(part);
    }
    return multi.release();
}

/// True when the reply's error is only Qt's name for the HTTP status that arrived (404 →
/// ContentNotFoundError and so on): the answer is complete and is a response. Every other error
/// after a status (the connection closed before the body's end, a chunked body without its last
/// chunk, a body that could not be decompressed) means the transfer broke off.
bool isErrorOfStatus(QNetworkReply::NetworkError error, const QVariant &status)
{
    if (!status.isValid() || status.toInt() < 400)
        return false;
    switch (error) {
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
    case QNetworkReply::UnknownContentError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
        return true;
    default:
        return false;
    }
}

/// The body of a gzip (or zlib, or for "deflate" also raw deflate) stream, complete: a stream
/// that ends early or is damaged fails; more than `maxBytes` (negative: no limit) is TooLarge.
Result<QByteArray> inflateBody(const QByteArray &compressed, bool deflate, qint64 maxBytes)
{
    auto attempt = [&](int windowBits) -> Result<QByteArray> {
        z_stream stream{};
        if (inflateInit2(&stream, windowBits) != Z_OK)
            return Error::platform(Error::IoError, QStringLiteral("cannot start decompressing"));
        QByteArray out;
        char piece[65536];
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData()));
        stream.avail_in = uInt(compressed.size());
        int status = Z_OK;
        for (;;) {
            stream.next_out = reinterpret_cast<Bytef *>(piece);
            stream.avail_out = sizeof piece;
            status = inflate(&stream, Z_NO_FLUSH);
            const qint64 produced = qint64(sizeof piece - stream.avail_out);
            if (maxBytes >= 0 && out.size() + produced > maxBytes) {
                inflateEnd(&stream);
                return Error::platform(Error::TooLarge, QStringLiteral("more than %1 bytes").arg(maxBytes));
            }
            out.append(piece, qsizetype(produced));
            if (status == Z_STREAM_END) {
                // Several gzip members follow one another; each must be whole.
                if (stream.avail_in == 0 || windowBits < 0)
                    break;
                if (inflateReset(&stream) != Z_OK)
                    break;
                continue;
            }
            if (status != Z_OK || (stream.avail_in == 0 && stream.avail_out != 0))
                break; // damaged, or the input ended before the stream did
        }
        inflateEnd(&stream);
        if (status != Z_STREAM_END)
            return Error::platform(Error::InvalidData, QStringLiteral("the compressed body is incomplete or damaged"));
        return out;
    };
    Result<QByteArray> decoded = attempt(15 + 32); // gzip or zlib, told by the header
    if (!decoded && deflate && decoded.error().code() == Error::InvalidData)
        decoded = attempt(-15); // servers that send "deflate" as a raw stream
    return decoded;
}

bool isHttpUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace

QByteArray HttpResponse::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

Result<HttpResponse> HttpClient::send(const HttpRequest &request)
{
    if (!isHttpUrl(request.url))
        return Error::platform(Error::InvalidData, QStringLiteral("not an http(s) URL: %1").arg(request.url.toDisplayString()));

    QNetworkAccessManager manager;
    QNetworkRequest req(request.url);
    // Qt refuses https → http itself; the handler below also refuses other schemes.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    req.setMaximumRedirectsAllowed(qMax(0, request.maxRedirects));
    bool decodeBody = true;
    for (const auto &[name, value] : request.headers) {
        req.setRawHeader(name, value);
        if (name.compare("Accept-Encoding", Qt::CaseInsensitive) == 0)
            decodeBody = false; // the caller takes the body as sent
    }
    // Qt's own decompression accepts a compressed stream that ends early as a whole body, so the
    // body is taken as sent and decompressed below, where a cut stream is an error.
    if (decodeBody)
        req.setRawHeader("Accept-Encoding", "gzip, deflate");

    std::unique_ptr<QHttpMultiPart> multipart;
    if (!request.formParts.isEmpty()) {
        Result<QHttpMultiPart *> built = buildMultipart(request.formParts);
        if (!built)
            return built.error();
        multipart.reset(*built);
    } else if (!request.contentType.isEmpty()) {
        req.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);
    }

    const QByteArray method = request.method.toUpper();
    QNetworkReply *reply = nullptr;
    if (multipart)
        reply = manager.sendCustomRequest(req, method, multipart.get());
    else if (method == "GET")
        reply = manager.get(req);
    else if (method == "HEAD")
        reply = manager.head(req);
    else
        reply = manager.sendCustomRequest(req, method, request.body);
    std::unique_ptr<QNetworkReply> replyOwner(reply);
    // Without a read buffer Qt's network thread keeps reading the socket into memory however
    // slowly this thread takes the data, so a fast endless answer would outgrow any cap.
    reply->setReadBufferSize(ReadBufferBytes);

    enum class Failure { None, TimedOut, TooLarge, Downgrade, BadRedirect };
    Failure failure = Failure::None;
    QByteArray body;
    QEventLoop loop;

    auto fail = [&](Failure f) {
        if (failure == Failure::None)
            failure = f;
        reply->abort();
    };
    auto checkSize = [&](qint64 size) {
        if (request.maxBodyBytes >= 0 && size > request.maxBodyBytes)
            fail(Failure::TooLarge);
    };

    bool wasRedirected = false;
    QObject::connect(reply, &QNetworkReply::redirected, reply, [&](const QUrl &target) {
        wasRedirected = true;
        if (!isHttpUrl(target)) {
            fail(Failure::BadRedirect);
            return;
        }
        if (reply->url().scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
            && target.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
            fail(Failure::Downgrade);
            return;
        }
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (length.isValid() && method != "HEAD" && (status < 300 || status >= 400))
            checkSize(length.toLongLong());
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        if (failure != Failure::None)
            return;
        body += reply->readAll();
        checkSize(body.size());
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);

    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply, [&] { fail(Failure::TimedOut); });
    if (request.timeout.count() > 0)
        timer.start(request.timeout);

    if (!reply->isFinished()) {
        // The pool may start another thread while this one waits for the answer.
        BlockingScope waiting;
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    timer.stop();

    const QString where = request.url.toDisplayString();
    switch (failure) {
    case Failure::None:
        break;
    case Failure::TimedOut:
        return Error::platform(Error::TimedOut, QStringLiteral("%1: no complete answer within %2 ms").arg(where).arg(request.timeout.count()));
    case Failure::TooLarge:
        return Error::platform(Error::TooLarge, QStringLiteral("%1: the answer exceeds %2 bytes").arg(where).arg(request.maxBodyBytes));
    case Failure::Downgrade:
        return Error::platform(Error::NetworkError, QStringLiteral("%1: refused a redirect from https to http").arg(where));
    case Failure::BadRedirect:
        return Error::platform(Error::NetworkError, QStringLiteral("%1: refused a redirect to a URL that is not http(s)").arg(where));
    }

    body += reply->readAll();
    checkSize(body.size());
    if (failure == Failure::TooLarge)
        return Error::platform(Error::TooLarge, QStringLiteral("%1: the answer exceeds %2 bytes").arg(where).arg(request.maxBodyBytes));

    // A transfer that broke off after its status is a failed transfer, never a short document.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    if (error != QNetworkReply::NoError && !isErrorOfStatus(error, status)) {
        if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
            return Error::platform(Error::TimedOut, QStringLiteral("%1: %2").arg(where, reply->errorString()));
        if (status.isValid())
            return Error::platform(Error::NetworkError, QStringLiteral("%1: the transfer broke off: %2").arg(where, reply->errorString()));
        return Error::platform(Error::NetworkError, QStringLiteral("%1: %2").arg(where, reply->errorString()));
    }

    // Qt takes a connection closed while the body is read for its end in some orders of events,
    // so the announced length is compared here with what arrived (the body as sent: Qt
    // decompresses nothing, see above). After a redirect the fields Qt shows may still be those
    // of an earlier answer, so there Qt's own check is all.
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    const int code = status.toInt();
    if (!wasRedirected && method != "HEAD" && announced.isValid() && code >= 200 && code != 204 && code != 304
        && qint64(body.size()) != announced.toLongLong())
        return Error::platform(Error::NetworkError, QStringLiteral("%1: the transfer broke off: %2 of %3 bytes arrived")
                                                        .arg(where).arg(body.size()).arg(announced.toLongLong()));

    HttpResponse response;
    response.statusCode = status.toInt();
    response.finalUrl = reply->url();
    for (const auto &pair : reply->rawHeaderPairs())
        response.headers.append(pair);
    // "Content-Encoding: gzip, deflate" lists the codings in the order they were applied.
    QList<QByteArray> encodings;
    for (const QByteArray &coding : response.header("Content-Encoding").toLower().split(',')) {
        if (const QByteArray trimmed = coding.trimmed(); !trimmed.isEmpty() && trimmed != "identity")
            encodings.prepend(trimmed);
    }
    const bool known = std::all_of(encodings.cbegin(), encodings.cend(), [](const QByteArray &coding) {
        return coding == "gzip" || coding == "x-gzip" || coding == "deflate";
    });
    // An empty body (a HEAD answer, 204, 304) has nothing to decompress, whatever its fields say.
    if (decodeBody && !body.isEmpty() && !encodings.isEmpty() && known) {
        for (const QByteArray &coding : encodings) {
            Result<QByteArray> decoded = inflateBody(body, coding == "deflate", request.maxBodyBytes);
            if (!decoded) {
                if (decoded.error().code() == Error::TooLarge)
                    return Error::platform(Error::TooLarge, QStringLiteral("%1: the answer exceeds %2 bytes").arg(where).arg(request.maxBodyBytes));
                return Error::platform(Error::NetworkError, QStringLiteral("%1: the transfer broke off: %2").arg(where, decoded.error().message()));
            }
            body = std::move(*decoded);
        }
        // The fields describe the body as sent, no longer the body returned.
        response.headers.removeIf([](const QPair<QByteArray, QByteArray> &field) {
            return field.first.compare("Content-Encoding", Qt::CaseInsensitive) == 0
                   || field.first.compare("Content-Length", Qt::CaseInsensitive) == 0;
        });
    }
    response.body = std::move(body);
    return response;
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
    internal::ContextRelay relay(receiver);
    std::thread([request, relay, done = std::move(done)]() mutable {
        auto result = HttpClient::send(request);
        relay.post([result = std::move(result), done = std::move(done)] {
            if (done)
                done(result);
        });
    }).detach();
}

bool HttpClient::isSecureOrTestLoopback(const QUrl &url, bool allowLoopbackHttp)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return allowLoopbackHttp && scheme == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1");
}

} // namespace purgo::platform
