// The uploads to the maker: the multipart body as the server's own parser reads it, the consent
// in front of every upload, and the crash-report cycle with its marker.

#include "engine/promotion/CrashReports.h"
#include "engine/promotion/PostRequest.h"
#include "engine/promotion/PromoSettings.h"
#include "engine/promotion/ServerCommunicationImpl.h"
#include "foundation/promotion-core/AnalyticsDefaults.h"
#include "foundation/promotion-core/AnalyticsHash.h"
#include "engine/promotion/tests/PromotionTestSupport.h"
#include "engine/promotion/tests/UploadServer.h"

#include "platform/TempDir.h"
#include "platform/UserDefaults.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryFile>

namespace purgo {
namespace {

// Builds a report in two parts: a header object on a single line, then the body object. The header
// is joined from raw text without escaping, so `bundleId` and `process` must not contain quotes or
// backslashes. The bundle identifier goes into both parts, the capture time into the body alone.
QByteArray ipsReport(const QString &bundleId, const QString &captureTime, const QString &process = QStringLiteral("Purgo"))
{
    const QByteArray header = QByteArrayLiteral("{\"app_name\":\"") + process.toUtf8()
                              + QByteArrayLiteral("\",\"bug_type\":\"309\",\"bundleID\":\"") + bundleId.toUtf8()
                              + QByteArrayLiteral("\"}\n");
    const QJsonObject body{
        {QStringLiteral("captureTime"), captureTime},
        {QStringLiteral("procName"), process},
        {QStringLiteral("procPath"), QStringLiteral("/Applications/%1.app/Contents/MacOS/%1").arg(process)},
        {QStringLiteral("osVersion"), QJsonObject{{QStringLiteral("train"), QStringLiteral("macOS 14.4.1")},
                                                  {QStringLiteral("build"), QStringLiteral("23E224")}}},
        {QStringLiteral("bundleInfo"), QJsonObject{{QStringLiteral("CFBundleIdentifier"), bundleId},
                                                   {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.2")},
                                                   {QStringLiteral("CFBundleVersion"), QStringLiteral("345")}}},
    };
    return header + QJsonDocument(body).toJson();
}

// Opens every gate in front of an upload: loopback HTTP, the accepted policy and the user's
// consent. A test then closes the one it is about. GoogleTest builds a new fixture object per
// test, so the server's log and the list of remote questions start empty.
class UploadsTest : public test::PromotionFixture
{
protected:
    void SetUp() override
    {
        PromotionFixture::SetUp();
        PostRequest::setAllowLoopbackHttpForTesting(true);
        // The source reads the member at the time of the question, so a test can change the answer
        // halfway. It captures the fixture, which is why TearDown has to replace it before the
        // object goes.
        UploadConsent::setPrivacyPolicyAcceptedSource([this] { return m_policyAccepted; });
        AnalyticsDefaults().setSendAnonymousData(true);
    }
    void TearDown() override
    {
        // The generator is static state, and one test installs a lambda that refers to its own
        // local variables. Left in place, it would be called by a later test after those variables
        // are gone.
        PostRequest::setBoundaryGeneratorForTesting({});
        PostRequest::setAllowLoopbackHttpForTesting(false);
        UploadConsent::setPrivacyPolicyAcceptedSource({});
        PromotionFixture::TearDown();
    }

    // Name, version and type are fixed; `key` is the source key, so two records with the same key
    // count as one in the collector.
    [[nodiscard]] static RemovedItemDataCollected record(const QString &bundleId, const QString &key)
    {
        return RemovedItemDataCollected::CreateWithName(QStringLiteral("Notes"), QStringLiteral("2.0"), bundleId, 0, key);
    }

    /// A server communication whose remote switches answer `remote` and whose endpoints are the server's.
    [[nodiscard]] std::shared_ptr<ServerCommunicationImpl> communication(QVariant remote)
    {
        ServerCommunicationImpl::Environment env;
        // Answers at once, within the call, and notes the key. An empty m_remoteAsked therefore
        // shows that the upload was stopped before the remote switch was consulted.
        env.remoteValue = [this, remote](qint64 key, std::function<void(const QVariant &)> done) {
            m_remoteAsked.append(key);
            done(remote);
        };
        env.removedAppsEndpoint = [this] { return std::optional<QUrl>(m_server.url(QStringLiteral("/actions/Tidewell/sara.php"))); };
        env.installedAppsEndpoint = [this] { return std::optional<QUrl>(m_server.url(QStringLiteral("/actions/Tidewell/sia.php"))); };
        env.crashReportsManager = std::make_shared<CrashReportsManagerCover>(crashManager());
        return ServerCommunicationImpl::make(std::move(env));
    }

    [[nodiscard]] QString reportsFolder() const { return m_home + QStringLiteral("/Library/Logs/DiagnosticReports"); }

    // Each call makes a new manager, but all of them share m_suite and with it the marker. The
    // reader is created anew for each query, so reports written after the manager was made are
    // found too.
    [[nodiscard]] std::shared_ptr<CrashReportsManager> crashManager()
    {
        CrashReportsManager::Environment env;
        env.reports = [this](const QDateTime &after) {
            return CrashReportsReader(QUrl::fromLocalFile(reportsFolder())).reports(after);
        };
        env.endpoint = [this] { return std::optional<QUrl>(m_server.url(QStringLiteral("/actions/Tidewell/crashreport.php"))); };
        // A fixed identifier lets a test compute the anonymous form it expects in the upload.
        env.hardwareUUID = [] { return std::optional<QString>(QStringLiteral("0F3E8A52-1C2B-4D6E-8F70-9A1B2C3D4E5F")); };
        env.userDefaults = m_suite;
        return CrashReportsManager::make(QStringLiteral("group.com.quillory.Vornix-PRO-Tri"), QStringLiteral("Purgo"), env);
    }

    void writeReport(const QString &relativePath, const QString &bundleId, const QString &captureTime)
    {
        test::writeFile(reportsFolder() + QLatin1Char('/') + relativePath, ipsReport(bundleId, captureTime));
    }

    // The marker is stored as seconds since 1970 in a real number: 2024-05-01T00:00:00Z becomes
    // 1714521600.0. Keep the Z in the text, because Qt reads an ISO date without an offset as
    // local time.
    void setMarker(const QString &isoDate)
    {
        m_suite->set(CrashReportsManager::latestCrashReportDateKey,
                     double(QDateTime::fromString(isoDate, Qt::ISODate).toMSecsSinceEpoch()) / 1000.0);
    }

    test::UploadServer m_server;
    bool m_policyAccepted = true;
    QList<qint64> m_remoteAsked;
    platform::UserDefaultsPtr m_suite = platform::UserDefaults::atPath(m_dir.filePath(QStringLiteral("group.plist")));
};

// ---- the multipart body

TEST_F(UploadsTest, TheBodyHoldsEveryDataVariableOnceAndTheClosingLine)
{
    // A constant boundary makes the body predictable to the byte. None of the values below
    // contains it, so it is not drawn again.
    PostRequest::setBoundaryGeneratorForTesting([] { return QByteArray(40, 'b'); });
    struct Row
    {
        const char *what;
        // A list and not a map, because the rows test both the order of the variables and a
        // repeated name.
        QList<QPair<QString, QVariant>> variables;
        QByteArray body;
    };
    // Each field is expected as two dashes and the boundary, a header line, a blank line and the
    // value, with CRLF as line end; two dashes after the boundary mark the closing line. The
    // explicit length 3 for the binary value matters, since a plain literal would end at its
    // leading zero byte.
    const QByteArray b(40, 'b');
    const Row rows[] = {
        {"no variables: the closing line only", {}, "--" + b + "--\r\n"},
        {"a string as UTF-8, bytes as they are",
         {{QStringLiteral("data"), QStringLiteral("é&")}, {QStringLiteral("file"), QByteArray("\0\r\n", 3)}},
         "--" + b + "\r\nContent-Disposition: form-data; name=\"data\"\r\n\r\n\xC3\xA9&\r\n--" + b
             + "\r\nContent-Disposition: form-data; name=\"file\"\r\n\r\n" + QByteArray("\0\r\n", 3) + "\r\n--" + b + "--\r\n"},
        {"a value of another kind and names that could break the header are left out",
         {{QStringLiteral("count"), 3}, {QStringLiteral("a\"b"), QStringLiteral("x")}, {QStringLiteral("a\r\nb"), QStringLiteral("x")},
          {QString(), QStringLiteral("x")}},
         "--" + b + "--\r\n"},
        {"a second value replaces the first in place",
         {{QStringLiteral("data"), QStringLiteral("one")}, {QStringLiteral("file"), QStringLiteral("f")}, {QStringLiteral("data"), QStringLiteral("two")}},
         "--" + b + "\r\nContent-Disposition: form-data; name=\"data\"\r\n\r\ntwo\r\n--" + b
             + "\r\nContent-Disposition: form-data; name=\"file\"\r\n\r\nf\r\n--" + b + "--\r\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        auto request = PostRequest::make(m_server.url(QStringLiteral("/p")));
        for (const auto &[name, value] : row.variables)
            request->addVariableWithName(name, value);
        const std::optional<platform::HttpRequest> generated = request->generateRequest();
        ASSERT_TRUE(generated);
        EXPECT_EQ(generated->method, "POST");
        EXPECT_EQ(generated->contentType, "multipart/form-data; charset=utf-8; boundary=" + b);
        EXPECT_EQ(generated->body, row.body);
        const auto length = std::find_if(generated->headers.begin(), generated->headers.end(),
                                          [](const auto &h) { return h.first == "Content-Length"; });
        ASSERT_NE(length, generated->headers.end());
        // The length counts bytes of the whole body. For the row without variables that is 2 + 40
        // + 2 + 2 = 46.
        EXPECT_EQ(length->second, QByteArray::number(row.body.size()));
        // The body file lies in the private folder, under a fresh name of its own.
        const std::optional<QString> file = request->httpBodyFilePath();
        ASSERT_TRUE(file);
        EXPECT_TRUE(QFileInfo(*file).fileName().startsWith(QLatin1String("tmp-")));
        EXPECT_EQ(QFileInfo(*file).absolutePath(), *platform::TempDir::path());
        // This request is never sent, so its body file has to be removed by hand; a sent one loses
        // it after the answer, as the next test shows.
        request->removeFileWithHTTPBody();
        EXPECT_FALSE(QFileInfo::exists(*file));
    }
}

TEST_F(UploadsTest, TheServersParserReadsTheFieldsAndTheBodyFileGoesAfterTheAnswer)
{
    auto first = PostRequest::make(m_server.url(QStringLiteral("/p")));
    first->addVariableWithName(QStringLiteral("data"), QStringLiteral("[{\"name\":\"Notes\"}]"));
    // Six bytes, a zero byte and four more make 11; without the length the value would stop at
    // "binary".
    first->addVariableWithName(QStringLiteral("file"), QByteArray("binary\0data", 11));
    auto second = PostRequest::make(m_server.url(QStringLiteral("/p")));
    second->addVariableWithName(QStringLiteral("data"), QStringLiteral("second"));
    // Both bodies are generated before either is sent, so the two files exist side by side and a
    // shared name would show up as a clash.
    ASSERT_TRUE(first->generateRequest());
    ASSERT_TRUE(second->generateRequest());
    // The path is noted before sending, so that the check afterwards can look for the file that
    // was there.
    const QString firstFile = *first->httpBodyFilePath();
    EXPECT_NE(firstFile, *second->httpBodyFilePath()) << "two requests, two body files";

    EXPECT_EQ(first->performRequestAndWait(), 200);
    EXPECT_EQ(second->performRequestAndWait(), 200);
    EXPECT_FALSE(QFileInfo::exists(firstFile)) << "the body file goes once the server answered";
    const auto received = m_server.received(QStringLiteral("/p"));
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received.at(0).field(QStringLiteral("data")), "[{\"name\":\"Notes\"}]");
    EXPECT_EQ(received.at(0).field(QStringLiteral("file")), QByteArray("binary\0data", 11));
    EXPECT_EQ(received.at(1).fields.size(), 1);
    EXPECT_EQ(received.at(1).field(QStringLiteral("data")), "second");
}

// The first draw returns a boundary that the value contains and must be rejected; the second
// returns forty times 'q' and is used. Hence two draws, and a content type that ends with the
// second boundary.
TEST_F(UploadsTest, ABoundaryThatOccursInAValueIsDrawnAgain)
{
    const QByteArray planted = QByteArrayLiteral("plantedboundary-0123456789abcdefghijklmn");
    ASSERT_EQ(planted.size(), 40);
    int draws = 0;
    PostRequest::setBoundaryGeneratorForTesting([&] { return ++draws == 1 ? planted : QByteArray(40, 'q'); });
    auto request = PostRequest::make(m_server.url(QStringLiteral("/p")));
    // The value imitates a complete delimiter and part header. Had the planted boundary been kept,
    // the server's parser would have found a further field named "x".
    const QByteArray value = "before --" + planted + "\r\nContent-Disposition: form-data; name=\"x\"\r\n\r\nafter";
    request->addVariableWithName(QStringLiteral("data"), value);
    EXPECT_EQ(request->performRequestAndWait(), 200);
    EXPECT_EQ(draws, 2);
    const auto received = m_server.received(QStringLiteral("/p"));
    ASSERT_EQ(received.size(), 1);
    EXPECT_TRUE(received.at(0).contentType.endsWith(QByteArray(40, 'q')));
    ASSERT_EQ(received.at(0).fields.size(), 1) << "the planted boundary splits nothing";
    EXPECT_EQ(received.at(0).field(QStringLiteral("data")), value);
}

// The file is searched in chunks, so a match split between two of them must still be found. The
// needle has 40 bytes: placed 17 before the border, it leaves 17 in the first chunk and 23 in the
// second.
TEST_F(UploadsTest, TheSearchFindsAMatchAcrossTheFourMebibyteBorder)
{
    const QByteArray needle = QByteArrayLiteral("boundary-across-the-chunk-border-0123456");
    struct Row
    {
        const char *what;
        qint64 at; // -1: not in the file
        bool found;
    };
    const Row rows[] = {
        {"across the border", PostRequest::searchChunkSize - 17, true},
        {"right at the start of the second chunk", PostRequest::searchChunkSize, true},
        {"at the very end", PostRequest::searchChunkSize + 4096 - needle.size(), true},
        {"not there", -1, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryFile file;
        ASSERT_TRUE(file.open());
        // The filler letter does not occur in the needle, so the surroundings cannot form a part
        // of a match.
        QByteArray data(PostRequest::searchChunkSize + 4096, 'x');
        if (row.at >= 0)
            data.replace(row.at, needle.size(), needle);
        file.write(data);
        // The search opens the file by its name, and bytes still in this object's buffer would be
        // invisible to it.
        file.flush();
        EXPECT_EQ(PostRequest::isFileContainsData(file.fileName(), needle), row.found);
    }
    // A file that cannot be opened counts as one without the needle.
    EXPECT_FALSE(PostRequest::isFileContainsData(m_dir.filePath(QStringLiteral("missing")), needle));
}

TEST_F(UploadsTest, NothingButHttpsOrTheTestsLoopbackIsSent)
{
    // Withdraws the exception SetUp made, so the test server's own address is now refused like
    // other plain HTTP addresses.
    PostRequest::setAllowLoopbackHttpForTesting(false);
    auto request = PostRequest::make(m_server.url(QStringLiteral("/p")));
    request->addVariableWithName(QStringLiteral("data"), QStringLiteral("x"));
    // The call normally returns the HTTP status of the answer; 0 means that there was none.
    EXPECT_EQ(request->performRequestAndWait(), 0);
    EXPECT_EQ(PostRequest::make(QUrl(QStringLiteral("http://stats.example.org/p")))->performRequestAndWait(), 0);
    EXPECT_EQ(PostRequest::make()->performRequestAndWait(), 0) << "no address, no request";
    EXPECT_EQ(m_server.totalRequests(), 0);
}

// ---- the removed applications

TEST_F(UploadsTest, ARemovalSendsTheCollectorsReportOnceTheRemoteSwitchAllows)
{
    // The remote switch answers true here, and SetUp has opened the other gates.
    const auto server = communication(true);
    server->removeDataCollector()->addData(record(QStringLiteral("com.example.notes"), QStringLiteral("1")));
    // The same source key again: the report below must still hold a single record.
    server->removeDataCollector()->addData(record(QStringLiteral("com.example.notes"), QStringLiteral("1")));
    server->sendCollectedRemovedData();
    // The upload runs in the background, so neither the server's log nor the collector may be
    // checked before this wait has succeeded.
    ASSERT_TRUE(server->waitForUploads(10000));
    EXPECT_EQ(m_remoteAsked, QList<qint64>{1}) << "key 1, \"a-removed\"";
    const auto received = m_server.received(QStringLiteral("/actions/Tidewell/sara.php"));
    ASSERT_EQ(received.size(), 1);
    const QJsonDocument json = QJsonDocument::fromJson(received.at(0).field(QStringLiteral("data")));
    ASSERT_TRUE(json.isArray());
    ASSERT_EQ(json.array().size(), 1) << "one record per source key";
    EXPECT_EQ(json.array().at(0).toObject().value(QStringLiteral("bundleId")).toString(), QStringLiteral("com.example.notes"));
    EXPECT_FALSE(server->removeDataCollector()->hasData());

    server->sendCollectedRemovedData();
    ASSERT_TRUE(server->waitForUploads(10000));
    EXPECT_EQ(m_server.totalRequests(), 1) << "an empty collector sends nothing";
}

// Each row closes one gate and leaves the others open. The last column fixes the order of the
// checks: without consent or an accepted policy the remote switch is not even asked. Where it is
// asked, nothing but a boolean true lets the upload go; false, a missing value and the text "true"
// all stop it.
TEST_F(UploadsTest, WithoutConsentAnAcceptedPolicyOrTheSwitchNothingGoesAndTheRecordsAreCleared)
{
    struct Row
    {
        const char *what;
        bool consent;
        bool policy;
        QVariant remote;
        bool remoteAsked;
    };
    const Row rows[] = {
        {"consent off", false, true, true, false},
        {"policy not accepted", true, false, true, false},
        {"\"a-removed\" false", true, true, false, true},
        {"\"a-removed\" missing", true, true, QVariant(), true},
        {"\"a-removed\" a text", true, true, QStringLiteral("true"), true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        AnalyticsDefaults().setSendAnonymousData(row.consent);
        m_policyAccepted = row.policy;
        // The rows share one fixture, so the questions of the row before must be dropped.
        m_remoteAsked.clear();
        const auto server = communication(row.remote);
        server->removeDataCollector()->addData(record(QStringLiteral("com.example.notes"), QStringLiteral("1")));
        server->sendCollectedRemovedData();
        ASSERT_TRUE(server->waitForUploads(10000));
        // The records go although nothing was sent. If they stayed, a removal made without consent
        // could be uploaded after consent is given.
        EXPECT_FALSE(server->removeDataCollector()->hasData());
        EXPECT_EQ(!m_remoteAsked.isEmpty(), row.remoteAsked);
        EXPECT_EQ(m_server.totalRequests(), 0);
    }
}

// ---- the crash reports

TEST_F(UploadsTest, TheReaderKeepsOnlyTheMakersReportsOfTheIpsKindAfterTheDate)
{
    // The offset counts: 10:11 at +0200 is 08:11 UTC, well after the cut-off date.
    writeReport(QStringLiteral("Purgo-2024-05-02-101112.ips"), QStringLiteral("com.quillory.Purgo-Tri"),
                QStringLiteral("2024-05-02 10:11:12.3456 +0200"));
    // Lies in a subfolder and has a longer bundle identifier; both are accepted.
    writeReport(QStringLiteral("Retired/Helper-2024-05-03.ips"), QStringLiteral("com.quillory.Purgo-Tri-UIHelper"),
                QStringLiteral("2024-05-03 09:00:00.0000 +0000"));
    // The twins share identifier and capture time, and both must be kept: equal dates do not make
    // reports duplicates.
    writeReport(QStringLiteral("Twin-a.ips"), QStringLiteral("com.quillory.Vornix-PRO-Tri"),
                QStringLiteral("2024-05-04 09:00:00.0000 +0000"));
    writeReport(QStringLiteral("Twin-b.ips"), QStringLiteral("com.quillory.Vornix-PRO-Tri"),
                QStringLiteral("2024-05-04 09:00:00.0000 +0000"));
    // The maker's word occurs in this identifier, but behind another prefix, so the report is not
    // the maker's.
    writeReport(QStringLiteral("Other-vendor.ips"), QStringLiteral("com.example.quillory-fan"),
                QStringLiteral("2024-05-05 09:00:00.0000 +0000"));
    // The extension is compared with regard to case, so this one is passed over.
    writeReport(QStringLiteral("Upper-case.IPS"), QStringLiteral("com.quillory.Purgo-Tri"),
                QStringLiteral("2024-05-05 09:00:00.0000 +0000"));
    // Captured exactly at the cut-off. The comparison is strict, which keeps a report whose date
    // is already the marker from being sent again.
    writeReport(QStringLiteral("At-the-date.ips"), QStringLiteral("com.quillory.Purgo-Tri"),
                QStringLiteral("2024-05-01 00:00:00.0000 +0000"));
    // Folders that are packages are not entered, even when a matching report lies inside.
    writeReport(QStringLiteral("Purgo.app/Contents/inside-a-package.ips"), QStringLiteral("com.quillory.Purgo-Tri"),
                QStringLiteral("2024-05-05 09:00:00.0000 +0000"));
    // The header line is valid but the body is not. Such a file is skipped and does not stop the
    // reading of the others.
    test::writeFile(reportsFolder() + QStringLiteral("/broken.ips"), "{\"bug_type\":\"309\"}\nnot json");

    const CrashReportsReader reader(QUrl::fromLocalFile(reportsFolder()));
    QStringList kept;
    for (const CrashReportParserPtr &report : reader.reports(QDateTime::fromString(QStringLiteral("2024-05-01T00:00:00Z"), Qt::ISODate)))
        kept.append(QFileInfo(report->url().toLocalFile()).fileName());
    // The reader's own order is not under test here, so the names are sorted before the
    // comparison.
    kept.sort();
    EXPECT_EQ(kept, (QStringList{QStringLiteral("Helper-2024-05-03.ips"), QStringLiteral("Purgo-2024-05-02-101112.ips"),
                                 QStringLiteral("Twin-a.ips"), QStringLiteral("Twin-b.ips")}));
}

// The settings start without a marker. The first cycle then takes the current time as the marker
// and sends nothing, so the report from 2024 stays behind it.
TEST_F(UploadsTest, TheFirstCycleOnlySetsTheMarker)
{
    writeReport(QStringLiteral("old.ips"), QStringLiteral("com.quillory.Purgo-Tri"), QStringLiteral("2024-05-02 10:11:12.3456 +0200"));
    const auto manager = crashManager();
    const double before = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    manager->sendAllLatestReports();
    ASSERT_TRUE(manager->waitUntilIdle(10000));
    EXPECT_EQ(m_server.totalRequests(), 0) << "nothing older than the first launch is sent";
    // One second of slack leaves room for rounding in the stored time.
    EXPECT_GE(m_suite->real(CrashReportsManager::latestCrashReportDateKey), before - 1);
}

TEST_F(UploadsTest, ReportsGoOldestFirstAndTheMarkerMovesOnlyWithAcceptedOnes)
{
    setMarker(QStringLiteral("2024-05-01T00:00:00Z"));
    // Written in the order c, a, b while the capture dates run a, b, c, so the order seen by the
    // server cannot come from the order of writing.
    writeReport(QStringLiteral("c.ips"), QStringLiteral("com.quillory.Purgo-Tri"), QStringLiteral("2024-05-04 00:00:00.0000 +0000"));
    writeReport(QStringLiteral("a.ips"), QStringLiteral("com.quillory.Purgo-Tri"), QStringLiteral("2024-05-02 00:00:00.0000 +0000"));
    writeReport(QStringLiteral("b.ips"), QStringLiteral("com.quillory.Purgo-Tri"), QStringLiteral("2024-05-03 00:00:00.0000 +0000"));
    // Oldest first, this means a accepted, b refused and c accepted.
    m_server.setPostStatuses(QStringLiteral("/actions/Tidewell/crashreport.php"), {200, 500, 200});
    const auto manager = crashManager();
    manager->sendAllLatestReports();
    manager->sendAllLatestReports(); // while the cycle runs: nothing more
    ASSERT_TRUE(manager->waitUntilIdle(20000));

    const auto received = m_server.received(QStringLiteral("/actions/Tidewell/crashreport.php"));
    ASSERT_EQ(received.size(), 3) << "each report once";
    QStringList dates;
    for (const auto &r : received) {
        const QJsonObject parameters = QJsonDocument::fromJson(r.field(QStringLiteral("parameters"))).object();
        // The parameters travel as one JSON object in a single multipart field. The exact count
        // makes the test fail when a parameter is added or dropped unnoticed.
        EXPECT_EQ(parameters.size(), 11);
        EXPECT_EQ(parameters.value(QStringLiteral("clientAppName")).toString(), QStringLiteral("Purgo"));
        EXPECT_EQ(parameters.value(QStringLiteral("bundleID")).toString(), QStringLiteral("com.quillory.Purgo-Tri"));
        // Taken from CFBundleVersion in the report's body. Numbers and flags are sent as text, so
        // "345" and "0" are compared as strings.
        EXPECT_EQ(parameters.value(QStringLiteral("build")).toString(), QStringLiteral("345"));
        EXPECT_EQ(parameters.value(QStringLiteral("sandboxed")).toString(), QStringLiteral("0"));
        EXPECT_EQ(parameters.value(QStringLiteral("uid")).toString(),
                  makeAnonymousIdentifier(QStringLiteral("0F3E8A52-1C2B-4D6E-8F70-9A1B2C3D4E5F")).value_or(QString()))
            << "the anonymous form, never the machine's identifier";
        // The report itself goes along as a second field, beginning with its header line.
        EXPECT_TRUE(r.field(QStringLiteral("file")).startsWith("{\"app_name\""));
        dates.append(parameters.value(QStringLiteral("crashDate")).toString());
    }
    EXPECT_EQ(dates, (QStringList{QStringLiteral("2024-05-02 0:00:00"), QStringLiteral("2024-05-03 0:00:00"),
                                  QStringLiteral("2024-05-04 0:00:00")}));
    // May 4, the date of c, is 1714780800.0. Exact equality of the two doubles works because the
    // expected value is a whole number of seconds.
    EXPECT_EQ(m_suite->real(CrashReportsManager::latestCrashReportDateKey),
              double(QDateTime::fromString(QStringLiteral("2024-05-04T00:00:00Z"), Qt::ISODate).toMSecsSinceEpoch()) / 1000.0)
        << "the refused middle report does not hold the marker back once a newer one was accepted";

    // Replaces what is left of the earlier list, so from here on each report is refused.
    m_server.setPostStatus(QStringLiteral("/actions/Tidewell/crashreport.php"), 500);
    writeReport(QStringLiteral("d.ips"), QStringLiteral("com.quillory.Purgo-Tri"), QStringLiteral("2024-05-05 00:00:00.0000 +0000"));
    manager->sendAllLatestReports();
    ASSERT_TRUE(manager->waitUntilIdle(20000));
    // Three earlier requests plus d. The refused b is not tried again, because its date lies
    // before the marker that c has set.
    EXPECT_EQ(m_server.received(QStringLiteral("/actions/Tidewell/crashreport.php")).size(), 4);
    // The date of d still lies after the marker, so the report remains a candidate for the next
    // cycle.
    EXPECT_EQ(m_suite->real(CrashReportsManager::latestCrashReportDateKey),
              double(QDateTime::fromString(QStringLiteral("2024-05-04T00:00:00Z"), Qt::ISODate).toMSecsSinceEpoch()) / 1000.0)
        << "a refused report leaves the marker";
}

TEST_F(UploadsTest, WithoutConsentNoCrashReportIsReadSentOrMarked)
{
    writeReport(QStringLiteral("a.ips"), QStringLiteral("com.quillory.Purgo-Tri"), QStringLiteral("2024-05-02 00:00:00.0000 +0000"));
    // The first round turns consent off with the policy accepted, the second does the reverse, so
    // each condition has to stop the cycle by itself.
    for (const bool consentOff : {true, false}) {
        SCOPED_TRACE(consentOff ? "consent off" : "policy not accepted");
        AnalyticsDefaults().setSendAnonymousData(!consentOff);
        m_policyAccepted = consentOff;
        const auto server = communication(true);
        server->sendCrashReports();
        // Waiting comes first, since a cycle still running in the background could send or mark
        // something after the checks. The outer call yields the cover, the inner one the manager
        // it wraps.
        ASSERT_TRUE(server->crashReportsManager()->crashReportsManager()->waitUntilIdle(10000));
        // Not even the initial marker may be written, although a first cycle with consent would
        // set it.
        EXPECT_FALSE(m_suite->contains(CrashReportsManager::latestCrashReportDateKey));
        EXPECT_EQ(m_server.totalRequests(), 0);
    }
}

} // namespace
} // namespace purgo
