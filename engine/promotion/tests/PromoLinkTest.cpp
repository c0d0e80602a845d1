/*
 * Checks how promotion links turn into addresses: a link type and an optional sub-identifier give
 * the file name, the download server setting gives the directory, and the test mode adds a beta
 * path to rating and news addresses. The same links are then read as a tree, which
 * PGLinksFacade::generate() prints with one indentation step per level. The tests share
 * process-wide state, namely the news link environment, the collection providers and the standard
 * defaults, so the fixture empties the first two after each test.
 */
#include "engine/promotion/PGLinks.h"
#include "engine/promotion/PromoLink.h"
#include "engine/promotion/PromoModeManager.h"
#include "engine/promotion/RateLinks.h"
#include "engine/promotion/tests/PromotionTestSupport.h"

#include "engine/kb/store/KnowledgeBaseUpdater.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QUrlQuery>

namespace purgo {
namespace {

using test::PromotionFixture;

// The closing slash matters: the expectations append a file name directly, and the server
// directory kind, whose name is empty, must give exactly this text.
const QString Directory = QStringLiteral("https://download.quillory.com/pro-support/v3/purgo/");

class PromoLinkTest : public PromotionFixture
{
protected:
    void TearDown() override
    {
        // Both setters write static state that outlives a test, so an environment or provider left
        // in place would leak into the next one.
        PromoLink::setNewsLinkEnvironment({});
        PGLinks::setProviders({});
        PromotionFixture::TearDown();
    }
};

TEST_F(PromoLinkTest, EveryKindNamesItsFileWithTheSubIdentifierOnlyOnNewsFeeds)
{
    const struct
    {
        PromoLinkType type;
        // Absent and empty are different inputs: for the news kind nullopt gives news3Pro.xml,
        // while an empty QString still brings the separator, news3Pro_.xml.
        std::optional<QString> subBundleID;
        const char *file;
    } cases[] = {
        {PromoLinkType::serverDirectory, std::nullopt, ""},
        {PromoLinkType::serverDirectory, QStringLiteral("abc"), ""},
        {PromoLinkType::extraToolsWithVornix, std::nullopt, "extraToolsVX.xml"},
        {PromoLinkType::extraTools, std::nullopt, "extraTools.xml"},
        {PromoLinkType::kovalaTools, QStringLiteral("abc"), "toolsPro.xml"},
        {PromoLinkType::news, QStringLiteral("abc"), "news3Pro_abc.xml"},
        {PromoLinkType::news, QString(), "news3Pro_.xml"},
        {PromoLinkType::news, std::nullopt, "news3Pro.xml"},
        {PromoLinkType::suiteNews, QStringLiteral("abc"), "VXnews3Pro_abc.xml"},
        {PromoLinkType::suiteNews, std::nullopt, "VXnews3Pro.xml"},
        {PromoLinkType::suiteNewsCompanion, QStringLiteral("abc"), "VXnews3VXPro.xml"},
        {PromoLinkType::suiteNewsCompanion, std::nullopt, "VXnews3VXPro.xml"},
        {PromoLinkType::appsData, std::nullopt, "authv.xml"},
        {PromoLinkType::kernelCount, std::nullopt, "kbasecore.json"},
        {PromoLinkType::kernelCheck, std::nullopt, "kbcore.json"},
        {PromoLinkType::remoteSettings, QStringLiteral("abc"), "settings.dat"},
        {PromoLinkType::remoteSettings, std::nullopt, "settings.dat"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(int(row.type)).arg(row.subBundleID.value_or(QStringLiteral("<none>"))).toStdString());
        const PromoLink link(row.type, row.subBundleID);
        EXPECT_EQ(link.string(), Directory + QLatin1String(row.file));
        ASSERT_TRUE(link.url().has_value());
        EXPECT_EQ(link.url()->toString(), Directory + QLatin1String(row.file));
    }
    EXPECT_TRUE(PromoLink(PromoLinkType::serverDirectory, std::nullopt).string().endsWith(QLatin1Char('/')));
}

TEST_F(PromoLinkTest, RawKindsOutsideTheTableMakeNoLink)
{
    // The raw numbers run from 0 to 13 with gaps at 4, 5 and 7, which leaves eleven kinds. The
    // second loop probes the gaps and both sides of the range.
    for (const qint64 raw : {0, 1, 2, 3, 6, 8, 9, 10, 11, 12, 13}) {
        const auto link = PromoLink::initWithType(raw, std::nullopt);
        ASSERT_NE(link, nullptr) << raw;
        EXPECT_EQ(qint64(link->type()), raw);
    }
    // A sub-identifier does not rescue an unknown kind: the factory answers with a null pointer,
    // which callers have to test before they use the link.
    for (const qint64 raw : {-1, 4, 5, 7, 14, 1000})
        EXPECT_EQ(PromoLink::initWithType(raw, QStringLiteral("abc")), nullptr) << raw;
}

TEST_F(PromoLinkTest, DescriptionsSayWhetherTheLinkIsAChannelExample)
{
    // The ending depends on whether a sub-identifier was passed; the kind decides just the name
    // after "type:".
    EXPECT_EQ(PromoLink(PromoLinkType::appsData, std::nullopt).description(),
              QStringLiteral("Promo PG link with type: Apps Data (not for BundleHunt bundle)"));
    EXPECT_EQ(PromoLink(PromoLinkType::kernelCheck, QStringLiteral("xyz")).description(),
              QStringLiteral("Promo PG link with type: Krnl Check, subBundleID(for BundleHunt bundles): xyz for an example"));
    EXPECT_EQ(PromoLink(PromoLinkType::serverDirectory, std::nullopt).description(),
              QStringLiteral("Promo PG link with type: Server Directory (not for BundleHunt bundle)"));
}

TEST_F(PromoLinkTest, TheDirectoryFollowsTheDownloadServerSetting)
{
    // The setting is a full origin with scheme and closing slash. host() drops both but keeps the
    // port, and the link then has a single slash between host and path.
    platform::UserDefaults::standard()->set(KnowledgeBaseUpdateSettings::ServerAddressKey,
                                            QStringLiteral("https://mirror.example.org:8443/"));
    EXPECT_EQ(PromoServer::host(), QStringLiteral("mirror.example.org:8443"));
    EXPECT_EQ(PromoLink(PromoLinkType::appsData, std::nullopt).string(),
              QStringLiteral("https://mirror.example.org:8443/pro-support/v3/purgo/authv.xml"));
}

TEST_F(PromoLinkTest, ASubIdentifierThatMakesNoAddressGivesNoUrl)
{
    // The space and the lone percent sign do not parse as an address. url() answers nullopt, and
    // the tree prints a fixed text where the address would stand.
    const PromoLink link(PromoLinkType::news, QStringLiteral("a b%"));
    EXPECT_FALSE(link.url().has_value());
    EXPECT_TRUE(link.treeDescription().startsWith(QStringLiteral("URL: No link provided\n")));
}

TEST_F(PromoLinkTest, PromotionCollectionHoldsTwoLinksPerKindInRawOrder)
{
    const auto links = PromoLinks::make();
    EXPECT_EQ(links->description(), QStringLiteral("PG Promo links"));
    const auto items = links->subitems();
    // Eleven kinds, once plain and once with the example sub-identifier, make 22.
    ASSERT_EQ(items.size(), 22);
    EXPECT_EQ(PromoLinks::ExampleSubBundleID.size(), 12);
    // Item i belongs to kind i / 2, and odd items carry the sub-identifier: items 6 and 7 are both
    // allTypes().at(3), the first plain, the second with the example.
    for (qsizetype i = 0; i < items.size(); ++i) {
        const auto link = std::dynamic_pointer_cast<const PromoLink>(items.at(i));
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->type(), PromoLink::allTypes().at(i / 2));
        EXPECT_EQ(link->subBundleID().has_value(), i % 2 == 1);
    }
}

TEST_F(PromoLinkTest, RateLinksNameEveryWindowsInfoFile)
{
    // Braces, because with parentheses this line would be read as the declaration of a function.
    const RateLinks links{QUrl(Directory)};
    EXPECT_EQ(links.description(), QStringLiteral("Rate links"));
    const QStringList expected{QStringLiteral("in"), QStringLiteral("cm"), QStringLiteral("rt"), QStringLiteral("rt_four")};
    const auto items = links.subitems();
    ASSERT_EQ(items.size(), expected.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const auto link = std::dynamic_pointer_cast<const DescribedLink>(items.at(i));
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->url(), QUrl(Directory + QStringLiteral("rate/") + expected.at(i) + QStringLiteral("-pro-info.xml")));
        EXPECT_TRUE(link->description().contains(QStringLiteral("pro")));
        EXPECT_TRUE(link->description().endsWith(expected.at(i)));
        EXPECT_TRUE(link->subitems().isEmpty());
    }
    // A directory without its final "/" still gets the path appended as a component.
    EXPECT_EQ(RateInfoFile::url(QUrl(QStringLiteral("https://h/x")), QStringLiteral("cm"), QStringLiteral("pro")),
              QUrl(QStringLiteral("https://h/x/rate/cm-pro-info.xml")));
    EXPECT_EQ(windowIdentifierFromRawValue(QStringLiteral("rt_four")), WindowIdentifier::rateFour);
    EXPECT_FALSE(windowIdentifierFromRawValue(QStringLiteral("RT")).has_value());
}

TEST_F(PromoLinkTest, GenerateListsTheCollectionsInBuildOrder)
{
    // The first function's collection is expected ahead of the promotion links, the second one's
    // between the Sparkle and the rate links. generate() takes no collections, so both have to be
    // set before it is called.
    PGLinks::setProviders(
        {[] { return std::make_shared<DescriptiveTreeItemImp>(
                  QStringLiteral("General"),
                  QList<DescriptiveTreeItemPtr>{std::make_shared<DescribedLinkImp>(QUrl(QStringLiteral("https://example.org/help")),
                                                                                   QStringLiteral("Help"))}); },
         [] { return std::make_shared<DescriptiveTreeItemImp>(QStringLiteral("Common controls links"),
                                                              QList<DescriptiveTreeItemPtr>{}); }});
    const QString text = PGLinksFacade::generate();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Collection description: ") + PGLinks::Title + QStringLiteral("\n\n")));
    const QStringList order{QStringLiteral("    Collection description: General"),
                            QStringLiteral("    Collection description: PG Promo links"),
                            QStringLiteral("    Collection description: Sparkle"),
                            QStringLiteral("    Collection description: Common controls links"),
                            QStringLiteral("    Collection description: Rate links")};
    // Searching on from the end of the previous hit tests the order and not just the presence: a
    // heading that comes too early is not found, indexOf gives -1 and the assertion fails.
    qsizetype at = 0;
    for (const QString &line : order) {
        const qsizetype found = text.indexOf(line, at);
        ASSERT_GE(found, at) << line.toStdString();
        at = found + line.size();
    }
    // Eight spaces, since the link is two levels down: the title has none and the collection
    // headings have four.
    EXPECT_TRUE(text.contains(QStringLiteral("        URL: https://example.org/help\n        Description: Help")));
    EXPECT_TRUE(text.contains(Directory + QStringLiteral("rate/rt_four-pro-info.xml")));

    // Without providers the two supplied collections are left out rather than shown empty, so five
    // become three.
    PGLinks::setProviders({});
    const PGLinks bare;
    ASSERT_EQ(bare.subitems().size(), 3);
    EXPECT_EQ(bare.subitems().first()->description(), QStringLiteral("PG Promo links"));
}

TEST_F(PromoLinkTest, TheRatingLinksOfTheTreeFollowTheTestMode)
{
    // The mode is stored as the text TestMode, not as a boolean, and has to be set before the tree
    // is generated.
    platform::UserDefaults::standard()->set(PromoModeManager::TestModeKey, QStringLiteral("TestMode"));
    const QString text = PGLinksFacade::generate();
    EXPECT_TRUE(text.contains(QStringLiteral("https://download.quillory.com/beta/pro-support/v3/purgo/rate/in-pro-info.xml")));
    // The promotion links themselves stay as they are published.
    EXPECT_TRUE(text.contains(QStringLiteral("URL: https://download.quillory.com/pro-support/v3/purgo/authv.xml")));
}

TEST_F(PromoLinkTest, NewsAddressCarriesTheRootScanFlagAndTheTestMode)
{
    const struct
    {
        const char *name;
        QStringList locations; // logical
        bool testMode;
        const char *expected;
    } cases[] = {
        {"no locations", {}, false, "https://download.quillory.com/pro-support/v3/purgo/news3Pro_chan.xml?slash=0"},
        {"root scanned", {QStringLiteral("/Applications"), QStringLiteral("/")}, false,
         "https://download.quillory.com/pro-support/v3/purgo/news3Pro_chan.xml?slash=1"},
        {"only folders below the root", {QStringLiteral("/Applications"), QStringLiteral("/Users")}, false,
         "https://download.quillory.com/pro-support/v3/purgo/news3Pro_chan.xml?slash=0"},
        {"test mode", {QStringLiteral("/")}, true,
         "https://download.quillory.com/beta/pro-support/v3/purgo/news3Pro_chan.xml?slash=1"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        QStringList physical;
        // The environment reports locations as they are on disk, so the logical paths are mapped
        // into the test root first. The link code has to recognise the mapped "/" as the root: a
        // list that holds it gives slash=1, while /Applications with /Users gives 0.
        for (const QString &location : row.locations)
            physical.append(platform::SystemRoot::resolve(location));
        // The fields are the news kind, the sub-identifier and the scanned locations. An empty
        // first function leads to the plain news feed. physical is captured by value because the
        // lambda is kept in static state beyond this pass of the loop.
        PromoLink::setNewsLinkEnvironment({{}, [] { return std::optional<QString>(QStringLiteral("chan")); },
                                           [physical] { return physical; }});
        // The rows share one defaults store, so the key is also removed; otherwise the mode would
        // carry over to a row placed after a test mode row.
        if (row.testMode)
            platform::UserDefaults::standard()->set(PromoModeManager::TestModeKey, QStringLiteral("TestMode"));
        else
            platform::UserDefaults::standard()->remove(PromoModeManager::TestModeKey);
        const auto url = PromoLink::getNewsLinkAccordingToTestModeState();
        ASSERT_TRUE(url.has_value());
        EXPECT_EQ(url->toString(), QLatin1String(row.expected));
    }

    // Here the environment picks the kind, the sub-identifier is absent and there is no location
    // function. That gives the suite feed without an underscore part, and slash=0 as for an empty
    // list.
    PromoLink::setNewsLinkEnvironment({[] { return PromoLinkType::suiteNews; }, [] { return std::optional<QString>(); }, {}});
    // The last row above left the test mode on, which would put beta/ into the address expected
    // here.
    platform::UserDefaults::standard()->remove(PromoModeManager::TestModeKey);
    EXPECT_EQ(PromoLink::getNewsLinkAccordingToTestModeState(),
              QUrl(QStringLiteral("https://download.quillory.com/pro-support/v3/purgo/VXnews3Pro.xml?slash=0")));

    // No address can be formed: nothing, not an empty address.
    PromoLink::setNewsLinkEnvironment({{}, [] { return std::optional<QString>(QStringLiteral("bad id")); }, {}});
    EXPECT_FALSE(PromoLink::getNewsLinkAccordingToTestModeState().has_value());
}

} // namespace
} // namespace purgo
