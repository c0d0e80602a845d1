// The built-in list of known applications' feeds: composed addresses, moved feed files, special
// comparators and item conditions.
#include "engine/updates-discovery/readers/KnownApplicationFeeds.h"

#include "engine/updates-discovery/readers/VendorEndpoints.h"
#include "engine/updates-discovery/readers/tests/ReaderTestSupport.h"

#include "platform/PropertyList.h"
#include "foundation/utilities/SystemUtilities.h"

#include <gtest/gtest.h>

namespace purgo {
namespace {

using Condition = SparkleUpdateItemCondition;

// Resolving goes in three steps: a bundle with chosen property values is written to disk, the list
// is asked for its resolver, and the resolver's address is compared as text. Processor, system
// version, host settings and preference files are inputs set beforehand. A changed one counts from
// the next resolve() call on, so the order of lines within a test matters.
class KnownApplicationFeedsTest : public test::ReaderFixture
{
protected:
    /// The resolver for an application at `Applications/<identifier>.app`.
    std::shared_ptr<const SUFeedURLResolver> resolve(const QString &identifier, const QString &version = QStringLiteral("1.0"),
                                                     const QString &build = QStringLiteral("100"), const QVariantMap &extraInfo = {})
    {
        QVariantMap info{{QStringLiteral("CFBundleIdentifier"), identifier},
                         {QStringLiteral("CFBundleShortVersionString"), version},
                         {QStringLiteral("CFBundleVersion"), build}};
        // The extra values go in last because inserting a map replaces what stands under the same
        // key. They change the bundle alone: the identifier, version and build handed to the list
        // below stay the arguments of this call.
        info.insert(extraInfo);
        const QString path = makeBundle(identifier + QStringLiteral(".app"), info);
        const auto resolver = KnownApplicationFeeds::knownAppResolver(identifier, platform::Bundle(path), AppVersion{version, build});
        // The cast gives null both when the list has no resolver and when it returns one of
        // another type, so a comparison with nullptr in the tests covers either case.
        return std::dynamic_pointer_cast<const SUFeedURLResolver>(resolver);
    }
    static QString text(const std::shared_ptr<const SUFeedURLResolver> &resolver)
    {
        return resolver ? resolver->url().toString(QUrl::FullyEncoded) : QStringLiteral("<none>");
    }
    void writePreferences(const QString &suite, const QVariantMap &values)
    {
        // ASSERT_TRUE returns from this helper only. After a failed write the calling test runs on
        // with the failure recorded, and its later address checks then fail as well.
        ASSERT_TRUE(platform::PropertyList::writeFile(m_home + QStringLiteral("/Library/Preferences/") + suite + QStringLiteral(".plist"), values,
                                                      platform::PropertyList::Format::Binary)
                        .ok());
    }
};

TEST_F(KnownApplicationFeedsTest, ComposedAddressesFollowTheRules)
{
    // The dots are dropped from the system version for this vendor: 14.5 becomes system=145.
    setSystemVersion(QStringLiteral("14.5"));
    // The installed version loses its dots and gets 8000 appended, so 4.2.1 becomes 4218000. The
    // 2.4 further down becomes 248000 in the same way.
    auto audio = resolve(QStringLiteral("com.rogueamoeba.audiohijack"), QStringLiteral("4.2.1"));
    EXPECT_EQ(text(audio), QStringLiteral("https://rogueamoeba.net/ping/versionCheck.cgi?format=sparkle&bundleid=com.rogueamoeba.audiohijack"
                                          "&system=145&platform=osx&arch=x86_64&version=4218000"));
    ASSERT_TRUE(audio);
    EXPECT_FALSE(audio->compareBuildNumber());
    // Stays in force until it is set to false below, so the first VLC address is the arm64 one
    // without a switch of its own.
    MachineInfo::setAppleSiliconForTesting(true);
    EXPECT_TRUE(text(resolve(QStringLiteral("com.rogueamoeba.Loopback"), QStringLiteral("2.4"))).contains(QLatin1String("&arch=arm64&version=248000")));
    EXPECT_EQ(resolve(QStringLiteral("com.rogueamoeba.loopback")), nullptr) << "identifiers compare with letter case";

    // Only the first two components of the system version are used: 10.15.7 gives 1015, not 10157.
    setSystemVersion(QStringLiteral("10.15.7"));
    EXPECT_TRUE(text(resolve(QStringLiteral("com.rogueamoeba.Piezo"))).contains(QLatin1String("&system=1015&")));

    EXPECT_EQ(text(resolve(QStringLiteral("org.videolan.vlc"))), QStringLiteral("https://update.videolan.org/vlc/sparkle/vlc-arm64.xml"));
    MachineInfo::setAppleSiliconForTesting(false);
    EXPECT_EQ(text(resolve(QStringLiteral("org.videolan.vlc"))), QStringLiteral("https://update.videolan.org/vlc/sparkle/vlc-intel64.xml"));

    // The same system version is spelled by each vendor's rule: 26_0 as a path piece for one, and
    // filled up to three components, 26.0.0, as a query value for the other.
    setSystemVersion(QStringLiteral("26.0"));
    EXPECT_EQ(text(resolve(QStringLiteral("com.kagi.kagimacOS"))), QStringLiteral("https://kagi.com/updates/26_0/appcast.xml"));
    EXPECT_EQ(text(resolve(QStringLiteral("net.whatsapp.WhatsApp"))),
              QStringLiteral("https://web.whatsapp.com/desktop/mac_native/updates?osVersion=26.0.0&branch=relbranch&configuration=Release&is_buck=true"));

    // A version that starts with a year loses the century, 2023.3.0 becoming 23.3.0, and the
    // campaign name takes the same 23. The older form 9.1.2 in the next check goes through
    // unchanged.
    const auto camtasia = resolve(QStringLiteral("com.techsmith.camtasia2023"), QStringLiteral("2023.3.0"));
    EXPECT_EQ(text(camtasia), QStringLiteral("https://www.techsmith.com/api/v1/AppcastManifest/?version=23.3.0&utm_source=product&utm_medium=cmac"
                                             "&utm_campaign=cm23&ipc_item_name=cmac&ipc_platform=macos"));
    EXPECT_TRUE(text(resolve(QStringLiteral("com.techsmith.camtasia"), QStringLiteral("9.1.2"))).contains(QLatin1String("version=9.1.2&")));

    const auto proton = resolve(QStringLiteral("ch.protonvpn.mac"));
    EXPECT_EQ(text(proton), QStringLiteral("https://protonvpn.com/download/macos-update4.xml"));
    ASSERT_TRUE(proton && proton->versionComparator());
    // The last component decides here: 1250 against 1234 gives 1. Compared from the left, 4
    // against 1234 would make the newer version look older.
    EXPECT_EQ(proton->versionComparator()(QStringLiteral("4.8.1.1250"), QStringLiteral("1234")), 1);
}

TEST_F(KnownApplicationFeedsTest, InstalledValuesAreEncodedIntoTheAddress)
{
    // The rows of the list use digits and dots; anything else stays one path piece or one value.
    EXPECT_EQ(text(resolve(QStringLiteral("com.smallcubed.mailmaven"), QStringLiteral("1.0"), QStringLiteral("2.1/../x"))),
              QStringLiteral("https://smallcubed.com/update/sparkle/mailmaven/release/2.1%2F..%2Fx"));
    // The ampersand and the equals sign must become %26 and %3D. Left as they are, they would end
    // the version value and add a parameter x of their own.
    const QString prism = text(resolve(QStringLiteral("com.GraphPad.Prism"), QStringLiteral("10.1&x=y"), QStringLiteral("1234")));
    EXPECT_TRUE(prism.startsWith(QLatin1String("https://www.graphpad.com/updates?version=10.1%26x%3Dy&build=1234&configuration=full&platform=Mac"
                                               "&osVersion=14.4.1")))
        << prism.toStdString();
    // A value from a preference file gets the same treatment as one from the bundle: the space
    // becomes %20 and the ampersand %26.
    writePreferences(QStringLiteral("com.flyingmeat.Acorn8"), {{QStringLiteral("uhid"), QStringLiteral("a b&c")}});
    EXPECT_EQ(text(resolve(QStringLiteral("com.flyingmeat.Acorn8"))), QStringLiteral("https://flyingmeat.com/download/acorn8update.xml?u=a%20b%26c"));
}

TEST_F(KnownApplicationFeedsTest, OtherApplicationsPreferencesAreReadNotWritten)
{
    // Asked before the preference file exists, so this is the answer for a missing flag. The same
    // question after the write gives the beta feed, which shows that the file is read again for a
    // new resolver.
    EXPECT_EQ(text(resolve(QStringLiteral("com.unmarked.textsoap9"))), QStringLiteral("https://unmarked.com/appcast/updates.php?feed=TS9"));
    writePreferences(QStringLiteral("com.unmarked.textsoap9"), {{QStringLiteral("ShowBetaReleases"), true}});
    EXPECT_EQ(text(resolve(QStringLiteral("com.unmarked.textsoap9"))), QStringLiteral("https://unmarked.com/appcast/updates.php?feed=TS9-BETA"));
    // The beta flag written above is still set, yet this identifier keeps its ordinary feed name.
    EXPECT_EQ(text(resolve(QStringLiteral("com.unmarked.textsoap.agent"))), QStringLiteral("https://unmarked.com/appcast/updates.php?feed=TSAGENT"));

    // Without the preference file the value is empty, but the parameter itself stays in the
    // address.
    EXPECT_EQ(text(resolve(QStringLiteral("com.flyingmeat.Acorn8"))), QStringLiteral("https://flyingmeat.com/download/acorn8update.xml?u="));

    const auto withoutFile = resolve(QStringLiteral("com.teamviewer.TeamViewerHost"), QStringLiteral("15.2"));
    EXPECT_EQ(text(withoutFile), QStringLiteral("https://download.teamviewer.com/download/update/macupdates.xml?id=0&lang=en&version=15.2&os=macos"
                                                "&osversion=14.4.1&type=0&channel=1"));
    ASSERT_TRUE(withoutFile);
    // The condition names an attribute by its path, element first and attribute second. The two
    // TeamViewer applications share one feed, and this value tells their items apart: "host" here,
    // "full" for the other one below.
    EXPECT_EQ(withoutFile->updateConditions(),
              (QList<Condition>{{{QStringLiteral("enclosure"), QStringLiteral("teamviewer:module")}, Condition::Type::equal, QStringLiteral("host")}}));
    EXPECT_FALSE(withoutFile->compareBuildNumber());
    EXPECT_TRUE(withoutFile->propertyDictValidator());

    // The id is stored as a number here and as text further down. The number reaches the address;
    // the text "42" counts as no id and gives 0, the same as a missing file.
    writePreferences(QStringLiteral("com.teamviewer.teamviewer.preferences.Machine"), {{QStringLiteral("ClientID"), 987654321}});
    const auto full = resolve(QStringLiteral("com.teamviewer.TeamViewer"), QStringLiteral("15.2"));
    EXPECT_TRUE(text(full).contains(QLatin1String("?id=987654321&"))) << text(full).toStdString();
    EXPECT_EQ(full->updateConditions().front().value, QStringLiteral("full"));
    writePreferences(QStringLiteral("com.teamviewer.teamviewer.preferences.Machine"), {{QStringLiteral("ClientID"), QStringLiteral("42")}});
    EXPECT_TRUE(text(resolve(QStringLiteral("com.teamviewer.TeamViewer"))).contains(QLatin1String("?id=0&"))) << "a text is no client id";

    const QDir preferences(m_home + QStringLiteral("/Library/Preferences"));
    EXPECT_FALSE(preferences.exists(QStringLiteral("com.unmarked.textsoap8.plist")));
}

TEST_F(KnownApplicationFeedsTest, OwnFeedsAreMovedOrKeptWithTheirRules)
{
    // Builds the extra property that gives a bundle a feed address of its own, passed as the last
    // argument of resolve().
    const auto feed = [](const char *url) { return QVariantMap{{QStringLiteral("SUFeedURL"), QString::fromLatin1(url)}}; };
    // Only the file name moves, from AppcastB5.xml to AppcastB6.xml. The host and the folder, B5
    // included, stay as the bundle names them; the next case shows that a query stays too.
    EXPECT_EQ(text(resolve(QStringLiteral("com.surteesstudios.Bartender"), QStringLiteral("5.0"), QStringLiteral("50"),
                           feed("https://macbartender.example/B5/updates/AppcastB5.xml"))),
              QStringLiteral("https://macbartender.example/B5/updates/AppcastB6.xml"));
    EXPECT_EQ(text(resolve(QStringLiteral("com.surteesstudios.Bartender-setapp"), QStringLiteral("4.0"), QStringLiteral("40"),
                           feed("https://macbartender.example/AppcastB4.xml?x=1"))),
              QStringLiteral("https://macbartender.example/AppcastB6.xml?x=1"));
    // With a feed that already ends in AppcastB6.xml there is nothing to move, and the list gives
    // no resolver.
    EXPECT_EQ(resolve(QStringLiteral("com.surteesstudios.Bartender"), QStringLiteral("6.0"), QStringLiteral("60"),
                      feed("https://macbartender.example/AppcastB6.xml")),
              nullptr);
    EXPECT_EQ(resolve(QStringLiteral("com.surteesstudios.Bartender")), nullptr) << "no own feed";

    // This entry adds a comparator to the application's own feed and has no address to offer
    // itself, so without an own feed there is no resolver.
    EXPECT_EQ(resolve(QStringLiteral("com.BuhlData.WISOsteuerMac2026")), nullptr);
    const auto wiso = resolve(QStringLiteral("com.BuhlData.WISOsteuerMac2026"), QStringLiteral("2026.1"), QStringLiteral("1"),
                              feed("https://wiso.example/appcast.xml"));
    ASSERT_TRUE(wiso && wiso->versionComparator());
    EXPECT_EQ(text(wiso), QStringLiteral("https://wiso.example/appcast.xml"));

    EXPECT_EQ(text(resolve(QStringLiteral("theboringteam.boringnotch"))), QStringLiteral("https://theboredteam.github.io/boring.notch/appcast.xml"));
    // The listed address stands in for a missing feed. When the bundle names its own, as in the
    // last case for this application, that one wins.
    const auto transmission = resolve(QStringLiteral("org.m0k.transmission"));
    EXPECT_EQ(text(transmission), QStringLiteral("https://update.transmissionbt.com/appcast.xml"));
    EXPECT_EQ(transmission->updateConditions().front().type, Condition::Type::notContains);
    EXPECT_EQ(text(resolve(QStringLiteral("org.m0k.transmission"), QStringLiteral("4.0"), QStringLiteral("1"), feed("https://own.example/cast.xml"))),
              QStringLiteral("https://own.example/cast.xml"));

    const auto tunnelblick = resolve(QStringLiteral("net.tunnelblick.tunnelblick"));
    EXPECT_EQ(tunnelblick->updateConditions().front().value, QStringLiteral("x86_64"));
    EXPECT_EQ(resolve(QStringLiteral("com.example.unknown")), nullptr);
}

TEST_F(KnownApplicationFeedsTest, HostsComeFromTheirSettings)
{
    // The setting replaces scheme, host and port, while the path still comes from the list. Plain
    // http is accepted as a setting.
    setHost(VendorEndpoints::vlc, QStringLiteral("http://127.0.0.1:8080"));
    EXPECT_EQ(text(resolve(QStringLiteral("org.videolan.vlc"))), QStringLiteral("http://127.0.0.1:8080/vlc/sparkle/vlc-intel64.xml"));
    // Wrong scheme, a path, a user name, no address at all: a setting with any of these is ignored
    // as a whole and the built-in host is used.
    for (const char *bad : {"ftp://mirror.example", "https://mirror.example/path", "https://user@mirror.example", "not an address"}) {
        setHost(VendorEndpoints::vlc, QString::fromLatin1(bad));
        EXPECT_EQ(text(resolve(QStringLiteral("org.videolan.vlc"))), QStringLiteral("https://update.videolan.org/vlc/sparkle/vlc-intel64.xml")) << bad;
    }
    // A relative address names no host to ask, so no resolver is made. For a full address the
    // default resolver compares build numbers and brings neither a comparator nor conditions.
    EXPECT_EQ(KnownApplicationFeeds::defaultResolver(QUrl(QStringLiteral("relative/path"))), nullptr);
    const auto plain = KnownApplicationFeeds::defaultResolver(QUrl(QStringLiteral("https://example.org/a.xml")));
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->compareBuildNumber());
    EXPECT_FALSE(plain->versionComparator());
    EXPECT_TRUE(plain->updateConditions().isEmpty());
}

TEST(KnownApplicationComparatorsTest, EachComparatorOrdersItsVersionForm)
{
    struct Row
    {
        int (*comparator)(const QString &, const QString &);
        const char *a;
        const char *b;
        int order;
    };
    using namespace KnownApplicationFeeds;
    // The -rc comparator drops the candidate suffix in either letter case, so 2026.3.1-rc2 equals
    // 2026.3.1-RC.4. The plus-and-rc one turns the suffix into a further component instead:
    // 2.7-rc.3 counts as 2.7.3, above 2.7.2, and 1.0+5 as 1.0.5.
    const Row rows[] = {
        {lastComponentComparator, "4.8.1.1250", "1234", 1},
        {lastComponentComparator, "4.8.1.1200", "4.9.0.1234", -1},
        {lastComponentComparator, "7", "7", 0},
        {prefixStrippingComparator, "1001234", "1233", 1},
        {prefixStrippingComparator, "10.1.2", "10.1.3", -1},
        {prefixStrippingComparator, "10.2.0 (b5)", "10.1.0 (b4)", 1},
        {releaseCandidateComparator, "2026.3.1-rc2", "2026.3.1-RC.4", 0},
        {releaseCandidateComparator, "1.0-rc", "1.0", 0},
        {releaseCandidateComparator, "1.0-rc3", "1.0", 0},
        {releaseCandidateComparator, "1.0-rc.3", "1.0", 0},
        {releaseCandidateComparator, "1.0-beta", "1.0", -1}, // only the candidate is stripped: a beta is below its release
        {releaseCandidateComparator, "1.1-rc1", "1.0", 1},
        {plusAndRcComparator, "2.7-rc.3", "2.7.2", 1},
        {plusAndRcComparator, "1.0+5", "1.0.6", -1},
        {plusAndRcComparator, "1.0+5", "1.0.5", 0},
    };
    // The result is compared exactly, so a comparator has to return -1, 0 or 1 and not just a
    // number of the right sign.
    for (const Row &row : rows)
        EXPECT_EQ(row.comparator(QString::fromLatin1(row.a), QString::fromLatin1(row.b)), row.order) << row.a << " vs " << row.b;
}

} // namespace
} // namespace purgo
