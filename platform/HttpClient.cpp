#include "platform/HttpClient.h"

#include "platform/Dispatch.h"
#include "platform/ContextRelay.h"
#include "platform/Http1Response.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QLoggingCategory>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtNetwork/QHttpMultiPart>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtNetwork/QSslSocket>
#include <QtNetwork/QTcpSocket>

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <thread>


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

bool isSecure(const QUrl &url)
{
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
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

namespace {

Error answerTimedOut(const QString &where, std::chrono::milliseconds timeout)
{
    return Error::platform(Error::TimedOut, QStringLiteral("%1: no complete answer within %2 ms").arg(where).arg(timeout.count()));
}

Error answerTooLarge(const QString &where, qint64 maxBodyBytes)
{
    return Error::platform(Error::TooLarge, QStringLiteral("%1: the answer exceeds %2 bytes").arg(where).arg(maxBodyBytes));
}

/// Decompresses a body sent with "Content-Encoding: gzip" or "deflate" (unless the caller took
/// the coding itself) and makes the response. A stream that ends early or is damaged is a transfer
/// that broke off.
Result<HttpResponse> finishResponse(HttpResponse response, QByteArray body, bool decodeBody, qint64 maxBodyBytes,
                                    const QString &where)
{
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
            Result<QByteArray> decoded = internal::inflateBody(body, coding == "deflate", maxBodyBytes);
            if (!decoded) {
                if (decoded.error().code() == Error::TooLarge)
                    return answerTooLarge(where, maxBodyBytes);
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

/// True when the caller asked for a coding itself: the body is then returned as sent.
bool callerTakesTheCoding(const HttpRequest &request)
{
    return std::any_of(request.headers.cbegin(), request.headers.cend(), [](const QPair<QByteArray, QByteArray> &field) {
        return field.first.compare("Accept-Encoding", Qt::CaseInsensitive) == 0;
    });
}

Result<HttpResponse> sendThroughQt(const HttpRequest &request)
{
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
    reply->setReadBufferSize(HttpClient::ReadBufferBytes);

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
        if (!HttpClient::isWebAddress(target)) {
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
        return answerTimedOut(where, request.timeout);
    case Failure::TooLarge:
        return answerTooLarge(where, request.maxBodyBytes);
    case Failure::Downgrade:
        return Error::platform(Error::NetworkError, QStringLiteral("%1: refused a redirect from https to http").arg(where));
    case Failure::BadRedirect:
        return Error::platform(Error::NetworkError, QStringLiteral("%1: refused a redirect to a URL that is not http(s)").arg(where));
    }

    body += reply->readAll();
    checkSize(body.size());
    if (failure == Failure::TooLarge)
        return answerTooLarge(where, request.maxBodyBytes);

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
    return finishResponse(std::move(response), std::move(body), decodeBody, request.maxBodyBytes, where);
}


bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 305 || status == 307 || status == 308;
}

/// What Qt sends when the caller names no language: the system's, then any.
QByteArray acceptLanguage()
{
    const QString system = QLocale::system().name().replace(QLatin1Char('_'), QLatin1Char('-'));
    if (system == QLatin1String("C"))
        return "en,*";
    if (system.startsWith(QLatin1String("en-")))
        return system.toLatin1() + ",*";
    return system.toLatin1() + ",en,*";
}

/// One request on a connection of its own (TLS for https), answered by one whole HTTP/1.1
/// answer. Its own reading of the framing is the point: Qt's HTTP/1 channel can take a
/// connection closed after a whole chunk, before the last (zero-size) one, for the end of the
/// body when the answer was already there as the request went out, and over TLS it takes a
/// chunk-size line that is no number (2^64-1, "-1", "zz") for the last chunk; it shows nothing
/// of either.
struct Exchange
{
    QUrl url;
    QByteArray method;
    HttpHeaders headers;
    QByteArray body;
    QByteArray contentType;
    bool askForCoding = false;
    qint64 maxBodyBytes = -1;
};

enum class ExchangeFailure { None, TimedOut, Refused, Broken, TooLarge };

struct ExchangeOutcome
{
    ExchangeFailure failure = ExchangeFailure::None;
    QString problem;
    int statusCode = 0;
    HttpHeaders headers;
    QByteArray body;
};

qint64 msLeft(const QDeadlineTimer &deadline)
{
    return deadline.isForever() ? -1 : qMax<qint64>(1, deadline.remainingTime());
}

ExchangeOutcome exchangeOnce(const Exchange &exchange, const QDeadlineTimer &deadline)
{
    ExchangeOutcome outcome;
    // Sockets need an event dispatcher on their thread, which a plain worker thread gets here.
    if (QCoreApplication::instance())
        QEventLoop forTheDispatcher;
    auto failWith = [&](ExchangeFailure failure, const QString &problem) {
        outcome.failure = failure;
        outcome.problem = problem;
        return outcome;
    };

    const std::unique_ptr<QTcpSocket> connection = isSecure(exchange.url) ? std::make_unique<QSslSocket>() : std::make_unique<QTcpSocket>();
    QTcpSocket &socket = *connection;
    socket.setReadBufferSize(HttpClient::ReadBufferBytes);
    auto *const tls = qobject_cast<QSslSocket *>(&socket);
    // Over TLS a body that runs to the close is whole only after the server's closure alert
    // (RFC 9112 §9.8): a close without it may be anyone's cut. Qt tells of the alert only as the
    // error it reports on reading it, in its own words; a connection that merely ends reports
    // the plain socket's. Should the words ever differ, such bodies are refused, never taken whole.
    bool closureAlert = false;
    if (tls) {
        QObject::connect(tls, &QAbstractSocket::errorOccurred, tls, [tls, &closureAlert] {
            if (tls->errorString() == QSslSocket::tr("The TLS/SSL connection has been closed"))
                closureAlert = true;
        });
    }
    const auto ending = [&] {
        return !tls || closureAlert ? internal::Http1Response::Ending::Closed : internal::Http1Response::Ending::ClosedWithoutAlert;
    };
    if (tls) {
        // The checks of Qt's own requests: the default configuration's roots, a verified peer
        // of the name asked for.
        tls->connectToHostEncrypted(exchange.url.host(), quint16(exchange.url.port(443)));
        if (!tls->waitForEncrypted(int(qMin<qint64>(msLeft(deadline), INT_MAX))))
            return failWith(deadline.hasExpired() ? ExchangeFailure::TimedOut : ExchangeFailure::Refused, tls->errorString());
    } else {
        socket.connectToHost(exchange.url.host(), quint16(exchange.url.port(80)));
        if (!socket.waitForConnected(int(qMin<qint64>(msLeft(deadline), INT_MAX))))
            return failWith(deadline.hasExpired() ? ExchangeFailure::TimedOut : ExchangeFailure::Refused, socket.errorString());
    }

    QByteArray target = exchange.url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (exchange.url.hasQuery())
        target += '?' + exchange.url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray head = exchange.method + ' ' + target + " HTTP/1.1\r\n";
    head += "Host: " + exchange.url.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded).toLatin1() + "\r\n";
    auto has = [&](const char *name) {
        return std::any_of(exchange.headers.cbegin(), exchange.headers.cend(), [name](const QPair<QByteArray, QByteArray> &field) {
            return field.first.compare(name, Qt::CaseInsensitive) == 0;
        });
    };
    for (const auto &[name, value] : exchange.headers) {
        if (name.compare("Host", Qt::CaseInsensitive) != 0 && name.compare("Content-Length", Qt::CaseInsensitive) != 0
            && name.compare("Connection", Qt::CaseInsensitive) != 0 && name.compare("Transfer-Encoding", Qt::CaseInsensitive) != 0)
            head += name + ": " + value + "\r\n";
    }
    if (exchange.askForCoding)
        head += "Accept-Encoding: gzip, deflate\r\n";
    if (!has("User-Agent"))
        head += "User-Agent: Mozilla/5.0\r\n";
    if (!has("Accept-Language"))
        head += "Accept-Language: " + acceptLanguage() + "\r\n";
    if (!exchange.url.userName().isEmpty() && !has("Authorization"))
        head += "Authorization: Basic "
                + (exchange.url.userName(QUrl::FullyDecoded) + QLatin1Char(':') + exchange.url.password(QUrl::FullyDecoded)).toUtf8().toBase64()
                + "\r\n";
    if (!exchange.contentType.isEmpty() && !has("Content-Type"))
        head += "Content-Type: " + exchange.contentType + "\r\n";
    if (!exchange.body.isEmpty() || exchange.method == "POST" || exchange.method == "PUT")
        head += "Content-Length: " + QByteArray::number(exchange.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";

    socket.write(head + exchange.body);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(qMin<qint64>(msLeft(deadline), INT_MAX)))) {
            if (deadline.hasExpired())
                return failWith(ExchangeFailure::TimedOut, {});
            // The server may answer (and close) before taking the whole request.
            break;
        }
    }

    internal::Http1Response answer(exchange.method == "HEAD", exchange.maxBodyBytes);
    for (;;) {
        answer.feed(QByteArrayView(socket.readAll()));
        const auto state = answer.state();
        if (state == internal::Http1Response::State::Done || state == internal::Http1Response::State::Broken
            || state == internal::Http1Response::State::TooLarge)
            break;
        // A redirect's body is never kept.
        if (state == internal::Http1Response::State::Body && isRedirectStatus(answer.statusCode())
            && !answer.header("Location").isEmpty())
            break;
        if (socket.state() != QAbstractSocket::ConnectedState) {
            answer.close(ending());
            break;
        }
        if (!socket.waitForReadyRead(int(qMin<qint64>(msLeft(deadline), INT_MAX)))) {
            if (deadline.hasExpired())
                return failWith(ExchangeFailure::TimedOut, {});
            if (socket.bytesAvailable() > 0)
                continue;
            if (socket.error() != QAbstractSocket::RemoteHostClosedError && socket.state() == QAbstractSocket::ConnectedState)
                return failWith(ExchangeFailure::Broken, socket.errorString());
            // The peer closed (or reset) the connection: what came is all there is.
            answer.feed(QByteArrayView(socket.readAll()));
            answer.close(ending());
            break;
        }
    }
    switch (answer.state()) {
    case internal::Http1Response::State::TooLarge:
        return failWith(ExchangeFailure::TooLarge, {});
    case internal::Http1Response::State::Broken:
        return failWith(ExchangeFailure::Broken, answer.problem());
    default:
        break;
    }
    outcome.statusCode = answer.statusCode();
    outcome.headers = answer.headers();
    outcome.body = answer.takeBody();
    return outcome;
}

/// `send` without form parts: the exchanges and their redirects here, http and https alike.
Result<HttpResponse> sendOverOwnConnectionsNow(const HttpRequest &request)
{
    const QString where = request.url.toDisplayString();
    const QDeadlineTimer deadline = request.timeout.count() > 0 ? QDeadlineTimer(request.timeout) : QDeadlineTimer(QDeadlineTimer::Forever);
    Exchange exchange;
    exchange.url = request.url;
    exchange.method = request.method.toUpper();
    exchange.headers = request.headers;
    exchange.body = request.body;
    exchange.contentType = request.contentType;
    exchange.askForCoding = !callerTakesTheCoding(request);
    exchange.maxBodyBytes = request.maxBodyBytes;

    for (int redirects = 0;; ++redirects) {
        ExchangeOutcome outcome = exchangeOnce(exchange, deadline);
        switch (outcome.failure) {
        case ExchangeFailure::None:
            break;
        case ExchangeFailure::TimedOut:
            return answerTimedOut(where, request.timeout);
        case ExchangeFailure::TooLarge:
            return answerTooLarge(where, request.maxBodyBytes);
        case ExchangeFailure::Refused:
            return Error::platform(Error::NetworkError, QStringLiteral("%1: %2").arg(where, outcome.problem));
        case ExchangeFailure::Broken:
            return Error::platform(Error::NetworkError, QStringLiteral("%1: the transfer broke off: %2").arg(where, outcome.problem));
        }

        HttpResponse response;
        response.statusCode = outcome.statusCode;
        response.headers = std::move(outcome.headers);
        response.finalUrl = exchange.url;
        const QByteArray location = response.header("Location");
        if (!isRedirectStatus(outcome.statusCode) || location.isEmpty())
            return finishResponse(std::move(response), std::move(outcome.body), exchange.askForCoding, request.maxBodyBytes, where);

        if (redirects >= qMax(0, request.maxRedirects))
            return Error::platform(Error::NetworkError, QStringLiteral("%1: too many redirects").arg(where));
        const QUrl target = exchange.url.resolved(QUrl::fromEncoded(location));
        if (!HttpClient::isWebAddress(target))
            return Error::platform(Error::NetworkError, QStringLiteral("%1: refused a redirect to a URL that is not http(s)").arg(where));
        // As browsers do: a 303, and a 301 or 302 after a POST, go on as a GET without the body.
        if ((outcome.statusCode == 303 && exchange.method != "HEAD")
            || ((outcome.statusCode == 301 || outcome.statusCode == 302) && exchange.method == "POST")) {
            exchange.method = "GET";
            exchange.body.clear();
            exchange.contentType.clear();
        }
        if (isSecure(exchange.url) && !isSecure(target))
            return Error::platform(Error::NetworkError, QStringLiteral("%1: refused a redirect from https to http").arg(where));
        exchange.url = target;
    }
}

/// Blocks as the Qt path does: on the application's thread a nested event loop runs meanwhile.
Result<HttpResponse> sendOverOwnConnections(const HttpRequest &request)
{
    BlockingScope waiting;
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread())
        return sendOverOwnConnectionsNow(request);
    std::optional<Result<HttpResponse>> result;
    QEventLoop loop;
    std::thread worker([&] {
        result.emplace(sendOverOwnConnectionsNow(request));
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    return std::move(*result);
}
} // namespace

Result<HttpResponse> HttpClient::send(const HttpRequest &request)
{
    if (!HttpClient::isWebAddress(request.url))
        return Error::platform(Error::InvalidData, QStringLiteral("not an http(s) URL: %1").arg(request.url.toDisplayString()));
    // A line break in a field would end it early and let the rest pose as fields of its own.
    for (const auto &[name, value] : request.headers) {
        if (name.isEmpty() || name.contains('\r') || name.contains('\n') || name.contains(':') || name.contains('\0')
            || value.contains('\r') || value.contains('\n') || value.contains('\0'))
            return Error::platform(Error::InvalidData, QStringLiteral("not a valid header field: %1").arg(QString::fromLatin1(name.toPercentEncoding())));
    }
    // A form upload's answer is a receipt, never a document that is kept: it goes through Qt.
    if (request.formParts.isEmpty())
        return sendOverOwnConnections(request);
    return sendThroughQt(request);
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

bool HttpClient::isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.isRelative() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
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
