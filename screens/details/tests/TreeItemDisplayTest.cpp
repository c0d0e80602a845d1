// The folder-entry display snapshot and the rows' file answers.
#include "screens/details/SelectedFilesContexMenuItem.h"
#include "screens/details/TreeItemCellViewDisplayItem.h"

#include "engine/apps-list/AppsList.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/files/DepFileItem.h"
#include "engine/files/FileItem.h"
#include "engine/files/SimpleFileTree.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemRoot.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace purgo {
namespace {

// Gives each test its own temporary system root with a home folder and one cache folder. That
// folder holds a real file, a link to it and a link whose target does not exist, which are the
// cases the display code has to tell apart.
class TreeItemDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The root is process-wide state, so TearDown must reset it or later tests would resolve
        // paths inside a deleted folder.
        platform::SystemRoot::set(m_dir.path(), m_dir.path() + QStringLiteral("/Users/ann"));
        QDir().mkpath(folder());
        test::writeFile(folder() + QStringLiteral("/prefs.plist"), "x");
        QFile::link(folder() + QStringLiteral("/prefs.plist"), folder() + QStringLiteral("/link.plist"));
        // Nothing ever creates "gone", so this link can be found in the folder but cannot be
        // followed.
        QFile::link(folder() + QStringLiteral("/gone"), folder() + QStringLiteral("/broken"));
    }
    void TearDown() override { platform::SystemRoot::reset(); }

    QString folder() const { return m_dir.path() + QStringLiteral("/Users/ann/Library/Caches/com.ex.notes"); }

    QTemporaryDir m_dir;
};

// Runs each kind of folder entry through the snapshot and the context menu. In these rows the
// item's second constructor argument equals the expected alias sign, and the path is the parent
// folder joined with the name.
TEST_F(TreeItemDisplayTest, FolderEntriesShowTheirNamePathAndWhetherTheyCanBeRevealed)
{
    const QUrl parent = QUrl::fromLocalFile(folder());
    const struct
    {
        SimpleFileTreeItem item;
        QString path;
        bool alias;
        bool exists;
    } cases[] = {
        {SimpleFileTreeItem(false, false, QStringLiteral("prefs.plist"), parent), folder() + QStringLiteral("/prefs.plist"), false, true},
        {SimpleFileTreeItem(false, true, QStringLiteral("link.plist"), parent), folder() + QStringLiteral("/link.plist"), true, true},
        // A broken link is still something to show.
        {SimpleFileTreeItem(false, true, QStringLiteral("broken"), parent), folder() + QStringLiteral("/broken"), true, true},
        {SimpleFileTreeItem(false, false, QStringLiteral("removed.db"), parent), folder() + QStringLiteral("/removed.db"), false, false},
        // Without a folder URL: the placeholder path, nothing to reveal.
        {SimpleFileTreeItem(false, false, QStringLiteral("lost"), QUrl()), TreeItemCellViewDisplayItemImp::NonExistentPath, false, false},
    };
    for (const auto &c : cases) {
        // Adds the entry's name to a failure message, since all rows share the same assertions.
        SCOPED_TRACE(c.item.name().toStdString());
        const auto d = TreeItemCellViewDisplayItemImp::withSimpleFileTreeItem(c.item);
        EXPECT_EQ(d->title(), c.item.name());
        EXPECT_FALSE(d->titleColor());
        EXPECT_FALSE(d->version());
        EXPECT_FALSE(d->image().isNull());
        EXPECT_EQ(d->showAliasSign(), c.alias);
        EXPECT_TRUE(d->isPathStringRepresentsPath());
        EXPECT_EQ(d->pathString(), c.path);
        // The "broken" row expects true here. A check that follows links, as QFileInfo::exists
        // does, would answer false, so the link itself has to be looked at.
        EXPECT_EQ(d->fileExistsAtSpecifiedPath(), c.exists);
        // The menu works out existence separately from the snapshot, and the two answers must
        // agree for each row.
        EXPECT_EQ(SelectedFilesContexMenuItem::fileExists(c.item), c.exists);
    }
    // Only the existence can change after the snapshot.
    const auto d = TreeItemCellViewDisplayItemImp::withSimpleFileTreeItem(cases[0].item);
    // prefs.plist is still on disk, so a false answer can only come from the stored value and not
    // from a new look at the file system.
    d->setFileExistsAtSpecifiedPath(false);
    EXPECT_FALSE(d->fileExistsAtSpecifiedPath());
}

// An extension's file is given by path alone, so no title is derived from it, even though the path
// ends in a usable file name.
TEST_F(TreeItemDisplayTest, ExtensionFilesShowOnlyIconAndPath)
{
    const auto with = TreeItemCellViewDisplayItemImp::withExtensionDependencyPath(folder() + QStringLiteral("/prefs.plist"));
    EXPECT_TRUE(with->title().isEmpty());
    EXPECT_FALSE(with->showAliasSign());
    EXPECT_EQ(with->pathString(), folder() + QStringLiteral("/prefs.plist"));
    EXPECT_TRUE(with->fileExistsAtSpecifiedPath());
    // "No path" comes in two forms, an empty optional and an optional holding a null string; both
    // must lead to the placeholder path.
    for (const std::optional<QString> &none : {std::optional<QString>(), std::optional<QString>(QString())}) {
        const auto without = TreeItemCellViewDisplayItemImp::withExtensionDependencyPath(none);
        EXPECT_EQ(without->pathString(), TreeItemCellViewDisplayItemImp::NonExistentPath);
        EXPECT_FALSE(without->fileExistsAtSpecifiedPath());
        // Even without a file there must be an image to draw.
        EXPECT_FALSE(without->image().isNull());
    }
}

// Contrasts two kinds of related item: one backed by a real folder, which has a path and a URL,
// and the dock icon, which has only a label.
TEST_F(TreeItemDisplayTest, RelatedItemsGiveTheirPathAndTheDockIconItsGroupName)
{
    const FileItemPtr file = FileItem::createTreeForPath(folder(), 1, nullptr);
    // The tree is used right below, so a null result has to end the test here.
    ASSERT_TRUE(file);
    const AppDependencyItemPtr item = AppDependencyItem::make(DepFileItem::make(file, 0));
    const auto d = TreeItemCellViewDisplayItemImp::withAppDependencyItem(*item);
    EXPECT_EQ(d->title(), item->getName());
    // Related items carry a title colour of their own, while plain folder entries leave it unset.
    EXPECT_EQ(d->titleColor(), QColor(QStringLiteral("#5e6167")));
    EXPECT_TRUE(d->isPathStringRepresentsPath());
    EXPECT_EQ(d->pathString(), folder());
    EXPECT_TRUE(d->fileExistsAtSpecifiedPath());
    EXPECT_EQ(SelectedFilesContexMenuItem::fileURL(*item), QUrl::fromLocalFile(folder()));

    // No Notes.app is created under the root. The dock item answers with a label instead of a
    // path, so there is nothing to reveal and no file URL.
    const auto dock = AppDependencyDocIconItem::make(m_dir.path() + QStringLiteral("/Applications/Notes.app"));
    const auto dd = TreeItemCellViewDisplayItemImp::withAppDependencyItem(*dock);
    EXPECT_FALSE(dd->isPathStringRepresentsPath());
    EXPECT_EQ(dd->pathString(), QStringLiteral("Dock Icon"));
    EXPECT_FALSE(dd->fileExistsAtSpecifiedPath());
    EXPECT_FALSE(SelectedFilesContexMenuItem::fileURL(*dock));
}

} // namespace
} // namespace purgo
