/*
 * Checks how a hover button changes its look and when it refuses to. Some tests call mouseEntered
 * and mouseExited directly on a button that is never shown; others move the real pointer over an
 * active window, so that the entry arrives through the tracking area. The main image is red and
 * the hovered one green, so one pixel tells which is shown. Click blocking and title attributes
 * are tested separately from hovering.
 */
#include "toolkit/ui-kit/controls/ButtonWithTrackingArea.h"
#include "toolkit/ui-kit/style/AppColors.h"
#include "toolkit/ui-kit/style/FontsFactory.h"
#include "toolkit/cocoa/Unsmoothable.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtTest/QSignalSpy>

using namespace purgo;
using namespace purgo::test;

namespace {

// One flat colour, so shownImageColour can identify the image from its first pixel.
QImage filled(QColor colour)
{
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

const Shadow HoverShadow{QColor(0, 0, 0, 128), QPointF(0, 1), 4};

// Sets both images and the shadow and shows the main image, but leaves tracking as it is; a test
// that wants hovering has to turn it on.
void configure(ButtonWithTrackingArea &button)
{
    button.setMainImage(filled(Qt::red));
    button.setHoveredImage(filled(Qt::green));
    button.setHoveredShadow(HoverShadow);
    button.setImage(button.mainImage());
}

// An invalid colour stands for "no image", which can't be mistaken for any fill.
QColor shownImageColour(const Button &button)
{
    return button.image().isNull() ? QColor() : button.image().pixelColor(0, 0);
}

} // namespace

TEST(ButtonWithTrackingArea, HoverSwapsImagesOnlyWhileTrackingAndTheShadowFollowsTheState)
{
    struct Row
    {
        const char *name;
        bool tracking;
        QColor entered;
        bool shadowWhileInside;
    };
    const Row rows[] = {
        {"tracking off", false, QColor(Qt::red), false},
        {"tracking on", true, QColor(Qt::green), true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ButtonWithTrackingArea button;
        configure(button);
        button.setTrackingEnabled(row.tracking);
        // The handlers accept a null event, so hovering can be tested without a window or a
        // pointer.
        button.mouseEntered(nullptr);
        EXPECT_EQ(shownImageColour(button), row.entered);
        EXPECT_EQ(button.shadow().has_value(), row.shadowWhileInside);
        // The shadow is drawn through a graphics effect, which has to come and go together with
        // the stored shadow.
        EXPECT_EQ(button.graphicsEffect() != nullptr, row.shadowWhileInside);
        button.mouseExited(nullptr);
        EXPECT_EQ(shownImageColour(button), QColor(Qt::red));
        EXPECT_FALSE(button.shadow().has_value());
        EXPECT_FALSE(button.hovered()) << "the owners' flag is never touched";
    }

    ButtonWithTrackingArea button;
    button.setIsHovered(true);
    EXPECT_FALSE(button.shadow().has_value()) << "no hovered shadow set: none";
}

TEST(ButtonWithTrackingArea, TheTrackingAreaKeepsItsBoundsAndReportsThePointerWhenMade)
{
    QWidget window;
    window.setGeometry(200, 200, 200, 100);
    auto *button = new ButtonWithTrackingArea(&window);
    button->setGeometry(10, 10, 80, 30);
    // The constructor already makes one tracking area.
    ASSERT_EQ(button->trackingAreas().size(), 1);
    EXPECT_EQ(button->trackingArea()->options(), 35u);
    configure(*button);
    button->setTrackingEnabled(true);
    // Parks the pointer outside the window, which starts at (200, 200), so showing the window
    // doesn't begin with a hover.
    QCursor::setPos(QPoint(5, 5));
    ASSERT_TRUE(showAndActivate(&window));

    QCursor::setPos(button->mapToGlobal(QPoint(5, 5)));
    processEvents();
    EXPECT_TRUE(button->isHovered()) << "the entry came through the tracking area";
    EXPECT_EQ(shownImageColour(*button), QColor(Qt::green));
    QCursor::setPos(QPoint(5, 5));
    processEvents();
    EXPECT_FALSE(button->isHovered());

    // Made again while the pointer is over the button: an entry at once.
    button->removeTrackingArea(button->trackingArea());
    // With the area removed, moving onto the button brings no entry. The flag is then cleared, so
    // the hover seen afterwards can only come from createTrackingArea.
    QCursor::setPos(button->mapToGlobal(QPoint(5, 5)));
    processEvents();
    button->setIsHovered(false);
    button->createTrackingArea();
    EXPECT_TRUE(button->isHovered());
    EXPECT_EQ(button->trackingArea()->rect(), QRectF(0, 0, 80, 30));
    // The button becomes 120 wide while the area keeps the 80 it was made with; only making the
    // area again would take the new bounds.
    button->resize(120, 30);
    EXPECT_EQ(button->trackingArea()->rect(), QRectF(0, 0, 80, 30)) << "not rebuilt on resize";
}

TEST(ButtonWithTrackingArea, ResigningKeyDropsTheHoverLookOfEnabledButtonsOnly)
{
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "enabled" : "not enabled");
        QWidget window;
        auto *button = new ButtonWithTrackingArea(&window);
        configure(*button);
        button->setTrackingEnabled(true);
        button->mouseEntered(nullptr);
        // Comes after the entry, so the button that is not enabled starts out with the hover look
        // too, and the test shows that it keeps it.
        button->setEnabled(enabled);
        QWidget other;
        button->userWindowDidResignKey(&other);
        EXPECT_TRUE(button->isHovered()) << "another window's notice is ignored";
        ASSERT_TRUE(showAndActivate(&window));
        // Activating the second window makes the first resign key, so this time the notice
        // concerns the button's own window.
        ASSERT_TRUE(showAndActivate(&other));
        processEvents();
        EXPECT_EQ(button->isHovered(), !enabled);
        EXPECT_EQ(shownImageColour(*button), enabled ? QColor(Qt::red) : QColor(Qt::green));
        EXPECT_EQ(button->shadow().has_value(), !enabled);
    }
}

TEST(ButtonWithTrackingArea, DisabledSwallowsClicksButLooksEnabled)
{
    ButtonWithTrackingArea button;
    button.resize(60, 20);
    QSignalSpy actions(&button, &Button::activated);
    // Sends a press and a release at the same point inside the 60 by 20 button, which together
    // make one click.
    auto click = [&] {
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&button, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QCoreApplication::sendEvent(&button, &up);
    };
    click();
    EXPECT_EQ(actions.count(), 1);
    // Unlike in a plain QWidget, setDisabled(true) doesn't clear isEnabled() here: the click is
    // swallowed, the count stays at 1, and button and cell still report enabled.
    button.setDisabled(true);
    click();
    EXPECT_EQ(actions.count(), 1);
    EXPECT_TRUE(button.isEnabled());
    EXPECT_TRUE(button.cell()->isEnabled());
}

TEST(ButtonWithTrackingArea, TitlesTakeTheToolbarColourAndTheRegularFace)
{
    ButtonWithTrackingArea button;
    QFont font = button.font();
    // The title takes over only the size: the expected font is Helvetica Neue at 15, whatever face
    // the button had.
    font.setPointSizeF(15);
    button.setFont(font);
    button.setTitle(QStringLiteral("Remove"));
    const QVariantMap attributes = attributesAt(button.attributedTitle(), 0);
    EXPECT_EQ(attributes.value(TextAttribute::foregroundColor).value<QColor>(), AppColors::toolbarButtonsTextColor());
    EXPECT_EQ(attributes.value(TextAttribute::font).value<QFont>(),
              FontsFactory::fontWithName(FontsFactory::FontName::helveticaNeue, 15));
    // A new colour reaches the title already set. Index 5 is the last letter of "Remove", so the
    // colour covers the text to its end.
    button.setSelfColor(Qt::red);
    EXPECT_EQ(attributeAt(button.attributedTitle(), 5, TextAttribute::foregroundColor).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(button.title(), QStringLiteral("Remove"));
}
