/*
 * Checks how placeholders in feed parameters become values and how one feed address is chosen for
 * an application. The placeholder tests call the resolver directly with fixed facts, apart from
 * one that reads the real machine. The feed tests fill a knowledge base, build a bundle from an
 * Info dictionary and ask an SUFeedURLReplacer for the result, so entries must be in place before
 * feedResult is called. A replaced result carries its address in a resolver, while a default one
 * holds it directly.
 */
#include "platform/Clock.h"
#include "engine/updates-core/KBXMLUpdaterPlaceholdersResolver.h"
#include "engine/updates-core/SUFeedURLReplacer.h"

#include "engine/updates-core/tests/UpdatesTestSupport.h"

#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QUrlQuery>

#include <sys/sysinfo.h>

namespace purgo {
namespace {

// Supplies constants for what would otherwise be read from the machine, so that the expected texts
// are the same everywhere. Only the locale varies between callers.
PlaceholderFacts fixedFacts(const QString &locale)
{
    PlaceholderFacts facts;
    facts.currentVersionString = [] { return QStringLiteral("14.5.0"); };
    facts.kernelRelease = [] { return QStringLiteral("23.5.0"); };
    facts.isAppleSilicon = [] { return true; };
    facts.systemValue = [](MachineInfo::Parameter parameter) {
        switch (parameter) {
        case MachineInfo::Parameter::cputype:
            return QStringLiteral("16777228");
        case MachineInfo::Parameter::cpusubtype:
            return QStringLiteral("2");
        case MachineInfo::Parameter::ncpu:
            return QStringLiteral("10");
        case MachineInfo::Parameter::model:
            return QStringLiteral("Mac14,2");
        case MachineInfo::Parameter::memsizeMB:
            return QStringLiteral("16384");
        }
        // A parameter not listed above gets an empty text.
        return QString();
    };
    // The quarter of a second is deliberate input: it shows that "@now" keeps fractions, giving
    // "1709632800.25".
    facts.clock = std::make_shared<platform::ManualClock>(QDateTime::fromString(QStringLiteral("2024-03-05T10:00:00.250Z"), Qt::ISODate));
    // The name is copied into the lambda, because the facts outlive the reference passed to this
    // function.
    facts.localeName = [locale] { return locale; };
    return facts;
}

// A value is replaced only as a whole. "v=@appver" does not begin with the sign and stays as it
// is; "@appver " with a trailing space, "@APPVER" and a lone "@" begin with it but name no
// placeholder, so they become empty rather than being passed on literally.
TEST(PlaceholdersTest, WholeValuesThatNamePlaceholdersBecomeTheirFacts)
{
    struct Row
    {
        const char *value;
        const char *expected;
    };
    const Row rows[] = {
        {"@appver", "3.2.1"},
        {"@build", "421"},
        {"v=@appver", "v=@appver"},
        {"@appver ", ""},
        {"@APPVER", ""},
        {"@unknown", ""},
        {"@", ""},
        {"plain", "plain"},
        {"", ""},
        {"@sysver", "14.5.0"},
        {"@sysver_darwin", "23.5.0"},
        {"@arch_electron", "arm64"},
        {"@cpu_t", "16777228"},
        {"@cpu_sub_t", "2"},
        {"@device", "Mac14,2"},
        {"@cpu_cores", "10"},
        {"@ram_mb", "16384"},
        {"@now", "1709632800.25"},
        {"@lang", "de"},
        {"@lang_region", "de-US"},
    };
    // The locale "de" names no region, which is why "@lang_region" is expected to fill in US and
    // give "de-US".
    const PlaceholderFacts facts = fixedFacts(QStringLiteral("de"));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(KBXMLUpdaterPlaceholdersResolver::resolveValue(QString::fromLatin1(row.value), QStringLiteral("3.2.1"),
                                                                 QStringLiteral("421"), facts),
                  QString::fromLatin1(row.expected));
    }

    // A copy with three facts exchanged covers the other outcomes: the other processor name, and a
    // missing kernel release, which gives an empty text.
    PlaceholderFacts other = facts;
    other.isAppleSilicon = [] { return false; };
    other.kernelRelease = [] { return QString(); };
    other.clock = std::make_shared<platform::ManualClock>(QDateTime::fromString(QStringLiteral("2024-03-05T10:00:00Z"), Qt::ISODate));
    EXPECT_EQ(KBXMLUpdaterPlaceholdersResolver::resolveValue("@arch_electron", "1", "1", other), QStringLiteral("x64"));
    EXPECT_EQ(KBXMLUpdaterPlaceholdersResolver::resolveValue("@sysver_darwin", "1", "1", other), QString());
    // A whole second is still written with one decimal, "1709632800.0", unlike the ".25" of the
    // table above.
    EXPECT_EQ(KBXMLUpdaterPlaceholdersResolver::resolveValue("@now", "1", "1", other), QStringLiteral("1709632800.0"));
}

// The language is the first part of the name and the region the last, after any encoding or
// modifier is cut off. "zh_Hans_CN" gives "zh-CN" without the script, "sr_RS@latin" gives "sr-RS",
// and the digits of "es-419" count as a region. "C", "POSIX", an empty name and a malformed one
// such as "../x" fall back to "en-US".
TEST(PlaceholdersTest, LanguageAndRegionOfTheLocale)
{
    struct Row
    {
        const char *locale;
        const char *lang;
        const char *langRegion;
    };
    const Row rows[] = {
        {"de", "de", "de-US"},         {"de_DE", "de", "de-DE"},           {"fr_CA.UTF-8", "fr", "fr-CA"},
        {"zh_Hans_CN", "zh", "zh-CN"}, {"es-419", "es", "es-419"},         {"C", "en", "en-US"},
        {"C.UTF-8", "en", "en-US"},    {"POSIX", "en", "en-US"},           {"", "en", "en-US"},
        {"sr_RS@latin", "sr", "sr-RS"}, {"en_GB", "en", "en-GB"},          {"../x", "en", "en-US"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.locale);
        const PlaceholderFacts facts = fixedFacts(QString::fromLatin1(row.locale));
        EXPECT_EQ(KBXMLUpdaterPlaceholdersResolver::resolveValue("@lang", "", "", facts), QString::fromLatin1(row.lang));
        EXPECT_EQ(KBXMLUpdaterPlaceholdersResolver::resolveValue("@lang_region", "", "", facts), QString::fromLatin1(row.langRegion));
    }
}

// Only values are resolved. The key "@appver" in the first dictionary stays a key, and its value
// "x" is left alone.
TEST(PlaceholdersTest, DictionariesKeepTheirKeys)
{
    const PlaceholderFacts facts = fixedFacts(QStringLiteral("en_US"));
    const QMap<QString, QString> plain{{"a", "1"}, {"@appver", "x"}, {"b", ""}};
    EXPECT_EQ(KBXMLUpdaterPlaceholdersResolver::resolveDictionary(plain, "9", "9", facts), plain);
    EXPECT_EQ(KBXMLUpdaterPlaceholdersResolver::resolveDictionary({}, "9", "9", facts), (QMap<QString, QString>{}));
    // An unknown placeholder empties the value but does not remove the entry, so "x" remains with
    // an empty text.
    EXPECT_EQ(KBXMLUpdaterPlaceholdersResolver::resolveDictionary({{"v", "@appver"}, {"os", "@sysver"}, {"x", "@nope"}}, "2.0", "20", facts),
              (QMap<QString, QString>{{"v", "2.0"}, {"os", "14.5.0"}, {"x", ""}}));
}

// The facts argument is left out here, so the defaults are used and the results must agree with
// what the system itself reports.
TEST(PlaceholdersTest, SystemFactsComeFromThisMachine)
{
    struct sysinfo info {};
    ASSERT_EQ(::sysinfo(&info), 0);
    // totalram counts units of mem_unit bytes. The product is formed in 64 bits before the
    // division by 1048576, the bytes in a mebibyte, and the integer division drops any remainder.
    EXPECT_EQ(KBXMLUpdaterPlaceholdersResolver::resolveValue("@ram_mb", "", ""),
              QString::number(quint64(info.totalram) * info.mem_unit / 1048576));
    const double now = KBXMLUpdaterPlaceholdersResolver::resolveValue("@now", "", "").toDouble();
    // Both sides are in seconds. The margin of 60 allows for the time between the two readings of
    // the clock.
    EXPECT_NEAR(now, double(QDateTime::currentMSecsSinceEpoch()) / 1000.0, 60.0);
}

// ---------------------------------------------------------------------------------------------

class FeedSelectionTest : public test::UpdatesFixture
{
protected:
    // The resolver is set through a static function and outlives the fixture object, so it is
    // replaced by an empty one to keep later tests from seeing it.
    void TearDown() override
    {
        SUFeedURLReplacer::setKnownApplicationResolver({});
        UpdatesFixture::TearDown();
    }

    // Makes a replacer with fixed facts over the test's knowledge base. The default build, "100",
    // reappears in the address expected for the known applications.
    SUFeedURLReplacer replacer(const AppVersion &version = {"1.0", "100"})
    {
        // The pointer is copied so that the lambda holds the knowledge base itself and not the
        // fixture. Both refer to the same object, so entries added through m_kb are visible to the
        // replacer.
        auto info = m_kb;
        return SUFeedURLReplacer(version, [info] { return std::shared_ptr<const UpdaterKBInfo>(info); },
                                 fixedFacts(QStringLiteral("en_US")));
    }
    // The counter gives each bundle of a test its own folder name, so an earlier Info.plist is not
    // picked up again.
    platform::Bundle bundle(const QVariantMap &info)
    {
        return platform::Bundle(makeBundle(QStringLiteral("Feed%1.app").arg(++m_count), info));
    }

    // GoogleTest creates a new fixture object for each test, so the knowledge base starts out
    // empty every time.
    std::shared_ptr<UpdaterKBInfoImpl> m_kb = std::make_shared<UpdaterKBInfoImpl>();
    int m_count = 0;
};

// The rows show the order of the rules. Without an identifier there is no result, even with a feed
// in Info.plist. An application known to have no usable feed is turned away although it has both
// an entry and a feed of its own. After that come the entry's Info key, the entry's address, the
// known applications and finally the application's own feed.
TEST_F(FeedSelectionTest, TheFirstRuleThatAppliesChoosesTheFeed)
{
    using Kind = SUFeedURLReplacer::Result::Kind;
    const QString own = QStringLiteral("https://own.example.org/appcast.xml");
    m_kb->sparkleItems.insert("com.example.key", {QUrl("https://kb.example.org/feed.xml"), {}, {}, QStringLiteral("AltFeed")});
    // The query of this address must survive: the entry has no parameters, so there is nothing to
    // replace it with.
    m_kb->sparkleItems.insert("com.example.keyless", {QUrl("https://kb.example.org/feed.xml?keep=1"), {}, {}, QStringLiteral("AltFeed")});
    // An entry without an address must not end the search; the application's own feed is used.
    m_kb->sparkleItems.insert("com.example.empty", {std::nullopt, {}, {}, std::nullopt});
    m_kb->sparkleItems.insert("codes.rambo.AirBuddy", {QUrl("https://kb.example.org/air.xml"), {}, {}, std::nullopt});
    SUFeedURLReplacer::setKnownApplicationResolver(
        [](const QString &identifier, const platform::Bundle &, const AppVersion &version) -> SparkleSUFeedURLResolverPtr {
            // Returning null for other identifiers lets the choice pass on to the application's
            // own feed.
            if (identifier != QLatin1String("com.example.known"))
                return nullptr;
            return std::make_shared<const SUFeedURLResolver>(QUrl("https://known.example.org/" + version.build));
        });
    struct Row
    {
        const char *what;
        QVariantMap info;
        Kind kind;
        const char *url;
    };
    const Row rows[] = {
        {"no identifier", {{"SUFeedURL", own}}, Kind::none, nullptr},
        {"an application without a usable feed", {{"CFBundleIdentifier", "codes.rambo.AirBuddy"}, {"SUFeedURL", own}}, Kind::didNotFindURL, nullptr},
        {"the entry's Info key", {{"CFBundleIdentifier", "com.example.key"}, {"AltFeed", "https://alt.example.org/x.xml"}, {"SUFeedURL", own}},
         Kind::replaced, "https://alt.example.org/x.xml"},
        {"the entry's feed when its key gives nothing", {{"CFBundleIdentifier", "com.example.keyless"}, {"AltFeed", ""}, {"SUFeedURL", own}},
         Kind::replaced, "https://kb.example.org/feed.xml?keep=1"},
        {"an entry without an address", {{"CFBundleIdentifier", "com.example.empty"}, {"SUFeedURL", own}}, Kind::defaultURL,
         "https://own.example.org/appcast.xml"},
        {"the known applications", {{"CFBundleIdentifier", "com.example.known"}, {"SUFeedURL", own}}, Kind::replaced,
         "https://known.example.org/100"},
        {"the application's own feed", {{"CFBundleIdentifier", "com.example.plain"}, {"SUFeedURL", own}}, Kind::defaultURL,
         "https://own.example.org/appcast.xml"},
        {"no feed at all", {{"CFBundleIdentifier", "com.example.plain"}}, Kind::didNotFindURL, nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const SUFeedURLReplacer::Result result = replacer().feedResult(bundle(row.info));
        EXPECT_EQ(result.kind, row.kind);
        // A replaced result without a resolver yields an empty address here, so the comparison
        // below fails instead of a null pointer being followed.
        const QUrl url = result.kind == Kind::replaced ? (result.resolver ? result.resolver->url() : QUrl()) : result.url;
        EXPECT_EQ(url, row.url ? QUrl(QString::fromLatin1(row.url)) : QUrl());
        // The row's label selects these checks. Two labels begin with "the entry"; rewording them
        // would silently leave the checks out.
        if (result.kind == Kind::replaced && QString::fromLatin1(row.what).startsWith(QLatin1String("the entry"))) {
            EXPECT_TRUE(result.resolver->compareBuildNumber());
            EXPECT_FALSE(result.resolver->versionComparator());
            EXPECT_FALSE(result.resolver->propertyDictValidator()) << "no conditions: every item passes";
        }
    }
}

// The order list decides which parameters are sent and in which sequence. A parameter missing from
// the list is left out, and so is a listed name that has no parameter. If nothing remains, the
// address ends up with no query, not with its old one.
TEST_F(FeedSelectionTest, ParametersReplaceTheQueryInTheirOrderEncoded)
{
    using Kind = SUFeedURLReplacer::Result::Kind;
    struct Row
    {
        const char *what;
        QMap<QString, QString> parameters;
        QStringList order;
        AppVersion installed;
        QList<QPair<QString, QString>> query; // empty: no query at all
    };
    // In the second row the version contains "&", "=" and "#". Joined in unencoded, "1.0&id=x#y"
    // would add a parameter "id" and start a fragment; encoded, it comes back as the single value
    // of "v".
    const Row rows[] = {
        {"in the order, missing names skipped", {{"v", "@appver"}, {"b", "@build"}, {"os", "@sysver"}, {"unused", "x"}},
         {"os", "missing", "v", "b"}, {"2.0", "200"}, {{"os", "14.5.0"}, {"v", "2.0"}, {"b", "200"}}},
        {"a value cannot add a parameter", {{"v", "@appver"}}, {"v"}, {"1.0&id=x#y", "1"}, {{"v", "1.0&id=x#y"}}},
        {"an empty order gives no query", {{"v", "@appver"}}, {}, {"2.0", "200"}, {}},
        {"no named parameter has a value", {{"v", "@appver"}}, {"w"}, {"2.0", "200"}, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // The old query also contains "v", so a merge with the old parameters would show as an
        // extra or doubled item. Each row reuses the identifier and relies on the insertion to
        // replace the previous entry.
        m_kb->sparkleItems.insert("com.example.params", {QUrl("https://kb.example.org/feed.xml?old=1&v=0"), row.parameters, row.order, std::nullopt});
        const SUFeedURLReplacer::Result result =
            replacer(row.installed).feedResult(bundle({{"CFBundleIdentifier", "com.example.params"}, {"SUFeedURL", "https://own.example.org/a.xml"}}));
        // Stops the test for any other kind, since the resolver is dereferenced next.
        ASSERT_EQ(result.kind, Kind::replaced);
        const QUrl url = result.resolver->url();
        EXPECT_EQ(url.adjusted(QUrl::RemoveQuery), QUrl("https://kb.example.org/feed.xml"));
        // Checked apart from the items because an address ending in a bare "?" has a query but no
        // items.
        EXPECT_EQ(url.hasQuery(), !row.query.isEmpty());
        // The items are compared as a list, so their sequence matters, and fully decoded, so that
        // the encoding itself does not.
        EXPECT_EQ(QUrlQuery(url).queryItems(QUrl::FullyDecoded), row.query);
    }
}

TEST_F(FeedSelectionTest, AnInvalidEntryAddressFallsThrough)
{
    // The address has neither scheme nor host. Its parameters must not rescue it; the entry is
    // passed over as if it had no address.
    m_kb->sparkleItems.insert("com.example.bad", {QUrl("relative/feed.xml"), {{"v", "@appver"}}, {"v"}, std::nullopt});
    const SUFeedURLReplacer::Result result =
        replacer().feedResult(bundle({{"CFBundleIdentifier", "com.example.bad"}, {"SUFeedURL", "https://own.example.org/a.xml"}}));
    EXPECT_EQ(result.kind, SUFeedURLReplacer::Result::Kind::defaultURL);
    EXPECT_EQ(result.url, QUrl("https://own.example.org/a.xml"));

    // A provider that returns null stands for a knowledge base that is not available. The
    // application's own feed must still be found.
    const SUFeedURLReplacer noKnowledgeBase({"1", "1"}, [] { return std::shared_ptr<const UpdaterKBInfo>(); });
    EXPECT_EQ(noKnowledgeBase.feedResult(bundle({{"CFBundleIdentifier", "com.example.bad"}, {"SUFeedURL", "https://own.example.org/a.xml"}})).kind,
              SUFeedURLReplacer::Result::Kind::defaultURL);
}

TEST_F(FeedSelectionTest, OwnPreferencesWinForTheTwoApplicationsThatKeepTheirFeedThere)
{
    // Written in the binary format, so the preference has to be read through a property list
    // reader and not as plain XML text.
    ASSERT_TRUE(platform::PropertyList::writeFile(m_home + "/Library/Preferences/com.surteesstudios.Bartender.plist",
                                                  QVariantMap{{"SUFeedURL", "https://pref.example.org/feed.xml"}},
                                                  platform::PropertyList::Format::Binary)
                    .ok());
    const SUFeedURLReplacer::Result result = replacer().feedResult(
        bundle({{"CFBundleIdentifier", "com.surteesstudios.Bartender"}, {"SUFeedURL", "https://own.example.org/a.xml"}}));
    // An address from the preferences counts as the application's own, so the kind is defaultURL
    // and not replaced, even though it differs from the one in Info.plist.
    EXPECT_EQ(result.kind, SUFeedURLReplacer::Result::Kind::defaultURL);
    EXPECT_EQ(result.url, QUrl("https://pref.example.org/feed.xml"));
}

TEST_F(FeedSelectionTest, SampleInfoPlistGivesItsOwnFeed)
{
    PURGO_REQUIRE_SAMPLES();
    const platform::Bundle maccy(makeBundleLinkedTo(QStringLiteral("Maccy.app"),
                                                    test::samplesDir() + QStringLiteral("/info-plists/maccy-Info.plist")));
    const SUFeedURLReplacer::Result result = replacer().feedResult(maccy);
    // The knowledge base is empty and no known-application resolver is set in this test, so only
    // the feed in the sample's Info.plist is left to choose.
    EXPECT_EQ(result.kind, SUFeedURLReplacer::Result::Kind::defaultURL);
    EXPECT_EQ(result.url, QUrl(QStringLiteral("https://raw.githubusercontent.com/p0deje/Maccy/master/appcast.xml")));
}

} // namespace
} // namespace purgo
