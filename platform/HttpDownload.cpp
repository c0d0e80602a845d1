#include "platform/HttpClient.h"

#include "platform/CurlTransfer.h"
#include "platform/TempDir.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>

#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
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

namespace {

Result<HttpDownloadResult> downloadNow(const HttpDownload &request)
{
    const QString where = request.url.toDisplayString();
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

    internal::CurlTransfer transfer(request.url);
    if (!transfer.ready())
        return Error::platform(Error::IoError, QStringLiteral("cannot start a transfer"));
    internal::CurlTransfer::Rules rules;
    rules.maxBodyBytes = request.maxBytes;
    rules.tooLarge = QStringLiteral("the file exceeds %1 bytes").arg(request.maxBytes);
    rules.maxRedirects = 5;
    rules.hopAllowed = [allow = request.allowLoopbackHttp](const QUrl &target) { return HttpClient::isSecureOrTestLoopback(target, allow); };
    rules.refusedHop = QStringLiteral("refused a redirect to an address that is not https");
    transfer.setRules(rules);
    // The file as sent: no coding is offered, and none undone.
    transfer.setRequestFields({{"User-Agent", "Mozilla/5.0"}, {"Accept-Encoding", "identity"}});
    // Large reads: a file of gigabytes comes in fewer, fuller pieces.
    curl_easy_setopt(transfer.handle(), CURLOPT_BUFFERSIZE, long(CURL_MAX_READ_SIZE));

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
    // When data last came; looked at with the cancel flag in the transfer's progress calls.
    QElapsedTimer sinceData;
    sinceData.start();
    const auto chunks = std::make_shared<ChunkPool>();
    std::shared_ptr<Chunk> filling;
    // A full chunk (or the last one) goes to the file and the digests.
    const auto flush = [&]() -> bool {
        if (!filling || filling->size == 0)
            return true;
        if (file.write(filling->data.get(), filling->size) != filling->size) {
            transfer.fail(Error::IoError, QStringLiteral("cannot write %1: %2").arg(result.filePath, file.errorString()));
            return false;
        }
        if (sha256)
            sha256->add(filling);
        if (sha512)
            sha512->add(filling);
        filling.reset();
        return true;
    };
    transfer.setHeadCheck([&] {
        const int status = transfer.statusCode();
        if (status < 200 || status >= 300) {
            transfer.fail(Error::NetworkError, QStringLiteral("the server answered with status %1").arg(status));
            return false;
        }
        bool number = false;
        const qint64 length = internal::headerOf(transfer.headers(), "Content-Length").toLongLong(&number);
        expected = number ? length : -1;
        return true;
    });
    transfer.setSink([&](const char *data, size_t size) {
        qint64 left = qint64(size);
        while (left > 0) {
            if (!filling)
                filling = chunks->take();
            const qint64 room = ChunkPool::ChunkBytes - filling->size;
            const qint64 taken = qMin(room, left);
            std::memcpy(filling->data.get() + filling->size, data, std::size_t(taken));
            filling->size += taken;
            data += taken;
            left -= taken;
            if (filling->size == ChunkPool::ChunkBytes && !flush())
                return false;
        }
        received += qint64(size);
        sinceData.restart();
        if (request.progress)
            request.progress(received, expected);
        return true;
    });
    transfer.setPoll([&] {
        if (request.cancel && request.cancel->load()) {
            transfer.fail(Error::Cancelled, QStringLiteral("cancelled"));
            return false;
        }
        if (request.idleTimeout.count() > 0 && sinceData.elapsed() > request.idleTimeout.count()) {
            transfer.fail(Error::TimedOut, QStringLiteral("no data for %1 ms").arg(request.idleTimeout.count()));
            return false;
        }
        return true;
    });

    if (request.cancel && request.cancel->load())
        return Error::platform(Error::Cancelled, QStringLiteral("%1: cancelled").arg(where));
    if (const std::optional<Error> failed = transfer.perform(where))
        return *failed;
    if (!flush())
        return Error::platform(Error::IoError, QStringLiteral("cannot write %1: %2").arg(result.filePath, file.errorString()));
    if (request.cancel && request.cancel->load())
        return Error::platform(Error::Cancelled, QStringLiteral("%1: cancelled").arg(where));
    const int status = transfer.statusCode();
    if (status < 200 || status >= 300)
        return Error::platform(Error::NetworkError, QStringLiteral("%1: the server answered with status %2").arg(where).arg(status));
    if (!file.flush())
        return Error::platform(Error::IoError, QStringLiteral("cannot write %1: %2").arg(result.filePath, file.errorString()));
    file.close();

    result.size = received;
    result.statusCode = status;
    result.finalUrl = transfer.effectiveUrl();
    result.contentDisposition = internal::headerOf(transfer.headers(), "Content-Disposition");
    if (sha256)
        result.sha256 = sha256->finish();
    if (sha512)
        result.sha512 = sha512->finish();
    cleanup.keep = true;
    return result;
}

} // namespace

Result<HttpDownloadResult> HttpClient::download(const HttpDownload &request)
{
    if (!isSecureOrTestLoopback(request.url, request.allowLoopbackHttp))
        return Error::platform(Error::InvalidData, QStringLiteral("only https is downloaded: %1").arg(request.url.toDisplayString()));
    std::optional<Result<HttpDownloadResult>> result;
    internal::runBlocking([&] { result.emplace(downloadNow(request)); });
    return std::move(*result);
}

} // namespace purgo::platform
