/*
 * Checks a tree with one node per path component that tells whether a path is at or below a listed
 * one, and that also lists and removes paths. A listed path ends in a marked node, while the
 * folders leading to it are plain nodes, so containsPath() can be true where
 * hasTerminatorPrefixForPath() is false. A variant of the tree also reports the paths it is asked
 * about to the shared skip list. The last test covers the cap on components and the freeing of
 * very deep trees.
 */
#include "engine/kb/domains/BundleFilePathPrefixTree.h"

#include "engine/files/SharedSkipList.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

using namespace purgo;

namespace {

// Sorts its own copy, so listings can be compared without depending on the order in which the tree
// returns them.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

TEST(PrefixTreeTest, AtOrBelowByWholeComponents)
{
    BundleFilePathPrefixTree tree;
    tree.addPath(QStringLiteral("/tmp"));
    // The trailing slash is not part of what is listed; the answers below come back without it.
    tree.addPath(QStringLiteral("/Users/me/Library/Caches/"));
    // Lies below a path that is already listed and so never becomes the answer: the walk from the
    // root stops at the first marked node.
    tree.addPath(QStringLiteral("/Users/me/Library/Caches/com.example/deep"));

    struct Row
    {
        const char *name;
        QString path;
        std::optional<QString> prefix;
    };
    // The prefix returned is put together from components, not cut out of the query:
    // "//Users//me/Library/Caches//x" gives "/Users/me/Library/Caches". Empty components are
    // skipped, but "." is taken as a name like any other.
    const Row rows[] = {
        {"listed path", QStringLiteral("/tmp"), QStringLiteral("/tmp")},
        {"below a listed path", QStringLiteral("/tmp/a/b"), QStringLiteral("/tmp")},
        {"sibling sharing a prefix", QStringLiteral("/tmpdir"), std::nullopt},
        {"sibling file", QStringLiteral("/tmp.txt"), std::nullopt},
        {"trailing slash on the query", QStringLiteral("/tmp/"), QStringLiteral("/tmp")},
        {"doubled slashes", QStringLiteral("//Users//me/Library/Caches//x"), QStringLiteral("/Users/me/Library/Caches")},
        {"folder above a listed path", QStringLiteral("/Users/me/Library"), std::nullopt},
        {"the outermost listed path wins", QStringLiteral("/Users/me/Library/Caches/com.example/deep/x"),
         QStringLiteral("/Users/me/Library/Caches")},
        {"other case", QStringLiteral("/TMP/a"), std::nullopt},
        {"root", QStringLiteral("/"), std::nullopt},
        {"empty path", QString(), std::nullopt},
        {"dot components are not resolved", QStringLiteral("/Users/me/Library/./Caches"), std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(tree.terminatorPrefixForPath(row.path), row.prefix);
        // Both queries must agree on each row, since one is the yes-or-no form of the other.
        EXPECT_EQ(tree.hasTerminatorPrefixForPath(row.path), row.prefix.has_value());
    }
}

// One accented letter and the pair of letter plus combining accent name the same folder, as file
// systems may return either form. A plain "e" remains a different name.
TEST(PrefixTreeTest, CanonicallyEquivalentNamesAreEqual)
{
    BundleFilePathPrefixTree tree;
    tree.addPath(QStringLiteral("/Users/me/Caf\u00e9")); // composed
    EXPECT_TRUE(tree.hasTerminatorPrefixForPath(QStringLiteral("/Users/me/Cafe\u0301/x"))); // decomposed
    EXPECT_FALSE(tree.hasTerminatorPrefixForPath(QStringLiteral("/Users/me/Cafe/x")));
}

TEST(PrefixTreeTest, EmptyTreeAndRootListed)
{
    BundleFilePathPrefixTree tree;
    // The root node exists even in an empty tree, so it is contained without being listed.
    EXPECT_TRUE(tree.containsPath(QStringLiteral("/")));
    EXPECT_TRUE(tree.containsPath(QString()));
    EXPECT_FALSE(tree.terminatorPrefixForPath(QStringLiteral("/a")).has_value());
    // An empty list, which is not the same as no value: the root is known but has nothing below
    // it.
    EXPECT_EQ(tree.subpathsOfPath(QStringLiteral("/")), QStringList());
    EXPECT_TRUE(tree.getAllPaths().isEmpty());

    // Listing the root covers all paths, the empty one included. Nothing can then be listed
    // separately below "/any", which is why the listing there has no value.
    tree.addPath(QStringLiteral("/"));
    EXPECT_EQ(tree.terminatorPrefixForPath(QStringLiteral("/any/path")), QStringLiteral("/"));
    EXPECT_EQ(tree.terminatorPrefixForPath(QString()), QStringLiteral("/"));
    EXPECT_FALSE(tree.subpathsOfPath(QStringLiteral("/any")).has_value());
    EXPECT_EQ(tree.getAllPaths(), QStringList{QStringLiteral("/")});
    tree.removePath(QStringLiteral("/"));
    EXPECT_TRUE(tree.hasTerminatorPrefixForPath(QStringLiteral("/x"))) << "the root stays marked";
}

// The two listings differ. subpathsForPath() returns full paths and an empty list for an unknown
// folder; subpathsOfPath() returns paths relative to the folder and no value if it is unknown,
// listed itself or below a listed path.
TEST(PrefixTreeTest, ListingsBelowAndAbove)
{
    BundleFilePathPrefixTree tree;
    tree.addPath(QStringLiteral("/a"));
    tree.addPath(QStringLiteral("/a/b"));
    tree.addPath(QStringLiteral("/x/y/z"));
    tree.addPath(QStringLiteral("/x/w"));

    EXPECT_EQ(sorted(tree.getAllPaths()), sorted({"/a", "/a/b", "/x/y/z", "/x/w"}));
    // /a/b is left out because /a above it is listed.
    EXPECT_EQ(sorted(tree.getTopLevelPaths()), sorted({"/a", "/x/y/z", "/x/w"}));
    EXPECT_EQ(tree.subpathsForPath(QStringLiteral("/a")), QStringList{QStringLiteral("/a/b")});
    EXPECT_EQ(sorted(tree.subpathsForPath(QStringLiteral("/x"))), sorted({"/x/y/z", "/x/w"}));
    EXPECT_TRUE(tree.subpathsForPath(QStringLiteral("/nowhere")).isEmpty());
    EXPECT_FALSE(tree.subpathsOfPath(QStringLiteral("/a")).has_value()) << "the path itself is listed";
    EXPECT_FALSE(tree.subpathsOfPath(QStringLiteral("/a/b/c")).has_value());
    EXPECT_FALSE(tree.subpathsOfPath(QStringLiteral("/nowhere")).has_value());
    EXPECT_EQ(sorted(tree.subpathsOfPath(QStringLiteral("/x")).value()), sorted({"y/z", "w"}));
    // "a/b" does not appear: the walk goes no deeper once it meets the listed "a".
    EXPECT_EQ(sorted(tree.subpathsOfPath(QStringLiteral("/")).value()), sorted({"a", "x/y/z", "x/w"}));
    // A folder on the way to /x/y/z has a node but no mark, so it is contained yet covers nothing.
    EXPECT_TRUE(tree.containsPath(QStringLiteral("/x/y")));
    EXPECT_FALSE(tree.hasTerminatorPrefixForPath(QStringLiteral("/x/y")));
    EXPECT_FALSE(tree.containsPath(QStringLiteral("/x/q")));
}

TEST(PrefixTreeTest, RemovalTakesTheSubtreeAndPrunesEmptyFolders)
{
    BundleFilePathPrefixTree tree;
    tree.addPath(QStringLiteral("/a/b/c"));
    // /a was never listed itself; removing it still takes away what lies below, down to an empty
    // root.
    tree.removePath(QStringLiteral("/a"));
    EXPECT_TRUE(tree.getAllPaths().isEmpty());
    EXPECT_TRUE(tree.rootNode().subnodes().isEmpty());

    tree.addPath(QStringLiteral("/x/y/z"));
    tree.addPath(QStringLiteral("/x/w"));
    // Removing z leaves y without children, so y goes too. The pruning stops at x, which still
    // leads to w.
    tree.removePath(QStringLiteral("/x/y/z"));
    EXPECT_FALSE(tree.containsPath(QStringLiteral("/x/y"))) << "the emptied folder node goes";
    EXPECT_TRUE(tree.containsPath(QStringLiteral("/x")));
    EXPECT_EQ(tree.getAllPaths(), QStringList{QStringLiteral("/x/w")});

    tree.addPath(QStringLiteral("/m"));
    tree.addPath(QStringLiteral("/m/n/o"));
    // The pruning takes n as well but stops at m, whose own mark keeps it alive without children.
    tree.removePath(QStringLiteral("/m/n/o"));
    EXPECT_TRUE(tree.hasTerminatorPrefixForPath(QStringLiteral("/m"))) << "a listed folder is not pruned";
    tree.removePath(QStringLiteral("/not/there"));
    EXPECT_EQ(sorted(tree.getAllPaths()), sorted({"/x/w", "/m"}));
}

TEST(PrefixTreeTest, UserTreeReportsEveryAskedPath)
{
    QStringList reported;
    // Treats any path as an application and notes it. The function is stored statically and refers
    // to a local list, so it must be cleared before the test ends.
    SharedSkipList::setApplicationTest([&](const QString &path) {
        reported << path;
        return true;
    });
    // The skip list is shared by the whole process; resetting it before and after keeps results
    // from leaking between tests.
    SharedSkipList::shared().reset();
    UserBundleFilePathPrefixTree tree;
    tree.addPath(QStringLiteral("/Applications/Listed.app"));
    EXPECT_FALSE(tree.hasTerminatorPrefixForPath(QStringLiteral("/Applications/Other.app")));
    EXPECT_EQ(reported, QStringList{QStringLiteral("/Applications/Other.app")}) << "reported whatever the answer";
    EXPECT_TRUE(SharedSkipList::shared().hasSkippedApps());
    EXPECT_FALSE(tree.terminatorPrefixForPath(QStringLiteral("/Applications/Third.app")).has_value());
    EXPECT_EQ(reported.size(), 1) << "only hasTerminatorPrefixForPath reports";
    SharedSkipList::setApplicationTest({});
    SharedSkipList::shared().reset();
}

// A skip-list path of 75,000 components once made a tree whose destruction overflowed the stack.
TEST(PrefixTreeTest, OverlongPathsAreIgnoredAndTreesFreeWithoutRecursion)
{
    // Repeats "/a" as often as asked, two characters per component: pathOf(3) is "/a/a/a".
    auto pathOf = [](qsizetype components) {
        QString path;
        path.reserve(components * 2);
        for (qsizetype i = 0; i < components; ++i)
            path += QStringLiteral("/a");
        return path;
    };
    const qsizetype cap = BundleFilePathPrefixTree::MaxPathComponents;
    const QString atCap = pathOf(cap);
    {
        BundleFilePathPrefixTree tree;
        tree.addPath(pathOf(75000));
        // Two components past the cap, ending in a different name.
        tree.addPath(pathOf(cap + 1) + QStringLiteral("/b"));
        // As many slashes as the cap, one component more: the first has none before it.
        tree.addPath(QStringLiteral("a") + pathOf(cap));
        EXPECT_TRUE(tree.getAllPaths().isEmpty()) << "paths past the cap are not listed";
        // An overlong path is refused as a whole; not even its first component leaves a node
        // behind.
        EXPECT_FALSE(tree.containsPath(QStringLiteral("/a")));

        // Exactly as many components as the cap is still accepted, which fixes the limit as
        // inclusive.
        tree.addPath(atCap);
        EXPECT_EQ(tree.getAllPaths(), QStringList{atCap});
        EXPECT_TRUE(tree.hasTerminatorPrefixForPath(pathOf(75000))) << "a long query walks without limit";
        EXPECT_EQ(tree.subpathsForPath(QStringLiteral("/a")).size(), 1);
        // Cuts near the top, so nearly the whole chain is freed by one removal.
        tree.removePath(QStringLiteral("/a/a"));
        EXPECT_TRUE(tree.getAllPaths().isEmpty());
    }
    // The node type itself frees any depth: a chain far deeper than the cap, built by hand and
    // freed on a 1 MiB stack.
    test::runOnStackOf(1024 * 1024, [] {
        PathPrefixTreeNode root(nullptr, QStringLiteral("/"));
        // Raw pointers are enough for walking down, because each child is owned by the subnodes of
        // its parent and root outlives the loop.
        PathPrefixTreeNode *node = &root;
        for (int i = 0; i < 300000; ++i) {
            auto child = std::make_shared<PathPrefixTreeNode>(node, QStringLiteral("a"));
            // Taken before the move; afterwards child is empty and could give neither the name nor
            // the next node.
            PathPrefixTreeNode *next = child.get();
            node->subnodes().insert(next->name(), std::move(child));
            node = next;
        }
        // Shows that the chain was really built. It is freed when root leaves this function, still
        // on the small stack, where one nested destructor call per node would not fit.
        EXPECT_EQ(node->parent()->name(), QStringLiteral("a"));
    });
    // The reporting variant has to keep to the same cap.
    UserBundleFilePathPrefixTree userTree;
    userTree.addPath(pathOf(75000));
    EXPECT_TRUE(userTree.getAllPaths().isEmpty());
}
