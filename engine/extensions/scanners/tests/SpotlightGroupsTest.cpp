/*
 * Exercises groups that gather items in two stages: a fast listing of known folders, then a
 * Spotlight query whose results pass a path filter. The refresh completion marks the end of the
 * first stage only, so tests that need the query's items wait on the running search count and the
 * item count together. Items are created at once but join the group later on the main queue, which
 * is why most checks sit behind an event-pumping wait. The remaining tests cover the cache of
 * items by path, the name and path filters and the skip list.
 */
#include "engine/extensions/model/ExtModelServices.h"
#include "engine/extensions/model/UserExtSkipList.h"
#include "engine/extensions/model/tests/ExtModelFixture.h"
#include "engine/extensions/scanners/SpotlightGroups.h"
#include "engine/files/SpotlightEasySearch.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace purgo::extensions {
namespace {

class SpotlightGroupsTest : public test::ExtModelFixture
{
protected:
    // Takes a condition instead of a flag because some tests wait for several facts at once. It is
    // evaluated once more after the loop, so a condition that turns true in the last pass still
    // counts, and a timeout of 20 s returns false.
    static bool waitUntil(const std::function<bool()> &condition)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition() && timer.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return condition();
    }

    // Sorted so that the comparisons do not depend on the order in which the listing and the query
    // deliver items.
    static QStringList names(const GenericExtGroupPtr &group)
    {
        QStringList found;
        for (const auto &item : group->allItems())
            found << item->name();
        found.sort();
        return found;
    }

    // `relative` starts at the demo root, not at the home folder: "Users/ann/Downloads/Tool.pkg"
    // is the file the tests also reach as m_home + "/Downloads/Tool.pkg".
    void file(const QString &relative) { purgo::test::writeFile(m_root + QLatin1Char('/') + relative, "data"); }
};

/// A group without a predicate: only its fast-scan folder.
class FastScanOnlyGroup final : public ExtGroupWithSpotlightSearch
{
public:
    explicit FastScanOnlyGroup(QString folder)
        : ExtGroupWithSpotlightSearch(ExtGroupInstallations, std::nullopt), m_folder(std::move(folder)) {}
    GenericExtItemPtr buildItemWithContentPath(const QString &path) override
    {
        // shared_from_this needs a group already owned by a shared_ptr, so the group has to be
        // made through GenericExtGroup::create and not on the stack.
        return InstallationExtItem::make(shared_from_this(), path);
    }
    QStringList pathsOfFoldersForFastScan() const override { return {m_folder}; }
    // Accepts each name, so what the group finds depends on the folder alone.
    bool isCanBuildItemWithFileNameDuringFastScan(const QString &) const override { return true; }

private:
    const QString m_folder;
};

TEST_F(SpotlightGroupsTest, FastScanThenQueryWithTheSystemAndLibraryFoldersLeftOut)
{
    file(QStringLiteral("Users/ann/Downloads/Tool.pkg"));
    file(QStringLiteral("Users/ann/Downloads/Disk.DMG"));
    file(QStringLiteral("Users/ann/Downloads/Game.ipa"));
    // In a scanned folder but with an extension the group does not take, so it must not appear in
    // either list of names.
    file(QStringLiteral("Users/ann/Downloads/notes.txt"));
    file(QStringLiteral("Users/ann/Music/iTunes/iTunes Media/Mobile Applications/Phone.IPA"));
    file(QStringLiteral("Users/ann/Documents/Old/Archive.dmg"));
    // This file and the next two have accepted extensions but lie under the system's Library,
    // under private and under the user's Library. They must stay out even after the query has
    // finished.
    file(QStringLiteral("Library/Updates/System.pkg"));
    file(QStringLiteral("private/tmp/Cache.dmg"));
    file(QStringLiteral("Users/ann/Library/Caches/Helper.pkg"));

    auto group = GenericExtGroup::create<InstallationsExtGroup>();
    bool done = false;
    group->refreshWithCompletion([&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(names(group), (QStringList{"Disk.DMG", "Game.ipa", "Phone.IPA", "Tool.pkg"}))
        << "the completion follows the fast scan; the query's items come later";

    // Both halves are needed: the search can end before its items have been added on the main
    // queue, and the count alone would not show that the query is over. Archive.dmg, in Documents,
    // is the fifth item and comes from the query.
    ASSERT_TRUE(waitUntil([&] { return SpotlightEasySearch::runningSearchCount() == 0 && group->countOfItems() == 5; }));
    EXPECT_EQ(names(group), (QStringList{"Archive.dmg", "Disk.DMG", "Game.ipa", "Phone.IPA", "Tool.pkg"}))
        << "a package found by both the listing and the query is one item";
    for (const auto &item : group->allItems()) {
        EXPECT_FALSE(item->canBeDisabled());
        EXPECT_FALSE(item->isEnabled());
    }
    // The sort reports false for an order the group does not offer, so a caller can tell that
    // nothing was sorted by kind.
    EXPECT_FALSE(group->sortedItemsUsingSort(ExtSortKind)) << "installation files have no kind order";
}

TEST_F(SpotlightGroupsTest, OnePathMakesOneItemUntilTheNextClearing)
{
    file(QStringLiteral("Users/ann/Downloads/Tool.pkg"));
    const QString path = m_home + QStringLiteral("/Downloads/Tool.pkg");
    auto group = GenericExtGroup::create<InstallationsExtGroup>();
    const auto first = group->addItemWithContentPath(path);
    ASSERT_NE(first, nullptr);
    // The second call returns the same object although the group still counts no items: the lookup
    // by path is filled during the call, ahead of the queued insertion.
    EXPECT_EQ(group->addItemWithContentPath(path), first);
    EXPECT_EQ(group->findCreatedItemByPath(path), first);
    EXPECT_EQ(group->countOfItems(), 0) << "added on the main queue, after the call";
    ASSERT_TRUE(waitUntil([&] { return group->countOfItems() == 1; }));
    // One more pass over the event queue, so that a second insertion left by the repeated call
    // would show up in the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(group->countOfItems(), 1);
    EXPECT_EQ(group->addItemWithContentPath(std::nullopt), nullptr);

    group->clearContent();
    EXPECT_EQ(group->findCreatedItemByPath(path), nullptr);
    const auto second = group->addItemWithContentPath(path);
    // `first` is still held here, so the new item cannot reuse its address and the comparison
    // really tells two objects apart.
    EXPECT_NE(second, first);
}

TEST_F(SpotlightGroupsTest, QueryResultsTable)
{
    auto group = GenericExtGroup::create<InstallationsExtGroup>();
    // The filter works on whole folder names below the demo root. Under the home folder,
    // "/Library/Caches/e.dmg" is refused while "/LibraryOld/f.dmg" passes, so a bare prefix test
    // on "/Library" would be wrong. An empty path is refused too.
    const struct
    {
        QString path;
        bool accepted;
    } rows[] = {
        {m_home + "/Downloads/a.pkg", true},
        {m_root + "/Applications/Setup.dmg", true},
        {m_root + "/Library/a.pkg", false},
        {m_root + "/System/b.dmg", false},
        {m_root + "/private/var/c.pkg", false},
        {m_root + "/usr/local/d.pkg", false},
        {m_home + "/Library/Caches/e.dmg", false},
        {m_home + "/LibraryOld/f.dmg", true},
        {QString(), false},
    };
    for (const auto &row : rows)
        EXPECT_EQ(group->isCanBuildItemWithPathDuringSpotlightScan(row.path), row.accepted) << row.path.toStdString();
    // The extension is compared without regard to case.
    for (const char *name : {"a.dmg", "b.PKG", "c.Ipa"})
        EXPECT_TRUE(group->isCanBuildItemWithFileNameDuringFastScan(QString::fromLatin1(name)));
    // Only the last extension counts, and it needs its dot: "a.dmg.part" is a partial file and
    // "pkg" is a name without an extension.
    for (const char *name : {"a.zip", "pkg", "a.dmg.part"})
        EXPECT_FALSE(group->isCanBuildItemWithFileNameDuringFastScan(QString::fromLatin1(name)));
}

TEST_F(SpotlightGroupsTest, WithoutAPredicateOnlyTheFastScanRuns)
{
    file(QStringLiteral("Users/ann/Inbox/x.bin"));
    auto group = GenericExtGroup::create<FastScanOnlyGroup>(m_home + QStringLiteral("/Inbox"));
    bool done = false;
    group->refreshWithCompletion([&] { done = true; });
    // Waits for the item as well as for the completion, since the insertion is queued separately.
    ASSERT_TRUE(waitUntil([&] { return done && group->countOfItems() == 1; }));
    EXPECT_EQ(SpotlightEasySearch::runningSearchCount(), 0);
    EXPECT_FALSE(group->isScanning());
}

TEST_F(SpotlightGroupsTest, APathTheUserAddsGoesOnTheSkipList)
{
    file(QStringLiteral("Users/ann/Downloads/Tool.pkg"));
    auto list = std::make_shared<UserExtSkipList>();
    ExtModelServices::setUserSkipList(list);
    auto group = GenericExtGroup::create<InstallationsExtGroup>();
    // Refused by its extension, so it leaves no trace on the list; the identifiers checked below
    // come from Tool.pkg alone.
    EXPECT_FALSE(group->addToSkipListItemWithPath(m_home + QStringLiteral("/Downloads/readme.txt")));
    EXPECT_TRUE(group->addToSkipListItemWithPath(m_home + QStringLiteral("/Downloads/Tool.pkg")));
    EXPECT_EQ(list->groupIdentifiersWithItems(), QStringList{QStringLiteral("inst")});
    // The skipped item also arrives on the main queue. Once it is there, a visible count of zero
    // shows that it went to the skipped items instead of the shown ones.
    ASSERT_TRUE(waitUntil([&] { return !group->skippedItems().empty(); }));
    EXPECT_EQ(group->countOfItems(), 0) << "the skipped file is not shown";
}

} // namespace
} // namespace purgo::extensions
