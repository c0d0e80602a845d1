/*
 * Drives the skip list through its public calls and checks each change in three places: the list's
 * own answers, the notification count in `m_posts`, and the property list file of the group suite.
 * Where a listener is set, its recorded calls are a fourth. The fixture subscribes before a test
 * body makes its list, so posts are counted from the first change. Skipped applications and
 * skipped versions are two separate stores under two keys, and the tests check that one does not
 * disturb the other.
 */
#include "engine/updates-discovery/UpdatesSkipList.h"

#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "foundation/preferences/ApplicationSettings.h"
#include "engine/updates-core/tests/UpdatesTestSupport.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

namespace purgo {
namespace {

// Both callbacks write to one list, so a test can compare the order of additions and removals as
// well as their number.
struct RecordingListener final : UpdatesSkipListListener
{
    void onRemovedFromSkipList(const QString &path) override { calls.append(QStringLiteral("removed ") + path); }
    void onAddedToSkipList(const QString &path) override { calls.append(QStringLiteral("added ") + path); }
    QStringList calls;
};

class SkipListTest : public test::UpdatesFixture
{
protected:
    // The base fixture is set up first and torn down last. The observer captures `this`, so its
    // token is reset while the fixture is still whole.
    void SetUp() override
    {
        UpdatesFixture::SetUp();
        m_observer = platform::NotificationCenter::defaultCenter().addObserver(
            UpdatesSkipListImpl::kChangedNotification, {}, [this](const platform::Notification &) { ++m_posts; });
    }
    void TearDown() override
    {
        m_observer.reset();
        UpdatesFixture::TearDown();
    }
    /// The group suite as another program would read it from disk.
    QVariantMap groupFile() const
    {
        // Reads the file rather than the defaults object, so an expectation on it holds only once
        // the list has written to disk. A failed read gives an empty map and shows up as missing
        // keys.
        const auto read = platform::PropertyList::readFile(UserDefaultsSettings::appGroupDefaults()->filePath());
        return read.ok() ? read.value().toMap() : QVariantMap{};
    }

    platform::ObserverToken m_observer;
    int m_posts = 0;
};

TEST_F(SkipListTest, ApplicationsAreKeptInTheGroupSuiteAndToldOnce)
{
    auto listener = std::make_shared<RecordingListener>();
    UpdatesSkipListImpl list;
    list.setListener(listener);

    list.add(QStringLiteral("/Applications/A.app"));
    list.add(QStringLiteral("/Applications/A.app")); // already there: no save, no post, no call
    list.add(QStringLiteral("/Applications/B.app"));
    // Three calls but two posts: the second A.app changed nothing.
    EXPECT_EQ(m_posts, 2);
    EXPECT_TRUE(list.isSkipped(QStringLiteral("/Applications/A.app")));
    // Paths are compared with case, even though a file system may treat both spellings as one.
    EXPECT_FALSE(list.isSkipped(QStringLiteral("/applications/a.app")));
    EXPECT_EQ(groupFile().value(UpdatesSkipListImpl::kSkippedItemsKey).toStringList(),
              (QStringList{QStringLiteral("/Applications/A.app"), QStringLiteral("/Applications/B.app")}));

    list.remove(QStringLiteral("/Applications/Missing.app")); // saves, posts and tells all the same
    list.remove(QStringLiteral("/Applications/A.app"));
    // Two posts from the additions and two from the removals, the one for the absent path
    // included.
    EXPECT_EQ(m_posts, 4);
    EXPECT_EQ(listener->calls, (QStringList{QStringLiteral("added /Applications/A.app"), QStringLiteral("added /Applications/B.app"),
                                            QStringLiteral("removed /Applications/Missing.app"),
                                            QStringLiteral("removed /Applications/A.app")}));

    UpdatesSkipListImpl reread; // what the helper program sees
    // An assertion that stops the test, because `front()` on an empty list is undefined.
    ASSERT_EQ(reread.skippedItems().size(), 1u);
    EXPECT_EQ(reread.skippedItems().front()->path(), QStringLiteral("/Applications/B.app"));
}

TEST_F(SkipListTest, SkippedVersionsMatchExactlyAndSurviveRemoval)
{
    auto listener = std::make_shared<RecordingListener>();
    UpdatesSkipListImpl list;
    list.setListener(listener);
    const QString app = QStringLiteral("/Applications/A.app");

    EXPECT_FALSE(list.shouldSkip(QString(), app));
    // One version is kept for each application, so 2.1 replaces 2.0 instead of joining it.
    list.skip(QStringLiteral("2.0"), app);
    list.skip(QStringLiteral("2.1"), app);
    struct Row { QString version; QString key; bool skipped; };
    // The match is on the exact text: the trailing space in "2.1 " is enough to miss, and the
    // version counts only for the application it was skipped for.
    for (const Row &row : {Row{QStringLiteral("2.1"), app, true}, Row{QStringLiteral("2.0"), app, false},
                           Row{QStringLiteral("2.1 "), app, false}, Row{QStringLiteral("2.1"), QStringLiteral("/Applications/B.app"), false}})
        EXPECT_EQ(list.shouldSkip(row.version, row.key), row.skipped) << row.version.toStdString();
    // Skipping a version is told as an addition of the application's path, without the version,
    // and the second skip is told again.
    EXPECT_EQ(listener->calls, (QStringList{QStringLiteral("added ") + app, QStringLiteral("added ") + app}));

    // Adding and removing the whole application must leave its skipped version alone.
    list.add(app);
    list.remove(app);
    EXPECT_TRUE(list.shouldSkip(QStringLiteral("2.1"), app));
    // The versions are stored as the bytes of one JSON object, with application path as key and
    // version as value.
    const auto stored = QJsonDocument::fromJson(groupFile().value(UpdatesSkipListImpl::kSkippedVersionsKey).toByteArray());
    EXPECT_EQ(stored.object().value(app).toString(), QStringLiteral("2.1"));
}

TEST_F(SkipListTest, ResetClearsBothHalvesWithoutTellingTheListener)
{
    auto listener = std::make_shared<RecordingListener>();
    UpdatesSkipListImpl list;
    list.add(QStringLiteral("/Applications/A.app"));
    list.skip(QStringLiteral("3"), QStringLiteral("/Applications/A.app"));
    // Set only after the additions, so any recorded call could come from `reset()` alone.
    list.setListener(listener);
    const int before = m_posts;

    list.reset();
    EXPECT_GT(m_posts, before);
    EXPECT_TRUE(listener->calls.isEmpty());
    EXPECT_FALSE(list.isSkipped(QStringLiteral("/Applications/A.app")));
    EXPECT_FALSE(list.shouldSkip(QStringLiteral("3"), QStringLiteral("/Applications/A.app")));
    const QVariantMap file = groupFile();
    EXPECT_TRUE(file.value(UpdatesSkipListImpl::kSkippedItemsKey).toList().isEmpty());
    // The key must stay with an empty list. The check above would also pass if the key were gone.
    EXPECT_TRUE(file.contains(UpdatesSkipListImpl::kSkippedItemsKey));
    EXPECT_EQ(QJsonDocument::fromJson(file.value(UpdatesSkipListImpl::kSkippedVersionsKey).toByteArray()).object(), QJsonObject());
}

TEST_F(SkipListTest, StoredValuesAreReadDefensively)
{
    const auto defaults = UserDefaultsSettings::appGroupDefaults();
    const QString app = QStringLiteral("/Applications/A.app");
    // The raw values are put into the suite before a list exists, so it meets them as stored data
    // from elsewhere.
    defaults->set(UpdatesSkipListImpl::kSkippedItemsKey, QVariantList{app, app});
    defaults->set(UpdatesSkipListImpl::kSkippedVersionsKey, QByteArray("{not json"));
    {
        UpdatesSkipListImpl list;
        EXPECT_EQ(list.skippedItems().size(), 2u) << "a doubled path gives two items";
        EXPECT_FALSE(list.shouldSkip(QStringLiteral("1"), app));
        list.remove(app);
        EXPECT_TRUE(list.skippedItems().empty()) << "removing the path removes both";
        EXPECT_FALSE(list.isSkipped(app));
    }
    // One element that is no text rejects the whole array; the valid path beside it is not kept.
    defaults->set(UpdatesSkipListImpl::kSkippedItemsKey, QVariantList{app, 7});
    EXPECT_TRUE(UpdatesSkipListImpl().skippedItems().empty()) << "not an array of texts";
    // A bare text is refused too, although QVariant would turn it into a list of one.
    defaults->set(UpdatesSkipListImpl::kSkippedItemsKey, app);
    EXPECT_TRUE(UpdatesSkipListImpl().skippedItems().empty());
}

} // namespace
} // namespace purgo
