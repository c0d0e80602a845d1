/*
 * Builds small application bundles on disk, adds them to a BundleGroupTree and checks which groups
 * come out of it. Groups have two sources: a suite folder below an applications folder, identified
 * by its path, and a domain group of the knowledge base, identified by its unique identifier. The
 * tests add the items first, then call distributeApps, then read groups, members and files. The
 * last test works on GroupsTreeManager alone, which finds groups by identifier and by folder.
 */
#include "engine/leftovers-engine/BundleGroupTree.h"

#include "engine/kb/domains/DomainRecords.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/leftovers-engine/tests/ModelTestSupport.h"
#include "engine/files/FileItem.h"
#include "platform/PropertyList.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <optional>

using namespace purgo;
using namespace purgo::test;

namespace {

// Sorting makes the comparison independent of the order in which the group lists its items. The
// sort is by character code, so ".hidden" comes before "A.app" and "Read Me.rtf" before "Sub".
QStringList groupFilePaths(const AppsGroupInfo &info)
{
    QStringList paths;
    for (const AppDependencyItemPtr &item : info.filesFromFolderCombining())
        paths.append(item->getPath());
    paths.sort();
    return paths;
}

// Duplicates are kept, so a bundle that was added twice shows up in the size of the list.
QStringList memberPaths(const AppsGroupInfo &info)
{
    QStringList paths;
    for (const SeparatedBundleItemPtr &item : info.separatedBundles())
        paths.append(item->bundle()->getPath());
    paths.sort();
    return paths;
}

/// Suite folders live directly in the root's "/Applications" and in the user's Applications
/// folder, so each test starts with both emptied.
class BundleGroupTreeTest : public ModelFixture
{
protected:
    void SetUp() override
    {
        // The folders below are named from the fixture's root and home, so the base set-up comes
        // first.
        ModelFixture::SetUp();
        m_applications = modelRoot() + QStringLiteral("/Applications");
        m_userApplications = modelHome() + QStringLiteral("/Applications");
        for (const QString &folder : {m_applications, m_userApplications}) {
            QDir(folder).removeRecursively();
            // A fatal failure here keeps the test body from running on a folder that is not there.
            ASSERT_TRUE(QDir().mkpath(folder));
        }
    }

    /// An application bundle at an absolute path.
    static QString appAt(const QString &absolute, const QString &bundleId)
    {
        // The checks in this helper are EXPECTs because it returns a value, and the ASSERT macros
        // work only in functions returning void.
        EXPECT_TRUE(QDir().mkpath(absolute + QStringLiteral("/Contents/MacOS")));
        // The bundle name is the file name without its last extension: ".../Suite/A.app" is named
        // "A".
        const QVariantMap info{{QStringLiteral("CFBundleIdentifier"), bundleId},
                               {QStringLiteral("CFBundleName"), QFileInfo(absolute).completeBaseName()}};
        EXPECT_TRUE(platform::PropertyList::writeFile(absolute + QStringLiteral("/Contents/Info.plist"), info,
                                                      platform::PropertyList::Format::Xml)
                        .ok());
        return absolute;
    }

    SeparatedBundleItemPtr separatedAt(const QString &absolute, const QString &bundleId)
    {
        // The bundle on disk and the domain identifier are made from one ID, so the pair agrees
        // without a separation having run.
        const BundleDepFileItemPtr made = bundleItem(appAt(absolute, bundleId));
        return std::make_shared<const SeparatedBundleItem>(made, DomainBundleIdentifier::make(bundleId));
    }

    /// A tree whose knowledge base knows the domain groups of `m_domainGroups`.
    BundleGroupTree makeTree()
    {
        // The lookup reads `m_domainGroups` when it is called, not when the tree is made, so a
        // test can change the groups between two addItem calls. An unknown identifier gives a null
        // group. The lambda holds the fixture's pointer, so the tree must not outlive it.
        return BundleGroupTree([this](const DomainIdentifier &identifier) { return m_domainGroups.value(identifier.uniqueIdentifier()); },
                               {}, m_userApplications);
    }

    /// A knowledge-base domain group for the given member identifiers.
    KnowledgeRecordDomainGroupPtr addDomainGroup(const QString &groupBundleId, const QString &name, const std::optional<QString> &path,
                                                 const QStringList &members, const QStringList &directories = {},
                                                 const QStringList &files = {})
    {
        KBXMLDomainGroup element;
        element.domainIdentifier = DomainBundleIdentifier::make(groupBundleId);
        element.name = name;
        element.path = path;
        for (const QString &directory : directories)
            element.directoryPaths.append(directory);
        for (const QString &file : files)
            element.filePaths.append(file);
        auto group = std::make_shared<KnowledgeRecordDomainGroup>(element);
        // The group is filed under its members, not under its own identifier: with members
        // com.acme.one and com.acme.two, both keys "bi:com.acme.one" and "bi:com.acme.two" lead to
        // the same shared record.
        for (const QString &member : members)
            m_domainGroups.insert(DomainBundleIdentifier::make(member)->uniqueIdentifier(), group);
        return group;
    }

    QString m_applications;
    QString m_userApplications;
    // Maps a member's unique identifier to its domain group, and serves as the knowledge base of
    // the trees from makeTree.
    QHash<QString, KnowledgeRecordDomainGroupPtr> m_domainGroups;
};

TEST_F(BundleGroupTreeTest, CommonPathIsTheTopFolderUnderAnApplicationsFolder)
{
    const BundleGroupTree tree = makeTree();
    const QString apps = m_applications;
    const QString user = m_userApplications;
    struct Row
    {
        const char *name;
        QString bundle;
        std::optional<QString> expected;
    };
    // The first folder below the applications folder decides: ".../Suite/Tools/More/App.app" gives
    // ".../Suite". Utilities forms no group at any depth, but it is matched as a whole name, so
    // "Utilities Extra" does form one. The same goes for the applications folder itself, which
    // "ApplicationsOld" does not match.
    const Row rows[] = {
        {"directly in /Applications", apps + QStringLiteral("/App.app"), std::nullopt},
        {"directly in the user's Applications folder", user + QStringLiteral("/App.app"), std::nullopt},
        {"in Utilities", apps + QStringLiteral("/Utilities/X.app"), std::nullopt},
        {"deeper in Utilities", apps + QStringLiteral("/Utilities/Sub/X.app"), std::nullopt},
        {"in the user's Utilities", user + QStringLiteral("/Utilities/X.app"), std::nullopt},
        {"a folder that only begins like Utilities", apps + QStringLiteral("/Utilities Extra/X.app"), apps + QStringLiteral("/Utilities Extra")},
        {"a suite folder", apps + QStringLiteral("/Suite/App.app"), apps + QStringLiteral("/Suite")},
        {"deeper in a suite folder", apps + QStringLiteral("/Suite/Tools/More/App.app"), apps + QStringLiteral("/Suite")},
        {"a suite in the user's folder", user + QStringLiteral("/Suite/Deep/App.app"), user + QStringLiteral("/Suite")},
        {"a sibling folder whose name begins like Applications", modelRoot() + QStringLiteral("/ApplicationsOld/Suite/App.app"), std::nullopt},
        {"elsewhere", modelRoot() + QStringLiteral("/Library/Suite/App.app"), std::nullopt},
        {"the logical path of a tree under another root", QStringLiteral("/Applications/Suite/App.app"), std::nullopt},
        {"a doubled slash", apps + QStringLiteral("//Suite//App.app"), apps + QStringLiteral("/Suite")},
        {"no path", QString(), std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The result is optional, so "no common path" is compared as nullopt and not as an empty
        // string.
        EXPECT_EQ(tree.commonPathForBundlePath(row.bundle), row.expected);
    }
}

TEST_F(BundleGroupTreeTest, ApplicationsOfASuiteFolderFormOneGroupWithTheFolderFiles)
{
    const QString suite = m_applications + QStringLiteral("/Suite");
    const SeparatedBundleItemPtr a = separatedAt(suite + QStringLiteral("/A.app"), QStringLiteral("com.suite.a"));
    // B lies one folder deeper than A; both must still end in the group of the suite folder.
    const SeparatedBundleItemPtr b = separatedAt(suite + QStringLiteral("/Sub/B.app"), QStringLiteral("com.suite.b"));
    const SeparatedBundleItemPtr single = separatedAt(m_applications + QStringLiteral("/Single.app"), QStringLiteral("com.single"));
    writeFile(suite + QStringLiteral("/Read Me.rtf"), "x");
    writeFile(suite + QStringLiteral("/.hidden"), "x");
    writeFile(suite + QStringLiteral("/.DS_Store"), "x");

    BundleGroupTree tree = makeTree();
    tree.addItem(a);
    tree.addItem(b);
    tree.addItem(single);
    // Everything read below is the outcome of this call, so it has to follow the last addItem.
    tree.distributeApps();

    int groups = 0;
    tree.iterateOverRecordsWithBlock([&](const AppsGroupInfoPtr &) { ++groups; });
    // Single.app lies directly in the applications folder and so starts no group; only the suite
    // folder is counted.
    ASSERT_EQ(groups, 1);
    // A folder group is looked up by the path of its folder.
    const AppsGroupInfoPtr group = tree.groupTreeInfoForGroupId(suite);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->name(), QStringLiteral("Suite"));
    EXPECT_EQ(group->groupPath(), std::optional<QString>(suite));
    EXPECT_EQ(memberPaths(*group), (QStringList{a->bundle()->getPath(), b->bundle()->getPath()}));
    // The group lists the folder's top level: B.app is represented by "Sub", hidden files are
    // included and .DS_Store is left out.
    EXPECT_EQ(groupFilePaths(*group), (QStringList{suite + QStringLiteral("/.hidden"), a->bundle()->getPath(),
                                                   suite + QStringLiteral("/Read Me.rtf"), suite + QStringLiteral("/Sub")}));
    EXPECT_EQ(tree.groupTreeInfoForBundleItem(*a), group);
    EXPECT_EQ(tree.groupTreeInfoForBundleItem(*b), group);
    EXPECT_EQ(tree.groupTreeInfoForBundleItem(*single), nullptr);
    // A bundle without a group has no record in the bundle manager either.
    EXPECT_EQ(tree.bundleManager().bundleInfo(QStringLiteral("bi:com.single")), nullptr);

    // The second distribution after the service-file search adds nothing twice.
    tree.distributeApps();
    // The group object fetched before the second run is checked again, so a repeated member or
    // file would raise these numbers.
    EXPECT_EQ(memberPaths(*group).size(), 2);
    EXPECT_EQ(groupFilePaths(*group).size(), 4);
}

TEST_F(BundleGroupTreeTest, DomainGroupMembersInAndOutsideSuiteFolders)
{
    const QString support = modelHome() + QStringLiteral("/Library/Application Support/Acme");
    // The extra directory gets one file and one subfolder, because the group is expected to list
    // its entries and not the directory itself.
    writeFile(support + QStringLiteral("/state.db"), "x");
    writeFile(support + QStringLiteral("/Cache/c"), "x");
    const QString prefs = file(QStringLiteral("com.acme.shared.plist"));
    addDomainGroup(QStringLiteral("com.acme.suite"), QStringLiteral("Acme Suite"), std::nullopt,
                   {QStringLiteral("com.acme.one"), QStringLiteral("com.acme.two")}, {support}, {prefs});
    const SeparatedBundleItemPtr one = separatedAt(m_applications + QStringLiteral("/One.app"), QStringLiteral("com.acme.one"));
    const QString folder = m_applications + QStringLiteral("/Acme");
    const SeparatedBundleItemPtr two = separatedAt(folder + QStringLiteral("/Two.app"), QStringLiteral("com.acme.two"));

    BundleGroupTree tree = makeTree();
    tree.addItem(one);
    tree.addItem(two);
    tree.distributeApps();

    // Two forms of group identifier are in use here: the domain group's "bi:" identifier and the
    // folder group's path.
    const AppsGroupInfoPtr domainGroup = tree.groupTreeInfoForGroupId(QStringLiteral("bi:com.acme.suite"));
    const AppsGroupInfoPtr folderGroup = tree.groupTreeInfoForGroupId(folder);
    ASSERT_NE(domainGroup, nullptr);
    ASSERT_NE(folderGroup, nullptr);
    EXPECT_EQ(domainGroup->name(), QStringLiteral("Acme Suite"));
    EXPECT_FALSE(domainGroup->groupPath().has_value());
    // A member in a suite folder belongs to both groups and answers with the folder group.
    EXPECT_EQ(memberPaths(*domainGroup), (QStringList{folder + QStringLiteral("/Two.app"), m_applications + QStringLiteral("/One.app")}));
    EXPECT_EQ(memberPaths(*folderGroup), QStringList{folder + QStringLiteral("/Two.app")});
    EXPECT_EQ(tree.groupTreeInfoForBundleItem(*two), folderGroup);
    EXPECT_EQ(tree.groupTreeInfoForBundleItem(*one), domainGroup);
    // The folder group takes the domain group's extra folders and files.
    EXPECT_EQ(folderGroup->subDirectories(), QStringList{support});
    EXPECT_EQ(folderGroup->subFiles(), QStringList{prefs});
    // Both groups list the extra folders and files (the domain group has no folder of its
    // own); each path becomes one item, in whichever group lists it first.
    QStringList files = groupFilePaths(*domainGroup) + groupFilePaths(*folderGroup);
    files.sort();
    // The two lists are joined without removing duplicates, so an item made by both groups would
    // appear twice here. One.app is missing because it lies directly in the applications folder,
    // which is no group folder.
    EXPECT_EQ(files, (QStringList{folder + QStringLiteral("/Two.app"), support + QStringLiteral("/Cache"),
                                  support + QStringLiteral("/state.db"), prefs}));
}

TEST_F(BundleGroupTreeTest, ADomainGroupWithAFolderListsIt)
{
    const QString groupFolder = m_applications + QStringLiteral("/Acme Tools.localized");
    writeFile(groupFolder + QStringLiteral("/Guide.pdf"), "x");
    addDomainGroup(QStringLiteral("com.acme.suite"), QStringLiteral("Acme"), groupFolder, {QStringLiteral("com.acme.one")});
    // The member lies in the user's Applications folder, outside the group's own folder, so only
    // the domain group can connect the two.
    const SeparatedBundleItemPtr one = separatedAt(m_userApplications + QStringLiteral("/One.app"), QStringLiteral("com.acme.one"));

    BundleGroupTree tree = makeTree();
    tree.addItem(one);
    tree.distributeApps();

    const AppsGroupInfoPtr group = tree.groupTreeInfoForBundleItem(*one);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->uniqueIdentifier(), QStringLiteral("bi:com.acme.suite"));
    EXPECT_EQ(group->groupPath(), std::optional<QString>(groupFolder));
    // The files come from the folder named in the domain group, although no member lies in it.
    EXPECT_EQ(groupFilePaths(*group), QStringList{groupFolder + QStringLiteral("/Guide.pdf")});
    // The folder leads back to the domain group's identifier, so no separate group is keyed by the
    // path.
    EXPECT_EQ(tree.groupManager().groupIdForCommonPath(groupFolder), std::optional<QString>(QStringLiteral("bi:com.acme.suite")));
}

TEST_F(BundleGroupTreeTest, BundlesThatBelongToNoGroup)
{
    const SeparatedBundleItemPtr nested =
        separatedAt(m_applications + QStringLiteral("/Suite/Host.app/Contents/Helpers/Helper.app"), QStringLiteral("com.host.helper"));
    // By its path the helper lies below a suite folder; the parent path records that it sits
    // inside Host.app, and such a bundle starts no group.
    nested->bundle()->setParentBundlePath(m_applications + QStringLiteral("/Suite/Host.app"));
    const SeparatedBundleItemPtr elsewhere = separatedAt(modelRoot() + QStringLiteral("/Library/Tool.app"), QStringLiteral("com.tool"));

    BundleGroupTree tree = makeTree();
    tree.addItem(nested);
    tree.addItem(elsewhere);
    // A null item is accepted and leaves no trace in the counts below.
    tree.addItem(nullptr);
    tree.distributeApps();

    int groups = 0;
    tree.iterateOverRecordsWithBlock([&](const AppsGroupInfoPtr &) { ++groups; });
    EXPECT_EQ(groups, 0);
    EXPECT_TRUE(tree.bundleManager().bundlesWithGroups().empty());
    EXPECT_EQ(tree.groupTreeInfoForBundleItem(*nested), nullptr);
    EXPECT_EQ(tree.groupTreeInfoForBundleItem(*elsewhere), nullptr);
}

TEST_F(BundleGroupTreeTest, ASecondBundleOfOneDomainStartsItsRecordAfresh)
{
    addDomainGroup(QStringLiteral("com.acme.suite"), QStringLiteral("Acme"), std::nullopt, {QStringLiteral("com.acme.one")});
    const SeparatedBundleItemPtr first = separatedAt(m_applications + QStringLiteral("/One.app"), QStringLiteral("com.acme.one"));
    const SeparatedBundleItemPtr second = separatedAt(m_applications + QStringLiteral("/Suite/One.app"), QStringLiteral("com.acme.one"));

    BundleGroupTree tree = makeTree();
    tree.addItem(first);
    m_domainGroups.clear(); // the knowledge base no longer lists the domain for the second bundle
    // The second bundle has the same unique identifier, so its record takes the place of the
    // first: one binary path instead of two, and no group identifier, because the lookup now finds
    // none.
    tree.addItem(second);

    const BundleTreeInfoPtr info = tree.bundleManager().bundleInfo(QStringLiteral("bi:com.acme.one"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->pathsOfBinaries(), QStringList{second->bundle()->getPath()});
    EXPECT_FALSE(info->xmlGroupId().has_value());
    tree.distributeApps();
    // Without the record's group identifier the first bundle is left in no group.
    EXPECT_EQ(tree.groupTreeInfoForBundleItem(*first), nullptr);
    // The group made for the first bundle is still registered, but it has no members.
    EXPECT_TRUE(tree.groupTreeInfoForGroupId(QStringLiteral("bi:com.acme.suite"))->separatedBundles().empty());
}

TEST(GroupsTreeManagerTest, LaterGroupsReplaceEarlierOnesByIdentifierAndFolder)
{
    GroupsTreeManager manager;
    const AppsGroupInfoPtr first = AppsGroupInfo::make(QStringLiteral("g1"), QStringLiteral("First"));
    first->setGroupPath(QStringLiteral("/A"));
    const AppsGroupInfoPtr replacement = AppsGroupInfo::make(QStringLiteral("g1"), QStringLiteral("Replacement"));
    const AppsGroupInfoPtr sameFolder = AppsGroupInfo::make(QStringLiteral("g2"), QStringLiteral("Same folder"));
    sameFolder->setGroupPath(QStringLiteral("/A"));

    manager.addGroup(first);
    EXPECT_EQ(manager.groupIdForCommonPath(QStringLiteral("/A")), std::optional<QString>(QStringLiteral("g1")));
    // The replacement carries no folder, yet "/A" still leads to "g1": the folder index holds
    // identifiers, so it now reaches the new group object through the same identifier.
    manager.addGroup(replacement);
    EXPECT_EQ(manager.groupInfoForGroupId(QStringLiteral("g1")), replacement);
    EXPECT_EQ(manager.groupIdForCommonPath(QStringLiteral("/A")), std::optional<QString>(QStringLiteral("g1")));
    // Here the folder is the same and the identifier differs, so "/A" moves over to "g2" while
    // "g1" remains registered.
    manager.addGroup(sameFolder);
    EXPECT_EQ(manager.groupIdForCommonPath(QStringLiteral("/A")), std::optional<QString>(QStringLiteral("g2")));
    EXPECT_EQ(manager.groupInfoForGroupId(QStringLiteral("missing")), nullptr);
    EXPECT_FALSE(manager.groupIdForCommonPath(QStringLiteral("/B")).has_value());
    int count = 0;
    manager.iterateGroups([&](const AppsGroupInfoPtr &) { ++count; });
    // Three groups were added, but two share "g1", so two remain.
    EXPECT_EQ(count, 2);
}

} // namespace
