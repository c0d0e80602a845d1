/*
 * Builds real folders on disk and checks the tree of items read from them: how deep it goes, which
 * entries are opened, what a skip list leaves out, and which changes a refresh reports. A tree is
 * read once by createTreeForPath and later brought up to date in place, with listeners on its root
 * hearing of additions and removals. The second half covers the compact list of entries kept in
 * SimpleFileTree, which is filled through addFolder and addEntry, may be squeezed and grown again,
 * and hands out items that outlive it. Two states recur throughout: a missing child list means the
 * entry was not opened, an empty one means it was opened and gave nothing.
 */
#include "engine/files/FileItem.h"
#include "engine/files/FileItemData.h"
#include "engine/files/SimpleFileTree.h"
#include "engine/files/tests/WalkerTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QUrl>

#include <optional>
#include <thread>
#include <vector>

#include <sys/stat.h>

using namespace purgo;
using purgo::test::FakeSkipList;

namespace {

// A missing child list and an empty one both give an empty result here, so tests that care about
// the difference ask getChildren() directly.
QStringList childNames(const FileItemPtr &item)
{
    QStringList names;
    if (const FileItemChildren children = item->getChildren())
        for (const FileItemPtr &child : *children)
            names.append(child->getNameWithExt());
    return names;
}

/// Every full path in the tree, depth first.
void collect(const FileItemPtr &item, QStringList *paths)
{
    // The starting item is counted too, and a folder comes before its contents.
    paths->append(item->buildFullPath());
    if (const FileItemChildren children = item->getChildren())
        for (const FileItemPtr &child : *children)
            collect(child, paths);
}

// Turns each event into text such as "new.txt in dir", so one comparison of lists checks the item,
// its parent, the order and the number of events together.
class RecordingListener final : public FileItemListener
{
public:
    FileItemPtr getFileItemParent() override { return nullptr; }
    void onAddedFileItem(const FileItemPtr &item, const FileItemPtr &parent) override
    {
        added.append(item->getNameWithExt() + QStringLiteral(" in ") + parent->getNameWithExt());
    }
    void onRemovedFileItem(const FileItemPtr &item, const FileItemPtr &parent) override
    {
        removed.append(item->getNameWithExt() + QStringLiteral(" in ") + parent->getNameWithExt());
    }
    QStringList added;
    QStringList removed;
};

class FileItemTest : public purgo::test::WalkerFixture
{
};

TEST_F(FileItemTest, DepthLimitsHowFarTheTreeIsRead)
{
    file(QStringLiteral("lib/a/b/c/deep.txt"));
    file(QStringLiteral("lib/top.txt"));
    const QString lib = path(QStringLiteral("lib"));

    // Depth 0 reads the item itself and not its entries: it is known to be a folder, yet its child
    // list is missing, not empty.
    const FileItemPtr alone = FileItem::createTreeForPath(lib, 0, nullptr);
    ASSERT_TRUE(alone);
    EXPECT_TRUE(alone->isDir());
    EXPECT_FALSE(alone->getChildren());
    EXPECT_EQ(alone->getDeep(), 0);

    const FileItemPtr one = FileItem::createTreeForPath(lib, 1, nullptr);
    EXPECT_EQ(childNames(one), (QStringList{QStringLiteral("a"), QStringLiteral("top.txt")}));
    // The depth is used up one level at a time: "a" is listed by the root's single level and has
    // none left for itself.
    EXPECT_FALSE(one->getChildrenWithName(QStringLiteral("a"))->getChildren());

    const FileItemPtr all = FileItem::createTreeForPath(lib, nullptr);
    // -1 stands for no limit; it is what the overload without a depth gives the root.
    EXPECT_EQ(all->getDeep(), -1);
    QStringList paths;
    collect(all, &paths);
    EXPECT_TRUE(paths.contains(lib + QStringLiteral("/a/b/c/deep.txt")));
    // The six are lib, a, b, c, deep.txt and top.txt. An exact count also catches entries that are
    // listed twice.
    EXPECT_EQ(paths.size(), 6);
    const FileItemPtr deep = all->getChildrenWithName(QStringLiteral("a"))
                                 ->getChildrenWithName(QStringLiteral("b"))
                                 ->getChildrenWithName(QStringLiteral("c"))
                                 ->getChildrenWithName(QStringLiteral("deep.txt"));
    ASSERT_TRUE(deep);
    EXPECT_EQ(deep->getParent()->getNameWithExt(), QStringLiteral("c"));
    // A file has nothing below it, so it reports 0 even inside a tree without a depth limit.
    EXPECT_EQ(deep->getDeep(), 0);
}

TEST_F(FileItemTest, KindsOfEntries)
{
    file(QStringLiteral("lib/.hidden"));
    file(QStringLiteral("lib/Tool.app/Contents/Info.plist"));
    file(QStringLiteral("lib/real/inner.txt"));
    link(QStringLiteral("lib/to-folder"), path(QStringLiteral("lib/real")));
    link(QStringLiteral("lib/to-file"), path(QStringLiteral("lib/.hidden")));
    link(QStringLiteral("lib/dangling"), path(QStringLiteral("lib/missing")));
    // The target is relative to the folder holding the link, so lib/real/loop leads back to lib.
    // Following it would never come to an end.
    link(QStringLiteral("lib/real/loop"), QStringLiteral(".."));
    file(QStringLiteral("lib/Backups.backupdb/machine/file"));

    const FileItemPtr tree = FileItem::createTreeForPath(path(QStringLiteral("lib")), nullptr);
    ASSERT_TRUE(tree);
    // The order is by character code: the dot first, then capitals, then small letters, which puts
    // "Tool.app" before "dangling".
    EXPECT_EQ(childNames(tree), (QStringList{QStringLiteral(".hidden"), QStringLiteral("Backups.backupdb"), QStringLiteral("Tool.app"),
                                             QStringLiteral("dangling"), QStringLiteral("real"),
                                             QStringLiteral("to-file"), QStringLiteral("to-folder")}));

    const FileItemPtr backup = tree->getChildrenWithName(QStringLiteral("Backups.backupdb"));
    ASSERT_TRUE(backup);
    EXPECT_TRUE(backup->isBackup());
    EXPECT_FALSE(backup->getChildren()) << "backup folders are not descended into";

    const FileItemPtr app = tree->getChildrenWithName(QStringLiteral("Tool.app"));
    EXPECT_TRUE(app->isDir());
    EXPECT_TRUE(app->isPackage());
    EXPECT_FALSE(app->getChildren()) << "packages are not descended into";

    struct Row
    {
        const char *name;
        bool isDir;
        bool isSymLink;
    };
    for (const Row &row : {Row{"to-folder", false, true}, Row{"to-file", false, true}, Row{"dangling", false, true},
                           Row{".hidden", false, false}, Row{"real", true, false}}) {
        SCOPED_TRACE(row.name);
        const FileItemPtr item = tree->getChildrenWithName(QString::fromLatin1(row.name));
        ASSERT_TRUE(item);
        // Existence is that of the entry itself, not of what it points to, so the dangling link
        // passes as well.
        EXPECT_TRUE(item->isExist());
        EXPECT_EQ(item->isDir(), row.isDir);
        EXPECT_EQ(item->isSymLink(), row.isSymLink);
        EXPECT_FALSE(item->isPackage());
        // "real" is left out because it is an ordinary folder that was read; its children are
        // checked after the loop.
        if (!row.isDir) {
            EXPECT_FALSE(item->getChildren());
        }
    }
    // The link back to the parent is an entry, never followed.
    EXPECT_EQ(childNames(tree->getChildrenWithName(QStringLiteral("real"))),
              (QStringList{QStringLiteral("inner.txt"), QStringLiteral("loop")}));

    // A dangling link given as the root exists and is not a folder.
    const FileItemPtr dangling = FileItem::createTreeForPath(path(QStringLiteral("lib/dangling")), nullptr);
    ASSERT_TRUE(dangling);
    EXPECT_FALSE(dangling->isDir());
    // Unlike the dangling link, this path has no entry at all, and the result is null instead of
    // an item marked as missing.
    EXPECT_FALSE(FileItem::createTreeForPath(path(QStringLiteral("lib/missing")), nullptr));
    EXPECT_FALSE(FileItem::createTreeForPath(QString(), nullptr));
}

TEST_F(FileItemTest, HostileAndNonAsciiNamesKeepTheirPaths)
{
    const QString lib = folder(QStringLiteral("lib"));
    QStringList names = purgo::test::hostileNames();
    names.append(QStringLiteral("line\nbreak"));
    names.append(QStringLiteral("Ünïcødé 日本"));
    // As parts of a path, "." and ".." name folders that are already there, so neither can be
    // created as an entry of its own.
    names.removeAll(QStringLiteral(".."));
    names.removeAll(QStringLiteral("."));
    QStringList created;
    for (const QString &name : std::as_const(names)) {
        // A slash would split the name into two levels and an empty name adds no level, so neither
        // can be the name of one entry.
        if (name.contains(QLatin1Char('/')) || name.isEmpty())
            continue;
        // Each name becomes a folder with a file in it, which tests the name both as an entry and
        // as the middle of a longer path.
        file(QStringLiteral("lib/") + name + QStringLiteral("/inside"));
        created.append(name);
    }
    const FileItemPtr tree = FileItem::createTreeForPath(lib, nullptr);
    ASSERT_TRUE(tree);
    for (const QString &name : std::as_const(created)) {
        SCOPED_TRACE(name.toStdString());
        const FileItemPtr child = tree->getChildrenWithName(name);
        ASSERT_TRUE(child);
        const FileItemPtr inside = child->getChildrenWithName(QStringLiteral("inside"));
        ASSERT_TRUE(inside);
        EXPECT_EQ(inside->buildFullPath(), lib + QLatin1Char('/') + name + QStringLiteral("/inside"));
        // The path has to turn back into the same bytes that are on disk. Comparing text alone
        // would not show a name that changed on the way in.
        EXPECT_TRUE(QFileInfo::exists(inside->buildFullPath()));
    }
}

TEST_F(FileItemTest, SkipListExcludesRootsAndExactChildren)
{
    file(QStringLiteral("lib/keep/a.txt"));
    file(QStringLiteral("lib/skip/b.txt"));
    file(QStringLiteral("lib/prefix/c.txt"));
    const QString lib = path(QStringLiteral("lib"));

    // The listed folder is the root itself, so the result is no tree at all, not a tree without
    // children.
    FakeSkipList rootSkipped{path(QStringLiteral("lib"))};
    EXPECT_FALSE(FileItem::createTreeForPath(lib, &rootSkipped));
    // A root is asked with the prefix test: a path below a listed folder gives no tree.
    EXPECT_FALSE(FileItem::createTreeForPath(lib + QStringLiteral("/keep"), &rootSkipped));

    // Children are asked for an exact match only.
    FakeSkipList skip{lib + QStringLiteral("/skip"), lib + QStringLiteral("/pre")};
    const FileItemPtr tree = FileItem::createTreeForPath(lib, &skip);
    ASSERT_TRUE(tree);
    EXPECT_EQ(childNames(tree), (QStringList{QStringLiteral("keep"), QStringLiteral("prefix")}));
    EXPECT_EQ(childNames(tree->getChildrenWithName(QStringLiteral("keep"))), QStringList{QStringLiteral("a.txt")});
}

TEST_F(FileItemTest, UnreadableFolderHasNoChildrenAndSiblingsAreRead)
{
    file(QStringLiteral("lib/locked/secret.txt"));
    file(QStringLiteral("lib/open/visible.txt"));
    const QString lib = path(QStringLiteral("lib"));
    // The check runs as another user, who must be able to reach lib at all. Without this the tree
    // would be missing for a reason that has nothing to do with the locked folder.
    openTreeToEveryone();
    ASSERT_EQ(::chmod(QFile::encodeName(lib + QStringLiteral("/locked")).constData(), 0), 0);

    // Permission bits do not stop a privileged user from listing a folder, so the reading is done
    // without those rights. The lambda's answer comes back as a status: 0 for true, negative if
    // the rights could not be dropped.
    const int status = purgo::test::runUnprivileged([&] {
        const FileItemPtr tree = FileItem::createTreeForPath(lib, nullptr);
        if (!tree)
            return false;
        const FileItemPtr locked = tree->getChildrenWithName(QStringLiteral("locked"));
        const FileItemPtr open = tree->getChildrenWithName(QStringLiteral("open"));
        // A folder that could not be listed has an empty child list, unlike a package or a link,
        // whose list is missing. Both halves of that are checked before its sibling.
        return locked && locked->isDir() && locked->getChildren() && locked->getChildren()->empty() && open
            && open->getChildrenWithName(QStringLiteral("visible.txt"));
    });
    ::chmod(QFile::encodeName(lib + QStringLiteral("/locked")).constData(), 0755);
    // The folder's mode is restored before this test, so a skipped run also leaves a folder that
    // can be removed again.
    if (status < 0)
        GTEST_SKIP() << "cannot drop to an unprivileged user to make a folder unreadable";
    EXPECT_EQ(status, 0);
}

TEST_F(FileItemTest, RefreshReportsExactlyTheChanges)
{
    file(QStringLiteral("lib/dir/stays.txt"));
    file(QStringLiteral("lib/dir/goes.txt"));
    const QString lib = path(QStringLiteral("lib"));
    const FileItemPtr tree = FileItem::createTreeForPath(lib, nullptr);
    ASSERT_TRUE(tree);
    auto listener = std::make_shared<RecordingListener>();
    // Only the root gets the listener. The refresh below is called on "dir", so its events have to
    // travel up through the parents to be heard.
    tree->setListener(listener);

    const FileItemPtr dir = tree->getChildrenWithName(QStringLiteral("dir"));
    // Kept to compare objects later: a refresh must go on using the item of an unchanged file,
    // because callers may be holding it.
    const FileItemPtr stays = dir->getChildrenWithName(QStringLiteral("stays.txt"));
    ASSERT_TRUE(QFile::remove(lib + QStringLiteral("/dir/goes.txt")));
    file(QStringLiteral("lib/dir/new.txt"));

    dir->updateContentOfDirWithSkipList(nullptr);
    EXPECT_EQ(listener->removed, QStringList{QStringLiteral("goes.txt in dir")});
    EXPECT_EQ(listener->added, QStringList{QStringLiteral("new.txt in dir")});
    EXPECT_EQ(dir->getChildrenWithName(QStringLiteral("stays.txt")), stays);
    EXPECT_EQ(childNames(dir), (QStringList{QStringLiteral("new.txt"), QStringLiteral("stays.txt")}));
    EXPECT_EQ(dir->getChildrenWithName(QStringLiteral("new.txt"))->buildFullPath(), lib + QStringLiteral("/dir/new.txt"));

    // An inner item refreshes one level: a new folder comes without children.
    file(QStringLiteral("lib/dir/sub/x.txt"));
    // The listener only ever appends, so it is emptied before each step; otherwise "new.txt in
    // dir" would turn up again in the next comparison.
    listener->added.clear();
    dir->updateContentOfDirWithSkipList(nullptr);
    EXPECT_EQ(listener->added, QStringList{QStringLiteral("sub in dir")});
    EXPECT_FALSE(dir->getChildrenWithName(QStringLiteral("sub"))->getChildren());

    // The root refreshes to its own depth (unlimited): the new folder is read whole, and every
    // new item reaches the root's listener.
    file(QStringLiteral("lib/more/y.txt"));
    listener->added.clear();
    tree->updateContentOfDirWithSkipList(nullptr);
    // The folder is announced before its contents. "x.txt in sub" is absent although it was never
    // reported: a refresh of the root does not fill in a folder that is already held.
    EXPECT_EQ(listener->added, (QStringList{QStringLiteral("more in lib"), QStringLiteral("y.txt in more")}));

    // A new entry is asked with the skip list's prefix test.
    file(QStringLiteral("lib/skipped-tree/z.txt"));
    FakeSkipList skip{lib + QStringLiteral("/skipped-tree")};
    tree->updateContentOfDirWithSkipList(&skip);
    EXPECT_FALSE(tree->getChildrenWithName(QStringLiteral("skipped-tree")));

    // A folder that can no longer be listed changes nothing.
    const FileItemChildren before = tree->getChildren();
    ASSERT_TRUE(QDir(lib).removeRecursively());
    tree->updateContentOfDirWithSkipList(nullptr);
    // When listing fails, the old children are kept. Taking the failure for an empty folder would
    // instead report every child as removed.
    EXPECT_EQ(tree->getChildren(), before);
}

/// Checks, at every addition, that the parent already holds the new item under its name.
class HoldingCheckListener final : public FileItemListener
{
public:
    FileItemPtr getFileItemParent() override { return nullptr; }
    void onAddedFileItem(const FileItemPtr &item, const FileItemPtr &parent) override
    {
        ++added;
        // A parent must be the root or have been announced earlier. The root needs its own
        // exception because it is never added to anything and so is never announced.
        if (parent != root && !announced.contains(parent.get()))
            announcedBeforeParent.append(item->getNameWithExt());
        announced.insert(item.get());
        // Looks in two ways, by object and by name, and the name must lead to this very object. A
        // list that holds the item but is not yet in order could fail the second lookup.
        if (!parent->isHasChild(item) || parent->getChildrenWithName(item->getNameWithExt()) != item)
            missing.append(item->getNameWithExt());
        // Taken once, at the first entry of "more", while most of that folder is still to be
        // announced. The size is stored beside it so that later growth of the same list would
        // show.
        if (!firstSnapshot && parent->getNameWithExt() == QLatin1String("more")) {
            firstSnapshot = parent->getChildren();
            firstSnapshotSize = firstSnapshot ? firstSnapshot->size() : 0;
        }
    }
    void onRemovedFileItem(const FileItemPtr &, const FileItemPtr &) override {}
    int added = 0;
    // Must be set before the listener hears anything, or the root's direct children would be noted
    // as announced before their parent.
    FileItemPtr root;
    // Bare addresses used as keys. The tree keeps the items during the test and nothing is removed
    // from it, so an address stands for one item.
    QSet<const FileItem *> announced;
    QStringList announcedBeforeParent;
    QStringList missing;
    FileItemChildren firstSnapshot; // the children of "more" when its first entry was announced
    std::size_t firstSnapshotSize = 0;
};

TEST_F(FileItemTest, AddedItemsAreHeldByTheirParentWhenAnnounced)
{
    const QString lib = folder(QStringLiteral("lib"));
    const FileItemPtr tree = FileItem::createTreeForPath(lib, nullptr);
    ASSERT_TRUE(tree);
    auto listener = std::make_shared<HoldingCheckListener>();
    listener->root = tree;
    tree->setListener(listener);

    // A new folder whose entries are listed in no particular order; each is announced while it
    // is already a child that can be found by its name.
    for (int i = 40; i > 0; --i)
        file(QStringLiteral("lib/more/entry-%1.txt").arg(i, 2, 10, QLatin1Char('0')));
    file(QStringLiteral("lib/more/sub/deeper/inner.txt"));
    tree->updateContentOfDirWithSkipList(nullptr);
    // The folder "more" is 1, its numbered entries are 40, and sub, deeper and inner.txt are 3,
    // which makes 44.
    EXPECT_EQ(listener->added, 44);
    EXPECT_EQ(listener->missing, QStringList());
    EXPECT_EQ(listener->announcedBeforeParent, QStringList()) << "every item comes after the folder holding it";
    ASSERT_TRUE(listener->firstSnapshot);
    EXPECT_EQ(listener->firstSnapshot->size(), listener->firstSnapshotSize) << "a list handed out stays as it was";
    const FileItemPtr more = tree->getChildrenWithName(QStringLiteral("more"));
    ASSERT_TRUE(more);
    QStringList names = childNames(more);
    // Direct children only: 40 numbered entries and "sub". What lies below "sub" is not counted
    // here.
    EXPECT_EQ(names.size(), 41);
    QStringList sorted = names;
    sorted.sort();
    EXPECT_EQ(names, sorted);
}

TEST_F(FileItemTest, RefreshOfAnItemReadAloneReadsOneLevel)
{
    file(QStringLiteral("lib/sub/inner.txt"));
    file(QStringLiteral("lib/top.txt"));
    const FileItemPtr alone = FileItem::createTreeForPath(path(QStringLiteral("lib")), 0, nullptr);
    ASSERT_FALSE(alone->getChildren());
    // The item was read with depth 0, and this call still lists its entries. It goes down exactly
    // one level, so "sub" is listed but stays unopened.
    alone->loadNextLevelWithSkipList(nullptr);
    EXPECT_EQ(childNames(alone), (QStringList{QStringLiteral("sub"), QStringLiteral("top.txt")}));
    EXPECT_FALSE(alone->getChildrenWithName(QStringLiteral("sub"))->getChildren());

    // A file has nothing to refresh.
    const FileItemPtr top = alone->getChildrenWithName(QStringLiteral("top.txt"));
    // The call must leave the child list missing; an empty list would make the file look like a
    // folder that had been read.
    top->updateContentOfDirWithSkipList(nullptr);
    EXPECT_FALSE(top->getChildren());
}

TEST_F(FileItemTest, ChildrenOperationsAndEvents)
{
    const FileItemPtr root = FileItem::createTreeForPath(folder(QStringLiteral("lib")), 1, nullptr);
    ASSERT_TRUE(root);
    auto listener = std::make_shared<RecordingListener>();
    root->setListener(listener);
    const FileItemPtr child = FileItem::make();
    EXPECT_FALSE(child->isExist());

    // A made item has no name yet; an item created below a parent adds itself.
    file(QStringLiteral("lib/made.txt"));
    // Passing the parent is enough: the new item puts itself among root's children and the
    // listener is told, with no addChild call by the test.
    const FileItemPtr made = FileItem::createTreeForPath(path(QStringLiteral("lib/made.txt")), true, 0, root,
                                                         QStringLiteral("made.txt"), nullptr);
    ASSERT_TRUE(made);
    EXPECT_TRUE(root->isHasChild(made));
    EXPECT_EQ(listener->added, QStringList{QStringLiteral("made.txt in lib")});
    root->addChild(made);
    EXPECT_EQ(listener->added.size(), 1) << "adding the same object again tells nothing";

    // Only sends the event. Taking the child out is the separate step removeChild, which sends an
    // event of its own.
    root->notifyThatRemovedChildWithName(QStringLiteral("made.txt"));
    EXPECT_TRUE(root->isHasChild(made)) << "the notification leaves the children as they are";
    root->removeChild(made);
    EXPECT_FALSE(root->isHasChild(made));
    // The same text twice is intended: the first comes from the notification, the second from the
    // real removal.
    EXPECT_EQ(listener->removed, (QStringList{QStringLiteral("made.txt in lib"), QStringLiteral("made.txt in lib")}));
    root->removeChild(made);
    // Removing an item that is no longer a child is silent, so the count stays at 2.
    EXPECT_EQ(listener->removed.size(), 2);
    EXPECT_FALSE(root->getChildrenWithName(QString()));
}

class SizeListener final : public FileItemSizeCalculationListener
{
public:
    void onFileItemSizeCalculated() override { ++calls; }
    int calls = 0;
};

TEST_F(FileItemTest, DataKeepsTheFirstSizeAndCountsSubItems)
{
    file(QStringLiteral("lib/a.txt"));
    const FileItemPtr tree = FileItem::createTreeForPath(path(QStringLiteral("lib")), nullptr);
    const FileItemDataPtr data = tree->getData();
    EXPECT_EQ(tree->getData(), data);
    EXPECT_TRUE(data->isNeedCalculateSize());
    auto listener = std::make_shared<SizeListener>();
    data->addListener(listener);
    // The same listener is added twice on purpose; it must still be called once for one event.
    data->addListener(listener);

    data->onSizeCalculated(4096);
    data->onSizeCalculated(8192);
    EXPECT_EQ(data->getSize(), 4096u);
    // One call covers two rules: the double registration counts once, and the second size, which
    // is not taken over, is not announced either.
    EXPECT_EQ(listener->calls, 1);
    EXPECT_FALSE(data->isSizeCalculating());

    // Without sub-items a folder counts just itself, although a.txt lies inside it on disk: the
    // numbers come from the list that was set, not from the folder.
    EXPECT_EQ(data->countOfFolders(), 1);
    EXPECT_EQ(data->countOfFiles(), 0);
    auto sub = std::make_shared<SimpleFileTree>();
    sub->addItemWithURL(QUrl::fromLocalFile(path(QStringLiteral("lib/a.txt"))), false, false);
    // No "b" exists on disk. Whether an entry is a folder or a link is taken from the two flags
    // given here.
    sub->addItemWithURL(QUrl::fromLocalFile(path(QStringLiteral("lib/b"))), true, false);
    data->setSubItems(sub);
    // The folder itself plus "b" makes 2. The file count below is 1, for a.txt alone.
    EXPECT_EQ(data->countOfFolders(), 2);
    EXPECT_EQ(data->countOfFiles(), 1);

    const FileItemDataPtr fileData = tree->getChildrenWithName(QStringLiteral("a.txt"))->getData();
    EXPECT_EQ(fileData->countOfFiles(), 1);
    EXPECT_TRUE(fileData->lastModificationDate().has_value());
    EXPECT_TRUE(fileData->getCreationDate().has_value());
    EXPECT_TRUE(fileData->getLastAccessDate().has_value());
}

TEST(SimpleFileTreeTest, ItemsShareTheirFolderUrl)
{
    SimpleFileTree tree;
    // In a URL "#" starts a fragment. The name must come back as "one#1.txt" and not be cut to
    // "one".
    tree.addItemWithURL(QUrl::fromLocalFile(QStringLiteral("/a/b/one#1.txt")), false, false);
    tree.addItemWithURL(QUrl::fromLocalFile(QStringLiteral("/a/b/two")), true, true);
    // A null item is ignored and takes up no index, so the count below is 2.
    tree.addItem(nullptr);
    ASSERT_EQ(tree.countOfItems(), 2);
    EXPECT_EQ(tree.countOfFiles(), 1);
    EXPECT_EQ(tree.countOfFolders(), 1);
    EXPECT_EQ(tree.itemAtIndex(0)->name(), QStringLiteral("one#1.txt"));
    EXPECT_EQ(tree.itemAtIndex(0)->buildURL().toLocalFile(), QStringLiteral("/a/b/one#1.txt"));
    EXPECT_TRUE(tree.itemAtIndex(1)->isAlias());
    EXPECT_EQ(tree.itemAtIndex(0)->parentURL().toLocalFile(), QStringLiteral("/a/b"));
    // An index outside the list, on either side, gives a null item, so a caller can test the
    // result instead of the range.
    EXPECT_FALSE(tree.itemAtIndex(-1));
    EXPECT_FALSE(tree.itemAtIndex(2));
}

TEST(SimpleFileTreeTest, WalkedEntriesKeepTheirNamesFoldersAndOrderInTheTreesBlocks)
{
    // Enough entries to fill the growing blocks and several of the largest ones.
    constexpr int kFiles = 5000;
    // What a URL made of the whole folder path gives.
    const auto urlIn = [](const QString &folder, const QString &name) {
        QUrl url = QUrl::fromLocalFile(folder);
        const QString path = url.path();
        // Adds a slash only if the folder does not end in one, so "/r/Caches//" and "file 2" give
        // "/r/Caches//file 2". DecodedMode keeps characters such as "#" and "%" as part of the
        // name.
        url.setPath(path + (path.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + name, QUrl::DecodedMode);
        return url.toLocalFile();
    };
    // The three slashes are exact: a folder added below "/r/Caches//" is joined with one more
    // slash, and the path is not tidied up.
    const QString sub = QStringLiteral("/r/Caches///sub é");
    // The byte 0xff cannot occur in UTF-8 text. The expected name is made with the same decoding
    // that Qt uses for file names, so the test does not fix what the byte turns into.
    const QString bad = QFile::decodeName(QByteArrayLiteral("bad \xff#1"));
    SimpleFileTreeItemPtr held;
    SimpleFileTreeItemPtr nested;
    std::optional<SimpleFileTreeItem> copied;
    {
        auto tree = std::make_shared<SimpleFileTree>();
        // A folder without a parent is given its full path, one with a parent just its own name.
        // The returned pointer is what addEntry uses to say where an entry lies.
        const SimpleFileTree::Folder *root = tree->addFolder(nullptr, QByteArrayLiteral("/r/Caches//"));
        const SimpleFileTree::Folder *inSub = tree->addFolder(root, QByteArrayLiteral("sub \xc3\xa9"));
        // addFolder only names a place and adds no item. The folder appears in the list through
        // this entry, which is why three folders are made below but one is counted.
        tree->addEntry(true, false, QByteArrayLiteral("sub \xc3\xa9"), root);
        for (int i = 0; i < kFiles; ++i)
            tree->addEntry(false, i % 7 == 0, QByteArray("file ") + QByteArray::number(i), i % 2 ? inSub : root);
        tree->addEntry(false, false, QByteArrayLiteral("bad \xff#1"), inSub);
        // A folder whose bytes are no text is named as its whole path decodes.
        const SimpleFileTree::Folder *odd = tree->addFolder(inSub, QByteArrayLiteral("\xe2\x82"));
        tree->addEntry(false, false, QByteArrayLiteral("in odd"), odd);
        tree->squeeze();

        // One folder, 5000 numbered files, the "bad" file and "in odd" make kFiles + 3. All but
        // the folder are files, hence kFiles + 2 further down.
        ASSERT_EQ(tree->countOfItems(), kFiles + 3);
        EXPECT_EQ(tree->countOfFolders(), 1);
        EXPECT_EQ(tree->countOfFiles(), kFiles + 2);
        EXPECT_EQ(tree->itemAtIndex(kFiles + 2)->parentURL(),
                  QUrl::fromLocalFile(QFile::decodeName(QByteArrayLiteral("/r/Caches///sub \xc3\xa9/\xe2\x82"))));
        for (int i = 0; i < kFiles; ++i) {
            // Index 0 is the folder entry, so file i is found at i + 1.
            const SimpleFileTreeItemPtr item = tree->itemAtIndex(i + 1);
            ASSERT_TRUE(item);
            ASSERT_EQ(item->name(), QStringLiteral("file %1").arg(i));
            ASSERT_EQ(item->isAlias(), i % 7 == 0);
            // Asking again must return the same object, so that callers can compare items by
            // address.
            ASSERT_EQ(item.get(), tree->itemAtIndex(i + 1).get()) << "one item per entry";
        }
        EXPECT_EQ(tree->itemAtIndex(0)->name(), QStringLiteral("sub é"));
        EXPECT_EQ(tree->itemAtIndex(0)->parentURL(), QUrl::fromLocalFile(QStringLiteral("/r/Caches//")));
        // Index 2 is file 1, an odd number and so inside the subfolder; index 3 is file 2, an even
        // one directly in the root folder.
        EXPECT_EQ(tree->itemAtIndex(2)->buildURL().toLocalFile(), urlIn(sub, QStringLiteral("file 1")));
        EXPECT_EQ(tree->itemAtIndex(3)->buildURL().toLocalFile(), urlIn(QStringLiteral("/r/Caches//"), QStringLiteral("file 2")));
        EXPECT_FALSE(tree->itemAtIndex(kFiles + 3));
        // Index 5000 is file 4999, odd and so in the subfolder. The entry after it is the one with
        // the undecodable name.
        held = tree->itemAtIndex(kFiles);
        nested = tree->itemAtIndex(kFiles + 1);
        copied.emplace(*tree->itemAtIndex(2));
    }
    // The tree is gone: what was handed out, and a copy, still answer.
    EXPECT_EQ(held->name(), QStringLiteral("file %1").arg(kFiles - 1));
    EXPECT_EQ(held->parentURL(), QUrl::fromLocalFile(sub));
    EXPECT_EQ(nested->name(), bad);
    EXPECT_EQ(nested->buildURL().toLocalFile(), urlIn(sub, bad));
    // Both handed-out items are released first, so that the copy has to answer by itself and
    // cannot lean on storage they were keeping alive.
    held.reset();
    nested.reset();
    EXPECT_EQ(copied->name(), QStringLiteral("file 1"));
    EXPECT_EQ(copied->buildURL().toLocalFile(), urlIn(sub, QStringLiteral("file 1")));
}

// A squeezed tree that grows again, from entries ending inside a block, at its end or just past
// it, keeps every entry and every folder's name, and an item handed out before it grew stays the
// item of its entry.
TEST(SimpleFileTreeTest, ASqueezedTreeGrowsAgainWithoutLosingAnEntry)
{
    // The two numbers decide where in a block the first squeeze falls and how far the tree then
    // grows.
    struct Case
    {
        int before; // walked entries before the first squeeze
        int after;  // added after it, before the second
    };
    // 8, 24 and 2,040 end the first, second and last growing blocks; 4,088 the first largest.
    const Case cases[] = {{1, 1}, {7, 2}, {8, 1}, {24, 1000}, {2039, 1}, {2040, 2048}, {4088, 3}, {5000, 0}};
    for (const Case &test : cases) {
        SCOPED_TRACE(testing::Message() << test.before << " then " << test.after);
        SimpleFileTree tree;
        const SimpleFileTree::Folder *folder = tree.addFolder(nullptr, QByteArrayLiteral("/r"));
        const SimpleFileTree::Folder *later = nullptr; // made after the first squeeze
        // Captures "later" by reference, so the same lambda puts entries into the first folder
        // before the squeeze and into the new subfolder after it.
        const auto add = [&](int from, int to) {
            for (int i = from; i < to; ++i) {
                // Numbers 5, 16, 27 and so on come in as finished items with a folder URL of their
                // own, so both ways of adding are mixed within the same blocks.
                if (i % 11 == 5)
                    tree.addItem(std::make_shared<const SimpleFileTreeItem>(true, false, QStringLiteral("given %1").arg(i),
                                                                            QUrl::fromLocalFile(QStringLiteral("/g"))));
                else
                    tree.addEntry(false, i % 3 == 0, QByteArray("e") + QByteArray::number(i), later ? later : folder);
            }
        };
        const auto check = [&](int count) {
            // An ASSERT leaves only the function it stands in, here the lambda. After a failure
            // the rest of the case still runs.
            ASSERT_EQ(tree.countOfItems(), count);
            for (int i = 0; i < count; ++i) {
                const SimpleFileTreeItemPtr item = tree.itemAtIndex(i);
                ASSERT_TRUE(item) << i;
                if (i % 11 == 5) {
                    ASSERT_EQ(item->buildURL().toLocalFile(), QStringLiteral("/g/given %1").arg(i));
                    ASSERT_TRUE(item->isDir());
                } else {
                    // For {7, 2}, entry 6 is expected at /r/e6 and entry 7 at /r/sub 7/e7: the
                    // number of entries before the squeeze is also part of the subfolder's name.
                    ASSERT_EQ(item->buildURL().toLocalFile(), (i < test.before ? QStringLiteral("/r/e%1") : QStringLiteral("/r/sub %2/e%1")).arg(i).arg(test.before));
                    ASSERT_EQ(item->isAlias(), i % 3 == 0);
                }
            }
        };
        add(0, test.before);
        tree.squeeze();
        check(test.before);
        // A bare address is enough, as it is only compared later. This item sits at the point
        // where the tree was cut, the place most exposed when growth starts again.
        const SimpleFileTreeItem *last = tree.itemAtIndex(test.before - 1).get();
        later = tree.addFolder(folder, QByteArray("sub ") + QByteArray::number(test.before));
        add(test.before, test.before + test.after);
        tree.squeeze();
        // The second call finds nothing left to trim and must change nothing.
        tree.squeeze();
        check(test.before + test.after);
        EXPECT_EQ(tree.itemAtIndex(test.before - 1).get(), last);
        EXPECT_FALSE(tree.itemAtIndex(test.before + test.after));
    }
}

TEST(SimpleFileTreeTest, ItemsAddedOneByOneKeepTheirPlaceWhenWalkedEntriesFollow)
{
    SimpleFileTree tree;
    tree.addItemWithURL(QUrl::fromLocalFile(QStringLiteral("/a/one")), false, true);
    const SimpleFileTree::Folder *folder = tree.addFolder(nullptr, QByteArrayLiteral("/b"));
    tree.addEntry(true, false, QByteArrayLiteral("two"), folder);
    // The three additions use three different ways in, and the list must keep the order of the
    // calls instead of grouping items by how they came.
    tree.addItem(std::make_shared<const SimpleFileTreeItem>(false, false, QStringLiteral("three"), QUrl::fromLocalFile(QStringLiteral("/c"))));
    ASSERT_EQ(tree.countOfItems(), 3);
    EXPECT_EQ(tree.countOfFolders(), 1);
    QStringList urls;
    for (int i = 0; i < 3; ++i)
        urls.append(tree.itemAtIndex(i)->buildURL().toLocalFile());
    EXPECT_EQ(urls, QStringList({QStringLiteral("/a/one"), QStringLiteral("/b/two"), QStringLiteral("/c/three")}));
    EXPECT_TRUE(tree.itemAtIndex(0)->isAlias());
}

TEST(SimpleFileTreeTest, ReadersOnSeveralThreadsSeeOneNamePerItem)
{
    SimpleFileTree tree;
    const SimpleFileTree::Folder *folder = tree.addFolder(nullptr, QByteArrayLiteral("/f"));
    // The tree is filled completely before the first thread starts. From then on the threads only
    // read, and that is the use being tested.
    for (int i = 0; i < 2000; ++i)
        tree.addEntry(false, false, QByteArray::number(i), folder);
    std::vector<std::thread> readers;
    // One slot for each thread, so the counters themselves need no lock.
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&tree, &wrong, t] {
            // All threads walk the same indexes from 0 upwards, which makes it likely that two of
            // them ask for an item for the first time at the same moment.
            for (int i = 0; i < 2000; ++i)
                if (tree.itemAtIndex(i)->name() != QString::number(i))
                    ++wrong[std::size_t(t)];
        });
    for (std::thread &reader : readers)
        reader.join();
    // Read after the joins, when no thread can still be writing to a slot.
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

} // namespace
