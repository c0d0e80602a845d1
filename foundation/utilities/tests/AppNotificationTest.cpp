/*
 * Exercises the application's notifications from posting to reading back. The fixture observes the
 * default notification center and records each name in order along with the last notification,
 * which the tests then pass to the reader functions. The selection test also swaps in a manual
 * clock, so its timing depends on explicit advances and on draining the Qt event loop, not on real
 * time.
 */
#include "foundation/utilities/AppNotification.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

namespace purgo {
namespace {

class AppNotificationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The two empty arguments set no filter, so one observer serves tests that post under
        // different names.
        m_token = platform::NotificationCenter::defaultCenter().addObserver(
            {}, {}, [this](const platform::Notification &n) {
                m_events << n.name;
                m_last = n;
            });
    }
    void TearDown() override
    {
        // The observer and the mark callback both capture the fixture, so both are taken down
        // before it is destroyed. Resetting the token here matters because members die in reverse
        // order: m_events and m_last would otherwise go before m_token.
        m_token.reset();
        AppNotification::setMarkSelectionChanged({});
    }

    platform::ObserverToken m_token;
    QStringList m_events;
    platform::Notification m_last;
};

TEST_F(AppNotificationTest, TenSelectionChangesWithinFiftyMillisecondsGiveOnePostAfterTheFirst)
{
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setDefaultClock(clock);
    AppNotification::setMarkSelectionChanged([this] { m_events << QStringLiteral("marked"); });

    // Advancing the clock does not by itself deliver what is queued for the main thread. Several
    // rounds are made so that events posted while handling others get their turn too.
    const auto drain = [] {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    for (int i = 0; i < 10; ++i) {
        AppNotification::CreateItemSelectionChangedNotification();
        clock->advance(5); // 0 … 45 ms
    }
    // The loop leaves the clock at 50, so this moves it by 49 to 99, one millisecond before the
    // post is due. A delay restarted by each call would run until 145 and fail the check at 100.
    clock->advance(99 - clock->monotonicNow());
    drain();
    EXPECT_TRUE(m_events.isEmpty());
    clock->advance(1); // 100 ms after the first call
    drain();
    // The order counts as well: the mark callback runs before the notification is posted.
    EXPECT_EQ(m_events, (QStringList{QStringLiteral("marked"), QStringLiteral("DuplicateItemSelectionChangedNotification")}));

    clock->advance(500);
    drain();
    EXPECT_EQ(m_events.size(), 2); // nothing further without a new change
    AppNotification::CreateItemSelectionChangedNotification();
    clock->advance(100);
    drain();
    // A change after the first post opens a new window and adds another pair of events, 2 + 2 = 4.
    EXPECT_EQ(m_events.size(), 4);
    clock->cancelAllTimers();
    // The default clock is shared by the whole process, so the manual one must not stay behind for
    // later tests.
    platform::Clock::setDefaultClock(nullptr);
}

TEST_F(AppNotificationTest, ReadersGiveTheirDefaultsForMissingOrWrongValues)
{
    const QString cantDelete = AppNotification::CantDeleteApplicationNotificationName();
    struct Row
    {
        const char *name;
        QVariantMap userInfo;
        std::optional<QString> path;
        bool uninstall;
    };
    // A path of the wrong type gives no path rather than "5", and a flag that is absent or text
    // reads as true. The number 0 does count as false.
    const std::vector<Row> rows = {
        {"both given", {{"path", QStringLiteral("/Applications/A.app")}, {"uninstall", false}}, QStringLiteral("/Applications/A.app"), false},
        {"uninstall missing", {{"path", QStringLiteral("/x")}}, QStringLiteral("/x"), true},
        {"uninstall as text", {{"path", QStringLiteral("/x")}, {"uninstall", QStringLiteral("NO")}}, QStringLiteral("/x"), true},
        {"path not text", {{"path", 5}, {"uninstall", 0}}, std::nullopt, false},
        {"no user info", {}, std::nullopt, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Built by hand instead of posted, which allows user info of the wrong type.
        const platform::Notification n{cantDelete, {}, row.userInfo};
        EXPECT_EQ(AppNotification::GetPathFromCantDeleteApplicationNotification(n), row.path);
        EXPECT_EQ(AppNotification::getUninstallFromCantDeleteApplicationNotification(n), row.uninstall);
    }

    AppNotification::CreateKeyPressedNotificationWithCode(53);
    EXPECT_EQ(AppNotification::GetKeyCodeFromNotification(m_last), 53);
    // The reader checks the name too: the same user info under another name gives 0, just as a
    // missing code does.
    EXPECT_EQ(AppNotification::GetKeyCodeFromNotification({QStringLiteral("Other"), {}, m_last.userInfo}), 0);
    EXPECT_EQ(AppNotification::GetKeyCodeFromNotification({AppNotification::KeyPressedNotificationName(), {}, {}}), 0);

    AppNotification::CreateHideRecommendationWithTypeNotification(0);
    // Type 0 must stay distinct from no type, which is why the reader answers an optional.
    EXPECT_EQ(AppNotification::GetTypeFromHideRecommendationNotification(m_last), 0);
    AppNotification::CreateHideRecommendationWithTypeNotification(std::nullopt);
    EXPECT_TRUE(m_last.userInfo.isEmpty());
    EXPECT_EQ(AppNotification::GetTypeFromHideRecommendationNotification(m_last), std::nullopt);
}

TEST_F(AppNotificationTest, TheErrorNoticeIsPostedOnlyWithAnError)
{
    AppNotification::CreateShowGrantAccessToControlAppErrorNotificationWithError(std::nullopt);
    // No event loop runs in this test, so the check below for the posted name also relies on
    // delivery during the call.
    EXPECT_TRUE(m_events.isEmpty());

    const platform::Error error(QStringLiteral("NSAppleScriptErrorDomain"), -1743, QStringLiteral("refused"));
    AppNotification::CreateShowGrantAccessToControlAppErrorNotificationWithError(error);
    ASSERT_EQ(m_events, QStringList{QStringLiteral("App:ShowGrantAccessToControlAppErrorNotification")});
    const auto read = AppNotification::GetErrorFromGrantAccessToControlAppErrorNotification(m_last);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->code(), -1743);
    EXPECT_EQ(AppNotification::GetErrorFromGrantAccessToControlAppErrorNotification(
                  {m_last.name, {}, {{QStringLiteral("error"), QStringLiteral("text")}}}),
              std::nullopt);
}

} // namespace
} // namespace purgo
