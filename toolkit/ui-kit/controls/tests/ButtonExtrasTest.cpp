/*
 * Checks small button extras on live widgets: the pulsing button's alpha and timer, the crossing a
 * show button reports when it makes a tracking area, the cell that dims control-text titles, and
 * the checkbox pictures for each state. Fades advance through a stepped driver. Pictures are flat
 * colours registered through ScopedAppImages for the length of one test, so the colour read back
 * tells which picture a control shows. The table-driven tests build a fresh control or cell for
 * each row, so a row can't inherit the state of the one before it.
 */
#include "toolkit/ui-kit/controls/ButtonExtras.h"
#include "toolkit/ui-kit/controls/CheckboxWithAccentBackground.h"
#include "toolkit/ui-kit/controls/tests/ControlsTestSupport.h"
#include "toolkit/cocoa/tests/AnimationTestSupport.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"

#include <gtest/gtest.h>

#include <QtGui/QCursor>
#include <QtGui/QPainter>

using namespace purgo;
using namespace purgo::test;

namespace {

/// Whether some pixel of `image` has exactly `colour` (the inside of a large glyph does).
bool hasPixelOf(const QImage &image, const QColor &colour)
{
    // The match is exact on red, green and blue, while rgb() leaves alpha out. Blended pixels at a
    // glyph's edge therefore don't count, and the glyph must be large enough to have a solid
    // inside.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).rgb() == colour.rgb())
                return true;
    return false;
}

} // namespace

// Follows one button through four fades. The direction comes from the current alpha, so each
// expected value depends on where the fade before it ended, and the steps can't be reordered.
TEST(BlinkingButton, PulsesWhileVisibleAndRestartsWhenShownAgain)
{
    SteppedAnimationDriver driver;
    QWidget window;
    auto *button = new BlinkingButton(&window);
    window.show();
    button->setVisible(true);
    EXPECT_TRUE(button->timer().isActive());
    EXPECT_EQ(button->timer().interval(), 2000);
    // A fade takes 1500 ms, so 750 ms is half of it: 1.0 - 0.7 * 0.5 = 0.65. The tolerance is
    // wider here because the value is still moving; the next 800 ms run past the end and rest at
    // 0.3.
    driver.step(750);
    EXPECT_NEAR(button->alphaValue(), 0.65, 0.02) << "halfway from 1.0 to 0.3";
    driver.step(800);
    EXPECT_NEAR(button->alphaValue(), 0.3, 0.001);
    button->blink();
    driver.step(1600);
    EXPECT_NEAR(button->alphaValue(), 1.0, 0.001) << "below 0.5: back to 1.0";

    // Alpha is 1.0 at this point. Hiding stops the timer, and showing again starts a fade at once,
    // so 1500 ms are enough to reach 0.3 without first waiting for the 2000 ms interval.
    button->setVisible(false);
    EXPECT_FALSE(button->timer().isActive());
    button->setVisible(true);
    EXPECT_TRUE(button->timer().isActive()) << "shown again: the timer restarts and fires at once";
    driver.step(1500);
    EXPECT_NEAR(button->alphaValue(), 0.3, 0.001);

    // Starts from 0.3, so the first fade goes up to 1.0. Nothing is called between the two steps:
    // the end of one fade has to start the next by itself.
    button->blinkWhileNotHidden();
    driver.step(2000);
    EXPECT_NEAR(button->alphaValue(), 1.0, 0.001);
    driver.step(2000);
    EXPECT_NEAR(button->alphaValue(), 0.3, 0.001) << "chained without a timer";
}

TEST(ShowButton, ReportsThePointerAtCreation)
{
    /// Records the crossings it sends itself.
    class RecordingShowButton final : public ShowButton
    {
    public:
        using ShowButton::ShowButton;
        // Both overrides record first and then pass the event on, so the button still behaves as a
        // plain ShowButton.
        void mouseEntered(QEvent *event) override
        {
            crossings << QStringLiteral("entered");
            ShowButton::mouseEntered(event);
        }
        void mouseExited(QEvent *event) override
        {
            crossings << QStringLiteral("exited");
            ShowButton::mouseExited(event);
        }
        QStringList crossings;
    };
    QWidget window;
    window.setGeometry(200, 200, 200, 100);
    ASSERT_TRUE(showAndActivate(&window));
    struct Row
    {
        const char *name;
        QPoint pointer; // in the window
        QString crossing;
    };
    const Row rows[] = {
        {"pointer over the button", QPoint(5, 5), QStringLiteral("entered")},
        {"pointer elsewhere", QPoint(150, 80), QStringLiteral("exited")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The pointer must be in place, with its events handled, before the probe exists, because
        // the crossing is decided from the position at the moment the area is made.
        QCursor::setPos(window.mapToGlobal(row.pointer));
        processEvents();
        RecordingShowButton probe(&window);
        probe.setGeometry(0, 0, 60, 20);
        // Drops whatever arrived while the probe was built and placed, so the list holds only what
        // createTrackingArea reports.
        probe.crossings.clear();
        probe.createTrackingArea();
        EXPECT_EQ(probe.crossings, QStringList({row.crossing}));
        // Making an area adds to the existing ones and doesn't replace them; trackingArea() then
        // gives the new one, with the 60 by 20 bounds set above.
        ASSERT_EQ(probe.trackingAreas().size(), 2) << "one made with the button, one now";
        EXPECT_EQ(probe.trackingArea()->options(), 35u);
        EXPECT_EQ(probe.trackingArea()->rect(), QRectF(0, 0, 60, 20)) << "the bounds of the moment";
        EXPECT_FALSE(probe.trackingEnabled());
    }
}

TEST(EnableButtonCell, DimsControlTextTitlesOnly)
{
    const QColor control = EnableButtonCell::controlTextColor();
    const QColor disabled = EnableButtonCell::disabledControlTextColor();
    // The rows look for one colour and rule out the other, which would contradict itself if both
    // colours were equal.
    ASSERT_NE(control.rgb(), disabled.rgb());
    struct Row
    {
        const char *name;
        QColor colour;
        QColor drawn;
        QColor notDrawn;
    };
    const Row rows[] = {
        {"control text: dimmed", control, disabled, control},
        {"another colour: unchanged", QColor(Qt::red), QColor(Qt::red), disabled},
    };
    QWidget controlView;
    QFont font = controlView.font();
    // Large bold strokes give pixels that are fully covered by the text colour, which the exact
    // match in hasPixelOf needs.
    font.setPixelSize(48);
    font.setBold(true);
    controlView.setFont(font);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EnableButtonCell cell;
        AttributedString title{QStringLiteral("HM"), {}};
        addAttribute(title, TextAttribute::foregroundColor, row.colour);
        QImage image(160, 80, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        const QRectF used = cell.drawTitle(&painter, title, QRectF(0, 0, 160, 80), &controlView);
        // Painting must be finished before the image's pixels are read.
        painter.end();
        EXPECT_FALSE(used.isEmpty()) << "the inherited drawing's rectangle comes back";
        EXPECT_TRUE(hasPixelOf(image, row.drawn));
        EXPECT_FALSE(hasPixelOf(image, row.notDrawn));
    }
}

TEST(CustomCheckboxImage, StatesSetImagesAndState)
{
    ScopedAppImages images({{"checkbox0", Qt::white}, {"checkbox1", Qt::blue}, {"checkbox2", Qt::gray}});
    struct Row
    {
        const char *name;
        qint64 state;
        int expectedState;
        QColor image;
        QColor alternate;
    };
    const Row rows[] = {
        {"off", 0, 0, QColor(Qt::white), QColor(Qt::blue)},
        {"on", 1, 1, QColor(Qt::white), QColor(Qt::blue)},
        {"mixed shows its picture with the button off", -1, 0, QColor(Qt::gray), QColor(Qt::blue)},
        {"another value changes nothing", 5, 1, QColor(Qt::red), QColor(Qt::red)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Button button;
        // Starting on and red shows which values are written and which are left alone: -1 turns
        // the button off and replaces both pictures, while 5 leaves state 1 and both red pictures.
        button.setState(1);
        button.setImage(filledImage(Qt::red));
        button.setAlternateImage(filledImage(Qt::red));
        setCustomCheckboxImageBasedOnState(button, row.state);
        EXPECT_EQ(button.state(), row.expectedState);
        EXPECT_EQ(imageColour(button.image()), row.image);
        EXPECT_EQ(imageColour(button.alternateImage()), row.alternate);
    }
}

TEST(CheckboxWithAccentBackground, StateAndEmphasisTable)
{
    ScopedAppImages images({{"checkbox0", Qt::white}, {"checkbox1", Qt::blue}, {"checkbox2", Qt::gray}});
    struct Row
    {
        const char *name;
        bool emphasizedPicture; // an emphasised off picture (green) is registered
        bool emphasized;
        int state;
        int buttonState;
        QColor image;
    };
    const Row rows[] = {
        {"off", false, false, 0, 0, QColor(Qt::white)},
        {"on", false, false, 1, 1, QColor(Qt::white)},
        {"mixed reports off", false, false, -1, 0, QColor(Qt::gray)},
        {"off emphasised with the default pictures", false, true, 0, 0, QColor(Qt::white)},
        {"off emphasised with its own picture", true, true, 0, 0, QColor(Qt::green)},
        {"on emphasised keeps the off picture", true, true, 1, 1, QColor(Qt::white)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CheckboxWithAccentBackground box;
        box.awakeFromNib();
        // With the default pictures the emphasised off picture equals the plain one, which is why
        // emphasis alone still shows white in the fourth row.
        EXPECT_EQ(imageColour(box.emphasizedImages().value(0)), imageColour(box.images().value(0)));
        // The empty first argument leaves the plain pictures in place: the last row still shows
        // white when on, although green is registered for emphasis.
        if (row.emphasizedPicture)
            box.setImages({}, filledImage(Qt::green));
        box.setNewState(row.state);
        box.updateWithEmphasizeState(row.emphasized);
        EXPECT_EQ(box.state(), row.buttonState);
        EXPECT_EQ(imageColour(box.image()), row.image);
        EXPECT_EQ(imageColour(box.alternateImage()), QColor(Qt::blue));
    }

    CheckboxWithAccentBackground box;
    box.awakeFromNib();
    box.setNewState(1);
    // Index 0 with true stores the emphasised off picture. The box is on, so neither this call nor
    // the emphasis update shows it yet.
    box.setImage(filledImage(Qt::green), 0, true);
    box.updateWithEmphasizeState(true);
    EXPECT_EQ(imageColour(box.image()), QColor(Qt::white)) << "on: nothing changes";
    box.setNewState(0);
    EXPECT_EQ(imageColour(box.image()), QColor(Qt::green)) << "back to off: the emphasised picture";
    box.setImage(filledImage(Qt::red), 0, false);
    EXPECT_EQ(imageColour(box.image()), QColor(Qt::green)) << "a stored picture shows at the next state";
    // A value outside the known states is kept as given in savedState, while the button itself
    // goes on reporting off.
    box.setNewState(7);
    EXPECT_EQ(box.savedState(), 7);
    EXPECT_EQ(box.state(), 0);
}
