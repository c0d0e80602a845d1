// The bottom bar: what it shows per screen, scan state and screen answers (the applications
// list's real answers on its two screens), the Remove button's press, and its pictures.
#include "screens/main-window/BottomBarVC.h"
#include "toolkit/ui-kit/controls/ButtonExtras.h"

#include "screens/selection-info/SelectionCounters.h"
#include "screens/main-window-controls/tests/ControlsTestSupport.h"
#include "engine/main-window-core/AppsBottomBarState.h"
#include "engine/main-window-core/tests/ListTestEntries.h"
#include "toolkit/ui-kit/controls/TrackingButtons.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/StyledText.h"
#include "platform/Bundle.h"
#include "platform/UserDefaults.h"
#include "engine/removal-review/TrashManager.h"
#include "engine/removal-review/tests/ReviewTestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QScopeGuard>
#include <QtCore/QSet>

#include <gtest/gtest.h>

namespace purgo {
namespace {

using namespace test;

// Progress that a test drives by hand. Changing `scanning` or `text` tells nobody, so a test sets
// the fields first and then calls `onScanProgressChanged` on the listener itself, which lets it
// choose when the bar hears of the change.
class FakeProgress final : public ScanProgressItem
{
public:
    bool scanning = true;
    QString text = QStringLiteral("Scanning 12 of 40 applications");
    // Held weakly, as the interface hands it over, so the fake does not keep the bar alive.
    // `listener()` locks it and gives null once the bar is gone.
    std::weak_ptr<ScanProgressItemListener> heard;

    bool isScanning() const override { return scanning; }
    QString progressDescription() const override { return text; }
    std::shared_ptr<ScanProgressItemListener> listener() const override { return heard.lock(); }
    void setListener(const std::weak_ptr<ScanProgressItemListener> &listener) override { heard = listener; }
};

/// A screen's answers, set by the test.
class FakeConfigurator final : public BottomBarStateConfigurator
{
public:
    QString title = QStringLiteral("Remove");
    bool enabled = true;
    std::shared_ptr<ScanProgressItem> progress;
    bool summaryVisible = true;
    std::optional<QString> warning;

    QString actionTitle() override { return title; }
    bool isActionEnabled() override { return enabled; }
    std::shared_ptr<ScanProgressItem> scanProgressItem() override { return progress; }
    bool selectedFilesInfoIsVisible() override { return summaryVisible; }
    std::int64_t bottomBarBottomAnalyticsIdentifier() override { return 0; }
    std::optional<QString> warningText() override { return warning; }
};

/// The applications list as the bar's answers see it: which of its screens is shown.
class ListScreen final : public AppsListScreen
{
public:
    // `FakeHost` overwrites this with the bar's own screen each time the bar asks for answers, so
    // the two predicates below follow the bar without the test setting anything.
    ScreenState state = ScreenStateApplications;
    bool isApplicationsOnScreen() const override { return state == ScreenStateApplications; }
    bool isLeftoversOnScreen() const override { return state == ScreenStateRemains; }
    void performQuickUninstall(const AppsContainerPtr &) override {}
    void deleteBinary(const QString &, const AppsContainerPtr &) override {}
};

/// The column host: the applications list's answers on screens 0 and 1, a fake screen's
/// answers (or none) on the others.
class FakeHost final : public BottomBarVCDelegate
{
public:
    // Declared before `listAnswers` on purpose: members are initialised in declaration order, and
    // the next initialiser reads this pointer.
    std::shared_ptr<ListScreen> list = std::make_shared<ListScreen>();
    std::shared_ptr<AppsBottomBarState> listAnswers = std::make_shared<AppsBottomBarState>(list);
    // Null until a test sets it, which stands for a screen that cannot give answers yet.
    std::shared_ptr<FakeConfigurator> other;
    int pressed = 0;

    std::shared_ptr<BottomBarStateConfigurator> bottomBarGetStateConfigurator(BottomBarVC &bar) override
    {
        // `listAnswers` was built over `list`, so the screen is copied before the answers are
        // handed out. Otherwise they would be those of the screen the bar showed before.
        list->state = bar.screenState();
        // Relies on the order of the enum: applications is 0 and remains is 1, so the later
        // screens fall through to `other`.
        if (bar.screenState() <= ScreenStateRemains)
            return listAnswers;
        return other;
    }
    void bottomBarOnActionButtonPressed(BottomBarVC &) override { ++pressed; }
};

// Runs a real bar over a real dependency model with two owners: `tool`, whose preferences file
// counts on the applications screen, and `gone`, whose support file counts on the remains screen.
// Only the host is a fake. The tests change the model and the stored mode, re-render, and read the
// bar's state back.
class BottomBarTest : public ReviewFixture
{
protected:
    void SetUp() override
    {
        ReviewFixture::SetUp();
        // Both managers are shared by the whole process. Dropping them here makes the
        // `sharedInstance()` call below start with a new one, so no selection or mode lock from an
        // earlier test reaches this one.
        TrashManager::setShared(nullptr);
        AppsRemoveModeManager::setShared(nullptr);
        prefs = file(QStringLiteral("Prefs/tool.plist"));
        remains = file(QStringLiteral("Support/gone"));
        tool = addApp(QStringLiteral("com.example.tool"), {{prefs, kPreferences}});
        gone = addApp(QStringLiteral("com.example.gone"), {{remains, kSupport}}, true);
        chosen = ListTestEntry::named(QStringLiteral("Chosen"));
        // Normal mode acts on this application and not on ticked files. That is why a row with
        // nothing ticked can still expect an enabled "Uninstall".
        TrashManager::sharedInstance()->setApplicationToUninstall(chosen);
        bar = BottomBarVC::make();
        bar->setDelegate(host);
        bar->view()->resize(720, 64);
    }
    void TearDown() override
    {
        // The bar goes first, while the managers it reads still exist. The stored mode is then
        // overwritten with a null value so that a test that turned expert mode on does not change
        // the next one.
        bar.reset();
        TrashManager::setShared(nullptr);
        platform::UserDefaults::standard()->set(QStringLiteral("expertModeKey"), QVariant());
        AppsRemoveModeManager::setShared(nullptr);
        ReviewFixture::TearDown();
    }

    /// The stored mode, without the manager's lock after a change.
    static void setExpertMode(bool on) { platform::UserDefaults::standard()->set(QStringLiteral("expertModeKey"), on); }

    /// Puts the model in a state and re-renders the bar on `screen`.
    void render(ScreenState screen, bool expert, bool scanning, bool appsSelected, bool remainsSelected, bool sizeKnown)
    {
        // The order matters. Ticks travel through the main queue, so it is drained before the
        // trash manager is told to count again, and `setScreenState` comes last because it is the
        // call that makes the bar read all of this.
        setExpertMode(expert);
        m_manager->setIsScanningActive(scanning);
        dependency(prefs)->setSelection(appsSelected);
        dependency(remains)->setSelection(remainsSelected);
        drainMainQueue();
        TrashManager::sharedInstance()->markAsChanged();
        // The flag belongs to the chosen application and not to the ticked files, so it decides
        // the button in normal mode alone: "expert, a file ticked" has unknown sizes and is still
        // enabled.
        chosen->container->sizeCalculated = sizeKnown;
        bar->setScreenState(screen);
    }

    QString prefs, remains;
    AppsContainerPtr tool, gone;
    std::shared_ptr<ListTestEntry> chosen;
    std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
    std::shared_ptr<BottomBarVC> bar;
};

TEST_F(BottomBarTest, TheApplicationsListsAnswersPerScreenModeAndScan)
{
    struct Row
    {
        const char *what;
        ScreenState screen;
        bool expert, scanning, appsSelected, remainsSelected, sizeKnown;
        const char *title;
        bool enabled;
    };
    // Neighbouring rows differ in what they are meant to prove. The first two differ just in
    // `sizeKnown`, which turns "Uninstall" from enabled to disabled. "remains, nothing ticked"
    // does tick an application's file, to show that a selection on one screen does not enable the
    // button of another.
    const Row rows[] = {
        {"one application, sizes known", ScreenStateApplications, false, false, false, false, true, "Uninstall", true},
        {"one application, sizes pending", ScreenStateApplications, false, false, false, false, false, "Uninstall", false},
        {"one application, scanning", ScreenStateApplications, false, true, true, false, true, "Uninstall", false},
        {"expert, a file ticked", ScreenStateApplications, true, false, true, false, false, "Remove", true},
        {"expert, nothing ticked", ScreenStateApplications, true, false, false, false, true, "Remove", false},
        {"expert, scanning", ScreenStateApplications, true, true, true, false, true, "Remove", false},
        {"remains ticked", ScreenStateRemains, false, false, false, true, false, "Remove", true},
        {"remains, nothing ticked", ScreenStateRemains, false, false, true, false, true, "Remove", false},
        {"remains ticked, scanning", ScreenStateRemains, false, true, false, true, true, "Remove", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        render(row.screen, row.expert, row.scanning, row.appsSelected, row.remainsSelected, row.sizeKnown);
        EXPECT_EQ(bar->removeButtonTitle(), QString::fromUtf8(row.title));
        EXPECT_EQ(bar->removeButtonEnabled(), row.enabled);
        EXPECT_EQ(bar->getRemoveButtonForOverlay()->isEnabled(), row.enabled);
        EXPECT_FALSE(bar->isProgressVisible());
        EXPECT_FALSE(bar->isWarningVisible());

        // The summary: hidden while the model scans, else what the selection of the screen holds.
        const auto info = TrashManager::sharedInstance()->selectionInfoForScreenState(row.screen);
        // The expectation is computed from the trash manager and not written in the table, so a
        // run in which the summary was hidden for all rows would pass too. The two renders after
        // the loop close that gap by fixing one shown and one hidden case.
        const bool shown = !row.scanning && info && !info->isEmpty();
        EXPECT_EQ(bar->sizeControlsHidden(), !shown);
        if (shown) {
            EXPECT_EQ(bar->displaySelectionInfo()->selectedCount(), info->count);
            EXPECT_EQ(bar->displaySelectionInfo()->selectedSize(), info->size);
            // Applications are asked about before updates, and what is neither counts as files.
            const auto type = info->isApplications ? SelectedItemsType::applications
                              : info->isUpdates    ? SelectedItemsType::updates
                                                   : SelectedItemsType::files;
            EXPECT_EQ(bar->displaySelectionInfo()->itemsType(), type);
        }
    }
    // The rows above met both a shown and a hidden summary.
    render(ScreenStateRemains, false, false, false, true, true);
    EXPECT_FALSE(bar->sizeControlsHidden());
    render(ScreenStateRemains, false, false, false, false, true);
    EXPECT_TRUE(bar->sizeControlsHidden());
    m_manager->setIsScanningActive(false);
}

// One bar passes through four stages: no answers, a scan, a visible summary, a warning. The stages
// edit the same `FakeConfigurator`, so what one leaves behind is the starting point of the next.
TEST_F(BottomBarTest, OtherScreensProgressWarningAndSummaryRules)
{
    // No answers (a screen still being set up): a disabled "Remove" and nothing else.
    bar->setScreenState(ScreenStateUpdater);
    EXPECT_EQ(bar->removeButtonTitle(), QStringLiteral("Remove"));
    EXPECT_FALSE(bar->removeButtonEnabled());
    EXPECT_FALSE(bar->isProgressVisible());
    EXPECT_FALSE(bar->isWarningVisible());

    // A scan in progress: the progress line and the spinner, no summary; each change re-renders.
    host->other = std::make_shared<FakeConfigurator>();
    const auto progress = std::make_shared<FakeProgress>();
    host->other->progress = progress;
    host->other->title = QStringLiteral("Update");
    host->other->enabled = false;
    // The screen stays the same and just the host's answers changed, so the bar is asked to read
    // them again without a screen switch.
    bar->updateRemoveStatus();
    EXPECT_TRUE(bar->isProgressVisible());
    EXPECT_TRUE(bar->isProgressAnimating());
    EXPECT_EQ(bar->progressText(), progress->text);
    EXPECT_TRUE(bar->sizeControlsHidden());
    EXPECT_EQ(bar->removeButtonTitle(), QStringLiteral("Update"));
    EXPECT_FALSE(bar->removeButtonEnabled());
    // Rendering made the bar the listener of the progress it was given. This is an ASSERT because
    // the listener is dereferenced a few lines below.
    ASSERT_EQ(progress->listener(), bar);
    progress->text = QStringLiteral("Scanning 39 of 40 applications");
    progress->scanning = false;
    host->other->enabled = true;
    // The three fields were changed silently before this. The one call has to refresh the button
    // as well as the progress line, since `enabled` was turned on at the same time.
    progress->listener()->onScanProgressChanged(progress);
    EXPECT_FALSE(bar->isProgressVisible());
    EXPECT_FALSE(bar->isProgressAnimating());
    EXPECT_TRUE(bar->removeButtonEnabled());

    // A summary reported visible is shown on the updates screen only when something is selected
    // there; on the startup screen and the advertisement it always stays hidden.
    host->other->progress = nullptr;
    struct Row
    {
        ScreenState screen;
        bool hidden;
    };
    // Something is selected, but on the remains screen. The updates row below therefore still
    // expects a hidden summary, although the host reports it as visible.
    dependency(remains)->setSelection(true);
    drainMainQueue();
    TrashManager::sharedInstance()->markAsChanged();
    for (const Row &row : {Row{ScreenStateStartupItems, true}, Row{ScreenStateAdvertisement, true}, Row{ScreenStateUpdater, true}}) {
        SCOPED_TRACE(int(row.screen));
        // The summary is forced visible before each switch, so a hidden result has to come from
        // that switch and cannot be left over from the row before.
        bar->setSizeControlsHidden(false);
        bar->setScreenState(row.screen);
        EXPECT_EQ(bar->sizeControlsHidden(), row.hidden);
    }

    // A warning replaces the summary.
    host->other->summaryVisible = false;
    host->other->warning = QStringLiteral("Close <b>Safari</b> to remove its extensions");
    bar->setScreenState(ScreenStateExtensions);
    EXPECT_TRUE(bar->isWarningVisible());
    // The host's text carries markup and the bar gives it back plain: `<b>Safari</b>` becomes
    // `Safari`.
    EXPECT_EQ(bar->warningText(), QStringLiteral("Close Safari to remove its extensions"));
    EXPECT_TRUE(bar->sizeControlsHidden());
    host->other->warning.reset();
    bar->updateRemoveStatus();
    EXPECT_FALSE(bar->isWarningVisible());
    // With the warning gone the summary does not come back by itself, because `summaryVisible` is
    // still false.
    EXPECT_TRUE(bar->sizeControlsHidden());
}

// The summary area as a whole is asked about here, not the size controls inside it. In normal mode
// it is hidden on the applications and startup screens. The remains and updates rows expect it in
// normal mode too, so the mode alone does not decide.
TEST_F(BottomBarTest, TheSummaryAreaFollowsExpertModeOnTheApplicationsAndStartupScreens)
{
    struct Row
    {
        ScreenState screen;
        bool expert;
        bool hidden;
    };
    const Row rows[] = {{ScreenStateApplications, false, true}, {ScreenStateApplications, true, false},
                        {ScreenStateStartupItems, false, true},  {ScreenStateStartupItems, true, false},
                        {ScreenStateRemains, false, false},      {ScreenStateUpdater, false, false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(int(row.screen));
        setExpertMode(row.expert);
        bar->setScreenState(row.screen);
        EXPECT_EQ(bar->isSizeContainerHidden(), row.hidden);
    }
    // A mode change reaches the bar by itself.
    setExpertMode(false);
    bar->setScreenState(ScreenStateApplications);
    EXPECT_TRUE(bar->isSizeContainerHidden());
    // The manager locks after a change, as the note on `setExpertMode` says, so this is done once,
    // at the end. No `setScreenState` follows, which leaves the bar to hear of the change from the
    // manager.
    AppsRemoveModeManager::shared()->setIsExpertModeTurnOn(true);
    EXPECT_FALSE(bar->isSizeContainerHidden());
}

TEST_F(BottomBarTest, PressingRemoveTellsTheHost)
{
    render(ScreenStateApplications, false, false, false, false, true);
    ASSERT_TRUE(bar->removeButtonEnabled());
    bar->getRemoveButtonForOverlay()->performClick();
    EXPECT_EQ(host->pressed, 1);
    // Without a delegate a press has to do nothing. The handler is called directly this time, so
    // the result does not depend on whether the button is still enabled.
    bar->setDelegate({});
    bar->removeButtonPressed();
    EXPECT_EQ(host->pressed, 1);
}

TEST_F(BottomBarTest, RecommendationsAreRecordedWhileTheAlertButtonIsHidden)
{
    ASSERT_TRUE(bar->alertButton()) << "the alert button is the blinking one";
    bar->showAlertButtonForRecommendationType(1, {{QStringLiteral("TotalSize"), 10}});
    EXPECT_EQ(bar->recommendationType(), 1);
    EXPECT_TRUE(bar->alertButton()->isHidden());
    EXPECT_FALSE(bar->alertButton()->timer().isActive()) << "a hidden button does not blink";
    // Type 2 is hidden while type 1 is the recorded one. The check below shows that this does not
    // stop type 2 from being recorded afterwards.
    platform::NotificationCenter::defaultCenter().post(QStringLiteral("HideRecommendationWithType"), {},
                                                       {{QStringLiteral("type"), 2}});
    bar->showAlertButtonForRecommendationType(2, {});
    EXPECT_EQ(bar->recommendationType(), 2);
}

TEST_F(BottomBarTest, TheRemoveButtonKeepsItsWidthOrWidensToItsTitleOnOneLine)
{
    // The button's pictures come from the program's bundle in the build folder.
    platform::Bundle::setMainBundlePath(binaryDir() + QStringLiteral("/Purgo.app"));
    // A guard and not a last line, because a failed ASSERT leaves the test early and the bundle
    // path is shared by the whole process.
    const auto resetBundle = qScopeGuard([] { platform::Bundle::setMainBundlePath({}); });
    // `SetUp` made its bar before the bundle path was set, so a new one is made that can find the
    // pictures.
    bar = BottomBarVC::make();
    bar->setDelegate(host);
    bar->view()->resize(720, 64);
    host->other = std::make_shared<FakeConfigurator>();
    bar->view()->show();
    TwoStyledButtonWithTrackingArea *button = bar->getRemoveButtonForOverlay();
    ASSERT_TRUE(button);
    // "Remove" comes first and last, so the button also has to shrink back after the wider titles.
    for (const QString &title : {QStringLiteral("Remove"), QStringLiteral("Update"), QStringLiteral("Open App Store"),
                                 QStringLiteral("Uninstall"), QStringLiteral("Remove")}) {
        SCOPED_TRACE(title.toStdString());
        host->other->title = title;
        bar->setScreenState(ScreenStateUpdater);
        QCoreApplication::processEvents();
        // The width is at least 140 and at least the title plus 30. A title of 100 needs 130, so
        // the button stays at 140, while a title of 150 needs 180 and widens it.
        const double needed = Button::attributedStringSize(button->attributedTitle(), button->font()).width();
        EXPECT_EQ(button->height(), 40);
        EXPECT_GE(button->width(), 140);
        EXPECT_GE(button->width(), needed + 30) << "the title would wrap or touch the edges";
        if (needed + 30 <= 140)
            EXPECT_EQ(button->width(), 140) << "a short title keeps the design's width";
        EXPECT_LE(button->geometry().right(), bar->view()->width()) << "the button stays inside the bar";
        // The pill is drawn across the whole button, not at its own width in the middle.
        for (const QImage *image : {&button->activeImage(), &button->disabledImage()}) {
            ASSERT_FALSE(image->isNull());
            EXPECT_EQ(image->deviceIndependentSize().toSize(), button->size());
            const int y = image->height() / 2;
            // Samples the middle row at one eighth, one half and seven eighths of the width, which
            // is x = 17, 70 and 122 in a picture 140 pixels wide. Equal colours there mean that
            // the fill reaches towards both ends.
            EXPECT_EQ(image->pixelColor(image->width() / 8, y), image->pixelColor(image->width() / 2, y));
            EXPECT_EQ(image->pixelColor(image->width() * 7 / 8, y), image->pixelColor(image->width() / 2, y));
            EXPECT_EQ(image->pixelColor(0, 0).alpha(), 0) << "the rounded corner stays round";
        }
    }
}

TEST_F(BottomBarTest, Pictures)
{
    // The button's pictures come from the program's bundle in the build folder.
    platform::Bundle::setMainBundlePath(binaryDir() + QStringLiteral("/Purgo.app"));
    bar = BottomBarVC::make();
    bar->setDelegate(host);
    bar->view()->resize(720, 64);
    bar->view()->show();
    // Layouts settle on the event loop.
    // Each picture is written and shows the bar's parts: the bar's background and something on it.
    const auto grab = [this](const QString &name) {
        QCoreApplication::processEvents();
        // The old picture is removed first, so one left from an earlier run cannot pass for the
        // one that should be written now.
        QFile::remove(binaryDir() + QStringLiteral("/artefacts/") + name + QStringLiteral(".png"));
        const QImage image(grabToArtefacts(bar->view(), name));
        // An ASSERT inside a lambda returns from the lambda alone, so the test goes on to the next
        // picture.
        ASSERT_FALSE(image.isNull()) << name.toStdString() << ": the picture is not written";
        EXPECT_EQ(image.deviceIndependentSize().toSize(), bar->view()->size()) << name.toStdString();
        QSet<QRgb> colours;
        // Looks at every second pixel of every second row and stops at the third colour, so a good
        // picture is accepted after a few pixels and just a blank one is scanned to its end.
        for (int y = 0; y < image.height() && colours.size() < 3; y += 2) {
            for (int x = 0; x < image.width() && colours.size() < 3; x += 2)
                colours.insert(image.pixel(x, y));
        }
        EXPECT_GE(colours.size(), 3) << name.toStdString() << ": the picture is blank";
    };
    render(ScreenStateApplications, false, false, false, false, true);
    grab(QStringLiteral("bottom-bar-uninstall"));
    render(ScreenStateApplications, true, false, true, false, true);
    grab(QStringLiteral("bottom-bar-expert-summary"));
    render(ScreenStateApplications, true, true, true, false, true);
    grab(QStringLiteral("bottom-bar-scanning"));
    m_manager->setIsScanningActive(false);

    host->other = std::make_shared<FakeConfigurator>();
    host->other->progress = std::make_shared<FakeProgress>();
    bar->setScreenState(ScreenStateUpdater);
    grab(QStringLiteral("bottom-bar-progress"));
    host->other->progress = nullptr;
    host->other->summaryVisible = false;
    host->other->warning = QStringLiteral("Close <b>Safari</b> to remove its extensions");
    bar->setScreenState(ScreenStateExtensions);
    grab(QStringLiteral("bottom-bar-warning"));
    host->other->warning.reset();
    host->other->summaryVisible = false;
    host->other->title = QStringLiteral("Open App Store");
    bar->setScreenState(ScreenStateUpdater);
    grab(QStringLiteral("bottom-bar-open-app-store"));
    host->other = nullptr;
    bar->setScreenState(ScreenStateUpdater);
    grab(QStringLiteral("bottom-bar-no-answers"));
    platform::Bundle::setMainBundlePath({});
}

} // namespace
} // namespace purgo
