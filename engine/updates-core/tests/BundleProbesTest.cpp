/*
 * Builds application bundles on disk and checks what the update probes read from them: frameworks,
 * update configurations, receipts, feed addresses and kind descriptions. Most tests walk a table
 * of rows, where each row prepares files or values and states the expected answers. Bundles get
 * numbered names within a test, so one row's files cannot affect the next. The preferences file
 * and the kind description source are shared between rows instead, and have to be reset or
 * replaced as the loop goes on.
 */
#include "engine/updates-core/BundleUpdateProbes.h"

#include "engine/updates-core/tests/UpdatesTestSupport.h"

#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <functional>

namespace purgo {
namespace {

namespace Probes = BundleUpdateProbes;

class BundleProbesTest : public test::UpdatesFixture
{
protected:
    // The last source installed by KindAgainstContentType captures loop variables by reference and
    // must not be called once the test has ended. An empty source takes its place before the base
    // fixture is torn down.
    void TearDown() override
    {
        Probes::setKindDescriptionsSource({});
        UpdatesFixture::TearDown();
    }
    // ASSERT_TRUE returns from this helper only. A failed write marks the test as failed, but the
    // calling test carries on with its next statement.
    void writeInfo(const QString &path, const QVariantMap &info)
    {
        ASSERT_TRUE(platform::PropertyList::writeFile(path, info, platform::PropertyList::Format::Xml).ok());
    }
};

TEST_F(BundleProbesTest, FrameworksFeedsAndConfigurationsAreFoundInTheBundle)
{
    struct Row
    {
        const char *what;
        // Runs on a bundle that already exists and receives its path without a trailing slash,
        // which is why the relative paths in the rows begin with one.
        std::function<void(const QString &bundle)> prepare;
        bool sparkle;
        bool squirrel;
        // Nothing means that no version can be told, which is also the right answer for a bundle
        // that does contain the framework.
        std::optional<QString> sparkleVersion;
        bool electron;
        bool receipt;
        bool wrapped;
    };
    // The inner lambda copies the relative path, because it runs later from the row, when the
    // outer lambda's parameter is gone.
    const auto file = [](const QString &relative) { return [relative](const QString &b) { test::writeFile(b + relative, "x"); }; };
    const auto folder = [](const QString &relative) { return [relative](const QString &b) { QDir().mkpath(b + relative); }; };
    // The framework rows pin down the name match: case is ignored and text may stand before or
    // after the name. "OldSPARKLE.framework.bak" contains "sparkle.framework" and counts, while in
    // "Sparkles.framework" an "s" comes between the name and the dot, so it does not. A plain file
    // of that name counts as well as a folder.
    const Row rows[] = {
        {"nothing", [](const QString &) {}, false, false, std::nullopt, false, false, false},
        {"a lower-case Squirrel framework", folder("/Contents/Frameworks/squirrel.framework"), false, true, std::nullopt, false, false, false},
        {"a Sparkle framework with its version",
         [this](const QString &b) {
             writeInfo(b + "/Contents/Frameworks/Sparkle.framework/Resources/Info.plist", {{"CFBundleShortVersionString", "2.6.4"}});
         },
         true, false, QStringLiteral("2.6.4"), false, false, false},
        {"a Sparkle framework without a version text",
         [this](const QString &b) {
             // The version is the number 2 and not a text, so no version is reported, yet the
             // framework itself is still found.
             writeInfo(b + "/Contents/Frameworks/Sparkle.framework/Resources/Info.plist", {{"CFBundleShortVersionString", 2}});
         },
         true, false, std::nullopt, false, false, false},
        {"a Sparkle framework that is a file", file("/Contents/Frameworks/Sparkle.framework"), true, false, std::nullopt, false, false, false},
        {"a prefix and a suffix around the name", folder("/Contents/Frameworks/OldSPARKLE.framework.bak"), true, false, std::nullopt, false, false, false},
        {"a similar name only", folder("/Contents/Frameworks/Sparkles.framework"), false, false, std::nullopt, false, false, false},
        {"an electron-builder configuration", file("/Contents/Resources/app-update.yml"), false, false, std::nullopt, true, false, false},
        {"a dangling link as configuration",
         [](const QString &b) {
             // The folder is made first, since creating a link does not create its parent.
             QDir().mkpath(b + "/Contents/Resources");
             // The target is never created. QFile::exists follows links and would say no here, but
             // the expected answer is yes: the link's own presence is what counts.
             QFile::link(b + "/missing.yml", b + "/Contents/Resources/app-update.yml");
         },
         false, false, std::nullopt, true, false, false},
        {"an App Store receipt", file("/Contents/_MASReceipt/receipt"), false, false, std::nullopt, false, true, false},
        {"a receipt folder without the receipt", folder("/Contents/_MASReceipt"), false, false, std::nullopt, false, false, false},
        {"a wrapped iPhone application", folder("/Wrapper/App.app"), false, false, std::nullopt, false, false, true},
    };
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const QString path = makeApp(QStringLiteral("Probe%1.app").arg(++n), QStringLiteral("com.example.probe"),
                                     QStringLiteral("1.0"), QStringLiteral("1"));
        // The files are put in place before the Bundle object is constructed, so the result does
        // not depend on when the object reads the disk.
        row.prepare(path);
        const platform::Bundle bundle(path);
        EXPECT_EQ(Probes::usesSparkle(bundle), row.sparkle);
        EXPECT_EQ(Probes::usesSquirrel(bundle), row.squirrel);
        EXPECT_EQ(Probes::sparkleFrameworkVersion(bundle), row.sparkleVersion);
        EXPECT_EQ(Probes::hasElectronUpdateConfig(bundle), row.electron);
        // The address expected is the path inside the bundle, also for the dangling link, whose
        // target must not be followed.
        EXPECT_EQ(Probes::electronUpdateConfigURL(bundle),
                  row.electron ? std::optional(QUrl::fromLocalFile(path + "/Contents/Resources/app-update.yml")) : std::nullopt);
        EXPECT_EQ(Probes::hasAppStoreReceipt(bundle), row.receipt);
        EXPECT_EQ(Probes::isWrappedIOSApp(bundle), row.wrapped);
    }
}

TEST_F(BundleProbesTest, FeedAddressesComeFromInfoKeys)
{
    struct Row
    {
        QVariant feed; // invalid: no key
        // Null means that no address may be found.
        const char *expected;
    };
    const Row rows[] = {
        {QStringLiteral("https://example.org/appcast.xml"), "https://example.org/appcast.xml"},
        {QStringLiteral("Feed: https://example.org/appcast.xml (stable)"), "https://example.org/appcast.xml"},
        {QStringLiteral(""), nullptr},
        {QStringLiteral("not an address"), nullptr},
        {QStringLiteral("file:///etc/passwd"), nullptr},
        {42, nullptr},
        {QVariant(), nullptr},
    };
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.feed.toString().toStdString());
        QVariantMap info{{"CFBundleIdentifier", "com.example.feed"}};
        // An empty string is still a valid QVariant, so that row writes the key with an empty
        // value; only the default QVariant leaves the key out. Both cases must end without an
        // address.
        if (row.feed.isValid())
            info.insert(Probes::SUFeedURLKey, row.feed);
        const platform::Bundle bundle(makeBundle(QStringLiteral("Feed%1.app").arg(++n), info));
        const std::optional<QUrl> url = Probes::urlFromInfoKey(bundle, Probes::SUFeedURLKey);
        EXPECT_EQ(url, row.expected ? std::optional(QUrl(QString::fromLatin1(row.expected))) : std::nullopt);
        // These bundles are given an Info dictionary and no framework, so the feed key alone
        // decides. A key that is present but holds no usable address must not make the application
        // a Sparkle one.
        EXPECT_EQ(Probes::usesSparkle(bundle), row.expected != nullptr);
    }
}

// For two particular identifiers an address in the user's preferences comes before the one in
// Info.plist. An empty text, a text without an address, a number or a missing file falls back to
// Info.plist. The last row shows that for another identifier a perfectly usable preference is
// ignored.
TEST_F(BundleProbesTest, TwoApplicationsKeepTheirFeedInTheirOwnPreferences)
{
    const QString infoFeed = QStringLiteral("https://info.example.org/appcast.xml");
    struct Row
    {
        const char *identifier;
        QVariant preference; // invalid: no preferences file
        const char *expected;
    };
    const Row rows[] = {
        {"com.surteesstudios.Bartender", QStringLiteral("https://pref.example.org/feed.xml"), "https://pref.example.org/feed.xml"},
        {"com.surteesstudios.Bartender-setapp", QStringLiteral("beta https://pref.example.org/b.xml"), "https://pref.example.org/b.xml"},
        {"com.surteesstudios.Bartender", QStringLiteral(""), "https://info.example.org/appcast.xml"},
        {"com.surteesstudios.Bartender", QStringLiteral("no address"), "https://info.example.org/appcast.xml"},
        {"com.surteesstudios.Bartender", 7, "https://info.example.org/appcast.xml"},
        {"com.surteesstudios.Bartender", QVariant(), "https://info.example.org/appcast.xml"},
        {"com.example.other", QStringLiteral("https://pref.example.org/feed.xml"), "https://info.example.org/appcast.xml"},
    };
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.identifier) + " " + row.preference.toString().toStdString());
        const QString preferences = m_home + QStringLiteral("/Library/Preferences/") + QString::fromLatin1(row.identifier) + ".plist";
        // Five rows share one identifier and therefore one file. Without the removal, the row with
        // no preferences would find the file that the row before it left behind.
        QFile::remove(preferences);
        if (row.preference.isValid())
            writeInfo(preferences, {{Probes::SUFeedURLKey, row.preference}});
        // The bytes are kept so that a rewrite during the probe shows up even when the file still
        // exists afterwards.
        const QByteArray before = QFile::exists(preferences) ? test::readFile(preferences) : QByteArray();
        const platform::Bundle bundle(makeBundle(QStringLiteral("Bar%1.app").arg(++n),
                                                 {{"CFBundleIdentifier", row.identifier}, {"SUFeedURL", infoFeed}}));
        // An empty optional never equals a QUrl, so this also proves that an address was found.
        EXPECT_EQ(Probes::urlFromInfoKey(bundle, Probes::SUFeedURLKey), QUrl(QString::fromLatin1(row.expected)));
        EXPECT_EQ(QFile::exists(preferences), row.preference.isValid()) << "preferences are never written";
        if (row.preference.isValid()) {
            EXPECT_EQ(test::readFile(preferences), before);
        }
    }
}

TEST_F(BundleProbesTest, KindAgainstContentType)
{
    struct Row
    {
        const char *what;
        // The first member says whether the descriptions could be read; the other two are the
        // texts to compare, either of which may be absent.
        Probes::KindDescriptions descriptions;
        bool differs;
    };
    // Descriptions that cannot be read count as no difference, even though the two texts in that
    // row differ. Two absent texts are equal, one absent text is a difference, and case is
    // ignored.
    const Row rows[] = {
        {"unreadable", {false, QStringLiteral("Application"), QStringLiteral("TestFlight")}, false},
        {"both absent", {true, std::nullopt, std::nullopt}, false},
        {"no kind", {true, std::nullopt, QStringLiteral("Application")}, true},
        {"no type description", {true, QStringLiteral("Application"), std::nullopt}, true},
        {"equal but for case", {true, QStringLiteral("APPLICATION"), QStringLiteral("application")}, false},
        {"a TestFlight build", {true, QStringLiteral("TestFlight App"), QStringLiteral("Application")}, true},
    };
    const platform::Bundle bundle(makeApp(QStringLiteral("Kind.app"), QStringLiteral("com.example.kind"), "1", "1"));
    // Asked before the loop installs a source, so this exercises the default way of getting the
    // descriptions.
    EXPECT_FALSE(Probes::kindDiffersFromContentType(bundle)) << "this system names both alike";
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        QString askedFor;
        // Capturing by reference is sound here because the next round replaces the source before
        // its first probe, and TearDown removes the last one.
        Probes::setKindDescriptionsSource([&](const QString &path) {
            askedFor = path;
            return row.descriptions;
        });
        EXPECT_EQ(Probes::kindDiffersFromContentType(bundle), row.differs);
        // Shows that the installed source was really consulted, and with this bundle's path; an
        // answer from elsewhere would leave the text empty.
        EXPECT_EQ(askedFor, bundle.bundlePath());
    }
}

TEST_F(BundleProbesTest, SampleInfoPlistAndUpdateConfigurationsServeThroughLinkedBundles)
{
    PURGO_REQUIRE_SAMPLES();
    const platform::Bundle maccy(makeBundleLinkedTo(QStringLiteral("Maccy.app"),
                                                    test::samplesDir() + QStringLiteral("/info-plists/maccy-Info.plist")));
    EXPECT_TRUE(Probes::usesSparkle(maccy)) << "by its feed key alone";
    // Rules out the framework as the reason for the answer above.
    EXPECT_FALSE(Probes::frameworkExists(maccy, QStringLiteral("Sparkle")));
    EXPECT_EQ(Probes::urlFromInfoKey(maccy, Probes::SUFeedURLKey),
              QUrl(QStringLiteral("https://raw.githubusercontent.com/p0deje/Maccy/master/appcast.xml")));

    const QDir samples(test::samplesDir() + QStringLiteral("/electron-updates"));
    const QStringList configs = samples.entryList({QStringLiteral("*app-update.yml")}, QDir::Files);
    // With no sample configurations the loop would run zero times and the test would pass without
    // checking anything.
    ASSERT_FALSE(configs.isEmpty());
    for (const QString &config : configs) {
        SCOPED_TRACE(config.toStdString());
        // The configuration's file name becomes part of the bundle name, which keeps the bundles
        // apart.
        const QString path = makeApp(config + QStringLiteral(".app"), QStringLiteral("com.example.electron"), "1", "1");
        ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/Contents/Resources")));
        ASSERT_TRUE(QFile::link(samples.filePath(config), path + QStringLiteral("/Contents/Resources/app-update.yml")));
        const platform::Bundle bundle(path);
        // Has to be an assertion that stops the test, since the next check dereferences the
        // optional address.
        ASSERT_TRUE(Probes::hasElectronUpdateConfig(bundle));
        // The probe returns the link's path in the bundle while the sample lies elsewhere, so both
        // sides are resolved to their real file before they are compared.
        EXPECT_EQ(QFileInfo(Probes::electronUpdateConfigURL(bundle)->toLocalFile()).canonicalFilePath(),
                  QFileInfo(samples.filePath(config)).canonicalFilePath());
    }
}

} // namespace
} // namespace purgo
