/*
 * Takes the shared helper launch manager through refused, unforced, forced and stopping switches,
 * and checks which delegate events, alerts and login item calls come out, and in what order. The
 * fixture adds a recording listener before each test, and await() writes the completion into the
 * same list, so one comparison shows how delegate calls and completion follow each other. Manager,
 * stored setting and call log are shared between tests, so set-up and tear-down bring them to a
 * known state. Helper copies are started and counted along the way, hence the waits for a number
 * of copies.
 */
#include "screens/shell-ui/HelperLaunchManager.h"

#include "screens/shell-ui/ShellMainWindow.h"
#include "engine/shell-core/LoginItemsRegisterCenter.h"
#include "screens/shell-ui/tests/ShellUiFixture.h"

#include "platform/Dispatch.h"
#include "platform/LoginItemService.h"
#include "foundation/preferences/ApplicationSettings.h"

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

namespace purgo {
namespace {

// Turns each delegate call into a short string. The bool goes through QString::arg() as a number,
// so a successful start reads "didStart 1" and a failed one "didStart 0".
class RecordingListener final : public HelperLaunchManagerDelegate
{
public:
    void helperLaunchWillStart() override { record(QStringLiteral("willStart")); }
    void helperLaunchWillStop() override { record(QStringLiteral("willStop")); }
    void helperLaunchDidStop(bool success) override { record(QStringLiteral("didStop %1").arg(success)); }
    void helperLaunchDidStart(bool success) override { record(QStringLiteral("didStart %1").arg(success)); }

    // Both the delegate methods and await() come through here, so the main thread rule is checked
    // for delegate calls and completions alike.
    void record(const QString &event)
    {
        EXPECT_TRUE(platform::isMainThread()) << event.toStdString();
        events.append(event);
    }
    QStringList events;
};

class HelperLaunchManagerTest : public test::ShellUiFixture
{
protected:
    void SetUp() override
    {
        test::ShellUiFixture::SetUp();
        m_listener = std::make_shared<RecordingListener>();
        manager().listeners().add(m_listener);
        m_oldSetting = UserDefaultsSettings::needLaunchHelperOnStart()->value();
        // Tests compare the log as a whole or by its size, so it has to start empty.
        platform::LoginItemService::clearCallLog();
    }
    void TearDown() override
    {
        // The listener goes first, so nothing the rest of the tear-down sets off is recorded. The
        // setting and the enabled flag are put back before the base class takes its environment
        // down.
        manager().listeners().remove(m_listener);
        UserDefaultsSettings::needLaunchHelperOnStart()->setValue(m_oldSetting);
        manager().setIsHelperEnabled(false);
        test::ShellUiFixture::TearDown();
    }

    static HelperLaunchManager &manager() { return HelperLaunchManager::shared(); }

    /// Runs `call` with a completion that appends "completion" to the listener's events, and
    /// waits for it.
    void await(const std::function<void(HelperLaunchManager::Completion)> &call)
    {
        bool done = false;
        call([&] {
            m_listener->record(QStringLiteral("completion"));
            done = true;
        });
        // qWaitFor() keeps the event loop running, so a completion that is queued to the main
        // thread can still arrive. After ten seconds without one the test fails instead of
        // hanging.
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    }

    std::shared_ptr<RecordingListener> m_listener;
    bool m_oldSetting = false;
};

TEST_F(HelperLaunchManagerTest, OutsideAnApplicationsFolderTheStartIsRefusedAfterTheOffer)
{
    runFromDiskImage();
    QWidget window;
    m_answer = 1; // Cancel
    await([&](auto done) { manager().changeHelperState(true, false, true, &window, done); });
    ASSERT_EQ(m_alerts.size(), 1);
    EXPECT_TRUE(m_alerts[0].onWindow);
    // The refusal is reported after the completion, and await() returns as soon as the completion
    // has come. Running the pending events once lets "didStart 0" arrive before the list is
    // compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_listener->events, (QStringList{QStringLiteral("completion"), QStringLiteral("didStart 0")}));
    EXPECT_TRUE(platform::LoginItemService::callLog().isEmpty()) << "never registered";

    // Without a window the main window carries the offer; without either the start is refused
    // at once, and so without the offer.
    m_listener->events.clear();
    // The provider refers to the local `window`, so it has to be cleared again before this test
    // ends. Clearing it also sets up the next call, which must find no window at all.
    ShellMainWindow::setProvider([&window] { return &window; });
    await([&](auto done) { manager().changeHelperState(true, true, true, nullptr, done); });
    EXPECT_EQ(m_alerts.size(), 2);
    ShellMainWindow::setProvider({});
    await([&](auto done) { manager().changeHelperState(true, true, true, nullptr, done); });
    // Here a window is given but the third argument, the permission to offer, is false: the start
    // is refused and the alert count stays at 2.
    await([&](auto done) { manager().changeHelperState(true, true, false, &window, done); });
    EXPECT_EQ(m_alerts.size(), 2);
    // One refusal for each of the three calls made since the list was cleared: main window, no
    // window, no offer allowed.
    EXPECT_EQ(m_listener->events.count(QStringLiteral("didStart 0")), 3);
    EXPECT_TRUE(platform::LoginItemService::callLog().isEmpty());
}

TEST_F(HelperLaunchManagerTest, OnlyTheForcedSwitchRestartsAHelperRunningFromThisBundle)
{
    UserDefaultsSettings::needLaunchHelperOnStart()->setValue(true);
    ASSERT_NE(startCompanion(helperCompanionPath()), 0);
    ASSERT_TRUE(waitForCopies(helperId(), 1));

    // The second argument is the force flag. Without it a helper that already runs from this
    // bundle is left alone: the completion is the only event, and no login item call is made.
    await([](auto done) { manager().changeHelperState(true, false, true, nullptr, done); });
    EXPECT_EQ(m_listener->events, QStringList{QStringLiteral("completion")});
    EXPECT_TRUE(platform::LoginItemService::callLog().isEmpty());
    EXPECT_FALSE(manager().isHelperEnabled()) << "unchanged when it already ran";

    m_listener->events.clear();
    await([](auto done) { manager().changeHelperState(true, true, true, nullptr, done); });
    EXPECT_EQ(m_listener->events,
              (QStringList{QStringLiteral("willStart"), QStringLiteral("didStart 1"), QStringLiteral("completion")}));
    // The letters differ because the unregistration and the registration go through two separate
    // service objects. The old registration has to go before the new one is made.
    EXPECT_EQ(withServiceNumbersAsLetters(platform::LoginItemService::callLog()),
              (QStringList{QStringLiteral("service#A unregister ") + helperId(), QStringLiteral("service#B register ") + helperId()}));
    EXPECT_TRUE(manager().isHelperEnabled());
    EXPECT_TRUE(waitForCopies(helperId(), 1));
}

TEST_F(HelperLaunchManagerTest, AtLaunchTheSettingDecidesAndAStrayCopyIsReplaced)
{
    UserDefaultsSettings::needLaunchHelperOnStart()->setValue(false);
    await([](auto done) { manager().restartHelperIfNeededWithCompletion(done); });
    EXPECT_TRUE(platform::LoginItemService::callLog().isEmpty());

    UserDefaultsSettings::needLaunchHelperOnStart()->setValue(true);
    // The stray copy has the same identifier but lies in another bundle, so a search by identifier
    // alone would take it for the right one.
    const QString stray = makeCompanionBundle(rootPath(QStringLiteral("/Users/ann/Old/Purgo.app")),
                                              QStringLiteral("PurgoHelper"), helperId());
    ASSERT_NE(startCompanion(stray), 0);
    ASSERT_TRUE(waitForCopies(helperId(), 1));
    EXPECT_EQ(HelperLaunchManager::helperBundlePath(), helperCompanionPath()) << "this bundle's helper is preferred";

    await([](auto done) { manager().restartHelperIfNeededWithCompletion(done); });
    // The same number of calls as the forced restart makes, although nothing here asks for force:
    // a copy from a foreign bundle is reason enough.
    EXPECT_EQ(platform::LoginItemService::callLog().size(), 2);
    EXPECT_TRUE(waitForCopies(helperId(), 1));
    EXPECT_FALSE(LoginItemsRegisterCenter::needForcedRestardFor(helperId())) << "this bundle's copy replaced the stray one";
}

TEST_F(HelperLaunchManagerTest, SwitchingOffReportsTheResultAndEnabledBecomesItsOpposite)
{
    // Registers the helper first, so that the switch off below has something to unregister and can
    // report success.
    await([](auto done) { manager().setHelperEnabled(true, done); });
    ASSERT_TRUE(manager().isHelperEnabled());
    m_listener->events.clear();
    await([](auto done) { manager().changeHelperState(false, false, true, nullptr, done); });
    EXPECT_EQ(m_listener->events,
              (QStringList{QStringLiteral("willStop"), QStringLiteral("didStop 1"), QStringLiteral("completion")}));
    EXPECT_FALSE(manager().isHelperEnabled());
    EXPECT_TRUE(waitForCopies(helperId(), 0));

    m_listener->events.clear();
    await([](auto done) { manager().setHelperEnabled(false, done); });
    EXPECT_EQ(m_listener->events,
              (QStringList{QStringLiteral("willStop"), QStringLiteral("didStop 0"), QStringLiteral("completion")}))
        << "nothing was registered";
    // The flag is the negated result of the stop: "didStop 1" above left it false, "didStop 0"
    // leaves it true.
    EXPECT_TRUE(manager().isHelperEnabled());

    // The path falls back to the running copy when this bundle has none.
    runFromDiskImage();
    // With its own helper deleted and the earlier copy stopped, the lookup has nothing left to
    // return and gives nullopt. As soon as a copy runs from elsewhere, that copy's path is the
    // answer.
    QDir(diskImageBundle() + QStringLiteral("/Contents/Library/LoginItems/PurgoHelper.app")).removeRecursively();
    EXPECT_EQ(HelperLaunchManager::helperBundlePath(), std::nullopt);
    ASSERT_NE(startCompanion(helperCompanionPath()), 0);
    ASSERT_TRUE(waitForCopies(helperId(), 1));
    EXPECT_EQ(HelperLaunchManager::helperBundlePath(), helperCompanionPath());
}

} // namespace
} // namespace purgo
