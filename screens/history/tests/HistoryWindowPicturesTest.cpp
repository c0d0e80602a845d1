// The history window rendered offscreen in its states, light and dark, to build/artefacts/history.
#include "screens/history/HRRestorationPresenter.h"

#include "screens/history/HRGroupsViewController.h"
#include "screens/history/HRRestorationViewController.h"
#include "toolkit/ui-kit/controls/TrackingButtons.h"
#include "screens/history/HRFileRestorationWindowController.h"
#include "screens/history/HRRestorationRows.h"
#include "screens/history/RestorationOutlineView.h"
#include "screens/history/tests/HistoryUiTestSupport.h"

#include <gtest/gtest.h>

#include <QtWidgets/QPushButton>

namespace purgo {
namespace {

using namespace purgo::test;

// Each open() creates a new presenter on the same scanner, gate and listener. Since deliver()
// answers the oldest waiting scan, every open() in the test is paired with one deliver() before
// the next window opens.
class HistoryWindowPictures : public HistoryUiFixture
{
protected:
    void SetUp() override
    {
        // Must come first, so that the images and the palette are in place before any widget is
        // shown.
        HistoryUiFixture::SetUp();
        m_parent.resize(1000, 700);
        m_parent.show();
    }

    std::shared_ptr<HRRestorationPresenterImpl> open()
    {
        HRRestorationPresenterImpl::Environment environment;
        environment.scanner = m_scanner;
        environment.gate = m_gate;
        // Stands in for the real restoration: no file is touched. Each log is marked restored,
        // then done runs synchronously with 0 and the number of logs, so the window is updated
        // within the button press.
        environment.restore = [](const QList<HRRemovalLogPtr> &logs, HRRestorationManager::RestoreCompletion done) {
            for (const HRRemovalLogPtr &log : logs)
                log->updateStatus(HRRemovalLogStatus::restored());
            done(0, logs.size());
        };
        auto presenter = HRRestorationPresenterImpl::create(&m_parent, m_listener, environment);
        presenter->start();
        // Gives the new window time to lay itself out before the test uses it.
        spin();
        return presenter;
    }

    QString shoot(const std::shared_ptr<HRRestorationPresenterImpl> &presenter, const QString &name,
                  QWidget *sheet = nullptr)
    {
        // Handles pending layout and repaint events, so the grab shows the state the test has just
        // set.
        spin();
        const QString path = saveArtefact(grabWithSheet(presenter->restorationWindowController()->window(), sheet), name);
        m_paths << path;
        return path;
    }

    QWidget m_parent;
    std::shared_ptr<ScriptedScanner> m_scanner = std::make_shared<ScriptedScanner>();
    std::shared_ptr<ScriptedGate> m_gate = std::make_shared<ScriptedGate>();
    std::shared_ptr<RecordingListener> m_listener = std::make_shared<RecordingListener>();
    QStringList m_paths;
};

TEST_F(HistoryWindowPictures, EveryStateInBothAppearances)
{
    for (const Appearance appearance : {Appearance::Light, Appearance::Dark}) {
        // Set before open(), so each window is built under the appearance it is pictured in;
        // TearDown clears it.
        AppAppearance::setCurrent(appearance);
        const QString suffix = appearance == Appearance::Light ? QStringLiteral("-light") : QStringLiteral("-dark");

        // Scanning, then an empty history.
        auto empty = open();
        // The scan has not been answered yet, which is what keeps the window in its scanning
        // state.
        shoot(empty, QStringLiteral("scanning") + suffix);
        m_scanner->deliver(std::make_shared<ScriptedResult>(QList<HRRemovalLogSessionPtr>{}));
        shoot(empty, QStringLiteral("empty") + suffix);
        empty->restorationWindowController()->closeButtonPressed();

        // A day with sessions and files of every kind.
        auto presenter = open();
        // Built anew for each appearance, because restoring changes the status of the logs.
        // Sharing one history would start the dark pass with files already restored.
        const QList<HRRemovalLogSessionPtr> history = sampleHistory();
        m_scanner->deliver(std::make_shared<ScriptedResult>(history));
        spin();
        auto controller = presenter->restorationWindowController();
        // Fatal because the selected group is dereferenced below.
        ASSERT_NE(controller->groupsVC()->selectedGroup(), nullptr);
        shoot(presenter, QStringLiteral("day") + suffix);

        // A ticked file and a selected row; the restore button follows the selection.
        const HRRemovalLogSessionViewModelPtr first = controller->groupsVC()->selectedGroup()->sessions().first();
        // In the first session of sampleHistory(), entry 1 can be restored while entry 0 cannot.
        first->logs().at(1)->setSelected(true);
        RestorationOutlineView *outline = controller->filesVC()->outlineView();
        outline->setFocus();
        // Row 3 is selected and row 2 hovered, so one picture shows both looks on separate rows.
        outline->selectRow(3);
        EXPECT_TRUE(controller->restorationButton()->isEnabled());
        // The pointer over a restorable row shows its restore button.
        auto *hovered = qobject_cast<HRRestorationFileCellView *>(outline->viewAtColumn(0, 2, true));
        // The cast gives null if row 2 is not a file row, which would happen if the sample's order
        // changed.
        ASSERT_NE(hovered, nullptr);
        hovered->updateActionButtonVisibility(true);
        shoot(presenter, QStringLiteral("selection-hover") + suffix);
        // Undone by hand, since no real pointer leaves the row; otherwise the button could show in
        // later pictures.
        hovered->updateActionButtonVisibility(false);

        // The second day selected.
        controller->groupsVC()->tableView()->selectRow(1);
        shoot(presenter, QStringLiteral("second-day") + suffix);
        // Returns to the first day, which holds the ticked file, before restoring.
        controller->groupsVC()->tableView()->selectRow(0);

        // Restore the ticked file: it reads "Restored" and the status line counts it.
        controller->restoreButtonPressed();
        spin();
        shoot(presenter, QStringLiteral("restore-done") + suffix);

        // The status line with both lines.
        controller->showRestorationResult(5, 2);
        shoot(presenter, QStringLiteral("status-line") + suffix);
        presenter->restorationWindowController()->closeButtonPressed();

        // The full-disk-access question with its read-more line.
        auto access = open();
        m_gate->granted = false;
        // The second argument makes the result ask for full disk access, which leads to the alert.
        m_scanner->deliver(std::make_shared<ScriptedResult>(history, true));
        spin();
        ASSERT_NE(access->currentAlert(), nullptr);
        shoot(access, QStringLiteral("full-disk-access") + suffix, access->currentAlert().get());
        // Kept for the wait below, which ends once currentAlert() is anything else, whether null
        // or another alert.
        const SystemAlertPtr alert = access->currentAlert();
        alert->buttons().at(1)->click();
        ASSERT_TRUE(waitUntil([&] { return access->currentAlert() != alert; }, 3000));
        access->restorationWindowController()->closeButtonPressed();
    }
    // Reached only if no ASSERT failed; pictures saved before a failure remain on disk without
    // being listed.
    for (const QString &path : m_paths)
        std::printf("picture: %s\n", qPrintable(path));
}

} // namespace
} // namespace purgo
