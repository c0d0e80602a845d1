// The helper window: where it opens under its status item, the one opening at the minimum size,
// its menu, which sheets keep it open, and the order of its two notifications.
#include "screens/extensions/LoginItemPopover.h"

#include "screens/helper/blocks/HelperControls.h"
#include "foundation/helper-texts/HelperLocalizable.h"
#include "screens/helper/ui/HelperWindow.h"
#include "screens/helper/ui/StatusItem.h"
#include "screens/helper/ui/tests/HelperUiTestSupport.h"
#include "toolkit/cocoa/SheetHost.h"
#include "toolkit/cocoa/Sheets.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "foundation/preferences/ApplicationSettings.h"

#include <QtCore/QEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QMenu>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

#include <QtGui/QKeyEvent>

#include <gtest/gtest.h>

namespace purgo::helper::test {
namespace {

/// A status item at a fixed place.
class PlacedStatusItem final : public StatusItem
{
public:
    // The anchor is fixed for the item's life, so a test knows exactly where the window has to
    // open. Images and tooltips are dropped.
    explicit PlacedStatusItem(QRect anchor) : m_anchor(anchor) {}
    QImage image() const override { return {}; }
    void setImage(const QImage &) override {}
    QString toolTip() const override { return {}; }
    void setToolTip(const QString &) override {}
    QRect anchorRect() const override { return m_anchor; }
    bool isHighlighted() const override { return m_highlighted; }
    // The one thing the item remembers: tests read it back to see that the window lights the item
    // on opening and clears it on closing.
    void setHighlighted(bool highlighted) override { m_highlighted = highlighted; }

private:
    QRect m_anchor;
    bool m_highlighted = false;
};

// Answers the window from plain fields: a test sets rescanning to choose what the menu sees, and
// reads rescans to count the requests that came through.
class FixedDelegate final : public HelperWCDelegate
{
public:
    void rescan() override { ++rescans; }
    bool isFullRescanning() const override { return rescanning; }
    int rescans = 0;
    bool rescanning = false;
};

// Checks the same placement in two coordinate systems: helperWindowPosition with y growing
// downwards as Qt has it, and helperWindowOrigin with y growing upwards. No window is made; only
// rectangles go in.
TEST(HelperWindowPlacement, UnderTheItemInsideTheScreenAndAboveABottomPanel)
{
    const QRect screen(0, 0, 1440, 900);
    const QSize window(390, 400);
    struct Row
    {
        const char *what;
        QRect anchor;
        QPoint expected;
    };
    // First row: the item's centre is 700 + 12 = 712, less half of 390 gives x = 517, and y is 24
    // + 4 = 28. At the right edge centring would give 1430 - 195 = 1235 and end at 1625, past
    // 1440, so x becomes 1040. At the left edge x stays at -185: only the right side is held in.
    // Over the bottom panel y is 870 - 4 - 400 = 466.
    const Row rows[] = {
        {"in the middle: centred, 4 points below", QRect(700, 0, 24, 24), QPoint(712 - 195, 28)},
        {"at the right edge: 10 points inside", QRect(1420, 0, 20, 24), QPoint(1440 - 10 - 390, 28)},
        {"at the left edge: not moved", QRect(0, 0, 20, 24), QPoint(10 - 195, 28)},
        {"over a bottom panel: its bottom 4 points above", QRect(700, 870, 24, 30), QPoint(712 - 195, 870 - 4 - 400)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(helperWindowPosition(row.anchor, window, screen), row.expected);
    }
    // The rule itself, bottom up, as the menu bar sees it: the screen's top is its largest y.
    EXPECT_EQ(helperWindowOrigin(QRectF(700, 876, 24, 24), QSizeF(window), QRectF(screen)), QPointF(712 - 195, 876 - 4 - 400));
    // The item of the right-edge row, turned over: 900 - 24 = 876. With no screen given x stays at
    // the centred 1235 instead of being pulled back to 1040.
    EXPECT_EQ(helperWindowOrigin(QRectF(1420, 876, 20, 24), QSizeF(window), std::nullopt).x(), 1430 - 195)
        << "without a screen nothing keeps it inside";
}

// The bare rule for each sheet kind; TheNotFoundAlertKeepsTheWindowOpenTheLoginItemPopoverDoesNot
// tries it with real sheets on a real window.
TEST(HelperWindowSheets, OnlyTheLoginItemPopupLetsTheWindowClose)
{
    EXPECT_TRUE(windowMayClose(TopSheetKind::none));
    EXPECT_TRUE(windowMayClose(TopSheetKind::loginItemPopup));
    EXPECT_FALSE(windowMayClose(TopSheetKind::other));
}

// Runs a real presenter and window with a placed item and a counting delegate. Two observers write
// down each opening and closing as text, with the window's visibility at that moment, so comparing
// m_events checks the number of notifications, their order and their timing together.
class HelperWindowTest : public UiFixture
{
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The quit callback only counts, so a test can trigger the quit item without ending the
        // test process.
        m_presenter = std::make_unique<HelperPresenterImpl>(HelperWC::Environment{[this] { ++m_quits; }});
        m_wc = m_presenter->helperWC();
        m_wc->setDelegate(m_delegate);
        const QScreen *screen = QGuiApplication::primaryScreen();
        // The item sits at y = 0 with its left edge at the middle of the screen, far from both
        // sides, so the centred position applies unless a test uses another item.
        m_item = std::make_unique<PlacedStatusItem>(QRect(screen->geometry().center().x(), 0, 22, 22));
        // Visibility is read while the notification is being delivered, not afterwards:
        // "opened:visible" says the window was already up when the observer heard of it.
        m_tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(
            HelperNotificationsNames::windowWasOpened, {}, [this](const platform::Notification &) {
                m_events << QStringLiteral("opened:%1").arg(m_wc->window()->isVisible() ? "visible" : "hidden");
            }));
        // Here "closed:visible" is the expected text: the notification comes while the window
        // still shows, so observers can still read its state.
        m_tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(
            HelperNotificationsNames::windowWasClosed, {}, [this](const platform::Notification &) {
                m_events << QStringLiteral("closed:%1").arg(m_wc->window()->isVisible() ? "visible" : "hidden");
            }));
    }
    void TearDown() override
    {
        // The observers read m_wc, which belongs to the presenter, so they go before the presenter
        // does.
        m_tokens.clear();
        m_presenter.reset();
        UiFixture::TearDown();
    }

    std::unique_ptr<HelperPresenterImpl> m_presenter;
    // Not owned: it comes from m_presenter and is valid from SetUp until the presenter is reset.
    HelperWC *m_wc = nullptr;
    // Kept by the fixture as well, so a test can change its flag after handing it over, or take it
    // from the window and give it back.
    std::shared_ptr<FixedDelegate> m_delegate = std::make_shared<FixedDelegate>();
    std::unique_ptr<PlacedStatusItem> m_item;
    std::vector<platform::ObserverToken> m_tokens;
    QStringList m_events;
    int m_quits = 0;
};

// One item drives both directions: the first toggle opens, the next closes. The events are
// compared as a whole list, so a notification posted twice would fail as well as a missing one.
TEST_F(HelperWindowTest, ToggleOpensUnderTheItemAndClosesWithTheNotificationsInOrder)
{
    m_wc->toggle(m_item.get());
    settle();
    ASSERT_TRUE(m_wc->window()->isVisible());
    EXPECT_EQ(m_events, QStringList{QStringLiteral("opened:visible")});
    EXPECT_TRUE(m_item->isHighlighted());
    const QRect frame = m_wc->window()->frameGeometry();
    // QRect::bottom() is top + height - 1, so the + 1 gives the first row below the item and 4 is
    // the gap. For the item at y = 0 with height 22 that is 21 + 1 + 4 = 26.
    EXPECT_EQ(frame.top(), m_item->anchorRect().bottom() + 1 + 4);
    // QRect::center() rounds to whole pixels, so two rectangles centred on each other may differ
    // by one.
    EXPECT_LE(std::abs(frame.center().x() - m_item->anchorRect().center().x()), 1);
    grab(m_wc->window(), QStringLiteral("window-empty-open"));

    m_wc->toggle(m_item.get());
    settle();
    EXPECT_FALSE(m_wc->window()->isVisible());
    EXPECT_EQ(m_events, (QStringList{QStringLiteral("opened:visible"), QStringLiteral("closed:visible")}))
        << "closed is posted before the window goes";
    EXPECT_FALSE(m_item->isHighlighted());

    // Losing the active state closes it too, announced the same way.
    m_events.clear();
    // Starts from an empty list after the clear, so the events of this round are compared on their
    // own.
    m_wc->toggle(m_item.get());
    settle();
    QWidget other;
    other.show();
    other.activateWindow();
    // The event is also sent by hand, so that the closing does not depend on the platform
    // delivering one when the other window is activated.
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(m_wc->window(), &deactivate);
    settle();
    // Where the window is still the active one, the conditions of this part were never met, so the
    // rest is skipped and not counted as a failure.
    if (m_wc->window()->isActiveWindow())
        GTEST_SKIP() << "this platform keeps the window active";
    EXPECT_FALSE(m_wc->window()->isVisible());
    EXPECT_EQ(m_events, (QStringList{QStringLiteral("opened:visible"), QStringLiteral("closed:visible")}));
}

TEST_F(HelperWindowTest, EscapeClosesTheWindowAsTheItemDoes)
{
    m_wc->toggle(m_item.get());
    settle();
    ASSERT_TRUE(m_wc->window()->isVisible());
    // Typed wherever the keyboard is inside it: a block's control passes the key on.
    QWidget *target = m_wc->window()->focusWidget() ? m_wc->window()->focusWidget() : m_wc->window();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Delivered at once through QApplication, which offers a key event that a widget does not
    // accept to its parents in turn. So it can start at the focused control and still reach the
    // window.
    QCoreApplication::sendEvent(target, &escape);
    settle();
    EXPECT_FALSE(m_wc->window()->isVisible());
    // The same two events as closing by the item: Escape posts the closing once, and before the
    // window is hidden.
    EXPECT_EQ(m_events, (QStringList{QStringLiteral("opened:visible"), QStringLiteral("closed:visible")}));
    EXPECT_FALSE(m_item->isHighlighted());
}

// Three openings in a row: with the reset flag, without it, and with a saved frame. They share one
// window and the same stored settings, so their order matters.
TEST_F(HelperWindowTest, TheResetFlagGivesOneOpeningAtTheMinimumSize)
{
    // A saved frame of a wider window, and the main application's request.
    platform::UserDefaults::standard()->set(HelperWC::frameDefaultsKey, QStringLiteral("10 20 450 600"));
    // The flag works once: the next opening uses it up, and the checks below find it cleared and
    // the saved frame removed.
    HelperSettings::setHelperIsNeedResetWindowSize(true);
    m_wc->showWindowUnder(m_item.get(), {});
    // The stored frame has width 450, yet the minimum is used, so the flag wins over the saved
    // frame.
    EXPECT_EQ(m_wc->mainContainer()->width(), HelperWC::minimumWidth);
    EXPECT_FALSE(HelperSettings::helperIsNeedResetWindowSize());
    EXPECT_FALSE(platform::UserDefaults::standard()->contains(HelperWC::frameDefaultsKey));
    EXPECT_TRUE(m_wc->frameAutosaveName().isEmpty());
    // Moving a window is what would write its frame if an autosave name were set; with the name
    // empty the key must stay absent.
    m_wc->window()->move(m_wc->window()->pos() + QPoint(5, 5));
    EXPECT_FALSE(platform::UserDefaults::standard()->contains(HelperWC::frameDefaultsKey)) << "not saved at this opening";
    m_wc->window()->close();

    // The next opening keeps its frame under the autosave name.
    m_wc->showWindowUnder(m_item.get(), {});
    // With the flag gone the name is back, and the frame is stored by the opening itself, with no
    // move or resize needed.
    EXPECT_EQ(m_wc->frameAutosaveName(), QStringLiteral("HelperWCAutosave"));
    EXPECT_TRUE(platform::UserDefaults::standard()->contains(HelperWC::frameDefaultsKey));
    m_wc->window()->close();

    // A saved width comes back.
    platform::UserDefaults::standard()->set(HelperWC::frameDefaultsKey, QStringLiteral("10 20 450 600"));
    m_wc->showWindowUnder(m_item.get(), {});
    // The third of the four numbers, 450, is the width. The position is not checked.
    EXPECT_EQ(m_wc->mainContainer()->width(), 450);
}

// Follows the width up and down again while the window stays open. The block's own minimum is the
// only thing changed, so the window has to react to the layout by itself.
TEST_F(HelperWindowTest, TheWindowIsAsWideAsItsBlocksNeed)
{
    // At the minimum width a block that needs more (its description beside its action button)
    // widens the window, also when it asks later; the chosen width comes back once it needs less.
    HelperSettings::setHelperIsNeedResetWindowSize(true);
    // The reset flag gives a known starting width, whatever frame was saved before.
    m_wc->showWindowUnder(m_item.get(), {});
    ASSERT_EQ(m_wc->mainContainer()->width(), HelperWC::minimumWidth);
    auto *block = new QWidget;
    block->setFixedHeight(40);
    m_wc->addBlockView(block, HelperFeature::update);
    settle();
    EXPECT_EQ(m_wc->mainContainer()->width(), HelperWC::minimumWidth);
    // Raised when the block is already in the window. The checks use "at least", as the container
    // may need more than the block itself.
    block->setMinimumWidth(HelperWC::minimumWidth + 40);
    settle();
    EXPECT_GE(m_wc->mainContainer()->width(), HelperWC::minimumWidth + 40);
    EXPECT_GE(block->width(), HelperWC::minimumWidth + 40) << "the block has its width";
    // Exactly the minimum is expected again: the extra width was lent to the block and must not
    // become the chosen width.
    block->setMinimumWidth(0);
    settle();
    EXPECT_EQ(m_wc->mainContainer()->width(), HelperWC::minimumWidth);
    m_wc->window()->close();
}

TEST_F(HelperWindowTest, AWindowThatGrowsWhileShownStaysInsideTheScreen)
{
    // The status item at the screen's right edge, as a menu bar has it; the window opens at
    // the minimum width, then a block asks for more room.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The item's centre lies about 20 pixels from the right edge, far less than half the window's
    // width, so centring alone would run off the screen and the window must be pulled in at the
    // opening already.
    PlacedStatusItem atTheEdge(QRect(screen.right() - 30, screen.top(), 22, 22));
    HelperSettings::setHelperIsNeedResetWindowSize(true);
    m_wc->showWindowUnder(&atTheEdge, {});
    settle();
    // Used before and after the growth with the same limits. The top is checked too: making room
    // sideways must not lift the window off its item or drop it lower.
    const auto inside = [&](const char *when) {
        const QRect frame = m_wc->window()->frameGeometry();
        EXPECT_LE(frame.right(), screen.right()) << when << ": the window runs " << frame.right() - screen.right()
                                                 << " px past the screen's right edge";
        EXPECT_GE(frame.left(), screen.left()) << when;
        EXPECT_EQ(frame.top(), atTheEdge.anchorRect().bottom() + 1 + 4) << when << ": still under the item";
    };
    inside("at the opening");
    auto *block = new QWidget;
    block->setFixedHeight(40);
    m_wc->addBlockView(block, HelperFeature::update);
    // Asked for after the window was placed, so the position found at the opening no longer fits:
    // the 60 extra pixels have to be taken on the left.
    block->setMinimumWidth(HelperWC::minimumWidth + 60);
    settle();
    ASSERT_GE(m_wc->mainContainer()->width(), HelperWC::minimumWidth + 60);
    inside("after it grew");
    // The gear menu opens on the screen, under its button.
    m_wc->settingsButtonPressed();
    settle();
    QMenu *menu = m_wc->window()->findChild<QMenu *>();
    // The null check comes first in the same condition, and ASSERT stops here because the lines
    // below use the menu.
    ASSERT_TRUE(menu && menu->isVisible());
    EXPECT_TRUE(screen.contains(menu->geometry())) << "the menu at " << menu->geometry().x() << "," << menu->geometry().y();
    menu->close();
    m_wc->window()->close();
}

// Walks through the menu's states in order. The items are brought up to date by validateMenu, so
// it is called again after the delegate or the settings change. The later steps rely on the state
// left by the earlier ones.
TEST_F(HelperWindowTest, TheMenuItems)
{
    m_wc->validateMenu();
    // As the menu shows it: an "&" of the name is no mnemonic mark.
    EXPECT_EQ(m_wc->openPGMenuItem()->iconText(), QStringLiteral("Open Purgo & Rudivavevor"));
    EXPECT_EQ(m_wc->mainActionBtn()->title(), QStringLiteral("Open Rudivavevor"));
    EXPECT_EQ(m_wc->rescanMenuItem()->text(), QStringLiteral("Rescan"));
    EXPECT_TRUE(m_wc->rescanMenuItem()->isEnabled());
    m_delegate->rescanning = true;
    m_wc->validateMenu();
    // text() is compared, not iconText(): Qt leaves the dots out of an icon text it derives from
    // the text.
    EXPECT_EQ(m_wc->rescanMenuItem()->text(), QStringLiteral("Scanning..."));
    EXPECT_FALSE(m_wc->rescanMenuItem()->isEnabled());
    // With no delegate there is nobody to take a rescan, so the item is refused whatever the last
    // scanning state was.
    m_wc->setDelegate({});
    EXPECT_FALSE(m_wc->validateMenuItem(m_wc->rescanMenuItem())) << "without a delegate";

    // The version of the built helper: "Purgo Helper v. <short> (<build>)", never enabled.
    const auto version = PromoManager::versionText();
    // The text is optional and is dereferenced below, so its absence ends the test here.
    ASSERT_TRUE(version);
    EXPECT_TRUE(version->startsWith(QStringLiteral("v. ")));
    EXPECT_EQ(m_wc->versionMenuItem()->text(), QStringLiteral("Purgo Helper ") + *version);
    // For an action this is its own visible flag, not whether a menu is open on the screen.
    EXPECT_TRUE(m_wc->versionMenuItem()->isVisible());
    EXPECT_FALSE(m_wc->versionMenuItem()->isEnabled());

    // The switches follow the settings; the test-mode item shows only in test mode.
    EXPECT_FALSE(m_wc->testModeMenuItem()->isVisible());
    // The two handlers are called directly, as a click would do. Each flips one setting: the
    // updates badge goes off and test mode goes on, while the badge for startup items, not touched
    // here, must stay on.
    m_wc->onShowNewUpdatesBadgePressed();
    m_wc->onTestModeBtnStateChanged();
    m_wc->validateMenu();
    EXPECT_FALSE(m_wc->showNewUpdatesBadgeMenuItem()->isChecked());
    EXPECT_TRUE(m_wc->showNewStartupItemsBadgeMenuItem()->isChecked());
    EXPECT_TRUE(m_wc->testModeMenuItem()->isVisible());
    EXPECT_TRUE(HelperSettings::shared().workInTestMode());
    EXPECT_FALSE(HelperSettings::shared().allowShowNewUpdatesBadge());

    // The delegate returns and stops reporting a scan before the item is validated again, so the
    // trigger below finds someone to count it.
    m_wc->setDelegate(m_delegate);
    m_delegate->rescanning = false;
    m_wc->validateMenu();
    m_wc->rescanMenuItem()->trigger();
    EXPECT_EQ(m_delegate->rescans, 1);
    m_wc->quitMenuItem()->trigger();
    EXPECT_EQ(m_quits, 1);
}

// The item is shown only when the bundle has both versions as text; a number such as 345 counts as
// missing. Hidden or shown, it can't be chosen.
TEST_F(HelperWindowTest, TheVersionItemByTheBundlesVersions)
{
    struct Row
    {
        const char *what;
        QVariantMap info;
        std::optional<QString> item;
    };
    const Row rows[] = {
        {"both versions", {{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.2")}, {QStringLiteral("CFBundleVersion"), QStringLiteral("345")}},
         QStringLiteral("Purgo Helper v. 1.2 (345)")},
        {"no build", {{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.2")}}, std::nullopt},
        {"a build that is no text", {{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.2")}, {QStringLiteral("CFBundleVersion"), 345}},
         std::nullopt},
    };
    int made = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Set before the presenter is made, because the item is checked right after that, without
        // a call to validateMenu. The counter gives each row a bundle of its own: Version1.app,
        // Version2.app and so on.
        platform::Bundle::setMainBundlePath(makeBundle(m_root + QStringLiteral("/Version%1.app").arg(++made), row.info));
        HelperPresenterImpl presenter;
        QAction *item = presenter.helperWC()->versionMenuItem();
        EXPECT_EQ(item->isVisible(), row.item.has_value());
        if (row.item)
            EXPECT_EQ(item->text(), *row.item);
        EXPECT_FALSE(presenter.helperWC()->validateMenuItem(item)) << "never enabled";
    }
}

// Puts two kinds of sheet on the same open window and asks it to close under each. The alert has
// to be gone before the popover is shown, or it would still hold the window.
TEST_F(HelperWindowTest, TheNotFoundAlertKeepsTheWindowOpenTheLoginItemPopoverDoesNot)
{
    m_wc->toggle(m_item.get());
    settle();
    EXPECT_EQ(topSheetKind(m_wc->window()), TopSheetKind::none);

    // The not-found alert as a sheet: closing is refused.
    m_desktop->launchSucceeds = false;
    // The launch is set to fail, and this failure is what brings up the not-found alert on the
    // window.
    m_wc->openPGMenuItemPressed();
    settle();
    EXPECT_EQ(topSheetKind(m_wc->window()), TopSheetKind::other);
    // Closing is asked for and turned down without an error, so the only sign is that the window
    // is still visible.
    m_wc->window()->closeWindow();
    EXPECT_TRUE(m_wc->window()->isVisible());
    grab(m_wc->window(), QStringLiteral("window-not-found-alert"));
    QWidget *sheet = tq_topSheet(m_wc->window());
    ASSERT_NE(sheet, nullptr);
    auto buttons = sheet->findChildren<QPushButton *>();
    ASSERT_FALSE(buttons.isEmpty());
    // Found by its label, so the test does not depend on the order of the buttons in the sheet.
    const auto cancel = std::find_if(buttons.begin(), buttons.end(), [](QPushButton *b) { return b->text() == QStringLiteral("Cancel"); });
    ASSERT_NE(cancel, buttons.end());
    (*cancel)->click();
    advance(200); // a hosted sheet ends a tenth of a second after its stage left
    EXPECT_EQ(topSheetKind(m_wc->window()), TopSheetKind::none);
    EXPECT_TRUE(m_desktop->openedURLs.isEmpty()) << "Cancel opens nothing";

    // The login-item popover does not hold it.
    const auto popover = LoginItemPopover::showLoginItemPopover(m_wc->window(), false, true, QRectF(10, 10, 14, 30));
    settle();
    // Only "other" is excluded: both remaining kinds, none and loginItemPopup, let the window
    // close.
    EXPECT_NE(topSheetKind(m_wc->window()), TopSheetKind::other);
    m_wc->window()->closeWindow();
    EXPECT_FALSE(m_wc->window()->isVisible());
}

} // namespace
} // namespace purgo::helper::test
