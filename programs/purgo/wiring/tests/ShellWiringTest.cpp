// The shell's start-up wiring: each hook it sets is triggered once.
#include "programs/purgo/wiring/ShellWiring.h"

#include "engine/shell-core/DiskAccessRestoreManager.h"
#include "engine/shell-core/UserNotificationsManager.h"
#include "engine/shell-core/WatcherMessage.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/leftovers-engine/DependencyModelServices.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"
#include "foundation/preferences/ApplicationSettings.h"
#include "foundation/preferences/ShellDefaults.h"
#include "engine/removal-engine/RemovalServices.h"
#include "foundation/utilities/AppNotification.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace purgo::test {
namespace {

// Fixture that points the process-wide system root, preferences suite and clock at values of its
// own, then wires the shell against them. gtest builds a new fixture for each test, so the
// directory, the clock and the recorded helper states start afresh.
class ShellWiringTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion here returns from SetUp; gtest then skips the test body but still
        // runs TearDown.
        ASSERT_TRUE(m_dir.isValid());
        m_home = m_dir.filePath(QStringLiteral("Users/tester"));
        platform::SystemRoot::set(m_dir.path(), m_home);
        platform::UserDefaults::setStandardSuiteName(QStringLiteral("com.quillory.Purgo-Tri"));
        platform::Clock::setDefaultClock(m_clock);
        // Wiring comes last, so that whatever it reads or schedules meets the root, suite and
        // clock set above. The callback only records each value it is handed, which lets the test
        // count the calls.
        wireShell({[this](bool enabled) { m_helperStates << enabled; }});
    }
    void TearDown() override
    {
        // Timers are cancelled while the manual clock is still the default, before the globals are
        // put back.
        m_clock->cancelAllTimers();
        platform::Clock::setDefaultClock(nullptr);
        platform::UserDefaults::setStandardSuiteName({});
        platform::SystemRoot::reset();
    }
    // Runs the event loop for about 50 ms of real time, in slices of at most 5 ms. The manual
    // clock does not move meanwhile; only advance() moves it.
    static void drain()
    {
        QDeadlineTimer deadline(50);
        while (!deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    QTemporaryDir m_dir;
    QString m_home;
    std::shared_ptr<platform::ManualClock> m_clock = std::make_shared<platform::ManualClock>();
    QList<bool> m_helperStates;
};

TEST_F(ShellWiringTest, EveryHookReachesTheShell)
{
    // Selection notices are coalesced.
    int notices = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        AppNotification::ItemSelectionChangedNotificationName(), {}, [&](const platform::Notification &) { ++notices; });
    DependencyModelServices::postItemSelectionChanged();
    DependencyModelServices::postItemSelectionChanged();
    drain();
    // Two posts and a drained loop give no notice yet, because the delay runs on the manual clock.
    // Advancing it by 100 releases one notice for both posts.
    EXPECT_EQ(notices, 0);
    m_clock->advance(100);
    drain();
    EXPECT_EQ(notices, 1);

    // The removal's monitor commands are files for the running monitor.
    EXPECT_NE(std::dynamic_pointer_cast<TrashMonitorMessenger>(RemovalServices::trashMonitor()), nullptr);

    // The applications list asks the folder-access facade.
    DiskAccessRestoreManager::GetInstance().resetForTesting();
    const AppsListManager::Environment environment = AppsListManager::sharedManager()->environment();
    EXPECT_TRUE(environment.isApplicationsFolderAccessible());
    EXPECT_TRUE(environment.checkUserFolderAccessible());
    // Read after the check made through the environment, so the cached answer can be compared with
    // it.
    EXPECT_TRUE(DiskAccessRestoreManager::GetInstance().isUserFolderAccessibleCachedValue());

    // The advice-to-clean preference reaches the notifications manager.
    PreferencesModel::shared()->showAdviceToClean()->setValue(false);
    // Both values are tried, so a manager stuck at either one fails.
    EXPECT_FALSE(UserNotificationsManager::shared()->showAdviceToCleanNotification());
    PreferencesModel::shared()->showAdviceToClean()->setValue(true);
    EXPECT_TRUE(UserNotificationsManager::shared()->showAdviceToCleanNotification());

    // The reset of all settings resets the shell's settings and applies the helper setting.
    ShellDefaults::setRemoveFilesPermanently(true);
    // The setting was made true first, so the false below has to come from the reset.
    UserDefaultsSettings::resetToDefaults();
    EXPECT_FALSE(ShellDefaults::removeFilesPermanently());
    // Counts calls over the whole test, SetUp included: a helper call made during wiring would
    // give 2.
    EXPECT_EQ(m_helperStates.size(), 1);
}

} // namespace
} // namespace purgo::test
