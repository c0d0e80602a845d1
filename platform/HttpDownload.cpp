#include "platform/HttpClient.h"

#include "platform/Dispatch.h"
#include "platform/TempDir.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <openssl/evp.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>
#include <unistd.h>

namespace purgo::platform {

namespace {

/// Received bytes on their way to the file and the digests.
struct Chunk
{
    std::unique_ptr<char[]> data;
    qint64 size = 0;
};
using SharedChunk = std::shared_ptr<const Chunk>;

/// Receive buffers used again once written and hashed. A chunk goes back to the pool when its
/// last holder (the receiving thread or a digest thread) lets it go, so a download of a
/// gigabyte touches only the few megabytes that wait for the digests, not a gigabyte of fresh
/// memory.
class ChunkPool final : public std::enable_shared_from_this<ChunkPool>
{
public:
    static constexpr qint64 ChunkBytes = 1024 * 1024;

    /// An empty chunk of `ChunkBytes` room.
    std::shared_ptr<Chunk> take()
    {
        std::unique_ptr<Chunk> chunk;
        {
            std::lock_guard lock(m_lock);
            if (!m_free.empty()) {
                chunk = std::move(m_free.back());
                m_free.pop_back();
            }
        }
        if (!chunk) {
            chunk = std::make_unique<Chunk>();
            chunk->data = std::make_unique_for_overwrite<char[]>(std::size_t(ChunkBytes));
        }
        chunk->size = 0;
        return std::shared_ptr<Chunk>(chunk.release(), [pool = shared_from_this()](Chunk *used) {
            std::lock_guard lock(pool->m_lock);
            pool->m_free.emplace_back(used);
        });
    }

private:
    std::mutex m_lock;
    std::vector<std::unique_ptr<Chunk>> m_free; // guarded by m_lock
};

/// One digest computed on a thread of its own, so that hashing never holds up the receiving
/// thread. Chunks are shared, not copied; at most `MaxQueuedBytes` wait, beyond that `add`
/// waits for the digest to catch up.
class DigestWorker final
{
public:
    explicit DigestWorker(const EVP_MD *kind) : m_context(EVP_MD_CTX_new(), &EVP_MD_CTX_free)
    {
        m_ok = m_context && EVP_DigestInit_ex(m_context.get(), kind, nullptr) == 1;
        if (m_ok)
            m_thread = std::thread([this] { run(); });
    }
    ~DigestWorker() { stop(); }
    DigestWorker(const DigestWorker &) = delete;
    DigestWorker &operator=(const DigestWorker &) = delete;

    [[nodiscard]] bool ok() const { return m_ok; }

    void add(const SharedChunk &chunk)
    {
        std::unique_lock lock(m_lock);
        if (m_queuedBytes >= MaxQueuedBytes) {
            // Behind by the whole allowance: wait until half of it is hashed, not chunk by chunk.
            m_producerWaits = true;
            m_room.wait(lock, [&] { return m_queuedBytes <= MaxQueuedBytes / 2; });
            m_producerWaits = false;
        }
        const bool wasEmpty = m_queue.empty();
        m_queue.push_back(chunk);
        m_queuedBytes += chunk->size;
        if (wasEmpty)
            m_work.notify_one();
    }

    /// Waits for every chunk and gives the digest.
    QByteArray finish()
    {
        stop();
        QByteArray digest(EVP_MAX_MD_SIZE, '\0');
        unsigned int length = 0;
        EVP_DigestFinal_ex(m_context.get(), reinterpret_cast<unsigned char *>(digest.data()), &length);
        digest.resize(int(length));
        return digest;
    }

private:
    static constexpr qint64 MaxQueuedBytes = 32 * 1024 * 1024;

    void stop()
    {
        {
            std::lock_guard lock(m_lock);
            m_ending = true;
        }
        m_work.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }

    void run()
    {
        std::deque<SharedChunk> batch;
        for (;;) {
            {
                std::unique_lock lock(m_lock);
                m_work.wait(lock, [&] { return m_ending || !m_queue.empty(); });
                if (m_queue.empty())
                    return; // ending, and every chunk is hashed
                batch.swap(m_queue);
            }
            for (SharedChunk &chunk : batch) {
                EVP_DigestUpdate(m_context.get(), chunk->data.get(), size_t(chunk->size));
                const qint64 hashed = chunk->size;
                chunk.reset(); // back to the pool now, not after the whole batch
                std::lock_guard lock(m_lock);
                m_queuedBytes -= hashed;
                if (m_producerWaits && m_queuedBytes <= MaxQueuedBytes / 2)
                    m_room.notify_one();
            }
            batch.clear();
        }
    }

    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> m_context;
    bool m_ok = false;
    std::mutex m_lock;
    std::condition_variable m_work;
    std::condition_variable m_room;
    std::deque<SharedChunk> m_queue; // guarded by m_lock
    qint64 m_queuedBytes = 0;       // guarded by m_lock
    bool m_ending = false;          // guarded by m_lock
    bool m_producerWaits = false;   // guarded by m_lock
    std::thread m_thread;           // the context belongs to it until it is joined
};

} // namespace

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
    // The file as sent: Qt's own decompression would take a compressed body that ends early for
    // a whole one.
    req.setRawHeader("Accept-Encoding", "identity");
    QNetworkReply *reply = manager.get(req);
    std::unique_ptr<QNetworkReply> replyOwner(reply);
    reply->setReadBufferSize(ReadBufferBytes);

    enum class Failure { None, Cancelled, Idle, TooLarge, BadRedirect, Status, Write };
    Failure failure = Failure::None;
    int failedStatus = 0;
    // OpenSSL's digests (several times faster than the portable ones), each asked for on its own
    // thread.
    std::optional<DigestWorker> sha256;
    std::optional<DigestWorker> sha512;
    if (request.sha256)
        sha256.emplace(EVP_sha256());
    if (request.sha512)
        sha512.emplace(EVP_sha512());
    if ((sha256 && !sha256->ok()) || (sha512 && !sha512->ok()))
        return Error::platform(Error::IoError, QStringLiteral("cannot start the digests"));
    qint64 received = 0;
    qint64 expected = -1;
    QEventLoop loop;
    // When data last came; looked at with the cancel flag, so that a chunk costs no timer.
    QElapsedTimer sinceData;
    sinceData.start();

    auto fail = [&](Failure f) {
        if (failure != Failure::None)
            return;
        failure = f;
        reply->abort();
    };
    const auto chunks = std::make_shared<ChunkPool>();
    auto drain = [&] {
        bool any = false;
        while (failure == Failure::None && reply->bytesAvailable() > 0) {
            const std::shared_ptr<Chunk> chunk = chunks->take();
            const qint64 read = reply->read(chunk->data.get(), ChunkPool::ChunkBytes);
            if (read <= 0)
                break;
            chunk->size = read;
            any = true;
            received += read;
            if (received > request.maxBytes) {
                fail(Failure::TooLarge);
                return;
            }
            if (file.write(chunk->data.get(), read) != read) {
                fail(Failure::Write);
                return;
            }
            if (sha256)
                sha256->add(chunk);
            if (sha512)
                sha512->add(chunk);
        }
        if (!any)
            return;
        sinceData.restart();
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
    QTimer cancelPoll;
    QObject::connect(&cancelPoll, &QTimer::timeout, reply, [&] {
        if (request.cancel && request.cancel->load())
            fail(Failure::Cancelled);
        else if (request.idleTimeout.count() > 0 && sinceData.elapsed() > request.idleTimeout.count())
            fail(Failure::Idle);
    });
    cancelPoll.start(20);

    if (request.cancel && request.cancel->load())
        fail(Failure::Cancelled);
    if (!reply->isFinished()) {
        BlockingScope waiting;
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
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
    if (sha256)
        result.sha256 = sha256->finish();
    if (sha512)
        result.sha512 = sha512->finish();
    cleanup.keep = true;
    return result;
}

} // namespace purgo::platform
