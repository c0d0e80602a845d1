#include "engine/promotion/PostRequest.h"

#include "platform/Dispatch.h"
#include "platform/TempDir.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QRandomGenerator>

#include <atomic>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcPostRequest, "purgo.promotion.post")

std::atomic_bool &loopbackSwitch()
{
    static std::atomic_bool allow{false};
    return allow;
}

struct BoundarySource
{
    QMutex mutex;
    std::function<QByteArray()> generator;
};

BoundarySource &boundarySource()
{
    static BoundarySource instance;
    return instance;
}

bool isSafeName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('"')) && !name.contains(QLatin1Char('\r'))
           && !name.contains(QLatin1Char('\n'));
}

} // namespace

PostRequest::PostRequest(Private, std::optional<QUrl> url) : m_url(std::move(url)) {}

PostRequest::~PostRequest()
{
    removeFileWithHTTPBody();
}

std::shared_ptr<PostRequest> PostRequest::make(std::optional<QUrl> url)
{
    return std::make_shared<PostRequest>(Private{}, std::move(url));
}

void PostRequest::setAllowLoopbackHttpForTesting(bool allow)
{
    loopbackSwitch().store(allow);
}

bool PostRequest::isAllowedUrl(const QUrl &url)
{
    return platform::HttpClient::isSecureOrTestLoopback(url, loopbackSwitch().load());
}

void PostRequest::setBoundaryGeneratorForTesting(std::function<QByteArray()> generator)
{
    const QMutexLocker lock(&boundarySource().mutex);
    boundarySource().generator = std::move(generator);
}

void PostRequest::addVariableWithName(const QString &name, const QVariant &value)
{
    if (!isSafeName(name))
        return;
    QByteArray bytes;
    if (value.typeId() == QMetaType::QString)
        bytes = value.toString().toUtf8();
    else if (value.typeId() == QMetaType::QByteArray)
        bytes = value.toByteArray();
    else
        return;
    for (auto &variable : m_variables) {
        if (variable.first == name) {
            variable.second = bytes;
            return;
        }
    }
    m_variables.append({name, bytes});
}

QByteArray PostRequest::bodyFor(const QList<QPair<QString, QByteArray>> &variables, const QByteArray &boundary)
{
    QByteArray body;
    for (const auto &[name, value] : variables) {
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + name.toUtf8() + "\"\r\n\r\n";
        body += value;
        body += "\r\n";
    }
    body += "--" + boundary + "--\r\n";
    return body;
}

QByteArray PostRequest::generateRandomBoundary()
{
    std::function<QByteArray()> generator;
    {
        const QMutexLocker lock(&boundarySource().mutex);
        generator = boundarySource().generator;
    }
    if (generator)
        return generator();
    QByteArray boundary(boundaryLength, Qt::Uninitialized);
    for (char &c : boundary)
        c = boundaryAlphabet.at(QRandomGenerator::system()->generate() % boundaryAlphabet.size());
    return boundary;
}

std::optional<QString> PostRequest::generateFileWithPostHTTPBodyWithBoundary(const QByteArray &boundary) const
{
    platform::Result<platform::TempFile> file = platform::TempDir::createFile(QStringLiteral("tmp-"));
    if (!file) {
        qCWarning(lcPostRequest) << "no body file:" << file.error().message();
        return std::nullopt;
    }
    const QByteArray body = bodyFor(m_variables, boundary);
    if (file->file->write(body) != body.size() || !file->file->flush()) {
        file->file->close();
        QFile::remove(file->path);
        return std::nullopt;
    }
    file->file->close();
    return file->path;
}

bool PostRequest::isFileContainsData(const QString &path, const QByteArray &data)
{
    if (data.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Each chunk starts 4 MiB less twice the needle after the one before, so a match that runs
    // across a chunk's end lies whole in the next chunk.
    const qint64 step = std::max<qint64>(1, searchChunkSize - 2 * data.size());
    for (qint64 start = 0;; start += step) {
        if (!file.seek(start))
            return false;
        const QByteArray chunk = file.read(searchChunkSize);
        if (chunk.isEmpty())
            return false;
        if (chunk.contains(data))
            return true;
        if (chunk.size() < searchChunkSize)
            return false;
    }
}

QByteArray PostRequest::generateUniqueBoundaryForCurrentRequest()
{
    const std::optional<QString> probe = generateFileWithPostHTTPBodyWithBoundary({});
    QByteArray boundary = generateRandomBoundary();
    if (probe) {
        while (isFileContainsData(*probe, boundary))
            boundary = generateRandomBoundary();
        QFile::remove(*probe);
    }
    return boundary;
}

qint64 PostRequest::getSizeOfFile(const QString &path)
{
    return QFileInfo(path).size();
}

std::optional<QString> PostRequest::httpBodyFilePath() const
{
    const QMutexLocker lock(&m_mutex);
    return m_httpBodyFilePath;
}

void PostRequest::removeFileWithHTTPBody()
{
    std::optional<QString> path;
    {
        const QMutexLocker lock(&m_mutex);
        path = std::exchange(m_httpBodyFilePath, std::nullopt);
    }
    if (path)
        QFile::remove(*path);
}

std::optional<platform::HttpRequest> PostRequest::generateRequest()
{
    if (!m_url)
        return std::nullopt;
    platform::HttpRequest request{*m_url};
    request.timeout = std::chrono::milliseconds(qint64(m_timeout * 1000));
    const QByteArray boundary = generateUniqueBoundaryForCurrentRequest();
    request.method = "POST";
    request.contentType = "multipart/form-data; charset=utf-8; boundary=" + boundary;
    removeFileWithHTTPBody();
    const std::optional<QString> path = generateFileWithPostHTTPBodyWithBoundary(boundary);
    if (!path)
        return std::nullopt;
    {
        const QMutexLocker lock(&m_mutex);
        m_httpBodyFilePath = path;
    }
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    request.body = file.readAll();
    request.headers.append({"Content-Length", QByteArray::number(quint64(getSizeOfFile(*path)))});
    return request;
}

int PostRequest::performRequestAndWait()
{
    if (!m_url || !isAllowedUrl(*m_url))
        return 0;
    const std::optional<platform::HttpRequest> request = generateRequest();
    if (!request)
        return 0;
    platform::Result<platform::HttpResponse> answer = [&] {
        platform::BlockingScope waiting;
        return platform::HttpClient::send(*request);
    }();
    removeFileWithHTTPBody();
    return answer ? answer->statusCode : 0;
}

} // namespace purgo
