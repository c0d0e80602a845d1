/*
 * Tests how files are matched to bundle-tree nodes, first by name and then by domain. A name test
 * puts the table words it needs in the shared tables, builds its separator through byName(),
 * registers names for nodes, and then searches. The find calls return candidates, which are
 * compared as sets of full names so that order plays no part. separateItem() goes further and
 * attaches an item to a node or leaves it alone, and attachedTo() reads the outcome back. The
 * tree, the tables and the item counter belong to the fixture, which gtest builds anew for each
 * test.
 */
#include "engine/leftovers-engine/NameSeparators.h"

#include "engine/kb/core/KnowledgeRecords.h"
#include "engine/kb/domains/DomainIdentifier.h"
#include "engine/leftovers-engine/tests/ModelTestSupport.h"

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace purgo;
using namespace purgo::test;

namespace {

class NameSeparatorsTest : public ModelFixture
{
protected:
    void SetUp() override
    {
        // The override hides the base version, so the base set-up has to be called by name.
        ModelFixture::SetUp();
        m_root = RootTreeNode::make(nullptr, std::make_shared<BundleTreeRules>());
        m_tables = std::make_shared<KBSeparators>();
    }

    // Some tests call this only for its effect and drop the result: the node stays in the tree
    // under m_root, where a separator on the same root finds it.
    BundleTreeNodePtr node(const QString &bundleId)
    {
        return BundleTreeNode::GetTreeWithDomainIdentifier(DomainBundleIdentifier::make(bundleId), m_root, true);
    }

    /// A table word: for a domain, or an exclusion word when `bundleId` is empty.
    void tableWord(const KBSeparatorPtr &table, const QString &word, const QString &bundleId = QString())
    {
        // An empty id is passed on as a null identifier, not as an identifier with empty text;
        // that null is what marks the record as an exclusion.
        table->addRecord(std::make_shared<KBSeparatorRecord>(
            bundleId.isEmpty() ? nullptr : DomainBundleIdentifier::make(bundleId), word));
    }

    // The tests add their table words before this call. The host name is fixed so that results
    // don't depend on the machine; the "Test Host Editor" case relies on the default.
    std::unique_ptr<SeparatorByName> byName(const QString &hostName = QStringLiteral("Test Host"))
    {
        auto separator = std::make_unique<SeparatorByName>(m_root, m_tables, std::make_shared<platform::FixedHostNameSource>(hostName));
        // Initialisation is done before the separator is handed out. The table's own "kbname" is
        // then found for com.kb.app although the test never registers it.
        separator->doInitContent();
        return separator;
    }

    // The file on disk and the name used for matching are kept apart: the first item is the file
    // item-1, yet it can be matched as "Acme Suite". Two items with the same name thus still have
    // different files.
    DepFileItemPtr named(const QString &name)
    {
        const DepFileItemPtr made = depItem(file(QStringLiteral("Library/Preferences/item-%1").arg(++m_items)), kPreferences);
        made->setNameUsedToSeparateItem(name);
        return made;
    }

    // A missing set and an empty set both come out empty, so an expected {} accepts either form of
    // "nothing found".
    static QSet<QString> names(const std::optional<SeparatorByName::NodeSet> &set)
    {
        QSet<QString> result;
        if (set) {
            for (const auto &n : *set)
                result.insert(n->getFullName());
        }
        return result;
    }

    static QString attachedTo(const DepFileItemPtr &item)
    {
        const auto node = std::dynamic_pointer_cast<BundleTreeNode>(item->getCurrentBundleTree());
        return node ? node->getFullName() : QStringLiteral("<none>");
    }

    // Shared by node() and the separators, so a search sees the nodes the test has made.
    RootTreeNodePtr m_root;
    KBSeparatorsPtr m_tables;
    // Raised before use, so numbering starts at item-1 in each test.
    int m_items = 0;
};

// A name is looked up unchanged and lower-cased, each form under the exclusions of its own table.
// "EDITOR" has no entry as spelt but is found as "editor", which registering "Editor" added as
// well. A hit on the unchanged spelling wins: "KBName" gives com.acme.editor alone, although
// "kbname" belongs to com.kb.app.
TEST_F(NameSeparatorsTest, FullNameHonoursTheExclusionsOfEachTable)
{
    tableWord(m_tables->originalNameSeparator(), QStringLiteral("Editor"));
    tableWord(m_tables->originalNameSeparator(), QStringLiteral("Viewer"));
    tableWord(m_tables->lowercaseNameSeparator(), QStringLiteral("viewer"));
    // Words the knowledge base gives a domain and excludes as well are loaded but never answered.
    tableWord(m_tables->originalNameSeparator(), QStringLiteral("Viewer"), QStringLiteral("com.kb.viewer"));
    tableWord(m_tables->lowercaseNameSeparator(), QStringLiteral("viewer"), QStringLiteral("com.kb.viewer"));
    tableWord(m_tables->lowercaseNameSeparator(), QStringLiteral("kbname"), QStringLiteral("com.kb.app"));
    auto separator = byName();
    const auto editor = node(QStringLiteral("com.acme.editor"));
    separator->registerRelationBetweenBundleTree(editor, QStringLiteral("Editor"));
    separator->registerRelationBetweenBundleTree(node(QStringLiteral("com.acme.viewer")), QStringLiteral("Viewer"));
    // A word the tables give to a domain of their own is not registered for another node.
    separator->registerRelationBetweenBundleTree(editor, QStringLiteral("KBName"));

    struct Case
    {
        QString name;
        QSet<QString> found;
    };
    const Case cases[] = {
        {"Editor", {"com.acme.editor"}},  // excluded unchanged, found lower-cased
        {"EDITOR", {"com.acme.editor"}},
        {"Viewer", {}},                   // excluded in both tables
        {"kbname", {"com.kb.app"}},       // the knowledge base's own entry
        {"KBName", {"com.acme.editor"}}, // registered unchanged; its lower-case form belongs to the table
        {"Unknown", {}},
        {"", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(names(separator->findTreeNodeUsingFullNameSearch(c.name)), c.found);
    }
}

// "Acme Suite" is registered for com.acme and for com.acme.editor below it, so its nodes form a
// chain. The set search answers with the top of that chain, while separateItem() attaches the item
// to the deepest node.
TEST_F(NameSeparatorsTest, TopOfASetAgainstTheDeepestOfAChain)
{
    tableWord(m_tables->nameComponentSeparator(), QStringLiteral("data"));
    auto separator = byName();
    separator->registerRelationBetweenBundleTree(node(QStringLiteral("com.acme")), QStringLiteral("Acme Suite"));
    separator->registerRelationBetweenBundleTree(node(QStringLiteral("com.acme.editor")), QStringLiteral("Acme Suite"));
    separator->registerRelationBetweenBundleTree(node(QStringLiteral("com.one.tool")), QStringLiteral("Shared Tool"));
    separator->registerRelationBetweenBundleTree(node(QStringLiteral("com.two.tool")), QStringLiteral("Shared Tool"));

    // Without separators and case, "acme-suite" and the registered "Acme Suite" are the same word,
    // "acmesuite", so this is a match of the whole name.
    EXPECT_EQ(names(separator->findTreeNodesUsingPartNameSearch(QStringLiteral("acme-suite"))), QSet<QString>{"com.acme"});

    const auto full = named(QStringLiteral("Acme Suite"));
    separator->separateItem(full, NameSeparatorType::FullName);
    EXPECT_EQ(attachedTo(full), QStringLiteral("com.acme.editor"));
    EXPECT_EQ(full->getCurrentSeparatorType(), NameSeparatorType::FullName);

    // The extra word stops a match of the whole name, so "acme" and "suite" have to decide. "data"
    // is excluded in the component table and does not count as a word that no node carries.
    const auto part = named(QStringLiteral("acme_suite data"));
    separator->separateItem(part, NameSeparatorType::PartName);
    EXPECT_EQ(attachedTo(part), QStringLiteral("com.acme.editor")) << "part-name search by components keeps the chain";

    // com.one.tool and com.two.tool carry the same name, but neither lies below the other. There
    // is no chain to follow and no deepest node to pick, so the item stays unattached for both
    // types.
    for (const int type : {NameSeparatorType::FullName, NameSeparatorType::PartName}) {
        const auto unrelated = named(QStringLiteral("Shared Tool"));
        separator->separateItem(unrelated, type);
        EXPECT_EQ(attachedTo(unrelated), QStringLiteral("<none>")) << type;
    }

    // Wrong types and items already separated are left alone.
    const auto other = named(QStringLiteral("Acme Suite"));
    // The same name was attached under FullName above, so the type alone makes the difference
    // here.
    separator->separateItem(other, NameSeparatorType::FullDomain);
    EXPECT_EQ(attachedTo(other), QStringLiteral("<none>"));
    // The item is put on a node its name does not point to. If separateItem() took it up again,
    // com.acme.editor would show in place of com.one.tool.
    other->addToBundleTreeNode(node(QStringLiteral("com.one.tool")), NameSeparatorType::PartDomain);
    separator->separateItem(other, NameSeparatorType::FullName);
    EXPECT_EQ(attachedTo(other), QStringLiteral("com.one.tool"));
}

// The search counts how many of the item's reliable components each node carries and keeps the
// nodes with the highest count. For "Photo Studio Cache", com.acme.photo carries "photo" and
// "studio" and scores two, while com.acme.sync has only "studio" and scores one. One reliable word
// that no node carries, such as "Boat", empties the result.
TEST_F(NameSeparatorsTest, PartNameCountsReliableComponents)
{
    // Three characters are enough when they are not all decimal digits; two are too few even when
    // both are letters.
    EXPECT_TRUE(SeparatorByName::isReliableComponent(QStringLiteral("x64")));
    EXPECT_TRUE(SeparatorByName::isReliableComponent(QStringLiteral("abc")));
    EXPECT_FALSE(SeparatorByName::isReliableComponent(QStringLiteral("ab")));
    // Length alone does not help: a word made up of decimal digits is unreliable in any script.
    EXPECT_FALSE(SeparatorByName::isReliableComponent(QStringLiteral("2016")));
    EXPECT_FALSE(SeparatorByName::isReliableComponent(QStringLiteral("\u0662\u0660\u0661\u0666"))); // Arabic-Indic digits
    // Superscript two, three and one have digit values, but Unicode does not class them as decimal
    // digits, so they pass.
    EXPECT_TRUE(SeparatorByName::isReliableComponent(QStringLiteral("\u00b2\u00b3\u00b9")));        // digits, not decimal

    // This is the joined form of "photo-sync" and "Photo Sync". It rules both out, although
    // "photo" and "sync" each have a node that carries them.
    tableWord(m_tables->nameComponentSeparator(), QStringLiteral("photosync"));
    tableWord(m_tables->nameComponentSeparator(), QStringLiteral("cache"));
    auto separator = byName();
    separator->registerRelationBetweenBundleTree(node(QStringLiteral("com.acme.photo")), QStringLiteral("Photo Studio 2016 ab"));
    separator->registerRelationBetweenBundleTree(node(QStringLiteral("com.acme.sync")), QStringLiteral("Sync Studio"));
    // No name is passed here, so the words come from the node's own domain. This gives "acme" a
    // carrier for the "Acme Sync" case.
    separator->registerRelationWithBundleTree(node(QStringLiteral("com.acme")));
    separator->registerRelationBetweenBundleTree(node(QStringLiteral("com.acme.editor")), QStringLiteral("Editor"));
    // Gives "host" a carrier, so that "test" is the only word in "test host editor" that no node
    // carries.
    separator->registerRelationBetweenBundleTree(node(QStringLiteral("com.acme.hosttools")), QStringLiteral("Host Tools"));

    struct Case
    {
        QString name;
        QSet<QString> found;
    };
    // "2016 ab Cache" repeats two words of a registered name and still finds nothing: "2016" is
    // all digits, "ab" is too short and "cache" is excluded, which leaves nothing to count.
    const Case cases[] = {
        {"Photo Studio Cache", {"com.acme.photo"}},        // two components beat one; the table's word is not needed
        {"Photo Studio Boat", {}},                         // a word no node carries: another product's name
        {"Acme Sync", {"com.acme.sync"}},                  // the vendor's word above, the product's on its node
        {"Photo Studio Helper", {"com.acme.photo"}},       // a service role's word is not needed
        {"2016 ab Cache", {}},                             // unreliable components never count
        {"Studio", {"com.acme.photo", "com.acme.sync"}},   // a tie keeps all
        {"photo-sync", {}},                                // the component table excludes the whole name
        {"Photo Sync", {}},
        {"Test Host Editor", {"com.acme.editor"}},         // the computer's name is taken out first
        {"test host editor", {}},                          // only a case-exact occurrence is removed, and no node carries "test"
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(names(separator->findTreeNodesUsingPartNameSearch(c.name)), c.found);
    }
}

// "media" is carried by both nodes and cannot choose between them. The executable name of the app
// attached to com.acme.studio settles it, provided the item spells it exactly so.
TEST_F(NameSeparatorsTest, ATieIsNarrowedByExecutableName)
{
    auto separator = byName();
    const auto studio = node(QStringLiteral("com.acme.studio"));
    const auto player = node(QStringLiteral("com.acme.player"));
    separator->registerRelationBetweenBundleTree(studio, QStringLiteral("Media Studio"));
    separator->registerRelationBetweenBundleTree(player, QStringLiteral("Media Player"));
    const auto app = bundleItem(bundle(QStringLiteral("Applications/MediaKit.app"), QStringLiteral("com.acme.studio")));
    // The node's app infos must be filled before the searches. The two asserts end the test here
    // if they are not, since the results below would then fail for an unrelated reason.
    app->addToBundleTreeNode(studio, SeparatorType::ExplicitDomain);
    ASSERT_FALSE(studio->getAppInfos().empty());
    ASSERT_EQ(app->getBinaryName(), QStringLiteral("MediaKit"));

    EXPECT_EQ(names(separator->findTreeNodesUsingPartNameSearch(QStringLiteral("Media MediaKit"))), QSet<QString>{"com.acme.studio"});
    // Without the executable's own spelling nothing carries "mediakit": no one's.
    EXPECT_EQ(names(separator->findTreeNodesUsingPartNameSearch(QStringLiteral("Media mediakit"))), QSet<QString>{});
    // With no second word there is nothing to narrow by, so the tie stands and both nodes are
    // returned.
    EXPECT_EQ(names(separator->findTreeNodesUsingPartNameSearch(QStringLiteral("Media"))), (QSet<QString>{"com.acme.studio", "com.acme.player"}));
}

// Both nodes are registered under the same name, so the edition can only be read from their
// domains, ".pro" against ".free". Passing null turns the edition rule off for this separator,
// which is why that step comes last.
TEST_F(NameSeparatorsTest, PartNameKeepsTheEditionTheNameNames)
{
    auto separator = byName();
    separator->registerRelationBetweenBundleTree(node(QStringLiteral("com.vendor.tool.pro")), QStringLiteral("Vendor Tool"));
    separator->registerRelationBetweenBundleTree(node(QStringLiteral("com.vendor.tool.free")), QStringLiteral("Vendor Tool"));
    EXPECT_EQ(names(separator->findTreeNodesUsingPartNameSearch(QStringLiteral("Vendor Tool Pro"))), QSet<QString>{"com.vendor.tool.pro"});
    // The whole name of both editions names neither.
    EXPECT_EQ(names(separator->findTreeNodesUsingPartNameSearch(QStringLiteral("Vendor Tool"))), QSet<QString>{});
    // Without edition words "pro" is a word like any other, and no node carries it.
    separator->setMutuallyExclusiveLowercasedWords(nullptr);
    EXPECT_EQ(names(separator->findTreeNodesUsingPartNameSearch(QStringLiteral("Vendor Tool Pro"))), QSet<QString>{});
}

// The call removes keys that are too general, but does not bar them: "com" and "tester" are back
// as soon as a later registration brings them in. Registrations whose general words should go must
// therefore come before it.
TEST_F(NameSeparatorsTest, PrepareRemovesGeneralKeysUntilRegisteredAgain)
{
    auto separator = byName();
    const auto editor = node(QStringLiteral("com.acme.editor"));
    separator->registerRelationWithBundleTree(editor);
    separator->registerRelationWithBundleTree(node(QStringLiteral("org.example"))); // level 2: "example"
    // Here "tester" is one component among three, while for net.kit it is the whole name, so the
    // word is present in both roles before it is removed.
    separator->registerRelationBetweenBundleTree(editor, QStringLiteral("Tester Com Editor"));
    separator->registerRelationBetweenBundleTree(node(QStringLiteral("net.kit")), QStringLiteral("tester"));

    // Both words answer before the call, so the empty results further down are its doing.
    EXPECT_EQ(names(separator->findTreeNodesUsingPartNameSearch(QStringLiteral("example"))), QSet<QString>{"org.example"});
    EXPECT_EQ(names(separator->findTreeNodeUsingFullNameSearch(QStringLiteral("tester"))), QSet<QString>{"net.kit"});

    separator->prepareForStartFindAllDependenciesFiles(QStringLiteral("tester"));
    // The entries are pointers to the separator's maps. The last two checks read data[3] again
    // after a new registration and rely on seeing the live map, not a snapshot.
    const auto data = separator->getInnerData();
    for (const auto *map : data)
        EXPECT_EQ(map->setOfObjectsWithSeparatorKey(QStringLiteral("tester")), nullptr);
    for (const char *general : {"com", "org", "net"})
        EXPECT_EQ(data[3]->setOfObjectsWithSeparatorKey(QString::fromLatin1(general)), nullptr) << general;
    // Shows that the map was thinned out and not simply cleared.
    EXPECT_NE(data[3]->setOfObjectsWithSeparatorKey(QStringLiteral("editor")), nullptr);
    EXPECT_EQ(names(separator->findTreeNodeUsingFullNameSearch(QStringLiteral("tester"))), QSet<QString>{});

    separator->registerRelationBetweenBundleTree(editor, QStringLiteral("Com Tester"));
    EXPECT_NE(data[3]->setOfObjectsWithSeparatorKey(QStringLiteral("com")), nullptr);
    EXPECT_NE(data[3]->setOfObjectsWithSeparatorKey(QStringLiteral("tester")), nullptr);
}

// The full-domain search needs the whole name to be a known domain, but overlooks case, hyphens
// and spaces within a level. The part-domain search accepts a known domain inside a longer name,
// yet does not join "My-Editor" into "myeditor" and so stops at com.acme.
TEST_F(NameSeparatorsTest, DomainSeparations)
{
    // com.acme is never made by itself; it exists because the levels above a new node are made
    // along with it.
    node(QStringLiteral("com.acme.myeditor"));
    node(QStringLiteral("com.acme.editor.helper"));
    node(QStringLiteral("org.other.tool"));
    SeparatorByDomain separator(m_root);

    struct Case
    {
        QString name;
        QString fullDomain;
        QString partDomain;
    };
    // A lone "com" is too general to match, and an empty level, as in "com..acme", fails both
    // searches. Where a name holds two known domains, the result is the four-level
    // com.acme.editor.helper and not the three-level org.other.tool.
    const Case cases[] = {
        {"com.acme.myeditor", "com.acme.myeditor", "com.acme.myeditor"},
        {"com.acme.My-Editor", "com.acme.myeditor", "com.acme"},
        {"com.acme.My Editor", "com.acme.myeditor", "com.acme"},
        {"com.acme.MyEditor.plist", "<none>", "com.acme.myeditor"},
        {"com.acme", "com.acme", "com.acme"},
        {"com", "<none>", "<none>"},
        {"com..acme", "<none>", "<none>"},
        {"", "<none>", "<none>"},
        {"org.other.tool+com.acme.editor.helper.log", "<none>", "com.acme.editor.helper"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const auto full = separator.findTreeNodeUsingFullDomainSearch(c.name);
        EXPECT_EQ(full ? full->getFullName() : QStringLiteral("<none>"), c.fullDomain);
        const auto part = separator.findTreeNodeUsingPartDomainSearchForItemWithName(c.name);
        EXPECT_EQ(part ? part->getFullName() : QStringLiteral("<none>"), c.partDomain);
    }

    // One item goes through three types in turn. FullDomain fails because "plist" is an extra
    // level, and FullName is not a type this separator handles, so the item is still free when
    // PartDomain takes it.
    const auto item = named(QStringLiteral("com.acme.editor.helper.plist"));
    separator.separateItem(item, NameSeparatorType::FullDomain);
    EXPECT_EQ(attachedTo(item), QStringLiteral("<none>"));
    separator.separateItem(item, NameSeparatorType::FullName);
    EXPECT_EQ(attachedTo(item), QStringLiteral("<none>"));
    separator.separateItem(item, NameSeparatorType::PartDomain);
    EXPECT_EQ(attachedTo(item), QStringLiteral("com.acme.editor.helper"));
    EXPECT_EQ(item->getCurrentSeparatorType(), NameSeparatorType::PartDomain);
}

} // namespace
