// The updates screen's empty state and its scene: the block each scan state shows, the check
// box and arrows by selection, the illustration's introduction and loop across appearances, the
// vertical arrow's container, and the scene's window changes and palette.
#include "platform/animation/Animation.h"

#include "toolkit/ui-kit/views/AnimationPlayerView.h"
#include "toolkit/ui-kit/controls/CheckboxWithAccentBackground.h"
#include "toolkit/animations/RemainsView.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/common-controls/TextField.h"
#include "platform/animation/Layer.h"
#include "screens/updates/screen/UpdaterEmptyViewController.h"
#include "screens/updates/screen/UpdaterViewBase.h"

#include "screens/updates/screen/tests/UpdatesScreenTestSupport.h"

#include "toolkit/ui-kit/views/SmallViews.h"
#include "toolkit/animations/CommonTextContainerView.h"
#include "platform/Clock.h"
#include "platform/tests/EventLoopWait.h"
#include "tests/common/TestSupport.h"

#include <QtTest/QTest>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace purgo::test {
namespace {

// Sets just the window and its text; the other roles keep QPalette's defaults. A dark window under
// white text is enough for the empty state to take its dark variant.
QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x1E, 0x1E, 0x1E));
    palette.setColor(QPalette::WindowText, Qt::white);
    return palette;
}

QPalette lightPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0xEC, 0xEC, 0xEC));
    palette.setColor(QPalette::WindowText, Qt::black);
    return palette;
}

class UpdaterEmptyStateTest : public UpdatesScreenFixture
{
protected:
    void SetUp() override
    {
        UpdatesScreenFixture::SetUp();
        // Put in place before anything animated is made. Animations then stand still until a test
        // moves this clock, which makes their progress exact and the tests quick.
        m_clock = std::make_shared<platform::ManualClock>(QDateTime(QDate(2026, 11, 18), QTime(10, 0), Qt::UTC));
        platform::Clock::setDefaultClock(m_clock);
    }
    void TearDown() override
    {
        // The scene, the state and the host go while the manual clock is still the default one, so
        // nothing animated outlives the clock it was started with.
        m_scene.reset();
        m_state.reset();
        m_host.reset();
        platform::Clock::setDefaultClock(nullptr);
        UpdatesScreenFixture::TearDown();
    }

    /// A scanned manager over three updatable updates and a stuck one, and the empty state in
    /// a shown host: a window with a bottom bar area whose child holds the state's view.
    void open(bool withUpdates = true)
    {
        std::vector<UpdaterItemPtr> updates;
        if (withUpdates) {
            for (const char *name : {"One", "Two", "Three"})
                updates.push_back(update({.name = QString::fromUtf8(name)}));
            // Listed like the others but not selectable, which keeps "everything updatable is
            // ticked" apart from "each row is ticked".
            updates.push_back(update({.name = QStringLiteral("Stuck"), .canBeUpdated = false}));
        }
        makeManager(updates);
        // Scanned before the controller is made, so the empty state starts from a finished scan,
        // with or without finds, and not from a list still being filled.
        scan();
        m_state = UpdaterEmptyViewController::make([this] { return m_manager; });
        m_host = std::make_unique<QWidget>();
        m_host->resize(900, 700);
        m_pane = new QWidget(m_host.get());
        // Leaves 60 pixels of the host free below the pane (700 - 640). The nesting matters too:
        // the view sits in the pane and the pane in the host, and the vertical arrow's container
        // is expected two levels above the view.
        m_pane->setGeometry(300, 0, 600, 640);
        m_state->view()->setParent(m_pane);
        m_state->view()->setGeometry(6, 24, 588, 592);
        m_host->show();
        drain();
    }
    // Hides the fixture's function of the same name, which also takes the controller and the
    // clock. The call must stay qualified, or the compiler would find this one-argument member
    // first and reject it.
    void waitForSelection(UpdatesManager::SelectionState expected) { UpdatesScreenFixture::waitForSelection(*m_state, expected, *m_clock); }
    [[nodiscard]] QString hint() const { return m_state->checkboxDescriptionLabel()->stringValue(); }

    std::shared_ptr<platform::ManualClock> m_clock;
    std::shared_ptr<UpdaterEmptyViewController> m_state;
    std::unique_ptr<UpdaterViewBase> m_scene;
    std::unique_ptr<QWidget> m_host;
    // Owned by m_host as its Qt parent, so it must not be used once m_host is reset.
    QWidget *m_pane = nullptr;
};

TEST_F(UpdaterEmptyStateTest, EachScanStateShowsItsBlock)
{
    open();
    struct Row
    {
        UpdatesScanState::State state;
        // True when the check box, its title and the hint show. The block with a title and a
        // description is then hidden, so the two never show together, and the row's texts are left
        // unchecked.
        bool selectAll;
        const char *title;
        const char *description;
    };
    const Row rows[] = {
        {UpdatesScanState::State::none, true, "", ""},
        {UpdatesScanState::State::isScanning, true, "", ""},
        {UpdatesScanState::State::foundResults, true, "", ""},
        {UpdatesScanState::State::noUpdates, false, "Congratulations!", "All versions of the application are installed."},
        {UpdatesScanState::State::noIntenetConnection, false, "No Internet connection.",
         "Application updates require an Internet connection.\nPlease check your Internet connection."},
        {UpdatesScanState::State::noUpdateSources, false, "Nothing to check.",
         "None of these applications says where its updates are published,\nso no version could be compared."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(int(row.state));
        m_manager->scanState()->setState(row.state);
        // Called by hand after the state is set, so each row tests the switch of blocks alone,
        // without another scan.
        m_state->updatesManagerStateDidChange();
        EXPECT_EQ(!m_state->checkBox()->isHidden(), row.selectAll);
        EXPECT_EQ(!m_state->checkBoxTitle()->isHidden(), row.selectAll);
        EXPECT_EQ(!m_state->checkboxDescriptionLabel()->isHidden(), row.selectAll);
        EXPECT_EQ(m_state->emptyStateInfoContainer()->isHidden(), row.selectAll);
        if (!row.selectAll) {
            EXPECT_EQ(m_state->emptyStateTitleLabel()->stringValue(), QString::fromUtf8(row.title));
            EXPECT_EQ(m_state->emptyStateDescriptionLabel()->stringValue(), QString::fromUtf8(row.description));
        }
    }
    EXPECT_EQ(m_state->checkBoxTitle()->stringValue(), QStringLiteral("Select all applications for update"));
}

TEST_F(UpdaterEmptyStateTest, AnEmptyListOffersNothingToTick)
{
    open(false);
    // An empty list is a state of its own: it disables the check box and draws no arrow. With rows
    // to choose from but none ticked, the state is none, the box is enabled and the horizontal
    // arrow shows.
    EXPECT_EQ(m_state->selectionState(), UpdatesManager::SelectionState::emptyList);
    EXPECT_FALSE(m_state->checkBox()->isEnabled());
    EXPECT_EQ(m_state->checkBox()->savedState(), ControlStateValue::off);
    EXPECT_EQ(m_state->arrow(), nullptr);
    EXPECT_EQ(m_state->arrowsMade(), 0);
    EXPECT_EQ(hint(), QStringLiteral("Select applications for update"));
    EXPECT_FALSE(m_state->emptyStateInfoContainer()->isHidden()) << "the scan found nothing";
}

TEST_F(UpdaterEmptyStateTest, RowsThatCannotBeSelectedLeaveTheCheckBoxUnticked)
{
    open();
    std::vector<UpdaterItemPtr> updatable;
    bool others = false;
    // Sorts the rows before removing any, so the manager's list is not changed while it is walked.
    // The cast to void gives both arms of the conditional the same type, as push_back returns
    // nothing.
    for (const auto &item : m_manager->items())
        (item->canBeUpdated() ? updatable.push_back(item) : void(others = true));
    ASSERT_FALSE(updatable.empty());
    ASSERT_TRUE(others) << "the fixture lists rows that cannot be updated";
    // Only rows that cannot be selected are left.
    m_manager->removeItems(updatable);
    // The stuck row is left, so the list is not empty and the state is none. With no updatable
    // rows, "all of them are selected" would hold as well, yet the box must not show as ticked.
    waitForSelection(UpdatesManager::SelectionState::none);
    EXPECT_EQ(m_state->checkBox()->savedState(), ControlStateValue::off);
    m_state->onCheckBoxPressed();
    // The state was none before the press too, so this wait cannot show that the press did
    // nothing; the check box below does.
    waitForSelection(UpdatesManager::SelectionState::none);
    EXPECT_EQ(m_state->checkBox()->savedState(), ControlStateValue::off) << "a press selects nothing";
}

TEST_F(UpdaterEmptyStateTest, TheCheckBoxAndArrowFollowTheSelection)
{
    open();
    ASSERT_EQ(m_state->selectionState(), UpdatesManager::SelectionState::none);
    ASSERT_NE(m_state->arrow(), nullptr);
    EXPECT_EQ(m_state->arrow()->superlayer(), m_state->arrowContainer()->layer().get()) << "the horizontal arrow";
    EXPECT_EQ(hint(), QStringLiteral("Select applications for update"));
    EXPECT_TRUE(m_state->checkBox()->isEnabled());
    // Taken as a base instead of a fixed number, so the test counts only the arrows that later
    // changes of selection add.
    const int arrows = m_state->arrowsMade();

    // The scan lists its finds in the order it read them: pick the updatable ones by name.
    std::vector<UpdaterItemPtr> items;
    for (const auto &item : m_manager->items())
        if (item->canBeUpdated())
            items.push_back(item);
    ASSERT_EQ(items.size(), 3u);
    items.at(0)->setWithSelected(true);
    waitForSelection(UpdatesManager::SelectionState::some);
    EXPECT_EQ(m_state->checkBox()->savedState(), ControlStateValue::mixed);
    // One change of state, from none to some, draws exactly one arrow.
    EXPECT_EQ(m_state->arrowsMade(), arrows + 1);

    // Another change that keeps the state "some" draws no new arrow.
    items.at(1)->setWithSelected(true);
    waitForSelection(UpdatesManager::SelectionState::some);
    // Two of three ticked is still some. Redrawing on each tick would start the arrow anew while
    // the user goes down the list.
    EXPECT_EQ(m_state->arrowsMade(), arrows + 1);

    // Everything updatable ticked: on, the vertical arrow over the host's bottom right.
    m_state->onCheckBoxPressed();
    // From some, a press ticks what is missing. The stuck row stays unticked and does not hold the
    // state back: all means all the updatable rows.
    waitForSelection(UpdatesManager::SelectionState::all);
    EXPECT_EQ(m_state->checkBox()->savedState(), ControlStateValue::on);
    EXPECT_EQ(hint(), QStringLiteral("Click the Update button"));
    // Asked for only now, with everything ticked, as this is the state in which the arrow moves
    // from the view's own container to the one over the host.
    auto *container = m_state->selectedArrowContainerManager()->container();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->parentWidget(), m_host.get()) << "attached two levels up";
    // A square as wide as the state's view (588, not its height of 592), flush with the host's
    // right edge and 39 pixels above its bottom: x is 900 - 588 = 312 and y is 700 - 39 - 588 =
    // 73.
    EXPECT_EQ(container->geometry(), QRect(900 - 588, 700 - 39 - 588, 588, 588));
    ASSERT_NE(m_state->arrow(), nullptr);
    EXPECT_EQ(m_state->arrow()->superlayer(), container->layer().get());

    // The check box toggles: all → none.
    m_state->onCheckBoxPressed();
    waitForSelection(UpdatesManager::SelectionState::none);
    for (const auto &item : items)
        EXPECT_FALSE(item->isSelected()) << item->name().toStdString();
}

TEST_F(UpdaterEmptyStateTest, TheIntroductionPlaysOnceThenTheLoop)
{
    open();
    const UpdaterEmptyView *view = m_state->updaterEmptyView();
    AnimationPlayerView *player = view->animationView();
    ASSERT_NE(player, nullptr) << "the animation ships in the bundle";
    const double loopStart = UpdaterEmptyView::loopStart(*player->animation());
    EXPECT_NEAR(loopStart, 45.0 / 119.0, 1e-9) << "the shipped marker \"circles\"";
    EXPECT_TRUE(player->isAnimationPlaying());
    // The loop starts at 45/119, about 0.378 of the way. A first playing has to begin before that
    // point, as the part up to it is the introduction.
    EXPECT_LT(player->currentProgress(), loopStart);

    // The introduction completes in a window: the loop follows, and the mark is set.
    m_clock->advance(20000);
    // Nothing moves the player while the clock is set by hand, so the frame is asked for here. It
    // finds the clock far past the end and completes the introduction; drain() then runs what
    // follows from that.
    player->updateAnimationFrame();
    drain();
    // Asked of the class and not of this view, so the mark is shared: a player built later goes
    // straight to the loop.
    EXPECT_TRUE(UpdaterEmptyView::introductionPlayed());
    EXPECT_TRUE(player->isAnimationPlaying());
    EXPECT_GE(player->currentProgress(), loopStart - 1e-9);

    // A switch of appearance rebuilds the player with the dark variant and goes to the loop.
    const QColor lightCircle = QColor(player->animation()->frame(100, QSize(240, 240)).pixel(110, 128));
    // This replaces the player, so the pointer taken above must not be used any more. The light
    // sample was read before it for that reason, and animationView() is asked again below.
    m_host->setPalette(darkPalette());
    drain();
    AnimationPlayerView *dark = m_state->updaterEmptyView()->animationView();
    ASSERT_NE(dark, nullptr);
    EXPECT_EQ(m_state->updaterEmptyView()->isDarkValue(), std::optional<bool>(true));
    // Frame 100 lies past the marker at 45, so inside the loop. Frame, size and pixel are the same
    // as for the light sample, which leaves the document as the only thing that can differ.
    const QColor darkCircle = QColor(dark->animation()->frame(100, QSize(240, 240)).pixel(110, 128));
    EXPECT_NE(lightCircle, darkCircle) << "the other document";
    EXPECT_GE(dark->currentProgress(), loopStart - 1e-9) << "no second introduction";
    m_host->setPalette(lightPalette());
    drain();
    EXPECT_EQ(m_state->updaterEmptyView()->isDarkValue(), std::optional<bool>(false));
}

TEST_F(UpdaterEmptyStateTest, TheLoopStartsAtTheMarkerOrAtItsFallback)
{
    // Writes a small Lottie document: one layer without shapes, running from frame 0 to 101. Both
    // variants have a marker at frame 25 and differ only in its name, so the marker must be found
    // by name and not by being the first.
    const auto document = [](bool marker) {
        QByteArray json = R"({"v":"5.5.2","fr":30,"ip":0,"op":101,"w":10,"h":10,"nm":"t","ddd":0,"assets":[],"layers":[)"
                          R"({"ddd":0,"ind":1,"ty":4,"nm":"l","sr":1,"ks":{"o":{"a":0,"k":100},"r":{"a":0,"k":0},"p":{"a":0,"k":[5,5,0]},)"
                          R"("a":{"a":0,"k":[0,0,0]},"s":{"a":0,"k":[100,100,100]}},"ao":0,"shapes":[],"ip":0,"op":101,"st":0,"bm":0}])";
        // The text above leaves the outer object open; either ending adds the markers and closes
        // it.
        json += marker ? R"(,"markers":[{"tm":25,"cm":"circles","dr":76}]})" : R"(,"markers":[{"tm":25,"cm":"other","dr":76}]})";
        return json;
    };
    struct Row
    {
        bool marker;
        double loopStart;
    };
    // With the marker, 25 is divided by the last frame, 101 - 1 = 100, which gives 0.25; dividing
    // by 101 would miss the tolerance. Without it the start is a fixed 0.35, whatever other
    // markers say.
    for (const Row row : {Row{true, 0.25}, Row{false, 0.35}}) {
        SCOPED_TRACE(row.marker);
        const QString path = m_root + (row.marker ? QStringLiteral("/with.json") : QStringLiteral("/without.json"));
        writeFile(path, document(row.marker));
        const auto animation = platform::LottieAnimation::loadedFrom(path);
        ASSERT_TRUE(animation);
        EXPECT_NEAR(UpdaterEmptyView::loopStart(*animation), row.loopStart, 1e-9);
    }
}

TEST_F(UpdaterEmptyStateTest, TheArrowContainerFollowsItsRegisteredView)
{
    QWidget window;
    window.resize(800, 600);
    auto *first = new QWidget(&window);
    first->setGeometry(0, 0, 800, 600);
    auto *second = new QWidget(&window);
    second->setGeometry(0, 0, 700, 500);
    auto *reference = new QWidget(first);
    reference->resize(200, 100);
    auto *button = new QPushButton(QStringLiteral("Update"), first);
    button->setGeometry(700, 500, 80, 30);
    window.show();

    UpdaterViewVerticalSelectedArrowContainerManager manager;
    manager.registerSuperView(first);
    // A container needs both a superview to lie in and a view to take its size from, and asking
    // too early gives null instead of a container without a size.
    EXPECT_EQ(manager.container(), nullptr) << "no reference view: no container";
    manager.setView(reference);
    animations::FlippedView *container = manager.container();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->parentWidget(), first);
    // The reference view is 200 by 100 and the container 200 by 200, so the width sets both sides.
    // It sits at x 800 - 200 = 600 and y 600 - 39 - 200 = 361.
    EXPECT_EQ(container->geometry(), QRect(600, 600 - 39 - 200, 200, 200));

    manager.registerSuperView(first);
    EXPECT_EQ(manager.container(), container) << "the same view again changes nothing";
    // The new superview is only remembered here. It comes into use further down, when a container
    // has to be made again.
    manager.registerSuperView(second);
    EXPECT_EQ(manager.container(), container) << "a container with a superview stays where it is";

    // The container lies over the button, yet a click there reaches the button.
    ASSERT_TRUE(container->geometry().contains(QPoint(710, 510)));
    // childAt() passes over widgets that are transparent to the mouse, so it finds the button,
    // although the container was made later and lies on top.
    EXPECT_EQ(window.childAt(QPoint(710, 510)), button) << "clicks pass through the container";

    // A container that lost its superview is dropped and made again in the registered one.
    const QPointer<animations::FlippedView> lost(container);
    // Leaves the container without an owner in the widget tree; the manager has to delete it on
    // the next call, which the guarded pointer below shows by turning null.
    container->setParent(nullptr);
    animations::FlippedView *rebuilt = manager.container();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_TRUE(lost.isNull());
    EXPECT_EQ(rebuilt->parentWidget(), second);
    // Now measured against the second view of 700 by 500, registered earlier: x is 700 - 200 = 500
    // and y is 500 - 39 - 200 = 261.
    EXPECT_EQ(rebuilt->geometry(), QRect(500, 500 - 39 - 200, 200, 200));
}

TEST_F(UpdaterEmptyStateTest, TheSceneKeepsItsPartsAcrossWindowsAndTakesItsPalette)
{
    makeManager({update({.name = QStringLiteral("One")})});
    scan();
    auto state = UpdaterEmptyViewController::make([this] { return m_manager; });
    // The scene takes the state's view in as its child, while the test keeps its own pointer to
    // the controller to look at both sides.
    m_scene = std::make_unique<UpdaterViewBase>(state);
    EXPECT_EQ(m_scene->sizeHint(), QSize(588, 592));
    animations::CommonTextContainerView *text = m_scene->textContainer();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->titleText(), QStringLiteral("Updates"));
    EXPECT_EQ(text->subtitleText(), QStringLiteral("Update your applications to keep them running\nsmoothly and avoid any issues"));
    EXPECT_EQ(state->view()->parentWidget(), m_scene.get());
    EXPECT_EQ(m_scene->config(), UpdaterViewBase::defaultConfig());

    // Moving between windows keeps the empty state and the text container; other subviews go.
    QWidget first, second;
    // Stands for any other child of the scene. It is made without being registered anywhere, so
    // the change of window must delete it while the two known parts survive; the guarded pointer
    // tells when it is gone.
    auto *extra = new QWidget(m_scene.get());
    const QPointer<QWidget> extraAlive(extra);
    m_scene->setParent(&first);
    first.show();
    drain();
    m_scene->setParent(&second);
    second.show();
    drain();
    EXPECT_EQ(state->view()->parentWidget(), m_scene.get());
    EXPECT_EQ(m_scene->textContainer(), text);
    // Gives a deletion that was put off another turn before the pointer is checked.
    drain();
    EXPECT_TRUE(extraAlive.isNull()) << "a plain subview is rebuilt by the base";

    // A new palette reaches the existing text container at once.
    animations::PaletteAnimationConfig palette = UpdaterViewBase::defaultConfig();
    // One colour is enough to make this palette differ from the default the text container already
    // has, so the comparison below cannot pass on the old one.
    palette.foregroundColor2 = QColor(Qt::red);
    m_scene->setConfig(palette);
    // Compared without drain(), since the palette must arrive within the setConfig call and in the
    // same container as before.
    EXPECT_EQ(text->config(), palette);

    // The factory's check-box pictures reach the empty state's check box.
    const QImage red = [] {
        QImage image(14, 14, QImage::Format_ARGB32);
        image.fill(Qt::red);
        return image;
    }();
    m_scene->setCheckboxImages({{0, red}, {1, red}, {-1, red}}, red);
    // value() gives an empty image for an unknown key, so a match with the red picture also proves
    // that the key arrived.
    EXPECT_EQ(state->checkBox()->images().value(1), red);
    // Takes the scene out of the second window before that local widget is destroyed. A parent
    // deletes its children, and m_scene would then delete the same object again in TearDown.
    m_scene->setParent(nullptr);
}

} // namespace
} // namespace purgo::test
