// The history presenter on a scripted scanner, restore pipeline and access gate: the access
// question and its answers, restore results and their alerts, clearing (also when some logs stay),
// closing during work, and the hand-back to the opener.
#include "engine/history/model/HRStringsLocalizable.h"

#include "screens/history/HRGroupsViewController.h"
#include "screens/history/HRHistoryWidgets.h"
#include "screens/history/HRRestorationViewController.h"
#include "screens/history/HRFileRestorationWindowController.h"
#include "screens/history/HRRestorationPresenter.h"
#include "screens/history/tests/HistoryUiTestSupport.h"

#include <gtest/gtest.h>

#include <QtWidgets/QPushButton>

namespace purgo {
namespace {

using namespace purgo::test;
using S = HRRemovalLogStatus;

// Runs a real presenter and its window against scripted surroundings. A test prepares the fields,
// calls open(), delivers a scan result, then drives the window and its alerts. Scans wait in the
// scanner until a test delivers them, while restores and Dock requests are answered at once from
// the fields below.
class Presenter : public HistoryUiFixture
{
protected:
    void SetUp() override
    {
        HistoryUiFixture::SetUp();
        parent.resize(1000, 700);
        parent.show();
    }
    void TearDown() override
    {
        // The presenter goes first, while the base fixture it was opened under is still set up and
        // the parent widget still exists.
        presenter.reset();
        HistoryUiFixture::TearDown();
    }
    // The scanner and gate pointers are copied into the environment here, so a test that wants a
    // new scanner must assign it before calling open(). The lambdas capture the fixture instead
    // and read marksRestored, inPart, stillOff and failures when a restore runs, so those may
    // still change afterwards.
    void open()
    {
        HRRestorationPresenterImpl::Environment environment;
        environment.scanner = scanner;
        environment.gate = gate;
        environment.restore = [this](const QList<HRRemovalLogPtr> &logs, HRRestorationManager::RestoreCompletion done) {
            restored.append(logs);
            // Statuses are written before done() is called, so the presenter can read the outcome
            // of a file as well as the totals. A path in both lists gets the listNotUpdated
            // status, because inPart is tested first. With marksRestored off the logs keep their
            // old status and the totals are the sole outcome.
            if (marksRestored)
                for (const HRRemovalLogPtr &log : logs)
                    log->updateStatus(inPart.contains(log->destURL().toLocalFile())
                                          ? S::restorationCompletedWithError(HRRemovalLogStatusError::listNotUpdated)
                                      : stillOff.contains(log->destURL().toLocalFile())
                                          ? S::restorationCompletedWithError(HRRemovalLogStatusError::serviceStillOff)
                                          : S::restored());
            // The error count is scripted on its own and is not derived from the statuses above. A
            // test that fills inPart or stillOff has to set failures to match.
            done(failures, logs.size());
        };
        environment.putBackDockTiles = [this](const QList<HRDockTilesRestorer::Backup> &backups,
                                              std::function<void(const QStringList &)> done) {
            // Requests are collected before the answer goes back, and the answer is the same list
            // whatever was asked for. An empty list means that the tiles went back.
            dockTiles += backups;
            done(dockTilesNotPutBack);
        };
        presenter = HRRestorationPresenterImpl::create(&parent, listener, environment);
        presenter->start();
        spin(20);
    }
    // Dereferences the presenter, so it can be used only after open().
    HRFileRestorationWindowControllerImpl &window() { return *presenter->restorationWindowController(); }
    /// The days on screen, as their item counts.
    QList<int> shownSessions()
    {
        // The numbers gathered are the unique ids of the sessions, in the order of the groups and
        // of the sessions inside them. When the window has no groups the list is empty.
        QList<int> ids;
        const auto &groups = window().groupsVC()->groups();
        if (groups)
            for (const auto &group : *groups)
                for (const auto &session : group->sessions())
                    ids << int(*session->uniqueID());
        return ids;
    }
    // Clicks a button of the current alert by its position and returns once that alert has been
    // dealt with. The position follows the order in which the alert lists its buttons: in these
    // tests 0 goes ahead and 1 cancels.
    void answer(int button)
    {
        spin(20); // the sheet comes up on the next turns of the event loop
        ASSERT_NE(presenter->currentAlert(), nullptr);
        ASSERT_TRUE(presenter->currentAlert()->isVisible());
        // The old alert is remembered because the wait compares against it. The wait ends when no
        // alert is left, and also when a different one has taken its place, so alerts that follow
        // each other can be answered in turn.
        const SystemAlertPtr alert = presenter->currentAlert();
        alert->buttons().at(button)->click();
        // A hosted sheet answers a moment after it closed.
        ASSERT_TRUE(waitUntil([&] { return presenter->currentAlert() != alert; }, 3000));
        spin(20);
    }

    QWidget parent;
    std::shared_ptr<ScriptedScanner> scanner = std::make_shared<ScriptedScanner>();
    std::shared_ptr<ScriptedGate> gate = std::make_shared<ScriptedGate>();
    std::shared_ptr<RecordingListener> listener = std::make_shared<RecordingListener>();
    std::shared_ptr<HRRestorationPresenterImpl> presenter;
    // Grows with each restore, so a test that restores more than once must clear it in between.
    QList<HRRemovalLogPtr> restored;
    bool marksRestored = false; // the restore puts every file back
    QStringList inPart;         // ...these without the lists that held them
    QStringList stillOff;       // ...these with their background service still off
    QList<HRDockTilesRestorer::Backup> dockTiles;
    QStringList dockTilesNotPutBack;
    qint64 failures = 0;
    // The two histories can be told apart by their session ids: first shows 0, 1 and 2, second
    // shows 9. Tests use this to see which scan result is on screen.
    QList<HRRemovalLogSessionPtr> first = sampleHistory();
    QList<HRRemovalLogSessionPtr> second = {makeSession(9, fixedMoment(), {{"/z", 1, S::canBeRestored()}})};
};

TEST_F(Presenter, ShowsScanningThenTheFirstResult)
{
    open();
    EXPECT_TRUE(window().window()->isVisible());
    EXPECT_EQ(window().filesVC()->progressLabel()->stringValue(), HRStringsLocalizable::scanningProgressStateString());
    ASSERT_EQ(scanner->pending.size(), 1);
    scanner->deliver(std::make_shared<ScriptedResult>(first));
    spin(20);
    EXPECT_EQ(shownSessions(), (QList<int>{0, 1, 2}));
    // A result that does not ask for access must not cause a reading of the gate.
    EXPECT_EQ(gate->readings, 0);
}

TEST_F(Presenter, AccessAlreadyGrantedRescansOnceWithoutAQuestion)
{
    gate->granted = true;
    open();
    // The second argument makes the result ask for disk access. As the gate already grants it, the
    // presenter starts another scan without showing an alert, and that scan is the one pending
    // entry expected below.
    scanner->deliver(std::make_shared<ScriptedResult>(first, true));
    spin(20);
    EXPECT_EQ(presenter->currentAlert(), nullptr);
    ASSERT_EQ(scanner->pending.size(), 1);
    // The second result is shown as it is, even when it still asks for access.
    scanner->deliver(std::make_shared<ScriptedResult>(second, true));
    spin(20);
    EXPECT_EQ(shownSessions(), QList<int>{9});
    EXPECT_EQ(scanner->scans(), 2);
    // The gate was read for the first result alone. Were it read again for the second, which also
    // asks for access, the presenter could go on scanning without end.
    EXPECT_EQ(gate->readings, 1);
}

TEST_F(Presenter, TheAccessQuestionAndItsAnswers)
{
    struct Row
    {
        const char *name;
        int button;            // 0: Grant Access, 1: Cancel
        bool offersPopup;
        bool grantedInPopup;
        QList<int> shown;
    };
    // A row that ends without access keeps the first result, ids 0 to 2. A row that ends with
    // access scans again and shows the second, id 9. For example, "popup closed after granting"
    // clicks button 0, grants, closes the popup and then gets 9.
    const Row rows[] = {
        {"cancel", 1, true, false, {0, 1, 2}},
        {"popup closed without granting", 0, true, false, {0, 1, 2}},
        {"popup closed after granting", 0, true, true, {9}},
        {"no popup, fresh reading", 0, false, true, {9}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The gate is shared by the rows, so a grant left over from the previous row would
        // suppress the question. The scanner is replaced so that scans pending for the previous
        // presenter do not mix with the new ones.
        gate->granted = false;
        gate->offersPopup = row.offersPopup;
        scanner = std::make_shared<ScriptedScanner>();
        open();
        scanner->deliver(std::make_shared<ScriptedResult>(first, true));
        spin(20);
        const SystemAlertPtr alert = presenter->currentAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->messageText(), HRStringsLocalizable::needFullDiskAccessToCheckRecoverabilityAlert_title());
        EXPECT_EQ(alert->informativeText(),
                  HRStringsLocalizable::needFullDiskAccessToCheckRecoverabilityAlert_descriptionWith("Purgo"));
        EXPECT_NE(alert->accessoryView(), nullptr);
        ASSERT_EQ(alert->buttons().size(), 2);
        EXPECT_EQ(alert->buttons().at(0)->text(),
                  HRStringsLocalizable::needFullDiskAccessToCheckRecoverabilityAlert_grantAccessButton());
        if (!row.offersPopup)
            gate->granted = row.grantedInPopup; // granted meanwhile: the fresh reading says so
        answer(row.button);
        EXPECT_EQ(presenter->currentAlert(), nullptr);
        if (row.button == 0 && row.offersPopup) {
            ASSERT_NE(presenter->fullDiskAccessPresenter(), nullptr);
            EXPECT_EQ(gate->popupWindow, window().window());
            // The grant is set while the popup is open and before it closes, so it is the reading
            // on closing that decides. With false here the first result stays on screen.
            gate->granted = row.grantedInPopup;
            gate->closePopup();
            spin(20);
            EXPECT_EQ(presenter->fullDiskAccessPresenter(), nullptr);
        }
        // Delivery needs a waiting scan, and the presenter asks for one only in the rows that end
        // with access.
        if (row.shown == QList<int>{9})
            scanner->deliver(std::make_shared<ScriptedResult>(second));
        spin(20);
        EXPECT_EQ(shownSessions(), row.shown);
        window().closeButtonPressed(); // ends the sheet, so the next window comes up
    }
}

TEST_F(Presenter, ANamelessApplicationIsCalledPurgoInTheQuestion)
{
    // The hook answers with no name at all and is installed before open(), so it is in place when
    // the question is put together. The text must then be the same as for an application named
    // Purgo.
    HRPromotionHooks::setShared({.appName = [] { return std::optional<QString>(); }});
    open();
    scanner->deliver(std::make_shared<ScriptedResult>(first, true));
    spin(20);
    ASSERT_NE(presenter->currentAlert(), nullptr);
    EXPECT_EQ(presenter->currentAlert()->informativeText(),
              HRStringsLocalizable::needFullDiskAccessToCheckRecoverabilityAlert_descriptionWith("Purgo"));
    // The read-more line answers any link click.
    auto *container = presenter->currentAlert()->accessoryView()->findChild<TQUnsmoothableTextViewContainer *>();
    ASSERT_NE(container, nullptr);
    // The return value true reports the click as handled, even for an address that has nothing to
    // do with the question.
    EXPECT_TRUE(presenter->onTQTextViewContainer(*container, QUrl(QStringLiteral("https://example.org"))));
}

// One restore and what must be seen after it. Without an alertMessage no alert may appear, and
// alertText is then not looked at. The pool value is the number of successes, ticked minus
// failures.
struct RestoreRow
{
    const char *name;
    int ticked;
    int failures;
    std::optional<QString> alertMessage;
    std::optional<QString> alertText;
    QString status;
    qint64 pool;
};

TEST_F(Presenter, RestoreResultsAlertsAndTheResultsPool)
{
    // The first row restores 5 - 2 = 3 files, so the status has a line for 3 successes and one for
    // 2 errors. The second restores 4 - 4 = 0, which changes the alert's title and leaves the
    // status empty. The third ticks nothing and stays silent.
    const RestoreRow rows[] = {
        {"5 with 2 failures", 5, 2, HRStringsLocalizable::messageTextCannotRestoreSomeFilesAlert(),
         HRStringsLocalizable::informativeTextCannotRestoreSomeFilesAlertForCount(2),
         HRStringsLocalizable::restoredSuccessfullyBottomStatusWithCount(3) + "\n"
             + HRStringsLocalizable::restoredWithErrorBottomStatusWithCount(2),
         3},
        {"4 all failing", 4, 4, HRStringsLocalizable::messageTextCannotRestoreFilesAlert(),
         HRStringsLocalizable::informativeTextCannotRestoreSomeFilesAlertForCount(4), QString(), 0},
        {"nothing", 0, 0, std::nullopt, std::nullopt, QString(), 0},
    };
    for (const RestoreRow &row : rows) {
        SCOPED_TRACE(row.name);
        // The files are built anew for each row, so ticks from the row before do not carry over.
        // There are five of them, so the row with 4 ticked also shows that an unticked file is
        // left out.
        QList<FileSpec> files;
        for (int i = 0; i < 5; ++i)
            files.append({QStringLiteral("/r%1").arg(i), 1, S::canBeRestored()});
        first = {makeSession(0, fixedMoment(), files)};
        scanner = std::make_shared<ScriptedScanner>();
        open();
        scanner->deliver(std::make_shared<ScriptedResult>(first));
        spin(20);
        const QList<HRLogViewModelPtr> logs = window().groupsVC()->selectedGroup()->sessions().first()->logs();
        for (int i = 0; i < row.ticked; ++i)
            logs.at(i)->setSelected(true);
        // marksRestored stays off in this test, so the logs carry no outcome of their own. The
        // alert and the status must come from the two numbers passed to the completion.
        failures = row.failures;
        restored.clear();
        window().restoreButtonPressed();
        spin(20);
        EXPECT_EQ(restored.size(), row.ticked);
        EXPECT_EQ(window().currentOperation(), HRCurrentOperation::noOperation); // the completion ran
        EXPECT_EQ(window().statusLabel()->stringValue(), row.status);
        // The pool belongs to one opening. The second row expects 0 although the first ended with
        // 3, so successes must not carry over to the next presenter.
        EXPECT_EQ(presenter->resultsPool()->successfulyCount(), row.pool);
        if (row.alertMessage) {
            ASSERT_NE(presenter->currentAlert(), nullptr);
            EXPECT_EQ(presenter->currentAlert()->messageText(), *row.alertMessage);
            EXPECT_EQ(presenter->currentAlert()->informativeText(), *row.alertText);
            answer(0);
        } else {
            EXPECT_EQ(presenter->currentAlert(), nullptr);
        }
        window().closeButtonPressed();
    }
}

TEST_F(Presenter, ARestoredApplicationGoesBackIntoTheDockOfItsRemovalsBackup)
{
    const QString dockBackup = QStringLiteral("/Users/ann/Library/Application Support/Purgo/Removed/dock.plist");
    // The final true gives the first session a Dock backup. The second session is made without it,
    // so its application can be restored but has no Dock layout to return to.
    first = {makeSession(0, fixedMoment(),
                         {{QStringLiteral("/Applications/Tool.app"), 1, S::canBeRestored()},
                          {QStringLiteral("/Users/ann/Library/Caches/com.example.tool"), 1, S::canBeRestored()},
                          {QStringLiteral("/Applications/Other.app"), 1, S::canBeRestored()}},
                         true),
             makeSession(1, fixedMoment(-60), {{QStringLiteral("/Applications/Plain.app"), 1, S::canBeRestored()}})};
    marksRestored = true;
    open();
    scanner->deliver(std::make_shared<ScriptedResult>(first));
    spin(20);
    // Tool and its caches chosen, Other not; Plain's removal logged no Dock backup.
    const auto sessions = window().groupsVC()->selectedGroup()->sessions();
    ASSERT_EQ(sessions.size(), 2);
    // The order of the sessions within the day is not taken for granted: the one with id 0 is
    // looked up, and the other is then Plain's.
    const QList<HRLogViewModelPtr> tool = sessions.at(0)->session()->uniqueID() == 0 ? sessions.at(0)->logs() : sessions.at(1)->logs();
    const QList<HRLogViewModelPtr> plain = sessions.at(0)->session()->uniqueID() == 0 ? sessions.at(1)->logs() : sessions.at(0)->logs();
    tool.at(0)->setSelected(true);
    tool.at(1)->setSelected(true);
    plain.at(0)->setSelected(true);
    window().restoreButtonPressed();
    spin(20);
    ASSERT_EQ(restored.size(), 3);
    // Three files are restored but one Dock request is made, and it names Tool.app alone. The
    // cache folder is not an application, Other.app was not ticked, and Plain.app has no backup.
    ASSERT_EQ(dockTiles.size(), 1) << "no Dock tile went back";
    EXPECT_EQ(dockTiles.at(0).backupPath, dockBackup);
    EXPECT_EQ(dockTiles.at(0).applications, QStringList{QStringLiteral("/Applications/Tool.app")});
    window().closeButtonPressed();
}

TEST_F(Presenter, AFileBackWithoutTheListsThatHeldItIsToldAndNotCalledRestored)
{
    // An add-on's file is back but its browser's list could not take it back; an application is
    // back but its Dock tile could not go back: one alert names both, no file counts as lost, and
    // neither counts as restored.
    first = {makeSession(0, fixedMoment(),
                         {{QStringLiteral("/Applications/Tool.app"), 1, S::canBeRestored()},
                          {QStringLiteral("/Users/ann/Library/Firefox/owl@example.org.xpi"), 1, S::canBeRestored()},
                          {QStringLiteral("/Users/ann/Library/Caches/com.example.tool"), 1, S::canBeRestored()}},
                         true)};
    marksRestored = true;
    inPart = {QStringLiteral("/Users/ann/Library/Firefox/owl@example.org.xpi")};
    // Stands for the add-on, which the scripted restore marks as listNotUpdated. The Dock refusal
    // set below is reported separately and is not part of this number.
    failures = 1;
    dockTilesNotPutBack = {QStringLiteral("/Applications/Tool.app")};
    open();
    scanner->deliver(std::make_shared<ScriptedResult>(first));
    spin(20);
    const QList<HRLogViewModelPtr> logs = window().groupsVC()->selectedGroup()->sessions().first()->logs();
    for (const HRLogViewModelPtr &log : logs)
        log->setSelected(true);
    window().restoreButtonPressed();
    spin(20);
    ASSERT_NE(presenter->currentAlert(), nullptr);
    EXPECT_EQ(presenter->currentAlert()->messageText(), HRStringsLocalizable::messageTextRestoredInPartAlert());
    // The names are the last parts of the paths. The file from the restore comes first and the
    // application from the Dock answer second, so the alert has to wait for both answers.
    EXPECT_EQ(presenter->currentAlert()->informativeText(),
              HRStringsLocalizable::informativeTextRestoredInPartAlertWithNames(QStringLiteral("owl@example.org.xpi, Tool.app")));
    answer(0);
    // One file failed by the count, but its status already explains it, so no second alert may
    // follow. In the test of the results pool, failures without such a status do bring up the
    // alert about files that cannot be restored.
    EXPECT_EQ(presenter->currentAlert(), nullptr) << "no file is called lost";
    // With 3 files and 1 error the status shows 2 and 1. The Dock refusal does not change these
    // figures: it appears in the alert only.
    EXPECT_EQ(window().statusLabel()->stringValue(), HRStringsLocalizable::restoredSuccessfullyBottomStatusWithCount(2) + "\n"
                                                         + HRStringsLocalizable::restoredWithErrorBottomStatusWithCount(1));
    EXPECT_EQ(S::restorationCompletedWithError(HRRemovalLogStatusError::listNotUpdated).statusText(),
              HRStringsLocalizable::restoredInPartStatus());
    window().closeButtonPressed();
}

TEST_F(Presenter, AFileBackWhoseServiceIsStillOffIsToldByNameWithWhereToTurnItOn)
{
    // A daemon's job file is back but the administrator's rights to load it were refused; an
    // add-on is back without its browser's list. One alert says both in plain words, and
    // neither is called restored nor lost.
    const QString daemon = QStringLiteral("/Library/LaunchDaemons/com.example.tool.daemon.plist");
    const QString addOn = QStringLiteral("/Users/ann/Library/Firefox/owl@example.org.xpi");
    first = {makeSession(0, fixedMoment(),
                         {{QStringLiteral("/Applications/Tool.app"), 1, S::canBeRestored()}, {daemon, 1, S::canBeRestored()},
                          {addOn, 1, S::canBeRestored()}},
                         true)};
    marksRestored = true;
    stillOff = {daemon};
    inPart = {addOn};
    // One for the daemon and one for the add-on, as both are marked with an error status. Tool.app
    // is restored in full and must not be named in the alert.
    failures = 2;
    open();
    scanner->deliver(std::make_shared<ScriptedResult>(first));
    spin(20);
    for (const HRLogViewModelPtr &log : window().groupsVC()->selectedGroup()->sessions().first()->logs())
        log->setSelected(true);
    window().restoreButtonPressed();
    spin(20);
    ASSERT_NE(presenter->currentAlert(), nullptr);
    EXPECT_EQ(presenter->currentAlert()->messageText(), HRStringsLocalizable::messageTextRestoredInPartAlert());
    const QString text = presenter->currentAlert()->informativeText();
    // Both problems share one alert under the title for partial restores. The paragraph about
    // lists comes first, then a blank line, then the one about services, and each names only its
    // own file.
    EXPECT_EQ(text, HRStringsLocalizable::informativeTextRestoredInPartAlertWithNames(QStringLiteral("owl@example.org.xpi")) + "\n\n"
                        + HRStringsLocalizable::informativeTextServicesStillOffAlertWithNames(QStringLiteral("com.example.tool.daemon.plist")));
    // The comparison above uses the same string functions as the presenter and would follow a
    // change of their wording. These two checks pin down the words the user needs: what is off and
    // where to turn it on.
    EXPECT_TRUE(text.contains(QStringLiteral("still switched off: com.example.tool.daemon.plist"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Startup Programs"))) << "where to turn it on";
    answer(0);
    EXPECT_EQ(presenter->currentAlert(), nullptr) << "no file is called lost";
    EXPECT_EQ(S::restorationCompletedWithError(HRRemovalLogStatusError::serviceStillOff).statusText(),
              HRStringsLocalizable::restoredServiceOffStatus());
    window().closeButtonPressed();
}

TEST_F(Presenter, ClearingWithNoGroupAsksNothing)
{
    open();
    scanner->deliver(std::make_shared<ScriptedResult>(first));
    spin(20);
    // The optional separates a completion that was not called from one called with false. It is
    // checked without turning the event loop, so clearHistory must answer before it returns when
    // the list of groups is empty.
    std::optional<bool> answered;
    presenter->clearHistory({}, false, [&](bool cleared) { answered = cleared; });
    EXPECT_EQ(answered, false);
    EXPECT_EQ(presenter->currentAlert(), nullptr);
}

TEST_F(Presenter, ClearingADayAndWhenSomeLogsStay)
{
    open();
    auto result = std::make_shared<ScriptedResult>(first);
    scanner->deliver(result);
    spin(20);
    const auto day = window().groupsVC()->selectedGroup();
    window().groupsVC()->clearHistory(day);
    // The alert object exists as soon as clearHistory returns, although its sheet becomes visible
    // a little later. That is why answer() turns the event loop before it looks at the alert.
    ASSERT_NE(presenter->currentAlert(), nullptr);
    EXPECT_EQ(presenter->currentAlert()->messageText(), HRStringsLocalizable::messageTextClearHistoryItemAlert());
    EXPECT_EQ(presenter->currentAlert()->informativeText(),
              HRStringsLocalizable::informativeTextClearHistoryItemAlertWithLocalizedDate("14 Mar 2025"));
    answer(1); // Cancel: nothing removed
    EXPECT_TRUE(result->removeRequests.isEmpty());
    EXPECT_EQ(window().groupsVC()->groups()->size(), 2);

    // Session 1's log cannot be moved: the day stays, and a new scan shows what is left.
    result->stays = {1};
    window().groupsVC()->clearHistory(day);
    answer(0);
    ASSERT_EQ(result->removeRequests.size(), 1);
    EXPECT_EQ(result->removeRequests.first().size(), 2);
    // The list is left as it was until the new scan answers, so it still holds two groups here
    // although session 0 is already gone.
    EXPECT_EQ(window().groupsVC()->groups()->size(), 2);
    EXPECT_EQ(window().currentOperation(), HRCurrentOperation::noOperation);
    ASSERT_EQ(scanner->pending.size(), 1);
    scanner->deliver(std::make_shared<ScriptedResult>(result->sessions()));
    spin(20);
    EXPECT_EQ(shownSessions(), (QList<int>{1, 2}));

    // Every log moved: the day leaves the list.
    result->stays.clear();
    window().groupsVC()->clearAllHistory();
    EXPECT_EQ(presenter->currentAlert()->messageText(), HRStringsLocalizable::messageTextClearHistoryAlert());
    answer(0);
    // An emptied history is represented by no list at all, not by a list of length zero. The
    // status label changes to the text for an empty history along with it.
    EXPECT_FALSE(window().groupsVC()->groups().has_value());
    EXPECT_EQ(window().groupsVC()->statusLabel()->stringValue(), HRStringsLocalizable::historyEmptyProgressStateString());
}

TEST_F(Presenter, AnUnreadableLogFolderShowsAnEmptyHistory)
{
    open();
    // The last argument marks the log folder as unreadable. The user sees the same text as for a
    // history with no entries, and the scanning label must disappear so that the window does not
    // seem to be still at work.
    scanner->deliver(std::make_shared<ScriptedResult>(QList<HRRemovalLogSessionPtr>{}, false, true));
    spin(20);
    EXPECT_EQ(window().groupsVC()->statusLabel()->stringValue(), HRStringsLocalizable::historyEmptyProgressStateString());
    EXPECT_FALSE(window().filesVC()->progressLabel()->isVisible());
}

TEST_F(Presenter, ClosingDuringARestorationAsksFirst)
{
    open();
    scanner->deliver(std::make_shared<ScriptedResult>(first));
    spin(20);
    // Named answer1 because a local called answer would hide the fixture's helper, which is called
    // below.
    std::optional<bool> answer1;
    presenter->confirmClose(HRCurrentOperation::restoring, [&](bool may) { answer1 = may; });
    ASSERT_NE(presenter->currentAlert(), nullptr);
    EXPECT_EQ(presenter->currentAlert()->messageText(), HRStringsLocalizable::onCloseCurrentOperationMessageText());
    EXPECT_EQ(presenter->currentAlert()->informativeText(),
              HRStringsLocalizable::onCloseCurrentOperationInformativeTextRestoring());
    // Button 1 keeps the window open and passes false to the caller. Button 0, used for the next
    // question, passes true. The informative text depends on the operation that closing would
    // interrupt.
    answer(1);
    EXPECT_EQ(answer1, false);

    presenter->confirmClose(HRCurrentOperation::removingLogsFiles, [&](bool may) { answer1 = may; });
    EXPECT_EQ(presenter->currentAlert()->informativeText(),
              HRStringsLocalizable::onCloseCurrentOperationInformativeTextRemovingLogsFiles());
    answer(0);
    EXPECT_EQ(answer1, true);

    // With nothing running there is nothing to ask: the completion is called with true during the
    // call itself and no alert is created.
    presenter->confirmClose(HRCurrentOperation::noOperation, [&](bool may) { answer1 = may; });
    EXPECT_EQ(presenter->currentAlert(), nullptr);
    EXPECT_EQ(answer1, true);
}

TEST_F(Presenter, ClosingHandsTheResultToTheOpener)
{
    open();
    scanner->deliver(std::make_shared<ScriptedResult>(first));
    spin(20);
    // The pointer is taken before closing so that it can be compared with the one the listener
    // receives and checked for visibility afterwards.
    QWidget *sheet = window().window();
    window().closeButtonPressed();
    spin(20);
    ASSERT_EQ(listener->closes.size(), 1);
    EXPECT_EQ(listener->closes.first().first, sheet);
    // The opener gets the presenter's own pool, not a copy with equal numbers. Nothing was
    // restored in this opening, so the pool must report no changes.
    EXPECT_EQ(listener->closes.first().second, presenter->resultsPool());
    EXPECT_FALSE(listener->closes.first().second->hasChanges());
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(Presenter, AGoneOpenerStillSeesTheSheetEnd)
{
    open();
    QWidget *sheet = window().window();
    // The fixture gives up its listener while the window is open. Ending the sheet must not depend
    // on having an opener to report to.
    listener.reset();
    window().closeButtonPressed();
    spin(20);
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(Presenter, TheFactoryMakesAPresenterThatShowsItsWindowOverTheOpener)
{
    // Only the scanner is scripted, and the rest of the environment keeps its defaults. No scan
    // result is delivered here, so the test stops at the open window and the one pending scan.
    HRRestorationPresenterImpl::Environment environment;
    environment.scanner = scanner;
    HRRestorationManager::setPresenterFactory(std::make_shared<HRRestorationPresenterFactoryImpl>(environment));
    HRRestorationManager::shared().present(&parent, listener);
    spin(20);
    // The manager hands out the presenter by its interface, so the cast is needed to reach the
    // window. It also confirms which class the factory made.
    auto made = std::dynamic_pointer_cast<HRRestorationPresenterImpl>(HRRestorationManager::shared().presenter());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->restorationWindowController()->window()->isVisible());
    EXPECT_EQ(scanner->pending.size(), 1); // started
    // The factory is set on the class and not on this fixture, whose TearDown does not reset it.
    // It is cleared here so that later tests do not open windows through it.
    HRRestorationManager::setPresenterFactory(nullptr);
}

} // namespace
} // namespace purgo
