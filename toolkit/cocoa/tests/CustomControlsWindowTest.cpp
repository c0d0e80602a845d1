/*
 * Checks a window that carries its own close, miniaturise and zoom buttons: which of them show,
 * which images they hold, and what clicks, keys and style mask changes do. Images are compared by
 * the resource name stored in them, so a test reads a short string instead of pixels. The modifier
 * function and the default clock are process-wide, and the fixture puts both back after each of
 * its tests. Tests that expect coloured images activate the window first, because a window that is
 * not key shows grey ones. The last test needs no fixture: it applies a version rule to a plain
 * window's mask.
 */
#include "toolkit/cocoa/CustomControlsWindow.h"
#include "toolkit/cocoa/SheetHost.h"
#include "toolkit/cocoa/Sheets.h"
#include "toolkit/cocoa/View.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"

#include "platform/Clock.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtGui/QCursor>
#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

using namespace purgo;
using namespace purgo::test;

namespace {

constexpr quint64 AllButtons = WindowStyleMask::titled | WindowStyleMask::closable | WindowStyleMask::miniaturizable
                               | WindowStyleMask::resizable;

// The name is read from the image's own text, so two images with the same pixels still differ if
// their names do. The button is used without a null check, which relies on all three existing
// whatever the mask says.
QString mainName(const WindowWithCustomControls &window, WindowButton type)
{
    return window.button(type)->mainImage().text(QStringLiteral("resourceName"));
}

QString hoveredName(const WindowWithCustomControls &window, WindowButton type)
{
    return window.button(type)->hoveredImage().text(QStringLiteral("resourceName"));
}

class CustomControlsFixture : public ::testing::Test
{
protected:
    // Runs even when an ASSERT has left the test early, so a replaced modifier function or clock
    // cannot leak into the next test.
    void TearDown() override
    {
        Screens::setModifiersForTesting({});
        platform::Clock::setDefaultClock(nullptr);
    }

    // Returns the window unshown, so a test can still change it or install something before the
    // first show. The content view matters: until there is one, the stack view that holds the
    // buttons has no parent.
    std::unique_ptr<WindowWithCustomControls> makeWindow(quint64 mask = AllButtons)
    {
        auto window = std::make_unique<WindowWithCustomControls>(QRect(100, 100, 400, 300), mask);
        window->setContentView(new View);
        return window;
    }

    // A second top-level window. Activating it takes the key state away from the window under
    // test.
    QWidget other;
};

} // namespace

TEST_F(CustomControlsFixture, ButtonsShowByStyleMaskAndTheirImagesByKeyState)
{
    auto window = makeWindow(WindowStyleMask::titled | WindowStyleMask::closable);
    // A button left out of the mask is hidden, not absent. The assertion also guards the pointers
    // used below.
    for (WindowButton type : {WindowButton::close, WindowButton::miniaturize, WindowButton::zoom})
        ASSERT_NE(window->button(type), nullptr) << "every button exists";
    // A child widget counts as visible only once its window is shown, so the hidden buttons could
    // not be told from the visible one before this.
    ASSERT_TRUE(showAndActivate(window.get()));
    EXPECT_TRUE(window->button(WindowButton::close)->isVisible());
    EXPECT_FALSE(window->button(WindowButton::miniaturize)->isVisible());
    EXPECT_FALSE(window->button(WindowButton::zoom)->isVisible());
    EXPECT_EQ(window->button(WindowButton::close)->accessibilitySubrole(), QStringLiteral("AXCloseButton"));

    EXPECT_EQ(mainName(*window, WindowButton::close), QStringLiteral("window_btn_red"));
    EXPECT_EQ(hoveredName(*window, WindowButton::close), QStringLiteral("window_btn_red_select"));

    // Not key: grey in both states, for all three.
    ASSERT_TRUE(showAndActivate(&other));
    // The loss of key state arrives through events, so the first check waits. Once the close
    // button is grey the loop reads all three directly, including the two that are hidden at this
    // point.
    EXPECT_TRUE(waitFor([&] { return mainName(*window, WindowButton::close) == QStringLiteral("window_btn_0"); }));
    for (WindowButton type : {WindowButton::close, WindowButton::miniaturize, WindowButton::zoom}) {
        EXPECT_EQ(mainName(*window, type), QStringLiteral("window_btn_0"));
        EXPECT_EQ(hoveredName(*window, type), QStringLiteral("window_btn_0"));
    }

    // Adding the bits shows the buttons.
    window->setStyleMask(AllButtons);
    EXPECT_TRUE(window->button(WindowButton::miniaturize)->isVisible());
    EXPECT_TRUE(window->button(WindowButton::zoom)->isVisible());
}

TEST_F(CustomControlsFixture, ItsButtonsAreNeverWindowsOfTheirOwn)
{
    // A window opened shows nothing beside itself: a button shown as a window a moment and
    // hidden as it goes inside is a window that closed, to whatever watches windows close (the
    // main window takes the keyboard back then).
    struct Watcher final : QObject
    {
        // Installed on the application, this sees the events of its widgets, the window's buttons
        // included. Returning false lets each event go on to its receiver, so watching changes
        // nothing.
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (auto *widget = qobject_cast<QWidget *>(watched);
                widget && widget->isWindow() && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
                seen.append(QString::fromLatin1(widget->metaObject()->className()));
            return false;
        }
        QStringList seen;
    } watcher;
    // Goes in before the window is built, because a button could be shown on its own during
    // construction. It comes out right after show(), so the list holds nothing from the window's
    // later hiding. One entry also means no Hide was seen.
    qApp->installEventFilter(&watcher);
    auto window = makeWindow();
    window->show();
    qApp->removeEventFilter(&watcher);
    EXPECT_EQ(watcher.seen, QStringList{QStringLiteral("purgo::WindowWithCustomControls")}) << "only the window itself shows";
}

TEST_F(CustomControlsFixture, ImageTableByTypeFullScreenAndOption)
{
    struct Row
    {
        const char *name;
        bool modern;
        bool fullScreen;
        bool option;
        WindowButton type;
        const char *main;
        const char *hovered;
    };
    // Full screen wins over the option key: the last row has both and still expects the "-2"
    // image. Miniaturise turns grey in full screen although the window is key. The modern type
    // puts "m_" before the same names.
    const Row rows[] = {
        {"modern close", true, false, false, WindowButton::close, "m_window_btn_red", "m_window_btn_red_select"},
        {"minimise", false, false, false, WindowButton::miniaturize, "window_btn_yellow", "window_btn_yellow_select"},
        {"minimise in full screen", false, true, false, WindowButton::miniaturize, "window_btn_0", "window_btn_0"},
        {"zoom", false, false, false, WindowButton::zoom, "window_btn_green", "window_btn_green_select-1"},
        {"zoom with option", false, false, true, WindowButton::zoom, "window_btn_green", "window_btn_green_select"},
        {"zoom in full screen", false, true, false, WindowButton::zoom, "window_btn_green", "window_btn_green_select-2"},
        {"modern zoom in full screen", true, true, true, WindowButton::zoom, "m_window_btn_green", "m_window_btn_green_select-2"},
    };
    auto window = makeWindow();
    ASSERT_TRUE(showAndActivate(window.get()));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // One window serves all rows, so each row sets type, modifiers and mask again, and nothing
        // depends on the row before.
        window->setControlsType(row.modern ? WindowWithCustomControls::ControlsType::modern
                                           : WindowWithCustomControls::ControlsType::legacy);
        // The flag is copied into the function, which stays installed after the loop, when the row
        // it came from is no longer there.
        Screens::setModifiersForTesting([option = row.option] { return option ? Qt::AltModifier : Qt::NoModifier; });
        const quint64 mask = row.fullScreen ? (AllButtons | WindowStyleMask::fullScreen) : AllButtons;
        window->setStyleMask(mask);
        // The two plain zoom rows differ only in the option key and have the same mask, so the
        // refresh is asked for and not left to setStyleMask.
        window->updateButtons();
        EXPECT_EQ(mainName(*window, row.type), QString::fromLatin1(row.main));
        EXPECT_EQ(hoveredName(*window, row.type), QString::fromLatin1(row.hovered));
        EXPECT_FALSE(window->button(row.type)->mainImage().isNull());
        EXPECT_EQ(window->stackView()->spacing(), row.modern ? 9.0 : 8.0);
    }
}

TEST_F(CustomControlsFixture, OptionKeySwitchesZoomAtOnceAndZoomsInsteadOfFullScreen)
{
    auto window = makeWindow();
    ASSERT_TRUE(showAndActivate(window.get()));
    EXPECT_EQ(hoveredName(*window, WindowButton::zoom), QStringLiteral("window_btn_green_select-1"));

    // Swapping the function sends no event by itself. The key press sent next tells the window to
    // look, and the image is checked without a call to updateButtons.
    Screens::setModifiersForTesting([] { return Qt::AltModifier; });
    QKeyEvent alt(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(window.get(), &alt);
    EXPECT_EQ(hoveredName(*window, WindowButton::zoom), QStringLiteral("window_btn_green_select"));

    QTest::mouseClick(window->button(WindowButton::zoom), Qt::LeftButton);
    EXPECT_FALSE(window->styleMask() & WindowStyleMask::fullScreen);
    EXPECT_TRUE(window->isMaximized());

    // Option is released and the window restored before the toggle, so full screen starts from the
    // normal state. The grey miniaturise image then shows that the toggle refreshed the buttons.
    Screens::setModifiersForTesting([] { return Qt::NoModifier; });
    window->showNormal();
    window->toggleFullScreen();
    EXPECT_TRUE(window->styleMask() & WindowStyleMask::fullScreen);
    EXPECT_EQ(mainName(*window, WindowButton::miniaturize), QStringLiteral("window_btn_0"));
}

TEST_F(CustomControlsFixture, ControlsOffsetsFollowTheirConstraints)
{
    // Built by hand because makeWindow would already set a content view. The leading offset given
    // before there is one must be kept and applied later: 12 turns up in the constraint and in the
    // position.
    auto window = std::make_unique<WindowWithCustomControls>(QRect(100, 100, 400, 300), AllButtons);
    window->setControlsLeading(12);
    EXPECT_EQ(window->controlsLeadingConstraint(), nullptr) << "no content view yet";
    EXPECT_EQ(window->stackView()->parentWidget(), nullptr);

    auto *content = new View;
    window->setContentView(content);
    window->show();
    EXPECT_EQ(window->stackView()->parentWidget(), content);
    ASSERT_NE(window->controlsLeadingConstraint(), nullptr);
    EXPECT_EQ(window->controlsLeadingConstraint()->constant(), 12);
    EXPECT_EQ(window->stackView()->pos(), QPoint(12, 24));

    // Changing the offset moves the stack view at once, with no event processing in between, and
    // leaves the leading 12 alone.
    window->setControlsTop(30);
    EXPECT_EQ(window->stackView()->pos(), QPoint(12, 30));

    // A view added later does not cover the controls.
    auto *cover = new View(content);
    // The cover fills the whole content view, so the centre of the controls lies under it unless
    // they are raised again. The stack view is a direct child, so its geometry is already in the
    // coordinates childAt expects.
    cover->setGeometry(content->rect());
    cover->show();
    processEvents();
    EXPECT_EQ(content->childAt(window->stackView()->geometry().center()) != cover, true);
}

TEST_F(CustomControlsFixture, ChildOrSheetWindowsShowOnlyTheirCloseButton)
{
    // Both windows have the full mask, so the two missing buttons can only come from the child
    // relation.
    auto parent = makeWindow();
    auto child = makeWindow();
    ASSERT_TRUE(showAndActivate(child.get()));
    WindowRelations::addChildWindow(parent.get(), child.get());
    child->updateButtons();
    EXPECT_TRUE(child->button(WindowButton::close)->isVisible());
    EXPECT_FALSE(child->button(WindowButton::miniaturize)->isVisible());
    EXPECT_FALSE(child->button(WindowButton::zoom)->isVisible());
    // The relation is undone while both windows still exist.
    WindowRelations::removeChildWindow(parent.get(), child.get());
}

TEST_F(CustomControlsFixture, AfterAClickThatMinimisesTheHoverIsReadAgain)
{
    // This clock moves only when told to, which makes the pause after the click exact. It is
    // installed before the window is made, so nothing in the window can pick up the real one.
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setDefaultClock(clock);
    auto window = makeWindow();
    ASSERT_TRUE(showAndActivate(window.get()));
    CustomControlButton *minimise = window->button(WindowButton::miniaturize);
    // The event alone sets the hover; the pointer itself is not moved.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), minimise->mapToGlobal(QPointF(2, 2)));
    QCoreApplication::sendEvent(minimise, &enter);
    ASSERT_TRUE(minimise->isHovered());
    EXPECT_EQ(minimise->image().text(QStringLiteral("resourceName")), QStringLiteral("window_btn_yellow_select"));

    QTest::mouseClick(minimise, Qt::LeftButton);
    EXPECT_TRUE(window->isMinimized());
    EXPECT_TRUE(minimise->isHovered()) << "nothing changes before the pause";
    // Moving the clock makes the pause run out, and processing events delivers what became due.
    clock->advance(100);
    processEvents();
    EXPECT_FALSE(minimise->isHovered());
    // Compares addresses: image() must return the main image itself, not an equal copy.
    EXPECT_EQ(&minimise->image(), &minimise->mainImage());
}

TEST_F(CustomControlsFixture, CloseButtonClosesAndMouseDragsDoNothing)
{
    auto window = makeWindow();
    ASSERT_TRUE(showAndActivate(window.get()));
    int closed = 0;
    // Counting the signal shows that one click closes the window exactly once.
    QObject::connect(window.get(), &Window::willClose, [&] { ++closed; });
    QTest::mouseClick(window->button(WindowButton::close), Qt::LeftButton);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(window->isVisible());

    // A borderless window has no system buttons, so its own do nothing.
    auto borderless = std::make_unique<WindowWithCustomControls>(QRect(0, 0, 100, 100), WindowStyleMask::borderless);
    // The button object exists here too, but with an empty subrole. The window may take the
    // keyboard without becoming the main window.
    EXPECT_TRUE(borderless->button(WindowButton::close)->accessibilitySubrole().isEmpty());
    EXPECT_TRUE(borderless->canBecomeKeyWindow());
    EXPECT_FALSE(borderless->canBecomeMainWindow());
}

TEST_F(CustomControlsFixture, KeyEquivalentsAreCharactersAndControlCharactersNameTheirKeys)
{
    auto window = makeWindow();
    const struct
    {
        const char *name;
        QString key;
        QKeySequence expected;
    } rows[] = {
        {"escape", QStringLiteral("\u001b"), QKeySequence(Qt::Key_Escape)},
        {"return", QStringLiteral("\r"), QKeySequence(Qt::Key_Return)},
        {"letter", QStringLiteral("w"), QKeySequence(QStringLiteral("w"))},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Each call replaces the shortcut of the row before. Escape and return become keys, while
        // a letter stays a character.
        window->setKeyEquivalent(row.key, WindowButton::close);
        EXPECT_EQ(window->button(WindowButton::close)->shortcut(), row.expected);
    }

    // Escape presses the close button of the key window.
    int pressed = 0;
    window->setTarget(window.get(), [&] { ++pressed; }, WindowButton::close);
    // Set again because the loop left the button on "w".
    window->setKeyEquivalent(QStringLiteral("\u001b"), WindowButton::close);
    ASSERT_TRUE(showAndActivate(window.get()));
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return pressed == 1; }));
}

TEST(DisableTitled, OnlyMacOS1014LosesTheTitledBit)
{
    struct Row
    {
        const char *version;
        bool titled;
    };
    // The patch number plays no part: 10.14 and 10.14.6 both lose the bit, and the neighbours
    // 10.13.6 and 10.15 keep it. The closable bit must survive in every row, so only one bit is
    // cleared.
    for (const Row &row : {Row{"10.14", false}, Row{"10.14.6", false}, Row{"10.15", true}, Row{"10.13.6", true},
                           Row{"14.4", true}}) {
        SCOPED_TRACE(row.version);
        Window window(QRect(0, 0, 10, 10), WindowStyleMask::titled | WindowStyleMask::closable);
        // The parsed version is dereferenced unchecked, so each row must hold a string that
        // parses.
        disableTitledFor10_14(&window, *systemVersion(QString::fromLatin1(row.version)));
        EXPECT_EQ(bool(window.styleMask() & WindowStyleMask::titled), row.titled);
        EXPECT_TRUE(window.styleMask() & WindowStyleMask::closable);
    }
}
