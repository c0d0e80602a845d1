// The General, Remove, Helper and Advanced tabs: each control bound to its setting, the monitor
// and helper switches through their managers, the Advanced tab's choices, reset and uninstall
// confirmation; and the list cells' separators and reveal button.

#include "PreferencesFixture.h"

#include "screens/preferences/PreferencesAdvancedView.h"
#include "screens/preferences/PreferencesControls.h"
#include "screens/preferences/PreferencesHelperTabView.h"
#include "screens/preferences/PreferencesShellPanes.h"

#include "platform/NotificationCenter.h"
#include "foundation/preferences/AlertPreferences.h"
#include "foundation/preferences/AppAppearanceManager.h"
#include "foundation/preferences/ApplicationSettings.h"
#include "foundation/preferences/ShellDefaults.h"
#include "foundation/promotion-core/AnalyticsDefaults.h"
#include "foundation/utilities/AppNotification.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>

namespace purgo {
namespace {

// Drives the preference tabs through their real controls and checks what reaches the settings, the
// recorded manager calls and the posted notifications. A test usually hosts a pane, loads its
// data, clicks, then compares m_calls, posted() and the stored values with exact expectations. The
// fixture's members steer the surroundings: m_inApplications, m_monitorActive, m_systemVersion and
// m_aiSupported are set before the action that depends on them. Answers that normally come later
// are given by hand, through m_monitorCompletions for the monitor and answerSheet for
// confirmations. Because the records accumulate within a test, they are cleared or taken from
// wherever a later check compares the whole list.
class PreferencesPanesTest : public test::PreferencesFixture
{
};

// ---- General

TEST_F(PreferencesPanesTest, GeneralMonitorSwitchGoesThroughTheController)
{
    auto *pane = hosted(new PreferencesGeneralView);
    pane->loadDefaultInformation();
    EXPECT_FALSE(pane->m_pMonitorTrashFolder->isOn());

    // Inside an Applications folder: the switch waits for the controller, which did not change.
    ShellDefaults::setShowMonitorTrashFolderAlertButton(true);
    // The alert flag was set to true just before, so finding it false after the click proves that
    // the click cleared it.
    pane->m_pMonitorTrashFolder->performClick();
    EXPECT_TRUE(pane->m_pMonitorTrashFolder->isOn());
    EXPECT_FALSE(pane->m_pMonitorTrashFolder->isEnabled());
    EXPECT_FALSE(ShellDefaults::showMonitorTrashFolderAlertButton());
    // ASSERT rather than EXPECT: if no request was made there may be no completion to take, and
    // takeFirst needs a list that is not empty.
    ASSERT_EQ(m_calls, QStringList{QStringLiteral("monitor 1 1 1")});
    // Calling the held completion plays the controller's answer. Until then the switch stays on
    // but disabled, which is the state checked above.
    m_monitorCompletions.takeFirst()(ActivationModificationResult::notChanged);
    // The pane is examined only after pending events have run, so an update queued by the
    // completion has been delivered.
    QCoreApplication::processEvents();
    EXPECT_TRUE(pane->m_pMonitorTrashFolder->isEnabled());
    EXPECT_FALSE(pane->m_pMonitorTrashFolder->isOn()); // back to the stored state

    // Outside: off at once, the controller still asked (it offers the move).
    m_inApplications = false;
    // The next check compares the whole list, so the call from the first half has to go.
    m_calls.clear();
    pane->m_pMonitorTrashFolder->performClick();
    EXPECT_FALSE(pane->m_pMonitorTrashFolder->isOn());
    // The request differs from the one made inside Applications in its first digit, 0 instead of
    // 1; the other two stay the same.
    EXPECT_EQ(m_calls, QStringList{QStringLiteral("monitor 0 1 1")});
    m_monitorCompletions.takeFirst()(ActivationModificationResult::deactivated);
    QCoreApplication::processEvents();
    EXPECT_TRUE(pane->m_pMonitorTrashFolder->isEnabled());
}

// The same change is announced twice, with the monitor active both times. Inside Applications the
// switch turns on; outside it must stay off although the monitor reports active.
TEST_F(PreferencesPanesTest, GeneralFollowsAMonitorChangeFromElsewhereOnlyInsideApplications)
{
    auto *pane = hosted(new PreferencesGeneralView);
    pane->loadDefaultInformation();
    for (const bool inside : {true, false}) {
        SCOPED_TRACE(inside);
        m_inApplications = inside;
        // Each pass starts from off. Without this, the on state left by the first pass would still
        // be there in the second, where off is expected.
        pane->m_pMonitorTrashFolder->setOn(false);
        // The new state is in place before the post, so a handler that asks for it on the
        // notification sees the changed value.
        m_monitorActive = true;
        platform::NotificationCenter::defaultCenter().post(MonitorTrashActivatorController::valueChangedNotificationName());
        QCoreApplication::processEvents();
        EXPECT_EQ(pane->m_pMonitorTrashFolder->isOn(), inside);
    }
}

TEST_F(PreferencesPanesTest, GeneralSystemApplicationsAndUsageData)
{
    auto *pane = hosted(new PreferencesGeneralView);
    // The checkbox starts hidden and appears once loadDefaultInformation has run, so the order of
    // these lines matters.
    EXPECT_TRUE(pane->m_pUnsafeUninstallMode->isHidden());
    pane->loadDefaultInformation();
    EXPECT_FALSE(pane->m_pUnsafeUninstallMode->isHidden());
    const QString rescan = AppNotification::StartRescanNotificationName();
    pane->m_pUnsafeUninstallMode->performClick();
    EXPECT_TRUE(UserDefaultsSettings::unsafeUninstallMode());
    pane->m_pUnsafeUninstallMode->performClick();
    EXPECT_FALSE(UserDefaultsSettings::unsafeUninstallMode());
    EXPECT_EQ(posted(rescan), 2); // a rescan each time

    EXPECT_TRUE(pane->m_pSendAnonymousData->isOn()); // the default consent
    pane->m_pSendAnonymousData->performClick();
    // A newly made AnalyticsDefaults reads the choice independently of the pane, which shows that
    // the click was stored and not just drawn.
    EXPECT_FALSE(AnalyticsDefaults().sendAnonymousData());
    EXPECT_TRUE(pane->sendAnonymousDataTextView->text().string.contains(QStringLiteral("Privacy Policy")));
    // The visible text keeps the words of the link but not its markup, so the tag must have been
    // consumed when the text was built.
    EXPECT_FALSE(pane->sendAnonymousDataTextView->text().string.contains(QStringLiteral("<link>")));
}

// ---- Remove

TEST_F(PreferencesPanesTest, RemoveRadiosAreExclusiveAndFollowChangesFromElsewhere)
{
    auto *pane = hosted(new PreferencesRemoveView);
    EXPECT_EQ(pane->moveToTrashButton->state(), 1);
    EXPECT_EQ(pane->deleteWithoutTrashButton->state(), 0);
    const QString changed = AppNotification::RemoveFilesPermanentlyDidChangeNotificationName();
    for (int press = 0; press < 2; ++press) { // the selected one pressed again changes nothing
        pane->deleteWithoutTrashButton->performClick();
        EXPECT_TRUE(ShellDefaults::removeFilesPermanently());
        EXPECT_EQ(pane->moveToTrashButton->state(), 0);
        EXPECT_EQ(pane->deleteWithoutTrashButton->state(), 1);
    }
    // The second press leaves the setting and both radios as they were, yet it still posts: two
    // presses, two notifications.
    EXPECT_EQ(posted(changed), 2);
    // The selector decides by its sender. The pane is neither of the two radios, so the permanent
    // setting from the presses above must survive.
    pane->removePermanentlyButtonSelector(pane); // another sender stores nothing
    EXPECT_TRUE(ShellDefaults::removeFilesPermanently());
    pane->moveToTrashButton->performClick();
    EXPECT_FALSE(ShellDefaults::removeFilesPermanently());

    // The summary switch changed in another window.
    ShellDefaults::setShowSuccessfulRemoveWindow(false);
    // The change was made through ShellDefaults and not through the control; pending events are
    // run before the switch is expected to show it.
    QCoreApplication::processEvents();
    EXPECT_FALSE(pane->showSuccessfulRemoveWindow->isOn());
    pane->remindToCheckButton->performClick();
    EXPECT_FALSE(PreferencesModel::shared()->showAdviceToClean()->value());
    EXPECT_EQ(pane->remindToCheckDescriptionTextField->stringValue(),
              QStringLiteral("Get reminders to check and remove apps you have not used in a while."));
}

// ---- A new setting

/// The project's example of a new setting. A holder declares it once, in its list; the control is
/// one call; the reset of all settings walks the list. (ShellDefaults, UserDefaultsSettings and the
/// others declare theirs the same way.)
struct ExampleSettings
{
    // Must stay the first member: members are initialised in declaration order, and the
    // initialisers below call list.add.
    PreferenceItemList list;
    // The key names the stored value and true is what is read while nothing is stored. With
    // resetsWithAll the item takes part in resetToDefaults.
    const PreferenceItem<bool>::Ptr showBadge = list.add(QStringLiteral("KEY_exampleShowBadge"), true, {.resetsWithAll = true});
    // The range is inclusive at both ends: 1 and 99 are accepted, 0 and 100 are not. The default,
    // 9, lies inside it, so falling back always gives a valid number.
    const PreferenceItem<qint64>::Ptr badgeLimit =
        list.add(QStringLiteral("KEY_exampleBadgeLimit"), qint64(9), {.range = [](qint64 n) { return n >= 1 && n <= 99; }, .resetsWithAll = true});
};

TEST_F(PreferencesPanesTest, ANewSettingIsOneDeclarationAndItsControl)
{
    const ExampleSettings settings;
    auto *box = hosted(new PreferencesCheckbox);
    bindCheckbox(*box, settings.showBadge);
    EXPECT_TRUE(box->isOn()); // the default, nothing stored
    const platform::UserDefaultsPtr suite = platform::UserDefaults::standard();
    // Binding and reading must not write. The key stays absent until the user or the code sets a
    // value.
    EXPECT_FALSE(suite->contains(QStringLiteral("KEY_exampleShowBadge")));

    box->performClick();
    EXPECT_FALSE(settings.showBadge->value());
    EXPECT_EQ(suite->value(QStringLiteral("KEY_exampleShowBadge")), QVariant(false));
    // Set on the item itself, without a click; the bound box follows at once, with no event
    // processing in between.
    settings.showBadge->setValue(true); // another window
    EXPECT_TRUE(box->isOn());
    // Leaves the setting at false, so that the reset at the end has something to restore.
    box->performClick();

    // The range: a value outside is not stored, and a stored one outside reads as the default.
    settings.badgeLimit->setValue(100);
    // The refused 100 leaves no trace: it is neither stored nor clamped to 99.
    EXPECT_FALSE(suite->contains(QStringLiteral("KEY_exampleBadgeLimit")));
    settings.badgeLimit->setValue(20);
    EXPECT_EQ(settings.badgeLimit->value(), 20);
    // Written straight to the store, past the item and its range check, as a way to get an invalid
    // 0 in place.
    suite->set(QStringLiteral("KEY_exampleBadgeLimit"), qint64(0));
    // The item has already handed out 20. Dropping cached values makes the next read go to the
    // store, where it meets the 0 and gives the default 9.
    settings.list.forgetCachedValues();
    EXPECT_EQ(settings.badgeLimit->value(), 9);
    settings.badgeLimit->setValue(20);

    settings.list.resetToDefaults();
    EXPECT_TRUE(box->isOn());
    // Resetting leaves the default stored as an explicit true; the key is not removed.
    EXPECT_EQ(suite->value(QStringLiteral("KEY_exampleShowBadge")), QVariant(true));
    EXPECT_EQ(settings.badgeLimit->value(), 9);
}

// ---- Helper

TEST_F(PreferencesPanesTest, HelperSwitchInAndOutsideApplications)
{
    auto *pane = hosted(new PreferencesHelperTabView);
    EXPECT_EQ(pane->helperCheckbox->title(), QStringLiteral("Show Purgo in the menu bar "));
    // Stored before loadDefaultInformation, which is the step that brings the checkbox in line
    // with the setting.
    UserDefaultsSettings::needLaunchHelperOnStart()->setValue(true);
    pane->loadDefaultInformation();
    EXPECT_TRUE(pane->helperCheckbox->isOn());

    pane->helperCheckbox->performClick(); // off: stored and the helper stopped
    EXPECT_FALSE(UserDefaultsSettings::needLaunchHelperOnStart()->value());
    EXPECT_EQ(m_calls.takeLast(), QStringLiteral("helper 0 1"));
    // The two callbacks are called by hand to walk through a stop. Between them the checkbox is
    // disabled and uses the disabled picture; after helperDidStop it is usable again and still
    // off.
    pane->helperWillStop();
    EXPECT_FALSE(pane->helperCheckbox->isEnabled());
    EXPECT_EQ(pane->helperCheckbox->image(), namedImage(QStringLiteral("checkbox0_disabled")));
    pane->helperDidStop(true);
    EXPECT_TRUE(pane->helperCheckbox->isEnabled());
    EXPECT_EQ(pane->helperCheckbox->image(), namedImage(QStringLiteral("checkbox0")));

    // Outside every Applications folder: shown off whatever is stored; turning on snaps back.
    m_inApplications = false;
    UserDefaultsSettings::needLaunchHelperOnStart()->setValue(true);
    // Storing true is followed by an explicit refresh, so the off state below is the pane's
    // decision about the location and not a stale display.
    pane->updateData();
    EXPECT_FALSE(pane->helperCheckbox->isOn());
    // Starts from a stored false, so the check after the click can tell that turning on outside
    // Applications stored nothing.
    UserDefaultsSettings::needLaunchHelperOnStart()->setValue(false);
    pane->helperCheckbox->performClick();
    EXPECT_FALSE(pane->helperCheckbox->isOn());
    EXPECT_FALSE(UserDefaultsSettings::needLaunchHelperOnStart()->value());
    EXPECT_EQ(m_calls.takeLast(), QStringLiteral("helper 1 1")); // the manager offers the move
}

// The flag passed in picks the paddings, so both layouts are checked on whatever system runs the
// test. In all three cells the macOS 15 layout moves the text 2 to the left: 15 to 13, 8 to 6 and
// -1 to -3.
TEST_F(PreferencesPanesTest, HelperCellPaddingsBySystem)
{
    const struct
    {
        bool macOS15;
        double text;
    } rows[] = {{false, 15}, {true, 13}};
    for (const auto &row : rows) {
        HelperCheckboxCell cell;
        cell.applyHelperPaddings(row.macOS15);
        EXPECT_EQ(cell.textPaddingLeft, row.text);
        EXPECT_EQ(cell.textPaddingTop, -1);
        EXPECT_EQ(cell.imagePaddingLeft, 1);
    }
    PreferencesCheckboxButtonCell box;
    box.applyPaddings(false);
    EXPECT_EQ(box.textPaddingLeft, 8);
    box.applyPaddings(true);
    EXPECT_EQ(box.textPaddingLeft, 6);
    PreferencesRadioButtonCellsWithPaddings radio;
    radio.applyPaddings(false);
    EXPECT_EQ(radio.textPaddingLeft, -1);
    radio.applyPaddings(true);
    EXPECT_EQ(radio.textPaddingLeft, -3);
}

TEST_F(PreferencesPanesTest, RadioTitleIsRebuiltOnlyWhenItChanges)
{
    TQPreferencesRadioButton radio;
    radio.setTitle(QStringLiteral("Move to Trash"));
    // The count is taken after the first title, so the checks below measure only additional builds
    // and do not depend on how many the setup needed.
    const int builds = radio.titleBuilds();
    radio.setTitle(QStringLiteral("Move to Trash"));
    EXPECT_EQ(radio.titleBuilds(), builds);
    // Disabling rebuilds the title once although its words are unchanged, so the enabled state is
    // part of what the built title depends on.
    radio.setEnabled(false);
    EXPECT_EQ(radio.titleBuilds(), builds + 1);
    radio.setState(1);
    EXPECT_EQ(radio.image(), namedImage(QStringLiteral("radiobutton1")));
}

// ---- Advanced

TEST_F(PreferencesPanesTest, AdvancedThresholdAndAppearanceRows)
{
    auto *view = hosted(new PreferencesAdvancedDocumentView);
    const struct
    {
        quint64 stored;
        int selected;
    } thresholds[] = {{8035200, 5}, {100000, 0}, {0, 0}, {64281600, 8}, {86400, 1}};
    // A stored interval selects its matching entry, for example 8035200 selects item 5, "more than
    // 3 months". 100000 matches no entry and falls back to item 0, the same as a stored 0.
    for (const auto &row : thresholds) {
        SCOPED_TRACE(row.stored);
        UserDefaultsSettings::setUnusedMinDateInterval(row.stored);
        view->updateData();
        EXPECT_EQ(view->intervalValuePopUpButton->indexOfSelectedItem(), row.selected);
    }
    EXPECT_EQ(view->intervalValuePopUpButton->item(0)->text(), QStringLiteral("whole time"));
    EXPECT_EQ(view->intervalValuePopUpButton->item(5)->text(), QStringLiteral("more than 3 months"));
    // Passing an item to onMenuItemPressed makes the choice without opening the menu. Item 0,
    // "whole time", is stored as 0.
    view->intervalValuePopUpButton->onMenuItemPressed(view->intervalValuePopUpButton->item(0));
    EXPECT_EQ(UserDefaultsSettings::unusedMinDateInterval(), 0U);
    view->intervalValuePopUpButton->onMenuItemPressed(view->intervalValuePopUpButton->item(3));
    EXPECT_EQ(UserDefaultsSettings::unusedMinDateInterval(), 1209600U); // two weeks
    // One notification for each of the two menu choices. The five values stored directly in the
    // loop above add nothing to the count.
    EXPECT_EQ(posted(AppNotification::UnusedFilterChangedNotificationName()), 2);

    const struct
    {
        AppAppearanceType type;
        int selected;
    } appearances[] = {{AppAppearanceType::dark, 2}, {AppAppearanceType::light, 1}, {AppAppearanceType::automatic, 0}};
    for (const auto &row : appearances) {
        AppAppearanceManager::shared().setAppearanceType(row.type);
        view->updateData();
        EXPECT_EQ(view->chooseAppearanceModePopUpButton->indexOfSelectedItem(), row.selected);
        EXPECT_TRUE(view->chooseAppearanceModePopUpButton->isEnabled());
    }
    // The loop has just changed the appearance several times; clearing here leaves the menu choice
    // as the one change to be counted.
    m_posted.clear();
    view->chooseAppearanceModePopUpButton->onMenuItemPressed(view->chooseAppearanceModePopUpButton->item(1));
    EXPECT_EQ(AppAppearanceManager::shared().appearanceType(), AppAppearanceType::light);
    EXPECT_EQ(posted(AppAppearanceManager::appearanceChangedNotificationName), 1);
    // The manager is shared by the whole process, so the choice is put back for whatever runs
    // next.
    AppAppearanceManager::shared().setAppearanceType(AppAppearanceType::automatic);
}

// The section needs both conditions: 15.4 with support stays hidden, and so does 16.0 without it.
// The top constraint is active exactly when the container is shown, so a hidden section does not
// hold its place in the layout.
TEST_F(PreferencesPanesTest, AdvancedSummarySectionOnlyWhereSupported)
{
    const struct
    {
        const char *system;
        bool supported;
        bool shown;
    } rows[] = {{"15.4", true, false}, {"16.0", false, false}, {"16.0", true, true}, {"26.1", true, true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.system);
        m_systemVersion = QString::fromLatin1(row.system);
        m_aiSupported = row.supported;
        UserDefaultsSettings::setIsAISummaryEnabled(true);
        // Built anew for each row, after the system version and the support flag are set, so no
        // row inherits the layout of the one before.
        PreferencesAdvancedDocumentView view;
        view.updateData();
        EXPECT_EQ(!view.aiSettingContainer->isHidden(), row.shown);
        EXPECT_EQ(view.isAISettingContainerTopConstraintActive(), row.shown);
        EXPECT_TRUE(view.aiSettingCheckbox->isOn()); // set from the setting even when hidden
    }
    m_systemVersion = QStringLiteral("16.0");
    m_aiSupported = true;
    auto *view = hosted(new PreferencesAdvancedDocumentView);
    view->updateData();
    view->aiSettingCheckbox->performClick(); // off
    view->aiSettingCheckbox->performClick(); // on, the model not available: the help
    EXPECT_TRUE(UserDefaultsSettings::isAISummaryEnabled());
    EXPECT_EQ(posted(AppNotification::AIAppSummarySettingsChangedNotificationName()), 2);
    // The list holds a single entry after two clicks, so switching off does not bring up the help.
    EXPECT_EQ(m_calls, QStringList{QStringLiteral("intelligence help")});
}

// Settings are first moved away from their defaults so that a reset is visible. Cancelling must
// leave them alone and call nothing; confirming must restore them and make the recorded calls in
// order.
TEST_F(PreferencesPanesTest, AdvancedResetRunsItsEightStepsOnlyWhenConfirmed)
{
    auto *view = hosted(new PreferencesAdvancedDocumentView);
    view->updateData();
    UserDefaultsSettings::setUnsafeUninstallMode(true);
    AlertPreferences::showRescanAlert()->setValue(false);
    HelperSettings::setHelperIsNeedResetWindowSize(false);
    AppAppearanceManager::shared().setAppearanceType(AppAppearanceType::dark);
    // Choosing dark above may itself be recorded as a change; clearing now means the single
    // appearance notification counted later belongs to the reset.
    m_posted.clear();

    view->resetApplicationSettingsButton->performClick();
    // The sheet is read on the next line, so the test stops here if none was opened.
    ASSERT_EQ(m_sheets.size(), 1);
    EXPECT_EQ(m_sheets.first().alert->messageText(), QStringLiteral("Are you sure you want to reset application settings?"));
    EXPECT_TRUE(view->confirmResetApplicationSettingsAlert());
    answerSheet(0); // Cancel
    EXPECT_FALSE(view->confirmResetApplicationSettingsAlert());
    EXPECT_TRUE(UserDefaultsSettings::unsafeUninstallMode());
    EXPECT_TRUE(m_calls.isEmpty());

    view->resetApplicationSettingsButton->performClick();
    answerSheet(1); // Reset
    // The order is part of the check: the monitor is asked first, then the move offer is reset.
    // The request ends in 0, where the switch on the General tab sends 1.
    EXPECT_EQ(m_calls, (QStringList{QStringLiteral("monitor 1 1 0"), QStringLiteral("move offer reset")}));
    EXPECT_EQ(AppAppearanceManager::shared().appearanceType(), AppAppearanceType::automatic);
    EXPECT_EQ(posted(AppAppearanceManager::appearanceChangedNotificationName), 1);
    EXPECT_FALSE(UserDefaultsSettings::unsafeUninstallMode());
    EXPECT_TRUE(AlertPreferences::showRescanAlert()->value());
    EXPECT_EQ(posted(AppNotification::ShowApplicationsAndRescanNotificationName()), 1);
    EXPECT_TRUE(HelperSettings::helperIsNeedResetWindowSize());
    // The menu shows automatic without a further updateData call from the test, so the reset
    // refreshes the view itself.
    EXPECT_EQ(view->chooseAppearanceModePopUpButton->indexOfSelectedItem(), 0);

    // An active monitor is left as it is.
    m_monitorActivated = true;
    m_calls.clear();
    view->resetApplicationSettingsButton->performClick();
    answerSheet(1);
    // With the monitor already activated the same reset asks nothing of it, and only the move
    // offer entry remains.
    EXPECT_EQ(m_calls, QStringList{QStringLiteral("move offer reset")});
}

// Follows the uninstall link from click to result with every outside effect replaced by a local
// function. Only the exact link from the view's own text container may open the confirmation, and
// only its first button may start the script.
TEST_F(PreferencesPanesTest, AdvancedUninstallLinkAndConfirmation)
{
    auto *view = hosted(new PreferencesAdvancedDocumentView);
    view->updateData();
    EXPECT_EQ(view->uninstallTextViewContainer->text().string, QStringLiteral("Remove the application and all its service files completely."));
    QStringList uninstalls;
    PurgoRudivavevor::Services services;
    services.bundlePath = [] { return QStringLiteral("/nowhere/Purgo.app"); };
    services.isInDock = [](const QString &) { return false; };
    services.switchHelperOff = [] {};
    services.monitorBundleIdentifier = [] { return QString(); };
    // Stands in for running the script: it notes the run and at once reports a failure, so the
    // error path can be checked without waiting. The captured list must outlive the service.
    services.runScript = [&uninstalls](const std::shared_ptr<CompoundBashScript> &, PurgoRudivavevor::ScriptCompletion completion) {
        uninstalls.append(QStringLiteral("run"));
        BashTaskExecutionResult failed;
        failed.errors = QList<platform::Error>{platform::Error(BashTaskErrorDomain, 1, QStringLiteral("Operation not permitted"))};
        failed.taskPerformed = true;
        completion(failed);
    };
    // Installed before any link is followed, so the confirmed uninstall uses these services.
    view->setRudivavevor(PurgoRudivavevor(services));

    // Foreign links are handled and ignored.
    for (const QVariant &link : {QVariant(QUrl(QStringLiteral("userAction://something-else"))),
                                 QVariant(QUrl(QStringLiteral("https://open-brivane"))), QVariant(QStringLiteral("mailto:a@b"))}) {
        // Near misses: the right scheme with another action, the right action with another scheme,
        // and a plain string instead of a URL. True means the link was taken care of, so the
        // return value alone does not show that anything happened.
        EXPECT_TRUE(view->onTQTextViewContainer(*view->uninstallTextViewContainer, link));
    }
    TQTextViewContainer other;
    // Here the link is the right one but the container is not the view's own; it too opens no
    // sheet.
    EXPECT_TRUE(view->onTQTextViewContainer(other, QUrl(QStringLiteral("userAction://open-brivane"))));
    EXPECT_TRUE(m_sheets.isEmpty());

    EXPECT_TRUE(view->onTQTextViewContainer(*view->uninstallTextViewContainer, QUrl(QStringLiteral("userAction://open-brivane"))));
    ASSERT_EQ(m_sheets.size(), 1);
    const auto alert = m_sheets.first().alert;
    EXPECT_EQ(alert->messageText(), QStringLiteral("Are you sure you want to uninstall Purgo from your computer?"));
    EXPECT_EQ(alert->buttons().first()->text(), QStringLiteral("Uninstall"));

    // Return does not press "Uninstall".
    QSignalSpy finished(alert.get(), &QDialog::finished);
    // Shown so that it can receive the keys. Return is sent both to the dialog and to the
    // Uninstall button itself, as either could accept it; neither may finish the dialog.
    alert->show();
    QTest::keyClick(alert.get(), Qt::Key_Return);
    QTest::keyClick(alert->buttons().first(), Qt::Key_Return);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(uninstalls.isEmpty());
    alert->hide();

    answerSheet(ModalResponseCode::alertSecondButtonReturn); // Cancel
    EXPECT_TRUE(uninstalls.isEmpty());
    view->onTQTextViewContainer(*view->uninstallTextViewContainer, QUrl(QStringLiteral("userAction://open-brivane")));
    answerSheet(ModalResponseCode::alertFirstButtonReturn);
    // Withdrawing the notifications is the first recorded call after the confirmation.
    EXPECT_EQ(m_calls.first(), QStringLiteral("notifications withdrawn"));
    EXPECT_EQ(uninstalls, QStringList{QStringLiteral("run")});
    // The failed script is shown on the preferences window.
    ASSERT_EQ(m_sheets.size(), 1);
    EXPECT_EQ(m_sheets.first().alert->informativeText(), QStringLiteral("Operation not permitted"));
}

// ---- list cells

TEST_F(PreferencesPanesTest, RowSeparatorsFollowTheNeighbours)
{
    const struct
    {
        const char *name;
        quint32 separator;
        bool selected, previousSelected, nextSelected;
        std::optional<double> lineTop;
    } rows[] = {
        {"no separator", 0, false, false, false, std::nullopt},
        {"bottom line", 2, false, false, false, 30.0},
        {"bottom, next selected", 2, false, false, true, std::nullopt},
        {"top line", 1, false, false, false, 0.0},
        {"top, previous selected", 1, false, true, false, std::nullopt},
        {"selected row", 2, true, false, false, std::nullopt},
    };
    // The separator goes when the row is selected or when the neighbour on the line's own side is:
    // the next row for a bottom line, the previous one for a top line.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        PrefsTableRowView view;
        view.resize(300, 31);
        view.setSeparator(row.separator);
        view.setSelected(row.selected);
        view.setPreviousRowSelected(row.previousSelected);
        view.setNextRowSelected(row.nextSelected);
        const auto line = view.separatorRect();
        EXPECT_EQ(line.has_value(), row.lineTop.has_value());
        // A failed EXPECT does not stop the test, so both values are checked before they are
        // dereferenced.
        if (line && row.lineTop) {
            EXPECT_EQ(line->top(), *row.lineTop);
            EXPECT_EQ(line->height(), 1.0);
            EXPECT_EQ(line->width(), 300.0);
        }
    }
    PrefsTableRowView selected;
    selected.resize(100, 31);
    selected.setSelected(true);
    QImage picture(100, 31, QImage::Format_ARGB32_Premultiplied);
    // Starts transparent, so the colour sampled in the middle can only come from drawRect.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    selected.drawRect(painter, QRectF(0, 0, 100, 31));
    // Painting has to be finished before the picture is read.
    painter.end();
    EXPECT_EQ(picture.pixelColor(50, 15).rgb(), color(FigmaColor::bg_4).resolved().rgb());
}

// The reveal button needs an existing item and the pointer over the cell. A link whose target is
// missing still counts as existing, since the link itself can be revealed; a check that follows
// links, as QFile::exists does, would fail that row.
TEST_F(PreferencesPanesTest, RevealButtonOnlyForAPathThatExists)
{
    const QString kept = makeFile(QStringLiteral("/Users/ann/kept.txt"));
    const QString deleted = makeFile(QStringLiteral("/Users/ann/deleted.txt"));
    // Created and then removed, so the path is well formed and differs from the first row only in
    // that nothing is there any more.
    QFile::remove(deleted);
    const QString dangling = p(QStringLiteral("/Users/ann/dangling"));
    QFile::link(p(QStringLiteral("/Users/ann/nothing")), dangling);
    const struct
    {
        const char *name;
        std::optional<QString> path;
        bool shown;
    } rows[] = {{"existing", kept, true}, {"deleted", deleted, false}, {"no path", std::nullopt, false}, {"dangling link", dangling, true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        auto *cell = hosted(new PrefsTableCellView);
        // Without a path the cell gets a plain name instead, which is why its text must be filled
        // in every row.
        cell->configureWithWithName(row.path.value_or(QStringLiteral("Old Game")), QImage(), row.path);
        cell->mouseEntered({});
        EXPECT_EQ(!cell->openButton->isHidden(), row.shown);
        // Called directly, even where the button is hidden, so the action has to refuse a missing
        // path on its own and not rely on being out of reach.
        cell->openButtonPressed();
        // Calls pile up over the rows, but each entry carries its own path, so an earlier reveal
        // cannot satisfy a later row.
        EXPECT_EQ(m_calls.contains(QStringLiteral("reveal ") + row.path.value_or(QString())), row.shown);
        cell->mouseExited({});
        EXPECT_TRUE(cell->openButton->isHidden());
        EXPECT_FALSE(cell->textField->stringValue().isEmpty());
    }
}

} // namespace
} // namespace purgo
