#include "foundation/utilities/NetworkMonitor.h"
#include "foundation/utilities/ValueTracker.h"

#include "foundation/utilities/tests/QtPluginFiles.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <QtNetwork/QNetworkInformation>

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace purgo {
namespace {

class RecordingListener final : public ValueTrackerListener
{
public:
    RecordingListener(QString name, QStringList *log) : m_name(std::move(name)), m_log(log) {}
    void onValueTracker(ValueTracker &, double value) override
    {
        values.push_back(value);
        if (m_log)
            m_log->append(m_name);
    }
    std::vector<double> values;

private:
    QString m_name;
    QStringList *m_log;
};

void runMainQueue()
{
    QCoreApplication::processEvents();
}

TEST(ValueTrackerTest, MaximumTrackerAcceptsOnlyGrowth)
{
    auto tracker = ValueTracker::createMaxValueTracker();
    auto listener = std::make_shared<RecordingListener>(QStringLiteral("a"), nullptr);
    tracker->registerListener(listener);
    EXPECT_EQ(listener->values, std::vector<double>({0.0})) << "told the current value at once";
    tracker->updateValue(5);
    tracker->updateValue(3);
    EXPECT_EQ(listener->values.size(), 1u) << "told later, on the main queue";
    runMainQueue();
    EXPECT_EQ(listener->values, std::vector<double>({0.0, 5.0}));
    EXPECT_EQ(tracker->currentValue(), 5.0);

    tracker->resetTracker();
    runMainQueue();
    EXPECT_EQ(listener->values.size(), 2u) << "a reset tells nobody";
    tracker->updateValue(1);
    runMainQueue();
    EXPECT_EQ(listener->values.back(), 1.0);
}

TEST(ValueTrackerTest, NewValueTrackerAndCoalescedNotifications)
{
    auto tracker = ValueTracker::createNewValueTracker();
    auto listener = std::make_shared<RecordingListener>(QStringLiteral("a"), nullptr);
    tracker->registerListener(listener);
    tracker->updateValue(5);
    tracker->updateValue(5);
    runMainQueue();
    EXPECT_EQ(listener->values, std::vector<double>({0.0, 5.0}));

    tracker->updateValue(6);
    tracker->updateValue(8);
    runMainQueue();
    EXPECT_EQ(listener->values, std::vector<double>({0.0, 5.0, 8.0, 8.0})) << "both notifications read the value then";
}

TEST(ValueTrackerTest, ListenersNewestFirstTwiceWhenRegisteredTwiceAndGoneOnesDropped)
{
    QStringList log;
    auto tracker = ValueTracker::createMaxValueTracker();
    auto first = std::make_shared<RecordingListener>(QStringLiteral("first"), &log);
    auto gone = std::make_shared<RecordingListener>(QStringLiteral("gone"), &log);
    auto last = std::make_shared<RecordingListener>(QStringLiteral("last"), &log);
    tracker->updateValue(4);
    tracker->registerListener(first);
    tracker->registerListener(gone);
    tracker->registerListener(last);
    tracker->registerListener(first);
    EXPECT_EQ(first->values, std::vector<double>({4.0, 4.0}));
    runMainQueue(); // the notification of the update before registering
    log.clear();
    gone.reset();
    tracker->updateValue(9);
    runMainQueue();
    EXPECT_EQ(log, QStringList({"first", "last", "first"}));
}

TEST(ValueTrackerTest, PendingNotificationKeepsTheTrackerAlive)
{
    auto listener = std::make_shared<RecordingListener>(QStringLiteral("a"), nullptr);
    {
        auto tracker = ValueTracker::createMaxValueTracker();
        tracker->registerListener(listener);
        tracker->updateValue(2);
    }
    runMainQueue();
    EXPECT_EQ(listener->values, std::vector<double>({0.0, 2.0}));
}

// ---------------------------------------------------------------------------------------------

class FakePathSource final : public NetworkPathSource
{
public:
    void start(std::function<void(const NetworkPath &)> handler) override
    {
        m_handler = std::move(handler);
        m_lastHandler = m_handler;
    }
    void stop() override { m_handler = nullptr; }
    void deliver(NetworkPathStatus status, bool expensive)
    {
        if (m_handler)
            m_handler({status, expensive});
    }
    bool isStarted() const { return m_handler != nullptr; }
    /// The handler as it was last started; kept after `stop`, as a delivery under way may be.
    std::function<void(const NetworkPath &)> lastHandler() const { return m_lastHandler; }

private:
    std::function<void(const NetworkPath &)> m_handler;
    std::function<void(const NetworkPath &)> m_lastHandler;
};

class ReachabilityListener final : public NetworkMonitorStateListener
{
public:
    void networkReachabilityDidChange(bool isReachable) override
    {
        std::lock_guard guard(mutex);
        values.push_back(isReachable);
    }
    std::vector<bool> taken()
    {
        std::lock_guard guard(mutex);
        return values;
    }

private:
    std::mutex mutex;
    std::vector<bool> values;
};

/// Waits (at most a few seconds) until the monitor's queue has done what `done` looks for.
bool waitFor(const std::function<bool()> &done)
{
    for (int i = 0; i < 5000 && !done(); ++i)
        QThread::msleep(1);
    return done();
}

TEST(NetworkMonitorTest, InitialStateAndReachabilityChanges)
{
    auto source = std::make_shared<FakePathSource>();
    auto monitor = NetworkMonitor::make(source);
    EXPECT_TRUE(monitor->isReachable());
    EXPECT_TRUE(monitor->isReachableOnCellular());
    EXPECT_EQ(monitor->status(), NetworkPathStatus::requiresConnection);
    EXPECT_FALSE(source->isStarted()) << "idle until started";

    auto listener = std::make_shared<ReachabilityListener>();
    auto gone = std::make_shared<ReachabilityListener>();
    monitor->listeners().addListener(listener);
    monitor->listeners().addListener(gone);
    std::weak_ptr<ReachabilityListener> weakGone = gone;
    gone.reset();

    monitor->startMonitoring();
    source->deliver(NetworkPathStatus::satisfied, false);
    ASSERT_TRUE(waitFor([&] { return !monitor->isReachableOnCellular(); }));
    EXPECT_EQ(monitor->status(), NetworkPathStatus::satisfied);
    EXPECT_TRUE(monitor->isReachable());
    EXPECT_TRUE(listener->taken().empty()) << "still reachable: nobody is told";

    source->deliver(NetworkPathStatus::unsatisfied, false);
    ASSERT_TRUE(waitFor([&] { return listener->taken().size() == 1; }));
    EXPECT_FALSE(monitor->isReachable());
    EXPECT_EQ(listener->taken(), std::vector<bool>({false}));
    EXPECT_TRUE(weakGone.expired());

    source->deliver(NetworkPathStatus::satisfied, true);
    ASSERT_TRUE(waitFor([&] { return monitor->isReachableOnCellular(); }));
    EXPECT_EQ(listener->taken(), std::vector<bool>({false, true}));

    monitor->setIsReachable(true);
    EXPECT_EQ(listener->taken().size(), 2u) << "the same value tells nobody";

    monitor->stopMonitoring();
    EXPECT_FALSE(source->isStarted());
    EXPECT_TRUE(monitor->isReachable()) << "the flags keep their last values";
}

TEST(NetworkMonitorTest, UpdateAfterTheMonitorIsGoneChangesNothing)
{
    auto source = std::make_shared<FakePathSource>();
    auto listener = std::make_shared<ReachabilityListener>();
    std::weak_ptr<NetworkMonitor> weakMonitor;
    {
        auto monitor = NetworkMonitor::make(source);
        monitor->listeners().addListener(listener);
        monitor->startMonitoring();
        weakMonitor = monitor;
    }
    EXPECT_TRUE(weakMonitor.expired()) << "the delivery path does not keep the monitor alive";
    EXPECT_FALSE(source->isStarted()) << "a monitor that goes stops its source";

    // A delivery that was already under way reaches no monitor and tells nobody.
    const auto late = source->lastHandler();
    ASSERT_TRUE(late);
    late({NetworkPathStatus::unsatisfied, false});
    for (int i = 0; i < 100 && listener->taken().empty(); ++i)
        QThread::msleep(1);
    EXPECT_TRUE(listener->taken().empty());
}

TEST(NetworkMonitorTest, FlagsAreSafeAcrossThreads)
{
    auto monitor = NetworkMonitor::make(std::make_shared<FakePathSource>());
    auto listener = std::make_shared<ReachabilityListener>();
    monitor->listeners().addListener(listener);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 1000; ++i)
                monitor->handlePathUpdate({(i + t) % 2 ? NetworkPathStatus::satisfied : NetworkPathStatus::unsatisfied,
                                           i % 3 == 0});
        });
    }
    for (auto &thread : threads)
        thread.join();
    // Every notification is a real change, so the changes to false and to true alternate: their
    // counts differ by at most one, and the last change decides the final value.
    const auto values = listener->taken();
    const auto falses = std::count(values.begin(), values.end(), false);
    const auto trues = std::count(values.begin(), values.end(), true);
    EXPECT_LE(std::abs(falses - trues), 1);
    EXPECT_EQ(monitor->isReachable(), falses == trues) << "started reachable";
}

/// Runs the main queue until `done` holds, at most a few seconds.
bool runMainQueueUntil(const std::function<bool()> &done)
{
    for (int i = 0; i < 5000 && !done(); ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    return done();
}

TEST(NetworkMonitorTest, SystemSourceStoppedBeforeItConnectedDeliversNothing)
{
    // The source connects on the main queue, after `startMonitoring` has returned: a stop in
    // between must still win.
    auto monitor = NetworkMonitor::make(NetworkMonitor::systemPathSource());
    const auto listener = std::make_shared<ReachabilityListener>();
    monitor->listeners().addListener(listener);
    monitor->startMonitoring();
    monitor->stopMonitoring();
    QElapsedTimer clock;
    clock.start();
    runMainQueueUntil([&] { return clock.elapsed() > 300; });
    EXPECT_EQ(monitor->status(), NetworkPathStatus::requiresConnection);
    EXPECT_TRUE(listener->taken().empty());
}

TEST(NetworkMonitorTest, SystemSourceStartsAndStopsWithOrWithoutABackend)
{
    auto monitor = NetworkMonitor::make(NetworkMonitor::systemPathSource());
    monitor->startMonitoring();
    // The source connects on the main queue; where Qt has backends, wait (bounded) until one is
    // made.
    if (!QNetworkInformation::availableBackends().isEmpty())
        runMainQueueUntil([] { return QNetworkInformation::instance() != nullptr; });
    QCoreApplication::processEvents();
    const QNetworkInformation *info = QNetworkInformation::instance();
    if (info)
        EXPECT_EQ(info->thread(), QCoreApplication::instance()->thread()) << "Qt's object lives on the main thread";
    if (!info || info->reachability() == QNetworkInformation::Reachability::Unknown) {
        // No backend, or one that cannot tell: no update, the initial state stays.
        EXPECT_EQ(monitor->status(), NetworkPathStatus::requiresConnection);
        EXPECT_TRUE(monitor->isReachable());
        EXPECT_TRUE(monitor->isReachableOnCellular());
        monitor->stopMonitoring();
        QCoreApplication::processEvents();
        EXPECT_EQ(monitor->status(), NetworkPathStatus::requiresConnection);
        return;
    }

    // A backend: the current path is delivered once on start, as a path monitor does.
    const bool online = info->reachability() == QNetworkInformation::Reachability::Online;
    const NetworkPathStatus expected = online ? NetworkPathStatus::satisfied : NetworkPathStatus::unsatisfied;
    ASSERT_TRUE(waitFor([&] { return monitor->status() == expected; }));
    EXPECT_EQ(monitor->isReachable(), online);
    EXPECT_EQ(monitor->isReachableOnCellular(), info->isMetered());

    // Stopped, nothing more arrives; started again, the current path is delivered again.
    monitor->stopMonitoring();
    QCoreApplication::processEvents();
    monitor->setIsReachable(!online);
    QCoreApplication::processEvents();
    EXPECT_EQ(monitor->isReachable(), !online);
    monitor->startMonitoring();
    ASSERT_TRUE(runMainQueueUntil([&] { return monitor->isReachable() == online; }));
    monitor->stopMonitoring();
    QCoreApplication::processEvents();
}

TEST(NetworkMonitorTest, SystemSourceLoadsItsBackendsAwayFromTheMainThread)
{
    // Loading the backends' libraries is the slow part of a start: it happens on a worker, while
    // the main queue does not turn; the backend itself is made on the main queue afterwards.
    const QStringList plugins = test::qtPluginFiles(QStringLiteral("networkinformation"));
    if (plugins.isEmpty())
        GTEST_SKIP() << "Qt has no network information plugins on this machine: nothing to load";
    // In a process of its own, which has loaded no backend yet (other tests here do).
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const auto allLoaded = [&] { return test::allLoaded(plugins); };
            if (allLoaded())
                std::_Exit(2); // loaded before the start: the test would prove nothing
            auto monitor = NetworkMonitor::make(NetworkMonitor::systemPathSource());
            monitor->startMonitoring();
            if (!waitFor(allLoaded))
                std::_Exit(3); // not loaded while the main queue did not turn
            if (QNetworkInformation::instance())
                std::_Exit(4); // a backend made off the main thread
            if (!QNetworkInformation::availableBackends().isEmpty()) {
                if (!runMainQueueUntil([] { return QNetworkInformation::instance() != nullptr; }))
                    std::_Exit(5); // no backend made on the main queue
                if (QNetworkInformation::instance()->thread() != QCoreApplication::instance()->thread())
                    std::_Exit(6); // the backend does not live on the main thread
            }
            monitor->stopMonitoring();
            QCoreApplication::processEvents();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace purgo
