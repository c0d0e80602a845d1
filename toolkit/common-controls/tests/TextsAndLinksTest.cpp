// The About texts, the package's links with their campaign marks, and the link tree.

#include "toolkit/common-controls/AboutLocalizable.h"
#include "toolkit/common-controls/CommonControlsBundle.h"
#include "toolkit/common-controls/PackageLinks.h"

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>
#include <QtCore/QUrlQuery>

namespace purgo {
namespace {

// Overrides the shared controls bundle for one scope. The constructor passes an explicit null
// pointer and the destructor passes nullopt, and these are different arguments: the first names a
// null bundle, the second holds no value. The shared object outlives the test, so the undo sits in
// the destructor and runs however the scope is left.
class NoBundle
{
public:
    NoBundle() { TQCommonCocoaControlsBundle::shared().setResourceBundleForTesting(platform::BundlePtr()); }
    ~NoBundle() { TQCommonCocoaControlsBundle::shared().setResourceBundleForTesting(std::nullopt); }
};

TEST(AboutTextsTest, EnglishTextsWithoutTranslation)
{
    NoBundle noBundle;
    EXPECT_EQ(AboutLocalizable::moreApps(), QStringLiteral("Quillory Products"));
    EXPECT_EQ(AboutLocalizable::credits(), QStringLiteral("Credits"));
    EXPECT_EQ(AboutLocalizable::howToUninstall(), QStringLiteral("How to Uninstall"));
    EXPECT_EQ(AboutLocalizable::privacyPolicy(), QStringLiteral("Privacy Policy"));
    EXPECT_EQ(AboutLocalizable::termsAndConditions(), QStringLiteral("Terms and Conditions"));
    EXPECT_EQ(AboutLocalizable::contactUs(), QStringLiteral("Contact us"));
    EXPECT_EQ(AboutLocalizable::aboutApp(QStringLiteral("Purgo")), QStringLiteral("About Purgo"));
    EXPECT_EQ(AboutLocalizable::versionDescription(QStringLiteral("1.2 (3)")), QStringLiteral("Version 1.2 (3)"));
    EXPECT_EQ(AboutLocalizable::logoAccessibilityLabel(), QStringLiteral("Open Quillory Website"));
    EXPECT_EQ(AboutLocalizable::twitterBtnAccessibilityLabel(), QStringLiteral("Open X Profile"));
    // The copyright names its year as a standalone four-digit number between 1900 and 2199.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("(?<!\\d)(19|20|21)\\d\\d(?!\\d)"))
                    .match(AboutLocalizable::copyright())
                    .hasMatch());
    // Keys as the translations store them.
    QStringList keys;
    // The rows are collected in table order and QStringList equality is order-sensitive, so
    // adding, dropping or moving a row fails the comparison below, not just renaming a key.
    for (const TextTableRow &row : AboutLocalizable::rows())
        keys.append(row.key.toString());
    EXPECT_EQ(keys, (QStringList{"MoreApps", "Copyright", "Credits", "HowToUninstall", "PrivacyPolicy",
                                 "TermsAndConditions", "ContactUs", "About", "Version", "LogoAccessibilityLabel",
                                 "FacebookBtnAccessibilityLabel", "YoutubeBtnAccessibilityLabel",
                                 "TwitterBtnAccessibilityLabel"}));
}

// The application's marker: "utm_source" on the maker's host only.
QUrl fakeMarker(const QUrl &url)
{
    // The whole host is compared, so a subdomain of the maker's host would come back unmarked, as
    // the social pages do.
    if (url.host() != TQMakerPages::webHost)
        return url;
    QUrl marked = url;
    QUrlQuery query(marked);
    // Removing before adding keeps a single item: "?utm_source=x" becomes "?utm_source=PG_9"
    // rather than carrying both values, and marking a marked link again changes nothing.
    query.removeAllQueryItems(QStringLiteral("utm_source"));
    query.addQueryItem(QStringLiteral("utm_source"), QStringLiteral("PG_9"));
    marked.setQuery(query);
    return marked;
}

// Installs the marker for one test. The marker stays set until it is replaced, and
// TreeDescriptions expects a link without "utm_source", so a marker left behind would break that
// test when it runs later in the same process.
class ScopedMarker
{
public:
    ScopedMarker() { setUtmMarker(fakeMarker); }
    ~ScopedMarker() { setUtmMarker({}); }
};

TEST(AboutLinksTest, CampaignMarks)
{
    ScopedMarker marker;
    struct Row
    {
        TQAboutLinks link;
        bool marked;
        const char *path;
    };
    // Rows follow the order of allCases(), since the loop pairs them by index. A null path marks a
    // page outside the maker's host. The empty path of the home page is not null, so its host and
    // path are still checked.
    const QList<Row> rows{
        {TQAboutLinks::downloads, true, "/downloads"},
        {TQAboutLinks::credits, true, "/products/credits"},
        {TQAboutLinks::quillory, true, ""},
        {TQAboutLinks::facebook, false, nullptr},
        {TQAboutLinks::youtube, false, nullptr},
        {TQAboutLinks::twitter, false, nullptr},
        {TQAboutLinks::termsConditions, true, "/terms-conditions"},
        {TQAboutLinks::privacyPolicy, true, "/privacy-policy"},
    };
    // Stops the test on a size mismatch, because the loop indexes allCases() by the positions of
    // rows.
    ASSERT_EQ(TQAboutLink::allCases().size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Row &row = rows[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(TQAboutLink::allCases()[i], row.link);
        const std::optional<QUrl> url = TQAboutLink(row.link).url();
        // An assertion rather than an expectation, as the lines below dereference the optional.
        ASSERT_TRUE(url);
        EXPECT_EQ(url->scheme(), QStringLiteral("https"));
        const QUrlQuery query(*url);
        EXPECT_EQ(query.hasQueryItem(QStringLiteral("utm_source")), row.marked);
        // queryItemValue gives an empty string for a missing item, which compares equal to
        // QString(), so an unmarked row also proves that "utm_medium" is absent.
        EXPECT_EQ(query.queryItemValue(QStringLiteral("utm_medium")), row.marked ? QStringLiteral("from_app") : QString());
        if (row.path) {
            EXPECT_EQ(url->host(), TQMakerPages::webHost);
            EXPECT_EQ(url->path(), QLatin1String(row.path));
        } else {
            EXPECT_NE(url->host(), TQMakerPages::webHost);
        }
    }
}

TEST(AboutLinksTest, TreeDescriptions)
{
    const TQAboutLink terms(TQAboutLinks::termsConditions);
    EXPECT_EQ(terms.description(), QStringLiteral("Terms & Conditions link"));
    EXPECT_TRUE(terms.subitems().isEmpty());
    // No marker is installed here, yet "utm_medium=from_app" is expected: that item comes from the
    // link itself, while fakeMarker supplies just "utm_source".
    EXPECT_EQ(terms.treeDescription(),
              QStringLiteral("URL: https://quillory.com/terms-conditions?utm_medium=from_app\nDescription: Terms & "
                             "Conditions link"));

    const auto links = TQCommonCocoaControlsLinks::make();
    EXPECT_EQ(links->description(), QStringLiteral("Common Cocoa Controls"));
    ASSERT_EQ(links->subitems().size(), 2);
    EXPECT_EQ(links->subitems()[0]->description(), QStringLiteral("About"));
    // The eight children match the eight rows of CampaignMarks, so a new link case has to be
    // counted in both tests.
    EXPECT_EQ(links->subitems()[0]->subitems().size(), 8);
    EXPECT_EQ(links->subitems()[0]->subitems()[1]->description(), QStringLiteral("Press 'Credits' btn"));
    const auto privacy = links->subitems()[1];
    EXPECT_EQ(privacy->description(), QStringLiteral("Privacy Policy"));
    ASSERT_EQ(privacy->subitems().size(), 2);
    EXPECT_EQ(privacy->subitems()[0]->description(), QStringLiteral("Terms & Conditions link"));
    EXPECT_EQ(privacy->subitems()[1]->description(), QStringLiteral("Privacy Policy link"));
    // The text looked for ends before the query, so this check holds whichever campaign marks
    // follow the path.
    EXPECT_TRUE(links->treeDescription().contains(QStringLiteral("https://quillory.com/privacy-policy")));
}

} // namespace
} // namespace purgo
