// The App Store reader: the lookup answer's decoding as a table, and whole reads against the
// local server standing in for the lookup service, with the request's query asserted.
#include "platform/Bundle.h"
#include "engine/updates-discovery/readers/AppStoreUpdateReader.h"

#include "engine/updates-core/AppStoreApiRequestsLimit.h"
#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-discovery/readers/tests/ReaderTestSupport.h"

#include "platform/UserDefaults.h"

#include <QtCore/QDir>
#include <QtCore/QLocale>
#include <QtCore/QTimeZone>

#include <gtest/gtest.h>

namespace purgo {
namespace {

using Kind = UpdaterReaderError::Kind;
using test::kindOf;

// Two kinds of test share this file. The table tests hand literal answers to decodeAnswer and its
// helpers, with no server involved. The fixture tests build a bundle, put an answer on the local
// server and go through make and read. Reads find that server through a user default which SetUp
// writes, and they need the loopback switch turned on first, since a plain-http address is refused
// without it. The switch and the default locale are shared state, so TearDown puts both back.
TEST(AppStoreAnswer, DecodesTheFirstResult)
{
    struct Case
    {
        const char *answer;
        const char *installed;
        const char *system;
        // Three outcomes are told apart: an error of this kind, success without an offer (no
        // failure and a null `offered`), and success with a version.
        std::optional<Kind> failure;
        const char *offered; // null: no update
    };
    // Versions compare by numeric parts: 2.9 is older than 2.10, though it sorts later as text. A
    // minimum system equal to the running one still allows the offer (15.0 on 15.0.0), while 15.1
    // withholds it without an error. A minimum given as a number is ignored, so 3.0 is offered
    // even on 11.0.0. Missing, empty or misshapen results count as empty data, a version that is
    // not text as a wrong format, and a body that is not a JSON object as unreadable.
    const Case cases[] = {
        {R"({"results":[{"version":"2.9"}]})", "2.10", "14.0.0", std::nullopt, nullptr},
        {R"({"results":[{"version":"1.0.1"}]})", "1.0", "14.0.0", std::nullopt, "1.0.1"},
        {R"({"results":[{"version":"1.0"}]})", "1.0", "14.0.0", std::nullopt, nullptr},
        {R"({"results":[{"version":"3.0","minimumOsVersion":"15.1"}]})", "1.0", "15.0.0", std::nullopt, nullptr},
        {R"({"results":[{"version":"3.0","minimumOsVersion":"15.0"}]})", "1.0", "15.0.0", std::nullopt, "3.0"},
        {R"({"results":[{"version":"3.0","minimumOsVersion":15}]})", "1.0", "11.0.0", std::nullopt, "3.0"},
        {R"({"results":[{"version":"3.0"},{"version":"4.0"}]})", "1.0", "14.0.0", std::nullopt, "3.0"},
        {R"({"results":[]})", "1.0", "14.0.0", Kind::emptyData, nullptr},
        {R"({"results":["x"]})", "1.0", "14.0.0", Kind::emptyData, nullptr},
        {R"({"results":{}})", "1.0", "14.0.0", Kind::emptyData, nullptr},
        {R"({})", "1.0", "14.0.0", Kind::emptyData, nullptr},
        {R"({"results":[{"version":3}]})", "1.0", "14.0.0", Kind::wrongDataFormat, nullptr},
        {R"([{"results":[]}])", "1.0", "14.0.0", Kind::failedReadData, nullptr},
        {"not json", "1.0", "14.0.0", Kind::failedReadData, nullptr},
    };
    for (const Case &c : cases) {
        const auto offer = AppStoreUpdateReader::decodeAnswer(c.answer, QString::fromLatin1(c.installed), QString::fromLatin1(c.system));
        if (c.failure) {
            ASSERT_FALSE(offer.ok()) << c.answer;
            EXPECT_EQ(kindOf(offer.error()), c.failure) << c.answer;
            // A failed result holds no offer, so the value checks below must not be reached.
            continue;
        }
        ASSERT_TRUE(offer.ok()) << c.answer;
        // Both sides turn absence into "none", so one comparison covers a missing offer as well as
        // a wrong version.
        EXPECT_EQ(offer.value() ? offer.value()->version : QStringLiteral("none"), c.offered ? QString::fromLatin1(c.offered) : QStringLiteral("none"))
            << c.answer;
    }
}

TEST(AppStoreAnswer, OptionalMembersTakeTheirEmptyValues)
{
    // The size arrives as text and the track identifier as a number; the decoder expects exactly
    // these forms, as the sparse answer below shows.
    const auto full = AppStoreUpdateReader::decodeAnswer(
        R"({"results":[{"version":"2.0","trackId":497799835,"trackViewUrl":"https://apps.apple.com/app/id497799835?mt=12",
            "fileSizeBytes":"12345","currentVersionReleaseDate":"2024-05-01T10:00:00Z","releaseNotes":"New"}]})",
        QStringLiteral("1.0"), QStringLiteral("14.0.0"));
    ASSERT_TRUE(full.ok() && full.value());
    EXPECT_EQ(full.value()->trackId, 497799835u);
    // The scheme alone changes, from https to macappstore; host, path and query stay as they were.
    EXPECT_EQ(full.value()->trackViewUrl, QUrl(QStringLiteral("macappstore://apps.apple.com/app/id497799835?mt=12")));
    EXPECT_EQ(full.value()->size, 12345u);
    EXPECT_EQ(full.value()->releaseDate, QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC));
    EXPECT_EQ(full.value()->releaseNotes, QStringLiteral("New"));

    // Each optional member here has the wrong type or text that cannot be parsed. The offer must
    // survive, because an optional detail may not cost the user the update.
    const auto sparse = AppStoreUpdateReader::decodeAnswer(
        R"({"results":[{"version":"2.0","trackId":"12","trackViewUrl":5,"fileSizeBytes":"12 MB","currentVersionReleaseDate":"yesterday","releaseNotes":[1]}]})",
        QStringLiteral("1.0"), QStringLiteral("14.0.0"));
    ASSERT_TRUE(sparse.ok() && sparse.value());
    EXPECT_EQ(sparse.value()->trackId, 0u);
    EXPECT_EQ(sparse.value()->trackViewUrl, std::nullopt);
    EXPECT_EQ(sparse.value()->size, 0u);
    EXPECT_EQ(sparse.value()->releaseDate, std::nullopt);
    EXPECT_EQ(sparse.value()->releaseNotes, std::nullopt);

    // The third text is 2 to the power of 64, one more than an unsigned 64-bit integer holds; it
    // must give 0 and not a wrapped value.
    for (const char *size : {"", "-1", "18446744073709551616", "1.5"})
        EXPECT_EQ(AppStoreUpdateReader::fileSize({{QStringLiteral("fileSizeBytes"), QString::fromLatin1(size)}}), 0u) << size;
    // A JSON number is not read as a size, even a valid one such as 12.
    EXPECT_EQ(AppStoreUpdateReader::fileSize({{QStringLiteral("fileSizeBytes"), 12}}), 0u);
    // An offset without a colon is understood: 10:00 at +0200 is 08:00 UTC.
    EXPECT_EQ(AppStoreUpdateReader::releaseDate({{QStringLiteral("currentVersionReleaseDate"), QStringLiteral("2024-05-01T10:00:00+0200")}}),
              QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC));
}

class AppStoreReaderTest : public test::ReaderFixture
{
protected:
    void SetUp() override
    {
        ReaderFixture::SetUp();
        // The base class must be set up first, because the address stored here comes from its
        // server.
        platform::UserDefaults::standard()->set(AppStoreLookupEndpoint::AddressKey, m_server.origin());
        AppStoreUpdateReader::setLoopbackAllowedForTesting(true);
        // A copy of the current default locale, kept because the query test replaces the default.
        m_locale = QLocale();
    }
    void TearDown() override
    {
        AppStoreUpdateReader::setLoopbackAllowedForTesting(false);
        QLocale::setDefault(m_locale);
        ReaderFixture::TearDown();
    }

    platform::Result<UpdaterItemPtr> read(const QString &app)
    {
        // Each call makes a new reader, so no reader object is reused between two reads of one
        // test.
        auto reader = AppStoreUpdateReader::make(platform::Bundle::atPath(app));
        EXPECT_TRUE(reader.ok());
        return reader.value()->read();
    }

    QLocale m_locale;
};

TEST_F(AppStoreReaderTest, AsksForTheApplicationAndReportsTheStoreVersion)
{
    m_server.put(QStringLiteral("/lookup"), R"({"results":[{"version":"2.0","trackId":42,"fileSizeBytes":"77"}]})", 200, "application/json");
    struct Case
    {
        QLocale locale;
        bool wrapped;
        // Compared with the raw query, so the order of the parameters counts too.
        const char *query;
    };
    // The country comes from the default locale: Germany gives DE, while the C locale leaves the
    // parameter out altogether. A wrapped application changes the entity from desktopSoftware to
    // macSoftware.
    const Case cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), false, "bundleId=com.example.notes&entity=desktopSoftware&country=DE"},
        {QLocale::c(), false, "bundleId=com.example.notes&entity=desktopSoftware"},
        {QLocale(QLocale::English, QLocale::UnitedStates), true, "bundleId=com.example.notes&entity=macSoftware&country=US"},
    };
    int index = 0;
    for (const Case &c : cases) {
        QLocale::setDefault(c.locale);
        // The index gives each case its own bundle (Notes1.app, Notes2.app, Notes3.app), so the
        // Wrapper folder of the last one cannot affect the others.
        const QString app = makeApp(QStringLiteral("Notes%1.app").arg(++index), QStringLiteral("com.example.notes"), QStringLiteral("1.0"),
                                    QStringLiteral("1"));
        // The folder has to exist before the read, since its presence marks the bundle as an iOS
        // application.
        if (c.wrapped)
            QDir().mkpath(app + QStringLiteral("/Wrapper"));
        const auto result = read(app);
        ASSERT_TRUE(result.ok()) << result.error().toString().toStdString();
        const auto update = std::dynamic_pointer_cast<ApplicationUpdate>(result.value());
        ASSERT_TRUE(update);
        EXPECT_EQ(m_server.lastRequest(QStringLiteral("/lookup"))->rawQuery, QString::fromLatin1(c.query));
        EXPECT_EQ(update->updateVersion(), QStringLiteral("2.0"));
        EXPECT_EQ(update->updateSize(), 77u);
        EXPECT_EQ(update->trackId(), 42u);
        EXPECT_EQ(update->type(), c.wrapped ? UpdaterItemType::iOS : UpdaterItemType::appStore);
        // An iOS application is still reported with its new version, but it is not offered for
        // updating by the program.
        EXPECT_EQ(update->canBeUpdated(), !c.wrapped);
    }
}

TEST_F(AppStoreReaderTest, OneApplicationIsComparedByItsBuild)
{
    m_server.put(QStringLiteral("/lookup"), R"({"results":[{"version":"150"}]})", 200, "application/json");
    const QString byBuild = makeApp(QStringLiteral("Crop.app"), QStringLiteral("com.mazaika.click2crop"), QStringLiteral("2.0"), QStringLiteral("149"));
    const auto newer = read(byBuild);
    ASSERT_TRUE(newer.ok());
    EXPECT_NE(newer.value(), nullptr);
    // The store's 150 lies above the build 149 but below the version 200. No update therefore
    // means that the version decides for this identifier.
    const QString byVersion = makeApp(QStringLiteral("Other.app"), QStringLiteral("com.example.other"), QStringLiteral("200"), QStringLiteral("149"));
    const auto current = read(byVersion);
    ASSERT_TRUE(current.ok());
    EXPECT_EQ(current.value(), nullptr);
}

TEST_F(AppStoreReaderTest, FailuresOfTheLookup)
{
    const QString app = makeApp(QStringLiteral("Notes.app"), QStringLiteral("com.example.notes"), QStringLiteral("1.0"), QStringLiteral("1"));
    m_server.put(QStringLiteral("/lookup"), R"({"resultCount":0,"results":[]})", 200, "application/json");
    EXPECT_EQ(kindOf(read(app).error()), Kind::emptyData);

    // A plain-http address outside the tests is never asked.
    AppStoreUpdateReader::setLoopbackAllowedForTesting(false);
    const auto refused = read(app);
    ASSERT_FALSE(refused.ok());
    // The refusal has its own kind, distinct from a failed load, and its text names the host.
    EXPECT_EQ(kindOf(refused.error()), Kind::undefinedError);
    EXPECT_TRUE(UpdaterReaderError::fromError(refused.error())->text().startsWith(QStringLiteral("failed build 127.0.0.1")));
    AppStoreUpdateReader::setLoopbackAllowedForTesting(true);

    // Loopback is allowed again by now, so the address passes the check and the connection itself
    // fails: no server is expected on port 1.
    platform::UserDefaults::standard()->set(AppStoreLookupEndpoint::AddressKey, QStringLiteral("http://127.0.0.1:1"));
    EXPECT_EQ(kindOf(read(app).error()), Kind::failedLoadData);
}

} // namespace
} // namespace purgo
