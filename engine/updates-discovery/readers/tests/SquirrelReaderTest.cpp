// The Squirrel reader: the answer's walk and field parsers as tables, the requests it builds
// from a knowledge-base entry or a built-in rule, and whole reads against the local server.
#include "engine/updates-discovery/readers/SquirrelUpdateReader.h"
#include "engine/updates-discovery/readers/VendorEndpoints.h"

#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-discovery/readers/tests/ReaderTestSupport.h"

#include "foundation/utilities/SystemUtilities.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QTimeZone>
#include <QtCore/QUrlQuery>

#include <gtest/gtest.h>

namespace purgo {
namespace {

using Kind = UpdaterReaderError::Kind;
using WalkOutcome = SquirrelUpdateReader::Walk::Outcome;
using test::kindOf;

// Malformed text gives a null document and then an empty map, the same value as "{}". A typing
// slip in a table row therefore does not stop the test here; it shows up as an unexpected
// up-to-date or empty answer.
QVariantMap json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).toVariant().toMap();
}

// Feeds documents straight to the walk, with no server or application, so each row isolates how an
// outcome is chosen from the document and the installed version.
TEST(SquirrelAnswer, WalkPicksTheNewestReleaseOrTheDocument)
{
    struct Case
    {
        const char *document;
        const char *installed;
        WalkOutcome outcome;
        const char *version; // of the offer or of the current answer
    };
    // Versions compare number by number: 1.10.0 beats 1.9.9, which a text comparison would
    // reverse. A release without a usable version and address is skipped, so 3.0.1 comes from the
    // file name in the outer address. A new version also needs an absolute address given as a
    // string; a relative path or the number 7 makes the walk fail rather than report up to date.
    const Case cases[] = {
        {R"({"releases":[{"updateTo":{"version":"1.2.0","url":"https://h/a"}},{"updateTo":{"version":"1.10.0","url":"https://h/b"}},
             {"updateTo":{"version":"1.9.9","url":"https://h/c"}}]})", "1.0", WalkOutcome::offer, "1.10.0"},
        // An equal later version does not replace the first one.
        {R"({"releases":[{"updateTo":{"version":"2.0","url":"https://h/first"}},{"updateTo":{"version":"2.0.0","url":"https://h/second"}}]})",
         "1.0", WalkOutcome::offer, "2.0"},
        // No usable release: the whole document is the answer.
        {R"({"releases":[{"updateTo":{"name":"x"}},{"other":1}],"url":"https://h/app-3.0.1.zip"})", "1.0", WalkOutcome::offer, "3.0.1"},
        {R"({"releases":[{"updateTo":{"version":"1.0"}}]})", "1.0", WalkOutcome::failed, ""},
        // A number after the numbers may be one more of them or a pre-release's: not to be ordered.
        {R"({"version":"2.0.0-1234","url":"https://h/x"})", "2.0.0", WalkOutcome::notNewer, "2.0.0-1234"},
        {R"({"version":"2.0.0-1234","url":"https://h/x"})", "3.0", WalkOutcome::notNewer, "2.0.0-1234"},
        {R"({"version":"1.5","url":"https://h/x"})", "1.5", WalkOutcome::notNewer, "1.5"},
        {R"({"ok":1})", "1.0", WalkOutcome::upToDate, ""},
        {R"({"ok":0})", "1.0", WalkOutcome::failed, ""},
        {R"({"ok":"1"})", "1.0", WalkOutcome::failed, ""},
        {R"({})", "1.0", WalkOutcome::upToDate, ""},
        {R"({"version":"2.0","url":"relative/path"})", "1.0", WalkOutcome::failed, ""},
        {R"({"version":"2.0","url":7})", "1.0", WalkOutcome::failed, ""},
    };
    // Each failing row prints its document, since the loop gives the rows no other name.
    for (const Case &c : cases) {
        const auto walk = SquirrelUpdateReader::walkDocument(json(c.document), QString::fromLatin1(c.installed));
        // The int casts let a mismatch print as two plain numbers.
        EXPECT_EQ(int(walk.outcome), int(c.outcome)) << c.document;
        // Only these two outcomes have their version checked. The empty strings in the other rows
        // fill the column and are never compared, so a version written there would prove nothing.
        if (c.outcome == WalkOutcome::offer || c.outcome == WalkOutcome::notNewer)
            EXPECT_EQ(walk.version, QString::fromLatin1(c.version)) << c.document;
    }
    // The table compares versions only. This repeats the tie between 2.0 and 2.0.0 to show that
    // the address comes from the same release as the version, not from the later equal one.
    const auto first = SquirrelUpdateReader::walkDocument(json(R"({"releases":[{"updateTo":{"version":"2.0","url":"https://h/first"}},
        {"updateTo":{"version":"2.0.0","url":"https://h/second"}}]})"), QStringLiteral("1.0"));
    EXPECT_EQ(first.downloadURL, QUrl(QStringLiteral("https://h/first")));
}

TEST(SquirrelAnswer, VersionDateAndNotes)
{
    // A version beginning with "v" is not taken as it stands: "v2.0.0" gives way to 2.1.3 from the
    // address, and "v2" to the windsurfVersion field. A JSON number is not accepted as a version
    // either, and "plain" in the address holds no digits, so that row yields nothing. At most four
    // parts are read from an address: 1.2.3.4.5 becomes 1.2.3.4.
    const std::pair<const char *, std::optional<QString>> versions[] = {
        {R"({"version":"2.0.0-1234"})", QStringLiteral("2.0.0-1234")},
        {R"({"version":"v2.0.0","url":"https://h/app-2.1.3-mac.zip"})", QStringLiteral("2.1.3")},
        {R"({"version":"v2","windsurfVersion":"1.4.2"})", QStringLiteral("1.4.2")},
        {R"({"name":"7.1"})", QStringLiteral("7.1")},
        {R"({"version":2.0,"url":"https://h/plain"})", std::nullopt},
        {R"({"url":"https://h/app-1.2.3.4.5.zip"})", QStringLiteral("1.2.3.4")},
    };
    for (const auto &[document, expected] : versions)
        EXPECT_EQ(SquirrelUpdateReader::parseVersion(json(document)), expected) << document;

    // Without a time specification QDateTime means local time. A timestamp with no offset must
    // parse to the same moment, so this check holds in whatever time zone the test runs.
    const QDateTime local(QDate(2024, 5, 1), QTime(10, 0));
    EXPECT_EQ(SquirrelUpdateReader::parseUpdateDate(json(R"({"pub_date":"2024-05-01T10:00:00"})")), local);
    // An offset without a colon, following milliseconds, must be understood as well as the form
    // with a colon.
    EXPECT_EQ(SquirrelUpdateReader::parseUpdateDate(json(R"({"pub_date":"2024-05-01T10:00:00.000+0000"})")),
              QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC));
    // 10:00 at two hours ahead of UTC is 08:00 UTC. QDateTime compares moments, so the result may
    // carry either offset.
    EXPECT_EQ(SquirrelUpdateReader::parseUpdateDate(json(R"({"pub_date":"2024-05-01T10:00:00+02:00"})")),
              QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC));
    // An unreadable date gives no value instead of an invalid QDateTime, and so does a date that
    // is not a string.
    EXPECT_EQ(SquirrelUpdateReader::parseUpdateDate(json(R"({"pub_date":"not a date"})")), std::nullopt);
    EXPECT_EQ(SquirrelUpdateReader::parseUpdateDate(json(R"({"pub_date":5})")), std::nullopt);

    // A list puts a line break after each item, so ["a","b"] becomes "a\nb\n"; a further break
    // separates it from the next text, giving "a\nb\n\nT". The number under "n" is left out. A
    // string that itself holds a JSON object is unpacked in the same way, while one holding an
    // array stays as written. Notes with no text in them count as absent, not as an empty string.
    const std::pair<const char *, std::optional<QString>> notes[] = {
        {R"({"notes":{"fixes":["a","b"],"title":"T","n":3}})", QStringLiteral("a\nb\n\nT")},
        {R"({"notes":"{\"fixes\":[\"a\",\"b\"]}"})", QStringLiteral("a\nb\n")},
        {R"({"notes":"[1,2]"})", QStringLiteral("[1,2]")},
        {R"({"notes":"Plain text"})", QStringLiteral("Plain text")},
        {R"({"notes":""})", std::nullopt},
        {R"({"notes":{"n":3}})", std::nullopt},
        {R"({"notes":4})", std::nullopt},
    };
    for (const auto &[document, expected] : notes)
        EXPECT_EQ(SquirrelUpdateReader::parseReleaseNotes(json(document)), expected) << document;
}

// Adds to the shared fixture an installed application, a knowledge-base entry aimed at the local
// server and a complete read, which the tests below combine.
class SquirrelReaderTest : public test::ReaderFixture
{
protected:
    // The processor override is static state that outlives the fixture object. Without this reset,
    // the last value set in a loop over both processors would leak into the tests that run
    // afterwards.
    void TearDown() override
    {
        MachineInfo::setAppleSiliconForTesting(std::nullopt);
        ReaderFixture::TearDown();
    }

    // The defaults decide what the placeholders expand to and what counts as newer: "@appver"
    // becomes 1.0.0 in a request, and an answer of 1.0.0 means up to date.
    QString app(const QString &identifier = QStringLiteral("com.example.chat"), const QString &version = QStringLiteral("1.0.0"))
    {
        return makeApp(QStringLiteral("Chat.app"), identifier, version, QStringLiteral("100"));
    }

    // Parameters are sent only if the order names them. Passing parameters with an empty order
    // leaves the query of the address as it was, so a caller that wants them sent must fill both.
    void addEntry(const QString &identifier, const QString &path, QMap<QString, QString> parameters = {}, QStringList order = {})
    {
        KBSquirrelItem item;
        item.url = QUrl(m_server.url(path));
        item.feedURLParameters = std::move(parameters);
        item.parametersOrder = std::move(order);
        m_kb->squirrelItems.insert(identifier, item);
    }

    // Builds a new reader on each call, so whatever a second read of the same identifier reuses
    // comes from outside the reader object.
    platform::Result<UpdaterItemPtr> read(const QString &identifier = QStringLiteral("com.example.chat"))
    {
        auto reader = SquirrelUpdateReader::make(platform::Bundle::atPath(app(identifier)));
        // EXPECT is used because ASSERT returns without a value and so cannot stand in a function
        // that returns a result.
        EXPECT_TRUE(reader.ok());
        return reader.value()->read();
    }
};

TEST_F(SquirrelReaderTest, EntryParametersFollowTheirOrder)
{
    struct Case
    {
        QMap<QString, QString> parameters;
        QStringList order;
        const char *query; // null: the endpoint's own query stays
    };
    // The endpoint starts with a query of its own, which makes it visible whether the entry's
    // parameters replace that query or leave it alone.
    const QString endpoint = m_server.url(QStringLiteral("/feed")) + QStringLiteral("?keep=1");
    // The own query survives if either the order or the parameters are empty. If both are filled,
    // it is replaced, even when no name matches: the order x, y leaves an empty query. A parameter
    // missing from the order, such as "extra", is not sent, and the order b, v overrides the
    // sorted order of the map. Delimiters inside a value are escaped, so "a&b=c#d" stays one
    // parameter.
    const Case cases[] = {
        {{{"v", "@appver"}, {"b", "@build"}}, {}, nullptr},
        {{{"v", "@appver"}, {"b", "@build"}}, {"x", "y"}, ""},
        {{{"v", "@appver"}, {"b", "@build"}, {"extra", "e"}}, {"b", "v"}, "b=100&v=1.0.0"},
        {{{"v", "a&b=c#d"}}, {"v"}, "v=a%26b%3Dc%23d"},
        {{}, {"v"}, nullptr},
    };
    for (const Case &c : cases) {
        KBSquirrelItem entry;
        entry.url = QUrl(endpoint);
        entry.feedURLParameters = c.parameters;
        entry.parametersOrder = c.order;
        const auto request = SquirrelUpdateReader::makeUpdateRequest(QStringLiteral("com.example.chat"), entry, QStringLiteral("1.0.0"),
                                                                     QStringLiteral("100"));
        // The next check dereferences the request, so the test has to stop here if there is none.
        ASSERT_TRUE(request);
        // The fully encoded form shows the query with its percent escapes, as it goes out on the
        // wire.
        EXPECT_EQ(request->first.query(QUrl::FullyEncoded), c.query ? QString::fromLatin1(c.query) : QStringLiteral("keep=1"))
            << c.order.join(QLatin1Char(',')).toStdString();
    }
}

// The line break in the second value would end its header and start a separate Host line. The
// header is left out as a whole, not shortened to "a", and the other header is still sent with its
// placeholder expanded.
TEST_F(SquirrelReaderTest, HeadersWithControlCharactersAreDropped)
{
    KBSquirrelItem entry;
    entry.url = QUrl(m_server.url(QStringLiteral("/feed")));
    entry.httpHeaders = {{QStringLiteral("X-Version"), QStringLiteral("@appver")}, {QStringLiteral("X-Bad"), QStringLiteral("a\r\nHost: evil")}};
    const auto request = SquirrelUpdateReader::makeUpdateRequest(QStringLiteral("x"), entry, QStringLiteral("1.2"), QStringLiteral("3"));
    ASSERT_TRUE(request);
    // Comparing the whole map also proves that no further header was added.
    EXPECT_EQ(request->second, (QMap<QString, QString>{{QStringLiteral("X-Version"), QStringLiteral("1.2")}}));
}

TEST_F(SquirrelReaderTest, BuiltInRulesOnBothProcessors)
{
    // The built-in rules take their hosts from these endpoints, so they must be redirected before
    // the first request is built.
    setHost(VendorEndpoints::electronUpdates, m_server.origin());
    setHost(VendorEndpoints::cursorUpdates, m_server.origin());
    const QString storage = m_home + QStringLiteral("/Library/Application Support/Cursor/User/globalStorage/storage.json");
    // Passing no entry leaves the choice to the built-in rules. The encoded path keeps an escaped
    // slash, %2F, distinct from a real separator, which the checks below depend on.
    const auto pathOf = [](const QString &identifier, const QString &version) {
        const auto request = SquirrelUpdateReader::makeUpdateRequest(identifier, std::nullopt, version, QStringLiteral("1"));
        return request ? request->first.path(QUrl::FullyEncoded) : QStringLiteral("none");
    };
    for (const bool arm : {true, false}) {
        MachineInfo::setAppleSiliconForTesting(arm);
        const QString arch = arm ? QStringLiteral("arm64") : QStringLiteral("x64");
        // The first pass leaves this file behind. Without the removal, the second pass would find
        // a machine identifier where the check below expects the fallback. Removing a file that
        // does not exist merely returns false.
        QFile::remove(storage);
        EXPECT_EQ(pathOf(QStringLiteral("com.tonapps.tonkeeperpro"), QStringLiteral("3.1")),
                  QStringLiteral("/tonkeeper/tonkeeper-web/darwin-") + arch + QStringLiteral("/3.1"));
        // With no storage file the machine identifier in the path is 0.
        EXPECT_EQ(pathOf(QStringLiteral("com.todesktop.230313mzl4w4u92"), QStringLiteral("0.42")),
                  QStringLiteral("/updates/api/update/darwin-") + arch + QStringLiteral("/cursor/0.42/0/stable"));
        QDir().mkpath(QFileInfo(storage).path());
        QFile file(storage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The flat key containing a dot is the one that is read; the nested object is there to
        // show that its value is not picked up.
        file.write(R"({"telemetry.machineId":"../../x?y#z","telemetry":{"machineId":"nested"}})");
        // Closing writes out the buffered text, so the reader sees the full file when the next
        // request is built.
        file.close();
        // Slashes, the question mark and the hash are escaped while dots stay, so "0.42/../.."
        // becomes 0.42%2F..%2F.. and remains a single path component. The same holds for the
        // machine identifier, and "stable" keeps its place at the end.
        EXPECT_EQ(pathOf(QStringLiteral("com.todesktop.230313mzl4w4u92"), QStringLiteral("0.42/../..")),
                  QStringLiteral("/updates/api/update/darwin-") + arch + QStringLiteral("/cursor/0.42%2F..%2F../..%2F..%2Fx%3Fy%23z/stable"));
    }
    // An application with neither an entry nor a built-in rule gets no request at all.
    EXPECT_EQ(pathOf(QStringLiteral("com.example.other"), QStringLiteral("1")), QStringLiteral("none"));
}

TEST_F(SquirrelReaderTest, PoeAndTheExodusTwoStepRequest)
{
    setHost(VendorEndpoints::poe, m_server.origin());
    setHost(VendorEndpoints::exodusConfig, m_server.origin());
    setHost(VendorEndpoints::exodusUpdates, m_server.origin());
    // Unlike the helper in the test above, this one keeps the query, so a stray one would fail the
    // comparison.
    const auto pathOf = [](const QString &identifier, const QString &version) {
        const auto request = SquirrelUpdateReader::makeUpdateRequest(identifier, std::nullopt, version, QStringLiteral("1"));
        return request ? request->first.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::FullyEncoded) : QStringLiteral("none");
    };
    for (const bool arm : {true, false}) {
        MachineInfo::setAppleSiliconForTesting(arm);
        EXPECT_EQ(pathOf(QStringLiteral("com.quora.poe.electron"), QStringLiteral("1.1.9")),
                  QStringLiteral("/darwin_") + (arm ? QStringLiteral("arm64") : QStringLiteral("x64")) + QStringLiteral("/1.1.9"));
    }

    // First the remote configuration names the feed, then the feed is asked.
    const QString config = QStringLiteral("/v1/exodus.json");
    // Must run before the configuration is put on the server: without a feed version there is no
    // address to build, and the result is no request rather than a guessed feed.
    EXPECT_EQ(pathOf(QStringLiteral("com.electron.exodus"), QStringLiteral("24.1")), QStringLiteral("none")); // no configuration
    m_server.put(config, R"({"data":{"infrastructure":{"autoUpdate":{"feedVersion":"7"}}}})", 200, "application/json");
    // The installed version does not appear in this path; the feed version from the configuration
    // takes its place.
    EXPECT_EQ(pathOf(QStringLiteral("com.electron.exodus"), QStringLiteral("24.1")), QStringLiteral("/releases/feed-7/darwin.json"));
    EXPECT_EQ(m_server.lastRequest(config)->rawQuery, QStringLiteral("cacheBump=0"));
    // A hostile feed version stays inside its one path component.
    m_server.put(config, R"({"data":{"infrastructure":{"autoUpdate":{"feedVersion":"1/../../x?y"}}}})", 200, "application/json");
    // The changed configuration takes effect on the very next call, so the earlier answer of 7 is
    // not reused.
    EXPECT_EQ(pathOf(QStringLiteral("com.electron.exodus"), QStringLiteral("24.1")), QStringLiteral("/releases/feed-1%2F..%2F..%2Fx%3Fy/darwin.json"));

    // The feed version must be a string at its full path of nested objects. The number 12, a wrong
    // type at a level above, or the same key at the top of the document gives no value, as does
    // text that is not JSON.
    const struct
    {
        const char *configuration;
        std::optional<QString> feed;
    } cases[] = {
        {R"({"data":{"infrastructure":{"autoUpdate":{"feedVersion":"12"}}}})", QStringLiteral("12")},
        {R"({"data":{"infrastructure":{"autoUpdate":{"feedVersion":12}}}})", std::nullopt},
        {R"({"data":{"infrastructure":{"autoUpdate":"12"}}})", std::nullopt},
        {R"({"data":{"infrastructure":[]}})", std::nullopt},
        {R"({"feedVersion":"12"})", std::nullopt},
        {R"(["x"])", std::nullopt},
        {"", std::nullopt},
        {"not json", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SquirrelUpdateReader::feedVersionFrom(QByteArray(c.configuration)), c.feed) << c.configuration;

    // The whole read: the feed document of the named version.
    m_server.put(config, R"({"data":{"infrastructure":{"autoUpdate":{"feedVersion":"7"}}}})", 200, "application/json");
    // The archive itself is not put on the server, so the size of 99 checked below can only come
    // from this document.
    m_server.put(QStringLiteral("/releases/feed-7/darwin.json"),
                 QStringLiteral(R"({"version":"24.2.0","url":"%1","size":99})").arg(m_server.url(QStringLiteral("/Exodus-24.2.0.zip"))).toUtf8(), 200,
                 "application/json");
    // 24.1.0 is older than the 24.2.0 in the feed, which is what turns the answer into an offer.
    const QString app = makeApp(QStringLiteral("Exodus.app"), QStringLiteral("com.electron.exodus"), QStringLiteral("24.1.0"), QStringLiteral("1"));
    auto reader = SquirrelUpdateReader::make(platform::Bundle::atPath(app));
    ASSERT_TRUE(reader.ok());
    const auto result = reader.value()->read();
    ASSERT_TRUE(result.ok()) << result.error().toString().toStdString();
    // An up-to-date result is a successful one with a null pointer. The cast keeps it null, so the
    // check that follows catches that case as well as an item of another type.
    const auto update = std::dynamic_pointer_cast<ApplicationUpdate>(result.value());
    ASSERT_TRUE(update);
    EXPECT_EQ(update->updateVersion(), QStringLiteral("24.2.0"));
    EXPECT_EQ(update->updateSize(), 99u);
}

TEST_F(SquirrelReaderTest, ReadsTheOfferWithItsSizeFromTheServer)
{
    addEntry(QStringLiteral("com.example.chat"), QStringLiteral("/feed"), {{QStringLiteral("v"), QStringLiteral("@appver")}},
             {QStringLiteral("v")});
    const QString download = m_server.url(QStringLiteral("/Chat-2.1.0-mac.zip"));
    m_server.put(QStringLiteral("/feed"), QStringLiteral(R"({"version":"2.1.0","url":"%1","notes":"Fixes","pub_date":"2024-05-01T10:00:00Z"})").arg(download).toUtf8(),
                 200, "application/json");
    // The document names no size, so the expected 1234 has to be learnt from this file.
    m_server.put(QStringLiteral("/Chat-2.1.0-mac.zip"), QByteArray(1234, 'z'));
    // The first read asks the server; the second takes the cached document with its size, with
    // no request, and gives the same offer.
    for (const bool cached : {false, true}) {
        SCOPED_TRACE(cached ? "cached" : "fetched");
        // The counters are taken anew in each pass, so the checks measure what this one read asked
        // for and not the running total.
        const int feedRequests = m_server.requests(QStringLiteral("/feed"));
        const int fileRequests = m_server.requests(QStringLiteral("/Chat-2.1.0-mac.zip"));
        const auto result = read();
        ASSERT_TRUE(result.ok()) << result.error().toString().toStdString();
        const auto update = std::dynamic_pointer_cast<ApplicationUpdate>(result.value());
        ASSERT_TRUE(update);
        EXPECT_EQ(update->updateVersion(), QStringLiteral("2.1.0"));
        EXPECT_EQ(update->updateSize(), 1234u);
        EXPECT_EQ(update->updateDownloadURL(), QUrl(download));
        EXPECT_EQ(update->type(), UpdaterItemType::custom);
        EXPECT_EQ(update->description(), QStringLiteral("Fixes"));
        EXPECT_EQ(m_server.requests(QStringLiteral("/feed")), feedRequests + (cached ? 0 : 1));
        // Asks only whether the file was requested at all, leaving open how many requests finding
        // the size takes.
        EXPECT_EQ(m_server.requests(QStringLiteral("/Chat-2.1.0-mac.zip")) > fileRequests, !cached);
    }
    EXPECT_EQ(m_server.lastRequest(QStringLiteral("/feed"))->rawQuery, QStringLiteral("v=1.0.0"));
}

TEST_F(SquirrelReaderTest, AnswersWithoutAnOffer)
{
    struct Case
    {
        QByteArray body;
        std::optional<Kind> failure; // none: up to date
    };
    // An empty body counts as up to date, whereas text that is not JSON is a failed read. The row
    // with version 1.0.0 equals the installed version, so its valid address does not make it an
    // offer.
    const Case cases[] = {
        {"", std::nullopt},
        {R"({"ok":1})", std::nullopt},
        {R"({"ok":0})", Kind::failedReadData},
        {R"({"version":"1.0.0","url":"https://h/a.zip"})", std::nullopt},
        {"not json", Kind::failedReadData},
    };
    int index = 0;
    for (const Case &c : cases) {
        // One application per answer: each has its own cached document.
        const QString identifier = QStringLiteral("com.example.chat%1").arg(++index);
        addEntry(identifier, QStringLiteral("/feed%1").arg(index));
        m_server.put(QStringLiteral("/feed%1").arg(index), c.body, 200, "application/json");
        const auto result = read(identifier);
        if (c.failure) {
            // The assertion stops the test before the error of a successful result is asked for.
            ASSERT_FALSE(result.ok()) << c.body.constData();
            EXPECT_EQ(kindOf(result.error()), c.failure) << c.body.constData();
        } else {
            ASSERT_TRUE(result.ok()) << c.body.constData() << result.error().toString().toStdString();
            // Success with a null item is how a read says there is nothing newer.
            EXPECT_EQ(result.value(), nullptr) << c.body.constData();
        }
    }
    // With no entry and no built-in rule there is nothing to ask, which is reported as a kind of
    // its own, apart from an answer that could not be read.
    EXPECT_EQ(kindOf(read(QStringLiteral("com.example.unknown")).error()), Kind::urlNotFound);
}

TEST_F(SquirrelReaderTest, DocumentLocationsAreFollowedBoundedAndNeverInALoop)
{
    // Each scenario reads another application, so that no cached document answers.
    for (const char *identifier : {"com.example.one", "com.example.two", "com.example.three"})
        addEntry(QString::fromLatin1(identifier), QStringLiteral("/d0"));
    // Version 2.0 is newer than the installed 1.0.0 in each document, so a read that fails below
    // does so because of the locations and not the version.
    const auto document = [this](const QString &next) {
        return QStringLiteral(R"({"version":"2.0","url":"%1"})").arg(m_server.url(next)).toUtf8();
    };
    // Two documents in a row, then the download.
    m_server.put(QStringLiteral("/d0"), document(QStringLiteral("/d1")), 200, "application/json");
    // The chain is d0, d1, d2, file.zip: two further documents after the first one, which is the
    // longest run that still ends in an offer.
    m_server.put(QStringLiteral("/d1"), document(QStringLiteral("/d2")), 200, "application/json");
    m_server.put(QStringLiteral("/d2"), document(QStringLiteral("/file.zip")), 200, "application/json");
    m_server.put(QStringLiteral("/file.zip"), QByteArray(10, 'z'));
    const auto followed = read(QStringLiteral("com.example.one"));
    ASSERT_TRUE(followed.ok()) << followed.error().toString().toStdString();
    EXPECT_EQ(std::dynamic_pointer_cast<ApplicationUpdate>(followed.value())->updateDownloadURL(), QUrl(m_server.url(QStringLiteral("/file.zip"))));

    // A third document location in a row is not followed.
    m_server.put(QStringLiteral("/d2"), document(QStringLiteral("/d3")), 200, "application/json");
    m_server.put(QStringLiteral("/d3"), document(QStringLiteral("/file.zip")), 200, "application/json");
    // Now d2 points to d3, one step beyond the limit. The read fails even though d3 would lead to
    // the real file.
    EXPECT_EQ(kindOf(read(QStringLiteral("com.example.two")).error()), Kind::failedReadData);
    EXPECT_EQ(m_server.requests(QStringLiteral("/d3")), 1); // the size probe only

    // A loop back to the first document.
    m_server.put(QStringLiteral("/d1"), document(QStringLiteral("/d0")), 200, "application/json");
    // The two earlier reads already asked for d1, so the check needs this starting count.
    const int before = m_server.requests(QStringLiteral("/d1"));
    EXPECT_EQ(kindOf(read(QStringLiteral("com.example.three")).error()), Kind::failedReadData);
    EXPECT_EQ(m_server.requests(QStringLiteral("/d1")), before + 2); // its size probe and its one read
}

} // namespace
} // namespace purgo
