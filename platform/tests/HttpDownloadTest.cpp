#include "platform/HttpClient.h"
#include "platform/ProcessRunner.h"
#include "platform/TempDir.h"

#include "tests/common/TestCertificate.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <thread>

using namespace purgo::platform;

namespace {

/// Bytes that differ from place to place, so that a piece written or hashed twice or out of
/// order shows.
constexpr size_t VariedBytes = 48 * 1024 * 1024 + 12345;

QByteArray variedBytes(qint64 offset, qint64 length)
{
    QByteArray bytes(length, Qt::Uninitialized);
    char *data = bytes.data();
    for (qint64 index = 0; index < length; ++index) {
        const qint64 at = offset + index;
        data[index] = char((at * 7 + at / 4093) & 0xff);
    }
    return bytes;
}

/// A gzip stream of some 300 KB of text.
std::string gzipOfText()
{
    // Through the process runner, which also starts children under ThreadSanitizer.
    purgo::platform::ProcessOptions options;
    for (int i = 0; i < 20000; ++i)
        options.standardInput += QByteArray::number(i * 7919 % 100003) + " of the download\n";
    const purgo::platform::ProcessResult gzip =
        purgo::platform::ProcessRunner::run(purgo::platform::ProcessRunner::findExecutable(QStringLiteral("gzip")), {QStringLiteral("-c")}, options);
    return gzip.succeeded() ? gzip.standardOutput.toStdString() : std::string();
}

/// A plain HTTP server on 127.0.0.1 (downloads reach it through the test switch).
class DownloadServer
{
public:
    DownloadServer()
    {
        m_server.Get("/file.zip", [](const httplib::Request &, httplib::Response &res) {
            res.set_content(std::string(300000, 'z'), "application/zip");
        });
        m_server.Get("/chunked", [](const httplib::Request &, httplib::Response &res) {
            res.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink &sink) {
                if (offset >= 3 * 65536) {
                    sink.done();
                    return true;
                }
                const std::string part(65536, char('a' + offset / 65536));
                sink.write(part.data(), part.size());
                return true;
            });
        });
        m_server.Get("/varied", [](const httplib::Request &, httplib::Response &res) {
            res.set_content_provider(VariedBytes, "application/octet-stream", [](size_t offset, size_t length, httplib::DataSink &sink) {
                const QByteArray part = variedBytes(qint64(offset), qint64(std::min<size_t>(length, 100000)));
                sink.write(part.constData(), size_t(part.size()));
                return true;
            });
        });
        // Half of a gzip body that announces the whole.
        m_server.Get("/gzip-cut", [](const httplib::Request &, httplib::Response &res) {
            static const std::string whole = gzipOfText();
            res.set_header("Content-Encoding", "gzip");
            res.set_content_provider(whole.size(), "application/octet-stream", [](size_t offset, size_t, httplib::DataSink &sink) {
                if (offset == 0)
                    sink.write(whole.data(), whole.size() / 2);
                return offset == 0; // false: the server drops the connection
            });
        });
        m_server.Get("/missing", [](const httplib::Request &, httplib::Response &res) {
            res.status = 404;
            res.set_content("<html>not found</html>", "text/html");
        });
        m_server.Get("/stall", [this](const httplib::Request &, httplib::Response &res) {
            res.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink &sink) {
                const std::string part(1024, 's');
                sink.write(part.data(), part.size());
                for (int i = 0; i < 200 && !m_stopping; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                sink.done();
                return true;
            });
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~DownloadServer()
    {
        m_stopping = true;
        m_server.stop();
        m_thread.join();
    }
    [[nodiscard]] QUrl url(const QString &path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path)); }

private:
    httplib::Server m_server;
    std::thread m_thread;
    std::atomic_bool m_stopping{false};
    int m_port = 0;
};

HttpDownload loopback(const QUrl &url)
{
    HttpDownload d;
    d.url = url;
    d.allowLoopbackHttp = true;
    return d;
}

} // namespace

TEST(HttpDownloadTest, StreamsIntoAFreshFolderAndHashes)
{
    DownloadServer server;
    const Result<HttpDownloadResult> a = HttpClient::download(loopback(server.url(QStringLiteral("/file.zip"))));
    const Result<HttpDownloadResult> b = HttpClient::download(loopback(server.url(QStringLiteral("/file.zip"))));
    ASSERT_TRUE(a) << a.error().message().toStdString();
    ASSERT_TRUE(b);
    EXPECT_NE(a->folder, b->folder) << "each download gets its own folder";
    const QByteArray body(300000, 'z');
    EXPECT_EQ(purgo::test::readFile(a->filePath), body);
    EXPECT_EQ(a->sha256, QCryptographicHash::hash(body, QCryptographicHash::Sha256));
    EXPECT_EQ(a->sha512, QCryptographicHash::hash(body, QCryptographicHash::Sha512));
    EXPECT_EQ(a->statusCode, 200);
    EXPECT_EQ(QFileInfo(a->folder).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

TEST(HttpDownloadTest, ComputesOnlyTheDigestsAskedFor)
{
    DownloadServer server;
    const QByteArray body(300000, 'z');
    struct Row
    {
        const char *label;
        bool sha256;
        bool sha512;
    };
    for (const Row &row : {Row{"sha256 only", true, false}, Row{"sha512 only", false, true}, Row{"none", false, false}}) {
        SCOPED_TRACE(row.label);
        HttpDownload request = loopback(server.url(QStringLiteral("/file.zip")));
        request.sha256 = row.sha256;
        request.sha512 = row.sha512;
        const Result<HttpDownloadResult> r = HttpClient::download(request);
        ASSERT_TRUE(r) << r.error().message().toStdString();
        EXPECT_EQ(purgo::test::readFile(r->filePath), body);
        EXPECT_EQ(r->sha256, row.sha256 ? QCryptographicHash::hash(body, QCryptographicHash::Sha256) : QByteArray());
        EXPECT_EQ(r->sha512, row.sha512 ? QCryptographicHash::hash(body, QCryptographicHash::Sha512) : QByteArray());
        QDir(r->folder).removeRecursively();
    }
}

TEST(HttpDownloadTest, ALargeDownloadKeepsEveryByteInPlaceWhileTheDigestsLagBehind)
{
    // More than the digests may fall behind by, so buffers are used again while others wait.
    DownloadServer server;
    const Result<HttpDownloadResult> r = HttpClient::download(loopback(server.url(QStringLiteral("/varied"))));
    ASSERT_TRUE(r) << r.error().message().toStdString();
    const QByteArray body = variedBytes(0, qint64(VariedBytes));
    EXPECT_EQ(r->size, qint64(VariedBytes));
    EXPECT_TRUE(purgo::test::readFile(r->filePath) == body) << "the file differs from what was sent";
    EXPECT_EQ(r->sha256, QCryptographicHash::hash(body, QCryptographicHash::Sha256));
    EXPECT_EQ(r->sha512, QCryptographicHash::hash(body, QCryptographicHash::Sha512));
    QDir(r->folder).removeRecursively();
}

TEST(HttpDownloadTest, ProgressWithoutALength)
{
    DownloadServer server;
    HttpDownload d = loopback(server.url(QStringLiteral("/chunked")));
    QList<std::pair<qint64, qint64>> seen;
    d.progress = [&](qint64 received, qint64 expected) { seen.append({received, expected}); };
    const Result<HttpDownloadResult> r = HttpClient::download(d);
    ASSERT_TRUE(r) << r.error().message().toStdString();
    EXPECT_EQ(r->size, 3 * 65536);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last().first, 3 * 65536);
    for (const auto &[received, expected] : seen)
        EXPECT_EQ(expected, -1);
}

TEST(HttpDownloadTest, FailuresLeaveNoFolder)
{
    DownloadServer server;
    struct Row
    {
        const char *label;
        HttpDownload request;
        Error::PlatformCode code;
    };
    HttpDownload plain;
    plain.url = server.url(QStringLiteral("/file.zip")); // http without the test switch
    HttpDownload small = loopback(server.url(QStringLiteral("/file.zip")));
    small.maxBytes = 1000;
    HttpDownload idle = loopback(server.url(QStringLiteral("/stall")));
    idle.idleTimeout = std::chrono::milliseconds(300);
    HttpDownload cancelled = loopback(server.url(QStringLiteral("/stall")));
    cancelled.cancel = std::make_shared<std::atomic_bool>(false);
    cancelled.progress = [flag = cancelled.cancel](qint64, qint64) { flag->store(true); };
    const Row rows[] = {
        {"error page", loopback(server.url(QStringLiteral("/missing"))), Error::NetworkError},
        {"compressed and cut short", loopback(server.url(QStringLiteral("/gzip-cut"))), Error::NetworkError},
        {"plain http", plain, Error::InvalidData},
        {"ftp", loopback(QUrl(QStringLiteral("ftp://127.0.0.1/x"))), Error::InvalidData},
        {"too large", small, Error::TooLarge},
        {"no data in time", idle, Error::TimedOut},
        {"cancelled", cancelled, Error::Cancelled},
    };
    const Result<QString> temp = TempDir::path();
    ASSERT_TRUE(temp);
    const auto downloads = [&] { return QDir(*temp).entryList({QStringLiteral("download-*")}, QDir::Dirs); };
    const QStringList before = downloads();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        const Result<HttpDownloadResult> r = HttpClient::download(row.request);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().code(), int(row.code)) << r.error().message().toStdString();
        EXPECT_EQ(downloads(), before);
    }
}

TEST(HttpDownloadTest, HttpsNeverFollowsARedirectToHttp)
{
    QTemporaryDir dir;
    const auto cert = purgo::test::makeTestCertificate(dir.path());
    if (!cert)
        GTEST_SKIP() << "the openssl tool is needed to make a test certificate";
    DownloadServer plain;
    httplib::SSLServer tls(QFile::encodeName(cert->certPath).constData(), QFile::encodeName(cert->keyPath).constData());
    ASSERT_TRUE(tls.is_valid());
    const std::string plainFile = plain.url(QStringLiteral("/file.zip")).toString().toStdString();
    tls.Get("/down", [&](const httplib::Request &, httplib::Response &res) { res.set_redirect(plainFile); });
    tls.Get("/ok.zip", [](const httplib::Request &, httplib::Response &res) { res.set_content("secure", "application/zip"); });
    const int port = tls.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { tls.listen_after_bind(); });
    while (!tls.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    Result<HttpDownloadResult> ok = Error();
    Result<HttpDownloadResult> down = Error();
    {
        purgo::test::TrustCertificateScope trust(cert->certPath);
        HttpDownload request;
        request.url = QUrl(QStringLiteral("https://127.0.0.1:%1/ok.zip").arg(port));
        ok = HttpClient::download(request);
        request.url = QUrl(QStringLiteral("https://127.0.0.1:%1/down").arg(port));
        request.allowLoopbackHttp = false;
        down = HttpClient::download(request);
    }
    tls.stop();
    thread.join();
    ASSERT_TRUE(ok) << ok.error().message().toStdString();
    EXPECT_EQ(purgo::test::readFile(ok->filePath), QByteArray("secure"));
    ASSERT_FALSE(down);
    EXPECT_EQ(down.error().code(), int(Error::NetworkError));
}
