#include "platform/HttpClient.h"
#include "platform/ProcessRunner.h"
#include "tests/common/RawTlsServer.h"
#include "tests/common/TestCertificate.h"
#include "tests/common/TestSupport.h"

#include <httplib.h>

#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpServer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <functional>
#include <optional>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// AddressSanitizer keeps freed blocks in a quarantine of 256 MB before it hands their memory out
// again, so in its builds every buffer a transfer frees stays resident for a while.
#if defined(__SANITIZE_ADDRESS__)
#define PURGO_FREED_MEMORY_QUARANTINED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test sits on a line of its own, inside the check that `__has_feature` exists: a
// preprocessor that does not know the name could not parse the call, even behind `&&`.
#define PURGO_FREED_MEMORY_QUARANTINED 1
#endif
#endif

using purgo::platform::Error;
using purgo::platform::HttpClient;
using purgo::platform::HttpFormPart;
using purgo::platform::HttpRequest;
using purgo::platform::HttpResponse;
using purgo::platform::ProcessOptions;
using purgo::platform::ProcessResult;
using purgo::platform::ProcessRunner;
using purgo::platform::Result;

namespace {

/// A text of 200,000 bytes that does not compress to nothing.
std::string plainText()
{
    std::string text;
    // The numbers jump about so that neighbouring lines differ: i = 0, 1, 2 give 0, 7919, 15838,
    // and i = 13 wraps from 102947 to 2944. A line has at least 19 bytes, so there are fewer than
    // 11,000 of them and the product stays below 100 million, well inside an int.
    for (int i = 0; text.size() < 200000; ++i)
        text += "line " + std::to_string(i * 7919 % 100003) + " of the feed\n";
    // The loop ends at or just past the mark, so the last line is cut to make the size exact.
    text.resize(200000);
    return text;
}

// Pipes `text` through the gzip tool and returns the compressed stream. A run that does not
// succeed gives an empty string instead of a test failure, so the trouble shows only in the tests
// that read the stream.
std::string gzipped(const std::string &text = plainText())
{
    // Through the process runner, which also starts children under ThreadSanitizer.
    ProcessOptions options;
    options.standardInput = QByteArray::fromStdString(text);
    const ProcessResult gzip = ProcessRunner::run(ProcessRunner::findExecutable(QStringLiteral("gzip")), {QStringLiteral("-c")}, options);
    return gzip.succeeded() ? gzip.standardOutput.toStdString() : std::string();
}

/// The resident memory of this process, in bytes.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field of statm counts resident pages, not bytes: 2,000 pages of 4,096 bytes make
    // 8,192,000. A file that cannot be opened or has too few fields gives 0.
    return fields.size() > 1 ? fields[1].toLongLong() * ::sysconf(_SC_PAGESIZE) : 0;
}

// Returns false as soon as a write fails or takes nothing; by then a first part of `data` may
// already have gone out.
bool writeWhole(int connection, const char *data, qsizetype size)
{
    // A socket may take less than it is offered: if a first write of 16,384 bytes takes 10,000,
    // the next one offers the remaining 6,384 from `data + 10000`.
    for (qsizetype written = 0; written < size;) {
        const ssize_t put = ::write(connection, data + written, size_t(size - written));
        if (put <= 0)
            return false;
        written += put;
    }
    return true;
}

// Sends by the array's size, so zero bytes inside an answer go out too. A string literal passed
// here is first turned into a QByteArray and therefore ends at its first zero byte.
bool writeWhole(int connection, const QByteArray &bytes)
{
    return writeWhole(connection, bytes.constData(), bytes.size());
}

/// A connection to 127.0.0.1:`port`; -1 when none.
int connectToLoopback(int port)
{
    // Close-on-exec keeps the socket out of child processes; one that inherited it would hold the
    // connection open after this process has closed it.
    const int connection = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Address and port are stored in network byte order, whatever the machine's own is: port 8080
    // is 0x1F90 and has to lie in memory as the bytes 1F 90.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(quint16(port));
    // On success the descriptor belongs to the caller, who has to close it. On failure it is
    // closed below, so a result of -1 leaves nothing open.
    if (connection >= 0 && ::connect(connection, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
        return connection;
    if (connection >= 0)
        ::close(connection);
    return -1;
}

/// Passes bytes both ways between two connections until either side ends or both are quiet for
/// five seconds.
void relayBetween(int one, int other)
{
    // One buffer serves both directions, since what is read from one side is written out in full
    // before the next read. Neither descriptor is closed here; both stay with the caller.
    char buffer[16384];
    for (;;) {
        pollfd ends[2] = {{one, POLLIN, 0}, {other, POLLIN, 0}};
        // The five seconds start anew with each wait, so a transfer that keeps moving may take
        // longer in total. A timeout (0) and a failed poll (-1) both end the relay.
        if (::poll(ends, 2, 5000) <= 0)
            return;
        for (int side = 0; side < 2; ++side) {
            // poll reports a hang-up or an error without being asked to. Counting them as readable
            // lets the read below return 0 or -1 and end the relay; skipping them would make the
            // loop spin, as poll would return at once each time.
            if ((ends[side].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;
            const ssize_t got = ::read(ends[side].fd, buffer, sizeof buffer);
            // `1 - side` is the opposite end: what comes from side 0 goes to side 1 and the other
            // way round. The end of one direction ends both.
            if (got <= 0 || !writeWhole(ends[1 - side].fd, buffer, got))
                return;
        }
    }
}

/// Sets an environment variable while the scope lives.
class EnvironmentScope final
{
public:
    EnvironmentScope(const char *name, const QByteArray &value) : m_name(name) { qputenv(name, value); }
    // Removes the variable instead of bringing back a value it had before, so after the scope it
    // is unset in any case.
    ~EnvironmentScope() { qunsetenv(m_name); }
    EnvironmentScope(const EnvironmentScope &) = delete;
    EnvironmentScope &operator=(const EnvironmentScope &) = delete;

private:
    // Kept as a pointer and read again in the destructor, so the name has to outlive the scope; a
    // string literal does.
    const char *m_name;
};

/// A plain server on 127.0.0.1 that reads each request's head and hands it, with the connection,
/// to `serve`, then closes the connection: for answers no HTTP library sends, and for proxies.
class RawServer final
{
public:
    // Tag that selects the constructor whose function gets the connection itself and may write
    // several times, relay, or write nothing at all.
    struct Serving
    {
    };

    /// Writes what `answer` makes of each request's head.
    explicit RawServer(std::function<QByteArray(const QByteArray &head)> answer)
        : RawServer(Serving{}, [answer = std::move(answer)](int connection, const QByteArray &head) { writeWhole(connection, answer(head)); })
    {
    }

    // Sets up the listening socket and starts the serving thread. If a step fails, `port()` stays
    // 0 and no thread runs. `serve` is called on that thread, so whatever it captures by reference
    // has to outlive the server.
    RawServer(Serving, std::function<void(int connection, const QByteArray &head)> serve) : m_serve(std::move(serve))
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The address still has port 0 at bind, which lets the kernel choose a free one;
        // getsockname then writes the chosen port back into the same struct. From listen on,
        // clients can connect even before run() accepts them, as they wait in the queue.
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), length) != 0 || ::listen(m_socket, 8) != 0
            || ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        // Started in the constructor's body and as its last step: `m_lock` and `m_heads` are
        // declared after `m_thread`, yet are constructed by now, and run() uses both.
        m_thread = std::thread([this] { run(); });
    }
    // The thread is joined before the socket is closed, because run() polls and accepts on it. An
    // idle server notices the flag within one 20 ms wait; one that is serving finishes that
    // connection first.
    ~RawServer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_socket >= 0)
            ::close(m_socket);
    }
    RawServer(const RawServer &) = delete;
    RawServer &operator=(const RawServer &) = delete;

    [[nodiscard]] int port() const { return m_port; }
    /// The heads of the requests read so far.
    [[nodiscard]] QList<QByteArray> heads() const
    {
        // The lock is held until the list has been copied into the result, so the serving thread
        // cannot append in the middle of the copy.
        std::lock_guard lock(m_lock);
        return m_heads;
    }

private:
    // Serves one connection after the other on the server's thread. The short poll, in place of a
    // blocking accept, is what lets the loop see `m_stop` when no client comes.
    void run()
    {
        while (!m_stop) {
            pollfd waiting{m_socket, POLLIN, 0};
            if (::poll(&waiting, 1, 20) <= 0)
                continue;
            const int connection = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            QByteArray head;
            char buffer[4096];
            // The whole of `head` is searched after each read, since the blank line may arrive
            // split over two of them. A close or two seconds of silence ends the reading early,
            // and what has come by then is still recorded and served. Body bytes that arrive with
            // the end of the head stay in it.
            while (!head.contains("\r\n\r\n")) {
                pollfd readable{connection, POLLIN, 0};
                if (::poll(&readable, 1, 2000) <= 0)
                    break;
                const ssize_t got = ::read(connection, buffer, sizeof buffer);
                if (got <= 0)
                    break;
                head.append(buffer, qsizetype(got));
            }
            {
                // Recorded before `m_serve` writes anything, so a test that has its answer in hand
                // also finds the request in `heads()`.
                std::lock_guard lock(m_lock);
                m_heads.append(head);
            }
            // Runs to its end before the next accept, so a serving function that relays a tunnel
            // holds up the other clients. The connection is closed here afterwards and not by the
            // function.
            m_serve(connection, head);
            ::shutdown(connection, SHUT_WR);
            ::close(connection);
        }
    }

    std::function<void(int, const QByteArray &)> m_serve;
    int m_socket = -1;
    // Stays 0 when the socket could not be set up, which tests check before they build an address
    // from it.
    int m_port = 0;
    // Written by the destructor on the test's thread and read by the serving loop, hence atomic.
    std::atomic_bool m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_lock;
    QList<QByteArray> m_heads; // guarded by m_lock
};

/// A server on 127.0.0.1 with the endpoints the tests need, on a port of its own.
class HttpClientTest : public ::testing::Test
{
protected:
    // All routes are registered before the server listens, so its table of handlers does not
    // change while requests are served. The handlers run on the server's own threads.
    void SetUp() override
    {
        m_server.Get("/hello", [](const httplib::Request &req, httplib::Response &res) {
            res.set_header("X-Reply", "yes");
            // A request without the X-Test field yields an empty value here, so the body is then
            // "hello " with its trailing space.
            res.set_content("hello " + req.get_header_value("X-Test"), "text/plain");
        });
        m_server.Post("/echo", [](const httplib::Request &req, httplib::Response &res) {
            res.set_content(req.body, req.get_header_value("Content-Type"));
        });
        m_server.Post("/form", [this](const httplib::Request &req, httplib::Response &res) {
            // The map is filled on a server thread and read by the test's thread, so both sides
            // take the lock.
            std::lock_guard lock(m_mutex);
            m_files = req.files;
            res.set_content("ok", "text/plain");
        });
        m_server.Get("/missing", [](const httplib::Request &, httplib::Response &res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        m_server.Get("/slow", [this](const httplib::Request &, httplib::Response &res) {
            std::unique_lock lock(m_mutex);
            // Holds the answer back far longer than the client's limit in the timeout test. The
            // predicate ends the wait as soon as TearDown sets the flag, so that the end of the
            // test does not have to sit out the 20 seconds.
            m_release.wait_for(lock, std::chrono::seconds(20), [this] { return m_stopping.load(); });
            res.set_content("late", "text/plain");
        });
        m_server.Get("/big", [](const httplib::Request &, httplib::Response &res) {
            res.set_content(std::string(1 << 20, 'b'), "application/octet-stream");
        });
        m_server.Get("/big-chunked", [](const httplib::Request &, httplib::Response &res) {
            res.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink &sink) {
                // `offset` counts the body bytes sent so far: 64 pieces of 16,384 make 1,048,576,
                // and the next call then ends the body with its last chunk through `done()`. No
                // length is announced, in contrast to /big.
                if (offset >= (1u << 20)) {
                    sink.done();
                    return true;
                }
                const std::string chunk(16384, 'c');
                return sink.write(chunk.data(), chunk.size());
            });
        });
        m_server.Get(R"(/redirect/(\d+))", [](const httplib::Request &req, httplib::Response &res) {
            // The number is the count of redirects still to come: /redirect/2 leads to
            // /redirect/1, then to /redirect/0, which answers.
            const int n = std::stoi(req.matches[1]);
            if (n == 0)
                res.set_content("arrived", "text/plain");
            else
                res.set_redirect("/redirect/" + std::to_string(n - 1));
        });
        // Answers that break off after their status line.
        m_server.Get("/cut-length", [](const httplib::Request &, httplib::Response &res) {
            // Announces 1,000 bytes and delivers 500: the call at offset 0 writes them and returns
            // true, the next one, at offset 500, returns false.
            res.set_content_provider(1000, "text/plain", [](size_t offset, size_t, httplib::DataSink &sink) {
                if (offset == 0)
                    sink.write(std::string(500, 'p').data(), 500);
                return offset == 0; // false: the server drops the connection
            });
        });
        // Whole chunks, then the connection closes without the last (zero-size) chunk: the bytes
        // that came would read as a complete document.
        m_server.Get("/chunked-cut", [](const httplib::Request &, httplib::Response &res) {
            res.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink &sink) {
                // Each write becomes a chunk of its own, here of 11 and 12 bytes. The second call
                // comes at offset 23 and returns false, without `done()`, so the zero-size chunk
                // is not sent.
                if (offset == 0) {
                    sink.write("first line\n", 11);
                    sink.write("second line\n", 12);
                }
                return offset == 0;
            });
        });
        m_server.Get("/chunked-cut-after-fields", [](const httplib::Request &, httplib::Response &res) {
            // Fails on its very first call, so the status line and the fields go out and not a
            // single chunk.
            res.set_chunked_content_provider("application/octet-stream", [](size_t, httplib::DataSink &) { return false; });
        });
        m_server.Get("/gzip-chunked-cut", [this](const httplib::Request &, httplib::Response &res) {
            const std::string half = m_gzip.substr(0, m_gzip.size() / 2);
            res.set_header("Content-Encoding", "gzip");
            // `half` is captured by value because the provider is called after this handler has
            // returned, when its local variables are gone.
            res.set_chunked_content_provider("application/octet-stream", [half](size_t offset, httplib::DataSink &sink) {
                if (offset == 0)
                    sink.write(half.data(), half.size());
                return offset == 0;
            });
        });
        // Bodies gzipped here go as octet streams, which the server does not compress again.
        m_server.Get("/gzip-cut", [this](const httplib::Request &, httplib::Response &res) {
            const std::string half = m_gzip.substr(0, m_gzip.size() / 2);
            res.set_header("Content-Encoding", "gzip");
            // The length of the full stream is announced while half of it is sent, so the answer
            // is short both by its framing and as a gzip stream.
            res.set_content_provider(m_gzip.size(), "application/octet-stream", [half](size_t offset, size_t, httplib::DataSink &sink) {
                if (offset == 0)
                    sink.write(half.data(), half.size());
                return offset == 0;
            });
        });
        m_server.Get("/gzip-corrupt", [this](const httplib::Request &, httplib::Response &res) {
            std::string broken = m_gzip;
            // Overwrites the stretch from one third to one half: of 60,000 bytes, those from
            // 20,000 to 29,999. Size and framing stay right, so the damage can be noticed only
            // when the gzip coding is undone.
            for (size_t i = broken.size() / 3; i < broken.size() / 2; ++i)
                broken[i] = char(0xA5 ^ i);
            res.set_header("Content-Encoding", "gzip");
            res.set_content(broken, "application/octet-stream");
        });
        m_server.Get("/gzip-whole", [this](const httplib::Request &, httplib::Response &res) {
            res.set_header("Content-Encoding", "gzip");
            res.set_content(m_gzip, "application/octet-stream");
        });
        m_server.Get("/gzip-zeros", [](const httplib::Request &, httplib::Response &res) {
            res.set_header("Content-Encoding", "gzip");
            // 4,194,304 zero bytes shrink to a few kilobytes, so what travels is far below the cap
            // the test sets, and only a count of the decompressed bytes reaches it.
            res.set_content(gzipped(std::string(4 << 20, '\0')), "application/octet-stream");
        });
        m_server.Get("/endless", [this](const httplib::Request &, httplib::Response &res) {
            res.set_chunked_content_provider("application/octet-stream", [this](size_t offset, httplib::DataSink &sink) {
                // 1 MB pieces as fast as the socket takes them; the bound only keeps a broken
                // client from taking the test machine's memory.
                if (offset >= (size_t(1) << 30) || m_stopping)
                    return false;
                // Built once and shared by all calls. The server lives in the process whose memory
                // the test measures, so a new megabyte for each call would blur the reading.
                static const std::string piece(1 << 20, 'e');
                return sink.write(piece.data(), piece.size());
            });
        });
        m_server.Get("/redirect-to", [](const httplib::Request &req, httplib::Response &res) {
            res.set_redirect(req.get_param_value("url"));
        });
        m_server.Get("/to-file", [](const httplib::Request &, httplib::Response &res) {
            res.set_redirect("file:///etc/passwd");
        });

        m_port = m_server.bind_to_any_port("127.0.0.1");
        // A fatal failure here skips the test's body, but GoogleTest still calls TearDown, which
        // therefore checks whether there is a thread to join.
        ASSERT_GT(m_port, 0);
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // stop() before the loop runs would be lost and leave the thread running for ever.
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    void TearDown() override
    {
        {
            // The flag is atomic, yet it is set under the mutex: otherwise /slow could find it
            // false, miss the notification sent just then, and begin its wait with nobody left to
            // wake it.
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_release.notify_all();
        // Comes after the waiting handlers have been released, since the listening thread ends
        // only when the running handlers have returned, and the join below waits for that thread.
        m_server.stop();
        if (m_thread.joinable())
            m_thread.join();
    }

    // `path` has to begin with a slash, as it directly follows the port. The result is of use only
    // after SetUp has filled in `m_port`.
    QUrl url(const char *path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(QString::fromUtf8(path)));
    }

    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    // Guards `m_files` and is the mutex that /slow waits with on `m_release`.
    std::mutex m_mutex;
    std::condition_variable m_release;
    // Atomic because /endless reads it without taking `m_mutex`.
    std::atomic_bool m_stopping{false};
    httplib::MultipartFormDataMap m_files; // guarded by m_mutex
    // Made anew for each test, as GoogleTest builds a fixture object per test. It is complete
    // before SetUp starts the server, and the handlers only read it.
    std::string m_gzip = gzipped(); ///< a gzip stream of `plainText()`
};

TEST_F(HttpClientTest, GetSendsHeadersAndReadsTheAnswer)
{
    const auto r = HttpClient::get(url("/hello"), {{"X-Test", "there"}});
    ASSERT_TRUE(r.ok()) << r.error().toString().toStdString();
    EXPECT_EQ(r->statusCode, 200);
    EXPECT_EQ(r->body, "hello there");
    // The server sent this field as X-Reply: looking up a field ignores case.
    EXPECT_EQ(r->header("x-reply"), "yes");
    EXPECT_EQ(r->header("Content-Type"), "text/plain");
    EXPECT_EQ(r->finalUrl, url("/hello"));
    EXPECT_TRUE(r->isSuccess());
}

TEST_F(HttpClientTest, PostSendsTheBodyWithItsType)
{
    // The letter outside ASCII, the zero byte and the text after it make sure the body is passed
    // on as bytes; treated as a C string it would end before "tail".
    QByteArray body("{\"key\": \"välue\"}\n");
    body.append('\0');
    body.append("tail");
    const auto r = HttpClient::post(url("/echo"), body, "application/json");
    ASSERT_TRUE(r.ok()) << r.error().toString().toStdString();
    EXPECT_EQ(r->body, body);
    EXPECT_EQ(r->header("Content-Type"), "application/json");
}

TEST_F(HttpClientTest, MultipartFieldsAndFilesArrive)
{
    QTemporaryDir dir;
    const QString onDisk = dir.filePath(QStringLiteral("log.txt"));
    purgo::test::writeFile(onDisk, "log line 1\nlog line 2\n");
    // The size is given because the first byte is zero, where a plain literal would end. It counts
    // 5 bytes, the 17 of the boundary look-alike and a final line break of 2, which makes 24.
    const QByteArray binary("\x00\x01\xff\r\n--boundary-like--\r\n", 24);

    // The first three parts carry their content in memory; the last has none and names a file on
    // disk, whose content has to be read and sent in its place.
    const QList<HttpFormPart> parts = {
        {QStringLiteral("email"), "ann@example.org", {}, {}, {}},
        {QStringLiteral("message"), "Line one\r\nLine \"two\"", {}, {}, {}},
        {QStringLiteral("attachment"), binary, QStringLiteral("data.bin"), {}, "application/octet-stream"},
        {QStringLiteral("log"), {}, QStringLiteral("log.txt"), onDisk, "text/plain"},
    };
    const auto r = HttpClient::postMultipart(url("/form"), parts);
    ASSERT_TRUE(r.ok()) << r.error().toString().toStdString();
    ASSERT_EQ(r->statusCode, 200);

    // The answer is here, but the map was written by a server thread, so it is read under the same
    // lock.
    std::lock_guard lock(m_mutex);
    ASSERT_EQ(m_files.count("email"), 1u);
    EXPECT_EQ(m_files.find("email")->second.content, "ann@example.org");
    EXPECT_EQ(m_files.find("message")->second.content, "Line one\r\nLine \"two\"");
    const auto &attachment = m_files.find("attachment")->second;
    EXPECT_EQ(QByteArray::fromStdString(attachment.content), binary);
    EXPECT_EQ(attachment.filename, "data.bin");
    EXPECT_EQ(attachment.content_type, "application/octet-stream");
    const auto &log = m_files.find("log")->second;
    EXPECT_EQ(log.content, "log line 1\nlog line 2\n");
    EXPECT_EQ(log.filename, "log.txt");
    EXPECT_EQ(log.content_type, "text/plain");
}

TEST_F(HttpClientTest, UnreadableFormFileIsAnError)
{
    const auto r = HttpClient::postMultipart(url("/form"), {{QStringLiteral("f"), {}, QStringLiteral("x"), QStringLiteral("/nonexistent/file"), {}}});
    ASSERT_FALSE(r.ok());
    // InvalidData marks a request that cannot be sent as it was given, as with a bad address or
    // header field; NetworkError is for transfers that failed.
    EXPECT_EQ(r.error().code(), Error::InvalidData);
}

// `ok()` tells that a whole answer came and `isSuccess()` judges its status, so a 404 is true for
// the first, false for the second, and keeps its body.
TEST_F(HttpClientTest, HttpErrorStatusIsAResponse)
{
    const auto r = HttpClient::get(url("/missing"));
    ASSERT_TRUE(r.ok()) << r.error().toString().toStdString();
    EXPECT_EQ(r->statusCode, 404);
    EXPECT_EQ(r->body, "not here");
    EXPECT_FALSE(r->isSuccess());
}

TEST_F(HttpClientTest, WholeTransferTimeLimit)
{
    HttpRequest request;
    request.url = url("/slow");
    // /slow sends nothing within this time, so the limit has to cover the wait for the answer's
    // first byte as well.
    request.timeout = std::chrono::milliseconds(300);
    const auto r = HttpClient::send(request);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code(), Error::TimedOut);
}

TEST_F(HttpClientTest, SizeLimitStopsLargeAnswers)
{
    // Both bodies have 1,048,576 bytes, but only /big announces that. The cap of 100,000 has to
    // hold with a length to go by and without one.
    for (const char *path : {"/big", "/big-chunked"}) {
        SCOPED_TRACE(path);
        HttpRequest request;
        request.url = url(path);
        request.maxBodyBytes = 100000;
        const auto r = HttpClient::send(request);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().code(), Error::TooLarge);

        // A copy, so the cap of 100,000 applies to the HEAD request too, while `request` stays a
        // GET for the last step.
        HttpRequest head = request;
        head.method = "HEAD"; // announces the large length but has no body
        const auto headOnly = HttpClient::send(head);
        ASSERT_TRUE(headOnly.ok()) << headOnly.error().toString().toStdString();
        EXPECT_TRUE(headOnly->body.isEmpty());

        // 2,097,152, twice the size of the body: the same request passes once the cap allows it,
        // so the refusal above was due to the cap alone.
        request.maxBodyBytes = 2 << 20;
        const auto fits = HttpClient::send(request);
        ASSERT_TRUE(fits.ok()) << fits.error().toString().toStdString();
        EXPECT_EQ(fits->body.size(), 1 << 20);
    }
}

TEST_F(HttpClientTest, EndlessFastAnswerStopsAtTheCapWithoutBuffering)
{
    // Memory is sampled while the transfer runs: what Qt's network thread buffers is freed again
    // before `send` returns.
    std::atomic_bool sampling{true};
    // Taken before the transfer, as only the growth counts; the process already holds the test's
    // own data and the server.
    const qint64 before = residentBytes();
    std::atomic<qint64> peak{before};
    std::thread sampler([&] {
        while (sampling) {
            // This thread alone writes `peak`, so the separate load and store lose no update. The
            // atomic is there for the read on the test's thread.
            peak = qMax(peak.load(), residentBytes());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    HttpRequest request;
    request.url = url("/endless");
    request.maxBodyBytes = 16ll * 1024 * 1024;
    const auto r = HttpClient::send(request);
    sampling = false;
    // Joined before the first ASSERT, which returns from the function when it fails: destroying a
    // std::thread that is still joinable ends the whole process.
    sampler.join();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code(), Error::TooLarge);
    const qint64 grown = peak - before;
    std::printf("endless answer, 16 MB cap: resident memory grew by %lld MB at most\n", grown / (1024 * 1024));
    // Leaves room above the 16 MB cap for the client's buffers and for the server's share, as both
    // run in this process. With the quarantine the limit comes to 356 MB.
    qint64 limit = 100ll * 1024 * 1024;
#ifdef PURGO_FREED_MEMORY_QUARANTINED
    limit += 256ll * 1024 * 1024; // still far below what an unbounded buffer reaches in that time
#endif
    EXPECT_LT(grown, limit);
}

TEST_F(HttpClientTest, AnswerThatBreaksOffIsAFailedTransfer)
{
    // The first five end too early, by their length, their chunks or their gzip stream; the last
    // is complete in its framing and broken inside. None may come back as a shorter body with a
    // good status.
    for (const char *path : {"/cut-length", "/chunked-cut", "/chunked-cut-after-fields", "/gzip-chunked-cut", "/gzip-cut", "/gzip-corrupt"}) {
        SCOPED_TRACE(path);
        const auto r = HttpClient::get(url(path));
        // The text after `<<` is evaluated only when the assertion fails, which is when `r` does
        // hold an answer to describe.
        ASSERT_FALSE(r.ok()) << "status " << r->statusCode << ", " << r->body.size() << " bytes";
        EXPECT_EQ(r.error().code(), Error::NetworkError);
    }
    // The cap holds for the decompressed body too.
    HttpRequest zeros;
    zeros.url = url("/gzip-zeros");
    // A quarter of the 4,194,304 bytes that /gzip-zeros unpacks to. The code has to be TooLarge,
    // which keeps a cap that was reached apart from a broken stream.
    zeros.maxBodyBytes = 1 << 20;
    const auto bomb = HttpClient::send(zeros);
    ASSERT_FALSE(bomb.ok());
    EXPECT_EQ(bomb.error().code(), Error::TooLarge);
    // A HEAD answer names the coding of a body it does not carry.
    HttpRequest head;
    head.url = url("/gzip-whole");
    head.method = "HEAD";
    // The empty body must not be taken for a gzip stream that was cut off at its start.
    const auto headOnly = HttpClient::send(head);
    ASSERT_TRUE(headOnly.ok()) << headOnly.error().toString().toStdString();
    EXPECT_TRUE(headOnly->body.isEmpty());
    // The whole compressed answer arrives decompressed.
    const auto whole = HttpClient::get(url("/gzip-whole"));
    ASSERT_TRUE(whole.ok()) << whole.error().toString().toStdString();
    EXPECT_EQ(whole->body.toStdString(), plainText());
}

TEST_F(HttpClientTest, RedirectsAreFollowedUpToTheLimit)
{
    // Pins the default limit at five: this address takes five redirects to reach /redirect/0, and
    // /redirect/6 below takes one more.
    const auto within = HttpClient::get(url("/redirect/5"));
    ASSERT_TRUE(within.ok()) << within.error().toString().toStdString();
    EXPECT_EQ(within->statusCode, 200);
    EXPECT_EQ(within->body, "arrived");
    EXPECT_EQ(within->finalUrl, url("/redirect/0"));

    const auto beyond = HttpClient::get(url("/redirect/6"));
    ASSERT_FALSE(beyond.ok());
    EXPECT_EQ(beyond.error().code(), Error::NetworkError);

    HttpRequest none;
    none.url = url("/redirect/1");
    // With a limit of 0 the first redirect is already one too many, and it is reported as an error
    // instead of being handed back as an answer.
    none.maxRedirects = 0;
    const auto refused = HttpClient::send(none);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code(), Error::NetworkError);
}

TEST_F(HttpClientTest, RedirectToAnotherSchemeIsRefused)
{
    // Either refused or handed back unfollowed; never a read of the local file.
    const auto r = HttpClient::get(url("/to-file"));
    if (r.ok()) {
        EXPECT_EQ(r->statusCode, 302);
        EXPECT_EQ(r->finalUrl, url("/to-file"));
        // Looks for the entry of the root user, which the local file would contain.
        EXPECT_FALSE(r->body.contains("root:"));
    } else {
        EXPECT_EQ(r.error().code(), Error::NetworkError);
    }
}

TEST_F(HttpClientTest, HttpsNeverRedirectsToPlainHttp)
{
    const QString openssl = purgo::platform::ProcessRunner::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty())
        GTEST_SKIP() << "the openssl tool is needed to make a test certificate";
    QTemporaryDir dir;
    const QString cert = dir.filePath(QStringLiteral("cert.pem"));
    const QString key = dir.filePath(QStringLiteral("key.pem"));
    // Makes a self-signed certificate, valid for a day, with its key unencrypted so that the
    // server can load it without a passphrase. The address stands in subjectAltName as an IP entry
    // because the URLs below name the host by its IP address, and it is against such an entry that
    // it is checked.
    const auto made = purgo::platform::ProcessRunner::run(
        openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                  QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert,
                  QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                  QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
    ASSERT_TRUE(made.succeeded()) << made.standardError.toStdString();

    httplib::SSLServer tls(QFile::encodeName(cert).constData(), QFile::encodeName(key).constData());
    ASSERT_TRUE(tls.is_valid());
    const std::string plainHello = url("/hello").toString().toStdString();
    // Captured by reference and filled in after the bind: /stay reads it when a request arrives,
    // by which time it holds the real port.
    int tlsPort = 0;
    tls.Get("/down", [&](const httplib::Request &, httplib::Response &res) { res.set_redirect(plainHello); });
    tls.Get("/stay", [&](const httplib::Request &, httplib::Response &res) {
        res.set_redirect("https://127.0.0.1:" + std::to_string(tlsPort) + "/ok");
    });
    tls.Get("/ok", [](const httplib::Request &, httplib::Response &res) { res.set_content("secure", "text/plain"); });
    tlsPort = tls.bind_to_any_port("127.0.0.1");
    ASSERT_GT(tlsPort, 0);
    std::thread thread([&] { tls.listen_after_bind(); });
    // As in SetUp, the server has to be running before anything can call `stop()`.
    while (!tls.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    // Trust the test certificate for this process only while the test runs.
    const QString base = QStringLiteral("https://127.0.0.1:%1").arg(tlsPort);
    QUrl up = url("/redirect-to");
    // The address is percent-encoded as a whole, so that its own colons and slashes remain part of
    // the one `url` parameter.
    up.setQuery(QStringLiteral("url=") + QString::fromLatin1(QUrl::toPercentEncoding(base + QStringLiteral("/stay"))));
    // From plain http up to https, then back down.
    QUrl upAndDown = url("/redirect-to");
    upAndDown.setQuery(QStringLiteral("url=") + QString::fromLatin1(QUrl::toPercentEncoding(base + QStringLiteral("/down"))));
    HttpRequest oneRedirect;
    oneRedirect.url = up;
    // The way up takes two redirects, from /redirect-to to /stay and on to /ok. The one over plain
    // http uses up the allowance, so the one over https has to fail: the count goes on across the
    // change of scheme.
    oneRedirect.maxRedirects = 1;
    // Declared outside the trust scope so that the results outlive it. The checks come only after
    // the server's thread has been joined, since a failing ASSERT leaves the function.
    Result<HttpResponse> stay = Error();
    Result<HttpResponse> down = Error();
    Result<HttpResponse> upward = Error();
    Result<HttpResponse> tooFar = Error();
    Result<HttpResponse> backDown = Error();
    {
        const purgo::test::TrustCertificateScope trust(cert);
        stay = HttpClient::get(QUrl(base + QStringLiteral("/stay")));
        down = HttpClient::get(QUrl(base + QStringLiteral("/down")));
        // From plain http up to https, and on with the redirects that are left.
        upward = HttpClient::get(up);
        tooFar = HttpClient::send(oneRedirect);
        backDown = HttpClient::get(upAndDown);
    }
    tls.stop();
    thread.join();

    ASSERT_TRUE(stay.ok()) << stay.error().toString().toStdString();
    EXPECT_EQ(stay->body, "secure");
    ASSERT_FALSE(down.ok()) << down->statusCode;
    EXPECT_EQ(down.error().code(), Error::NetworkError);
    ASSERT_TRUE(upward.ok()) << upward.error().toString().toStdString();
    EXPECT_EQ(upward->body, "secure");
    EXPECT_EQ(upward->finalUrl, QUrl(base + QStringLiteral("/ok")));
    ASSERT_FALSE(tooFar.ok()) << tooFar->statusCode;
    EXPECT_EQ(tooFar.error().code(), Error::NetworkError);
    ASSERT_FALSE(backDown.ok()) << backDown->statusCode;
    EXPECT_EQ(backDown.error().code(), Error::NetworkError);
    // Two redirects are within the default limit, and the text of the message shows that the step
    // down to http was the reason and not some other network error.
    EXPECT_TRUE(backDown.error().message().contains(QLatin1String("https to http"))) << backDown.error().toString().toStdString();
}

TEST(HttpClientTlsTest, HttpsBodiesAreFramedAsPlainOnesAre)
{
    // A chunked body is whole only with its last chunk; a size line that is no number breaks
    // the transfer off, after a whole chunk too.
    QTemporaryDir dir;
    const auto cert = purgo::test::makeTestCertificate(dir.path());
    if (!cert)
        GTEST_SKIP() << "the openssl tool is needed to make a test certificate";
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n";
    // The size line is hexadecimal: b is 11, the length of "first line" with its line feed.
    const QByteArray chunk = "b\r\nfirst line\n\r\n";
    const QByteArray toTheClose = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nfirst line\n";
    // The size is passed because the data contains zero bytes. It is also what the last row's size
    // line announces, 1f being 31. The array refers to the literal without copying it. Within this
    // test the name hides the function `gzipped`.
    const QByteArray gzipped = QByteArray::fromRawData("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\x4b\xcb\x2c\x2a\x2e\x51\xc8\xc9\xcc\x4b\xe5\x02\x00"
                                                       "\x10\xfc\xef\xbd\x0b\x00\x00\x00",
                                                       31);
    using Ending = purgo::test::RawTlsServer::Ending;
    // A row that is `whole` has to deliver "first line" with its line feed, the others have to
    // fail as broken off. The sizes 2^64-1 and -1 share one 64-bit pattern, so a reader that lets
    // numbers wrap would confuse them.
    const struct
    {
        const char *label;
        QByteArray answer;
        bool whole;
        Ending ending = Ending::ClosureAlert;
    } rows[] = {
        {"with its last chunk", head + chunk + "0\r\n\r\n", true},
        {"a size of 2^64-1", head + chunk + "ffffffffffffffff\r\nsecond line\n", false},
        {"a size of -1", head + chunk + "-1\r\nsecond line\n", false},
        {"a size of zz", head + chunk + "zz\r\n", false},
        {"closed before the last chunk", head + chunk, false},
        {"a length it does not reach", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nfirst line\n", false},
        // A body that runs to the close is refused over https whatever the ending: libcurl takes
        // a close without TLS's closure alert, which anyone on the way can forge, for its end.
        {"to the close, after the closure alert", toTheClose, false},
        {"to the close, closed without the alert", toTheClose, false, Ending::Close},
        {"to the close, reset without the alert", toTheClose, false, Ending::Reset},
        {"its whole length, closed without the alert", "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\nfirst line\n", true, Ending::Close},
        {"its last chunk, closed without the alert", head + chunk + "0\r\n\r\n", true, Ending::Close},
        // A transfer coding before the chunks, never asked for, is refused even when whole: cut
        // short inside whole chunks it would be taken for whole.
        {"gzip before the chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n1f\r\n" + gzipped + "\r\n0\r\n\r\n", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.label);
        purgo::test::RawTlsServer server(cert->certPath, cert->keyPath, row.answer, row.ending);
        ASSERT_GT(server.port(), 0);
        const QUrl url(QStringLiteral("https://127.0.0.1:%1/feed.xml").arg(server.port()));
        // Holds an error from the start, so that it can be declared outside the trust scope and
        // assigned within it.
        Result<HttpResponse> r = Error::platform(Error::NetworkError, {});
        {
            const purgo::test::TrustCertificateScope trust(cert->certPath);
            r = HttpClient::get(url);
        }
        if (row.whole) {
            ASSERT_TRUE(r.ok()) << r.error().toString().toStdString();
            EXPECT_EQ(r->statusCode, 200);
            EXPECT_EQ(r->body, "first line\n");
        } else {
            ASSERT_FALSE(r.ok()) << r->statusCode << " " << r->body.toStdString();
            EXPECT_EQ(r.error().code(), Error::NetworkError) << r.error().toString().toStdString();
            // A refused certificate would give NetworkError as well, so the message is checked to
            // make sure the framing was the cause.
            EXPECT_TRUE(r.error().message().contains(QStringLiteral("broke off"))) << r.error().toString().toStdString();
        }
        // Exactly one: the client does not ask again after an answer that broke off.
        EXPECT_EQ(server.requests(), 1);
    }

    // The certificate is checked as before: not trusted, or not of the name asked for, no request.
    purgo::test::RawTlsServer server(cert->certPath, cert->keyPath, head + chunk + "0\r\n\r\n");
    // The trust scopes of the loop have ended, so the same certificate is now unknown.
    const auto untrusted = HttpClient::get(QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(server.port())));
    ASSERT_FALSE(untrusted.ok());
    EXPECT_EQ(untrusted.error().code(), Error::NetworkError);
    // With the certificate trusted again, the name is the only thing left that can make the next
    // request fail.
    const purgo::test::TrustCertificateScope trust(cert->certPath);
    const auto otherName = HttpClient::get(QUrl(QStringLiteral("https://localhost:%1/").arg(server.port())));
    ASSERT_FALSE(otherName.ok());
    EXPECT_EQ(otherName.error().code(), Error::NetworkError);
    // The refusal comes during the TLS handshake, before the request's head is sent.
    EXPECT_EQ(server.requests(), 0);
}

TEST_F(HttpClientTest, FieldWithALineBreakIsRefusedUnsent)
{
    // Written out as they are, these would turn one field into two lines: the first row into
    // "X-Test: there" and "X-Injected: 1". The rows cover a full line break, a bare line feed, and
    // breaks in the name as well as in the value.
    const purgo::platform::HttpHeaders rows[] = {
        {{"X-Test", "there\r\nX-Injected: 1"}},
        {{"X-Test", "there\nX-Injected: 1"}},
        {{"X-Te\r\nst", "there"}},
        {{"X-Test: there\r\nX-Injected", "1"}},
    };
    for (const auto &headers : rows) {
        SCOPED_TRACE(headers.first().first.toStdString() + " / " + headers.first().second.toStdString());
        const auto r = HttpClient::get(url("/hello"), headers);
        ASSERT_FALSE(r.ok()) << r->body.toStdString();
        EXPECT_EQ(r.error().code(), Error::InvalidData);
    }
}

TEST_F(HttpClientTest, BadUrlsAndClosedPortsAreErrors)
{
    const auto notHttp = HttpClient::get(QUrl(QStringLiteral("file:///etc/passwd")));
    ASSERT_FALSE(notHttp.ok());
    EXPECT_EQ(notHttp.error().code(), Error::InvalidData);

    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    // Has to be read before the close, as a server that is not listening reports port 0.
    const quint16 port = probe.serverPort();
    probe.close(); // the port is free again and nothing listens there
    const auto refused = HttpClient::get(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code(), Error::NetworkError);
}

TEST_F(HttpClientTest, BlockingCallsWorkOnWorkerThreads)
{
    std::atomic_int good{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        // `i` is captured by value because the loop goes on changing it. Each thread sends its own
        // number and expects it back, so answers mixed up between threads would be noticed.
        threads.emplace_back([&, i] {
            const auto r = HttpClient::get(url("/hello"), {{"X-Test", QByteArray::number(i)}});
            if (r.ok() && r->body == "hello " + QByteArray::number(i))
                ++good;
        });
    }
    for (std::thread &t : threads)
        t.join();
    // The threads only count, and the verdict is given here on the test's thread: a thread whose
    // request failed or got another's answer leaves the count below 4.
    EXPECT_EQ(good.load(), 4);
}

TEST_F(HttpClientTest, AsyncAnswersOnTheContextThread)
{
    QObject context;
    QEventLoop loop;
    std::optional<Result<HttpResponse>> got;
    Qt::HANDLE deliveredOn = nullptr;
    HttpRequest request;
    request.url = url("/hello");
    // The callback writes to local variables without a lock. That works because it runs on this
    // thread, from within `loop.exec()`, which the last check confirms.
    HttpClient::sendAsync(request, &context, [&](const Result<HttpResponse> &r) {
        got = r;
        deliveredOn = QThread::currentThreadId();
        loop.quit();
    });
    // Ends the loop after ten seconds if no answer comes; `got` is then still empty and the test
    // fails instead of hanging.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_TRUE(got.has_value());
    ASSERT_TRUE(got->ok());
    EXPECT_EQ((*got)->body, "hello ");
    EXPECT_EQ(deliveredOn, QThread::currentThreadId());
}

TEST_F(HttpClientTest, AsyncCallbackIsDroppedWithItsContext)
{
    bool called = false;
    auto context = std::make_unique<QObject>();
    HttpRequest request;
    request.url = url("/hello");
    HttpClient::sendAsync(request, context.get(), [&](const Result<HttpResponse> &) { called = true; });
    // The context is destroyed while the request is under way, before this thread has run an event
    // loop in which the callback could have been delivered.
    context.reset();
    // Let the answer arrive and any queued call run.
    QEventLoop loop;
    QTimer::singleShot(500, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(called);
}


// The framing of a plain answer decides whether it is whole, as libcurl reads it: a body is whole
// with its last chunk or its whole length, or, over plain http, at the close.
TEST(HttpClientFramingTest, APlainAnswerIsWholeOnlyByItsFraming)
{
    const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    // The size is explicit because of the zero bytes in the data. The first half of a whole
    // stream, `left(20)`, serves below as one that is cut off.
    const QByteArray gzip = QByteArray::fromRawData("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xcb\x48\xcd\xc9\xc9\x57\x28\xcf\x2f\xca\x49\x01\x00\x85"
                                                    "\x11\x4a\x0d\x0b\x00\x00\x00",
                                                    31);
    // Frames a body as two chunks and the last chunk: 31 bytes become sizes 7 and 18 (24 in
    // hexadecimal), 20 bytes become 7 and d (13). The body needs more than 7 bytes, as otherwise
    // the second size would be 0 and end the body early. The cut at 7 falls inside the 10-byte
    // gzip header, so the header has to be read across chunks.
    const auto chunks = [](const QByteArray &body) {
        return "7\r\n" + body.left(7) + "\r\n" + QByteArray::number(body.size() - 7, 16) + "\r\n" + body.mid(7) + "\r\n0\r\n\r\n";
    };
    // Some rows turn on a count: "a" promises 10 bytes and 5 come; a size of 2 before "hello"
    // leaves "ll" where the line break belongs; "6;ext=1" is size 6 with an extension to be passed
    // over.
    const struct
    {
        const char *label;
        QByteArray answer;
        // An empty array differs from no value: the 204 row expects a whole answer without any
        // bytes.
        std::optional<QByteArray> body; ///< nothing: the transfer broke off
    } rows[] = {
        {"chunks with the last chunk", chunked + "5\r\nhello\r\n6;ext=1\r\n world\r\n0\r\n\r\n", "hello world"},
        {"chunks and a trailer field", chunked + "5\r\nhello\r\n0\r\nX-Sum: 1\r\n\r\n", "hello"},
        {"whole chunks, then the close", chunked + "5\r\nhello\r\n6\r\n world\r\n", std::nullopt},
        {"the fields, then the close", chunked, std::nullopt},
        {"inside a chunk, the close", chunked + "a\r\nhello", std::nullopt},
        {"a size that is no number", chunked + "zz\r\nhello\r\n0\r\n\r\n", std::nullopt},
        {"the whole length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", "hello"},
        {"short of the length", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello", std::nullopt},
        {"no framing: over plain http the close ends it", "HTTP/1.0 200 OK\r\n\r\nto the end", "to the end"},
        {"an interim answer first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", "ok"},
        // Chunks are the one transfer coding taken (a gzip stream cut inside whole chunks would
        // pass for whole); content codings are undone and checked here.
        {"gzip before the chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n" + chunks(gzip), std::nullopt},
        {"gzip as the content, in chunks", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n" + chunks(gzip), "hello world"},
        {"a gzip stream cut inside whole chunks", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n" + chunks(gzip.left(20)),
         std::nullopt},
        {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", std::nullopt},
        {"a chunk longer than its size", chunked + "2\r\nhello\r\n0\r\n\r\n", std::nullopt},
        {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\nhello!", std::nullopt},
        {"two lengths in one field", "HTTP/1.1 200 OK\r\nContent-Length: 6, 5\r\n\r\nhello!", std::nullopt},
        {"the same length twice", "HTTP/1.1 200 OK\r\nContent-Length: 5, 5\r\n\r\nhello", "hello"},
        {"chunks decide over a length", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", "hello"},
        {"a length that is no number", "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n", std::nullopt},
        {"no body after 204", "HTTP/1.1 204 No Content\r\nContent-Length: 9\r\n\r\n", ""},
        {"bare line feeds", "HTTP/1.1 200 OK\nContent-Length: 2\n\nok", "ok"},
        {"chunks twice", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked, chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n", std::nullopt},
        {"identity before the chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: identity, chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n", "ok"},
        {"a transfer coding no one reads", "HTTP/1.1 200 OK\r\nTransfer-Encoding: br, chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n", std::nullopt},
        {"chunks not the last coding", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked, gzip\r\n\r\n" + gzip, std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.label);
        // A new server for each row, which closes the connection once the answer is written. That
        // close is what ends the rows without framing and what cuts the short ones off.
        RawServer server([&row](const QByteArray &) { return row.answer; });
        ASSERT_GT(server.port(), 0);
        const auto r = HttpClient::get(QUrl(QStringLiteral("http://127.0.0.1:%1/feed.xml").arg(server.port())));
        if (row.body) {
            ASSERT_TRUE(r.ok()) << r.error().toString().toStdString();
            EXPECT_EQ(r->body, *row.body);
        } else {
            ASSERT_FALSE(r.ok()) << r->statusCode << " " << r->body.toStdString();
            EXPECT_EQ(r.error().code(), Error::NetworkError) << r.error().toString().toStdString();
        }
    }

    // The fields come in order, a folded one joined, with the status.
    RawServer fields([](const QByteArray &) {
        // The third line begins with blanks and so continues the second. Blanks around the value
        // go, and the break with the blanks beside it becomes one space.
        return QByteArray("HTTP/1.1 404 Not Found\r\nX-One: 1\r\nx-two:  two words \r\n  folded\r\nContent-Length: 0\r\n\r\n");
    });
    const auto r = HttpClient::get(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(fields.port())));
    ASSERT_TRUE(r.ok()) << r.error().toString().toStdString();
    EXPECT_EQ(r->statusCode, 404);
    // X-One, x-two and Content-Length; the folded line does not count as a field of its own.
    ASSERT_EQ(r->headers.size(), 3);
    EXPECT_EQ(r->headers[0].first, "X-One");
    EXPECT_EQ(r->header("X-TWO"), "two words folded");
}

// A proxy the environment names carries the requests: the target's name is known only to it.
TEST_F(HttpClientTest, TheProxyTheEnvironmentNamesCarriesTheRequest)
{
    // Names under .invalid are reserved never to resolve, so an answer for this one can come only
    // by way of the proxy.
    const QByteArray target = "http://feeds.example.invalid/hello";
    const int port = m_port;
    RawServer proxy([port](const QByteArray &head) -> QByteArray {
        const QList<QByteArray> words = head.left(head.indexOf("\r\n")).split(' ');
        const QUrl asked = QUrl::fromEncoded(words.value(1));
        if (words.value(0) != "GET" || asked.host() != QLatin1String("feeds.example.invalid"))
            return "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n";
        // Asks the fixture's server by its address, with an X-Test value the client did not send.
        // "hello proxied" in the answer thus proves that the request went this way.
        httplib::Client onward("127.0.0.1", port);
        const auto got = onward.Get(asked.path().toStdString(), {{"X-Test", "proxied"}});
        if (!got)
            return "HTTP/1.1 504 Gateway Timeout\r\nContent-Length: 0\r\n\r\n";
        // The answer is put together anew, with the length of the body at hand. It announces the
        // close because RawServer closes after each answer.
        return "HTTP/1.1 " + QByteArray::number(got->status) + " OK\r\nContent-Length: " + QByteArray::number(qsizetype(got->body.size()))
               + "\r\nConnection: close\r\n\r\n" + QByteArray::fromStdString(got->body);
    });
    ASSERT_GT(proxy.port(), 0);
    {
        const EnvironmentScope viaProxy("http_proxy", "http://127.0.0.1:" + QByteArray::number(proxy.port()));
        const auto r = HttpClient::get(QUrl::fromEncoded(target));
        ASSERT_TRUE(r.ok()) << r.error().toString().toStdString();
        EXPECT_EQ(r->statusCode, 200);
        EXPECT_EQ(r->body, "hello proxied");
        ASSERT_EQ(proxy.heads().size(), 1);
        EXPECT_TRUE(proxy.heads().first().startsWith("GET " + target + " HTTP/1.1\r\n")) << proxy.heads().first().toStdString();

        // A host that no_proxy names is asked directly, which nothing answers for this name.
        const EnvironmentScope direct("no_proxy", "feeds.example.invalid");
        const auto bypassed = HttpClient::get(QUrl::fromEncoded(target));
        ASSERT_FALSE(bypassed.ok());
        EXPECT_EQ(bypassed.error().code(), Error::NetworkError);
        // Still 1: the request that failed was not shown to the proxy.
        EXPECT_EQ(proxy.heads().size(), 1);
    }
    // Without the proxy the target is not reached at all.
    const auto alone = HttpClient::get(QUrl::fromEncoded(target));
    ASSERT_FALSE(alone.ok());
    EXPECT_EQ(alone.error().code(), Error::NetworkError);
    EXPECT_EQ(proxy.heads().size(), 1);
}

// An https address goes through the proxy `https_proxy` names, in a tunnel: the proxy is told only
// the target's name and port, the answer is the target's (not the proxy's to the tunnel), and the
// certificate is still checked for the name asked for. A proxy that refuses the tunnel gives no
// answer at all.
TEST(HttpClientProxyTest, HttpsGoesThroughTheProxysTunnel)
{
    QTemporaryDir dir;
    const auto cert = purgo::test::makeTestCertificate(dir.path(), {QStringLiteral("feeds.example.invalid")});
    if (!cert)
        GTEST_SKIP() << "the openssl tool is needed to make a test certificate";
    // Counts its requests, so the test can tell whether anything got through to the target and not
    // only to the proxy.
    purgo::test::RawTlsServer target(cert->certPath, cert->keyPath, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello");
    ASSERT_GT(target.port(), 0);
    const QByteArray authority = "feeds.example.invalid:" + QByteArray::number(target.port());
    // Uses the form that gets the connection, since a tunnel has to go on passing bytes after its
    // first reply.
    RawServer tunnel(RawServer::Serving{}, [&](int connection, const QByteArray &head) {
        // Comparing up to the end of the request line makes the match exact: a longer port or
        // another HTTP version does not pass.
        if (!head.startsWith("CONNECT " + authority + " HTTP/1.1\r\n")) {
            writeWhole(connection, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
            return;
        }
        // The proxy goes to the loopback address whatever the name says, as the name itself leads
        // nowhere.
        const int onward = connectToLoopback(target.port());
        if (onward < 0)
            return;
        // Sent only once the target is connected. From here on the bytes belong to the TLS session
        // between client and target and are passed on unread.
        writeWhole(connection, "HTTP/1.1 200 Connection established\r\n\r\n");
        relayBetween(connection, onward);
        ::close(onward);
    });
    // Its status and its 6 bytes of body come from the proxy, so the client must not present them
    // as the target's answer.
    RawServer refusing([](const QByteArray &) { return QByteArray("HTTP/1.1 403 Forbidden\r\nContent-Length: 6\r\n\r\nno way"); });
    ASSERT_GT(tunnel.port(), 0);
    ASSERT_GT(refusing.port(), 0);
    const QUrl url(QStringLiteral("https://%1/feed.xml").arg(QString::fromLatin1(authority)));
    // Holds for the rest of the test, so none of the failures below can be put down to an
    // untrusted certificate.
    const purgo::test::TrustCertificateScope trust(cert->certPath);

    {
        const EnvironmentScope viaProxy("https_proxy", "http://127.0.0.1:" + QByteArray::number(tunnel.port()));
        const auto r = HttpClient::get(url);
        ASSERT_TRUE(r.ok()) << r.error().toString().toStdString();
        EXPECT_EQ(r->statusCode, 200);
        EXPECT_EQ(r->body, "hello");
        // The proxy's own reply to CONNECT carries no such field, so this value shows that the
        // target's fields were read.
        EXPECT_EQ(r->header("Content-Length"), "5");
        ASSERT_EQ(tunnel.heads().size(), 1);
        EXPECT_EQ(target.requests(), 1);

        // Through the tunnel, a name the certificate does not carry is refused as it is directly.
        const auto otherName = HttpClient::get(QUrl(QStringLiteral("https://other.example.invalid:%1/feed.xml").arg(target.port())));
        ASSERT_FALSE(otherName.ok());
        EXPECT_EQ(otherName.error().code(), Error::NetworkError);
        EXPECT_EQ(target.requests(), 1);
    }
    {
        const EnvironmentScope viaProxy("https_proxy", "http://127.0.0.1:" + QByteArray::number(refusing.port()));
        const auto refused = HttpClient::get(url);
        ASSERT_FALSE(refused.ok()) << refused->statusCode << " " << refused->body.toStdString();
        EXPECT_EQ(refused.error().code(), Error::NetworkError);
        // One request reached the proxy; the refusal is neither tried again nor taken as a reason
        // to go there directly.
        EXPECT_EQ(refusing.heads().size(), 1);
    }
    // Without the proxy the name leads nowhere.
    const auto alone = HttpClient::get(url);
    ASSERT_FALSE(alone.ok());
    EXPECT_EQ(target.requests(), 1);
}

TEST(HttpClientAddressTest, SecureOrTestLoopback)
{
    const struct
    {
        const char *url;
        bool allowLoopback;
        bool allowed;
    } rows[] = {
        {"https://download.example.com/a.xml", false, true},
        {"http://download.example.com/a.xml", true, false},
        {"http://127.0.0.1:8080/a.xml", false, false},
        {"http://127.0.0.1:8080/a.xml", true, true},
        {"http://127.0.0.1.example.com/a.xml", true, false},
        {"http://localhost/a.xml", true, false},
        {"ftp://127.0.0.1/a.xml", true, false},
        {"/relative/a.xml", true, false},
        {"https:///no-host", false, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(HttpClient::isSecureOrTestLoopback(QUrl(QString::fromLatin1(row.url)), row.allowLoopback), row.allowed);
    }
}

TEST(HttpClientAddressTest, WebAddresses)
{
    // Here http and https count alike, without a flag, as long as there is a host; the case of the
    // scheme does not matter. An address without a scheme, such as "//example.com/a" or a bare
    // file name, is not a web address.
    const struct
    {
        const char *url;
        bool web;
    } rows[] = {
        {"https://example.com/a.xml", true}, {"HTTP://example.com", true}, {"http://127.0.0.1:8080/", true},
        {"ftp://example.com/a", false},      {"file:///etc/hosts", false}, {"https:///no-host", false},
        {"//example.com/a", false},          {"/relative/a.xml", false},   {"App_1.0.7.dmg", false},
        {"javascript:alert(1)", false},      {"", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(HttpClient::isWebAddress(QUrl(QString::fromLatin1(row.url))), row.web);
    }
}

} // namespace
