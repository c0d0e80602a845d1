/*
 * Tests three shell services on a manual clock: the disk access answers with their delayed news
 * check, the recurring reminder to check installed apps, and the exchange that lets one program
 * ask another to start scanning. Time limits are crossed by moving the clock, while D-Bus messages
 * need real time, so helpers also run the event loop for some milliseconds. Tests that talk over
 * D-Bus are skipped when there is no session bus. The fake notification service is a Q_OBJECT
 * defined in this source, which is why the generated moc file is included at the end.
 */
#include "engine/shell-core/DiskAccessRestoreManager.h"
#include "engine/shell-core/StartScanningInLaunchedAppManager.h"
#include "engine/shell-core/UserNotificationsManager.h"

#include "foundation/promotion-core/tests/DefaultsFixture.h"

#include "platform/Clock.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QScopeGuard>
#include <QtCore/QThread>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>

namespace purgo {
namespace {

// Runs the event loop for the whole span in real time and does not stop when the queue is empty,
// because a bus message may arrive later. The manual clock has no influence on this deadline.
void drainEvents(int ms = 50)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

/// Runs each test on a manual clock that the main queue uses too.
class ManualClockFixture : public test::DefaultsFixture
{
protected:
    void SetUp() override
    {
        test::DefaultsFixture::SetUp();
        // Installed before the test body runs, so that what the body creates or schedules uses the
        // manual clock.
        platform::Clock::setDefaultClock(m_clock);
    }
    void TearDown() override
    {
        // Timers go before the clock is replaced: their callbacks may refer to variables of a test
        // that has already ended.
        m_clock->cancelAllTimers();
        platform::Clock::setDefaultClock(nullptr);
        test::DefaultsFixture::TearDown();
    }
    void advance(qint64 ms)
    {
        // Moving the clock makes timers due; the short drain that follows runs the work they
        // posted to the main queue.
        m_clock->advance(ms);
        drainEvents(20);
    }
    // Created with the fixture itself, so derived fixtures can hand it to their own objects during
    // SetUp.
    std::shared_ptr<platform::ManualClock> m_clock = std::make_shared<platform::ManualClock>();
};

using DiskAccessTest = ManualClockFixture;

TEST_F(DiskAccessTest, AnswersYesAndSchedulesOneNewsCheckPerRescan)
{
    // One instance serves the whole process, so the test resets it both before and after use.
    auto &manager = DiskAccessRestoreManager::GetInstance();
    manager.resetForTesting();
    int shown = 0;
    bool allowed = true;
    // The first hook decides whether news may be shown and the second shows it. Both refer to
    // local variables, so they must be taken out again before the test returns.
    DiskAccessRestoreManager::setNewsHooks({[&] { return allowed; }, [&] { ++shown; }});

    EXPECT_FALSE(manager.isUserFolderAccessibleCachedValue()); // before the first rescan
    // The answer is yes even for a path that does not exist. Among the calls here, only a missing
    // disk URL gets a no.
    EXPECT_TRUE(manager.isPathAccessible(QStringLiteral("/nowhere")));
    EXPECT_TRUE(manager.isApplicationsFolderAccessible());
    EXPECT_EQ(DiskAccessRestoreManager::userDefaultKeyForPath(std::nullopt), QStringLiteral("access_path:nil"));
    EXPECT_EQ(DiskAccessRestoreManager::userDefaultKeyForPath(QStringLiteral("/A")), QStringLiteral("access_path:/A"));
    EXPECT_EQ(DiskAccessRestoreManager::getUserFolderPath(), m_home);
    EXPECT_FALSE(DiskAccessRestoreManager::isDiskURLAccessible(std::nullopt));
    EXPECT_TRUE(DiskAccessRestoreManager::isDiskURLAccessible(QUrl::fromLocalFile(m_dir.path())));

    manager.updateIsUserFolderAccessibleCachedValue();
    EXPECT_TRUE(manager.isUserFolderAccessibleCachedValue());
    // The news check comes 8,000 ms after the rescan: nothing at 7,999, shown one millisecond
    // later.
    advance(7999);
    EXPECT_EQ(shown, 0);
    advance(1);
    EXPECT_EQ(shown, 1);

    // Each update schedules its own check. Permission is asked when a check falls due, not when it
    // is scheduled, so withdrawing it after both updates still stops both.
    manager.updateIsUserFolderAccessibleCachedValue();
    manager.updateIsUserFolderAccessibleCachedValue();
    allowed = false;
    advance(8000);
    EXPECT_EQ(shown, 1); // checked twice, not allowed
    DiskAccessRestoreManager::setNewsHooks({});
    manager.resetForTesting();
}

/// The desktop's notification service on the test bus: records every notification.
class FakeNotifications final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList shown;
public slots:
    // The parameter types form the D-Bus signature of the desktop's Notify method. QtDBus matches
    // calls by it, so changing a type would keep the center's call from arriving here. The
    // returned id counts from 1.
    uint Notify(const QString &, uint, const QString &, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &, int)
    {
        shown << summary + QStringLiteral(" | ") + body + QStringLiteral(" | ") + actions.join(QLatin1Char(','));
        return uint(shown.size());
    }
};

class UserNotificationsTest : public ManualClockFixture
{
protected:
    void SetUp() override
    {
        ManualClockFixture::SetUp();
        // The pending requests are stored in the test's own folder, and the shared clock lets a
        // test make them due by moving time.
        m_center = std::make_shared<platform::UserNotificationCenter>(m_dir.filePath(QStringLiteral("pending.plist")), m_clock);
    }
    QStringList pendingIds() const
    {
        QStringList ids;
        for (const auto &request : m_center->pendingRequests())
            ids << request.identifier;
        return ids;
    }
    std::shared_ptr<platform::UserNotificationCenter> m_center;
};

TEST_F(UserNotificationsTest, TheReminderFollowsThePreference)
{
    // Stands for a request left over from an earlier run, which the first initialisation must
    // clear.
    ASSERT_TRUE(m_center->addRequest(QStringLiteral("Older"), {}, 60, false));
    UserNotificationsManager manager(m_center);

    // First launch of this version: every pending request goes, then the reminder is added.
    manager.initNotificationsWithShowAdviceToCleanNotification(true);
    EXPECT_EQ(pendingIds(), QStringList{QStringLiteral("RemindToCheck")});
    const auto request = m_center->pendingRequests().constFirst();
    EXPECT_TRUE(request.repeats);
    // 28 days are 2,419,200 seconds. The hour allowed on either side is as much as a
    // daylight-saving change can shift a local time.
    EXPECT_GE(request.repeatInterval, 28 * 86400 - 3600);
    EXPECT_LE(request.repeatInterval, 28 * 86400 + 3600);
    EXPECT_EQ(request.content.title, QStringLiteral("Time to check up the installed apps"));
    EXPECT_EQ(request.content.categoryIdentifier, QStringLiteral("RemindToCheck"));

    // Later launches remove only the reminder.
    ASSERT_TRUE(m_center->addRequest(QStringLiteral("Other"), {}, 60, false));
    // The extra request survives here, which shows that switching the reminder off does not clear
    // the whole list as the first launch did.
    manager.setShowAdviceToCleanNotification(false);
    EXPECT_EQ(pendingIds(), QStringList{QStringLiteral("Other")});
    manager.setShowAdviceToCleanNotification(true);
    m_center->removePendingRequests({QStringLiteral("Other")});
    manager.setShowAdviceToCleanNotification(true); // unchanged: nothing registered again
    EXPECT_EQ(pendingIds(), QStringList{QStringLiteral("RemindToCheck")});
    // Unlike switching the preference off, this empties the list of pending requests.
    manager.removeAllRegisteredNotifications();
    EXPECT_TRUE(pendingIds().isEmpty());
}

/// Takes the desktop's notification name on the bus. Tests that run beside this one on the same
/// bus hold it for a moment now and then: wait for it rather than skip at once.
bool claimNotificationService(QDBusConnection &bus)
{
    // Tries every 50 ms for up to 20 seconds of real time. A false result means the name is still
    // taken, and the callers then skip their test rather than fail it.
    const QDeadlineTimer deadline(20000);
    while (!bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

TEST_F(UserNotificationsTest, DueRemindersReachTheDesktopService)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        GTEST_SKIP() << "no session bus (run under dbus-run-session)";
    FakeNotifications service;
    // The object is exported before the name is claimed, so nobody can find the service by name
    // while there is nothing behind it to answer.
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service, QDBusConnection::ExportAllSlots));
    if (!claimNotificationService(bus))
        GTEST_SKIP() << "another notification service owns the name";

    UserNotificationsManager manager(m_center);
    manager.initNotificationsWithShowAdviceToCleanNotification(true);
    EXPECT_EQ(m_center->deliverDueNotifications(), 0);
    // 29 days lie beyond the 28-day interval including its hour of tolerance, and well short of a
    // second reminder, so exactly one is due.
    m_clock->advance(qint64(29) * 86400 * 1000);
    EXPECT_EQ(m_center->deliverDueNotifications(), 1);
    ASSERT_EQ(service.shown.size(), 1);
    EXPECT_TRUE(service.shown[0].startsWith(QStringLiteral("Time to check up the installed apps | Launch ")));
    // Actions are sent as pairs of key and label. The default action has an empty label, hence the
    // two commas in a row, and the button's key and label are both Check.
    EXPECT_TRUE(service.shown[0].endsWith(QStringLiteral(" | default,,Check,Check")));
    EXPECT_EQ(pendingIds(), QStringList{QStringLiteral("RemindToCheck")}); // it repeats
    // Delivery moves a repeating request on to a later time, so asking again at the same moment
    // delivers nothing.
    EXPECT_GT(m_center->pendingRequests().constFirst().due, m_clock->now());
    EXPECT_EQ(m_center->deliverDueNotifications(), 0);

    // The session connection lives on after this test, so the name and object are given up by
    // hand; otherwise the next test could not claim the name.
    bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
}

// A click on the shown reminder or on its "Check" brings the application forward; another
// button, or an answer to a notification the center did not show, does nothing.
TEST_F(UserNotificationsTest, AnAnswerToTheReminderBringsTheApplicationForward)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus (run under dbus-run-session)";
    // The desktop's service is another peer of the bus, as on a desktop: its own connection,
    // answering on a thread of its own while the center waits for the reply.
    const QString connectionName = QStringLiteral("purgo-test-notification-service");
    QDBusConnection serviceBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
    ASSERT_TRUE(serviceBus.isConnected());
    QThread serviceThread;
    serviceThread.start();
    auto *service = new FakeNotifications;
    // Calls to the fake now run on the service thread, so it can reply while the main thread is
    // blocked. An object with a parent could not be moved this way.
    service->moveToThread(&serviceThread);
    // Also runs when the test is skipped or an ASSERT leaves it. The name and object are withdrawn
    // first, then the service is deleted on its own thread, and the wait ensures that the thread
    // has ended before its QThread is destroyed.
    const auto cleanUp = qScopeGuard([&] {
        serviceBus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        serviceBus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        QDBusConnection::disconnectFromBus(connectionName);
        QMetaObject::invokeMethod(service, &QObject::deleteLater);
        serviceThread.quit();
        serviceThread.wait();
    });
    ASSERT_TRUE(serviceBus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), service, QDBusConnection::ExportAllSlots));
    if (!claimNotificationService(serviceBus))
        GTEST_SKIP() << "another notification service owns the name";

    // The program's side on a connection of its own too, so that no earlier owner of the name
    // on the shared connection is remembered.
    const QString address = QString::fromLocal8Bit(qgetenv("DBUS_SESSION_BUS_ADDRESS"));
    ASSERT_FALSE(address.isEmpty());
    const auto center = std::make_shared<platform::UserNotificationCenter>(m_dir.filePath(QStringLiteral("answered.plist")), m_clock, address);
    UserNotificationsManager manager(center);
    int forward = 0;
    manager.setBringApplicationForward([&forward] { ++forward; });
    manager.initNotificationsWithShowAdviceToCleanNotification(true);
    m_clock->advance(qint64(29) * 86400 * 1000);
    // This delivery is the fake's first notification, which is what gives it the id 1 used below.
    ASSERT_EQ(center->deliverDueNotifications(), 1);
    const uint shownId = 1; // the fake numbers its notifications from 1

    // Sends the signal a desktop emits when an action is chosen: first the notification's id, then
    // the action's key. It goes out on the service's connection, the one that owns the name. A
    // failed ASSERT in here leaves only the lambda, not the test.
    const auto answer = [&serviceBus](uint id, const QString &action) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                         QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
        signal << id << action;
        ASSERT_TRUE(serviceBus.send(signal));
    };
    // The counter runs 1, 2, 2, 2, 3. The default action counts like the button, while an unknown
    // key or an id of 41, which was never handed out, adds nothing.
    const struct
    {
        uint id;
        const char *action;
        int forwardAfter;
    } answers[] = {{shownId, "Check", 1}, {shownId, "default", 2}, {shownId, "Other", 2}, {shownId + 40, "Check", 2},
                   // Signals arrive in order: this one shows that the two before it changed nothing.
                   {shownId, "Check", 3}};
    for (const auto &row : answers) {
        SCOPED_TRACE(row.action);
        answer(row.id, QString::fromLatin1(row.action));
        // The signal comes back through the bus.
        QDeadlineTimer deadline(3000);
        // Stops as soon as the expected count is reached. For the third and fourth answers that is
        // already so, and their signals are handled while the last one is awaited.
        while (forward < row.forwardAfter && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(forward, row.forwardAfter);
    }
}

class StartScanningTest : public ManualClockFixture
{
protected:
    void SetUp() override
    {
        ManualClockFixture::SetUp();
        // Skipping during SetUp keeps the test body from running, but TearDown still follows and
        // restores the clock.
        if (!platform::DistributedNotificationCenter::defaultCenter().isAvailable())
            GTEST_SKIP() << "no session bus (run under dbus-run-session)";
    }
    void ask(const QString &identifier)
    {
        (void)platform::DistributedNotificationCenter::defaultCenter().post(
            StartScanningInLaunchedAppManager::askToStartScanningName, identifier);
        // The request travels over the bus, so the event loop has to run for a while before its
        // effect can be checked.
        drainEvents(150);
    }
};

TEST_F(StartScanningTest, OnlyOneTimelyRequestForOurIdentifierStartsScanning)
{
    auto &center = platform::DistributedNotificationCenter::defaultCenter();
    QStringList announced;
    // Listens as another program would and records the identifier sent along with each launch
    // announcement.
    auto token = center.addObserver(StartScanningInLaunchedAppManager::didFinishLaunchingName,
                                    [&](const QString &, const QString &object, const QVariantMap &, const platform::NotificationSender &) {
                                        announced << object;
                                    });
    ASSERT_TRUE(token);
    // The result is optional: type 2 has an identifier and type 5 has none, so a caller must know
    // the type is valid before dereferencing.
    const QString ours = *StartScanningInLaunchedAppManager::startScanningIdentifierWithType(2);
    EXPECT_EQ(ours, QStringLiteral("com.quillory.TidewellIdentifierToStartScanning"));
    EXPECT_FALSE(StartScanningInLaunchedAppManager::startScanningIdentifierWithType(5));

    struct Row
    {
        const char *name;
        qint64 waitMs;
        QString identifier;
        int twice; // ask a second time
        int expectedStarts;
    };
    // A request 1,000 ms after the launch is accepted and one after 6,000 ms comes too late. The
    // identifier for type 1 is ignored by a program launched as type 2, and a repeated request
    // still gives one start.
    const std::vector<Row> rows = {
        {"in time", 1000, ours, 0, 1},
        {"late", 6000, ours, 0, 0},
        {"another type's identifier", 1000, *StartScanningInLaunchedAppManager::startScanningIdentifierWithType(1), 0, 0},
        {"a second request", 1000, ours, 1, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row needs a new manager, because one that has already started scanning does not
        // start again.
        StartScanningInLaunchedAppManager manager(center);
        int starts = 0;
        manager.setStartScaningBlock([&] { ++starts; });
        // The observer is shared by all rows, and the check below expects exactly one
        // announcement.
        announced.clear();
        manager.appWithTypeDidFinishLaunching(2);
        drainEvents(150);
        EXPECT_EQ(announced, QStringList{ours});
        // Time passes between launch and request, on the manual clock only, so even the late row
        // takes no real seconds.
        advance(row.waitMs);
        ask(row.identifier);
        if (row.twice)
            ask(row.identifier);
        EXPECT_EQ(starts, row.expectedStarts);
        // Drops what this row left waiting, so that moving the clock in the next row does not
        // trigger it.
        m_clock->cancelAllTimers();
    }

    // The launcher side answers the announcement with a start request.
    StartScanningInLaunchedAppManager launcher(center);
    StartScanningInLaunchedAppManager launched(center);
    int starts = 0;
    launched.setStartScaningBlock([&] { ++starts; });
    // The launcher has to be prepared before the other side announces itself, or nobody would
    // answer. No request is posted by the test here: the single start comes from the launcher's
    // reply to the announcement.
    launcher.prepareToAppLaunchingWithType(2);
    launched.appWithTypeDidFinishLaunching(2);
    drainEvents(300);
    EXPECT_EQ(starts, 1);
}

} // namespace
} // namespace purgo

#include "ShellServicesTest.moc"
