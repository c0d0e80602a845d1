// The Home-folder access page in a window: one open panel at a time, whatever opens it; exactly
// the Home folder saves the access, any other folder brings the alert whose button opens the
// panel again; cancelling saves nothing; without a window nothing opens. A picture of the page
// goes to build/artefacts.
#include "screens/shell-windows/AccessUserFolderVC.h"

#include "engine/texts/UIAccessibilityID.h"
#include "engine/leftovers-engine/tests/ModelTestSupport.h"
#include "toolkit/cocoa/LayerHostView.h"
#include "toolkit/cocoa/SystemAlert.h"
#include "toolkit/cocoa/Window.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "platform/animation/Layer.h"

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace purgo::test {
namespace {

// Runs the access page against a made-up environment: one closure hands it the Home path, another
// counts saves, and an observer collects each folder the page posts. A test usually puts the page
// in a window, opens the panel through the page, and ends it with `answerPanel`, which returns
// once the page has let go of the panel. Alerts and panels are found by scanning the application's
// top-level widgets. `saved` and `added` then tell a granted folder from a refused or cancelled
// one.
class AccessUserFolderVCTest : public ModelFixture
{
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        // Set before the page is made, so whatever it loads from the main bundle comes from the
        // built bundle directory.
        platform::Bundle::setMainBundlePath(QStringLiteral(PURGO_BUNDLE_DIR));
        home = modelHome();
        AccessUserFolderVC::Environment env;
        // Both closures hold `this` and read the fixture when called, so the page must not outlive
        // the fixture; `TearDown` drops it.
        env.userFolderPath = [this] { return home; };
        env.saveAccessToUserFolder = [this] { ++saved; };
        page = AccessUserFolderVC::make(env);
        // Records the path of each posted folder, granted or not. The observer lasts as long as
        // the token, so the token is kept in a member.
        m_token = platform::NotificationCenter::defaultCenter().addObserver(
            AccessUserFolderVC::FolderAddedNotificationName(), {},
            [this](const platform::Notification &n) { added.append(n.userInfo.value(AccessUserFolderVC::pathKey).toString()); });
    }
    void TearDown() override
    {
        // Observing ends first, so that nothing posted while the alerts and the window go away
        // reaches `added`.
        m_token.reset();
        // An alert left by a failed test would be found by `shownAlert()` in the next one, so any
        // still visible is dismissed here.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *alert = qobject_cast<SystemAlert *>(widget); alert && alert->isVisible())
                alert->reject();
        }
        // The window goes before the page whose view it holds. In tests that never call
        // `showInWindow()` the pointer is null, and deleting null does nothing.
        delete window;
        page.reset();
        QCoreApplication::processEvents();
        ModelFixture::TearDown();
    }

    /// The page as the right pane shows it, in a window.
    void showInWindow()
    {
        window = new Window(QRect(100, 100, 760, 660));
        window->setContentView(page->viewController()->view());
        window->show();
        // Lets the show and layout events arrive before a test clicks at positions taken from the
        // geometry.
        QCoreApplication::processEvents();
    }
    /// Ends the shown panel choosing `folder`, or cancels it when `folder` is empty.
    void answerPanel(const QString &folder)
    {
        // The panel may appear only after events have run, hence the wait. A failed assertion in
        // this helper returns from the helper alone; the calling test carries on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->openPanel() && page->openPanel()->isVisible(); }, 5000));
        // Good only until the panel ends; the last wait asks the page again instead of using this
        // pointer.
        QFileDialog *panel = page->openPanel();
        if (folder.isEmpty()) {
            panel->reject();
        } else {
            // In Directory mode, with nothing selected inside, the panel's current directory is
            // the one chosen, so entering `folder` is enough.
            panel->setDirectory(folder);
            // `accept` is protected in QFileDialog, but it is a slot and can be invoked by name.
            QMetaObject::invokeMethod(panel, "accept"); // the Confirm button
        }
        // Waiting until the page reports no panel lets the caller check results at once and open
        // another panel.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page->openPanel(); }, 5000));
    }
    [[nodiscard]] static SystemAlert *shownAlert()
    {
        // Gives the first visible alert, or null when none shows; hidden alerts still alive are
        // passed over.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *alert = qobject_cast<SystemAlert *>(widget); alert && alert->isVisible())
                return alert;
        }
        return nullptr;
    }
    [[nodiscard]] static int panelCount()
    {
        // Counts visible file dialogs in the whole application, so it would also notice a panel
        // that `openPanel()` does not report.
        int count = 0;
        for (QWidget *widget : QApplication::topLevelWidgets())
            count += qobject_cast<QFileDialog *>(widget) && widget->isVisible() ? 1 : 0;
        return count;
    }

    QString home;
    // Calls of the save closure since the test began; it is not reset between the steps of a test.
    int saved = 0;
    QStringList added;
    std::shared_ptr<AccessUserFolderVC> page;
    // Becomes null by itself if the window is destroyed elsewhere, so `TearDown` cannot delete it
    // twice.
    QPointer<Window> window;
    platform::ObserverToken m_token;
};

TEST_F(AccessUserFolderVCTest, OnePanelAtATimeAndOnlyTheHomeFolderSavesTheAccess)
{
    showInWindow();
    // The button twice, then the band: one panel.
    page->confirmButton()->performClick();
    // Sent without waiting for the first panel, so a second opening must be refused even if that
    // panel is not visible yet.
    page->confirmButton()->performClick();
    QTest::mouseClick(page->confirmView(), Qt::LeftButton, {}, page->confirmView()->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->openPanel() && page->openPanel()->isVisible(); }, 5000));
    EXPECT_EQ(panelCount(), 1);
    EXPECT_EQ(page->openPanel()->objectName(), UIAccessibilityID::windowOpenDialog());
    EXPECT_EQ(page->openPanel()->fileMode(), QFileDialog::Directory);
    EXPECT_EQ(QDir(page->openPanel()->directory()).absolutePath(), home);
    EXPECT_EQ(page->openPanel()->windowTitle(), QStringLiteral("Press the Confirm button to grant access to the Home folder"));

    answerPanel(home);
    // Comparing the whole list also proves that the folder was posted just once.
    EXPECT_EQ(added, QStringList{home});
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(shownAlert(), nullptr);
}

TEST_F(AccessUserFolderVCTest, AnyOtherFolderBringsTheAlertWhoseButtonReopensThePanel)
{
    showInWindow();
    // The folder has to exist for the panel to be able to enter it.
    const QString sub = home + QStringLiteral("/Documents");
    ASSERT_TRUE(QDir().mkpath(sub));
    // One folder above Home and one below it, so comparing only the start of the path would
    // wrongly accept one of them. `cleanPath` turns `/a/home/..` into `/a`, the form in which the
    // path is posted.
    for (const QString &wrong : {QDir::cleanPath(home + QStringLiteral("/..")), sub}) {
        SCOPED_TRACE(wrong.toStdString());
        added.clear();
        page->showOpenPanel();
        answerPanel(wrong);
        // A wrong folder is posted too; the notification alone does not mean that access was
        // granted.
        EXPECT_EQ(added, QStringList{wrong});
        EXPECT_EQ(saved, 0);
        ASSERT_TRUE(QTest::qWaitFor([] { return shownAlert() != nullptr; }, 5000));
        SystemAlert *alert = shownAlert();
        EXPECT_EQ(alert->messageText(), QStringLiteral("Please grant access to the Home folder"));
        EXPECT_EQ(alert->informativeText(), QStringLiteral("Select the Home folder and press the Confirm button."));
        ASSERT_EQ(alert->buttons().size(), 1);
        EXPECT_EQ(alert->buttons().first()->text(), QStringLiteral("OK"));
        alert->buttons().first()->click();
        // The panel comes back.
        answerPanel({});
        // Cancelling the reopened panel brings no new alert, so the next folder starts with
        // nothing on screen.
        EXPECT_EQ(shownAlert(), nullptr);
    }
    // The path is compared as it is written.
    added.clear();
    // Handed over directly, without a panel: with Home at `/a/home`, the text `/a/home/` differs
    // and counts as another folder.
    page->folderAdded(home + QLatin1Char('/'));
    ASSERT_TRUE(QTest::qWaitFor([] { return shownAlert() != nullptr; }, 5000));
    shownAlert()->reject();
    EXPECT_EQ(saved, 0);
}

TEST_F(AccessUserFolderVCTest, CancellingSavesAndPostsNothing)
{
    showInWindow();
    // Starts as true, so finding false proves that the completion was called.
    bool confirmed = true;
    page->showOpenPanelWithCompletion([&](bool answer) { confirmed = answer; });
    answerPanel({});
    EXPECT_FALSE(confirmed);
    EXPECT_TRUE(added.isEmpty());
    EXPECT_EQ(saved, 0);
}

// The applications list unticks an item unless the answer is yes: only the Home folder itself
// grants; another folder, a second panel while one shows, or no window answer no.
TEST_F(AccessUserFolderVCTest, TheCompletionHearsWhetherTheHomeFolderWasGranted)
{
    // Empty means the completion has not been called, which a plain bool could not tell from a
    // "no".
    std::optional<bool> answer;
    const auto record = [&answer](bool granted) { answer = granted; };
    (void)page->viewController()->view();
    page->showOpenPanelWithCompletion(record);
    EXPECT_EQ(answer, std::optional<bool>(false)) << "no window: the answer is no at once";

    showInWindow();
    // Clears the "no" from the windowless attempt, which would otherwise pass for the answer of
    // the next panel.
    answer.reset();
    page->showOpenPanelWithCompletion(record);
    std::optional<bool> second;
    // Has its own variable because the first request is still open and must get its own answer
    // later.
    page->showOpenPanelWithCompletion([&second](bool granted) { second = granted; });
    EXPECT_EQ(second, std::optional<bool>(false)) << "a second panel is not opened, and not granted";
    const QString other = home + QStringLiteral("/Documents");
    ASSERT_TRUE(QDir().mkpath(other));
    answerPanel(other);
    EXPECT_EQ(answer, std::optional<bool>(false)) << "another folder grants nothing";
    ASSERT_TRUE(QTest::qWaitFor([] { return shownAlert() != nullptr; }, 5000));
    shownAlert()->reject();

    answer.reset();
    page->showOpenPanelWithCompletion(record);
    answerPanel(home);
    EXPECT_EQ(answer, std::optional<bool>(true));
    // Four requests were made in this test, and only the last one saved.
    EXPECT_EQ(saved, 1);
}

TEST_F(AccessUserFolderVCTest, WithoutAWindowNothingOpens)
{
    (void)page->viewController()->view();
    page->showOpenPanel();
    // The second way in: the button must be refused just as the direct call is.
    page->confirmButton()->performClick();
    EXPECT_EQ(page->openPanel(), nullptr);
    EXPECT_EQ(panelCount(), 0);
}

TEST_F(AccessUserFolderVCTest, ThePageShowsItsTextsIconAndBouncingArrow)
{
    showInWindow();
    EXPECT_EQ(page->labelUnderTitle()->stringValue(), QStringLiteral("Grant Access to Home Folder"));
    EXPECT_EQ(page->labelConfirm()->stringValue(), QStringLiteral("Confirm"));
    EXPECT_EQ(page->labelConfirm()->objectName(), QStringLiteral("uaid:ConfirmGrantAccessToHomeLabel"));
    EXPECT_EQ(page->confirmButton()->title(), QStringLiteral("Confirm"));
    const AttributedString hint = page->clickConfirmTextViewContainer()->text();
    EXPECT_TRUE(hint.string.startsWith(QStringLiteral("Click Confirm to choose your Home folder")));
    EXPECT_TRUE(hint.string.endsWith(QStringLiteral("What is the Home folder")));
    // The link's campaign placeholder is replaced.
    bool linked = false;
    // The text is split into runs with their own attributes; only those carrying a link matter
    // here.
    for (const auto &run : hint.runs) {
        const QVariant link = run.attributes.value(TextAttribute::link);
        if (!link.isValid())
            continue;
        linked = true;
        EXPECT_FALSE(link.toUrl().toString().contains(QStringLiteral("PG_9")));
        EXPECT_TRUE(link.toUrl().query().contains(QStringLiteral("utm_medium=from_app")));
    }
    // Without this check the loop would pass on a text that has no link at all.
    EXPECT_TRUE(linked);
    EXPECT_FALSE(page->imageViewDisk()->pixmap().isNull());
    EXPECT_EQ(page->imageViewDisk()->size(), QSize(128, 128));
    const auto arrows = page->jumpingArrowToConfirmButton()->rootLayer()->sublayers();
    ASSERT_EQ(arrows.size(), 1);
    EXPECT_NE(arrows.first()->animationForKey(QStringLiteral("Jumping")), nullptr);
    // The arrow points at the button from its left.
    EXPECT_LT(page->jumpingArrowToConfirmButton()->geometry().right(), page->confirmButton()->geometry().left());

    const QString folder = binaryDir() + QStringLiteral("/artefacts");
    // Saving does not create folders, so the picture could not be written if this one were absent.
    QDir().mkpath(folder);
    EXPECT_TRUE(window->grab().save(folder + QStringLiteral("/access-user-folder.png")));
}

} // namespace
} // namespace purgo::test
