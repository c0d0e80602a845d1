/*
 * Checks the user's skip list of extensions: its two identifier tables, its stored form in the
 * user defaults, the way it takes items from their group and gives them back, and its use from two
 * threads. The tests compare the entries in memory with the stored dictionary and with a count of
 * change notifications. Where a group has to consult the list, the list is registered with the
 * model services before the items are added.
 */
#include "engine/extensions/model/ExtGroup.h"
#include "engine/extensions/model/UserExtSkipList.h"
#include "engine/extensions/model/tests/ExtModelFixture.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace purgo::extensions {
namespace {

class UserExtSkipListTest : public test::ExtModelFixture
{
protected:
    void SetUp() override
    {
        // The base comes first because it selects the defaults suite and the temporary home that
        // the list works on.
        test::ExtModelFixture::SetUp();
        m_posts = platform::NotificationCenter::defaultCenter().addObserver(
            UserExtSkipList::changedNotificationName, {}, [this](const platform::Notification &) { ++m_changes; });
    }
    void TearDown() override
    {
        // The observer captures this fixture, so its token is released before the base resets the
        // services and before the fixture itself goes away.
        m_posts.reset();
        test::ExtModelFixture::TearDown();
    }

    // Reads the defaults anew on each call, so it shows what was written and not what the list
    // holds in memory. A missing key and an empty dictionary both come back as an empty map.
    static QVariantMap stored() { return platform::UserDefaults::standard()->value(UserExtSkipList::storedKey).toMap(); }

    platform::ObserverToken m_posts;
    // Atomic because one of the tests uses the list from a second thread.
    std::atomic<int> m_changes{0};
};

TEST(UserExtSkipListTables, BothTablesWhole)
{
    const char *written[] = {"1si", "3ip", "4w", "5ss", "9bp", "6pp", "inst"};
    for (int type = 0; type <= 6; ++type)
        EXPECT_EQ(UserExtSkipList::convertGroupIdentifierFromGroupType(type), QString::fromLatin1(written[type]));
    EXPECT_FALSE(UserExtSkipList::convertGroupIdentifierFromGroupType(7).has_value());
    // Reading accepts more than writing produces: "2li" and "1la" are read as type 0, which is
    // written as "1si". "7mi" is read as type 7 here, although loading a stored list turns its
    // entries into "inst" ones.
    const std::pair<const char *, ExtGroupType> read[] = {{"1si", 0}, {"2li", 0}, {"1la", 0}, {"3ip", 1}, {"4w", 2},
                                                          {"5ss", 3}, {"9bp", 4}, {"6pp", 5}, {"inst", 6}, {"7mi", 7},
                                                          {"8ii", 7}, {"ip", 7}};
    for (const auto &[identifier, type] : read)
        EXPECT_EQ(UserExtSkipList::convertGroupTypeFromGroupIdentifier(QString::fromLatin1(identifier)), type) << identifier;
    EXPECT_EQ(UserExtSkipList::convertGroupTypeFromGroupIdentifier(std::nullopt), 7);
}

TEST_F(UserExtSkipListTest, StoredFormsAndTheOldInstallationsConversion)
{
    // Of the three "1si" entries only the first survives loading: "stray" is no dictionary, and
    // the last has a number as its identifier. The "zz" group is dropped whole because its
    // identifier is unknown.
    const QVariantMap value{
        {"1si", QVariantList{QVariantMap{{"groupId", "1si"}, {"uniqueIdentifier", "1si:/a"}, {"displayName", "A"}},
                             QStringLiteral("stray"), QVariantMap{{"groupId", "1si"}, {"uniqueIdentifier", 5}}}},
        {"7mi", QVariantList{QVariantMap{{"groupId", "7mi"}, {"uniqueIdentifier", "7mi:/d/Tool.dmg"}}}},
        {"zz", QVariantList{QVariantMap{{"groupId", "zz"}, {"uniqueIdentifier", "zz:x"}}}},
    };
    platform::UserDefaults::standard()->set(UserExtSkipList::storedKey, value);
    UserExtSkipList list;
    EXPECT_EQ(list.groupIdentifiersWithItems(), (QStringList{"1si", "inst"}));
    const auto installs = list.itemsForGroupIdentifier(QStringLiteral("inst"));
    ASSERT_TRUE(installs && installs->size() == 1);
    // The prefix is rewritten together with the group, "7mi:/d/Tool.dmg" to "inst:/d/Tool.dmg";
    // otherwise the entry would not match the identity an installation item reports.
    EXPECT_EQ(installs->front()->uniqueIdentifier(), QStringLiteral("inst:/d/Tool.dmg"));
    EXPECT_EQ(installs->front()->groupIdentifier(), QStringLiteral("inst"));
    EXPECT_TRUE(stored().contains("7mi")) << "loading writes nothing";
    EXPECT_EQ(m_changes.load(), 0);
    EXPECT_FALSE(list.itemsForGroupIdentifier(QStringLiteral("zz")).has_value());

    auto group = GenericExtGroup::create(ExtGroupStartupItems, std::nullopt);
    // The first real change writes the whole list in its loaded form: "7mi" disappears, "inst"
    // holds the converted entry, and "1si" holds the loaded "/a" plus the new item, all with one
    // notification.
    list.addExtItem(item(group, QStringLiteral("login")));
    EXPECT_FALSE(stored().contains("7mi"));
    EXPECT_EQ(stored().value("inst").toList().size(), 1);
    EXPECT_EQ(stored().value("1si").toList().size(), 2);
    EXPECT_EQ(m_changes.load(), 1);
}

TEST_F(UserExtSkipListTest, AddingTwiceRelinksWithoutAWriteAndRemovalShowsTheItemAgain)
{
    auto list = std::make_shared<UserExtSkipList>();
    ExtModelServices::setUserSkipList(list);
    auto group = GenericExtGroup::create(ExtGroupStartupItems, std::nullopt);
    auto login = item(group, QStringLiteral("login"));
    group->addItem(login);
    list->addExtItem(login);
    EXPECT_EQ(group->countOfItems(), 0) << "the list hands the item to its group";
    const auto entries = stored().value("1si").toList();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].toMap().value("uniqueIdentifier").toString(), "1si:" + *login->pathToDelete());
    const int writes = m_changes.load();

    // A second object for the same path, as another scan would make. It has the same identity as
    // `login`, so the existing entry is linked to it instead of a new one being added.
    auto again = item(group, QStringLiteral("login"));
    group->addItem(again);
    EXPECT_EQ(m_changes.load(), writes) << "a relink writes nothing";
    EXPECT_EQ(list->itemsForGroupIdentifier("1si")->front()->skipItemGenerator(), again);

    // The entry gives back the item it was last linked to, so the group ends up with `again` and
    // not with `login`.
    list->removeExtItem(*again);
    EXPECT_EQ(m_changes.load(), writes + 1);
    EXPECT_TRUE(stored().value("1si").toList().isEmpty());
    EXPECT_EQ(group->allItems(), std::vector<GenericExtItemPtr>{again});

    list->reset();
    // A reset stores an empty dictionary and keeps the key. stored() cannot tell the two apart,
    // hence the separate check.
    EXPECT_TRUE(platform::UserDefaults::standard()->value(UserExtSkipList::storedKey).isValid());
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_TRUE(list->groupIdentifiersWithItems().isEmpty());
}

TEST_F(UserExtSkipListTest, ScanQueueAddsSkippedItemsWhileTheMainThreadRemovesEntries)
{
    auto list = std::make_shared<UserExtSkipList>();
    ExtModelServices::setUserSkipList(list);
    auto group = GenericExtGroup::create(ExtGroupWidgets, std::nullopt);
    std::vector<GenericExtItemPtr> items;
    for (int i = 0; i < 200; ++i) {
        items.push_back(item(group, QStringLiteral("w%1").arg(i)));
        list->addExtItem(items.back());
    }
    std::thread scan([&] {
        for (const auto &i : items)
            group->addItem(i);
    });
    // Removes the even-numbered entries while the other thread offers all 200 items. Either order
    // must work: an item offered before its removal is relinked and then given back, and one
    // offered afterwards goes straight into the group.
    for (int i = 0; i < 200; i += 2)
        list->removeExtItem(*items[size_t(i)]);
    scan.join();
    // Each item must be in exactly one place, the group or the list. One that was lost, or that is
    // in both, gives two equal answers and fails.
    for (const auto &i : items) {
        const bool listed = list->containsItem(*i);
        EXPECT_NE(group->hasItem(i), listed) << i->name().toStdString();
    }
}

} // namespace
} // namespace purgo::extensions
