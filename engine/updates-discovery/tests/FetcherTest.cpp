/*
 * Runs BaseLatestUpdateFetcher against real servers on the loopback address and checks what it
 * returns, which error kind it reports and what it leaves in the document cache. The fixture
 * starts a plain HTTP server on its own thread, counts the /doc requests in m_gets and builds one
 * fetcher from a made-up application. Most tests ask for a path, look at the result and then
 * compare a request count, which tells a cached answer from a fetched one. The tests of cut
 * transfers use a raw TLS server instead, which sends fixed bytes and ends the connection in a
 * chosen way.
 */
#include "engine/updates-discovery/LatestUpdateFetcher.h"

#include "engine/updates-core/tests/UpdatesTestSupport.h"
#include "foundation/utilities/SystemUtilities.h"

#include "tests/common/RawTlsServer.h"
#include "tests/common/TestCertificate.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <atomic>
#include <thread>

namespace purgo {
namespace {

using CacheType = UpdateInfoCacheManager::DataSourceType;
using ReaderErrorKind = UpdaterReaderError::Kind;

// Gives nothing for an error that carries no reader kind, so comparing the result with a kind also
// checks that the error is a reader error at all.
std::optional<ReaderErrorKind> kindOf(const platform::Error &error)
{
    const auto readerError = UpdaterReaderError::fromError(error);
    return readerError ? std::optional<ReaderErrorKind>(readerError->kind()) : std::nullopt;
}

/// A server on 127.0.0.1 whose answers the test sets per path.
class FetcherTest : public test::UpdatesFixture
{
protected:
    void SetUp() override
    {
        UpdatesFixture::SetUp();
        // Set before any fetcher reads, so that cached documents land below the fixture's home and
        // not in the user's own cache. The lambda holds its own copy of the path and does not
        // reach back into the fixture.
        UpdateInfoCacheManager::setCacheFolderProviderForTesting([home = m_home] { return home + QStringLiteral("/Library/Caches/x/UpdaterCache"); });
        // The last part of the path picks the answer, and the handler runs on the server's side
        // while the test waits in the fetcher.
        m_server.Get(R"(/doc/(.+))", [this](const httplib::Request &request, httplib::Response &response) {
            ++m_gets;
            m_userAgent = request.get_header_value("User-Agent");
            const std::string name = request.matches[1];
            // The 404 has a body on purpose: the status alone must make the load fail, not an
            // absent body.
            if (name == "missing") {
                response.status = 404;
                response.set_content("not here", "text/plain");
            } else if (name == "array1") {
                response.set_content(R"([{"version":"2.0"}])", "application/json");
            } else if (name == "array2") {
                response.set_content(R"([{"a":1},{"b":2}])", "application/json");
            } else if (name == "empty-array") {
                response.set_content("[]", "application/json");
            } else if (name == "number") {
                response.set_content("42", "application/json");
            } else if (name == "object") {
                response.set_content(R"({"version":"3.1"})", "application/json");
            } else if (name == "empty") {
                response.set_content("", "application/json");
            } else if (name == "xml") {
                response.set_content("<rss><item><![CDATA[ notes ]]></item></rss>", "application/xml");
            } else if (name == "notes") {
                response.set_content("<html><body><h1>What's new</h1><p>Faster.</p><h2>Older</h2></body></html>", "text/html");
            } else if (name == "plist") {
                response.set_content(R"(<?xml version="1.0"?><plist version="1.0"><dict><key>v</key><string>1</string></dict></plist>)", "application/xml");
            } else {
                // Any other name, such as "junk" in the tests, is answered with status 200 and a
                // body that parses neither as JSON nor as XML.
                response.set_content("garbage <", "text/plain");
            }
        });
        // The system picks a free port, so runs side by side do not collide. Binding comes before
        // the thread starts because url() needs the port number.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(m_port, 0);
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Waits for the accept loop, so that neither a request nor the stop() in TearDown can come
        // before it.
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The name and the version 1.2 given here come back in the User-Agent that a later test
        // expects.
        const QString app = makeApp(QStringLiteral("Editor.app"), QStringLiteral("com.example.editor"), QStringLiteral("1.2"), QStringLiteral("12"));
        m_fetcher = std::make_unique<BaseLatestUpdateFetcher>(BaseUpdateReader::fieldsFor(platform::Bundle::atPath(app)).value());
    }
    void TearDown() override
    {
        // stop() makes listen_after_bind() return, and only then can join() finish. The thread is
        // not joinable when SetUp ended early at the port check, and a thread still joinable at
        // its destruction would end the process.
        m_server.stop();
        if (m_thread.joinable())
            m_thread.join();
        UpdateInfoCacheManager::setCacheFolderProviderForTesting(nullptr);
        UpdatesFixture::TearDown();
    }
    QUrl url(const QString &path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path)); }

    // The fixture is made anew for each test, so routes that one test adds are gone in the next.
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    // Counts requests under /doc only. It is atomic because the handler adds to it on a server
    // thread while the test reads it on its own.
    std::atomic<int> m_gets{0};
    std::string m_userAgent;
    std::unique_ptr<BaseLatestUpdateFetcher> m_fetcher;
};

// httplib answers HEAD requests from the routes registered with Get, so a route can state a
// Content-Length without having a body of that length.
TEST_F(FetcherTest, HeadAnswersGiveTheSizeOnlyWhenPlain)
{
    // A null type or length means that the header is not sent. The size is looked at only where
    // jsonError is false.
    struct Row { const char *type; const char *length; qint64 size; bool jsonError; };
    // Zero stands for an unknown size. It is the answer for a missing type even beside a length of
    // 1234, for lengths that are absent, zero or negative, and for "12a", which is not read as 12.
    // "+77" is taken as 77. A JSON type is an error whatever its length, also with a charset
    // parameter after it.
    const Row rows[] = {
        {"application/octet-stream", "1234", 1234, false},
        {"application/json; charset=utf-8", "1234", 0, true},
        {nullptr, "1234", 0, false},
        {"application/zip", "0", 0, false},
        {"application/zip", "-5", 0, false},
        {"application/zip", "12a", 0, false},
        {"application/zip", "+77", 77, false},
        {"application/zip", nullptr, 0, false},
    };
    int n = 0;
    for (const Row &row : rows) {
        // Every row needs its own path: httplib uses the first route that matches, so a shared
        // path would keep giving the first row's headers.
        const std::string path = "/head" + std::to_string(n++);
        m_server.Get(path, [row](const httplib::Request &, httplib::Response &response) {
            if (row.type)
                response.set_header("Content-Type", row.type);
            if (row.length)
                response.set_header("Content-Length", row.length);
        });
        const auto size = m_fetcher->remoteFileSize(url(QString::fromStdString(path)).toString());
        if (row.jsonError) {
            ASSERT_FALSE(size.ok()) << row.type;
            EXPECT_EQ(kindOf(size.error()), ReaderErrorKind::attemptToGetJsonInfoSize);
        } else {
            ASSERT_TRUE(size.ok()) << path;
            EXPECT_EQ(*size, row.size) << path << " " << (row.length ? row.length : "-");
        }
    }
    // Text that is no usable address counts as an unknown size, not as an error.
    EXPECT_EQ(*m_fetcher->remoteFileSize(QStringLiteral("not a url")), 0);
}

TEST_F(FetcherTest, JsonDocumentsDecodeToOneDictionary)
{
    // Each row sets either a version or an error. An empty version stands for a dictionary without
    // that key, since a missing value turns into an empty string.
    struct Row { const char *name; CacheType type; std::optional<QString> version; std::optional<ReaderErrorKind> error; };
    // An array is taken only when it holds exactly one object, which is then unwrapped: "array1"
    // gives 2.0, while none or two elements fail. An empty body is an empty dictionary for
    // squirrel but a read failure for electron.
    const Row rows[] = {
        {"object", CacheType::other, QStringLiteral("3.1"), std::nullopt},
        {"array1", CacheType::other, QStringLiteral("2.0"), std::nullopt},
        {"array2", CacheType::other, std::nullopt, ReaderErrorKind::failedReadData},
        {"empty-array", CacheType::other, std::nullopt, ReaderErrorKind::failedReadData},
        {"number", CacheType::other, std::nullopt, ReaderErrorKind::failedReadData},
        {"empty", CacheType::squirrel, QString(), std::nullopt},
        {"empty", CacheType::electron, std::nullopt, ReaderErrorKind::failedReadData},
        {"missing", CacheType::other, std::nullopt, ReaderErrorKind::failedLoadData},
    };
    for (const Row &row : rows) {
        const auto result = m_fetcher->loadJSONDictionary(url(QStringLiteral("/doc/") + QLatin1String(row.name)), {}, row.type);
        if (row.error) {
            ASSERT_FALSE(result.ok()) << row.name;
            EXPECT_EQ(kindOf(result.error()), row.error) << row.name;
        } else {
            ASSERT_TRUE(result.ok()) << row.name;
            EXPECT_EQ(result->dictionary.value(QStringLiteral("version")).toString(), *row.version) << row.name;
            // The rows of type "other" follow each other on one fetcher, so this also shows that
            // loading a dictionary does not keep it. Keeping it is left to saveJSONDictionary.
            EXPECT_FALSE(result->cameFromCache);
        }
    }
    // Saved once accepted, the next read comes from the cache without a request.
    m_fetcher->saveJSONDictionary({{QStringLiteral("version"), QStringLiteral("9")}}, CacheType::squirrel);
    // The saved version is 9 and the server would say 3.1, so the version shows which source
    // answered. No address was given when saving, yet the entry is found: the cache goes by reader
    // and type, not by address.
    const int before = m_gets.load();
    const auto cached = m_fetcher->loadJSONDictionary(url(QStringLiteral("/doc/object")), {}, CacheType::squirrel);
    ASSERT_TRUE(cached.ok());
    EXPECT_TRUE(cached->cameFromCache);
    EXPECT_EQ(cached->dictionary.value(QStringLiteral("version")).toString(), QStringLiteral("9"));
    EXPECT_EQ(m_gets.load(), before);
}

TEST_F(FetcherTest, DocumentsAreCachedOnlyWhenTheServerSucceeded)
{
    // An unparsable 2xx body is not kept: the second read asks again and fails the same way.
    EXPECT_EQ(kindOf(m_fetcher->loadXMLDocument(url(QStringLiteral("/doc/junk")), true, CacheType::other).error()),
              ReaderErrorKind::failedReadData);
    EXPECT_EQ(m_gets.load(), 1);
    EXPECT_FALSE(m_fetcher->loadXMLDocument(url(QStringLiteral("/doc/junk")), true, CacheType::other).ok());
    EXPECT_EQ(m_gets.load(), 2);
    // The first two parts are the application's name and version. The kernel release is asked of
    // the running system, so the expected text fits whichever release the test runs on.
    EXPECT_EQ(QString::fromStdString(m_userAgent),
              QStringLiteral("Editor/1.2 CFNetwork/3860.200.71 Darwin/") + OSVersion::kernelRelease());

    // A 404 body is neither given nor cached.
    for (int i = 0; i < 2; ++i) {
        const auto missing = m_fetcher->loadData(url(QStringLiteral("/doc/missing")), false, CacheType::other);
        ASSERT_FALSE(missing.ok());
        EXPECT_EQ(kindOf(missing.error()), ReaderErrorKind::failedLoadData);
    }
    // The counter runs on through the whole test: two requests for the unparsable body and two for
    // the 404 make four.
    EXPECT_EQ(m_gets.load(), 4);

    const auto xml = m_fetcher->fetchXMLDocument(url(QStringLiteral("/doc/xml")));
    ASSERT_TRUE(xml.ok());
    const auto plist = m_fetcher->loadPropertyList(url(QStringLiteral("/doc/plist")), QMetaType::QVariantMap);
    ASSERT_TRUE(plist.ok());
    // The same bytes loaded just above as a map are refused when a list is wanted. The document
    // parses but has the wrong root, so it is a read failure.
    EXPECT_EQ(kindOf(m_fetcher->loadPropertyList(url(QStringLiteral("/doc/plist")), QMetaType::QVariantList).error()),
              ReaderErrorKind::failedReadData);
    // A body that is no property list at all gives failedLoadData here, whereas loadXMLDocument
    // reported failedReadData for the same path.
    EXPECT_EQ(kindOf(m_fetcher->loadPropertyList(url(QStringLiteral("/doc/junk")), QMetaType::QVariantMap).error()),
              ReaderErrorKind::failedLoadData);
    EXPECT_EQ(kindOf(m_fetcher->loadPropertyList(QUrl(QStringLiteral("file:///etc/passwd")), QMetaType::QVariantMap).error()),
              ReaderErrorKind::failedLoadData) << "only http(s)";
}

TEST_F(FetcherTest, AFeedCutShortOverHttpsIsNeitherGivenNorCached)
{
    // A whole chunk of a feed that parses, then a chunk-size line that is no number.
    QTemporaryDir dir;
    // The certificate and key are files in the temporary folder, so the folder has to outlive the
    // servers that use them.
    const auto cert = test::makeTestCertificate(dir.path());
    if (!cert)
        GTEST_SKIP() << "the openssl tool is needed to make a test certificate";
    // The feed is complete in itself, so a parser would accept what has arrived. Only the broken
    // transfer can make the load fail.
    const QByteArray feed = "<rss><channel><item><title>2.0</title></item></channel></rss>";
    // Read as hexadecimal, the first line announces 2^64 - 1 bytes, the largest value 64 bits can
    // hold. The second has no hexadecimal digit.
    for (const QByteArray sizeLine : {QByteArray("ffffffffffffffff"), QByteArray("zz")}) {
        SCOPED_TRACE(sizeLine.constData());
        // The feed is 61 bytes long, so its own chunk starts with the size line "3d". After it
        // come the bad size line and the start of a second feed.
        test::RawTlsServer server(cert->certPath, cert->keyPath,
                                  "HTTP/1.1 200 OK\r\nContent-Type: application/xml\r\nTransfer-Encoding: chunked\r\n\r\n"
                                      + QByteArray::number(feed.size(), 16) + "\r\n" + feed + "\r\n" + sizeLine + "\r\n<rss><channel>");
        // The certificate has to be trusted while the fetcher reads, so that what fails is the
        // transfer and not the handshake.
        const test::TrustCertificateScope trust(cert->certPath);
        const QUrl url(QStringLiteral("https://127.0.0.1:%1/appcast.xml").arg(server.port()));
        for (int attempt = 1; attempt <= 2; ++attempt) {
            const auto document = m_fetcher->loadXMLDocument(url, true, CacheType::other);
            ASSERT_FALSE(document.ok());
            EXPECT_EQ(kindOf(document.error()), ReaderErrorKind::failedLoadData);
            EXPECT_EQ(server.requests(), attempt) << "asked again, nothing was cached";
        }
    }
}

// A body that runs to the close over https is never taken: a cut by a close or a reset on the way
// cannot be told from the end, so it is a failed transfer, neither given nor cached, also when
// the server ends with TLS's closure alert. The same body with its length is kept, however the
// connection ends.
TEST_F(FetcherTest, ABodyToTheCloseOverHttpsIsNeverKept)
{
    QTemporaryDir dir;
    const auto cert = test::makeTestCertificate(dir.path());
    if (!cert)
        GTEST_SKIP() << "the openssl tool is needed to make a test certificate";
    // What a cut leaves is still a feed a line or YAML reader would read.
    const QByteArray body = "version: 2.0.0\npath: Notes-2.0.0.zip\n";
    const QByteArray toTheClose = "HTTP/1.1 200 OK\r\nContent-Type: text/yaml\r\n\r\n" + body;
    // 39 bytes of body with their length stated: the reader can tell that everything came, so the
    // way the connection ends no longer matters.
    const QByteArray sized = "HTTP/1.1 200 OK\r\nContent-Type: text/yaml\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    using Ending = test::RawTlsServer::Ending;
    const struct
    {
        const char *name;
        QByteArray answer;
        Ending ending;
        bool kept;
    } rows[] = {
        {"to the close, after the closure alert", toTheClose, Ending::ClosureAlert, false},
        {"to the close, closed without it", toTheClose, Ending::Close, false},
        {"to the close, reset without it", toTheClose, Ending::Reset, false},
        {"its length, closed without the alert", sized, Ending::Close, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // One fetcher serves every row, and its cache entry would otherwise carry over: a document
        // kept by one row would answer the next without a request.
        UpdateInfoCacheManager().remove(m_fetcher->documentCacheName(), CacheType::electron);
        // A new server for each row starts its request count at zero.
        test::RawTlsServer server(cert->certPath, cert->keyPath, row.answer, row.ending);
        const test::TrustCertificateScope trust(cert->certPath);
        const QUrl url(QStringLiteral("https://127.0.0.1:%1/latest-mac.yml").arg(server.port()));
        for (int attempt = 1; attempt <= 2; ++attempt) {
            // loadData hands out the bytes without parsing them, so no parser can be what rejects
            // a cut body.
            const auto document = m_fetcher->loadData(url, false, CacheType::electron);
            if (row.kept) {
                // The text after << is evaluated only when the assertion fails, so error() is
                // asked for only when there is one.
                ASSERT_TRUE(document.ok()) << document.error().toString().toStdString();
                EXPECT_EQ(*document, body);
                EXPECT_EQ(server.requests(), 1) << "the second read comes from the cache";
            } else {
                ASSERT_FALSE(document.ok()) << document->toStdString();
                EXPECT_EQ(kindOf(document.error()), ReaderErrorKind::failedLoadData);
                EXPECT_EQ(server.requests(), attempt) << "asked again, nothing was cached";
            }
        }
    }
}

/// Two kinds of reader that keep documents, as a newcomer would add them.
class NotesDocumentReader final : public BaseLatestUpdateFetcher
{
public:
    using BaseLatestUpdateFetcher::BaseLatestUpdateFetcher;
    platform::Result<UpdaterItemPtr> read() override { return UpdaterItemPtr(); }
};
// Differs from NotesDocumentReader only in its type. Built from the same application, the two can
// have different cache names only if the type goes into the name.
class ToolsDocumentReader final : public BaseLatestUpdateFetcher
{
public:
    using BaseLatestUpdateFetcher::BaseLatestUpdateFetcher;
    platform::Result<UpdaterItemPtr> read() override { return UpdaterItemPtr(); }
};

// However readers are tried for one application, each reads only the documents it kept itself:
// no name a caller chooses keys the cache.
TEST_F(FetcherTest, TwoReadersOfOneApplicationNeverReadEachOthersDocuments)
{
    const QString app = makeApp(QStringLiteral("Shared.app"), QStringLiteral("com.example.shared"), QStringLiteral("1.0"), QStringLiteral("1"));
    const QString other = makeApp(QStringLiteral("Other.app"), QStringLiteral("com.example.other"), QStringLiteral("1.0"), QStringLiteral("1"));
    NotesDocumentReader notes(BaseUpdateReader::fieldsFor(platform::Bundle::atPath(app)).value());
    ToolsDocumentReader tools(BaseUpdateReader::fieldsFor(platform::Bundle::atPath(app)).value());
    NotesDocumentReader otherNotes(BaseUpdateReader::fieldsFor(platform::Bundle::atPath(other)).value());
    EXPECT_NE(notes.documentCacheName(), tools.documentCacheName());
    EXPECT_NE(notes.documentCacheName(), otherNotes.documentCacheName());

    // The second pass also shows that entries are separate by type: what the first pass saved
    // under "other" must not answer a squirrel load.
    for (const CacheType type : {CacheType::other, CacheType::squirrel}) {
        // Each reader keeps what it read, one after the other, as the vendor dispatch tries them.
        const auto first = notes.loadJSONDictionary(url(QStringLiteral("/doc/object")), {}, type);
        ASSERT_TRUE(first.ok());
        // Saved before the other reader loads, so that a shared entry would show up at once as
        // cameFromCache.
        notes.saveJSONDictionary(first->dictionary, type);
        const auto second = tools.loadJSONDictionary(url(QStringLiteral("/doc/array1")), {}, type);
        ASSERT_TRUE(second.ok());
        EXPECT_FALSE(second->cameFromCache) << "the other reader's document";
        EXPECT_EQ(second->dictionary.value(QStringLiteral("version")).toString(), QStringLiteral("2.0"));
        tools.saveJSONDictionary(second->dictionary, type);
        const auto third = otherNotes.loadJSONDictionary(url(QStringLiteral("/doc/array1")), {}, type);
        ASSERT_TRUE(third.ok());
        EXPECT_FALSE(third->cameFromCache) << "another application's document";

        // Asked again, each has its own from the cache.
        const int before = m_gets.load();
        // The addresses are swapped on purpose. The server would give 2.0 here, so 3.1 can only be
        // this reader's own saved document.
        EXPECT_EQ(notes.loadJSONDictionary(url(QStringLiteral("/doc/array1")), {}, type)->dictionary.value(QStringLiteral("version")).toString(),
                  QStringLiteral("3.1"));
        EXPECT_EQ(tools.loadJSONDictionary(url(QStringLiteral("/doc/object")), {}, type)->dictionary.value(QStringLiteral("version")).toString(),
                  QStringLiteral("2.0"));
        EXPECT_EQ(m_gets.load(), before);
    }

    // Raw documents alike.
    ASSERT_TRUE(notes.loadData(url(QStringLiteral("/doc/xml")), false, CacheType::electron).ok());
    // Under a shared entry this would return the feed that the other reader has just kept, which
    // has no "<plist" in it.
    const auto plist = tools.loadData(url(QStringLiteral("/doc/plist")), false, CacheType::electron);
    ASSERT_TRUE(plist.ok());
    EXPECT_TRUE(plist->contains("<plist")) << plist->toStdString();
}

TEST_F(FetcherTest, TextBetweenMarkers)
{
    struct Row { QString text; std::optional<QString> expected; };
    // The result starts with the start marker itself, stops before the end marker and is trimmed
    // at its ends, while the two inner spaces stay. The end marker counts only after the start
    // marker, so "END before START after" gives nothing. With nothing in between, "STARTEND" still
    // gives "START".
    const Row rows[] = {
        {QStringLiteral("intro START  body \n END tail"), QStringLiteral("START  body")},
        {QStringLiteral("END before START after"), std::nullopt},
        {QStringLiteral("no markers"), std::nullopt},
        {QStringLiteral("STARTEND"), QStringLiteral("START")},
    };
    for (const Row &row : rows)
        EXPECT_EQ(textBetweenMarkers(row.text, QStringLiteral("START"), QStringLiteral("END")), row.expected) << row.text.toStdString();
    // The markers are looked for in the page's text, not in its markup. The heading and the
    // paragraph become two lines, and the text stops before the second heading.
    EXPECT_EQ(m_fetcher->releaseNotesBetween(url(QStringLiteral("/doc/notes")), QStringLiteral("What's new"), QStringLiteral("Older")),
              QStringLiteral("What's new\nFaster.")) ;
}

} // namespace
} // namespace purgo
