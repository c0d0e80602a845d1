/*
 * Follows the skip rules for extensions along their path: from the attributes of a rule file
 * element, through the lookup in a group that holds one extension type, to the text that lists an
 * item's properties. Rules and the extensions held against them use the same parameter interface,
 * so one plain struct plays both parts. The count of items per type is read through a source set
 * by a static call, and the test that sets it clears it again.
 */
#include "engine/files/ExtensionSkipItems.h"
#include "engine/files/UserExtSkipList.h"

#include "platform/Clock.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

using namespace purgo;

namespace {

// An unset property means "not named". On a rule it sets no condition; on an extension it cannot
// meet a rule that asks for it.
struct Params final : KBExtensionsSkipListItemParameters
{
    ExtGroupType type = 0;
    std::optional<QString> name, bundleID, path, mainAppPath, browserID;

    ExtGroupType groupType() const override { return type; }
    std::optional<QString> kbextName() const override { return name; }
    std::optional<QString> kbextBundleID() const override { return bundleID; }
    std::optional<QString> kbextPath() const override { return path; }
    std::optional<QString> kbextMainAppPath() const override { return mainAppPath; }
    std::optional<QString> kbextBrowserExtensionID() const override { return browserID; }
};

// Sets just the type; the caller adds properties through the returned pointer. A group finds rules
// by their properties, so the tests fill these in before addItem.
std::shared_ptr<Params> rule(ExtGroupType type)
{
    auto p = std::make_shared<Params>();
    p->type = type;
    return p;
}

} // namespace

TEST(KBXMLExtensionsSkipListItemTest, NeedsAnItemElementWithAGroup)
{
    // The two refused calls break one condition each: this one has a group but the wrong element
    // name, the next has the right element but no group.
    EXPECT_EQ(KBXMLExtensionsSkipListItem::fromElement(QStringLiteral("entry"), {{QStringLiteral("group"), QStringLiteral("la")}}),
              nullptr);
    EXPECT_EQ(KBXMLExtensionsSkipListItem::fromElement(QStringLiteral("item"), {{QStringLiteral("name"), QStringLiteral("x")}}),
              nullptr);

    const auto bare = KBXMLExtensionsSkipListItem::fromElement(QStringLiteral("item"), {{QStringLiteral("group"), QStringLiteral("la")}});
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->groupID(), QStringLiteral("la"));
    // The optionals are tested for holding a value, not for their text, so an attribute that was
    // not written must stay unset: an empty string in its place would fail here.
    EXPECT_FALSE(bare->name() || bare->path() || bare->bundleID() || bare->mainAppPath() || bare->browserExtensionID());

    // The attribute is spelled browserExtID although the accessor is browserExtensionID. The
    // spelling belongs to the rule file format and is the same one the report text uses.
    const auto full = KBXMLExtensionsSkipListItem::fromElement(
        QStringLiteral("item"), {{QStringLiteral("group"), QStringLiteral("bp")},
                                 {QStringLiteral("browserExtID"), QStringLiteral("abc")},
                                 {QStringLiteral("path"), QStringLiteral("~/x")}});
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->browserExtensionID(), QStringLiteral("abc"));
    EXPECT_EQ(full->path(), QStringLiteral("~/x")) << "kept exactly as written";
}

TEST(KBExtensionSkipItemsGroupTest, MatchesEveryNamedPropertyExactly)
{
    KBExtensionSkipItemsGroup group(0);
    auto byId = rule(0);
    byId->bundleID = QStringLiteral("com.example.agent");
    auto byNameAndPath = rule(0);
    byNameAndPath->name = QStringLiteral("Helper");
    byNameAndPath->path = QStringLiteral("/Library/Helper");
    auto otherType = rule(1);
    otherType->name = QStringLiteral("Plugin");
    // With no condition to fail, this rule could be taken to match everything. The rows below that
    // expect false also prove that it matches nothing.
    auto bare = rule(0);
    group.addItem(byId);
    group.addItem(byNameAndPath);
    group.addItem(otherType);
    group.addItem(bare);

    struct Row
    {
        const char *name;
        std::optional<QString> itemName, bundleID, path;
        bool skipped;
    };
    const Row rows[] = {
        {"bundle identifier alone matches whatever the name", QStringLiteral("Anything"), QStringLiteral("com.example.agent"),
         QStringLiteral("/x"), true},
        {"bundle identifier in other case", std::nullopt, QStringLiteral("com.Example.agent"), std::nullopt, false},
        {"name and path both equal", QStringLiteral("Helper"), std::nullopt, QStringLiteral("/Library/Helper"), true},
        {"name without the path", QStringLiteral("Helper"), std::nullopt, std::nullopt, false},
        {"path without the name", std::nullopt, std::nullopt, QStringLiteral("/Library/Helper"), false},
        {"rule of another type is not in the group", QStringLiteral("Plugin"), std::nullopt, std::nullopt, false},
        {"nothing named", std::nullopt, std::nullopt, std::nullopt, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new item for each row keeps one row's values out of the next. Its type stays 0, the
        // type the group was made for.
        Params item;
        item.name = row.itemName;
        item.bundleID = row.bundleID;
        item.path = row.path;
        EXPECT_EQ(group.contains(item), row.skipped);
    }
}

TEST(KBExtensionSkipItemsGroupTest, RuleIndexedUnderAnotherPropertyIsStillFound)
{
    // One rule names only a path; another names a name. An extension that has both a name (with
    // no rule for it) and the listed path must be found whichever property is looked at first.
    KBExtensionSkipItemsGroup group(2);
    auto byName = rule(2);
    byName->name = QStringLiteral("Clock");
    auto byPath = rule(2);
    byPath->path = QStringLiteral("/Widgets/Weather.wdgt");
    group.addItem(byName);
    group.addItem(byPath);

    Params item;
    item.type = 2;
    item.name = QStringLiteral("Weather");
    item.path = QStringLiteral("/Widgets/Weather.wdgt");
    EXPECT_TRUE(group.contains(item));
    // The name "Weather" has no rule, and that miss must not end the lookup: the path still leads
    // to one rule. The "Clock" rule is not a candidate, hence a size of 1 and not 2.
    const auto candidates = group.candidatesFor(item);
    ASSERT_TRUE(candidates.has_value());
    EXPECT_EQ(candidates->size(), 1u);
}

TEST(UserExtSkipListTest, CountsItemsOfTheTypesGroup)
{
    // Gives two different answers for "no items", a count of zero and no entry at all, because
    // both have to come out as false.
    struct List final : UserExtensionsSkipListItems
    {
        std::optional<int> itemCountForGroupIdentifier(const QString &id) const override
        {
            if (id == QLatin1String("4w"))
                return 2;
            if (id == QLatin1String("1si"))
                return 0;
            return std::nullopt;
        }
    };
    EXPECT_FALSE(UserExtSkipList::containesItemsWith(2)) << "no extension model yet";
    auto list = std::make_shared<List>();
    // The lambda holds its own reference to the list, which therefore lives at least as long as
    // the source does.
    UserExtSkipList::setSource([list] { return list; });
    // "4w" is the one identifier with a count above zero here, so type 2 is true only if it is
    // turned into exactly that identifier.
    EXPECT_TRUE(UserExtSkipList::containesItemsWith(2));
    EXPECT_FALSE(UserExtSkipList::containesItemsWith(0)) << "an empty entry";
    EXPECT_FALSE(UserExtSkipList::containesItemsWith(3)) << "no entry";
    EXPECT_FALSE(UserExtSkipList::containesItemsWith(7)) << "all extensions has no group identifier";
    // The source is static and would outlast this test. Clearing it lets go of the list and keeps
    // the first expectation true when the tests are repeated in one process.
    UserExtSkipList::setSource({});
}

TEST(KBExtensionSkipItemsGroupTest, TheReportTextListsThePropertiesAnItemHasUnderTheRuleFilesNames)
{
    Params none;
    EXPECT_EQ(createSkipParametersString(none), QString()) << "an item without any property";
    Params all;
    all.name = QStringLiteral("Reader");
    all.bundleID = QStringLiteral("com.example.reader");
    all.path = QStringLiteral("/Applications/Reader.app");
    all.mainAppPath = QStringLiteral("/Applications/Main.app");
    all.browserID = QStringLiteral("abcdefghijklmnop");
    // The order is fixed and does not depend on the order of assignment. A line is two spaces, the
    // property's name, a colon, two spaces, the value and a line break, the last line included.
    EXPECT_EQ(createSkipParametersString(all), QStringLiteral("  name:  Reader\n"
                                                              "  bundleID:  com.example.reader\n"
                                                              "  path:  /Applications/Reader.app\n"
                                                              "  mainAppPath:  /Applications/Main.app\n"
                                                              "  browserExtID:  abcdefghijklmnop\n"));
    Params some;
    some.bundleID = QStringLiteral("com.example.b");
    some.browserID = QStringLiteral("x");
    // An unset property leaves no line behind, not even an empty one, and the remaining lines keep
    // their order.
    EXPECT_EQ(createSkipParametersString(some), QStringLiteral("  bundleID:  com.example.b\n  browserExtID:  x\n"));
}
