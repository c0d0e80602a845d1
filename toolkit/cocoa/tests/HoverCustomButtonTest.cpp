/*
 * Tests drive a hover button in real windows, moving the pointer and the key window, and read the
 * outcome from its title colour, images and layer name. Its state follows from the enabled flag,
 * the hover flag, the pointer position and whether its window is key; a change of state applies
 * that state's modifier and draws its layer item. Each look has its own colour, so one pixel or
 * one title attribute shows which was applied. Pointer and window changes arrive as events, so
 * processEvents has to run before they can be checked.
 */
#include "toolkit/cocoa/CustomButtonStyle.h"
#include "toolkit/cocoa/HoverCustomButton.h"
#include "toolkit/cocoa/Unsmoothable.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"

#include "platform/Bundle.h"
#include "platform/animation/Layer.h"
#include "platform/animation/Transaction.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollArea>

using namespace purgo;
using namespace purgo::test;

namespace {

using State = HoverCustomButton::State;
using Modifier = CustomButtonStyleDefaultModifier;

CustomButtonStyleModifierPtr colour(Qt::GlobalColor c)
{
    return CustomButtonStyle::modifier({Modifier::textColor(QColor(c))});
}

// Reads the attribute at the first character, so the button needs a title that is not empty.
QColor titleColour(const CustomButton &button)
{
    return attributeAt(button.attributedTitle(), 0, TextAttribute::foregroundColor).value<QColor>();
}

// One flat colour, so any single pixel identifies the image.
QImage image(int side, QColor fill)
{
    QImage result(side, side, QImage::Format_ARGB32_Premultiplied);
    result.fill(fill);
    return result;
}

// A draw item that remembers what it saw.
struct Recorder final : StateDrawable
{
    QString name;
    // Mutable because draw is const.
    mutable QList<bool> disabledActions;
    explicit Recorder(QString n) : name(std::move(n)) {}
    void draw(platform::Layer &on) const override
    {
        // The transaction flag holds for the moment of drawing, so it has to be noted here; after
        // the draw it could no longer be read.
        disabledActions.append(platform::Transaction::disableActions());
        // Leaves the item's name on the layer, which shows who drew last.
        on.setName(name);
    }
};

// A window (active, 300 × 200) with a loaded hover button at (20, 20, 100, 30) whose looks colour
// the title red (normal), green (hovered) and grey (disabled).
struct Fixture
{
    // Declared before the button, which takes its address as parent. The window then owns the
    // button and deletes it.
    QWidget window;
    HoverCustomButton *button = new HoverCustomButton(&window);

    Fixture()
    {
        window.setGeometry(200, 200, 300, 200);
        button->setGeometry(20, 20, 100, 30);
        button->setTitle(QStringLiteral("Title"));
        // Called by hand because no form is loaded. Loading installs default modifiers, so it
        // comes before setStateModifiers, which then puts the test colours in their place.
        button->awakeFromNib();
        button->setStateModifiers(colour(Qt::red), colour(Qt::green), colour(Qt::gray));
        // The pointer may still rest where an earlier test left it; moved away first, it cannot
        // hover the button as the window appears.
        pointerAway();
        // EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot be
        // used in a constructor.
        EXPECT_TRUE(showAndActivate(&window));
        processEvents();
    }
    // Button point (10, 10) lies at (30, 30) in the window and, with the window at (200, 200), at
    // (230, 230) on the screen.
    void pointerOver() { QCursor::setPos(button->mapToGlobal(QPoint(10, 10))); processEvents(); }
    void pointerAway() { QCursor::setPos(QPoint(5, 5)); processEvents(); }
};

} // namespace

TEST(HoverCustomButton, CurrentStateFromEnabledHoverPointerAndKeyWindow)
{
    struct Row
    {
        const char *name;
        bool enabled;
        bool hovered;
        bool pointerOver;
        bool key;
        State expected;
    };
    const Row rows[] = {
        {"disabled wins over hover", false, true, true, true, State::disabled},
        {"the flag alone", true, true, false, false, State::hovered},
        {"the pointer in the key window", true, false, true, true, State::hovered},
        {"the pointer in another window", true, false, true, false, State::normal},
        {"nothing", true, false, false, true, State::normal},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Fixture f;
        QWidget other;
        // Well clear of the first window, which ends at (500, 400), so the pointer stays over the
        // button's window and not over this one.
        other.setGeometry(600, 500, 100, 100);
        if (row.pointerOver)
            f.pointerOver();
        // Follows the pointer move, so the window loses key status while the pointer is already
        // over the button.
        if (!row.key) {
            ASSERT_TRUE(showAndActivate(&other));
        }
        f.button->setEnabled(row.enabled);
        // Entering the button may have set the flag. For the rows with hovered false this clears
        // it again, so the pointer position is the one thing left that can make the state hovered.
        f.button->setIsHovered(row.hovered);
        EXPECT_EQ(f.button->currentState(), row.expected);
        const QColor expected = row.expected == State::disabled ? QColor(Qt::gray)
                              : row.expected == State::hovered  ? QColor(Qt::green)
                                                                : QColor(Qt::red);
        // True for the first two rows. In the others the state is computed on request, and the
        // title need not have followed it yet.
        if (row.hovered || !row.enabled) { // a change of the flag or the enabled state applied the look
            EXPECT_EQ(titleColour(*f.button), expected);
        }
    }
}

TEST(HoverCustomButton, PointerAndWindowChangesReapplyTheLook)
{
    Fixture f;
    EXPECT_EQ(titleColour(*f.button), QColor(Qt::red));
    f.pointerOver(); // the tracking area reports the entry
    EXPECT_TRUE(f.button->isHovered());
    EXPECT_EQ(titleColour(*f.button), QColor(Qt::green));

    f.button->setEnabled(false);
    EXPECT_EQ(titleColour(*f.button), QColor(Qt::gray)) << "disabled even while hovered";
    f.button->setEnabled(true);
    EXPECT_EQ(titleColour(*f.button), QColor(Qt::green)) << "enabled under the pointer: hovered at once";

    // Another window's resignation is ignored; the own window's drops the hover look although no
    // exit event arrives.
    QWidget other;
    // Handed in directly, with a window that is not the button's, to show that the handler
    // compares windows before it drops the hover.
    f.button->userWindowDidResignKey(&other);
    EXPECT_TRUE(f.button->isHovered());
    // Now the button's own window really resigns. The pointer has not moved, so no exit could
    // clear the flag in its place.
    ASSERT_TRUE(showAndActivate(&other));
    processEvents();
    EXPECT_FALSE(f.button->isHovered());
    // The pointer is still over the button, but a pointer in a window that is not key does not
    // count.
    EXPECT_EQ(f.button->currentState(), State::normal);
    EXPECT_EQ(titleColour(*f.button), QColor(Qt::red));
}

TEST(HoverCustomButton, FixedStyleIgnoresStateChangesButTheLayerStillFollows)
{
    Fixture f;
    auto regular = std::make_shared<Recorder>(QStringLiteral("regular"));
    auto pressed = std::make_shared<Recorder>(QStringLiteral("pressed"));
    f.button->setDrawState(StateStyle{regular, pressed}, State::normal);
    // Hovered gets no pressed item; the end of the test relies on that gap.
    f.button->setDrawState(StateStyle{regular, nullptr}, State::hovered);
    f.button->setWithImage(image(8, Qt::red), image(8, Qt::green), image(8, Qt::blue));

    // With a fixed style the alternate image becomes the normal one, red in place of blue.
    f.button->setIsStyleChangeable(false);
    EXPECT_EQ(f.button->alternateImage().pixelColor(0, 0), QColor(Qt::red)) << "pressing no longer swaps";
    f.button->setIsHovered(true);
    EXPECT_EQ(titleColour(*f.button), QColor(Qt::red));
    EXPECT_EQ(f.button->image().pixelColor(0, 0), QColor(Qt::red));
    f.button->setIsHovered(false);

    // The fixed style holds back images and title, not the layer: the normal state's pressed item
    // is still drawn.
    f.button->setIsPressed(true);
    EXPECT_EQ(f.button->layer()->name(), QStringLiteral("pressed"));
    f.button->setIsPressed(false);
    EXPECT_EQ(f.button->layer()->name(), QStringLiteral("regular"));

    f.button->setIsStyleChangeable(true);
    f.pointerOver(); // hovered, and it stays so through a press
    EXPECT_EQ(titleColour(*f.button), QColor(Qt::red)) << "the image pair replaced the colour modifiers";
    EXPECT_EQ(f.button->image().pixelColor(0, 0), QColor(Qt::green));
    // Hovered has no pressed item: a press leaves the layer as it was.
    f.button->layer()->setName(QStringLiteral("before"));
    f.button->setIsPressed(true);
    EXPECT_EQ(f.button->layer()->name(), QStringLiteral("before"));
}

TEST(HoverCustomButton, LayoutPassesDrawWithoutAnimationStateChangesWithIt)
{
    Fixture f;
    auto recorder = std::make_shared<Recorder>(QStringLiteral("r"));
    // One recorder serves both states, so its list is a single timeline of draws.
    f.button->setDrawState(StateStyle{recorder, recorder}, State::normal);
    f.button->setDrawState(StateStyle{recorder, recorder}, State::hovered);
    // Showing the fixture and setting the items may have drawn already; those entries would spoil
    // the first() below.
    recorder->disabledActions.clear();
    f.button->resize(120, 30);
    processEvents();
    f.button->setIsHovered(true);
    // At least two, since layout may run more than once; just the first and last entries are
    // compared. ASSERT, because first() and last() must not be called on an empty list.
    ASSERT_GE(recorder->disabledActions.size(), 2);
    EXPECT_TRUE(recorder->disabledActions.first()) << "layout pass";
    EXPECT_FALSE(recorder->disabledActions.last()) << "state change";
    // Each transaction that was begun has been committed again, so none leaks its settings into
    // later drawing.
    EXPECT_EQ(platform::Transaction::depth(), 0);
}

TEST(HoverCustomButton, ImagesPerStateAndPartialModifierUpdates)
{
    Fixture f;
    // Hovered before the images are set, to show that setting them does not pick the hovered one
    // at once.
    f.button->setIsHovered(true);
    f.button->setWith(image(8, Qt::red), image(8, Qt::green), image(8, Qt::blue), image(8, Qt::gray));
    EXPECT_EQ(f.button->image().pixelColor(0, 0), QColor(Qt::red)) << "the normal image until the next change";
    EXPECT_EQ(f.button->alternateImage().pixelColor(0, 0), QColor(Qt::blue));
    // Leaving and entering again is the change of state that brings in the green image.
    f.button->setIsHovered(false);
    f.button->setIsHovered(true);
    EXPECT_EQ(f.button->image().pixelColor(0, 0), QColor(Qt::green));
    f.button->setEnabled(false);
    EXPECT_EQ(f.button->image().pixelColor(0, 0), QColor(Qt::gray));
    // The disabled image fills both slots, so a press cannot show another one.
    EXPECT_EQ(f.button->alternateImage().pixelColor(0, 0), QColor(Qt::gray));
    f.button->setEnabled(true);

    // Only a hovered modifier: the others stay.
    const auto normal = f.button->stateModifiers().value(State::normal);
    const auto disabled = f.button->stateModifiers().value(State::disabled);
    // A null argument means "leave this state's entry alone", not "remove it".
    f.button->setStateModifiers(nullptr, colour(Qt::yellow), nullptr);
    EXPECT_EQ(f.button->stateModifiers().value(State::normal), normal);
    EXPECT_EQ(f.button->stateModifiers().value(State::disabled), disabled);
    // Unlike the images above, new modifiers reach the current hovered state at once.
    EXPECT_EQ(titleColour(*f.button), QColor(Qt::yellow));

    // A setWithImage without a disabled image keeps the disabled entry.
    f.button->setWithImage(image(4, Qt::red), image(4, Qt::green), image(4, Qt::blue));
    EXPECT_EQ(f.button->stateModifiers().value(State::disabled), disabled);
}

TEST(HoverCustomButton, ImagesNamedComeFromTheApplicationImages)
{
    QTemporaryDir dir;
    const QString app = dir.path() + QStringLiteral("/Test.app");
    const QString resources = app + QStringLiteral("/Contents/Resources/");
    // A minimal application bundle in a temporary directory, removed with dir at the end of the
    // test. It holds images for normal, hover and click and none for disabled.
    QDir().mkpath(resources);
    writeFile(app + QStringLiteral("/Contents/Info.plist"),
              "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>");
    for (const auto &[suffix, fill] : {std::pair{"", Qt::red}, std::pair{"_hover", Qt::green}, std::pair{"_click", Qt::blue}})
        image(6, fill).save(resources + QStringLiteral("btn") + QLatin1String(suffix) + QStringLiteral(".png"));
    // The main bundle is a setting of the whole process, so it is reset below as soon as the
    // images are loaded and before any check can fail.
    platform::Bundle::setMainBundlePath(app);

    Fixture f;
    const auto disabledBefore = f.button->stateModifiers().value(State::disabled);
    f.button->setImagesNamed(QStringLiteral("btn"));
    platform::Bundle::setMainBundlePath(QString());
    EXPECT_EQ(f.button->image().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(f.button->alternateImage().pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(f.button->stateModifiers().value(State::disabled), disabledBefore) << "no _disabled image";
    f.button->setIsHovered(true);
    EXPECT_EQ(f.button->image().pixelColor(0, 0), QColor(Qt::green));

    f.button->setImagesNamed(QStringLiteral("missing"));
    EXPECT_TRUE(f.button->image().isNull()) << "a missing image removes the state's image";
}

TEST(HoverCustomButton, HidingAndScrollViews)
{
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset on hiding" : "kept on hiding");
        Fixture f;
        f.button->setResetHoverOnHiding(reset);
        // With the pointer away, the flag alone makes the button hovered, so showing it again
        // cannot restore a hover that hiding has cleared.
        f.button->setIsHovered(true); // the pointer is elsewhere
        f.button->hide();
        f.button->show();
        EXPECT_EQ(f.button->isHovered(), !reset);
        EXPECT_EQ(titleColour(*f.button), reset ? QColor(Qt::red) : QColor(Qt::green));
    }

    QWidget window;
    window.setGeometry(200, 200, 300, 300);
    auto *scroll = new QScrollArea(&window);
    scroll->setGeometry(0, 0, 200, 100);
    auto *content = new QWidget;
    content->resize(200, 400);
    scroll->setWidget(content);
    auto *button = new HoverCustomButton(content);
    button->setGeometry(0, 80, 100, 40); // the lower half lies outside the scroll view
    button->awakeFromNib();
    QCursor::setPos(QPoint(5, 5));
    ASSERT_TRUE(showAndActivate(&window));
    // Button point y 30 is 80 + 30 = 110 in the content, past the scroll area's height of 100. The
    // point is within the button's bounds but clipped from view.
    QCursor::setPos(button->mapToGlobal(QPoint(10, 30)));
    processEvents();
    // Clears a flag that the move may have set, so currentState has to judge by the pointer alone.
    button->setIsHovered(false);
    EXPECT_EQ(button->currentState(), State::normal);
    // y 5 is 85 in the content and still in view, so the same button now counts as hovered.
    QCursor::setPos(button->mapToGlobal(QPoint(10, 5)));
    processEvents();
    EXPECT_EQ(button->currentState(), State::hovered);
}

TEST(HoverCustomButton, PressesAndTheImageDrawer)
{
    struct Drawer final : HoverCustomButton::ImageDrawer
    {
        QList<std::pair<bool, State>> calls;
        bool answer = true;
        // Returning true means the drawer has painted the image; false hands the work back to the
        // cell.
        bool drawImage(QPainter *, const QImage &, const QRectF &, QWidget *, bool isPressed, State state) override
        {
            calls.append({isPressed, state});
            return answer;
        }
    };
    Fixture f;
    auto drawer = std::make_shared<Drawer>();
    f.button->setDrawer(drawer);
    f.button->setWithImage(image(8, Qt::red), image(8, Qt::green), image(8, Qt::blue));
    QImage canvas(100, 30, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    {
        // The inner scope ends the painter before the canvas is read.
        QPainter painter(&canvas);
        f.button->drawRect(painter, QRectF(0, 0, 100, 30));
    }
    ASSERT_EQ(drawer->calls.size(), 1);
    EXPECT_EQ(drawer->calls.first(), std::pair(false, State::normal));
    // An 8 × 8 image centred in a height of 30 covers rows 11 to 18, so pixel (4, 15) would be red
    // had the cell drawn it.
    EXPECT_EQ(canvas.pixelColor(4, 15), QColor(Qt::white)) << "the drawer drew instead of the cell";

    drawer->answer = false;
    f.button->setIsPressed(true);
    {
        QPainter painter(&canvas);
        f.button->drawRect(painter, QRectF(0, 0, 100, 30));
    }
    EXPECT_EQ(drawer->calls.last(), std::pair(true, State::normal));
    EXPECT_EQ(canvas.pixelColor(4, 15), QColor(Qt::red)) << "declined: the cell drew the image";
    f.button->setIsPressed(false);

    // A real press: pressed while held, released on the mouse-up; a disabled button ends it at once.
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    // The call returns with the button still pressed; it does not wait for the release, which
    // comes as a separate mouseUp.
    f.button->mouseDown(&down);
    EXPECT_TRUE(f.button->isPressed());
    f.button->mouseUp(&up);
    EXPECT_FALSE(f.button->isPressed());
    f.button->setEnabled(false);
    f.button->mouseDown(&down);
    EXPECT_FALSE(f.button->isPressed());
}

TEST(HoverCustomButton, SubclassDefaultsAreInstalledWhenLoaded)
{
    class Subclass final : public HoverCustomButton
    {
    public:
        // A virtual call from the base constructor would not reach this override, which is why the
        // defaults come in at loading and not at construction.
        CustomButtonStyleModifierPtr defaultStateModifier(State state) const override
        {
            return state == State::hovered ? colour(Qt::cyan) : nullptr;
        }
        CustomButtonStyleModifierPtr styleModifier() const override { return colour(Qt::magenta); }
    };
    Subclass button;
    button.setTitle(QStringLiteral("x"));
    EXPECT_TRUE(button.stateModifiers().isEmpty()) << "made in code: no defaults yet";
    button.awakeFromNib();
    // Null defaults are not stored, so normal and disabled have no entry and fall back to
    // styleModifier.
    EXPECT_EQ(button.stateModifiers().keys(), QList<State>{State::hovered});
    EXPECT_TRUE(button.isTrackingEnable());
    EXPECT_EQ(titleColour(button), QColor(Qt::magenta)) << "normal falls back to the class look";
    button.setIsHovered(true);
    EXPECT_EQ(titleColour(button), QColor(Qt::cyan));
    auto *cell = dynamic_cast<HoverCustomButtonCell *>(button.cell());
    ASSERT_NE(cell, nullptr);
    // The cast selects the delegate base within the button, whose address can differ from that of
    // the button itself.
    EXPECT_EQ(cell->delegate(), static_cast<HoverCustomButtonCellDelegate *>(&button));
}
