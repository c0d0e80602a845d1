#include "platform/HttpClient.h"

#include "platform/Dispatch.h"
#include "platform/TempDir.h"

#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <openssl/evp.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace purgo::platform {

Result<HttpDownloadResult> HttpClient::download(const HttpDownload &request)
{
    const QString where = request.url.toDisplayString();
    if (!isSecureOrTestLoopback(request.url, request.allowLoopbackHttp))
        return Error::platform(Error::InvalidData, QStringLiteral("only https is downloaded: %1").arg(where));

    const Result<QString> folder = TempDir::createFolder(QStringLiteral("download-"));
    if (!folder)
        return folder.error();
    HttpDownloadResult result;
    result.folder = *folder;
    result.filePath = *folder + QStringLiteral("/download");
    struct Cleanup
    {
        QString folder;
        bool keep = false;
        ~Cleanup()
        {
            if (!keep)
                QDir(folder).removeRecursively();
        }
    } cleanup{*folder};

    const int fd = ::open(QFile::encodeName(result.filePath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return Error::platform(Error::IoError, QStringLiteral("cannot create %1").arg(result.filePath));
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Error::platform(Error::IoError, QStringLiteral("cannot open %1").arg(result.filePath));
    }

    QNetworkAccessManager manager;
    QNetworkRequest req(request.url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    req.setMaximumRedirectsAllowed(5);
    QNetworkReply *reply = manager.get(req);
    std::unique_ptr<QNetworkReply> replyOwner(reply);
    reply->setReadBufferSize(1024 * 1024);

    enum class Failure { None, Cancelled, Idle, TooLarge, BadRedirect, Status, Write };
    Failure failure = Failure::None;
    int failedStatus = 0;
    // OpenSSL's digests: several times faster than the portable ones on large files.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> sha256(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> sha512(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!sha256 || !sha512 || EVP_DigestInit_ex(sha256.get(), EVP_sha256(), nullptr) != 1
        || EVP_DigestInit_ex(sha512.get(), EVP_sha512(), nullptr) != 1)
        return Error::platform(Error::IoError, QStringLiteral("cannot start the digests"));
    qint64 received = 0;
    qint64 expected = -1;
    QEventLoop loop;
    QTimer idle;
    idle.setSingleShot(true);

    auto fail = [&](Failure f) {
        if (failure != Failure::None)
            return;
        failure = f;
        reply->abort();
    };
    auto drain = [&] {
        if (failure != Failure::None)
            return;
        const QByteArray chunk = reply->readAll();
        if (chunk.isEmpty())
            return;
        received += chunk.size();
        if (received > request.maxBytes) {
            fail(Failure::TooLarge);
            return;
        }
        if (file.write(chunk) != chunk.size()) {
            fail(Failure::Write);
            return;
        }
        EVP_DigestUpdate(sha256.get(), chunk.constData(), size_t(chunk.size()));
        EVP_DigestUpdate(sha512.get(), chunk.constData(), size_t(chunk.size()));
        if (request.idleTimeout.count() > 0)
            idle.start(request.idleTimeout);
        if (request.progress)
            request.progress(received, expected);
    };

    QObject::connect(reply, &QNetworkReply::redirected, reply, [&](const QUrl &target) {
        if (!isSecureOrTestLoopback(target, request.allowLoopbackHttp))
            fail(Failure::BadRedirect);
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return;
        const int code = status.toInt();
        if (code >= 300 && code < 400)
            return; // a redirect; the next answer decides
        if (code < 200 || code >= 300) {
            failedStatus = code;
            fail(Failure::Status);
            return;
        }
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid()) {
            expected = length.toLongLong();
            if (expected > request.maxBytes)
                fail(Failure::TooLarge);
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, drain);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&idle, &QTimer::timeout, reply, [&] { fail(Failure::Idle); });
    QTimer cancelPoll;
    QObject::connect(&cancelPoll, &QTimer::timeout, reply, [&] {
        if (request.cancel && request.cancel->load())
            fail(Failure::Cancelled);
    });
    cancelPoll.start(20);
    if (request.idleTimeout.count() > 0)
        idle.start(request.idleTimeout);

    if (request.cancel && request.cancel->load())
        fail(Failure::Cancelled);
    if (!reply->isFinished()) {
        BlockingScope waiting;
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    idle.stop();
    cancelPoll.stop();
    drain();
    if (failure == Failure::None && request.cancel && request.cancel->load())
        failure = Failure::Cancelled;

    switch (failure) {
    case Failure::None:
        break;
    case Failure::Cancelled:
        return Error::platform(Error::Cancelled, QStringLiteral("%1: cancelled").arg(where));
    case Failure::Idle:
        return Error::platform(Error::TimedOut, QStringLiteral("%1: no data for %2 ms").arg(where).arg(request.idleTimeout.count()));
    case Failure::TooLarge:
        return Error::platform(Error::TooLarge, QStringLiteral("%1: the file exceeds %2 bytes").arg(where).arg(request.maxBytes));
    case Failure::BadRedirect:
        return Error::platform(Error::NetworkError, QStringLiteral("%1: refused a redirect to an address that is not https").arg(where));
    case Failure::Status:
        return Error::platform(Error::NetworkError, QStringLiteral("%1: the server answered with status %2").arg(where).arg(failedStatus));
    case Failure::Write:
        return Error::platform(Error::IoError, QStringLiteral("cannot write %1: %2").arg(result.filePath, file.errorString()));
    }
    if (reply->error() != QNetworkReply::NoError)
        return Error::platform(Error::NetworkError, QStringLiteral("%1: %2").arg(where, reply->errorString()));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || status.toInt() < 200 || status.toInt() >= 300)
        return Error::platform(Error::NetworkError, QStringLiteral("%1: the server answered with status %2").arg(where).arg(status.toInt()));
    if (!file.flush())
        return Error::platform(Error::IoError, QStringLiteral("cannot write %1: %2").arg(result.filePath, file.errorString()));
    file.close();

    result.size = received;
    result.statusCode = status.toInt();
    result.finalUrl = reply->url();
    result.contentDisposition = reply->rawHeader("Content-Disposition");
    const auto finish = [](EVP_MD_CTX *context) {
        QByteArray digest(EVP_MAX_MD_SIZE, '\0');
        unsigned int length = 0;
        EVP_DigestFinal_ex(context, reinterpret_cast<unsigned char *>(digest.data()), &length);
        digest.resize(int(length));
        return digest;
    };
    result.sha256 = finish(sha256.get());
    result.sha512 = finish(sha512.get());
    cleanup.keep = true;
    return result;
}

} // namespace purgo::platform
