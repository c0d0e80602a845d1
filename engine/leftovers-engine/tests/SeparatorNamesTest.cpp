/*
 * Tests the name handling that the separators build on. A raw name is prepared into four forms,
 * after whole-word occurrences of an optional computer name have been taken out. The loose search
 * behind such a removal is also tested by itself, with its ranges and replacements. The edition
 * filter then compares the words of a prepared item name with those of each node's full name,
 * first on a plain struct and then on real tree nodes.
 */
#include "engine/leftovers-engine/BundleTreeNodesFilter.h"
#include "engine/leftovers-engine/NamePreparedForSeparators.h"

#include "engine/leftovers-engine/tests/ModelTestSupport.h"

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <unordered_set>

using namespace purgo;

namespace {

struct PreparedCase
{
    const char *what;
    QString name;
    // Unset means that the name is prepared without a computer name at all, which differs from a
    // computer name made up of separators only.
    std::optional<QString> computer;
    QString original;
    QString lowercase;
    QStringList components;
    QString alphanumeric;
};

// Removal comes first and the other forms follow from what is left: "John's Mac Sync" becomes "-
// Sync", then "- sync", then the component "sync". The hyphen marks the gap, so "aXa-aXa" ends as
// three hyphens, two put in and one that was there.
TEST(NamePreparedForSeparatorsTest, PreparesNamesWithAndWithoutTheComputerName)
{
    // 36 characters with four hyphens: the shape that is kept as a single component.
    const QString uuid = QStringLiteral("3f2a9c1e-0b7d-4e8a-9c55-1a2b3c4d5e6f");
    // This and the next string are also 36 characters long, so only the number of hyphens sets
    // them apart from the UUID above.
    const QString threeHyphens = QStringLiteral("3f2a9c1e-0b7d-4e8a_9c55-1a2b3c4d5e6f");
    const QString fiveHyphens = QStringLiteral("3f2a9c1e-0b7d-4e8a-9c55-1a2b-c4d5e6f");
    // 35 characters plus a line end make 37 QString units but 36 perceived characters, and the
    // four hyphens are still there, so the name stays whole.
    const QString uuidWithLineEnd = uuid.left(35) + QStringLiteral("\r\n");
    // In "Ann-Lee's Tool" the computer name "Ann Lee" matches across the hyphen but ends before
    // the apostrophe. That leaves "-'s Tool", with the components "s" and "tool" and the joined
    // form "stool". Combining marks stay with their letter and do not split a word.
    const PreparedCase cases[] = {
        {"UUID stays whole", uuid, {}, uuid, uuid, {uuid}, uuid},
        {"upper-case UUID", uuid.toUpper(), {}, uuid.toUpper(), uuid, {uuid}, uuid},
        {"three hyphens split", threeHyphens, {}, threeHyphens, threeHyphens,
         {"3f2a9c1e", "0b7d", "4e8a", "9c55", "1a2b3c4d5e6f"}, "3f2a9c1e0b7d4e8a9c551a2b3c4d5e6f"},
        {"five hyphens split", fiveHyphens, {}, fiveHyphens, fiveHyphens,
         {"3f2a9c1e", "0b7d", "4e8a", "9c55", "1a2b", "c4d5e6f"}, "3f2a9c1e0b7d4e8a9c551a2bc4d5e6f"},
        {"separators of all kinds", "My_App-Sync 2", {}, "My_App-Sync 2", "my_app-sync 2", {"my", "app", "sync", "2"}, "myappsync2"},
        {"empty", "", {}, "", "", {}, ""},
        {"separators only", "- . -", {}, "- . -", "- . -", {}, ""},
        {"letters, marks and digits of other scripts", QStringLiteral("Caf\u00e9\u0301 \u0662\u0663-\u65e5\u672c"), {},
         QStringLiteral("Caf\u00e9\u0301 \u0662\u0663-\u65e5\u672c"), QStringLiteral("caf\u00e9\u0301 \u0662\u0663-\u65e5\u672c"),
         {QStringLiteral("caf\u00e9\u0301"), QStringLiteral("\u0662\u0663"), QStringLiteral("\u65e5\u672c")},
         QStringLiteral("caf\u00e9\u0301\u0662\u0663\u65e5\u672c")},
        {"symbols and emoji separate", QStringLiteral("a\u00a9b\U0001F600c"), {}, QStringLiteral("a\u00a9b\U0001F600c"),
         QStringLiteral("a\u00a9b\U0001F600c"), {"a", "b", "c"}, "abc"},
        {"computer name removed", "John's Mac Sync", "John's Mac", "- Sync", "- sync", {"sync"}, "sync"},
        {"computer name with its separators", "Ann-Lee's Tool", "Ann Lee", "-'s Tool", "-'s tool", {"s", "tool"}, "stool"},
        {"computer name in another case only", "john's mac sync", "John's Mac", "john's mac sync", "john's mac sync",
         {"john", "s", "mac", "sync"}, "johnsmacsync"},
        {"computer name of separators only", "Tool - Sync", "- . -", "Tool - Sync", "tool - sync", {"tool", "sync"}, "toolsync"},
        {"computer name absent", "Editor", "John's Mac", "Editor", "editor", {"editor"}, "editor"},
        {"two occurrences", "Box Tool Box", "Box", "- Tool -", "- tool -", {"tool"}, "tool"},
        // Only whole words go: "aXa" glued into "aXaXa", "a" inside "aaa" and "aXb" after a letter
        // stay (a computer named "vm" leaves "Tavmarbra" alone).
        {"occurrences glued into a word stay", "aXaXa", "aXa", "aXaXa", "axaxa", {"axaxa"}, "axaxa"},
        {"a single letter inside a word stays", "aaa", "a", "aaa", "aaa", {"aaa"}, "aaa"},
        {"a match after a letter stays", "aaXb", "aXb", "aaXb", "aaxb", {"aaxb"}, "aaxb"},
        {"a glued name stays", "Tavmarbra", "vm", "Tavmarbra", "tavmarbra", {"tavmarbra"}, "tavmarbra"},
        {"whole-word occurrences side by side go", "aXa-aXa", "aXa", "---", "---", {}, ""},
        // A carriage return before a line feed is one user-perceived character with it.
        {"UUID length counted in user-perceived characters", uuidWithLineEnd, {}, uuidWithLineEnd, uuidWithLineEnd,
         {uuidWithLineEnd}, uuidWithLineEnd},
        {"line ends separate", "Tool\r\nSync\n", {}, "Tool\r\nSync\n", "tool\r\nsync\n", {"tool", "sync"}, "toolsync"},
        {"one lower-case word", "editor2", {}, "editor2", "editor2", {"editor2"}, "editor2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The computer name is itself prepared first, by the constructor that takes no computer
        // name.
        const auto prepared = c.computer ? NamePreparedForSeparators(c.name, NamePreparedForSeparators(*c.computer))
                                         : NamePreparedForSeparators(c.name);
        EXPECT_EQ(prepared.originalName(), c.original);
        EXPECT_EQ(prepared.lowercaseName(), c.lowercase);
        EXPECT_EQ(prepared.nameComponents(), c.components);
        // In each row this form equals the components joined with nothing between them; a UUID
        // keeps its hyphens because it is one component.
        EXPECT_EQ(prepared.alphanumericName(), c.alphanumeric);
        // The alphanumeric form alone is the same as the one prepared with the rest.
        if (!c.computer)
            EXPECT_EQ(alphanumericNameOf(c.name), c.alphanumeric);
    }
}

// A range is a start and a length in QString units. Unlike the preparation above, this search does
// not ask for whole words: "aXa" is found twice in "aXaXa", at 0 and at 2. Both ranges are
// replaced although they share the character at 2, which gives "[gone][gone]".
TEST(NamePreparedForSeparatorsTest, FindsLooseOccurrencesAcrossSeparators)
{
    using Ranges = QList<LooseRange>;
    // Separators inside an occurrence belong to it; those before its first letter do not.
    EXPECT_EQ(rangesOfLooseOccurrences(QStringLiteral("Ann Lee"), QStringLiteral("--Ann-Lee's"), true), (Ranges{{2, 7}}));
    // A shared boundary character ends one occurrence and begins the next.
    EXPECT_EQ(rangesOfLooseOccurrences(QStringLiteral("aXa"), QStringLiteral("aXaXa"), true), (Ranges{{0, 3}, {2, 3}}));
    EXPECT_EQ(rangesOfLooseOccurrences(QStringLiteral("ab"), QStringLiteral("AB"), true), Ranges{});
    // With the flag false, case is ignored. The hyphen lies inside the match and is counted, so
    // the length is 3.
    EXPECT_EQ(rangesOfLooseOccurrences(QStringLiteral("ab"), QStringLiteral("A-B"), false), (Ranges{{0, 3}}));
    // A character of several scalars is passed over like a separator.
    EXPECT_EQ(rangesOfLooseOccurrences(QStringLiteral("ab"), QStringLiteral("ae\u0301b"), true), (Ranges{{0, 4}}));
    // A pattern without letters or digits matches nothing, even where the same separators stand in
    // the text. This fits the "- . -" computer name above, which removes nothing.
    EXPECT_EQ(rangesOfLooseOccurrences(QStringLiteral("--"), QStringLiteral("a--b"), true), Ranges{});
    EXPECT_EQ(rangesOfLooseOccurrences(QStringLiteral("ab"), QString(), true), Ranges{});
    // A replacement longer than what it replaces, and overlaps that leave nothing to replace.
    EXPECT_EQ(replacingLooseOccurrences(QStringLiteral("aXa"), QStringLiteral("aXaXa"), true, QStringLiteral("[gone]")),
              QStringLiteral("[gone][gone]"));
    // Only the two letters go; the apostrophe lies outside both ranges and stays.
    EXPECT_EQ(replacingLooseOccurrences(QStringLiteral("a"), QStringLiteral("a'a"), true, QString()), QStringLiteral("'"));
}

TEST(NamePreparedForSeparatorsTest, EditionWordsMatchWholeWordsOnly)
{
    // The reference outlives the pointer returned here, so it relies on one shared object staying
    // alive; the address check below confirms that a second call returns the same one.
    const auto &words = *MutuallyExclusiveLowercasedWords::freeProTrial();
    EXPECT_EQ(words.set(), (QSet<QString>{"pro", "free", "trial"}));
    EXPECT_EQ(&words, MutuallyExclusiveLowercasedWords::freeProTrial().get());
    // The result is a set, so a word that occurs twice is reported once.
    EXPECT_EQ(words.matchingWords({"app", "pro", "pro"}), QSet<QString>{"pro"});
    EXPECT_EQ(words.matchingWords({"professional"}), QSet<QString>{});
    EXPECT_EQ(words.matchingWords({}), QSet<QString>{});
    EXPECT_EQ(MutuallyExclusiveLowercasedWords({}).matchingWords({"pro"}), QSet<QString>{});
}

/// A node that is only a full name.
struct NamedNode
{
    // Optional, so that a test can build a node that has no full name.
    std::optional<QString> name;
};
// The filter's header comes before this function, so a call from it can find this overload only
// through the namespace of its argument. Keep the function in the same namespace as NamedNode.
std::optional<QString> separationFullName(const NamedNode &node)
{
    return node.name;
}

using NamedSet = std::unordered_set<std::shared_ptr<NamedNode>>;

// Nodes with equal names merge into one entry here, which is why the caller also checks the
// pointers.
QSet<QString> namesOf(const NamedSet &set)
{
    QSet<QString> names;
    for (const auto &node : set)
        names.insert(node->name.value_or(QStringLiteral("<none>")));
    return names;
}

// When the item names one edition, nodes of that edition win; failing those, nodes without an
// edition are kept, and nodes of other editions are dropped even if nothing remains. When it names
// none, nodes without an edition win, but if there are none the set is kept as it is. An item that
// names two editions, such as "Tool Pro Trial", leaves the set unchanged.
TEST(BundleTreeNodesFilterTest, KeepsTheEditionTheItemNames)
{
    struct Case
    {
        QString item;
        QStringList given;
        QStringList returned;
    };
    // Editions are whole words of the domain: "tool-pro" splits at the hyphen and counts as pro.
    // "toolpro" does not split, so it counts as having no edition and is kept only because no pro
    // node is present.
    const Case cases[] = {
        {"Tool Pro", {"com.vendor.tool", "com.vendor.tool.pro", "com.vendor.tool.free"}, {"com.vendor.tool.pro"}},
        {"Tool Pro", {"com.vendor.tool", "com.vendor.tool.free"}, {"com.vendor.tool"}},
        {"Tool Pro", {"com.vendor.tool.free", "com.vendor.tool.trial"}, {}},
        {"Tool Pro", {"com.vendor.tool", "com.vendor.tool.agent"}, {"com.vendor.tool", "com.vendor.tool.agent"}},
        {"Tool Pro", {"com.vendor.tool.pro.free", "com.vendor.tool.free"}, {"com.vendor.tool.pro.free"}},
        {"Tool", {"com.vendor.tool", "com.vendor.tool.pro"}, {"com.vendor.tool"}},
        {"Tool", {"com.vendor.tool.pro", "com.vendor.tool.free"}, {"com.vendor.tool.pro", "com.vendor.tool.free"}},
        {"Tool Pro Trial", {"com.vendor.tool", "com.vendor.tool.free"}, {"com.vendor.tool", "com.vendor.tool.free"}},
        {"Tool Pro", {}, {}},
        {"Tool Pro", {"com.vendor.tool.free"}, {}},
        {"Tool Pro", {"com.vendor.tool-pro"}, {"com.vendor.tool-pro"}},
        {"Tool Pro", {"com.vendor.toolpro", "com.vendor.tool.free"}, {"com.vendor.toolpro"}},
        {"Tool Free", {"com.vendor.tool.free"}, {"com.vendor.tool.free"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item.toStdString() + " / " + c.given.join(QLatin1Char(' ')).toStdString());
        NamedSet nodes;
        for (const QString &name : c.given)
            nodes.insert(std::make_shared<NamedNode>(NamedNode{name}));
        const auto result = BundleTreeNodesFilter::nodesWithNodes(nodes, *MutuallyExclusiveLowercasedWords::freeProTrial(),
                                                                  NamePreparedForSeparators(c.item));
        EXPECT_EQ(namesOf(result), QSet<QString>(c.returned.cbegin(), c.returned.cend()));
        // The set holds pointers, so this checks that the filter returns the very nodes it was
        // given and not copies with the same names.
        for (const auto &node : result)
            EXPECT_TRUE(nodes.contains(node));
    }
}

// A missing name is treated like a name without an edition word. For the item "Tool" the nameless
// node therefore wins over the pro node.
TEST(BundleTreeNodesFilterTest, NodeWithoutFullNameNamesNoEdition)
{
    const auto nameless = std::make_shared<NamedNode>();
    const auto pro = std::make_shared<NamedNode>(NamedNode{QStringLiteral("com.vendor.tool.pro")});
    const auto result = BundleTreeNodesFilter::nodesWithNodes(NamedSet{nameless, pro}, *MutuallyExclusiveLowercasedWords::freeProTrial(),
                                                              NamePreparedForSeparators(QStringLiteral("Tool")));
    EXPECT_EQ(result, NamedSet{nameless});
}

// Runs the first case of the table above on real nodes, where com.vendor.tool is the parent of
// com.vendor.tool.pro. The sets are compared by pointer, not by name.
TEST(BundleTreeNodesFilterTest, FiltersBundleTreeNodesByIdentity)
{
    const auto root = RootTreeNode::make(nullptr, std::make_shared<BundleTreeRules>());
    const auto tool = BundleTreeNode::GetTreeWithDomainIdentifier(DomainBundleIdentifier::make(QStringLiteral("com.vendor.tool")), root, true);
    const auto pro = BundleTreeNode::GetTreeWithDomainIdentifier(DomainBundleIdentifier::make(QStringLiteral("com.vendor.tool.pro")), root, true);
    // Ends the test before a null node could get into the set and be read by the filter.
    ASSERT_TRUE(tool && pro);
    const std::unordered_set<BundleTreeNodePtr> nodes{tool, pro};
    const auto result = BundleTreeNodesFilter::nodesWithNodes(nodes, *MutuallyExclusiveLowercasedWords::freeProTrial(),
                                                              NamePreparedForSeparators(QStringLiteral("Tool Pro")));
    EXPECT_EQ(result, std::unordered_set<BundleTreeNodePtr>{pro});
}

} // namespace
