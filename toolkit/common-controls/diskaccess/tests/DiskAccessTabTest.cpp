// The Disk Access preferences tab: texts and steps by settings generation, the screenshot panel's
// sizes and priorities, the state following the probe within one tick of its timer (probed off the
// main thread), the bounce started once, the granted title's name, and the tab hosted in the
// package's preferences window.

#include "toolkit/common-controls/diskaccess/DiskAccessTab.h"
#include "toolkit/common-controls/windows/IconToolBar.h"
#include "toolkit/common-controls/windows/PreferencesWindow.h"

#include "toolkit/common-controls/diskaccess/tests/DiskAccessTestSupport.h"

#include "toolkit/cocoa/tests/CocoaTestSupport.h"

#include "platform/Clock.h"
#include "platform/PropertyList.h"
#include "platform/animation/Layer.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <atomic>

namespace purgo {
namespace {

// Builds a new configurator on every call, so a test may change its copy freely and still compare
// links with a second call's linkUrl. Panel sizes, edge insets and the action of the settings
// button are left unset; a test that needs them sets them itself before handing the configurator
// over.
TQDiskAccessTabVC::Configurator tabConfigurator()
{
    TQDiskAccessTabVC::Configurator c;
    c.titleLabelStyle = test::style(22, QColor(0x0F, 0x25, 0x3A), true);
    c.hoverImageLinkButtonImageSet = {test::drawnImage(QSize(20, 20), QColor(0xCE, 0xDC, 0xEB), QStringLiteral("?")),
                                      test::drawnImage(QSize(20, 20), QColor(0xBD, 0xCB, 0xDF), QStringLiteral("?")), QImage()};
    c.descriptionLabelStyle = test::style(13, QColor(0x51, 0x6F, 0x8E));
    c.descriptionString = QStringLiteral("Purgo needs access to every folder to find all service files.");
    c.grantAccessButtonImageSet = {test::drawnImage(QSize(240, 36), QColor(0x2D, 0x8F, 0xFF)),
                                   test::drawnImage(QSize(240, 36), QColor(0x0F, 0x7A, 0xF4)),
                                   test::drawnImage(QSize(240, 36), QColor(0x09, 0x6F, 0xE4))};
    c.grantAccessButtonStyle = CustomButtonStyle::modifier({CustomButtonStyleDefaultModifier::textColor(QColor(Qt::white))});
    c.firstStepInstructionTextStyle = {test::style(13, QColor(0x40, 0x5D, 0x7A)),
                                       {{QStringLiteral("n"), TQDecorativeTextViewTagStyle{}},
                                        {QStringLiteral("ar"), TQDecorativeTextViewTagStyle{}}}};
    c.otherStepsInstructionTextStyle = {test::style(13, QColor(0x40, 0x5D, 0x7A)),
                                        {{QStringLiteral("n"), TQDecorativeTextViewTagStyle{}}}};
    c.dragIconLabelStyle = test::style(12, QColor(0x40, 0x5D, 0x7A));
    c.leftBackgroundImage = test::drawnImage(QSize(680, 420), QColor(0xF2, 0xF7, 0xFC));
    c.backgroundImageCornerRadius = 12;
    // The size is 240 by 320 for every answer, which is where the 320 expected of the panel's
    // height comes from. Only the colour and the "on" or "off" follow the access state, and only
    // the first word follows the settings generation, so a saved grab shows which picture was
    // asked for.
    c.getScreenshotImage = [](bool isNew, bool granted) {
        return test::drawnImage(QSize(240, 320), granted ? QColor(0xD5, 0xF5, 0xE3) : QColor(0xDD, 0xEB, 0xFA),
                                QStringLiteral("%1 %2").arg(isNew ? QStringLiteral("Settings") : QStringLiteral("Preferences"),
                                                            granted ? QStringLiteral("on") : QStringLiteral("off")));
    };
    c.accessGrantedTitleStyle = test::style(22, QColor(0x0F, 0x25, 0x3A), true);
    c.accessGrantedDescriptionStyle = test::style(13, QColor(0x51, 0x6F, 0x8E));
    c.accessGrantedDescriptionString = QStringLiteral("Purgo can now find the service files of every application.");
    c.linkStyle = test::style(13, QColor(0x44, 0x9D, 0xFF));
    c.linkUrl = QUrl(QStringLiteral("https://example.org/full-disk-access"));
    return c;
}

// Runs a tab against a clock that moves only when a test advances it and a probe that reads a
// temporary folder, so neither real time nor the machine's own permission decides a result.
class DiskAccessTabTest : public ::testing::Test
{
protected:
    DiskAccessTabTest()
    {
        // Wraps the folder's probe to count its calls, and separately those made away from the
        // application's thread. The lambda captures the fixture, so it must not run once the
        // fixture is gone.
        m_environment.probe = [this] {
            ++m_probes;
            if (QThread::currentThread() != QCoreApplication::instance()->thread())
                ++m_offMainProbes;
            // The probe is made and run within the same call, so its answer is the folder's state
            // at that moment, not at the time the tab was built.
            return m_home.probe()();
        };
        m_environment.clock = m_clock;
        m_environment.systemVersion = test::systemVersion(QStringLiteral("14.2"));
    }
    // Timers still waiting on the clock are dropped before the members go, since the probe they
    // lead to uses the fixture's counters and folder.
    ~DiskAccessTabTest() override { m_clock->cancelAllTimers(); }

    // Gives back a tab that is already configured but not shown. The version has to be in the
    // environment before the tab receives it, and the configurator comes last, so that texts and
    // state can be checked straight after the call. Passing nullopt leaves the tab without a
    // configurator. The version stays in m_environment until the next call sets another.
    std::shared_ptr<TQDiskAccessTabVC> makeTab(const QString &version, std::optional<TQDiskAccessTabVC::Configurator> c = tabConfigurator())
    {
        auto tab = std::make_shared<TQDiskAccessTabVC>();
        m_environment.systemVersion = test::systemVersion(version);
        tab->setEnvironment(m_environment);
        tab->view()->resize(TQDiskAccessTabVC::defaultSize);
        tab->setConfigurator(std::move(c));
        return tab;
    }
    /// Lets `ms` of the timer's clock pass and the answers reach the main thread.
    void tick(const TQDiskAccessTabVC &tab, qint64 ms)
    {
        // The order matters. Advancing the clock fires what is due, the empty block waits for the
        // work already on the timer's queue, and only then is the main thread turned to take the
        // answer. Without the wait, the turn could come before the probe had finished and the
        // checks would see the old state.
        m_clock->advance(ms);
        tab.timerAccessChecker()->timerQueue().sync([] {});
        test::runMain();
    }

    // Declared first, so the resource bundle is in place before the other members are made and is
    // given back after they are gone.
    test::PackageBundleScope m_bundle;
    test::ProbeHome m_home;
    std::shared_ptr<platform::ManualClock> m_clock = std::make_shared<platform::ManualClock>();
    TQDiskAccessGuidanceEnvironment m_environment;
    // Atomic because the probe adds to the counters on the timer's queue while the tests read them
    // on the main thread.
    std::atomic<int> m_probes{0};
    std::atomic<int> m_offMainProbes{0};
};

TEST_F(DiskAccessTabTest, TextsAndStepsBySettingsGeneration)
{
    // One row for each side of the change in names: 12.7 must speak of System Preferences and 13.0
    // of System Settings. The strings keep their markup, because the instruction functions return
    // it, while the label is compared with the tags taken out.
    const struct
    {
        const char *version;
        const char *button;
        const char *iconLabel;
        const char *firstStep;
        const char *otherSteps;
    } rows[] = {
        {"12.7", "Open System Preferences", "<b>Drag this icon</b> into the Full Disk Access list in System Preferences",
         "<b>«n»1.«/n»</b> Click the button below or open System Preferences manually",
         "<b>«n»2.«/n»</b> Click the lock icon to allow changes\n<b>«n»3.«/n»</b> Drag and Drop the app icon into the "
         "Full Disk Access list"},
        {"13.0", "Open System Settings", "<b>Drag this icon</b> into the Full Disk Access list in System Settings",
         "<b>«n»1.«/n»</b> Click the button below or open System Settings manually",
         "<b>«n»2.«/n»</b> Add the app to the Full Disk Access list"},
    };
    // A named program with an icon, as the application is.
    QTemporaryDir dir;
    // The bundle must be complete and set as the main one before a tab is made, since the test
    // expects the draggable icon to have an image. The icon's file name in the property list
    // includes its extension and must match the file saved under Resources.
    const QString app = dir.path() + QStringLiteral("/Purgo.app");
    QDir().mkpath(app + QStringLiteral("/Contents/Resources"));
    ASSERT_TRUE(bool(platform::PropertyList::writeFile(app + QStringLiteral("/Contents/Info.plist"),
                                                       QVariantMap{{QStringLiteral("CFBundleName"), QStringLiteral("Purgo")},
                                                                   {QStringLiteral("CFBundleIconFile"), QStringLiteral("Purgo.png")}},
                                                       platform::PropertyList::Format::Xml)));
    ASSERT_TRUE(test::drawnImage(QSize(64, 64), QColor(0x2D, 0x8F, 0xFF), QStringLiteral("P"))
                    .save(app + QStringLiteral("/Contents/Resources/Purgo.png")));
    platform::Bundle::setMainBundlePath(app);
    // The main bundle path holds for the whole process, so it is reset on every way out of the
    // test. The guard is declared after the temporary folder and therefore runs before that folder
    // is deleted.
    const auto restore = qScopeGuard([] { platform::Bundle::setMainBundlePath({}); });
    for (const auto &row : rows) {
        SCOPED_TRACE(row.version);
        auto tab = makeTab(QString::fromLatin1(row.version));
        EXPECT_EQ(tab->titleLabel->stringValue(), QStringLiteral("Grant Full Disk Access"));
        EXPECT_FALSE(tab->draggableLogoView->image().isNull());
        EXPECT_EQ(tab->grantAccessButton->title(), QString::fromUtf8(row.button));
        // Rebuilds the label's plain text: the words without tags, then whatever follows the 21
        // characters of the tagged opening. For 13.0 this gives "Drag this icon into the Full Disk
        // Access list in System Settings".
        EXPECT_EQ(tab->dragIconLabel->stringValue(), QStringLiteral("Drag this icon") +
                                                         QString::fromUtf8(row.iconLabel).mid(QStringLiteral("<b>Drag this icon</b>").size()));
        // Only the first line of the instruction is compared, so any further lines are not covered
        // here. The argument is true for the 13.0 row and false for 12.7.
        EXPECT_EQ(TQDiskAccessInstructionPopupWC::firstStepInstruction(QString::fromLatin1(row.version) == QStringLiteral("13.0"))
                      .section(u'\n', 0, 0),
                  QString::fromUtf8(row.firstStep));
        EXPECT_EQ(TQDiskAccessInstructionPopupWC::otherStepsInstruction(QString::fromLatin1(row.version) == QStringLiteral("13.0")),
                  QString::fromUtf8(row.otherSteps));
        // The views show the styled step texts (tags gone, numbers kept).
        const QString shownOther = tab->otherStepsTextView->text().string;
        EXPECT_TRUE(shownOther.startsWith(QStringLiteral("2. ")) || shownOther.contains(QStringLiteral("2.")));
        // The third step exists only for 12.7, where the lock has to be opened first; the 13.0
        // text ends with step 2.
        EXPECT_EQ(shownOther.contains(QStringLiteral("3.")), QString::fromLatin1(row.version) != QStringLiteral("13.0"));
        EXPECT_FALSE(tab->firstStepTextView->isTextSelectionEnabled());
        EXPECT_FALSE(tab->otherStepsTextView->isTextSelectionEnabled());
        EXPECT_EQ(tab->readDetailsLinkBtn->title(), QStringLiteral("Read detailed instruction"));
        EXPECT_EQ(tab->readDetailsLinkBtn->url(), tabConfigurator().linkUrl);
        EXPECT_EQ(tab->linkImageButton->url(), tabConfigurator().linkUrl);
        EXPECT_EQ(tab->linkImageButton->accessibleName(), QStringLiteral("Read more about Full Disk Access"));
        EXPECT_EQ(tab->isShowingGranted(), std::optional<bool>(false));
        tab->view()->show();
        test::runMain();
        test::saveGrab(tab->view(), QStringLiteral("disk-access-tab-missing-%1").arg(QString::fromLatin1(row.version)));
        m_home.grant();
        // The state is read on the next line without a tick, so updateData has to probe and switch
        // the containers before it returns.
        tab->updateData();
        EXPECT_EQ(tab->isShowingGranted(), std::optional<bool>(true));
        test::runMain();
        test::saveGrab(tab->view(), QStringLiteral("disk-access-tab-granted-%1").arg(QString::fromLatin1(row.version)));
        // The rows share one home, so access is taken away again; otherwise the next tab would
        // start as granted and fail its first state check. Hiding the view stops this row's timer.
        m_home.revoke();
        tab->view()->hide();
    }
}

TEST_F(DiskAccessTabTest, WithoutAConfiguratorNothingChanges)
{
    auto tab = makeTab(QStringLiteral("14.2"), std::nullopt);
    // Taken after makeTab, so probes made while setting up are left out. The two counted below
    // come from the ticks at 0 and 500 ms, which means that loadDefaultInformation, updateData and
    // show add none of their own here.
    const int before = m_probes;
    tab->loadDefaultInformation();
    tab->updateData();
    tab->view()->show();
    tick(*tab, 0);
    tick(*tab, 500);
    // Checks that the optional is empty, meaning no state has been shown yet. That differs from
    // the optional holding false, which the other tests expect for missing access.
    EXPECT_FALSE(tab->isShowingGranted());
    EXPECT_TRUE(tab->titleLabel->stringValue().isEmpty());
    EXPECT_EQ(m_probes - before, 2); // the ticks probe, but show nothing
    EXPECT_FALSE(tab->isHeightResizable());
    EXPECT_EQ(tab->HeightRestoreIdentifier(), QStringLiteral("TQDiskAccessTabVCView"));
}

TEST_F(DiskAccessTabTest, ScreenshotPanelSizesAndPriorities)
{
    auto c = tabConfigurator();
    auto tab = makeTab(QStringLiteral("14.2"), c);
    // No configured height: the image's height at 501; the width stays the form's.
    EXPECT_EQ(tab->leftViewHeightConstraint.priority, 501);
    EXPECT_DOUBLE_EQ(tab->leftViewHeightConstraint.constant, 320);
    EXPECT_DOUBLE_EQ(tab->leftViewWidthConstraint.constant, 260);
    EXPECT_EQ(tab->leftImageView->image().size(), QSize(240, 320));

    // The tab was given a copy, so these values take effect only with the next setConfigurator. A
    // configured height also raises the constraint's priority from 501 to 999.
    c.leftPanelHeight = 280;
    c.leftPanelWidth = 230;
    c.leftPanelGrantedHeight = 200;
    tab->setConfigurator(c);
    EXPECT_EQ(tab->leftViewHeightConstraint.priority, 999);
    EXPECT_DOUBLE_EQ(tab->leftViewHeightConstraint.constant, 280);
    EXPECT_DOUBLE_EQ(tab->leftViewWidthConstraint.constant, 230);
    m_home.grant();
    tab->updateData();
    EXPECT_DOUBLE_EQ(tab->leftViewHeightConstraint.constant, 200);
    EXPECT_DOUBLE_EQ(tab->leftViewWidthConstraint.constant, 230); // no granted width: unchanged

    // No image: the containers still switch; the panel keeps its image and size.
    const QImage shown = tab->leftImageView->image();
    // From here both states have no picture. Access is still granted at this point, so the revoke
    // below makes the tab switch state without a new image.
    c.getScreenshotImage = [](bool, bool) { return QImage(); };
    tab->setConfigurator(c);
    EXPECT_EQ(tab->isShowingGranted(), std::optional<bool>(true));
    m_home.revoke();
    tab->updateData();
    EXPECT_EQ(tab->isShowingGranted(), std::optional<bool>(false));
    EXPECT_FALSE(tab->instructionContainer->isHidden());
    EXPECT_TRUE(tab->accessGrantedContainer->isHidden());
    EXPECT_TRUE(tab->instructionTextBottomConstraint.active);
    EXPECT_EQ(tab->leftImageView->image(), shown);
    // The height for missing access is 280, yet the constant stays at the 200 set for granted
    // access: without an image the panel's size is not touched.
    EXPECT_DOUBLE_EQ(tab->leftViewHeightConstraint.constant, 200);
    EXPECT_TRUE(tab->roundsAllCorners());

    // The order is top, left, bottom, right. Four different numbers are used so that a mix-up
    // between two sides would fail.
    c.edgeInsets = EdgeInsets{10, 12, 14, 16};
    tab->setConfigurator(c);
    EXPECT_DOUBLE_EQ(tab->leftInsetConstraint.constant, 12);
    EXPECT_DOUBLE_EQ(tab->rightInsetConstraint.constant, 16);
    EXPECT_DOUBLE_EQ(tab->topInsetConstraint.constant, 10);
    EXPECT_DOUBLE_EQ(tab->bottomInsetConstraint.constant, 14);
}

TEST_F(DiskAccessTabTest, StateFollowsTheProbeWithinOneTickWhileVisible)
{
    auto tab = makeTab(QStringLiteral("14.2"));
    // The state is known before the view is shown, while the timer starts only with showing.
    ASSERT_EQ(tab->isShowingGranted(), std::optional<bool>(false));
    EXPECT_FALSE(tab->timerAccessChecker()->isRunning());
    tab->view()->show();
    test::runMain();
    EXPECT_TRUE(tab->timerAccessChecker()->isRunning());
    // The first probe is due at once when the view appears, so an advance of 0 ms is enough to run
    // it. It does not move the clock, and the next probe is therefore due a full 500 ms later.
    tick(*tab, 0);
    const int offMain = m_offMainProbes;
    EXPECT_GE(offMain, 1);

    m_home.grant();
    // Splits the 500 ms period at its last millisecond: after 499 the grant must not show yet, and
    // the single one that follows brings the probe that finds it.
    tick(*tab, 499);
    EXPECT_EQ(tab->isShowingGranted(), std::optional<bool>(false));
    tick(*tab, 1);
    EXPECT_EQ(tab->isShowingGranted(), std::optional<bool>(true));
    EXPECT_TRUE(tab->instructionContainer->isHidden());
    EXPECT_FALSE(tab->accessGrantedContainer->isHidden());
    EXPECT_FALSE(tab->instructionTextBottomConstraint.active);
    EXPECT_GT(m_offMainProbes, offMain); // the ticks probe off the main thread

    m_home.revoke();
    tick(*tab, 500);
    EXPECT_EQ(tab->isShowingGranted(), std::optional<bool>(false));

    // Hidden: no more probes.
    tab->view()->hide();
    EXPECT_FALSE(tab->timerAccessChecker()->isRunning());
    const int probes = m_probes;
    m_home.grant();
    // Four periods pass. The probe count must not move at all, and the tab keeps showing the last
    // state it learned although the folder now grants access.
    tick(*tab, 2000);
    EXPECT_EQ(m_probes, probes);
    EXPECT_EQ(tab->isShowingGranted(), std::optional<bool>(false));
}

TEST_F(DiskAccessTabTest, ATabDestroyedWhileShownHearsNothingOfItsViewGoing)
{
    // The view is deleted after the tab's own part is gone, and a shown view is hidden then: the
    // tab must not be told (undefined behaviour the sanitizers report as a call into a dead object).
    auto tab = makeTab(QStringLiteral("14.2"));
    tab->view()->show();
    test::runMain();
    ASSERT_TRUE(tab->timerAccessChecker()->isRunning());
    // A QPointer turns null when its widget is destroyed, so the check below can tell that the
    // view is gone without touching it.
    const QPointer<QWidget> view = tab->view();
    tab.reset();
    EXPECT_FALSE(view) << "the tab's view goes with it";
    const int probes = m_probes;
    m_home.grant();
    // The clock is advanced directly because tick needs a living tab, whose queue it waits on.
    m_clock->advance(2000);
    test::runMain();
    EXPECT_EQ(m_probes, probes) << "nothing probes for a tab that is gone";
}

TEST_F(DiskAccessTabTest, OpenSettingsButtonStartsTheBounceOnce)
{
    auto c = tabConfigurator();
    // Declared before the tab, since the action holds a reference to it and the tab keeps the
    // action.
    int opened = 0;
    c.openDiskAccessAction = [&] { ++opened; };
    auto tab = makeTab(QStringLiteral("14.2"), c);
    tab->view()->show();
    EXPECT_FALSE(tab->draggableLogoView->isAnimating());
    tab->grantAccessButton->performClick();
    ASSERT_TRUE(tab->draggableLogoView->isAnimating());
    // The layer and its first animation are kept for the whole test, so the comparisons below can
    // tell the same animation from a newly started one.
    const platform::LayerPtr layer = tab->draggableLogoView->layer();
    const auto bounce = layer->animationForKey(TQJumpingDraggableLogoView::bounceKey);
    tab->grantAccessButton->performClick();
    // The action runs on each press, two so far; only the animation is limited to one start.
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(layer->animationForKey(TQJumpingDraggableLogoView::bounceKey), bounce); // not started again
    // Hidden, the icon counts as still; the next press starts the bounce anew.
    tab->view()->hide();
    EXPECT_FALSE(tab->draggableLogoView->isAnimating());
    // The view is still hidden here, and the press starts the bounce all the same.
    tab->grantAccessButton->performClick();
    EXPECT_TRUE(tab->draggableLogoView->isAnimating());
    EXPECT_NE(layer->animationForKey(TQJumpingDraggableLogoView::bounceKey), bounce);

    // Must exist before the links are pressed, or they would be handed to the desktop's browser.
    // Both buttons carry the same address, so two equal entries are expected.
    test::UrlCatcher catcher(QStringLiteral("https"));
    tab->readDetailsLinkBtn->performClick();
    tab->linkImageButton->performClick();
    EXPECT_EQ(catcher.urls, QList<QUrl>(2, QUrl(QStringLiteral("https://example.org/full-disk-access"))));
}

TEST_F(DiskAccessTabTest, GrantedTitleNamesTheMainBundleOrNothing)
{
    QTemporaryDir dir;
    // Writes a bundle holding nothing but the given property list and returns its path. The check
    // inside is an EXPECT because an ASSERT returns without a value and cannot be used in a lambda
    // that returns one.
    const auto bundle = [&](const QString &name, const QVariantMap &info) {
        const QString path = dir.path() + u'/' + name;
        QDir().mkpath(path + QStringLiteral("/Contents"));
        EXPECT_TRUE(bool(platform::PropertyList::writeFile(path + QStringLiteral("/Contents/Info.plist"), info,
                                                           platform::PropertyList::Format::Xml)));
        return path;
    };
    const auto restore = qScopeGuard([] { platform::Bundle::setMainBundlePath({}); });
    platform::Bundle::setMainBundlePath(bundle(QStringLiteral("Named.app"), {{QStringLiteral("CFBundleName"), QStringLiteral("Purgo")}}));
    EXPECT_EQ(makeTab(QStringLiteral("14.2"))->accessGrantedTitle->stringValue(), QStringLiteral("Full Disk Access enabled for Purgo"));
    // Has an identifier but no name. The title must then end after "for ", trailing space
    // included, and use neither the identifier nor the folder's name.
    platform::Bundle::setMainBundlePath(bundle(QStringLiteral("Nameless.app"), {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("x")}}));
    EXPECT_EQ(makeTab(QStringLiteral("14.2"))->accessGrantedTitle->stringValue(), QStringLiteral("Full Disk Access enabled for "));
}

TEST_F(DiskAccessTabTest, HostedAsATabOfThePreferencesWindow)
{
    auto tab = std::make_shared<TQDiskAccessTabVC>();
    tab->setEnvironment(m_environment);
    tab->setConfigurator(tabConfigurator());
    // Granted only after setConfigurator, so the tab has already settled on missing access and the
    // true expected below can only come from a later refresh.
    m_home.grant(); // the window's first showing refreshes the tab
    auto toolBar = std::make_shared<SignedIconsToolBarViewController>();
    toolBar->setItems({SignedIconsToolBarItem{QImage(), QStringLiteral("Disk Access"), tab, nullptr}});
    static_cast<void>(toolBar->view());
    TQPreferencesWC window;
    TQPreferencesWC::Configurator c;
    c.preferencesMainViewUIConfigurator = {test::style(14, QColor(0x0F, 0x25, 0x3A), true), 760.0};
    window.setConfigurator(c);
    window.setToolbarController(toolBar);
    // Choosing the tab is enough to refresh it: the state is checked before the window is shown
    // and without any tick of the clock.
    window.selectTab(0);
    EXPECT_EQ(window.currentTabViewController(), tab);
    EXPECT_EQ(tab->isShowingGranted(), std::optional<bool>(true));
    window.window()->show();
    test::runMain();
    EXPECT_TRUE(tab->timerAccessChecker()->isRunning());
    test::saveGrab(window.window(), QStringLiteral("disk-access-tab-in-preferences-window"));
    // Closing the window must stop the timer just as hiding the view itself does, or the tab would
    // go on probing unseen.
    window.window()->close();
    test::runMain();
    EXPECT_FALSE(tab->timerAccessChecker()->isRunning());
}

} // namespace
} // namespace purgo
