// The login-item switch popover: its two texts, the link only after switching off and where it
// leads, and the close 10 seconds after each showing.
#include "screens/extensions/LoginItemPopover.h"

#include "toolkit/ui-kit/style/ColorCatalog.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/cocoa/Appearance.h"
#include "toolkit/common-controls/TextViewContainer.h"
#include "foundation/base/SmallUtilities.h"
#include "foundation/base/TextAttributes.h"
#include "platform/Clock.h"

#include "tests/common/DarkPictureColors.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QScreen>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

namespace purgo {
namespace {

/// The link values of a styled text, in order.
QList<QUrl> linksOf(const AttributedString &text)
{
    QList<QUrl> links;
    for (qsizetype i = 0; i < text.string.size(); ++i) {
        // Asks for the link one UTF-16 unit at a time, so a link over many characters is met once
        // per character.
        const QVariant link = attributeAt(text, i, TextAttribute::link);
        // Compares only with the last link kept: characters linked A, A, B, A give A, B, A. Plain
        // text adds nothing, so two stretches of A parted only by plain text count as one.
        if (link.isValid() && (links.isEmpty() || links.back() != link.toUrl()))
            links.append(link.toUrl());
    }
    return links;
}

// Runs several passes, so that events posted while one pass is handled are delivered before the
// caller checks its result.
void processEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

class LoginItemPopoverTest : public ::testing::Test
{
protected:
    // The clock, the link opener and the appearance are shared by the whole process. Resetting
    // them here, which gtest does even after a failed ASSERT, keeps one test's settings out of the
    // next.
    void TearDown() override
    {
        platform::Clock::setDefaultClock(nullptr);
        LoginItemPopupVC::urlOpener() = m_opener;
        AppAppearance::setCurrent(std::nullopt);
    }
    // Copied when the fixture is constructed, before the test body can replace the opener, so
    // TearDown puts back what was there.
    std::function<bool(const QUrl &)> m_opener = LoginItemPopupVC::urlOpener();
};

TEST_F(LoginItemPopoverTest, TextsSayWhatTheSwitchDid)
{
    // The switch starts or stops the program and adds or removes its start with the session.
    LoginItemPopupVC enabled(QStringLiteral("LoginItemPopupVC"), true);
    static_cast<void>(enabled.view());
    const AttributedString on = enabled.textViewContainer()->text();
    EXPECT_EQ(on.string, QStringLiteral("The program is running and will launch automatically when the system is restarted."));
    EXPECT_TRUE(linksOf(on).isEmpty());

    LoginItemPopupVC disabled(QStringLiteral("LoginItemPopupVC"), false);
    static_cast<void>(disabled.view());
    const AttributedString off = disabled.textViewContainer()->text();
    EXPECT_EQ(off.string, QStringLiteral("The program is stopped and will not launch when the system is restarted."));
    EXPECT_TRUE(linksOf(off).isEmpty()) << "nothing is left to switch in the system's settings";
    EXPECT_FALSE(disabled.textViewContainer()->displaysLinkToolTips());
    EXPECT_FALSE(m_opener(QUrl(LoginItemPopupVC::loginItemsSettingsAddress))) << "the stand-in answers false";
}

TEST_F(LoginItemPopoverTest, EachPopoverClosesTenSecondsAfterItsOwnShowing)
{
    auto clock = std::make_shared<platform::ManualClock>();
    // Must come before the first showing, because the close is scheduled then. From here time
    // moves only through advance().
    platform::Clock::setDefaultClock(clock);
    QWidget host;
    host.resize(400, 300);
    host.show();

    // Held weakly so that the test itself does not keep the popover alive once the block below
    // ends.
    std::weak_ptr<LoginItemPopover> firstAlive;
    {
        const auto first = LoginItemPopover::showLoginItemPopover(&host, false, true, QRectF(300, 20, 34, 30));
        firstAlive = first;
        EXPECT_TRUE(first->isShown());
        EXPECT_EQ(first->behavior(), Popover::Behavior::transient);
        EXPECT_EQ(first->property("shouldHideAnchor"), QVariant(false));
        EXPECT_TRUE(first->content()->isItemWasEnabled());
    }
    EXPECT_FALSE(firstAlive.expired()) << "the scheduled close keeps the popover";

    clock->advance(4'000);
    // Shown at 4,000 ms, so its own close falls due at 14,000 ms while the first one's stays at
    // 10,000 ms.
    const auto second = LoginItemPopover::showLoginItemPopover(&host, true, false, QRectF(300, 90, 34, 30));
    second->close(); // closed by the user at once; the later close does nothing
    // Brings the clock to 9,999 ms, the last millisecond at which the first popover must still be
    // open.
    clock->advance(5'999);
    processEvents();
    // An ASSERT, because the next line dereferences the locked pointer.
    ASSERT_FALSE(firstAlive.expired());
    EXPECT_TRUE(firstAlive.lock()->isShown());

    clock->advance(1);
    processEvents();
    // Either outcome counts as closed: the object may be gone with its timer, or still exist but
    // be hidden.
    EXPECT_TRUE(firstAlive.expired() || !firstAlive.lock()->isShown()) << "closed 10 s after its own showing";

    std::weak_ptr<LoginItemPopover> secondAlive = second;
    // Reaches 14,000 ms, when the second popover's timer comes due although it was closed by hand.
    clock->advance(4'000);
    processEvents();
    EXPECT_FALSE(second->isShown());
    EXPECT_EQ(clock->pendingTimerCount(), 0);
}

TEST_F(LoginItemPopoverTest, ThePopoverOfARowsSwitchStaysOverTheListAndInsideTheScreen)
{
    // A window of a list in a scroll area and a pane beside it; the popover points at the
    // switch near the list's right edge, as the startup screen shows it.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    auto *scroll = new QScrollArea(&window);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setGeometry(0, 0, 360, 300);
    auto *list = new QWidget;
    // Three times the height of the scroll area, which leaves at least 600 pixels to scroll.
    list->resize(360, 900);
    scroll->setWidget(list);
    auto *pane = new QWidget(&window);
    pane->setGeometry(360, 0, 400, 300);
    window.resize(760, 300);

    struct Case {
        const char *where;
        QPoint windowAt;
        QRect anchor;
        bool fitsOverTheList;
    };
    // The switch spans x 292 to 326 in the 360 wide list. In the second case 617 less the scroll
    // of 600 is 17 again, so it appears at the same height as in the first. In the third the
    // window starts 150 pixels left of the screen, which puts the switch itself out of sight and
    // leaves about 210 pixels of the list.
    const Case cases[] = {
        {"the switch of a row", screen.topLeft() + QPoint(10, 10), QRect(360 - 68, 17, 34, 30), true},
        {"a row scrolled down", screen.topLeft() + QPoint(10, 10), QRect(360 - 68, 617, 34, 30), true},
        {"a list half off the screen", screen.topLeft() + QPoint(-150, 10), QRect(40, 17, 34, 30), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        window.move(c.windowAt);
        window.show();
        // Also scrolls back to the top for the third case, after the second has left the list at
        // 600.
        scroll->verticalScrollBar()->setValue(c.anchor.top() > 300 ? 600 : 0);
        processEvents();
        const auto popover = LoginItemPopover::showLoginItemPopover(list, false, true, QRectF(c.anchor));
        processEvents();
        const QRect shown(popover->pos(), popover->size());
        // Taken from the scroll area, not the list, whose 900 pixels reach beyond what is visible.
        const QRect listInSight = QRect(scroll->mapToGlobal(QPoint(0, 0)), scroll->size()) & screen;
        EXPECT_TRUE(screen.contains(shown)) << "off the screen";
        if (c.fitsOverTheList) {
            EXPECT_GE(shown.left(), listInSight.left()) << "left of the list";
            EXPECT_LE(shown.right(), listInSight.right()) << "over the pane beside the list";
        }
        // Mapping through the list accounts for the scroll. QRect's bottom is inclusive, so a
        // switch at 17 with height 30 ends at 46.
        EXPECT_GE(shown.top(), list->mapToGlobal(c.anchor.bottomLeft()).y()) << "below its switch";
        popover->close();
    }
}

TEST_F(LoginItemPopoverTest, BothContentsAreGrabbedInLightAndDark)
{
    const QString folder = test::binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    for (const bool dark : {false, true}) {
        // Appearance and catalog are set before the content is built, so colours picked during
        // construction already match the picture.
        AppAppearance::setCurrent(dark ? std::optional(Appearance::Dark) : std::nullopt);
        ColorCatalog::setShared(dark ? test::darkPictureCatalog() : nullptr); // palette colours for both
        for (const bool enabled : {true, false}) {
            LoginItemPopupVC content(QStringLiteral("LoginItemPopupVC"), enabled);
            QWidget *view = content.view();
            // No popover or layout sizes the view here, so it has to take its own preferred size
            // before the grab.
            view->adjustSize();
            const QImage image = view->grab().toImage();
            EXPECT_GT(image.height(), 30);
            // Gives four pictures, such as login-item-popover-enabled-light.png. A folder that
            // could not be made shows up here as a failed save.
            EXPECT_TRUE(image.save(folder + QStringLiteral("/login-item-popover-%1-%2.png")
                                                .arg(enabled ? QStringLiteral("enabled") : QStringLiteral("disabled"),
                                                     dark ? QStringLiteral("dark") : QStringLiteral("light"))));
        }
    }
    // TearDown does not reset the catalog, so it is done here; the EXPECT checks above do not
    // leave the test early.
    ColorCatalog::setShared(nullptr);
}

} // namespace
} // namespace purgo
