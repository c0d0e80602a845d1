/*
 * Checks the text trees that describe links and collections of links, and how an update link gets
 * its address from an information dictionary. Single links are compared first and then collections
 * built from them, so the expected strings show how each collection indents the text of its
 * children once more. The update link is fed hand-made dictionaries, one with a good address and
 * four from which none can be read.
 */
#include "foundation/base/DescribedLink.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

namespace purgo {
namespace {

// Gives shared ownership, so that one link can stand in several collections, as `help` does below.
std::shared_ptr<DescribedLinkImp> link(const char *url, const char *description)
{
    return std::make_shared<DescribedLinkImp>(QUrl(QString::fromUtf8(url)), QString::fromUtf8(description));
}

// A link without an address. It supplies just the two accessors; the tree text and the empty list
// of subitems come from the base class.
class NoUrlLink final : public DescribedLink
{
public:
    std::optional<QUrl> url() const override { return std::nullopt; }
    QString description() const override { return QStringLiteral("Nowhere"); }
};

TEST(DescribedLinkTest, LinkText)
{
    EXPECT_EQ(link("https://help.example/page?a=1", "Help page")->treeDescription(),
              QStringLiteral("URL: https://help.example/page?a=1\nDescription: Help page"));
    EXPECT_EQ(NoUrlLink().treeDescription(), QStringLiteral("URL: No link provided\nDescription: Nowhere"));
    EXPECT_TRUE(NoUrlLink().subitems().isEmpty());
}

TEST(DescribedLinkTest, CollectionsIndentEveryLevelByFourSpaces)
{
    const auto help = link("https://help.example/", "Help");
    const auto support = link("https://support.example/", "Support");
    const DescriptiveTreeItemImp pair(QStringLiteral("Web"), {help, support});
    // The line between two children carries the indentation too, while the one after the heading
    // is empty. No line break ends the text.
    EXPECT_EQ(pair.treeDescription(),
              QStringLiteral("Collection description: Web\n\n"
                             "    URL: https://help.example/\n"
                             "    Description: Help\n"
                             "    \n"
                             "    URL: https://support.example/\n"
                             "    Description: Support"));

    const auto inner = std::make_shared<DescriptiveTreeItemImp>(QStringLiteral("Inner"), QList<DescriptiveTreeItemPtr>{help});
    const DescriptiveTreeItemImp outer(QStringLiteral("Outer"), {inner});
    // The outer collection indents the whole text of the inner one: the link goes from four spaces
    // to eight, and the empty line below "Inner" becomes four spaces.
    EXPECT_EQ(outer.treeDescription(),
              QStringLiteral("Collection description: Outer\n\n"
                             "    Collection description: Inner\n"
                             "    \n"
                             "        URL: https://help.example/\n"
                             "        Description: Help"));

    // Without children, the heading, the empty line and one bare indentation remain.
    EXPECT_EQ(DescriptiveTreeItemImp(QStringLiteral("Empty"), {}).treeDescription(),
              QStringLiteral("Collection description: Empty\n\n    "));
}

TEST(DescribedLinkTest, UpdateLinkReadsTheFeedFromTheInformationList)
{
    EXPECT_EQ(SparkleUpdateLink(QVariantMap{}).url(), std::nullopt);
    // A number is not converted to text; it counts as no address.
    EXPECT_EQ(SparkleUpdateLink(QVariantMap{{"SUFeedURL", 42}}).url(), std::nullopt);
    EXPECT_EQ(SparkleUpdateLink(QVariantMap{{"SUFeedURL", ""}}).url(), std::nullopt);
    // A text that does not parse as a URL gives nothing, not an invalid `QUrl`.
    EXPECT_EQ(SparkleUpdateLink(QVariantMap{{"SUFeedURL", "http://exa mple.com/%zz"}}).url(), std::nullopt);
    const SparkleUpdateLink feed(QVariantMap{{"SUFeedURL", "https://updates.example/appcast.xml"}});
    EXPECT_EQ(feed.url(), QUrl(QStringLiteral("https://updates.example/appcast.xml")));
    EXPECT_EQ(feed.description(), QStringLiteral("Sparkle update link"));

    // `make` takes no dictionary, so the names and the number of children are checked here, not
    // the address.
    const auto links = SparkleUpdateLinks::make();
    EXPECT_EQ(links->description(), QStringLiteral("Sparkle"));
    ASSERT_EQ(links->subitems().size(), 1);
    EXPECT_EQ(links->subitems().first()->description(), QStringLiteral("Sparkle update link"));
}

} // namespace
} // namespace purgo
