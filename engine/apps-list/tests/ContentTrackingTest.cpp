// Content tracking on a temporary support folder: what counts as new after a scan, what a save
// stores, and how the stored file and its folder are treated.
#include "engine/apps-list/ContentTracking.h"

#include "engine/apps-list/AppsList.h"
#include "engine/apps-list/tests/ExtensionGroupsFakes.h"
#include "engine/kb/domains/DomainIdentifier.h"
#include "platform/Clock.h"
#include "platform/KeyedArchive.h"
#include "platform/tests/EventLoopWait.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace purgo::test {
namespace {

/// Waits until the tracking queue ran everything queued before this call and the main queue
/// ran what that work posted.
void drainTracking()
{
    // The flag is set by a main-queue block that is itself posted from the tracking queue. Posting
    // it straight to the main queue could let it overtake results that earlier tracking work has
    // yet to post there.
    bool done = false;
    ContentTracker::trackingQueue().async([&done] { platform::onMain([&done] { done = true; }); });
    // A fatal assertion in a helper ends the helper alone. After a timeout the calling test still
    // goes on and reports its own failures.
    ASSERT_TRUE(spinUntil([&] { return done; }));
}

// Builds the bytes of a stored file: an archived map with the single key "content". It takes a
// bare QVariant so that a test can also store a value of the wrong type there, such as a string.
// If encoding fails, the expectation is recorded and an empty array comes back.
QByteArray contentFile(const QVariant &content)
{
    const auto bytes = platform::KeyedArchive::encode(QVariantMap{{QStringLiteral("content"), content}});
    EXPECT_TRUE(bytes.ok());
    return bytes.ok() ? bytes.value() : QByteArray();
}

// Holds what outlives a single manager: the folder on disk, the leftovers list and the extension
// groups. Two calls of start() in one test therefore act as two runs of the program over the same
// state.
class ContentTrackingTest : public ::testing::Test
{
protected:
    // Makes the support folder but not the ContentInfo folder inside it. A test that plants a
    // stored file has to create that folder first.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        support = m_dir.filePath(QStringLiteral("support"));
        ASSERT_TRUE(QDir().mkpath(support));
        leftovers = AppsList::make(AppsList::leftovers);
        groups = std::make_shared<FakeExtManager>();
    }

    /// A tracker manager as a fresh start of the program makes it.
    std::shared_ptr<ContentTrackerManager> start()
    {
        ContentTrackerManager::Sources sources;
        sources.applicationSupportFolder = support;
        // The lambda copies the list pointer, so a manager stays with the list that was current
        // when start() ran. Assigning a new list to the fixture affects later managers only.
        sources.leftovers = [list = leftovers] { return list; };
        sources.extensionGroups = [g = groups] { return g; };
        return std::make_shared<ContentTrackerManager>(sources);
    }

    // The tracker knows the entry by its unique identifier, which carries a prefix: "com.gone.one"
    // is compared and stored as "bi:com.gone.one".
    AppsContainerPtr addLeftover(const QString &bundleId)
    {
        return leftovers->addAppWithIdentifier(DomainBundleIdentifier::make(bundleId));
    }

    // Stands for one scan. It returns once the completion has run, so the checks after it see the
    // finished comparison. It does not save, so scanning twice in a row compares with the same
    // stored content.
    static void update(const std::shared_ptr<ContentTrackerManager> &manager)
    {
        bool done = false;
        manager->resetInfo();
        manager->updateInfoWithCompletion([&done] { done = true; });
        ASSERT_TRUE(spinUntil([&] { return done; }));
    }

    // The cast gives null for another kind of behaviour, and callers use the result unchecked, so
    // pass only trackers whose behaviour is the items one.
    static std::shared_ptr<ItemsContentTrackingBehaviour> behaviourOf(const ContentTrackerPtr &tracker)
    {
        return std::dynamic_pointer_cast<ItemsContentTrackingBehaviour>(tracker->trackingBehaviour());
    }

    // Reads the marks on the list entries, not the set held by the tracker. The two differ on a
    // first start, where the tracker reports new items while no entry is marked. Sorting makes the
    // comparison independent of the list's order.
    QStringList newestLeftovers() const
    {
        QStringList newest;
        leftovers->iterateAllItemsWithAction([&newest](const AppsContainerPtr &item) {
            if (item->isNewest())
                newest.append(item->domainIdentifier()->uniqueIdentifier());
        });
        newest.sort();
        return newest;
    }

    // Tests take the presence of this file as the sign that a save really wrote.
    QString remainsFile() const { return support + QStringLiteral("/ContentInfo/remains.dat"); }

    // Removes the folder and its content on destruction, so nothing stored by one test reaches
    // another.
    QTemporaryDir m_dir;
    QString support;
    AppsListPtr leftovers;
    std::shared_ptr<FakeExtManager> groups;
};

TEST_F(ContentTrackingTest, FirstStartMarksEverythingNewAndASaveMakesOnlyLaterEntriesNew)
{
    addLeftover(QStringLiteral("com.gone.one"));
    addLeftover(QStringLiteral("com.gone.two"));
    auto first = start();
    update(first);
    const auto remains = behaviourOf(first->remainsContentTracker());
    EXPECT_TRUE(remains->isFirstStart());
    EXPECT_TRUE(remains->isAllItemsNewest());
    // Nothing is stored yet, so both identifiers are in the set.
    EXPECT_EQ(remains->newestItems().size(), 2);
    EXPECT_TRUE(newestLeftovers().isEmpty()) << "the whole list counts as new, no entry is marked";
    // When the whole list is new, the counter's reset value is the size of the list, here 2.
    EXPECT_EQ(leftovers->newestCounter().valueForReset(), leftovers->countOfApps());

    first->remainsContentInfo()->saveContent();
    // The save does its work on the tracking queue, so the file can be looked for only after a
    // drain.
    drainTracking();
    ASSERT_TRUE(QFile::exists(remainsFile()));

    // The next start reads the file; one more leftover is the only new one.
    addLeftover(QStringLiteral("com.gone.three"));
    // The stored content holds one and two and the list now holds one, two and three, so the
    // difference is three alone.
    auto second = start();
    update(second);
    const auto later = behaviourOf(second->remainsContentTracker());
    EXPECT_FALSE(later->isFirstStart());
    EXPECT_FALSE(later->isAllItemsNewest());
    EXPECT_EQ(newestLeftovers(), QStringList{QStringLiteral("bi:com.gone.three")});

    // An unchanged list at the next scan marks nothing more.
    update(second);
    // No save came between the two scans, so three is still missing from the stored content and
    // stays new. After the save below it is stored too, and the next scan finds no difference.
    EXPECT_TRUE(behaviourOf(second->remainsContentTracker())->newestItems().contains(QStringLiteral("bi:com.gone.three")));
    second->remainsContentInfo()->saveContent();
    drainTracking();
    update(second);
    EXPECT_TRUE(behaviourOf(second->remainsContentTracker())->newestItems().isEmpty());
}

TEST_F(ContentTrackingTest, AnEmptyStoredContentIsNoFirstStart)
{
    ASSERT_TRUE(QDir().mkpath(support + QStringLiteral("/ContentInfo")));
    // A readable file with an empty list differs from a missing file: the first says that a run
    // has saved before, the second that none has.
    writeFile(remainsFile(), contentFile(QVariantList()));

    // No leftovers: nothing new.
    auto manager = start();
    update(manager);
    auto remains = behaviourOf(manager->remainsContentTracker());
    EXPECT_FALSE(remains->isFirstStart());
    EXPECT_TRUE(remains->newestItems().isEmpty());
    EXPECT_FALSE(remains->isAllItemsNewest());

    // Some leftovers: each is new, but the list is not "all new".
    addLeftover(QStringLiteral("com.gone.one"));
    addLeftover(QStringLiteral("com.gone.two"));
    update(manager);
    // The same behaviour object serves both scans. With a previous content of zero items, both
    // leftovers differ from it and are marked one by one, which a first start would not do.
    EXPECT_FALSE(remains->isAllItemsNewest());
    EXPECT_EQ(newestLeftovers(), (QStringList{QStringLiteral("bi:com.gone.one"), QStringLiteral("bi:com.gone.two")}));
}

TEST_F(ContentTrackingTest, StoredValuesThatAreNoDataAreIgnored)
{
    ASSERT_TRUE(QDir().mkpath(support + QStringLiteral("/ContentInfo")));
    // Only the byte arrays count as identifiers. Of these five values the string, the number and
    // the map are dropped, which leaves two.
    const QVariantList content{QByteArray("bi:com.gone.kept"), QStringLiteral("bi:com.gone.text"), 42,
                               QVariantMap{{QStringLiteral("x"), 1}}, QByteArray("\xc3\xa9t\xc3\xa9 any UTF-8 text")};
    writeFile(remainsFile(), contentFile(content));
    addLeftover(QStringLiteral("com.gone.kept"));
    addLeftover(QStringLiteral("com.gone.text"));
    auto manager = start();
    update(manager);
    const auto remains = behaviourOf(manager->remainsContentTracker());
    EXPECT_EQ(remains->previousContent().size(), 2);
    // The stored bytes are read as UTF-8, so text beyond ASCII survives the round trip.
    EXPECT_TRUE(remains->previousContent().contains(QString::fromUtf8("\xc3\xa9t\xc3\xa9 any UTF-8 text")));
    // The entry "kept" matches its stored bytes. The entry "text" was stored as a string and
    // dropped, so it counts as new although its characters are in the file.
    EXPECT_EQ(newestLeftovers(), QStringList{QStringLiteral("bi:com.gone.text")});
}

TEST_F(ContentTrackingTest, UnreadableFilesCountAsAFirstStart)
{
    // The rows fail at successive depths: the bytes do not decode, they decode to a list instead
    // of a map, and the map holds a string where a list belongs.
    const struct
    {
        const char *name;
        QByteArray bytes;
    } rows[] = {
        {"not an archive", QByteArray("garbage")},
        {"an archive of a list", platform::KeyedArchive::encode(QVariantList{1, 2}).value()},
        {"content is not an array", contentFile(QStringLiteral("bi:com.gone.one"))},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(QDir().mkpath(support + QStringLiteral("/ContentInfo")));
        writeFile(remainsFile(), row.bytes);
        // A fresh list per row keeps marks and entries of the previous row out. It has to be
        // assigned before start(), which copies the pointer.
        leftovers = AppsList::make(AppsList::leftovers);
        addLeftover(QStringLiteral("com.gone.one"));
        auto manager = start();
        update(manager);
        const auto remains = behaviourOf(manager->remainsContentTracker());
        EXPECT_TRUE(remains->isFirstStart());
        EXPECT_TRUE(remains->isAllItemsNewest());
    }
}

TEST_F(ContentTrackingTest, ASaveWithoutNewContentWritesNothing)
{
    auto manager = start();
    // Nothing collected yet: nothing is written.
    manager->remainsContentInfo()->saveContent();
    // Without the drain the check below could pass merely because the queued work had not run yet.
    drainTracking();
    EXPECT_FALSE(QFile::exists(remainsFile()));

    addLeftover(QStringLiteral("com.gone.one"));
    update(manager);
    manager->remainsContentInfo()->saveContent();
    drainTracking();
    ASSERT_TRUE(QFile::exists(remainsFile()));
    const QByteArray saved = readFile(remainsFile());
    const auto root = platform::KeyedArchive::decode(saved);
    ASSERT_TRUE(root.ok());
    // Identifiers are written as byte arrays, the one form that reading accepts.
    EXPECT_EQ(root.value().toMap().value(QStringLiteral("content")).toList(), QVariantList{QByteArray("bi:com.gone.one")});

    // The second save finds nothing new and does not write.
    ASSERT_TRUE(QFile::remove(remainsFile()));
    // The file was removed just before, so finding it again would prove a write. The collected
    // content equals what the first save stored, hence there is nothing to write.
    manager->remainsContentInfo()->saveContent();
    drainTracking();
    EXPECT_FALSE(QFile::exists(remainsFile()));
}

TEST_F(ContentTrackingTest, AnExtensionMovedToAnotherGroupIsNotNew)
{
    auto widgets = std::make_shared<FakeExtGroup>(QStringLiteral("group.widgets"));
    auto hiddenGroup = std::make_shared<FakeExtGroup>(QStringLiteral("group.hidden"));
    auto moved = widgets->add(QStringLiteral("Clock"), QStringLiteral("com.acme.clock"), QStringLiteral("clock-id"));
    // An identity is enough to be tracked; this item has no bundle identifier and is still
    // counted.
    hiddenGroup->add(QStringLiteral("Agent"), std::nullopt, QStringLiteral("agent-id"));
    widgets->add(QStringLiteral("No identity"), std::nullopt, std::nullopt);
    groups->shown = {widgets};
    groups->hidden = {hiddenGroup};

    auto first = start();
    update(first);
    const auto extensions = behaviourOf(first->extensionsContentTracker());
    EXPECT_TRUE(extensions->isAllItemsNewest());
    // The two are clock-id from the shown group and agent-id from the hidden one.
    EXPECT_EQ(extensions->newestItems().size(), 2) << "hidden groups count; an item without identity does not";
    // When everything is new the group is told once to treat all its items as new, and is not
    // asked to process single ones.
    EXPECT_EQ(widgets->events, QStringList{QStringLiteral("all")});
    first->extensionsContentInfo()->saveContent();
    drainTracking();

    // The clock moves to another group, and one new item appears.
    auto panels = std::make_shared<FakeExtGroup>(QStringLiteral("group.panels"));
    auto clockAgain = panels->add(QStringLiteral("Clock"), QStringLiteral("com.acme.clock"), QStringLiteral("clock-id"));
    auto fresh = panels->add(QStringLiteral("Fresh"), std::nullopt, QStringLiteral("fresh-id"));
    // Only the shown groups are replaced. The hidden group stays, so agent-id is still found and
    // matches its stored value.
    groups->shown = {panels};
    auto second = start();
    update(second);
    const auto later = behaviourOf(second->extensionsContentTracker());
    // Items are compared by identity without regard to the group: clock-id is a new object in a
    // new group, yet it is in the stored content. That leaves fresh-id.
    EXPECT_EQ(later->newestItems().keys(), QStringList{QStringLiteral("fresh-id")});
    EXPECT_TRUE(fresh->newest);
    EXPECT_FALSE(clockAgain->newest);
    // With some items already known, the group receives the call for single new items instead of
    // the one for all.
    EXPECT_EQ(panels->events, QStringList{QStringLiteral("newest")});
    (void)moved;
}

TEST_F(ContentTrackingTest, ALinkAtTheStorePlaceIsReplacedNeverFollowed)
{
    const QString outside = m_dir.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    // This text serves as a marker: if it is unchanged at the end, no write went through a link.
    writeFile(outside + QStringLiteral("/remains.dat"), "not yours");

    // A link in place of the folder.
    ASSERT_TRUE(QFile::link(outside, support + QStringLiteral("/ContentInfo")));
    addLeftover(QStringLiteral("com.gone.one"));
    auto manager = start();
    EXPECT_EQ(manager->trackersFolder(), support + QStringLiteral("/ContentInfo"));
    // The path is the same as before but now names a real folder, so the link was exchanged and
    // its target left alone.
    EXPECT_FALSE(QFileInfo(manager->trackersFolder()).isSymLink());
    EXPECT_TRUE(QFileInfo(manager->trackersFolder()).isDir());

    // A link in place of the file.
    const QString target = outside + QStringLiteral("/remains.dat");
    ASSERT_TRUE(QFile::link(target, remainsFile()));
    update(manager);
    EXPECT_TRUE(behaviourOf(manager->remainsContentTracker())->isFirstStart()) << "the link is not read";
    manager->remainsContentInfo()->saveContent();
    drainTracking();
    // Checking the link and its target together matters: a plain file at the store path and an
    // untouched target show that the save replaced the link instead of writing through it.
    EXPECT_FALSE(QFileInfo(remainsFile()).isSymLink());
    EXPECT_TRUE(QFileInfo(remainsFile()).isFile());
    EXPECT_EQ(readFile(target), QByteArray("not yours"));

    // A plain file in place of the folder.
    ASSERT_TRUE(QDir(support + QStringLiteral("/ContentInfo")).removeRecursively());
    writeFile(support + QStringLiteral("/ContentInfo"), "file");
    // The plain file is in place before this new manager starts, and a folder stands there
    // afterwards.
    EXPECT_TRUE(QFileInfo(start()->trackersFolder()).isDir());
}

TEST_F(ContentTrackingTest, WithoutASupportFolderNothingIsStored)
{
    // Neither the folder nor the extension groups are set, yet both trackers are made and the
    // update still completes.
    ContentTrackerManager::Sources sources;
    sources.leftovers = [list = leftovers] { return list; };
    ContentTrackerManager manager(sources);
    EXPECT_TRUE(manager.trackersFolder().isEmpty());
    ASSERT_EQ(manager.trackers().size(), 2);
    addLeftover(QStringLiteral("com.gone.one"));
    bool done = false;
    manager.updateInfoWithCompletion([&done] { done = true; });
    ASSERT_TRUE(spinUntil([&] { return done; }));
    EXPECT_TRUE(behaviourOf(manager.remainsContentTracker())->isAllItemsNewest());
    manager.remainsContentInfo()->saveContent();
    drainTracking();
    // No file could be written, but the save ended the first start all the same, so the behaviour
    // keeps that state in memory.
    EXPECT_FALSE(behaviourOf(manager.remainsContentTracker())->isFirstStart());
}

} // namespace
} // namespace purgo::test
