/*
 * Builds small file trees through the walker fixture, wraps their file items as DepFileItem or
 * BundleDepFileItem, and checks what those answer about names, tree nodes, containers, bundles and
 * paths. Several tests change or delete the files afterwards to tell answers read from the disk
 * apart from answers kept earlier. Hooks set on FileLayerServices outlive a single item, so the
 * main fixture clears them after each test; the extensions list factory and the kept folder
 * listings are cleared by the tests that use them. The last part covers foot prints, which tell
 * from a file reference whether a file stayed, moved or was removed.
 */
#include "engine/files/BundleDepFileItem.h"
#include "engine/files/DepFileItem.h"
#include "engine/files/FileItemData.h"
#include "engine/files/FileLayerServices.h"
#include "engine/files/internal/KeptFolders.h"
#include "engine/files/tests/WalkerTestSupport.h"

#include <algorithm>
#include <random>
#include <thread>

#include <QtCore/QFile>

using namespace purgo;

namespace {

// A tree node that records the items and report marks it is given, so that a test can see both
// sides of an assignment: what the item says its node is, and which node really holds it.
class FakeNode final : public DepFileItemTreeNode
{
public:
    explicit FakeNode(std::shared_ptr<FakeNode> parent = nullptr) : m_parent(std::move(parent)) {}
    void addDepFileItem(const DepFileItemPtr &item) override { items.push_back(item); }
    void removeDepFileItem(const DepFileItemPtr &item) override
    {
        // Erases every entry equal to the item, and does nothing when the item is not held.
        items.erase(std::remove(items.begin(), items.end(), item), items.end());
    }
    // Climbs from the given node through its parents and answers true when this node is one of
    // them. A node is not its own child: with childNode made under parentNode, parentNode answers
    // true for childNode and false for itself.
    bool isHasChildTreeNode(const DepFileItemTreeNode *node) const override
    {
        // A null node, or one of another class, makes the cast yield null, so the loop is skipped
        // and the answer is false.
        for (auto *n = dynamic_cast<const FakeNode *>(node); n; n = n->m_parent.get())
            if (n->m_parent.get() == this)
                return true;
        return false;
    }
    void addReportMark(const QString &mark, bool deep) override
    {
        marks.append(mark);
        // Marks sent by the items in these tests concern a single node; a deep mark fails the test
        // that caused it.
        EXPECT_FALSE(deep);
    }
    std::vector<DepFileItemPtr> items;
    QStringList marks;

private:
    std::shared_ptr<FakeNode> m_parent;
};

// A knowledge record with fixed answers. Its type 8 differs from the group type 3 the items start
// with, so that applying it shows.
class Record final : public DepFileItemRecord
{
public:
    std::int32_t dependecyType() const override { return 8; }
    bool hideInRemains() const override { return true; }
};

class DepFileItemTest : public purgo::test::WalkerFixture
{
protected:
    // Empties the hooks before the fixture's own teardown; a hook left in place would go on
    // answering in the next test.
    void TearDown() override
    {
        FileLayerServices::setBundleIdentifierNormaliser({});
        FileLayerServices::setAdditionalScanLocationTest({});
        FileLayerServices::setSystemBundleTest({});
        FileLayerServices::setSandboxTest({});
        WalkerFixture::TearDown();
    }
    // Takes a path relative to the fixture's root; an absolute path has to be cut down first, as
    // the container test does.
    FileItemPtr item(const QString &relative) { return FileItem::createTreeForPath(path(relative), 0, nullptr); }
};

TEST_F(DepFileItemTest, SeparationNames)
{
    struct Row
    {
        const char *relative;
        bool folder;
        const char *expected;
    };
    // A file loses a leading dot and its last extension, a folder loses the dot but keeps the
    // extension. So ".Store.db" gives "Store" and "a.b.c" gives "a.b", while the folder
    // "Foo.bundle" keeps its whole name. In ".x" the dot counts as the leading one, not as the
    // start of an extension, so the name does not end up empty.
    for (const Row &row : {Row{"lib/Foo.plist", false, "Foo"}, Row{"lib/Foo.bundle", true, "Foo.bundle"},
                           Row{"lib/.hidden", false, "hidden"}, Row{"lib/.Store.db", false, "Store"},
                           Row{"lib/a.b.c", false, "a.b"}, Row{"lib/.x", false, "x"}, Row{"lib/z", false, "z"},
                           Row{"lib/.dir", true, "dir"}}) {
        SCOPED_TRACE(row.relative);
        const QString relative = QString::fromUtf8(row.relative);
        // The entry has to be on disk before item() is called, since file or folder decides the
        // name. The casts drop the results of the two helpers, which are not needed here.
        row.folder ? (void)folder(relative) : (void)file(relative);
        const DepFileItemPtr dep = DepFileItem::make(item(relative), 3);
        EXPECT_EQ(dep->getNameUsedToSeparateItem(), QString::fromUtf8(row.expected));
        EXPECT_EQ(dep->getGroupType(), 3);
        EXPECT_EQ(dep->getCurrentSeparatorType(), 0);
    }
    // An item without a file item is allowed and answers with empty strings.
    EXPECT_EQ(DepFileItem::make(nullptr, 3)->getNameUsedToSeparateItem(), QString());
    EXPECT_EQ(DepFileItem::make(nullptr, 3)->getPath(), QString());
}

// Follows one file item through a series of assignments, each of which depends on the node and
// separator type the previous one left, so the steps cannot be reordered freely.
TEST_F(DepFileItemTest, AssignmentsRiseUnlessForcedAndStayBelowTheParentsNode)
{
    file(QStringLiteral("lib/Folder/file.txt"));
    const FileItemPtr tree = FileItem::createTreeForPath(path(QStringLiteral("lib")), nullptr);
    const DepFileItemPtr folderItem = DepFileItem::make(tree->getChildrenWithName(QStringLiteral("Folder")), 3);
    const DepFileItemPtr fileItem = DepFileItem::make(
        tree->getChildrenWithName(QStringLiteral("Folder"))->getChildrenWithName(QStringLiteral("file.txt")), 3);

    auto parentNode = std::make_shared<FakeNode>();
    auto childNode = std::make_shared<FakeNode>(parentNode);
    auto otherNode = std::make_shared<FakeNode>();

    fileItem->addToBundleTreeNode(otherNode, 2);
    EXPECT_EQ(fileItem->getCurrentBundleTree(), otherNode);
    fileItem->addToBundleTreeNode(childNode, 2);
    EXPECT_EQ(fileItem->getCurrentBundleTree(), otherNode) << "an equal type is ignored";
    // Type 1 is lower than the current 2, so without the force flag this call would be ignored.
    // The move also has to take the item out of its old node, which the next checks look at.
    fileItem->addToBundleTreeNode(childNode, 1, true);
    EXPECT_EQ(fileItem->getCurrentBundleTree(), childNode) << "forced";
    EXPECT_TRUE(otherNode->items.empty());
    EXPECT_EQ(childNode->items.size(), 1u);

    // From here on the file has a parent item that sits on parentNode, and that limits where it
    // may go: childNode lies below parentNode, otherNode does not.
    folderItem->addToBundleTreeNode(parentNode, 3);
    fileItem->setParentDepFileItem(folderItem);
    // The type would rise from 1 to 6, so it is the place of otherNode, not the rank, that gets
    // this call refused.
    fileItem->addToBundleTreeNode(otherNode, SeparatorType::ExplicitDomain);
    EXPECT_EQ(fileItem->getCurrentBundleTree(), childNode) << "type 6 must stay below the parent's node";
    fileItem->addToBundleTreeNode(otherNode, SeparatorType::KnowledgeRecord);
    EXPECT_EQ(fileItem->getCurrentBundleTree(), otherNode) << "a record may place it anywhere";
    // An unforced call replaces the record's assignment, so KnowledgeRecord ranks below
    // ExplicitDomain, and childNode satisfies the rule about the parent's node.
    fileItem->addToBundleTreeNode(childNode, SeparatorType::ExplicitDomain);
    EXPECT_EQ(fileItem->getCurrentBundleTree(), childNode);
    EXPECT_EQ(fileItem->getCurrentSeparatorType(), 6);

    // The mark goes to the node the item is assigned to at this moment, so it is found on
    // childNode and carries the item's full path.
    fileItem->addReportMarkThatWasRemovedDueToParentFolder(QStringLiteral("/x/Folder"));
    EXPECT_EQ(childNode->marks, QStringList{QStringLiteral("file at path %1 was removed due to parent folder: /x/Folder")
                                                .arg(fileItem->getPath())});

    // A copy shares the file item and the parent but starts without an assignment, so it can be
    // separated on its own.
    const DepFileItemPtr copy = fileItem->createCopyOfDepFileItem();
    EXPECT_EQ(copy->getFileItem(), fileItem->getFileItem());
    EXPECT_EQ(copy->getParentDepFileItem(), folderItem);
    EXPECT_FALSE(copy->isSeparated());

    // Undoes the separation completely: the parent is dropped, the type returns to 0 and the node
    // no longer lists the item.
    fileItem->prepareForReseparate();
    EXPECT_FALSE(fileItem->isSeparated());
    EXPECT_FALSE(fileItem->getParentDepFileItem());
    EXPECT_EQ(fileItem->getCurrentSeparatorType(), 0);
    EXPECT_TRUE(childNode->items.empty());

    Record record;
    fileItem->applyKnowledgeRecord(&record);
    // A null record changes nothing: the group type 8 and the hidden state set by the record
    // before it are still there.
    fileItem->applyKnowledgeRecord(nullptr);
    EXPECT_EQ(fileItem->getGroupType(), 8);
    EXPECT_TRUE(fileItem->hideInRemains());
    fileItem->addToBundleTreeNode(childNode, 4);
    // Unlike prepareForReseparate, this resets the type and leaves the item on its node. With the
    // type back at 0, a later assignment of a low type can win again.
    fileItem->clearSeparatorTypeAndChangeGroupType(9);
    EXPECT_EQ(fileItem->getGroupType(), 9);
    EXPECT_EQ(fileItem->getCurrentSeparatorType(), 0);
    EXPECT_EQ(fileItem->getCurrentBundleTree(), childNode);
}

TEST_F(DepFileItemTest, PathSurvivesTheTree)
{
    file(QStringLiteral("lib/Caches/com.acme.notes/cache.db"));
    FileItemPtr tree = FileItem::createTreeForPath(path(QStringLiteral("lib")), nullptr);
    const FileItemPtr folderItem = tree->getChildrenWithName(QStringLiteral("Caches"))->getChildrenWithName(QStringLiteral("com.acme.notes"));
    const DepFileItemPtr dep = DepFileItem::make(folderItem, 8);
    // Lets go of the root while an item deep in the tree is still held. The paths checked below
    // contain the folders above that item, so they must not depend on the test keeping the root.
    tree.reset();
    EXPECT_EQ(dep->getPath(), path(QStringLiteral("lib/Caches/com.acme.notes")));
    EXPECT_EQ(folderItem->getChildrenWithName(QStringLiteral("cache.db"))->buildFullPath(),
              path(QStringLiteral("lib/Caches/com.acme.notes/cache.db")));
}

TEST_F(DepFileItemTest, ExistenceCountsDanglingLinks)
{
    // The link's target is not created, so a check that follows links would report the item as
    // missing.
    link(QStringLiteral("lib/dangling"), path(QStringLiteral("nowhere")));
    const DepFileItemPtr dep = DepFileItem::make(item(QStringLiteral("lib/dangling")), 3);
    EXPECT_TRUE(dep->isExist());
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("lib/dangling"))));
    // The item was not prepared for separation, so the second question sees the removal.
    EXPECT_FALSE(dep->isExist());
}

TEST_F(DepFileItemTest, ContainerMetadataNamesTheAssociatedBundle)
{
    // Makes a container folder with a binary metadata file holding the given identifier, and
    // returns a new item for it. The identifier is a QVariant so that a value that is not text can
    // be written too. Calling it again with the same name overwrites the metadata.
    const auto container = [&](const QString &name, const QVariant &identifier) {
        folder(QStringLiteral("Containers/") + name);
        QVariantMap metadata{{QStringLiteral("MCMMetadataIdentifier"), identifier}};
        EXPECT_TRUE(platform::PropertyList::writeFile(
                        path(QStringLiteral("Containers/") + name + QStringLiteral("/.com.apple.containermanagerd.metadata.plist")),
                        metadata, platform::PropertyList::Format::Binary)
                        .ok());
        return DepFileItem::make(item(QStringLiteral("Containers/") + name), 9);
    };
    // Cuts the six characters of "group.", so "group.com.acme.shared" becomes "com.acme.shared";
    // other identifiers pass through unchanged.
    FileLayerServices::setBundleIdentifierNormaliser([](const QString &id) {
        return id.startsWith(QLatin1String("group.")) ? id.mid(6) : id;
    });

    EXPECT_EQ(container(QStringLiteral("0F1E2D3C"), QStringLiteral("com.acme.notes"))->assosiatedBundleIdentifier(),
              QStringLiteral("com.acme.notes"));
    EXPECT_EQ(container(QStringLiteral("group.x"), QStringLiteral("group.com.acme.shared"))->assosiatedBundleIdentifier(),
              QStringLiteral("com.acme.shared"));
    // An identifier equal to the folder's own name adds nothing, so there is no associated bundle.
    EXPECT_FALSE(container(QStringLiteral("com.acme.same"), QStringLiteral("com.acme.same"))->assosiatedBundleIdentifier());
    // The metadata holds a number instead of a string, which counts as no identifier and is not
    // turned into the text "42".
    EXPECT_FALSE(container(QStringLiteral("numbered"), 42)->assosiatedBundleIdentifier());
    // A container without a metadata file. folder() returns an absolute path, so the root and the
    // slash after it are cut off to get the relative path item() expects.
    EXPECT_FALSE(DepFileItem::make(item(folder(QStringLiteral("Containers/plain")).mid(m_root.size() + 1)), 9)
                     ->assosiatedBundleIdentifier());

    // Worked out once: a later change of the file is not seen.
    const DepFileItemPtr cached = container(QStringLiteral("later"), QStringLiteral("com.acme.first"));
    EXPECT_EQ(cached->assosiatedBundleIdentifier(), QStringLiteral("com.acme.first"));
    container(QStringLiteral("later"), QStringLiteral("com.acme.second"));
    EXPECT_EQ(cached->assosiatedBundleIdentifier(), QStringLiteral("com.acme.first"));
}

TEST_F(DepFileItemTest, GroupTypeByFileName)
{
    folder(QStringLiteral("Applications/Real.app"));
    struct Row
    {
        QString path;
        std::int32_t expected;
    };
    // The extension is compared without regard to case, and -1 means that the name gives no group
    // type. An application must also exist: Real.app was created above and gives 0, Missing.app
    // gives -1. The pane and kext rows name paths that were not created and still get their type.
    // "mykext" gives 2 without a full stop, so for kext the end of the name is enough.
    for (const Row &row : {Row{path(QStringLiteral("Applications/Real.app")), 0}, Row{QStringLiteral("/x/X.PREFPANE"), 1},
                           Row{QStringLiteral("/x/X.prefPane"), 1}, Row{QStringLiteral("/x/X.kext"), 2},
                           Row{QStringLiteral("/x/mykext"), 2}, Row{QStringLiteral("/x/X.plugin"), -1},
                           Row{QStringLiteral("/x/Missing.app"), -1}}) {
        SCOPED_TRACE(row.path.toStdString());
        EXPECT_EQ(BundleDepFileItem::GroupTypeByFileName(row.path), row.expected);
    }
    EXPECT_TRUE(BundleDepFileItem::IsAppInfoDepGroup(2));
    EXPECT_FALSE(BundleDepFileItem::IsAppInfoDepGroup(3));
    EXPECT_FALSE(BundleDepFileItem::IsAppInfoDepGroup(-1));
}

// Guards against dropping an extension twice: "Tool 2.5.app" must become "Tool 2.5", and a second
// pass over that result would take ".5" for an extension and leave "Tool 2".
TEST(BundleDisplayNameTest, ExtensionIsDroppedOnlyWhenItIsThePathsOwn)
{
    struct Row
    {
        const char *path;
        const char *name;
    };
    const Row rows[] = {
        {"/Applications/Mail.app", "Mail"},                // the extension is hidden and dropped alike
        {"/Applications/Tool 2.5.app", "Tool 2.5"},        // "5" is part of the name, not an extension
        {"/Users/ann/Documents/doc.pdf", "doc"},           // a shown extension that is the path's own
        {"/Users/ann/Documents/README", "README"},         // no extension at all
        {"/Users/ann/Downloads/Tool 2.5.dmg", "Tool 2.5"}, // only the last extension goes
    };
    for (const Row &row : rows)
        EXPECT_EQ(BundleDepFileItem::displayNameWithoutExtensionsAtPath(QString::fromUtf8(row.path)),
                  QString::fromUtf8(row.name))
            << row.path;
}

TEST_F(DepFileItemTest, BundleItemReadsItsInfo)
{
    // The version is stored as a number on purpose; it is expected back as the text "3" below.
    const QString appPath = app(QStringLiteral("Applications/Note Taker.app"),
                                {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.acme.NoteTaker")},
                                 {QStringLiteral("CFBundleName"), QStringLiteral("Notes")},
                                 {QStringLiteral("CFBundleExecutable"), QStringLiteral("notetaker")},
                                 {QStringLiteral("CFBundleShortVersionString"), 3}});
    FileLayerServices::setSystemBundleTest([](const QString &id, const QString &) { return id == QLatin1String("com.acme.NoteTaker"); });
    // With -1 the group type is worked out from the file name, and ".app" gives the 0 checked
    // below.
    const BundleDepFileItemPtr bundle =
        BundleDepFileItem::CreateFromFileItem(item(QStringLiteral("Applications/Note Taker.app")), -1);
    ASSERT_TRUE(bundle);
    EXPECT_TRUE(bundle->isBundleDepItem());
    EXPECT_EQ(bundle->getGroupType(), 0);
    EXPECT_EQ(bundle->getPath(), appPath);
    EXPECT_EQ(bundle->getBundleID(), QStringLiteral("com.acme.NoteTaker"));
    // For an application the name comes from the file name, so the CFBundleName "Notes" is not
    // used here.
    EXPECT_EQ(bundle->getDisplayName(), QStringLiteral("Note Taker"));
    EXPECT_EQ(bundle->getBinaryName(), QStringLiteral("notetaker"));
    EXPECT_EQ(bundle->getVersion(), QStringLiteral("3"));
    EXPECT_TRUE(bundle->isSystem());
    EXPECT_TRUE(bundle->isVisibleByUser());
    EXPECT_FALSE(bundle->isInOtherApp());
    EXPECT_TRUE(bundle->getBundle());
    EXPECT_EQ(bundle->getIconPath(), appPath);
    // Converting an item that already is a bundle item returns that same object, not a second one.
    EXPECT_EQ(BundleDepFileItem::ConvertFromDepFileItem(bundle), bundle);

    // A helper inside another application; a pane's name comes from CFBundleName, and without
    // executable the fallback name.
    app(QStringLiteral("Applications/Note Taker.app/Contents/Library/LoginItems/Helper.app"),
        {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.acme.helper")}});
    // The helper starts as a plain item with group type 3 and is converted, the other way to a
    // bundle item besides CreateFromFileItem.
    const BundleDepFileItemPtr helper = BundleDepFileItem::ConvertFromDepFileItem(
        DepFileItem::make(item(QStringLiteral("Applications/Note Taker.app/Contents/Library/LoginItems/Helper.app")), 3));
    ASSERT_TRUE(helper);
    EXPECT_EQ(helper->parentAppPath(), appPath);
    EXPECT_EQ(helper->getBinaryName(), QStringLiteral("Helper"));
    EXPECT_TRUE(helper->getVersion().isEmpty());

    app(QStringLiteral("Library/PreferencePanes/Sync.prefPane"),
        {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.acme.sync")},
         {QStringLiteral("CFBundleName"), QStringLiteral("Sync Pane")}});
    const BundleDepFileItemPtr pane =
        BundleDepFileItem::CreateFromFileItem(item(QStringLiteral("Library/PreferencePanes/Sync.prefPane")), -1);
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->getGroupType(), 1);
    // CFBundleName wins for a pane: the file name alone would have given "Sync".
    EXPECT_EQ(pane->getDisplayName(), QStringLiteral("Sync Pane"));

    // Document-type items come from the installed factory, with the bundle's facts.
    EXPECT_TRUE(bundle->createExtansionsList().isEmpty()) << "no factory installed";
    QStringList seen;
    // The factory is shared by all bundle items and captures the local list by reference, so it
    // must be taken out again before this test returns.
    BundleDepFileItem::setExtensionsListFactory(
        [&seen](const platform::BundlePtr &made, const QVariantMap &info, const QString &bundleID, const QString &appName) {
            seen << (made ? made->bundlePath() : QString()) << info.value(QStringLiteral("CFBundleName")).toString() << bundleID
                 << appName;
            // One null entry is enough, because the test looks at the number of items and at the
            // arguments, not at the items themselves.
            return QList<std::shared_ptr<DefaultApplicationItem>>{nullptr};
        });
    EXPECT_EQ(bundle->createExtansionsList().size(), 1);
    BundleDepFileItem::setExtensionsListFactory(nullptr);
    EXPECT_EQ(seen, QStringList({appPath, QStringLiteral("Notes"), QStringLiteral("com.acme.NoteTaker"), bundle->getDisplayName()}));

    // Not a bundle, or no group type: nothing.
    file(QStringLiteral("lib/plain.txt"));
    EXPECT_FALSE(BundleDepFileItem::CreateFromFileItem(item(QStringLiteral("lib/plain.txt")), 3));
    app(QStringLiteral("lib/Thing.bundle"), {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.acme.thing")}});
    // This one is a valid bundle, but its name gives no group type and -1 supplies none either.
    // The layout test below passes 3 for the same kind of folder and gets an item.
    EXPECT_FALSE(BundleDepFileItem::CreateFromFileItem(item(QStringLiteral("lib/Thing.bundle")), -1));
    EXPECT_FALSE(BundleDepFileItem::CreateFromFileItem(nullptr, 0));
}

// Prepares a helper application and a log file on another thread, then changes the disk beneath
// both, so that each later answer shows whether it was read ahead or read now.
TEST_F(DepFileItemTest, AnItemPreparedForTheSeparationAnswersWithWhatWasReadAheadOnce)
{
    // Read ahead on another thread (as a search rule's walk does), the bundle and the dates are
    // what the item had then: the conversion hands the bundle read ahead out once, and the next
    // conversion reads the disk as it is now.
    const QString helperPath = app(QStringLiteral("Applications/Host.app/Contents/Library/LoginItems/Helper.app"),
                                   {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.acme.helper")}});
    const DepFileItemPtr helper = DepFileItem::make(item(QStringLiteral("Applications/Host.app/Contents/Library/LoginItems/Helper.app")), 3);
    const QString logPath = file(QStringLiteral("lib/Logs/host.log"));
    const DepFileItemPtr log = DepFileItem::make(item(QStringLiteral("lib/Logs/host.log")), 11);
    std::thread walk([&] {
        helper->prepareForSeparation();
        log->prepareForSeparation();
    });
    // The thread must have ended before the items are used here; the join also makes what it
    // stored in them visible to this thread.
    walk.join();
    const std::optional<QDateTime> modified = log->getFileItem()->getData()->lastModificationDate();
    ASSERT_TRUE(modified);
    // Without its Info.plist the helper can no longer be read as a bundle, so a conversion that
    // succeeds after this must come from what was read ahead.
    ASSERT_TRUE(QFile::remove(helperPath + QStringLiteral("/Contents/Info.plist")));
    QFile touched(logPath);
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    // Sets the file's time back by 86400 seconds, one day, so that a date read from the disk again
    // could not equal the one kept.
    ASSERT_TRUE(touched.setFileTime(modified->addSecs(-86400), QFileDevice::FileModificationTime));
    touched.close();

    ASSERT_TRUE(QFile::remove(logPath));
    EXPECT_TRUE(log->isExist()) << "the first answer is the one read ahead";
    // The answer read ahead was used up by the question before, so this one looks at the disk,
    // where the log is gone.
    EXPECT_FALSE(log->isExist());

    const BundleDepFileItemPtr converted = BundleDepFileItem::ConvertFromDepFileItem(helper);
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->getBundleID(), QStringLiteral("com.acme.helper"));
    EXPECT_FALSE(BundleDepFileItem::ConvertFromDepFileItem(helper)) << "handed out once; then the disk, without its Info.plist";
    EXPECT_FALSE(BundleDepFileItem::ConvertFromDepFileItem(log));
    // The dates do not run out as the existence answer does: they still hold after the file was
    // given another time and then deleted.
    EXPECT_EQ(log->getFileItem()->getData()->lastModificationDate(), modified) << "the dates read ahead";
}

TEST_F(DepFileItemTest, TheWalksListingsJudgeEveryBundleLayoutAsReadingTheFolderDoes)
{
    // Each folder under "lib" is judged once from the disk, then again right after a walk that
    // kept its listings, which answers for folders with no place an Info.plist could be.
    const QVariantMap info{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.acme.thing")}};
    struct Row
    {
        const char *name;
        QString folder;
        // The form of the text decides what is created: a trailing slash means a folder, a name
        // ending in Info.plist a real property list, other text a plain file, and an empty string
        // just the folder itself.
        QString plist; // relative to the folder; none for a folder without one
        bool isBundle;
    };
    const Row rows[] = {
        {"standard layout", QStringLiteral("lib/Standard.bundle"), QStringLiteral("Contents/Info.plist"), true},
        {"framework layout", QStringLiteral("lib/Framework.bundle"), QStringLiteral("Resources/Info.plist"), true},
        {"flat layout", QStringLiteral("lib/Flat.bundle"), QStringLiteral("Info.plist"), true},
        {"a plain folder", QStringLiteral("lib/com.acme.thing"), QString(), false},
        {"a folder with an empty Contents", QStringLiteral("lib/Empty.bundle"), QStringLiteral("Contents/"), false},
        {"a plain folder with files", QStringLiteral("lib/Caches"), QStringLiteral("data/cache.db"), false},
    };
    for (const Row &row : rows) {
        // The folder case is tested first because "Contents/" is not empty and would otherwise
        // reach the branch that creates a file.
        if (row.plist.endsWith(QLatin1Char('/')))
            folder(row.folder + QLatin1Char('/') + row.plist);
        else if (row.plist.endsWith(QLatin1String("Info.plist")))
            ASSERT_TRUE(platform::PropertyList::writeFile(path(row.folder + QLatin1Char('/') + row.plist), info,
                                                          platform::PropertyList::Format::Xml)
                            .ok());
        else if (!row.plist.isEmpty())
            file(row.folder + QLatin1Char('/') + row.plist);
        else
            folder(row.folder);
    }
    // The pass from the disk has to come first, as the walk that keeps listings is started at the
    // beginning of the second pass. Both passes must give the same verdict for every row.
    for (const bool listed : {false, true}) {
        if (listed)
            ASSERT_TRUE(walkKeepingListings(path(QStringLiteral("lib"))));
        for (const Row &row : rows) {
            SCOPED_TRACE(std::string(row.name) + (listed ? ", listed by the walk" : ", from the disk"));
            // Passes a group type of its own, so that a null result means the folder was not
            // judged a bundle rather than that its name gave no type.
            const BundleDepFileItemPtr bundle = BundleDepFileItem::CreateFromFileItem(item(row.folder), 3);
            EXPECT_EQ(bundle != nullptr, row.isBundle);
        }
    }
    // The kept listings are shared, so they are dropped here; left in place, they could answer for
    // folders of a later test.
    internal::KeptFolders::shared().clear();
}

TEST_F(DepFileItemTest, RemovalRecordTypes)
{
    // A pane and a screen saver are typed by their extension; an application by its sandbox.
    FileLayerServices::setSandboxTest([](const QString &path) { return path.endsWith(QLatin1String("Boxed.app")); });
    struct Row
    {
        QString relative;
        std::int32_t groupType;
        std::int32_t type;
    };
    // The first three rows leave the group type to the file name; the screen saver is given 4
    // explicitly. The two applications differ just in what the sandbox test says about their path.
    const std::vector<Row> rows = {
        {QStringLiteral("Applications/Plain.app"), -1, RemovedItemDataCollected::Application},
        {QStringLiteral("Applications/Boxed.app"), -1, RemovedItemDataCollected::SandboxedApplication},
        {QStringLiteral("Library/PreferencePanes/Sync.prefPane"), -1, RemovedItemDataCollected::PreferencePane},
        {QStringLiteral("Library/Screen Savers/Waves.saver"), 4, RemovedItemDataCollected::ScreenSaver},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.relative.toStdString());
        app(row.relative, {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.acme.tool")},
                           {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("2.1")}});
        const BundleDepFileItemPtr bundle = BundleDepFileItem::CreateFromFileItem(item(row.relative), row.groupType);
        ASSERT_TRUE(bundle);
        // The record must repeat the bundle's own identifier, version and display name, whatever
        // its type.
        const std::optional<RemovedItemDataCollected> record = bundle->generateRemoveDataForSending();
        ASSERT_TRUE(record);
        EXPECT_EQ(record->type(), row.type);
        EXPECT_EQ(record->bundleId(), QStringLiteral("com.acme.tool"));
        EXPECT_EQ(record->version(), QStringLiteral("2.1"));
        EXPECT_EQ(record->name(), bundle->getDisplayName());
        EXPECT_FALSE(record->sourceKey().isEmpty());
    }
    // Takes the hook away in the middle of the test and asks again about Boxed.app, which was
    // typed as sandboxed a moment ago.
    FileLayerServices::setSandboxTest({});
    EXPECT_EQ(BundleDepFileItem::CreateFromFileItem(item(QStringLiteral("Applications/Boxed.app")), -1)
                  ->generateRemoveDataForSending()
                  ->type(),
              RemovedItemDataCollected::Application)
        << "without a signing reader nothing is sandboxed";
}

TEST_F(DepFileItemTest, VolumesAreShownOnlyFromAdditionalLocations)
{
    app(QStringLiteral("Volumes/Disk/Apps/Game.app"), {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.acme.game")}});
    app(QStringLiteral("Applications/Tools.framework/Versions/A/Inner.app"),
        {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.acme.inner")}});
    const auto make = [&](const QString &relative) {
        return BundleDepFileItem::CreateFromFileItem(item(relative), -1);
    };
    // No additional location is set yet, so the application is recognised as being on a volume and
    // is not fit for display.
    const BundleDepFileItemPtr onVolume = make(QStringLiteral("Volumes/Disk/Apps/Game.app"));
    ASSERT_TRUE(onVolume);
    EXPECT_TRUE(onVolume->isInVolumes());
    EXPECT_FALSE(onVolume->isInAppropriateForDisplayPath());

    const QString location = path(QStringLiteral("Volumes/Disk/Apps"));
    FileLayerServices::setAdditionalScanLocationTest(
        [&](const QString &p) { return platform::SystemRoot::isInside(p, location); });
    // A second item for the same path, made once the location is known; its place inside that
    // location is what makes it fit for display.
    const BundleDepFileItemPtr added = make(QStringLiteral("Volumes/Disk/Apps/Game.app"));
    EXPECT_TRUE(added->isAtAdditionalPath());
    EXPECT_TRUE(added->isInAppropriateForDisplayPath());

    const BundleDepFileItemPtr inFramework = make(QStringLiteral("Applications/Tools.framework/Versions/A/Inner.app"));
    ASSERT_TRUE(inFramework);
    EXPECT_TRUE(inFramework->isInFramework());
    // Lying inside a framework is reported by isInFramework but does not by itself make the path
    // unfit for display.
    EXPECT_TRUE(inFramework->isInAppropriateForDisplayPath());
    // The check covers plug-ins as well as frameworks, in any letter case.
    EXPECT_TRUE(BundleDepFileItem::isPathInFramework(QStringLiteral("/A/X.PLUGIN/Contents")));
    EXPECT_FALSE(BundleDepFileItem::str(QString(), QStringLiteral("a")));

    // The skip flag and visibility are tied in one direction: hiding the item leaves the flag set,
    // showing it clears the flag.
    inFramework->isInSkipList = true;
    inFramework->setIsVisibleByUser(false);
    EXPECT_TRUE(inFramework->isInSkipList);
    inFramework->setIsVisibleByUser(true);
    EXPECT_FALSE(inFramework->isInSkipList);
}

// The framework test answers as a case-folding search of the whole path does, on paths made of
// the pieces that can fool a faster one: the names in other cases, the Kelvin sign (which folds to
// "k"), cut-off names, full stops and slashes next to each other, and letters outside Latin-1.
TEST(BundleDepFileItemPaths, TheFrameworkTestAnswersAsACaseFoldingSearch)
{
    // Some pieces match whole, others just when they meet: ".framewor", the Kelvin sign and "/" in
    // a row form a match across three pieces, while ".plugi" followed by "Contents" does not. The
    // emoji takes two UTF-16 units in a QString, so positions and characters differ there.
    const QStringList pieces{QStringLiteral(".framework/"), QStringLiteral(".FrameWork/"), QStringLiteral(".plugin/"),
                             QStringLiteral(".PLUGIN/"), QStringLiteral(".framewor"), QStringLiteral(".plugi"),
                             QStringLiteral("framework/"), QStringLiteral("plugin"), QStringLiteral("."), QStringLiteral("/"),
                             QStringLiteral("\u212A"), QStringLiteral("framewor\u212A/"), QStringLiteral(".framewor\u212A/"),
                             QStringLiteral("A"), QStringLiteral("\u00E9"), QStringLiteral("\u0130"), QStringLiteral("\U0001F600"),
                             QStringLiteral("..plugin/"), QStringLiteral(".app/"), QStringLiteral("Contents")};
    // The fixed seed yields the same paths on every run, so a failing path can be reproduced.
    std::mt19937 random(118);
    int frameworks = 0;
    for (int round = 0; round < 20000; ++round) {
        QString path = QStringLiteral("/");
        // Between 0 and 7 pieces, so the bare "/" is tested as well.
        const int count = int(random() % 8);
        for (int i = 0; i < count; ++i)
            path += pieces[int(random() % std::uint32_t(pieces.size()))];
        // The plain search that defines the right answer. Both names include the closing slash, so
        // a path that merely ends in ".framework" is not inside one.
        const bool expected = path.contains(QStringLiteral(".framework/"), Qt::CaseInsensitive)
                              || path.contains(QStringLiteral(".plugin/"), Qt::CaseInsensitive);
        frameworks += expected ? 1 : 0;
        ASSERT_EQ(BundleDepFileItem::isPathInFramework(path), expected) << qPrintable(path);
    }
    // Makes sure the mixture produced enough matches; otherwise a function that answers false to
    // everything could pass the loop.
    EXPECT_GT(frameworks, 1000);
    EXPECT_TRUE(BundleDepFileItem::isPathInFramework(QStringLiteral("/L/Foo.framewor\u212A/Versions")));
    EXPECT_FALSE(BundleDepFileItem::isPathInFramework(QStringLiteral("/L/Foo.framework")));
}

TEST(BundleDepFileItemPaths, ParentBundleSkipsTheImmediateParent)
{
    struct Row
    {
        const char *path;
        std::optional<QString> expected;
    };
    // The search starts above the immediate parent. For B.kext it skips PlugIns, passes Contents
    // and finds A.kext. Y.kext lies directly in X.prefPane, which is the skipped parent, so
    // nothing is found. In the last row Contents is skipped and Sync.PREFPANE matches in spite of
    // its capitals; it is returned as it is spelled in the path.
    for (const Row &row : {Row{"/Library/Extensions/A.kext/Contents/PlugIns/B.kext", QStringLiteral("/Library/Extensions/A.kext")},
                           Row{"/Library/X.prefPane/Y.kext", std::nullopt}, Row{"/a", std::nullopt},
                           Row{"/Library/Sync.PREFPANE/Contents/Helper", QStringLiteral("/Library/Sync.PREFPANE")}}) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(BundleDepFileItem::parentBundlePathForPath(QString::fromUtf8(row.path)), row.expected);
    }
}

} // namespace

#include "engine/files/FileItemStateFootPrint.h"

namespace {

// Adds nothing to the walker fixture; it gives the foot print tests a suite of their own.
class FootPrintTest : public purgo::test::WalkerFixture
{
};

TEST_F(FootPrintTest, TellsRemovedMovedAndUnchanged)
{
    const QString seen = file(QStringLiteral("lib/report.txt"));
    // Taken while the file is still at its place, because the reference is what identifies the
    // file after its name or folder has changed.
    const FileReference reference = FileReference::forPath(seen);

    FileItemStateFootPrint same = FileItemStateFootPrint::initSourcePath(seen, reference);
    EXPECT_FALSE(same.isRemoved);
    EXPECT_FALSE(same.isMoved);
    EXPECT_FALSE(same.changedFilePath);

    folder(QStringLiteral("Users/tester/.Trash"));
    const QString trashed = m_home + QStringLiteral("/.Trash/report.txt");
    // A rename keeps the file's identity, so the reference still fits the file in the Trash.
    ASSERT_TRUE(QFile::rename(seen, trashed));
    // A file of the same name at the old place is another file.
    file(QStringLiteral("lib/report.txt"));
    // The old path exists again at this point, but it leads to a different file, so its existence
    // alone must not count as unchanged.
    FileItemStateFootPrint moved = FileItemStateFootPrint::initSourcePath(seen, reference);
    EXPECT_TRUE(moved.isMoved);
    EXPECT_FALSE(moved.isRemoved);
    EXPECT_EQ(moved.changedFilePath, trashed);

    ASSERT_TRUE(QFile::remove(trashed));
    // The replacement at the old path is still there; the file the reference stands for is gone,
    // and that decides.
    FileItemStateFootPrint removed = FileItemStateFootPrint::initSourcePath(seen, reference);
    EXPECT_TRUE(removed.isRemoved);
    EXPECT_FALSE(removed.isMoved);
    EXPECT_FALSE(removed.changedFilePath);
}

TEST_F(FootPrintTest, ASharedLookupFindsRenamedAndTrashedFilesFromOneListingPerFolder)
{
    const QString renamedFrom = file(QStringLiteral("lib/a.txt"));
    const QString trashedFrom = file(QStringLiteral("lib/b.txt"));
    const QString removedFrom = file(QStringLiteral("lib/c.txt"));
    // All three references are taken before the files are renamed or deleted, since afterwards the
    // old paths lead nowhere.
    const FileReference a = FileReference::forPath(renamedFrom);
    const FileReference b = FileReference::forPath(trashedFrom);
    const FileReference c = FileReference::forPath(removedFrom);
    folder(QStringLiteral("Users/tester/.Trash"));
    const QString renamed = m_root + QStringLiteral("/lib/a renamed.txt");
    const QString trashed = m_home + QStringLiteral("/.Trash/b.txt");
    ASSERT_TRUE(QFile::rename(renamedFrom, renamed));
    ASSERT_TRUE(QFile::rename(trashedFrom, trashed));
    ASSERT_TRUE(QFile::remove(removedFrom));

    // One lookup serves all the questions below and keeps each folder listing it has read. It
    // suits a batch of questions about one moment, not use across later changes.
    FileReferenceLookup lookup;
    EXPECT_EQ(FileItemStateFootPrint::initSourcePath(renamedFrom, a, &lookup).changedFilePath, renamed);
    EXPECT_EQ(FileItemStateFootPrint::initSourcePath(trashedFrom, b, &lookup).changedFilePath, trashed);
    // The file is in neither its old folder nor the Trash, so it counts as removed.
    EXPECT_TRUE(FileItemStateFootPrint::initSourcePath(removedFrom, c, &lookup).isRemoved);

    // The listing is kept: a file that arrives in a folder already read is not seen through it.
    const QString late = file(QStringLiteral("lib/late.txt"));
    const FileReference lateReference = FileReference::forPath(late);
    ASSERT_TRUE(QFile::rename(late, m_root + QStringLiteral("/lib/late moved.txt")));
    // The same file gets two answers: the listing of "lib" kept from the earlier questions does
    // not hold it, so it seems removed, whereas the next call, without a lookup, reads the folder
    // now and finds it under its new name.
    EXPECT_TRUE(FileItemStateFootPrint::initSourcePath(late, lateReference, &lookup).isRemoved);
    EXPECT_TRUE(FileItemStateFootPrint::initSourcePath(late, lateReference).isMoved);
}

} // namespace
