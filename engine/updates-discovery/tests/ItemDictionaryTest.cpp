/*
 * Checks how UpdaterItemBuilder writes an update to a dictionary, reads it back, and confirms an
 * item that came in a message. Most dictionaries pass through a JSON object on the way, so the
 * builder sees the value types a message or a stored list would give it. The tables start from a
 * dictionary that is accepted and change a copy of it, so each row shows the effect of its own
 * change. The last test puts a fake reader behind AppUpdateReaderBuilder and expects rederived()
 * to return that reader's item, or null.
 */
#include "engine/updates-discovery/UpdaterItemBuilder.h"

#include "engine/updates-core/tests/UpdatesTestSupport.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

namespace purgo {
namespace {

// A dictionary that buildItemFor accepts. It leaves out updateBuild, canBeUpdated and the
// addresses, so that the tests can see what the item has without them.
QVariantMap complete()
{
    return {{QStringLiteral("path"), QStringLiteral("/Applications/A.app")},
            {QStringLiteral("bundleID"), QStringLiteral("com.example.a")},
            {QStringLiteral("type"), 1},
            {QStringLiteral("currentVersion"), QStringLiteral("1.0")},
            {QStringLiteral("currentBuild"), QStringLiteral("10")},
            {QStringLiteral("updateVersion"), QStringLiteral("1.1")},
            {QStringLiteral("updateSize"), 2048},
            {QStringLiteral("trackId"), 0}};
}

/// Through JSON, as the watcher message carries it.
QVariantMap viaJson(const QVariantMap &map)
{
    // A JSON object knows numbers but not the C++ integer types, so an int or an unsigned value
    // loses its exact QVariant type here. The builder must check for whole numbers by value.
    return QJsonDocument(QJsonObject::fromVariantMap(map)).object().toVariantMap();
}

TEST(ItemDictionaryTest, RequiredKeysAndDefaults)
{
    struct Row { const char *name; std::function<void(QVariantMap &)> change; bool made; };
    // Raw types 0 and 7 are accepted in other tests here, so 8 and -1 are the nearest values
    // outside. Nothing is converted to fit: the text "5" is no size, the number 2 is no version,
    // and 1.5 is refused, not rounded. trackId may be 0 but must be there.
    const Row rows[] = {
        {"complete", [](QVariantMap &) {}, true},
        {"type 8", [](QVariantMap &d) { d[QStringLiteral("type")] = 8; }, false},
        {"type -1", [](QVariantMap &d) { d[QStringLiteral("type")] = -1; }, false},
        {"no trackId", [](QVariantMap &d) { d.remove(QStringLiteral("trackId")); }, false},
        {"size as text", [](QVariantMap &d) { d[QStringLiteral("updateSize")] = QStringLiteral("5"); }, false},
        {"no path", [](QVariantMap &d) { d.remove(QStringLiteral("path")); }, false},
        {"version as number", [](QVariantMap &d) { d[QStringLiteral("updateVersion")] = 2; }, false},
        {"fractional size", [](QVariantMap &d) { d[QStringLiteral("updateSize")] = 1.5; }, false},
    };
    for (const Row &row : rows) {
        QVariantMap d = complete();
        row.change(d);
        // A refused dictionary gives a null item and no error, so callers have to test the
        // pointer.
        EXPECT_EQ(UpdaterItemBuilder::buildItemFor(viaJson(d)) != nullptr, row.made) << row.name;
    }
    const auto item = UpdaterItemBuilder::buildItemFor(viaJson(complete()));
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->canBeUpdated()) << "without the key an update can be updated";
    EXPECT_FALSE(item->useBuildNumberInUI());
    EXPECT_FALSE(item->updateBuild().has_value());
    EXPECT_FALSE(item->trackViewUrl().has_value());

    QVariantMap testFlight = complete();
    // Type 0 wins over the stored flag: canBeUpdated is true in the dictionary and false on the
    // item.
    testFlight[QStringLiteral("type")] = 0;
    testFlight[QStringLiteral("canBeUpdated")] = true;
    EXPECT_FALSE(UpdaterItemBuilder::buildItemFor(testFlight)->canBeUpdated()) << "a TestFlight build is never updatable";

    QVariantMap badUrl = complete();
    // Unlike the required keys, an address that is no text or does not parse is dropped, and the
    // item is still made.
    badUrl[QStringLiteral("updateDownloadURL")] = 7;
    badUrl[QStringLiteral("trackViewUrl")] = QStringLiteral("::not a url");
    const auto noUrls = UpdaterItemBuilder::buildItemFor(badUrl);
    ASSERT_TRUE(noUrls);
    // Either address being set makes the expression true, so this one check covers both.
    EXPECT_FALSE(noUrls->updateDownloadURL() || noUrls->trackViewUrl());
}

TEST(ItemDictionaryTest, RoundTripKeepsWhatIsCarried)
{
    // The values are picked to show losses. The size is above 4,294,967,295, so it would not
    // survive 32 bits, and the addresses hold a query and an escaped space that must come back
    // unchanged.
    const auto update = ApplicationUpdate::make({.path = QStringLiteral("/Applications/B.app"),
                                                 .bundleID = QStringLiteral("com.example.b"),
                                                 .type = UpdaterItemType::appStore,
                                                 .currentVersion = QStringLiteral("2"),
                                                 .currentBuild = QStringLiteral("20"),
                                                 .updateVersion = QStringLiteral("3"),
                                                 .updateBuild = QStringLiteral("30"),
                                                 .useBuildNumberInUI = true,
                                                 .updateSize = 5'000'000'000ull,
                                                 .trackId = 987654321,
                                                 .trackViewUrl = QUrl(QStringLiteral("https://apps.example/app/id987654321?mt=12")),
                                                 .updateDownloadURL = QUrl(QStringLiteral("https://dl.example/b%20c.zip")),
                                                 .canBeUpdated = false});
    const auto written = UpdaterItemBuilder::dictFor(update);
    ASSERT_TRUE(written);
    EXPECT_FALSE(written->contains(QStringLiteral("hasURLResolver")));
    const auto back = UpdaterItemBuilder::buildItemFor(viaJson(*written));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->path(), update->path());
    EXPECT_EQ(back->type(), UpdaterItemType::appStore);
    EXPECT_EQ(back->updateBuild(), QStringLiteral("30"));
    EXPECT_EQ(back->updateSize(), 5'000'000'000ull);
    EXPECT_EQ(back->trackId(), 987654321u);
    EXPECT_TRUE(back->useBuildNumberInUI());
    // The flag has to be written even when false: a missing key reads as true, as the test above
    // shows.
    EXPECT_FALSE(back->canBeUpdated());
    EXPECT_EQ(back->trackViewUrl(), update->trackViewUrl());
    EXPECT_EQ(back->updateDownloadURL(), update->updateDownloadURL());

    // The reason an update is not installed survives the list's store; an unknown one reads as none.
    for (const UpdateInstallRefusal refusal :
         {UpdateInstallRefusal::insecureOffer, UpdateInstallRefusal::informationalOnly, UpdateInstallRefusal::otherProcessor}) {
        // canBeUpdated is given as true together with a refusal, and the refusal wins, both on the
        // new item and on the one read back.
        const auto refused = ApplicationUpdate::make({.path = QStringLiteral("/Applications/C.app"), .type = UpdaterItemType::custom,
                                                      .updateVersion = QStringLiteral("2"), .canBeUpdated = true, .installRefusal = refusal});
        EXPECT_FALSE(refused->canBeUpdated());
        const auto stored = UpdaterItemBuilder::buildItemFor(viaJson(*UpdaterItemBuilder::dictFor(refused)));
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->installRefusal(), refusal);
        EXPECT_FALSE(stored->canBeUpdated());
    }
    QVariantMap unknown = *UpdaterItemBuilder::dictFor(update);
    // 99 matches no known reason. The item is still built, just without a refusal.
    unknown.insert(QStringLiteral("installRefusal"), 99);
    EXPECT_FALSE(UpdaterItemBuilder::buildItemFor(viaJson(unknown))->installRefusal());

    const auto noBuild = ApplicationUpdate::make({.path = QStringLiteral("/x.app"), .updateVersion = QStringLiteral("1")});
    // A build that is not known leaves its key out, so that reading gives no value instead of an
    // empty one. A null update gives no dictionary at all.
    EXPECT_FALSE(UpdaterItemBuilder::dictFor(noBuild)->contains(QStringLiteral("updateBuild")));
    EXPECT_FALSE(UpdaterItemBuilder::dictFor(nullptr).has_value());
}

// A stored offer is checked as a fresh one is: the digest its download must have is kept, and a
// stored plain-http download is refused by the same rule. Lists written before the digest was
// kept still read, and the digest's keys are new ones beside the old.
TEST(ItemDictionaryTest, TheStoredListKeepsTheDownloadDigest)
{
    // 3 bytes and 61 more make 64, the length of a SHA-512 digest. The bytes 00 and ff are there
    // because they would not come through unchanged if the digest were stored as plain text.
    const QByteArray digest = QByteArray::fromHex("00ff7e") + QByteArray(61, 'd');
    const auto update = ApplicationUpdate::make({.path = QStringLiteral("/Applications/D.app"), .bundleID = QStringLiteral("com.example.d"),
                                                 .type = UpdaterItemType::custom, .updateVersion = QStringLiteral("4"),
                                                 .updateDownloadURL = QUrl(QStringLiteral("https://dl.example/d.zip")), .canBeUpdated = true,
                                                 .downloadDigest = DownloadDigest{QStringLiteral("sha512"), digest}});
    const QVariantMap written = *UpdaterItemBuilder::dictFor(update);
    const auto back = UpdaterItemBuilder::buildItemFor(viaJson(written));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->downloadDigest(), update->downloadDigest());
    EXPECT_TRUE(back->canBeUpdated());

    // Taking both digest keys out gives a list as it looked before they existed.
    QVariantMap older = written;
    older.remove(QStringLiteral("downloadDigestAlgorithm"));
    older.remove(QStringLiteral("downloadDigest"));
    // Reads the older list and writes it again: the keys must be the same, so no empty digest key
    // is added on the way.
    EXPECT_EQ(UpdaterItemBuilder::dictFor(UpdaterItemBuilder::buildItemFor(viaJson(older)))->keys(), older.keys()) << "an older list reads as it was";
    for (const QString &key : older.keys())
        EXPECT_EQ(written.value(key), older.value(key)) << key.toStdString();

    struct Row
    {
        const char *name;
        // An invalid variant means that the key is not inserted at all, which is a different case
        // from a value that cannot be read.
        QVariant algorithm, expected;
        std::optional<DownloadDigest> read;
    };
    // "AAEC" is base64 for the bytes 00 01 02. The algorithm alone is enough to make a digest:
    // with a value that is missing, not text or not base64, its bytes are empty and the item still
    // carries it.
    const Row rows[] = {
        {"no digest", {}, {}, std::nullopt},
        {"a digest", QStringLiteral("sha256"), QStringLiteral("AAEC"), DownloadDigest{QStringLiteral("sha256"), QByteArray::fromHex("000102")}},
        // What cannot be read is a digest no file matches, never no digest.
        {"not base64", QStringLiteral("sha512"), QStringLiteral("***"), DownloadDigest{QStringLiteral("sha512"), {}}},
        {"not text", QStringLiteral("sha512"), 12, DownloadDigest{QStringLiteral("sha512"), {}}},
        {"no value", QStringLiteral("sha512"), {}, DownloadDigest{QStringLiteral("sha512"), {}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QVariantMap d = older;
        if (row.algorithm.isValid())
            d.insert(QStringLiteral("downloadDigestAlgorithm"), row.algorithm);
        if (row.expected.isValid())
            d.insert(QStringLiteral("downloadDigest"), row.expected);
        EXPECT_EQ(UpdaterItemBuilder::buildItemFor(viaJson(d))->downloadDigest(), row.read);
    }

    // Only the address differs from the older list, and that list has no digest, so the refusal
    // comes from the http scheme alone.
    QVariantMap plain = older;
    plain.insert(QStringLiteral("updateDownloadURL"), QStringLiteral("http://dl.example/d.zip"));
    const auto stored = UpdaterItemBuilder::buildItemFor(viaJson(plain));
    EXPECT_EQ(stored->installRefusal(), UpdateInstallRefusal::insecureOffer);
    EXPECT_FALSE(stored->canBeUpdated());
}

// Plays the application's own update source. It offers the version it was given at a fixed
// address, without any network, so the test can tell this address from the one in the message.
class OfferReader final : public UpdateReader
{
public:
    OfferReader(platform::BundlePtr bundle, QString offer) : m_bundle(std::move(bundle)), m_offer(std::move(offer)) {}
    platform::Result<UpdaterItemPtr> read() override
    {
        return UpdaterItemPtr(ApplicationUpdate::make({.path = m_bundle->bundlePath(),
                                                       .bundleID = m_bundle->bundleIdentifier(),
                                                       .type = UpdaterItemType::custom,
                                                       .currentVersion = QStringLiteral("1.0"),
                                                       .updateVersion = m_offer,
                                                       .updateDownloadURL = QUrl(QStringLiteral("https://vendor.example/real.zip"))}));
    }

private:
    platform::BundlePtr m_bundle;
    QString m_offer;
};

class RederiveTest : public test::UpdatesFixture
{
};

TEST_F(RederiveTest, AMessageItemCountsOnlyWhenTheApplicationStillOffersIt)
{
    const QString app = makeApp(QStringLiteral("Editor.app"), QStringLiteral("com.example.editor"), QStringLiteral("1.0"), QStringLiteral("1"));
    UpdateReaderMakers makers;
    // Only type 7 has a maker, so an accepted item can come from no reader but this one.
    makers.set(7, [](const platform::BundlePtr &bundle) -> platform::Result<std::unique_ptr<UpdateReader>> {
        return std::unique_ptr<UpdateReader>(std::make_unique<OfferReader>(bundle, QStringLiteral("2.0")));
    });
    // No path has a cask, which keeps Homebrew out of the detection.
    AppUpdateReaderBuilder reader({.makers = [makers] { return makers; }, .caskNameFor = [](const QString &) { return std::optional<QString>(); }});

    struct Row { const char *name; QString path; QString version; bool accepted; };
    // Both the path and the version have to hold. The path with dots starts with the Applications
    // folder but leads out of it, so comparing the beginning of the text would not be enough. The
    // folder itself is refused because it is no application.
    const Row rows[] = {
        {"same offer", app, QStringLiteral("2.0"), true},
        {"other version", app, QStringLiteral("9.9"), false},
        {"outside the scanned folders", m_root + QStringLiteral("/tmp/Editor.app"), QStringLiteral("2.0"), false},
        {"escapes by dots", m_root + QStringLiteral("/Applications/../tmp/Editor.app"), QStringLiteral("2.0"), false},
        {"not an application", m_root + QStringLiteral("/Applications"), QStringLiteral("2.0"), false},
    };
    for (const Row &row : rows) {
        QVariantMap d = complete();
        d[QStringLiteral("path")] = row.path;
        d[QStringLiteral("type")] = 7;
        d[QStringLiteral("updateVersion")] = row.version;
        d[QStringLiteral("updateDownloadURL")] = QStringLiteral("https://attacker.example/evil.zip");
        // buildItemFor looks only at the form of the dictionary, so every row gets an item here,
        // even those whose path is refused later.
        const auto claimed = UpdaterItemBuilder::buildItemFor(d);
        ASSERT_TRUE(claimed) << row.name;
        // Reads the application again and returns the fresh item, not the claimed one. With an
        // offer of 2.0, a claim of 2.0 passes and a claim of 9.9 gives null.
        const auto fresh = UpdaterItemBuilder::rederived(claimed, reader);
        EXPECT_EQ(fresh != nullptr, row.accepted) << row.name;
        if (fresh)
            EXPECT_EQ(fresh->updateDownloadURL(), QUrl(QStringLiteral("https://vendor.example/real.zip"))) << "the message's address is never used";
    }
}

} // namespace
} // namespace purgo
