// The product links: the table as the programs ship it, the campaign marks, the raw-number
// facade and the developer report.
#include "foundation/links/PGLink.h"

#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrlQuery>

namespace purgo {
namespace {

/// The built main application: its Info.plist and the shipped "ProductLinks.plist".
class PGLinkTest : public ::testing::Test
{
protected:
    // Points the process-wide main bundle at the built application, so the tests read the table
    // that ships. The file check comes first and is fatal: without the plist the test body is
    // skipped and does not report thirty missing links.
    void SetUp() override
    {
        const QString bundle = test::binaryDir() + QStringLiteral("/Purgo.app");
        ASSERT_TRUE(QFileInfo::exists(bundle + QStringLiteral("/Contents/Resources/ProductLinks.plist")));
        platform::Bundle::setMainBundlePath(bundle);
        const platform::BundlePtr main = platform::Bundle::mainBundle();
        // Only the part before the first dot counts, so a version "9.4.1" gives "PG_9".
        m_source = QStringLiteral("PG_") + main->shortVersionString().section(u'.', 0, 0);
    }
    // The path outlives the fixture object, so it is cleared here or later tests in the same
    // process would still read this bundle.
    void TearDown() override { platform::Bundle::setMainBundlePath({}); }

    // The utm_source value expected on links to the maker's host.
    QString m_source;
};

// Keeps the items in the order they stand in the address, so comparisons with the result also
// check that order.
QList<std::pair<QString, QString>> queryItemsOf(const QUrl &url)
{
    return QUrlQuery(url).queryItems(QUrl::FullyDecoded);
}

TEST_F(PGLinkTest, ThirtyMembersInRawValueOrderAndNothingElse)
{
    // The raw values run from 0 to 30 with 11 left out: 31 numbers less one gap make 30 members.
    const QList<PGLink> &all = PGLinkItem::allCases();
    ASSERT_EQ(all.size(), 30);
    EXPECT_EQ(all.front(), PGLink::fullDiskAccessHelp);
    EXPECT_EQ(all.back(), PGLink::aiAppsInfo);
    // Strictly rising values also rule out a member listed twice.
    for (qsizetype i = 1; i < all.size(); ++i)
        EXPECT_LT(int(all[i - 1]), int(all[i]));
    // The refused values are one below the range, the gap, one above the range and one too wide
    // for 32 bits. Cut down to an int, 1 << 40 would become 0, a valid link, so the range has to
    // be checked before any narrowing.
    for (const qint64 refused : {qint64(-1), qint64(11), qint64(31), qint64(1) << 40}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(PGLinkItem::fromRawValue(refused), std::nullopt);
        EXPECT_EQ(ObjcLinkManager::urlForLinkType(refused), std::nullopt);
        EXPECT_EQ(ObjcLinkManager::strForLinkType(refused), QString());
    }
    EXPECT_EQ(PGLinkItem::fromRawValue(12), PGLink::otherCleanerDownload);
}

TEST_F(PGLinkTest, ShippedAddressesHaveTheirSchemeAndQueryItems)
{
    using Items = QList<std::pair<QString, QString>>;
    const Items fromApp{{QStringLiteral("utm_medium"), QStringLiteral("from_app")}};
    // Raw values whose address has utm_medium=from_app as its single query item.
    const QList<int> withFromApp{4, 6, 10, 12, 17, 18, 24, 25, 26};
    // Raw values that share one page and differ at most in query and fragment. Link 10 is in both
    // lists: it opens this page and also carries from_app.
    const QList<int> helpPage{0, 2, 5, 10, 13, 16, 29};
    // Link 0 serves as the reference for the shared page, so the test needs no address of its own.
    const QString help = QUrl(ObjcLinkManager::strForLinkType(0)).adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
    for (const PGLink link : PGLinkItem::allCases()) {
        const int raw = int(link);
        SCOPED_TRACE(raw);
        const QString text = ObjcLinkManager::strForLinkType(raw);
        // Strict mode refuses a malformed address, where the tolerant default would repair it and
        // hide the mistake.
        const QUrl url(text, QUrl::StrictMode);
        ASSERT_TRUE(url.isValid()) << text.toStdString();
        EXPECT_EQ(url.scheme(), raw == 20 ? QStringLiteral("macappstore") : QStringLiteral("https"));
        // Stays empty for a link that no branch below names, which then must have no query items
        // at all.
        Items expected;
        // Link 15 expects a "q" item with an empty value; a null QString compares equal to an
        // empty one, so "q=" matches.
        if (raw == 1)
            expected = {{QStringLiteral("utm_medium"), QStringLiteral("logo")}};
        else if (raw == 29)
            expected = {{QStringLiteral("utm_medium"), QStringLiteral("from_settings")}};
        else if (raw == 15)
            expected = {{QStringLiteral("q"), QString()}};
        else if (withFromApp.contains(raw))
            expected = fromApp;
        EXPECT_EQ(queryItemsOf(url), expected);
        // The table text never holds the source; it is added when the URL is made, because it
        // depends on the program's version.
        EXPECT_FALSE(text.contains(QStringLiteral("utm_source")));
        if (helpPage.contains(raw)) {
            EXPECT_EQ(url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString(), help);
        }
    }
    // These pairs must match as whole strings, fragment included, which the checks in the loop do
    // not compare.
    EXPECT_EQ(ObjcLinkManager::strForLinkType(18), ObjcLinkManager::strForLinkType(4));
    EXPECT_EQ(ObjcLinkManager::strForLinkType(24), ObjcLinkManager::strForLinkType(17));
}

TEST_F(PGLinkTest, UrlsToTheMakersWebHostCarryTheCampaignSource)
{
    const std::optional<QUrl> logo = ObjcLinkManager::urlForLinkType(1);
    ASSERT_TRUE(logo.has_value());
    // The order matters here: the source goes in front of the medium that the table already has.
    EXPECT_EQ(queryItemsOf(*logo), (QList<std::pair<QString, QString>>{{QStringLiteral("utm_source"), m_source},
                                                                       {QStringLiteral("utm_medium"), QStringLiteral("logo")}}));
    // These four links lead to hosts other than the maker's, so their URL must equal the table
    // text with no source added.
    for (const PGLink unmarked : {PGLink::webSearch, PGLink::appStorePage, PGLink::removedAppsReport, PGLink::customSettingsFile}) {
        SCOPED_TRACE(int(unmarked));
        const std::optional<QUrl> url = PGLinkItem(unmarked).url();
        ASSERT_TRUE(url.has_value());
        EXPECT_EQ(url->toString(), PGLinkItem::info(unmarked).linkStrValue) << "other hosts stay as written";
    }
    const PGLinkItem item(PGLink::restoreHelp);
    EXPECT_EQ(item.description(), QStringLiteral("Restore window help btn"));
    EXPECT_TRUE(item.subitems().isEmpty());
    // A link has no subitems, so its tree text is just these two lines, and the URL in it is the
    // marked one, not the table text.
    EXPECT_EQ(item.treeDescription(), QStringLiteral("URL: ") + item.url()->toString() + QStringLiteral("\nDescription: Restore window help btn"));
    EXPECT_TRUE(item.url()->toString().contains(QStringLiteral("utm_source=") + m_source));
}

TEST_F(PGLinkTest, SearchCallerSetsTheOnlyQueryItem)
{
    // Walks through what a caller does with the search link, whose "q" item is empty in the table.
    QUrl search(ObjcLinkManager::strForLinkType(15));
    QUrlQuery query(search);
    // addQueryItem appends and does not replace, so without this removal the address would hold
    // two "q" items, the empty one first.
    query.removeAllQueryItems(QStringLiteral("q"));
    query.addQueryItem(QStringLiteral("q"), QStringLiteral("leftover files"));
    search.setQuery(query);
    EXPECT_EQ(queryItemsOf(search), (QList<std::pair<QString, QString>>{{QStringLiteral("q"), QStringLiteral("leftover files")}}));
}

TEST_F(PGLinkTest, ReportListsEveryLinkWithItsDescription)
{
    const QString report = PGLinkItem::allLinksReport();
    // A blank line separates entries and none follows the last one; a trailing separator would
    // make split return 31 parts.
    const QStringList entries = report.split(QStringLiteral("\n\n"));
    ASSERT_EQ(entries.size(), 30);
    EXPECT_EQ(entries.front(), QStringLiteral("LINK: ") + ObjcLinkManager::strForLinkType(0)
                                   + QStringLiteral("\nDESCRIPTION: Full disk access page"));
    // Position and raw value part ways after the gap at 11: raw values 0 to 10 fill positions 0 to
    // 10, so raw value 12 is at position 11.
    EXPECT_EQ(entries[11], QStringLiteral("LINK: ") + ObjcLinkManager::strForLinkType(12) + QStringLiteral("\nDESCRIPTION: Vornix dmg"));
    EXPECT_EQ(entries.back(), QStringLiteral("LINK: ") + ObjcLinkManager::strForLinkType(30)
                                  + QStringLiteral("\nDESCRIPTION: Apps info for AI feature"));
    const QStringList lines = PGLinkItem::allLinksText().split(u'\n');
    ASSERT_EQ(lines.size(), 30);
    EXPECT_EQ(lines[14], ObjcLinkManager::strForLinkType(15));
}

// Uses a bundle written on the spot, so the expected texts can be spelled out in full and do not
// change with the shipped table.
TEST(PGLinkConfigurationTest, GoldenReportOnAFixtureAndAnAddressThatDoesNotParse)
{
    QTemporaryDir dir;
    const QString bundle = dir.filePath(QStringLiteral("Purgo.app"));
    ASSERT_TRUE(platform::PropertyList::writeFile(bundle + QStringLiteral("/Contents/Info.plist"),
                                                  QVariantMap{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.quillory.Purgo-Tri")},
                                                              {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("9.4.1")}},
                                                  platform::PropertyList::Format::Xml)
                    .ok());
    // The keys are raw values written as strings. Only 0 to 2 are present, which makes link 3 the
    // case of a missing address.
    QVariantMap addresses;
    addresses.insert(QStringLiteral("0"), QStringLiteral("https://maker.example/help#fda"));
    addresses.insert(QStringLiteral("1"), QStringLiteral("https://maker.example/?utm_medium=logo"));
    // The bracket opens an IPv6 host and is never closed, so QUrl cannot parse it.
    addresses.insert(QStringLiteral("2"), QStringLiteral("http://[bad"));
    ASSERT_TRUE(platform::PropertyList::writeFile(bundle + QStringLiteral("/Contents/Resources/ProductLinks.plist"),
                                                  QVariantMap{{QStringLiteral("MakerWebHost"), QStringLiteral("maker.example")},
                                                              {QStringLiteral("Links"), addresses}},
                                                  platform::PropertyList::Format::Xml)
                    .ok());
    platform::Bundle::setMainBundlePath(bundle);
    EXPECT_EQ(ObjcLinkManager::urlForLinkType(1)->toString(), QStringLiteral("https://maker.example/?utm_source=PG_9&utm_medium=logo"));
    // The source becomes a query in front of the fragment; placed after "#fda" it would be part of
    // the fragment.
    EXPECT_EQ(ObjcLinkManager::urlForLinkType(0)->toString(), QStringLiteral("https://maker.example/help?utm_source=PG_9#fda"));
    EXPECT_EQ(ObjcLinkManager::urlForLinkType(2), std::nullopt) << "an address that does not parse gives no URL";
    // The text form returns the table entry unparsed, so a broken address can still be seen in the
    // report.
    EXPECT_EQ(ObjcLinkManager::strForLinkType(2), QStringLiteral("http://[bad"));
    EXPECT_EQ(ObjcLinkManager::urlForLinkType(3), std::nullopt) << "a missing address gives no URL";
    // Only the first four entries are compared. They cover a fragment, a query, a broken address
    // and a missing one, which still gets its entry with an empty link.
    EXPECT_TRUE(PGLinkItem::allLinksReport().startsWith(
        QStringLiteral("LINK: https://maker.example/help#fda\nDESCRIPTION: Full disk access page\n\n"
                       "LINK: https://maker.example/?utm_medium=logo\nDESCRIPTION: Main PG page. (from logo click)\n\n"
                       "LINK: http://[bad\nDESCRIPTION: About Window -> press 'How to Uninstall' btn\n\n"
                       "LINK: \nDESCRIPTION: Finder Permission alert -> read more btn\n\n")));
    // Resets the shared path before the temporary folder it points into is deleted.
    platform::Bundle::setMainBundlePath({});
}

} // namespace
} // namespace purgo
