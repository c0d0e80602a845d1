// The history service: one presenter kept per opening, restores reported once on the main
// thread with the counts of the pipeline, and the results pool of an opening.
#include "engine/history/log/tests/LogTestSupport.h"
#include "engine/history/model/HRCustomLogs.h"
#include "engine/history/model/HRViewModels.h"
#include "screens/history/HRRestorationManager.h"
#include "platform/NotificationCenter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QThread>
#include <QtWidgets/QWidget>

#include <thread>
#include <vector>

namespace purgo {
namespace {

// Replaces the real presenter in the manager tests: start() opens nothing and just counts its
// calls. The listener is held weakly, so the fake does not keep it alive, and an empty lock()
// shows that no listener was handed in.
class FakePresenter final : public HRRestorationPresenter
{
public:
    void start() override { ++starts; }
    int starts = 0;
    QWidget *window = nullptr;
    std::weak_ptr<HRFileRestorationWindowControllerListener> listener;
};

// Keeps a strong reference to the presenters it makes, in order of creation. A presenter that the
// manager has already replaced can therefore still be inspected through made[0].
class FakePresenterFactory final : public HRRestorationPresenterFactory
{
public:
    HRRestorationPresenterPtr make(QWidget *window, const std::shared_ptr<HRFileRestorationWindowControllerListener> &listener) override
    {
        auto presenter = std::make_shared<FakePresenter>();
        presenter->window = window;
        presenter->listener = listener;
        made << presenter;
        return presenter;
    }
    QList<std::shared_ptr<FakePresenter>> made;
};

class Listener final : public HRFileRestorationWindowControllerListener
{
public:
    void fileRestorationWindowWantsToBeClosed(QWidget *, const HRResultsPoolPtr &) override {}
};

class HRRestorationManagerTest : public test::LogFixture
{
protected:
    void SetUp() override
    {
        test::LogFixture::SetUp();
        HRRestorationManager::setPresenterFactory(m_factory);
        // Instead of running a script, the runner reports a default result from a global queue, so
        // completions start away from the main thread. That is what gives the main-thread check
        // below its meaning.
        HRRestoreTasks::setRunnerForTesting([](const BashScriptPtr &, HRRestoreTasks::Completion completion) {
            platform::DispatchQueue::global().async([completion] { completion(BashTaskExecutionResult{}); });
        });
    }
    void TearDown() override
    {
        // Both hooks are static and outlive the fixture, so they are cleared here before the base
        // fixture is torn down. Otherwise a later test would inherit this runner and factory.
        HRRestoreTasks::setRunnerForTesting({});
        HRRestorationManager::setPresenterFactory(nullptr);
        test::LogFixture::TearDown();
    }
    std::shared_ptr<FakePresenterFactory> m_factory = std::make_shared<FakePresenterFactory>();
};

TEST_F(HRRestorationManagerTest, OpeningTwiceKeepsOnlyTheSecondPresenter)
{
    QWidget window;
    auto listener = std::make_shared<Listener>();
    HRRestorationManager &manager = HRRestorationManager::shared();
    EXPECT_EQ(&manager, &HRRestorationManager::shared());
    manager.present(&window, listener);
    // The second opening passes no listener, which lets the test tell the two presenters apart:
    // made[0] can lock its listener, while made[1] cannot.
    manager.present(&window, nullptr);
    ASSERT_EQ(m_factory->made.size(), 2);
    EXPECT_EQ(manager.presenter(), m_factory->made[1]);
    EXPECT_EQ(m_factory->made[0]->starts, 1);
    EXPECT_EQ(m_factory->made[1]->starts, 1);
    EXPECT_EQ(m_factory->made[0]->window, &window);
    EXPECT_EQ(m_factory->made[0]->listener.lock(), listener);
    EXPECT_FALSE(m_factory->made[1]->listener.lock());

    // Without a window nothing opens.
    manager.present(nullptr, listener);
    EXPECT_EQ(m_factory->made.size(), 2);
}

TEST_F(HRRestorationManagerTest, ARestoreReportsOnceOnTheMainThreadWithItsCounts)
{
    QDir().mkpath(home() + QStringLiteral("/Documents"));
    QList<HRRemovalLogPtr> items;
    for (const char *name : {"a", "b"}) {
        const QString inTrash = home() + QStringLiteral("/.Trash/") + QLatin1String(name);
        test::writeFile(inTrash, "x");
        items << std::make_shared<HRRemovalLogImpl>(QUrl::fromLocalFile(home() + QStringLiteral("/Documents/") + QLatin1String(name)),
                                                    QUrl::fromLocalFile(inTrash), 1);
    }
    // Unlike a and b, c is logged but not written to the trash, so there is nothing to move back.
    // It is the one error among the three items.
    items << std::make_shared<HRRemovalLogImpl>(QUrl::fromLocalFile(home() + QStringLiteral("/Documents/c")),
                                                QUrl::fromLocalFile(home() + QStringLiteral("/.Trash/c")), 1);

    HRResultsPoolImpl pool;
    int calls = 0;
    bool onMain = false;
    // The lambda captures locals by reference and runs after restore() may have returned. The
    // waits below keep those locals in scope until the completion has arrived.
    HRRestorationManager::shared().restore(items, [&](qint64 errors, qint64 total) {
        ++calls;
        onMain = QThread::currentThread() == QCoreApplication::instance()->thread();
        EXPECT_EQ(errors, 1);
        EXPECT_EQ(total, 3);
        pool.add(errors, total);
    });
    ASSERT_TRUE(test::waitUntil([&] { return calls > 0; }));
    // One more round of events gives a second completion, if one was queued, the chance to arrive
    // before the count is compared with 1.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(onMain);
    // The pool receives errors 1 and total 3, and 3 - 1 = 2 files count as restored.
    EXPECT_EQ(pool.successfulyCount(), 2);
    EXPECT_TRUE(pool.hasChanges());
    EXPECT_TRUE(HRRestorationManager::shared().removeRestorationManager());

    // An empty list still completes; a restore in which everything fails changes no count.
    std::optional<std::pair<qint64, qint64>> counts;
    HRRestorationManager::shared().restore({}, [&](qint64 errors, qint64 total) { counts = std::pair(errors, total); });
    ASSERT_TRUE(test::waitUntil([&] { return counts.has_value(); }));
    EXPECT_EQ(*counts, (std::pair<qint64, qint64>(0, 0)));
    counts.reset();
    // Item c fails again, now alone. The pool gains 1 - 1 = 0 and stays at the 2 from the first
    // restore.
    HRRestorationManager::shared().restore({items[2]}, [&](qint64 errors, qint64 total) {
        counts = std::pair(errors, total);
        pool.add(errors, total);
    });
    ASSERT_TRUE(test::waitUntil([&] { return counts.has_value(); }));
    EXPECT_EQ(pool.successfulyCount(), 2);
}

TEST(HRResultsPoolTest, ChangesAreRestoredFilesOrSwitchedLoginItems)
{
    HRResultsPoolImpl fresh;
    EXPECT_FALSE(fresh.hasChanges());
    EXPECT_EQ(fresh.successfulyCount(), 0);

    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    // The baseline is taken while fresh is alive, so its observer is already counted. The inner
    // pool must add exactly one and take it away again when its scope ends.
    const int observers = center.observerCount();
    {
        HRResultsPoolImpl pool;
        EXPECT_EQ(center.observerCount(), observers + 1);
        // The performer's name, whichever side used it first.
        center.post(HRStartupItemActionPerformerNotifications::loginItemStateChangedNotification(), QStringLiteral("any sender"));
        EXPECT_TRUE(pool.loginItemsStateChanged());
        EXPECT_TRUE(pool.hasChanges());
        EXPECT_EQ(pool.successfulyCount(), 0);
    }
    EXPECT_EQ(center.observerCount(), observers);
    EXPECT_TRUE(fresh.hasChanges()); // every living pool hears it

    HRResultsPoolImpl counted;
    // Successes add up over calls: 3 - 1 = 2, then 2 - 0 = 2, which makes 4. The later (3, 3) adds
    // 0.
    counted.add(1, 3);
    counted.add(0, 2);
    EXPECT_EQ(counted.successfulyCount(), 4);
    counted.add(3, 3);
    EXPECT_EQ(counted.successfulyCount(), 4);
    HRResultsPoolImpl none;
    // This pool is created after the notification was posted and restores 2 - 2 = 0 files, so
    // neither source of changes applies to it.
    none.add(2, 2);
    EXPECT_FALSE(none.hasChanges());
}

} // namespace
} // namespace purgo
