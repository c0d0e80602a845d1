/*
 * Drives MonitorTrashFolderSwitch from outside and observes its effects: the stored choice, the
 * platform's call log, the running companion and the notifications that hide a recommendation. A
 * manual clock replaces the default one, so the delay of the start-up calls passes only when
 * passTheStartDelay advances it, whereas companions and completions are awaited in real time. With
 * the system version that the fixture writes, a registration leaves two log entries, so the tests
 * read a size of two as "registered" and an empty log as "left alone".
 */
#include "engine/shell-core/MonitorTrashFolderSwitch.h"

#include "engine/shell-core/LoginItemsRegisterCenter.h"
#include "engine/shell-core/tests/LoginItemsFixture.h"

#include "platform/Clock.h"
#include "platform/LoginItemService.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "foundation/preferences/ShellDefaults.h"
#include "foundation/utilities/AppNotification.h"

#include <QtCore/QFileInfo>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace purgo {
namespace {

class MonitorTrashFolderSwitchTest : public test::LoginItemsFixture
{
protected:
    void SetUp() override
    {
        test::LoginItemsFixture::SetUp();
        m_clock = std::make_shared<platform::ManualClock>();
        platform::Clock::setDefaultClock(m_clock);
        // The callback captures this, so TearDown drops the token before the members it writes to
        // are gone.
        m_token = platform::NotificationCenter::defaultCenter().addObserver(
            AppNotification::HideRecommendationWithTypeNotificationName(), {},
            [this](const platform::Notification &n) {
                // A notification without a readable type is recorded as -1 and so fails the
                // comparisons with 0 instead of going unnoticed.
                m_hidden.append(AppNotification::GetTypeFromHideRecommendationNotification(n).value_or(-1));
            });
        platform::LoginItemService::clearCallLog();
    }
    void TearDown() override
    {
        m_token.reset();
        platform::Clock::setDefaultClock(nullptr);
        test::LoginItemsFixture::TearDown();
    }

    // Three states matter: never chosen (empty), chosen yes and chosen no. Reading the value as a
    // plain bool would merge the first with the last.
    std::optional<bool> storedChoice() const
    {
        const QVariant value = platform::UserDefaults::standard()->value(ShellDefaults::monitorTrashFolderKey);
        return value.isValid() ? std::optional<bool>(value.toBool()) : std::nullopt;
    }

    // Waits in real time and leaves the manual clock alone, so a change that hung on the clock's
    // delay would time out here.
    bool change(bool value)
    {
        std::optional<bool> result;
        MonitorTrashFolderSwitch::changeMonitorTrashFolderFlagToNewValue(value, [&](bool success) { result = success; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10000));
        return result.value_or(false);
    }

    /// Lets the one-second delay pass and the main queue run what it scheduled.
    void passTheStartDelay()
    {
        // Work that is already queued runs first, so that a delay it sets up counts from before
        // the clock moves.
        QCoreApplication::processEvents();
        // 999 and then 1 make exactly 1000 milliseconds, which checks both sides of the limit. The
        // caller must have cleared the call log, as it has to be empty at the first stop.
        m_clock->advance(999);
        QCoreApplication::processEvents();
        EXPECT_TRUE(platform::LoginItemService::callLog().isEmpty()) << "nothing before one second";
        m_clock->advance(1);
        QTest::qWait(50);
    }

    std::shared_ptr<platform::ManualClock> m_clock;
    platform::ObserverToken m_token;
    QList<int> m_hidden;
};

TEST_F(MonitorTrashFolderSwitchTest, SwitchingRegistersStoresTheChoiceAndHidesTheOffer)
{
    const QString id = MonitorTrashFolderSwitch::monitorBundleIdentifier();
    EXPECT_TRUE(change(true));
    EXPECT_EQ(storedChoice(), true);
    ASSERT_TRUE(waitForCopies(id, 1));
    EXPECT_TRUE(MonitorTrashFolderSwitch::monitorTrashFolderIsActive());

    EXPECT_TRUE(change(false));
    EXPECT_EQ(storedChoice(), false);
    EXPECT_TRUE(waitForCopies(id, 0));
    EXPECT_FALSE(MonitorTrashFolderSwitch::monitorTrashFolderIsActive());
    // One entry for each change: switching off hides the recommendation just as switching on does.
    EXPECT_EQ(m_hidden, (QList<int>{0, 0}));
}

TEST_F(MonitorTrashFolderSwitchTest, OutsideAnApplicationsFolderTheChoiceIsNotStoredButTheRestHappens)
{
    const QString downloads = rootPath(QStringLiteral("/Users/ann/Downloads/Purgo.app"));
    ASSERT_FALSE(makeCompanionBundle(downloads).isEmpty());
    // The companion was created in this bundle first, so there is one to register at the new
    // place.
    setMainBundle(downloads);
    EXPECT_TRUE(change(true));
    EXPECT_EQ(storedChoice(), std::nullopt);
    // The autostart entry proves that the registration took place although no choice was stored.
    EXPECT_TRUE(QFileInfo::exists(autostartFolder() + QStringLiteral("/com.quillory.Purgo-Tri-Monitor.desktop")));
    EXPECT_EQ(m_hidden, QList<int>{0});
    EXPECT_FALSE(MonitorTrashFolderSwitch::monitorTrashFolderIsActive()) << "running, but not chosen";
}

TEST_F(MonitorTrashFolderSwitchTest, StartUpActivationOnlyWhenNeverChosenAndInAnApplicationsFolder)
{
    struct Case
    {
        const char *name;
        std::optional<bool> stored;
        bool inApplications;
        bool registers;
    };
    const Case cases[] = {
        {"never chosen, in /Applications", std::nullopt, true, true},
        {"chosen no, in /Applications", false, true, false},
        {"never chosen, on a disk image", std::nullopt, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one defaults suite, and the first one leaves true behind; without the
        // removal the third would not count as never chosen.
        platform::UserDefaults::standard()->remove(ShellDefaults::monitorTrashFolderKey);
        if (c.stored)
            platform::UserDefaults::standard()->set(ShellDefaults::monitorTrashFolderKey, *c.stored);
        // mainBundlePath() still gives the fixture's bundle in /Applications after setMainBundle,
        // so each case can return to it.
        setMainBundle(c.inApplications ? mainBundlePath() : rootPath(QStringLiteral("/Volumes/Purgo/Purgo.app")));
        platform::LoginItemService::clearCallLog();

        MonitorTrashFolderSwitch::activateMonitorTrashFolderAtStart();
        passTheStartDelay();
        if (c.registers) {
            EXPECT_TRUE(QTest::qWaitFor([] { return platform::LoginItemService::callLog().size() == 2; }, 10000));
            EXPECT_EQ(storedChoice(), true);
            EXPECT_TRUE(waitForCopies(MonitorTrashFolderSwitch::monitorBundleIdentifier(), 1));
        } else {
            // Allows a wrongly started registration some time to show up before the log is
            // required to be empty.
            QTest::qWait(100);
            EXPECT_TRUE(platform::LoginItemService::callLog().isEmpty());
            EXPECT_EQ(storedChoice(), c.stored);
        }
    }
}

TEST_F(MonitorTrashFolderSwitchTest, TheRestartCheckRegistersAgainOnlyForAMissingOrStrayMonitor)
{
    const QString id = MonitorTrashFolderSwitch::monitorBundleIdentifier();
    // Runs one restart check through its delay and returns the calls it made. The log is cleared
    // at the start, so earlier registrations do not count.
    const auto check = [this] {
        platform::LoginItemService::clearCallLog();
        bool done = false;
        MonitorTrashFolderSwitch::restartMonitorTrashFolderIfNeeded([&] { done = true; });
        passTheStartDelay();
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
        return platform::LoginItemService::callLog();
    };

    EXPECT_TRUE(check().isEmpty()) << "not chosen";

    // Stored directly and not through change(), which would also register the companion; the case
    // needs a choice with nothing running.
    platform::UserDefaults::standard()->set(ShellDefaults::monitorTrashFolderKey, true);
    EXPECT_EQ(check().size(), 2) << "chosen and not running: registered";
    ASSERT_TRUE(waitForCopies(id, 1));

    EXPECT_TRUE(check().isEmpty()) << "runs from this bundle";

    // Replace it by a copy from another folder.
    (void)platform::LoginItemService::loginItemServiceWithIdentifier(id)->unregisterAndReturnError();
    // The proper copy must have ended before the stray starts, or the next wait could be satisfied
    // by the wrong process.
    ASSERT_TRUE(waitForCopies(id, 0));
    ASSERT_NE(startCompanion(makeCompanionBundle(rootPath(QStringLiteral("/Users/ann/Old/Purgo.app")))), 0);
    ASSERT_TRUE(waitForCopies(id, 1));
    EXPECT_EQ(check().size(), 2) << "a stray copy is replaced";
    ASSERT_TRUE(waitForCopies(id, 1));
    // The count of one would also hold if only the stray were left; this question tells the two
    // apart.
    EXPECT_FALSE(LoginItemsRegisterCenter::needForcedRestardFor(id)) << "the copy of this bundle runs now";
}

} // namespace
} // namespace purgo
