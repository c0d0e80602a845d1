/*
 * Checks the offer to move the program into the Applications folder: when it appears, which
 * destination it picks, and what follows each outcome. The fixture answers the alerts through
 * m_answer and stands in for the move through m_moveResult, while it records moves, launches and
 * steps for comparison. Most tests first call runFromDiskImage(), because from an Applications
 * folder the manager answers true at once and offers nothing. The last two tests build the alerts
 * themselves, to check their look and how they react to Escape.
 */
#include "screens/shell-ui/MoveToApplicationsManager.h"

#include "screens/shell-ui/tests/ShellUiFixture.h"

#include "platform/UserDefaults.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace purgo {
namespace {

class MoveToApplicationsManagerTest : public test::ShellUiFixture
{
protected:
    /// Runs the offer; the completion's answer (none: not called).
    std::optional<bool> offer(bool force, QWidget *window = nullptr)
    {
        // Filled during the call below, so the answer is ready when this returns. An empty
        // optional equals neither true nor false, so a completion that was never called fails
        // either comparison.
        std::optional<bool> answer;
        MoveToApplicationsManager::shared().tryToMoveToApplicationsForce(force, window, [&](bool in) { answer = in; });
        return answer;
    }
};

TEST_F(MoveToApplicationsManagerTest, InAnApplicationsFolderNothingIsOffered)
{
    for (const char *bundle : {"/Applications/Purgo.app", "/Users/ann/Applications/Purgo.app", "/System/Applications/Purgo.app"}) {
        SCOPED_TRACE(bundle);
        // The system-wide, the user's own and the system's Applications folder all count, and even
        // a forced offer is skipped there.
        setMainBundle(rootPath(QString::fromLatin1(bundle)));
        EXPECT_EQ(offer(true), true);
    }
    EXPECT_TRUE(m_alerts.isEmpty());
}

TEST_F(MoveToApplicationsManagerTest, TheDestinationTakesTheFirstFreeNumberedName)
{
    runFromDiskImage();
    const QString applications = MoveToApplicationsManager::localApplicationsDirectory();
    EXPECT_EQ(applications, rootPath(QStringLiteral("/Applications")));
    // The fixture's own copy already sits at /Applications/Purgo.app.
    EXPECT_EQ(MoveToApplicationsManager::destinationPath(diskImageBundle(), applications),
              applications + QStringLiteral("/Purgo (1).app"));
    ASSERT_TRUE(QDir().mkpath(applications + QStringLiteral("/Purgo (1).app")));
    EXPECT_EQ(MoveToApplicationsManager::destinationPath(diskImageBundle(), applications),
              applications + QStringLiteral("/Purgo (2).app"));
    // QFile::exists() follows links and reports false for one whose target is missing, so a check
    // built on it alone would pick this taken name.
    ASSERT_TRUE(QFile::link(QStringLiteral("/nonexistent"), applications + QStringLiteral("/Purgo (2).app")));
    EXPECT_EQ(MoveToApplicationsManager::destinationPath(diskImageBundle(), applications),
              applications + QStringLiteral("/Purgo (3).app"))
        << "a broken link takes the name too";
    // The plain name comes first whenever it is free, even though "(1)" and "(2)" are still taken.
    ASSERT_TRUE(QDir(applications + QStringLiteral("/Purgo.app")).removeRecursively());
    EXPECT_EQ(MoveToApplicationsManager::destinationPath(diskImageBundle(), applications), applications + QStringLiteral("/Purgo.app"));
}

TEST_F(MoveToApplicationsManagerTest, TheLaterChoiceWithTheBoxTickedSuppressesOnlyUnforcedOffers)
{
    runFromDiskImage();
    // Answers are button positions counted from 0, so 1 presses "Later", or "Cancel" when the
    // offer is forced.
    m_answer = 1;
    m_tickSuppression = true;
    EXPECT_EQ(offer(false), false);
    ASSERT_EQ(m_alerts.size(), 1);
    EXPECT_EQ(m_alerts[0].message, QStringLiteral("Move Purgo to the Applications folder"));
    EXPECT_EQ(m_alerts[0].buttons, (QStringList{QStringLiteral("Move to the Applications folder"), QStringLiteral("Later")}));
    EXPECT_TRUE(m_alerts[0].hasSuppression);
    EXPECT_TRUE(platform::UserDefaults::standard()->boolean(MoveToApplicationsManager::suppressKey));

    // A suppressed offer still calls the completion, with false, so the caller is not left
    // waiting.
    EXPECT_EQ(offer(false), false);
    EXPECT_EQ(m_alerts.size(), 1) << "suppressed";

    EXPECT_EQ(offer(true), false);
    ASSERT_EQ(m_alerts.size(), 2) << "a forced offer is still shown";
    EXPECT_EQ(m_alerts[1].buttons, (QStringList{QStringLiteral("Move to the Applications folder"), QStringLiteral("Cancel")}));
    EXPECT_FALSE(m_alerts[1].hasSuppression);

    MoveToApplicationsManager::resetDontShowState();
    // The reset removes the key altogether. An invalid value shows that, where reading it as a
    // boolean would give false for a stored false as well.
    EXPECT_FALSE(platform::UserDefaults::standard()->value(MoveToApplicationsManager::suppressKey).isValid());
    m_tickSuppression = false;
    EXPECT_EQ(offer(false), false);
    EXPECT_EQ(m_alerts.size(), 3);
    EXPECT_TRUE(m_moves.isEmpty());
}

TEST_F(MoveToApplicationsManagerTest, AfterTheMoveTheCopyStartsAndThisOneQuitsUnlessNothingArrived)
{
    // The three flags are set separately because the manager learns of them separately: what the
    // move reports, whether the start works, and whether anything lies at the destination.
    struct Case
    {
        const char *name;
        bool moved;
        bool launches;
        bool destinationExists;
        QStringList steps;
        const char *saying; // the alert after the offer, if any
    };
    const QStringList handedOver{QStringLiteral("release"), QStringLiteral("launch"), QStringLiteral("terminate")};
    const Case cases[] = {
        // The moved copy must not find this one still answering as the running copy.
        {"moved and started", true, true, true, handedOver, nullptr},
        {"moved, start failed, copy there", true, false, true, handedOver, "Purgo was moved to the Applications folder"},
        {"reported moved, nothing there", true, true, false, {}, "Purgo could not be moved to the Applications folder"},
        {"move failed", false, true, false, {}, "Purgo could not be moved to the Applications folder"},
    };
    runFromDiskImage();
    m_answer = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture, so the records of the previous one have to go before the
        // counts below can hold.
        m_moves.clear();
        m_launches.clear();
        m_alerts.clear();
        m_terminations = 0;
        m_steps.clear();
        m_launchSucceeds = c.launches;
        // Numbered "(1)" because the fixture's own copy holds the plain name.
        const QString destination = rootPath(QStringLiteral("/Applications/Purgo (1).app"));
        // In the third case this returns a path without creating anything there. The expected
        // failure message shows that the manager looks at the destination itself before it hands
        // over.
        m_moveResult = [&](const QString &to) -> std::optional<QString> {
            if (c.destinationExists)
                QDir().mkpath(to);
            return c.moved ? std::optional<QString>(to) : std::nullopt;
        };
        // False even after a successful move: the caller must not carry on in this copy, since the
        // moved one takes over.
        EXPECT_EQ(offer(true), false);
        ASSERT_EQ(m_moves.size(), 1);
        EXPECT_EQ(m_moves[0], std::make_pair(diskImageBundle(), destination));
        EXPECT_EQ(m_steps, c.steps);
        EXPECT_EQ(m_launches, c.steps.isEmpty() ? QStringList{} : QStringList{destination});
        // The offer, then the word of what happened when the moved copy is not running: the
        // program stays where nothing arrived, and quits only once the user has read it.
        ASSERT_EQ(m_alerts.size(), c.saying ? 2 : 1);
        if (c.saying) {
            EXPECT_EQ(m_alerts[1].message, QString::fromLatin1(c.saying));
            EXPECT_TRUE(m_alerts[1].buttons.size() <= 1);
        }
        // Frees "Purgo (1).app" again. Left in place, it would push the next case to "Purgo
        // (2).app" and break the comparison of the moves.
        QDir(destination).removeRecursively();
    }
}

TEST_F(MoveToApplicationsManagerTest, TheAlertLooksAsOffered)
{
    runFromDiskImage();
    // The pictures go into the build directory for a person to look at; the test itself checks
    // only that they could be saved.
    const QString folder = QStringLiteral(PURGO_BINARY_DIR) + QStringLiteral("/screenshots/shell-ui");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const bool force : {false, true}) {
        const SystemAlertPtr alert = MoveToApplicationsManager::buildMoveToApplicationsAlert(
            force, diskImageBundle(), rootPath(QStringLiteral("/Applications/Purgo.app")));
        EXPECT_EQ(alert->informativeText(),
                  QStringLiteral("You have to move Purgo into the Applications folder in order to use the application"));
        // A forced offer has no box to tick, as it is shown whatever was suppressed earlier.
        EXPECT_EQ(alert->showsSuppressionButton(), !force);
        if (!force)
            EXPECT_EQ(alert->suppressionButton()->text(), QStringLiteral("Do not show this message again"));
        alert->adjustSize();
        EXPECT_TRUE(alert->grab().save(folder + (force ? QStringLiteral("/move-offer-forced.png")
                                                        : QStringLiteral("/move-offer.png"))));
    }
}

TEST_F(MoveToApplicationsManagerTest, EscapeAnswersAsTheAlertsWayOut)
{
    runFromDiskImage();
    for (const bool force : {false, true}) {
        SCOPED_TRACE(force ? "forced: Cancel" : "Later");
        const SystemAlertPtr alert = MoveToApplicationsManager::buildMoveToApplicationsAlert(
            force, diskImageBundle(), rootPath(QStringLiteral("/Applications/Purgo.app")));
        // Shown first, because an alert that was never visible would pass the check that Escape
        // closed it.
        alert->show();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // sendEvent() delivers the key before it returns and does not take ownership, so the event
        // can live on the stack and the result can be read straight away.
        QCoreApplication::sendEvent(alert.get(), &escape);
        EXPECT_FALSE(alert->isVisible()) << "Escape closed it";
        EXPECT_EQ(alert->result(), int(ModalResponseCode::alertSecondButtonReturn));
    }
    // Any alert without a Cancel: Escape takes its second button, or its only one.
    for (const QStringList &titles : {QStringList{QStringLiteral("Move"), QStringLiteral("Not Now")}, QStringList{QStringLiteral("OK")}}) {
        SCOPED_TRACE(titles.join(QLatin1Char(',')).toStdString());
        const SystemAlertPtr alert = SystemAlert::make();
        for (const QString &title : titles)
            alert->addButtonWithTitle(title);
        alert->show();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(alert.get(), &escape);
        EXPECT_FALSE(alert->isVisible());
        // With "Move" and "Not Now" the second button is the way out; with "OK" alone the first
        // button has to serve.
        EXPECT_EQ(alert->result(), int(titles.size() == 2 ? ModalResponseCode::alertSecondButtonReturn : ModalResponseCode::alertFirstButtonReturn));
    }
}

} // namespace
} // namespace purgo
