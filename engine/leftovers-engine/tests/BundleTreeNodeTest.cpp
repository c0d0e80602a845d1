/*
 * Drives the tree of domain nodes through the steps of a separation: nodes are made from
 * identifiers, files and applications are attached, domains are moved into others, and statistics,
 * string searches, groups and report text are read from the result. The fixture makes a fresh root
 * for each test, with a listener that records events and rules that the test can change while the
 * tree is in use. Items are attached from the item's side, so that item and node know of each
 * other. Several tests depend on order: rules are set before a node is made, and statistics are
 * recalculated before totals over sub-nodes are read.
 */
#include "engine/leftovers-engine/BundleTreeNode.h"
#include "engine/leftovers-engine/AppsGroupInfo.h"

#include "engine/leftovers-engine/tests/ModelTestSupport.h"
#include "engine/files/FileLayerServices.h"
#include "engine/files/FileItem.h"
#include "platform/PropertyList.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <thread>

#include <unistd.h>

using namespace purgo;
using namespace purgo::test;

namespace {

/// The rules a test decides by: system domains of the exclude list, the knowledge base's marks
/// (true, false or open) and the "Display System Applications" setting.
struct TreeRulesFake
{
    // Holds unique identifiers with their "bi:" prefix, matched exactly; a listed domain does not
    // cover the ones below it.
    QSet<QString> excluded;
    // A missing key means the mark is open, which differs from a stored false.
    QHash<QString, bool> knowledgeBaseMarks;
    bool displaySystem = false;

    // The callbacks hold a pointer to this fake and read its fields on each call. Changing a field
    // therefore changes the rules of trees already made, and the fake must outlive the trees that
    // use it.
    std::shared_ptr<const BundleTreeRules> rules()
    {
        auto made = std::make_shared<BundleTreeRules>();
        made->isSystemDomainIdentifier = [this](const DomainIdentifierPtr &id) {
            return id && !displaySystem && excluded.contains(id->uniqueIdentifier());
        };
        // As the shared rule judges: listed, or the knowledge base's marks down the identifier's
        // domains ("com", "com.apple", "com.apple.dock"), each unmarked one taking the one above.
        made->isActuallySystemDomainIdentifier = [this](const DomainIdentifierPtr &id) {
            if (!id)
                return false;
            if (excluded.contains(id->uniqueIdentifier()))
                return true;
            // The prefix stays on each domain, as the marks are keyed that way:
            // "bi:com.apple.dock" is read as "bi:com", "bi:com.apple" and "bi:com.apple.dock".
            const QString unique = id->uniqueIdentifier();
            bool system = false;
            // The loop has no end condition: it returns in the pass where no further full stop is
            // found and the whole identifier has been judged. An identifier without a full stop
            // takes a single pass.
            for (qsizetype end = unique.indexOf(QLatin1Char('.')); ; end = unique.indexOf(QLatin1Char('.'), end + 1)) {
                const QString domain = end < 0 ? unique : unique.left(end);
                // The verdict of the domain above is the default. With com.apple marked true and
                // com.apple.garageband false, a helper below garageband gets false, true, false,
                // false.
                system = knowledgeBaseMarks.value(domain, system);
                if (end < 0)
                    return system;
            }
        };
        made->displaysSystemApplications = [this] { return displaySystem; };
        // This rule judges one level only and leaves the walk to the tree, which passes the
        // parent's verdict in. It reads the identifier without a null test, so callers must have
        // one.
        made->knowledgeBaseSystemDomain = [this](const DomainIdentifierPtr &id, bool parentIsSystem) {
            const auto it = knowledgeBaseMarks.constFind(id->uniqueIdentifier());
            return it == knowledgeBaseMarks.constEnd() ? parentIsSystem : *it;
        };
        return made;
    }
};

// Turns tree events into strings, so a test can compare both which events came and in what order.
class RecordingTreeListener final : public BundleTreeListener
{
public:
    void onAddedSubBundleTree(const BundleTreeNodePtr &node) override { nodes.append(node->getFullName()); }
    void onAddedBundleDepItem(const BundleDepFileItemPtr &item, const BundleTreeNodePtr &tree) override
    {
        applications.append(tree->getFullName() + QStringLiteral(" <- ") + item->getBundleID());
    }
    QStringList nodes;
    QStringList applications;
};

// Finds groups by the path of the bundle. An unknown path gives null, which stands for an
// application without a group.
class GroupTreeFake final : public BundleGroupTreeLookup
{
public:
    std::shared_ptr<AppsGroupInfo> groupTreeInfoForBundleItem(const SeparatedBundleItem &item) const override
    {
        return groups.value(item.bundle()->getPath());
    }
    QHash<QString, std::shared_ptr<AppsGroupInfo>> groups;
};

/// Distinct group records (only their identity is compared).
std::shared_ptr<AppsGroupInfo> groupToken()
{
    // Two calls give records with equal identifier and name but different addresses, so comparing
    // the pointers tells them apart.
    return AppsGroupInfo::make(QStringLiteral("group"), QStringLiteral("Group"));
}

class BundleTreeTest : public ModelFixture
{
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        m_listener = std::make_shared<RecordingTreeListener>();
        // Making the root already reports its two sub-roots, so the listener must exist before it.
        m_root = RootTreeNode::make(m_listener, m_rules.rules());
    }

    BundleTreeNodePtr node(const QString &bundleId, bool create = true)
    {
        // With create set, the missing levels of the identifier are made on the way; otherwise an
        // unknown identifier gives null.
        return BundleTreeNode::GetTreeWithDomainIdentifier(DomainBundleIdentifier::make(bundleId), m_root, create);
    }
    BundleTreeNodePtr customNode(const QString &key)
    {
        return BundleTreeNode::GetTreeWithDomainIdentifier(DomainCustomIdentifier::make(key), m_root, true);
    }
    /// Attaches a new dependency file item of the path to the node.
    DepFileItemPtr attach(const BundleTreeNodePtr &target, const QString &itemPath, std::int32_t group = 8)
    {
        DepFileItemPtr made = depItem(itemPath, group);
        // Going through the item, not the node, lets the item remember its node and detach itself
        // later.
        made->addToBundleTreeNode(target, SeparatorType::KnowledgeRecord);
        return made;
    }
    BundleDepFileItemPtr attachBundle(const BundleTreeNodePtr &target, const QString &bundlePath, std::int32_t group = -1)
    {
        BundleDepFileItemPtr made = bundleItem(bundlePath, group);
        made->addToBundleTreeNode(target, SeparatorType::KnowledgeRecord);
        return made;
    }
    static QStringList sorted(QStringList list)
    {
        list.sort();
        return list;
    }

    static QStringList paths(const BundleTreeNodePtr &tree)
    {
        // The dependencies are keyed by path; sorting the keys removes the hash order from
        // comparisons.
        QStringList list = tree->getDependencies().keys();
        list.sort();
        return list;
    }

    // Members are destroyed in reverse order, so the root goes before the rules whose address its
    // callbacks hold. Moving this field below `m_root` would turn that round.
    TreeRulesFake m_rules;
    std::shared_ptr<RecordingTreeListener> m_listener;
    RootTreeNodePtr m_root;
};

} // namespace

TEST_F(BundleTreeTest, NamesLevelsAndIdentifiersOfNodes)
{
    struct Row
    {
        const char *name;
        DomainIdentifierPtr identifier;
        QString fullName;
        QString alphaNumeric;
        int level;
        QString rebuilt; // the unique identifier the node builds back
    };
    const Row rows[] = {
        {"first component", DomainBundleIdentifier::make(QStringLiteral("com")), QStringLiteral("com"), QStringLiteral("com"), 1,
         QStringLiteral("bi:com")},
        {"levels are lower-cased", DomainBundleIdentifier::make(QStringLiteral("Com.Acme.Editor")),
         QStringLiteral("com.acme.editor"), QStringLiteral("com.acme.editor"), 3, QStringLiteral("bi:com.acme.editor")},
        {"hyphen under a sub-root is kept", DomainBundleIdentifier::make(QStringLiteral("my-app")), QStringLiteral("my-app"),
         QStringLiteral("my-app"), 1, QStringLiteral("bi:my-app")},
        {"hyphen deeper is removed", DomainBundleIdentifier::make(QStringLiteral("com.acme.my-app")),
         QStringLiteral("com.acme.my-app"), QStringLiteral("com.acme.myapp"), 3, QStringLiteral("bi:com.acme.my-app")},
        {"letters and marks of other scripts stay", DomainBundleIdentifier::make(QStringLiteral("com.acme.caf\u00e9_t\u00f6\u00f6l")),
         QStringLiteral("com.acme.caf\u00e9_t\u00f6\u00f6l"), QStringLiteral("com.acme.caf\u00e9t\u00f6\u00f6l"), 3,
         QStringLiteral("bi:com.acme.caf\u00e9_t\u00f6\u00f6l")},
        {"custom identifier under the custom sub-root", DomainCustomIdentifier::make(QStringLiteral("abc123")),
         QStringLiteral("custom.c:abc123"), QStringLiteral("custom.cabc123"), 1, QStringLiteral("c:abc123")},
        {"group identifier with a dot is one level", DomainGroupIdentifier::make(QStringLiteral("suite.tools")),
         QStringLiteral("custom.g:suite.tools"), QStringLiteral("custom.gsuitetools"), 1, QStringLiteral("g:suite.tools")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one tree, so a later row reuses levels that an earlier one made, such as
        // com and com.acme.
        const BundleTreeNodePtr made = BundleTreeNode::GetTreeWithDomainIdentifier(row.identifier, m_root, true);
        ASSERT_TRUE(made);
        EXPECT_EQ(made->getFullName(), row.fullName);
        EXPECT_EQ(made->getFullNameOnlyAlphaNumeric(), row.alphaNumeric);
        EXPECT_EQ(made->getLevel(), row.level);
        const DomainIdentifierPtr rebuilt = made->buildDomainIdentifier();
        ASSERT_TRUE(rebuilt);
        EXPECT_EQ(rebuilt->uniqueIdentifier(), row.rebuilt);
        // Looking up without creation must return the same node object, not an equal one.
        EXPECT_EQ(BundleTreeNode::GetTreeWithDomainIdentifier(row.identifier, m_root, false), made) << "found again";
    }
    // The root and its two sub-roots are containers and stand for no identifier.
    EXPECT_FALSE(m_root->buildDomainIdentifier());
    EXPECT_FALSE(m_root->rootTreeWithBundleIdentifier()->buildDomainIdentifier());
    EXPECT_FALSE(m_root->rootTreeForOtherIdentifier()->buildDomainIdentifier());
    EXPECT_EQ(m_root->rootTreeForOtherIdentifier()->getFullName(), QStringLiteral("custom"));
    EXPECT_EQ(m_root->rootTreeWithBundleIdentifier()->getLevel(), 0);
    EXPECT_FALSE(node(QStringLiteral("org.nobody.app"), false)) << "look-up without creation";
    // A null identifier gives no node even when creation is allowed.
    EXPECT_FALSE(BundleTreeNode::GetTreeWithDomainIdentifier(nullptr, m_root, true));
}

TEST_F(BundleTreeTest, EventsOfNewNodesReachTheRootListenerAndForeignNodesAreRefused)
{
    // These two events come from making the root: the nameless sub-root for bundle identifiers and
    // "custom". The next check skips them with mid(2).
    EXPECT_EQ(m_listener->nodes, (QStringList{QString(), QStringLiteral("custom")}));
    const BundleTreeNodePtr acme = node(QStringLiteral("com.acme"));
    // Missing levels are reported from the top down, the parent before its child.
    EXPECT_EQ(m_listener->nodes.mid(2), (QStringList{QStringLiteral("com"), QStringLiteral("com.acme")}));

    const BundleTreeNodePtr other = node(QStringLiteral("org"));
    // A node is made with its parent and its listener, and addSubNode accepts it only when both
    // are the node it is added to. The two nodes here differ in one of them each.
    const BundleTreeNodePtr foreignParent = BundleTreeNode::make(QStringLiteral("x"), other, acme);
    const BundleTreeNodePtr foreignListener = BundleTreeNode::make(QStringLiteral("y"), acme, other);
    EXPECT_FALSE(acme->addSubNode(foreignParent)) << "created with another parent";
    EXPECT_FALSE(acme->addSubNode(foreignListener)) << "created with another listener";
    EXPECT_FALSE(acme->addSubNode(nullptr));
    // The refused nodes must not have been added in part.
    EXPECT_TRUE(acme->getSubTrees().empty());

    const BundleTreeNodePtr own = BundleTreeNode::make(QStringLiteral("Editor"), acme, acme);
    EXPECT_TRUE(acme->addSubNode(own));
    // The level is stored as "editor". getSubLevelWithName lower-cases its argument, while the
    // second lookup takes it as it is and so misses "Editor".
    EXPECT_EQ(acme->getSubLevelWithName(QStringLiteral("EDITOR")), own);
    EXPECT_EQ(acme->getSubLevelWithLowecaseName(QStringLiteral("editor")), own);
    EXPECT_FALSE(acme->getSubLevelWithLowecaseName(QStringLiteral("Editor")));
    EXPECT_TRUE(acme->isHasChildTreeNode(own.get()));
    // The question reaches through all levels below, but only downwards: a node is no child of its
    // own descendant.
    EXPECT_TRUE(node(QStringLiteral("com"))->isHasChildTreeNode(own.get()));
    EXPECT_FALSE(own->isHasChildTreeNode(acme.get()));
    EXPECT_FALSE(other->isHasChildTreeNode(own.get()));
    // The walk stops at the last component it can match, here com.acme, as "nothing" does not
    // exist. When even the first component is missing, the result is null.
    EXPECT_EQ(m_root->rootTreeWithBundleIdentifier()->getDeepestBranchWithComponents(
                  {QStringLiteral("com"), QStringLiteral("acme"), QStringLiteral("nothing")}),
              acme);
    EXPECT_FALSE(m_root->rootTreeWithBundleIdentifier()->getDeepestBranchWithComponents({QStringLiteral("net")}));

    QStringList visited;
    own->iterateNodesUpToRoot([&](const BundleTreeNodePtr &up) { visited.append(up->getFullName()); });
    // The visit starts with the node itself. The two empty names at the end are the sub-root and
    // the root.
    EXPECT_EQ(visited, (QStringList{QStringLiteral("com.acme.editor"), QStringLiteral("com.acme"), QStringLiteral("com"),
                                    QString(), QString()}));
}

TEST_F(BundleTreeTest, SystemFlagsAtInsertion)
{
    // Marks and exclusions are entered first because a node gets its system flags when it is
    // inserted.
    m_rules.knowledgeBaseMarks.insert(QStringLiteral("bi:com.apple"), true);
    m_rules.knowledgeBaseMarks.insert(QStringLiteral("bi:com.apple.garageband"), false);
    m_rules.excluded.insert(QStringLiteral("bi:com.vendor.kernel"));
    struct Row
    {
        const char *name;
        QString identifier;
        bool displaySystem;
        bool system;
        bool actuallySystem;
    };
    // "Actually system" is the system flag as it is without the setting: the knowledge base's
    // marks and their inheritance hold whether or not system applications are shown.
    const Row rows[] = {
        {"marked system by the knowledge base", QStringLiteral("com.apple"), false, true, true},
        {"below a system domain, left open", QStringLiteral("com.apple.safari"), false, true, true},
        {"marked not system below a system domain", QStringLiteral("com.apple.garageband"), false, false, false},
        {"an unmarked domain", QStringLiteral("com.example.tool"), false, false, false},
        {"the exclude list", QStringLiteral("com.vendor.kernel"), false, true, true},
        {"nothing is system while system applications are shown", QStringLiteral("org.apple"), true, false, false},
        {"actually system whatever the setting", QStringLiteral("net.vendor.kernel"), true, false, false},
        {"below a system domain while system applications are shown", QStringLiteral("com.apple.dock"), true, false, true},
        {"not system below a system domain while they are shown", QStringLiteral("com.apple.garageband.helper"), true, false, false},
    };
    // The order of the rows matters: the first one makes com.apple with the setting off, and later
    // rows inherit from it. com.apple.dock, made with the setting on, is actually system but not
    // system, although its parent carries both flags.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        m_rules.displaySystem = row.displaySystem;
        // Listing this identifier makes it actually system, while the setting keeps the plain flag
        // false. The last check of the loop adds it by name, because its row holds false.
        if (row.identifier == QLatin1String("net.vendor.kernel"))
            m_rules.excluded.insert(QStringLiteral("bi:net.vendor.kernel"));
        const BundleTreeNodePtr made = node(row.identifier);
        EXPECT_EQ(made->isSystemBundleID(), row.system);
        EXPECT_EQ(made->isActuallySystem(), row.actuallySystem || row.identifier == QLatin1String("net.vendor.kernel"));
    }
    const BundleTreeNodePtr later = node(QStringLiteral("com.example.tool"));
    // The node already exists from an earlier row and was not system; the flag can still be
    // changed after insertion.
    later->setIsSystemBundleID(true);
    EXPECT_TRUE(later->isSystemBundleID());
}

TEST_F(BundleTreeTest, AttachingApplicationsAndFiles)
{
    const QString editor = bundle(QStringLiteral("Applications/Editor.app"), QStringLiteral("com.acme.editor"));
    const QString helper = bundle(QStringLiteral("Applications/Editor.app/Contents/Library/LoginItems/Helper.app"),
                                  QStringLiteral("com.acme.editor.helper"));
    // The container of the next application has no bundle identifier, so there is no domain in
    // which to record the nested one.
    droplet(QStringLiteral("Applications/NoId.app"));
    const QString orphan = bundle(QStringLiteral("Applications/NoId.app/Contents/Helpers/Orphan.app"), QStringLiteral("com.acme.orphan"));
    const QString plugin = bundle(QStringLiteral("Library/Plug/Tool.bundle"), QStringLiteral("com.acme.tool"));
    const QString cache = folder(QStringLiteral("Library/Caches/com.acme.editor"));

    const BundleTreeNodePtr editorNode = node(QStringLiteral("com.acme.editor"));
    const BundleTreeNodePtr helperNode = node(QStringLiteral("com.acme.editor.helper"));
    const BundleTreeNodePtr orphanNode = node(QStringLiteral("com.acme.orphan"));
    const BundleTreeNodePtr toolNode = node(QStringLiteral("com.acme.tool"));

    // Attaching one application updates the node's count, its strong mark and its statistics and
    // tells the listener, with no recalculation in between.
    const BundleDepFileItemPtr app = attachBundle(editorNode, editor);
    EXPECT_EQ(editorNode->countOfApps(), 1u);
    EXPECT_TRUE(editorNode->isStrongAppReference());
    EXPECT_EQ(m_listener->applications, QStringList{QStringLiteral("com.acme.editor <- com.acme.editor")});
    ASSERT_TRUE(editorNode->currentNodeStats());
    EXPECT_EQ(editorNode->currentNodeStats()->countOfVisibleApps, 1);

    // A nested application whose container has an identifier is recorded, not stored.
    attachBundle(helperNode, helper);
    // The helper's path is left out of its own node; what remains is the identifier of the
    // application around it and a report mark naming both.
    EXPECT_TRUE(helperNode->getDependencies().isEmpty());
    EXPECT_EQ(helperNode->containsInDomains().keys(), QStringList{QStringLiteral("bi:com.acme.editor")});
    EXPECT_TRUE(helperNode->isStrongAppReference());
    ASSERT_EQ(helperNode->reportMarks().size(), 1);
    EXPECT_EQ(helperNode->reportMarks().first(),
              QStringLiteral("contains in app id=bi:com.acme.editor path=%1").arg(helper));

    // A nested application without a known container is stored but not counted.
    attachBundle(orphanNode, orphan);
    // With no identifier on the container, the nested bundle is kept as a file of its node, but it
    // does not make the node one that has an application.
    EXPECT_EQ(paths(orphanNode), QStringList{orphan});
    EXPECT_EQ(orphanNode->countOfApps(), 0u);

    // A bundle of the plug-ins group marks the plug-in statistic.
    attachBundle(toolNode, plugin, 4);
    // The statistics are brought up to date before the plug-in flag is read.
    toolNode->updateTreeStatistics();
    EXPECT_TRUE(toolNode->currentNodeStats()->hasPluginItem);

    const DepFileItemPtr cacheItem = attach(editorNode, cache);
    EXPECT_EQ(paths(editorNode), sorted({cache, editor}));
    // The same path again, and an item assigned elsewhere, are ignored.
    const DepFileItemPtr sameCache = depItem(cache, 8);
    editorNode->addDepFileItem(sameCache);
    // A second item for a stored path does not replace the first: the node still holds
    // `cacheItem`.
    EXPECT_EQ(editorNode->getDependencies().value(cache), cacheItem);

    // Detaching by the item itself.
    cacheItem->prepareForReseparate();
    EXPECT_EQ(paths(editorNode), QStringList{editor});
    app->prepareForReseparate();
    EXPECT_EQ(editorNode->countOfApps(), 0u);
    EXPECT_TRUE(editorNode->getDependencies().isEmpty());
}

TEST_F(BundleTreeTest, DomainsContainedInApplicationsMoveOrBecomeSystem)
{
    const BundleTreeNodePtr editor = node(QStringLiteral("com.acme.editor"));
    const BundleTreeNodePtr viewer = node(QStringLiteral("com.acme.viewer"));
    const BundleTreeNodePtr helper = node(QStringLiteral("com.acme.helper"));
    const BundleTreeNodePtr shared = node(QStringLiteral("com.acme.shared"));
    const BundleTreeNodePtr agent = node(QStringLiteral("com.acme.helper.agent"));
    const QString helperCache = folder(QStringLiteral("Caches/com.acme.helper"));
    const QString sharedCache = folder(QStringLiteral("Caches/com.acme.shared"));
    const QString agentLog = file(QStringLiteral("Logs/agent.log"));
    attach(helper, helperCache);
    attach(shared, sharedCache);
    attach(agent, agentLog);

    // The helper is contained in one application and the shared domain in two, and this number
    // decides what happens to their files.
    helper->addParentDomainIdentifier(editor->buildDomainIdentifier(), QStringLiteral("in editor"));
    shared->addParentDomainIdentifier(editor->buildDomainIdentifier(), QStringLiteral("in editor"));
    shared->addParentDomainIdentifier(viewer->buildDomainIdentifier(), QStringLiteral("in viewer"));
    // A null parent is ignored, so the helper still has a single container.
    helper->addParentDomainIdentifier(nullptr, QStringLiteral("ignored"));
    // There is a main identifier only while exactly one container is known; with editor and viewer
    // both recorded, the shared domain has none.
    EXPECT_EQ(helper->getMainBundleIdThatContainsThis()->uniqueIdentifier(), QStringLiteral("bi:com.acme.editor"));
    EXPECT_FALSE(shared->getMainBundleIdThatContainsThis());

    // The searcher only looks nodes up, so resolving a container never adds a level to the tree.
    const auto searcher = [this](const DomainIdentifierPtr &id) {
        return BundleTreeNode::GetTreeWithDomainIdentifier(id, m_root, false);
    };
    m_root->addDepFileItemsToMainBundleTreeWithSearcher(searcher, true);

    // The agent has no container of its own and follows its parent domain: its log goes to the
    // editor together with the helper's cache.
    EXPECT_EQ(paths(editor), sorted({agentLog, helperCache})) << "the helper's files and its sub-domain's";
    EXPECT_TRUE(helper->getDependencies().isEmpty());
    EXPECT_EQ(helper->destinationTree(), editor);
    // With two containers there is no single place to move to, so the domain becomes system and
    // keeps its files.
    EXPECT_TRUE(shared->isSystemBundleID());
    EXPECT_EQ(paths(shared), QStringList{sharedCache});
    EXPECT_TRUE(shared->reportMarks().contains(QStringLiteral("made system because contains in 2+ apps")));
    EXPECT_TRUE(helper->reportMarks().contains(QStringLiteral("move to com.acme.editor")));
}

TEST_F(BundleTreeTest, MutualContainmentEndsWithoutAnApplication)
{
    const BundleTreeNodePtr a = node(QStringLiteral("com.a.app"));
    const BundleTreeNodePtr b = node(QStringLiteral("com.b.app"));
    a->addParentDomainIdentifier(b->buildDomainIdentifier(), QStringLiteral("a in b"));
    b->addParentDomainIdentifier(a->buildDomainIdentifier(), QStringLiteral("b in a"));
    const QString aFile = file(QStringLiteral("a.plist"));
    attach(a, aFile);
    const auto searcher = [this](const DomainIdentifierPtr &id) {
        return BundleTreeNode::GetTreeWithDomainIdentifier(id, m_root, false);
    };
    // Each domain names the other as its container, so following them never reaches an application
    // that stands by itself. The search has to notice the circle and answer null from either side.
    EXPECT_FALSE(a->findMainBundleTreeUsingSearcher(searcher));
    EXPECT_FALSE(b->findMainBundleTreeUsingSearcher(searcher));
    m_root->addDepFileItemsToMainBundleTreeWithSearcher(searcher, true);
    // Without a main application the files stay where they were.
    EXPECT_EQ(paths(a), QStringList{aFile});
    // The search can be asked again: the guard is cleared after each answer.
    EXPECT_FALSE(a->findMainBundleTreeUsingSearcher(searcher));
    // A domain contained in nothing is its own main tree, so null is left for the circle above.
    EXPECT_EQ(node(QStringLiteral("com.c"))->findMainBundleTreeUsingSearcher(searcher), node(QStringLiteral("com.c")));
}

TEST_F(BundleTreeTest, TransfersMoveFilesOnceAndBundlesBecomeSupportFiles)
{
    const BundleTreeNodePtr source = node(QStringLiteral("com.acme.old"));
    const BundleTreeNodePtr child = node(QStringLiteral("com.acme.old.child"));
    const BundleTreeNodePtr target = node(QStringLiteral("com.acme.new"));
    const BundleTreeNodePtr other = node(QStringLiteral("com.acme.other"));
    const QString prefs = file(QStringLiteral("Preferences/com.acme.old.plist"));
    const QString childLog = file(QStringLiteral("Logs/child.log"));
    const QString oldApp = bundle(QStringLiteral("Applications/Old.app"), QStringLiteral("com.acme.old"));
    droplet(QStringLiteral("Applications/Host.app"));
    // Neither the host nor the nested bundle has an identifier; the nested one is therefore stored
    // in the source node, where the transfer will meet it.
    const QString nested = bundle(QStringLiteral("Applications/Host.app/Contents/Plugins/Old Helper.app"), QString());
    attach(source, prefs);
    attach(child, childLog);
    const BundleDepFileItemPtr app = attachBundle(source, oldApp);
    const BundleDepFileItemPtr nestedApp = attachBundle(source, nested);
    ASSERT_TRUE(nestedApp->isInOtherApp());
    EXPECT_EQ(paths(source), sorted({nested, oldApp, prefs})) << "the host has no identifier";

    // The application's dependency item leaves the model.
    const auto entry = FakeEntry::make(QStringLiteral("com.acme.old"));
    const AppDependencyItemPtr appItem = AppDependencyItemGenerator::GetInstance()->createWithDepItem(app);
    entry->getDependencies()->addDependencyItem(appItem, 0);
    // The model's count is read only after the main queue has been worked off, so that a queued
    // change is included in it.
    drainMainQueue();
    ASSERT_EQ(entry->getDependencies()->getTotalCountOfDependencies(), 1);

    source->transferDepFilesToBundleTree(target, true, false, QStringLiteral("bi:com.acme.new"));
    EXPECT_TRUE(source->getDependencies().isEmpty());
    // Three files arrive, the child's log among them. The bundle nested in the host is in neither
    // list: it leaves the source but does not become a file of the target.
    EXPECT_EQ(paths(target), sorted({childLog, oldApp, prefs}));
    EXPECT_EQ(app->getGroupType(), 3) << "an application moved into another domain is support data";
    EXPECT_EQ(app->getCurrentSeparatorType(), SeparatorType::ExplicitDomain);
    // As support data the moved application no longer counts as an application of the target
    // domain.
    EXPECT_EQ(target->countOfApps(), 0u);
    // No queue is drained here, so the removal from the model must be complete when the transfer
    // returns.
    EXPECT_EQ(entry->getDependencies()->getTotalCountOfDependencies(), 0);
    // The transfer covers the sub-nodes, so the child names the same destination as its parent.
    EXPECT_EQ(child->destinationTree(), target);
    ASSERT_GE(source->reportMarks().size(), 2);
    EXPECT_EQ(source->reportMarks().at(0), QStringLiteral("move to com.acme.new"));
    // Only the start is compared, because the text goes on after the opening bracket.
    EXPECT_TRUE(source->reportMarks().at(1).startsWith(QStringLiteral("Move com.acme.old to com.acme.new by bi:com.acme.new; (\n")));

    // A second transfer only notes the new destination.
    const QString late = file(QStringLiteral("Preferences/late.plist"));
    attach(source, late);
    source->transferDepFilesToBundleTree(other, false);
    // The domain was already moved once, so a file attached afterwards stays in the source and
    // does not reach the new target.
    EXPECT_EQ(paths(source), QStringList{late});
    EXPECT_TRUE(other->getDependencies().isEmpty());
    // The noted destination changes to the latest target, while the report mark keeps naming
    // com.acme.new, where the files really went.
    EXPECT_EQ(source->destinationTree(), other);
    EXPECT_EQ(source->reportMarks().last(),
              QStringLiteral("Tried to move: `com.acme.old` to `com.acme.other`, but it is already in `com.acme.new`"));
    // Asking again gives the same mark, still with com.acme.new and not with the destination noted
    // by the call before.
    source->transferDepFilesToBundleTree(other, false);
    EXPECT_EQ(source->reportMarks().last(),
              QStringLiteral("Tried to move: `com.acme.old` to `com.acme.other`, but it is already in `com.acme.new`"));
}

TEST_F(BundleTreeTest, StatisticsCountApplicationsOfEachKind)
{
    // This test of system bundles is set through a static call, so it is in place before the
    // bundle items are made and is removed again after the last one is attached.
    FileLayerServices::setSystemBundleTest([](const QString &id, const QString &) { return id.startsWith(QLatin1String("com.apple")); });
    const BundleTreeNodePtr vendor = node(QStringLiteral("com.acme"));
    const BundleTreeNodePtr visible = node(QStringLiteral("com.acme.visible"));
    const BundleTreeNodePtr skipped = node(QStringLiteral("com.acme.skipped"));
    const BundleTreeNodePtr system = node(QStringLiteral("com.apple.tool"));
    attachBundle(visible, bundle(QStringLiteral("A/Visible.app"), QStringLiteral("com.acme.visible")));
    const BundleDepFileItemPtr skip = bundleItem(bundle(QStringLiteral("A/Skipped.app"), QStringLiteral("com.acme.skipped")));
    // Both flags are set before the item is attached, so the node's statistics see a skipped
    // application from the start.
    skip->setIsVisibleByUser(false);
    skip->isInSkipList = true;
    skip->addToBundleTreeNode(skipped, SeparatorType::KnowledgeRecord);
    attachBundle(system, bundle(QStringLiteral("A/Tool.app"), QStringLiteral("com.apple.tool")));
    system->setIsSystemBundleID(true);
    FileLayerServices::setSystemBundleTest({});

    // Attaching updates a node's own statistics; this call prepares the totals that include
    // everything below a node.
    m_root->recalculateDeepCountStatistics();
    const BundleTreeNodeStatisticsPtr all = m_root->currentNodeStatsPlusSubNodes();
    ASSERT_TRUE(all);
    // Three applications are attached: Visible and Tool make the two visible ones, Skipped the
    // skipped one, and Tool counts once more as system. That gives 2 + 1 + 1 = 4.
    EXPECT_EQ(all->countOfVisibleApps, 2);
    EXPECT_EQ(all->countOfSkipApps, 1);
    EXPECT_EQ(all->countOfSystemApps, 1);
    EXPECT_EQ(all->countOfAllTypeApps(), 4) << "the system application is counted as visible too";
    EXPECT_EQ(all->countOfSystemBundleTrees, 1);
    EXPECT_EQ(all->visibleTrees->size(), 2u);
    EXPECT_EQ(all->skipTrees->size(), 1u);
    // The skipped application makes its node a strong one as well, which is why this set has three
    // nodes and the visible one two.
    EXPECT_EQ(all->strongAppTrees->size(), 3u);
    // The two questions do not overlap: the vendor node has applications only below itself, while
    // the visible node has one of its own and none below.
    EXPECT_TRUE(vendor->hasVisibleAppsInSubNodes());
    EXPECT_FALSE(vendor->hasVisibleApps());
    EXPECT_TRUE(visible->hasVisibleApps());
    EXPECT_FALSE(visible->hasVisibleAppsInSubNodes());
    EXPECT_TRUE(skipped->hasSkippedApps());

    m_root->clearStatsTreesInfo();
    // Clearing drops the sets of nodes, leaving null pointers, so code that runs later may use the
    // counts but not the sets.
    EXPECT_FALSE(m_root->currentNodeStatsPlusSubNodes()->visibleTrees);
    EXPECT_FALSE(visible->currentNodeStats()->visibleTrees);
    EXPECT_EQ(m_root->currentNodeStatsPlusSubNodes()->countOfVisibleApps, 2) << "counts stay";
}

TEST_F(BundleTreeTest, ATreeGoesWithItsOwnerWhateverItsStatisticsName)
{
    // A node with an application names itself in its own statistics, and the statistics of a
    // node with everything below name the nodes below: none of this may keep a tree alive once
    // its owner lets the root go, at any stage of a separation.
    enum class Stage { ItemsAttached, Recalculated, RecalculatedAndCleared };
    struct Row
    {
        const char *name;
        Stage stage;
    } rows[] = {
        {"items attached, own statistics only", Stage::ItemsAttached},
        {"statistics recalculated", Stage::Recalculated},
        {"statistics recalculated and their node sets dropped", Stage::RecalculatedAndCleared},
    };
    int round = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ++round;
        // Each round gets its own folder names, so bundles of an earlier round are not found again
        // on disk.
        const QString suffix = QString::number(round);
        // A separate root is used instead of the fixture's, because the test must hold the last
        // reference to it.
        RootTreeNodePtr root = RootTreeNode::make(m_listener, m_rules.rules());
        // The root is captured by reference; a copy of the pointer in the lambda would keep the
        // tree alive after the reset below.
        const auto at = [&root](const QString &bundleId) {
            return BundleTreeNode::GetTreeWithDomainIdentifier(DomainBundleIdentifier::make(bundleId), root, true);
        };
        BundleTreeNodePtr visible = at(QStringLiteral("com.acme.visible"));
        BundleTreeNodePtr strong = at(QStringLiteral("com.acme.strong"));
        const BundleDepFileItemPtr app =
            attachBundle(visible, bundle(QStringLiteral("Apps%1/Visible.app").arg(suffix), QStringLiteral("com.acme.visible")));
        const DepFileItemPtr cache = attach(visible, file(QStringLiteral("Caches/visible-%1").arg(suffix)));
        // This node has no application, only the mark, so it covers a node that enters the set of
        // strong trees in the other way.
        strong->markAsTreeWithStrongAppReference();
        strong->updateTreeStatistics();
        ASSERT_TRUE(visible->currentNodeStats());
        if (row.stage != Stage::ItemsAttached) {
            root->recalculateDeepCountStatistics();
            // The statistics pointer lives only inside this block, so it is gone before the test
            // asks whether the tree has been released.
            const BundleTreeNodeStatisticsPtr all = root->currentNodeStatsPlusSubNodes();
            ASSERT_TRUE(all);
            EXPECT_TRUE(all->visibleTrees->count(visible));
            EXPECT_TRUE(all->strongAppTrees->count(strong));
            EXPECT_EQ(all->strongAppTrees->size(), 2u) << "the node with the application is a strong one too";
        }
        if (row.stage == Stage::RecalculatedAndCleared)
            root->clearStatsTreesInfo();

        // Weak pointers watch the nodes without owning them. Every strong pointer of the test is
        // reset next, so whatever still kept a node alive would be a reference inside the tree
        // itself.
        const std::weak_ptr<RootTreeNode> rootGone = root;
        const std::weak_ptr<BundleTreeNode> visibleGone = visible;
        const std::weak_ptr<BundleTreeNode> strongGone = strong;
        visible.reset();
        strong.reset();
        root.reset();
        EXPECT_TRUE(rootGone.expired());
        EXPECT_TRUE(visibleGone.expired());
        EXPECT_TRUE(strongGone.expired());
        // The test still holds both items, so they exist after their node and must report null for
        // it.
        EXPECT_FALSE(app->getCurrentBundleTree()) << "the items outlive the tree and name no node";
        EXPECT_FALSE(cache->getCurrentBundleTree());
    }
}

TEST_F(BundleTreeTest, NodesNamedInsideAString)
{
    // The levels in between, such as com, org and org.other, are made too and can match a string
    // as well.
    for (const char *id : {"com.acme", "com.acme.editor", "com.acme.viewer", "org.other.tool", "com.acme.my-app"})
        node(QString::fromLatin1(id));
    customNode(QStringLiteral("abc"));
    struct Row
    {
        const char *name;
        std::optional<QString> string;
        QStringList expected;
    };
    // Only the deepest matches count: in "org.other.tool+com.acme" the first is at level 3 and the
    // second at level 2, so the second is dropped. "com.unknown.plist" contains just com at level
    // 1, which is not enough. "com.acme.myapp" is the form of com.acme.my-app without its hyphen.
    const Row rows[] = {
        {"the deepest of nested domains", QStringLiteral("com.acme.editor.plist"), {QStringLiteral("com.acme.editor")}},
        {"letter case does not matter", QStringLiteral("COM.Acme.Viewer.savedState"), {QStringLiteral("com.acme.viewer")}},
        {"a first-level match alone is too shallow", QStringLiteral("com.unknown.plist"), {}},
        {"two domains of the same depth", QStringLiteral("com.acme.editor-and-com.acme.viewer"),
         {QStringLiteral("com.acme.editor"), QStringLiteral("com.acme.viewer")}},
        {"the deeper of two unrelated matches", QStringLiteral("org.other.tool+com.acme"), {QStringLiteral("org.other.tool")}},
        {"the alphanumeric form", QStringLiteral("com.acme.myapp.plist"), {QStringLiteral("com.acme.my-app")}},
        {"no string", std::nullopt, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QStringList found;
        for (const BundleTreeNodePtr &match : m_root->findSubBundleTreesThatInString(row.string))
            found.append(match->getFullName());
        // The names are sorted here, so this test says nothing about the order of the matches.
        found.sort();
        EXPECT_EQ(found, row.expected);
    }
}

/// The part-domain search as plainly stated: level by level, every sub-root and every child whose
/// full name (or its alphanumeric form, where that is shorter) the lower-cased string contains, in the
/// children's own order; of a node with no such child, the deepest ones from level 2 on.
std::vector<BundleTreeNodePtr> nodesInStringOneByOne(const BundleTreeNodePtr &root, const QString &string)
{
    // Node names are stored in lower case, so only the searched string has to be converted.
    const QString lower = string.toLower();
    std::vector<BundleTreeNodePtr> deepestNodes;
    std::int32_t deepest = 0;
    // The search goes level by level from the root, and the order within a level is kept because
    // it decides the order of the result.
    std::vector<BundleTreeNodePtr> current{root};
    while (!current.empty()) {
        std::vector<BundleTreeNodePtr> next;
        for (const BundleTreeNodePtr &node : current) {
            bool anyChild = false;
            for (const BundleTreeNodePtr &child : node->getSubTrees()) {
                // An empty name has to be excluded by its own test, because contains() is true for
                // an empty string and a nameless node would match everything. The alphanumeric
                // form is tried only where it differs in length from the full name.
                const QString &full = child->getFullName();
                const QString &alpha = child->getFullNameOnlyAlphaNumeric();
                // The sub-roots (level 0, nameless) are passed by every string.
                if (child->getLevel() == 0
                    || (!full.isEmpty() && (lower.contains(full) || (alpha.size() != full.size() && lower.contains(alpha))))) {
                    next.push_back(child);
                    anyChild = true;
                }
            }
            // A node is a candidate when no child of it matched. It must also be at level 2 or
            // deeper and no shallower than the best found so far.
            if (anyChild || node->getLevel() < 2 || node->getLevel() < deepest)
                continue;
            // A deeper match discards the shallower ones collected before it; a match at the same
            // level is added beside them.
            if (node->getLevel() > deepest)
                deepestNodes.clear();
            deepestNodes.push_back(node);
            deepest = node->getLevel();
        }
        current = std::move(next);
    }
    return deepestNodes;
}

TEST_F(BundleTreeTest, NodesNamedInsideAStringAreTheOnesASearchChildByChildFinds)
{
    // Seeded trees of identifiers from few components (so that names repeat inside one another,
    // some with characters the alphanumeric form drops), searched with strings made of pieces of
    // them: the search by level names finds the same nodes in the same order.
    const QStringList components{QStringLiteral("com"), QStringLiteral("acme"), QStringLiteral("ac"), QStringLiteral("me"),
                                 QStringLiteral("my-app"), QStringLiteral("myapp"), QStringLiteral("tool_kit"), QStringLiteral("c"),
                                 QStringLiteral("org"), QStringLiteral("editor"), QStringLiteral("x.y"), QStringLiteral("Big")};
    const QStringList glue{QString(), QStringLiteral("."), QStringLiteral("-"), QStringLiteral(" "), QStringLiteral(".plist"), QStringLiteral("..")};
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        // Without a new root the nodes of earlier seeds would pile up, and a failing seed could
        // not be repeated by itself.
        m_root = RootTreeNode::make(m_listener, m_rules.rules());
        std::mt19937 random(seed);
        // The remainder turns a random number into an index, so the list must not be empty.
        const auto pick = [&random](const QStringList &list) { return list.at(qsizetype(random() % unsigned(list.size()))); };
        QStringList identifiers;
        for (int i = 0; i < 60; ++i) {
            QStringList parts;
            // The number of pieces, 1 to 4, is drawn once in the loop's initialiser. The piece
            // "x.y" holds a full stop and adds two levels, so an identifier can be deeper than its
            // number of pieces.
            for (int depth = 0, count = 1 + int(random() % 4); depth < count; ++depth)
                parts.append(pick(components));
            identifiers.append(parts.join(QLatin1Char('.')));
            (void)node(identifiers.last());
        }
        // This gives the sub-root for other identifiers a child too, so both searches have to pass
        // through it.
        customNode(QStringLiteral("acme"));
        for (int i = 0; i < 300; ++i) {
            QString string;
            // The glue may be empty, so pieces can run together: "com.acme" and "editor" give
            // "com.acmeeditor", which still contains com.acme. Names are matched anywhere in the
            // string, not at word limits.
            for (int piece = 0, count = 1 + int(random() % 4); piece < count; ++piece)
                string += (random() % 2 ? pick(identifiers) : pick(components)) + pick(glue);
            SCOPED_TRACE(string.toStdString());
            QStringList found;
            for (const BundleTreeNodePtr &match : m_root->findSubBundleTreesThatInString(string))
                found.append(match->getFullName());
            QStringList expected;
            for (const BundleTreeNodePtr &match : nodesInStringOneByOne(m_root, string))
                expected.append(match->getFullName());
            // Neither list is sorted, so a difference in order fails as well. The trace then holds
            // the seed and the string.
            ASSERT_EQ(found, expected);
        }
    }
}

TEST_F(BundleTreeTest, AnIdentifierWithAnEmptyComponentMakesNoNode)
{
    const BundleTreeNodePtr subRoot = m_root->rootTreeWithBundleIdentifier();
    // The empty component comes first, in the middle and last, and once there is nothing else but
    // empty ones.
    for (const char *id : {".com.acme", "a..b", "a.b.", "."}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(node(QString::fromLatin1(id)), nullptr);
    }
    // "a..b" begins with a valid level; it must not leave a node "a" behind when the identifier is
    // refused.
    EXPECT_TRUE(subRoot->getSubTrees().empty()) << "no level of them is made on the way";
    EXPECT_NE(node(QStringLiteral("com.acme")), nullptr);

    // A nameless node that got in all the same is no part of every name.
    const BundleTreeNodePtr nameless = BundleTreeNode::make(QString(), subRoot, subRoot);
    // The node is added directly, which gets round the refusal of identifiers with empty
    // components.
    ASSERT_TRUE(subRoot->addSubNode(nameless));
    ASSERT_NE(nameless->createSubContainerWithName(QStringLiteral("com")), nullptr);
    nameless->getSubLevelWithName(QStringLiteral("com"))->createSubContainerWithName(QStringLiteral("lockmaker"));
    // Both strings contain "com" inside a word. The node "com" made below the nameless one is at
    // level 2, deep enough to be returned, so the search must not pass through the nameless level.
    for (const char *name : {"Teal Compare 3", "Welcome Kit"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(m_root->findSubBundleTreesThatInString(QString::fromLatin1(name)).empty());
    }
    const auto found = m_root->findSubBundleTreesThatInString(QStringLiteral("com.acme.plist"));
    // The nameless branch must not hide the regular nodes beside it.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front()->getFullName(), QStringLiteral("com.acme"));
}

TEST_F(BundleTreeTest, CommonGroupOfASubtree)
{
    const BundleTreeNodePtr vendor = node(QStringLiteral("com.suite"));
    const BundleTreeNodePtr one = node(QStringLiteral("com.suite.one"));
    const BundleTreeNodePtr two = node(QStringLiteral("com.suite.two"));
    const QString onePath = bundle(QStringLiteral("Suite/One.app"), QStringLiteral("com.suite.one"));
    const QString twoPath = bundle(QStringLiteral("Suite/Two.app"), QStringLiteral("com.suite.two"));
    // The process number in the name keeps test runs that go on at the same time apart in the
    // Trash folder.
    const QString trashed = QStringLiteral("%1/Old %2.app").arg(modelTrash(), QString::number(::getpid()));
    QDir(trashed).removeRecursively();
    folder(QStringLiteral("unused"));
    QDir().mkpath(trashed + QStringLiteral("/Contents"));
    ASSERT_TRUE(platform::PropertyList::writeFile(trashed + QStringLiteral("/Contents/Info.plist"),
                                      QVariantMap{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.suite.two")}},
                                      platform::PropertyList::Format::Xml)
                    .ok());
    attachBundle(one, onePath);
    attachBundle(two, twoPath);
    const BundleDepFileItemPtr inTrash = bundleItem(trashed);
    // The second domain now has two applications, one of them in the Trash.
    inTrash->addToBundleTreeNode(two, SeparatorType::KnowledgeRecord);
    m_root->recalculateDeepCountStatistics();

    GroupTreeFake groups;
    const auto suite = groupToken();
    groups.groups.insert(onePath, suite);
    groups.groups.insert(twoPath, suite);
    // The fake knows no group for the path in the Trash. Had that application been asked, it would
    // have counted as one without a group and the result would be null.
    EXPECT_EQ(vendor->getRepresentedGroupInTree(groups), suite) << "the application in the Trash is not asked";
    // The common group is found from a higher level too, as long as the applications below it
    // agree.
    EXPECT_EQ(node(QStringLiteral("com"))->getRepresentedGroupInTree(groups), suite);

    // The new record has the same identifier and name as the first, so it is the different object
    // that breaks the agreement.
    groups.groups.insert(twoPath, groupToken());
    EXPECT_FALSE(vendor->getRepresentedGroupInTree(groups)) << "two different groups";
    groups.groups.remove(twoPath);
    EXPECT_FALSE(vendor->getRepresentedGroupInTree(groups)) << "an application without a group";
    // The node's own application is not considered, only those below it, and here there are none.
    EXPECT_FALSE(one->getRepresentedGroupInTree(groups)) << "no application below";
    QDir(trashed).removeRecursively();
}

TEST_F(BundleTreeTest, ReportBlockOfANode)
{
    // The system test answers true for every bundle while the item is made and attached, and is
    // removed before the plain files follow.
    FileLayerServices::setSystemBundleTest([](const QString &, const QString &) { return true; });
    // The exclusion comes before the node is made, because the system flag is set at insertion.
    m_rules.excluded.insert(QStringLiteral("bi:com.apple.tool"));
    const BundleTreeNodePtr tool = node(QStringLiteral("com.apple.tool"));
    tool->markAsCommonDomain();
    tool->addReportMark(QStringLiteral("first"), false);
    // This mark is added to the parent with true and is expected in the child's block, after the
    // child's own mark.
    node(QStringLiteral("com.apple"))->addReportMark(QStringLiteral("deep mark"), true);
    // The folder's name begins with a digit, which puts this path before the two files in sorted
    // order as well.
    const QString app = bundle(QStringLiteral("0apps/Tool.app"), QStringLiteral("com.apple.tool"));
    attachBundle(tool, app);
    FileLayerServices::setSystemBundleTest({});
    // The localised order puts "alpha" before "Beta", where a plain comparison would not.
    const QString b = file(QStringLiteral("Beta.plist"));
    const QString a = file(QStringLiteral("alpha.plist"));
    // Beta is attached before alpha, so the expected order cannot come from the order of
    // attaching.
    attach(tool, b);
    attach(tool, a);

    QString text;
    tool->printInfoOfTreeIntoString(text);
    // The block has the name with its flags, then the marks, then the items by path, and ends with
    // an empty line. The three paths are filled in by one arg() call, so a percent sign in a path
    // is not replaced again.
    EXPECT_EQ(text, QStringLiteral("com.apple.tool [system] [strong] [commonDomain]\n"
                                   " : first\n"
                                   " : deep mark\n"
                                   " - [b,s] %1\n"
                                   " - %2\n"
                                   " - %3\n\n")
                        .arg(app, a, b));
}

TEST_F(BundleTreeTest, ModelRemovalFromTheSeparationThreadRunsOnTheMainThread)
{
    const auto entry = FakeEntry::make(QStringLiteral("com.acme.thread"));
    const AppDependencyItemPtr item = this->item(file(QStringLiteral("thread.plist")), 10);
    entry->getDependencies()->addDependencyItem(item, 10);
    drainMainQueue();
    ASSERT_EQ(entry->getDependencies()->getTotalCountOfDependencies(), 1);

    // The worker writes this flag while the main thread reads it, so it has to be atomic.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // The flag is set only after this call returns, so the loop below ends when the removal is
        // complete.
        BundleTreeNode::syncRemoveFromModelAppDepItem(item);
        done = true;
    });
    // The main thread has to keep handling events while it waits. If it went straight to join(),
    // the removal meant for it could not run, and both threads would wait for each other.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_EQ(entry->getDependencies()->getTotalCountOfDependencies(), 0);
    // The container notes the thread it was changed on; it must be the one running this test and
    // not the worker.
    EXPECT_EQ(entry->container->removalThread, QThread::currentThread());
    // A null item is accepted and does nothing that the test could notice.
    BundleTreeNode::syncRemoveFromModelAppDepItem(nullptr);
}
