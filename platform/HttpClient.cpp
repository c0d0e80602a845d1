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

#include <memory>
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
    for (const auto &[name, value] : request.headers)
        req.setRawHeader(name, value);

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

    QObject::connect(reply, &QNetworkReply::redirected, reply, [&](const QUrl &target) {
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

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    const bool redirectFailure = error == QNetworkReply::TooManyRedirectsError || error == QNetworkReply::InsecureRedirectError;
    if (error != QNetworkReply::NoError && (redirectFailure || !status.isValid())) {
        if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
            return Error::platform(Error::TimedOut, QStringLiteral("%1: %2").arg(where, reply->errorString()));
        return Error::platform(Error::NetworkError, QStringLiteral("%1: %2").arg(where, reply->errorString()));
    }

    HttpResponse response;
    response.statusCode = status.toInt();
    response.finalUrl = reply->url();
    response.body = std::move(body);
    for (const auto &pair : reply->rawHeaderPairs())
        response.headers.append(pair);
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
