#include "engine/apps-list/AppsList.h"

#include "engine/apps/AppSecurityInfoManager.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/apps-list/SingleAppItem.h"
#include "engine/apps-model/BaseAppDisplayInfo.h"
#include "engine/leftovers-engine/AppDependencyGroup.h"
#include "engine/leftovers-engine/tests/ModelTestSupport.h"
#include "engine/permissions-privacy/PermissionsItemFactory.h"
#include "engine/permissions-privacy/AppPermissionType.h"
#include "engine/permissions-privacy/AppPermissionsInfo.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace purgo {
namespace {

using test::drainMainQueue;

class RecordingListView final : public AppsListListener
{
public:
    void onAppsListChanged(const AppsListPtr &) override { ++changes; }
    void onAddedItem(const AppsContainerPtr &item, const AppsListPtr &) override { added.append(item); }
    void onRemovedItem(const AppsContainerPtr &item, const AppsListPtr &) override { removed.append(item); }
    void onRemoveListChangedForList(const AppsListPtr &) override { ++selectionChanges; }
    int changes = 0;
    QList<AppsContainerPtr> added;
    QList<AppsContainerPtr> removed;
    int selectionChanges = 0;
};

class AppsListTest : public test::ModelFixture
{
protected:
    void SetUp() override
    {
        test::ModelFixture::SetUp();
        AppPermissionsItemFactory::setShared(std::make_shared<PermissionsItemFactory>());
        m_suite = QStringLiteral("com.quillory.tests.appslist.") + QString::number(::getpid());
        platform::UserDefaults::setStandardSuiteName(m_suite);
        AppsListManager::Environment env;
        env.securityInfo = std::make_shared<AppSecurityInfoManager>(
            nullptr, std::make_shared<AppsNotarizationStateManager>([](const QStringList &, const QString &) { return false; }));
        env.steamRealAppBundlePath = [](const QString &) { return std::optional<QString>(); };
        m_manager = AppsListManager::make(env);
        AppsListManager::setShared(m_manager);
    }
    void TearDown() override
    {
        AppsListManager::setShared(nullptr);
        AppPermissionsItemFactory::setShared(nullptr);
        platform::UserDefaults::standard()->remove(QStringLiteral("KEY_appsSortType_1"));
        platform::UserDefaults::standard()->remove(QStringLiteral("KEY_appsSortType_remains"));
        platform::UserDefaults::setStandardSuiteName({});
        test::ModelFixture::TearDown();
    }

    /// An entry named `name` whose files take `size` bytes.
    AppsContainerPtr entry(const QString &bundleId, const QString &name, qint64 size)
    {
        const AppsContainerPtr made = m_manager->getList()->addAppWithIdentifier(DomainBundleIdentifier::make(bundleId));
        made->displayInfo()->setDisplayName(name);
        made->dependenciesContainer()->addAppDependencyItem(item(file(bundleId + QStringLiteral(".bin")), test::kCaches, size));
        drainMainQueue();
        return made;
    }
    static QStringList names(const std::optional<QList<AppsContainerPtr>> &sorted)
    {
        QStringList result;
        if (sorted)
            for (const AppsContainerPtr &entry : *sorted)
                result.append(entry->displayName());
        return result;
    }

    QString m_suite;
    std::shared_ptr<AppsListManager> m_manager;
};

TEST_F(AppsListTest, SortsAsATableWithTiesByName)
{
    const auto date = [](int month) { return QDateTime(QDate(2024, month, 1), QTime(12, 0), Qt::UTC); };
    const auto permissions = [](const AppsContainerPtr &entry, int count) {
        AppPermissionTypeSet general;
        for (int kind = 0; kind < count; ++kind)
            general.insert(AppPermissionType(kind));
        entry->permissionsItem()->setPermissions(std::make_shared<AppPermissionsInfo>(general, AppPermissionTypeSet{}));
    };
    const auto alpha = entry(QStringLiteral("com.acme.alpha"), QStringLiteral("alpha"), 300);
    const auto beta = entry(QStringLiteral("com.acme.beta"), QStringLiteral("Beta"), 100);
    const auto charlie = entry(QStringLiteral("com.acme.charlie"), QStringLiteral("charlie"), 200);
    const auto delta = entry(QStringLiteral("com.acme.delta"), QStringLiteral("delta"), 50);
    alpha->displayInfo()->setLastAccessDate(date(3));
    beta->displayInfo()->setLastAccessDate(date(1));
    charlie->displayInfo()->setLastAccessDate(date(2));
    delta->displayInfo()->setLastAccessDate(std::nullopt);
    beta->displayInfo()->setDeveloperName(QString()); // unsigned: fully insecure
    charlie->displayInfo()->setNotarizationState(std::make_shared<NotarizationStateWrapper>(NotarizationState::insecure));
    alpha->displayInfo()->setDeveloperName(QStringLiteral("Acme"));
    delta->displayInfo()->setDeveloperName(QStringLiteral("Acme"));
    permissions(alpha, 2);
    permissions(charlie, 2);
    permissions(delta, 1);

    const QList<AppsContainerPtr> all = m_manager->getList()->getAppsWithSort(-1);
    ASSERT_EQ(all.size(), 4);
    struct Row
    {
        SORT_TYPE sort;
        QStringList expected;
    };
    const Row rows[] = {
        {0, {"alpha", "charlie", "Beta", "delta"}},
        {1, {"delta", "Beta", "charlie", "alpha"}},
        {2, {"alpha", "Beta", "charlie", "delta"}},
        {3, {"delta", "charlie", "Beta", "alpha"}},
        {4, {"alpha", "charlie", "Beta", "delta"}}, // no date is the oldest
        {5, {"delta", "Beta", "charlie", "alpha"}},
        {6, {"alpha", "Beta", "charlie", "delta"}},
        {7, {"alpha", "charlie", "Beta", "delta"}},
        {8, {"alpha", "delta", "charlie", "Beta"}},
        {9, {"Beta", "charlie", "alpha", "delta"}},
        {10, {"alpha", "charlie", "delta", "Beta"}},
        {11, {"Beta", "delta", "alpha", "charlie"}},
        {12, {"alpha", "Beta", "charlie", "delta"}},
    };
    const AppsListSorter &sorter = m_manager->getList()->sorter();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.sort);
        EXPECT_EQ(names(sorter.sortApps(all, row.sort)), row.expected);
    }
    EXPECT_FALSE(sorter.sortApps(all, AppsPresort(10)));
    EXPECT_FALSE(sorter.sortApps(all, AppsPresort(-1)));
}

TEST_F(AppsListTest, StoredSortsSurviveTheNewestView)
{
    const AppsListPtr list = m_manager->getList();
    const AppsListPtr leftovers = m_manager->getLeftovers();
    EXPECT_EQ(list->displaySortType(), 2) << "nothing stored";
    list->setDisplaySortType(0);
    leftovers->setDisplaySortType(5);
    EXPECT_EQ(list->displaySortType(), 0);
    EXPECT_EQ(leftovers->displaySortType(), 5);
    list->setDisplaySortType(7);
    EXPECT_EQ(list->displaySortType(), 7);
    EXPECT_EQ(AppsList::appsSortType(), 0) << "the newest view is not stored";
    list->removeAllAppsFromModel();
    EXPECT_EQ(list->displaySortType(), 0);

    const auto defaults = platform::UserDefaults::standard();
    for (const QVariant &stored : {QVariant(qint64(7)), QVariant(qint64(12)), QVariant(QStringLiteral("3")), QVariant(qint64(-1))}) {
        SCOPED_TRACE(stored.toString().toStdString());
        defaults->set(QStringLiteral("KEY_appsSortType_1"), stored);
        EXPECT_EQ(AppsList::appsSortType(), 2);
    }
    AppsList::setAppsSortType(12);
    EXPECT_EQ(defaults->value(QStringLiteral("KEY_appsSortType_1")).toLongLong(), -1) << "an invalid sort is never written";
}

TEST_F(AppsListTest, AnApplicationThatComesBackAbsorbsItsLeftover)
{
    const DomainIdentifierPtr id = DomainBundleIdentifier::make(QStringLiteral("com.acme.back"));
    const AppsContainerPtr leftover = m_manager->getLeftovers()->addAppWithIdentifier(id);
    const AppDependencyItemPtr cache = item(file(QStringLiteral("Caches/com.acme.back")), test::kCaches, 10);
    const AppDependencyItemPtr prefs = item(file(QStringLiteral("Preferences/com.acme.back.plist")), test::kPreferences, 10);
    leftover->dependenciesContainer()->addAppDependencyItem(cache);
    leftover->dependenciesContainer()->addAppDependencyItem(prefs);
    drainMainQueue();

    auto view = std::make_shared<RecordingListView>();
    m_manager->getList()->setListener(view);
    const AppsContainerPtr app = m_manager->getList()->addAppWithIdentifier(id);
    EXPECT_EQ(m_manager->getList()->addAppWithIdentifier(id), app) << "added once";
    drainMainQueue();
    EXPECT_EQ(view->added, QList<AppsContainerPtr>{app});
    EXPECT_FALSE(m_manager->getLeftovers()->getAppWithIdentifier(id)) << "the leftover entry is gone";
    EXPECT_TRUE(app->getDependencies()->isContainsItem(cache));
    EXPECT_TRUE(app->getDependencies()->isContainsItem(prefs));
    EXPECT_EQ(app->getList(), m_manager->getList());
    EXPECT_GT(view->changes, 0);
}

TEST_F(AppsListTest, RemainsCountPostsOncePerBurst)
{
    auto clock = std::make_shared<platform::ManualClock>();
    platform::SerialQueue queue(QStringLiteral("newest"), clock);
    int posts = 0;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        AppNotification::NewestRemainsCountChangedNotificationName(), QVariant(), [&](const platform::Notification &) { ++posts; });
    NewestItemsCounter remains(AppNotification::NewestRemainsCountChangedNotificationName(), queue);
    remains.setActualValue(1);
    clock->advance(50);
    remains.setActualValue(2);
    remains.setValueReseted(5);
    clock->advance(49);
    queue.sync([] {});
    EXPECT_EQ(posts, 0);
    clock->advance(1);
    queue.sync([] {});
    EXPECT_EQ(posts, 1);
    remains.setActualValue(2); // unchanged: nothing
    clock->advance(200);
    queue.sync([] {});
    EXPECT_EQ(posts, 1);
    // The visible value follows the reset value while it may be reset.
    EXPECT_EQ(remains.visibleValue(), 2);
    remains.setCanReset(true);
    EXPECT_EQ(remains.visibleValue(), 5);
    remains.resetValue();
    EXPECT_EQ(remains.visibleValue(), 0);

    // Only the leftovers list counts with a notification.
    EXPECT_FALSE(m_manager->getList()->newestCounter().notificationName());
    EXPECT_EQ(m_manager->getLeftovers()->newestCounter().notificationName(), AppNotification::NewestRemainsCountChangedNotificationName());
}

/// Writes down the reports in the order they arrive, with the count each change report sees.
class SequenceListView final : public AppsListListener
{
public:
    void onAppsListChanged(const AppsListPtr &list) override
    {
        events.append(QStringLiteral("changed %1").arg(list->countOfApps()));
        if (onChange)
            std::exchange(onChange, {})();
    }
    void onRemovedItem(const AppsContainerPtr &item, const AppsListPtr &) override
    {
        events.append(QStringLiteral("removed ") + item->displayName());
    }
    void onAddedItem(const AppsContainerPtr &, const AppsListPtr &) override {}
    void onRemoveListChangedForList(const AppsListPtr &) override {}
    QStringList events;
    std::function<void()> onChange;
};

TEST_F(AppsListTest, ChangesRideOnTheReportAlreadyQueued)
{
    const AppsListPtr list = m_manager->getList();
    const AppsContainerPtr a = entry(QStringLiteral("com.seq.a"), QStringLiteral("a"), 10);
    const AppsContainerPtr b = entry(QStringLiteral("com.seq.b"), QStringLiteral("b"), 10);
    const auto view = std::make_shared<SequenceListView>();
    list->setListener(view);
    int files = 0;
    const auto grow = [&](const AppsContainerPtr &entry) {
        entry->dependenciesContainer()->addAppDependencyItem(
            item(file(QStringLiteral("more/%1.bin").arg(++files)), test::kCaches, 100));
    };

    // A burst of file changes before the main queue runs: one report, which sees all of it.
    grow(a);
    grow(b);
    grow(a);
    drainMainQueue();
    EXPECT_EQ(view->events, QStringList{QStringLiteral("changed 2")});

    // A change after a notice is reported after that notice, never only before it.
    view->events.clear();
    grow(a);
    list->removeFromModelAppItem(b);
    grow(a);
    drainMainQueue();
    ASSERT_GE(view->events.size(), 3);
    EXPECT_EQ(view->events.first(), QStringLiteral("changed 1"));
    EXPECT_EQ(view->events.mid(view->events.size() - 2), (QStringList{QStringLiteral("removed b"), QStringLiteral("changed 1")}));

    // A change made while a report is delivered gets a report of its own.
    view->events.clear();
    view->onChange = [&] { grow(a); };
    grow(a);
    drainMainQueue();
    EXPECT_EQ(view->events, (QStringList{QStringLiteral("changed 1"), QStringLiteral("changed 1")}));
    list->setListener(nullptr);
}

TEST_F(AppsListTest, NewestEntriesAreCountedInAndOut)
{
    const AppsListPtr list = m_manager->getList();
    const AppsContainerPtr a = entry(QStringLiteral("com.acme.a"), QStringLiteral("a"), 1);
    const AppsContainerPtr b = entry(QStringLiteral("com.acme.b"), QStringLiteral("b"), 1);
    a->setIsNewest(true);
    EXPECT_EQ(list->countOfNewestItems(), 1);
    list->processNewestItems();
    EXPECT_EQ(list->displaySortType(), DisplaySort::newestFirst);
    list->removeFromModelAppItem(a);
    EXPECT_EQ(list->countOfNewestItems(), 0);
    list->processAllItemsAsNew();
    EXPECT_EQ(list->countOfNewestItems(), 1) << "every shown entry counts as new";
    EXPECT_TRUE(list->isContainsAppItem(b));
}

TEST_F(AppsListTest, WaitingSizesAreReportedUntilAllAreKnown)
{
    const AppsListPtr list = m_manager->getList();
    const AppsContainerPtr app = list->addAppWithIdentifier(DomainBundleIdentifier::make(QStringLiteral("com.acme.sized")));
    EXPECT_FALSE(list->isHasAppsThatSearchDependencies());
    const AppDependencyItemPtr waiting = item(file(QStringLiteral("waiting.bin")), test::kCaches);
    app->dependenciesContainer()->addAppDependencyItem(waiting);
    drainMainQueue();
    EXPECT_TRUE(list->isHasAppsThatSearchDependencies());
    waiting->getFileItemData()->onSizeCalculated(42);
    EXPECT_FALSE(list->isHasAppsThatSearchDependencies());
    EXPECT_FALSE(list->isHasAppsThatSearchDependencies()) << "stays false until the files change again";
}

} // namespace
} // namespace purgo
