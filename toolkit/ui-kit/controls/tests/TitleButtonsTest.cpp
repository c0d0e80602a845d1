/*
 * Checks two kinds of text button: one styled as an underlined link, the other with a raised,
 * coloured title. The tests follow when a change becomes visible, since some setters only store a
 * value that the next title update applies. Clicks are sent as real mouse events, so the button's
 * own handling decides whether its action goes out.
 */
#include "toolkit/ui-kit/controls/TitleButtons.h"
#include "toolkit/ui-kit/controls/tests/ControlsTestSupport.h"
#include "toolkit/ui-kit/style/FigmaColor.h"

#include <gtest/gtest.h>

#include <QtGui/QMouseEvent>
#include <QtTest/QSignalSpy>

using namespace purgo;
using namespace purgo::test;

namespace {

// An invalid QVariant converts to 0, so 0 stands for a missing attribute as well as for no
// underline.
int underline(const Button &button)
{
    return attributeAt(button.attributedTitle(), 0, TextAttribute::underlineStyle).toInt();
}

// Presses and releases at the same point, (3, 3), which lies inside the 60 × 20 button it is used
// on.
void click(Button &button)
{
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&button, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QCoreApplication::sendEvent(&button, &up);
}

} // namespace

TEST(DarkBlueUnderlineTitleButton, UnderlinesByDefaultInTheLinkColourWithAPointingHand)
{
    DarkBlueUnderlineTitleButton button;
    button.resize(80, 20);
    // The cursor rectangles are rebuilt after the resize, so the hand is expected over the full 80
    // × 20.
    button.invalidateCursorRects();
    button.setTitle(QStringLiteral("Learn more"));
    EXPECT_TRUE(button.needsUnderline());
    EXPECT_EQ(underline(button), 1);
    EXPECT_EQ(titleColour(button), colorForFigmaColor(161).resolved());
    EXPECT_EQ(button.cursorRects(), QList<CursorRect>({{QRectF(0, 0, 80, 20), Qt::PointingHandCursor}}));

    button.setTitleWithoutUnderline(QStringLiteral("Plain"));
    EXPECT_EQ(underline(button), 0);
    // Only stores the colour: the title on show keeps the old one until setTitle builds it again.
    button.setTitleColor(DynamicColor(QColor(Qt::red)));
    EXPECT_EQ(titleColour(button), colorForFigmaColor(161).resolved()) << "the colour shows at the next update";
    button.setTitle(QStringLiteral("Again"));
    EXPECT_EQ(titleColour(button), QColor(Qt::red));
    EXPECT_EQ(underline(button), 1) << "setTitle turns the underline back on";
    EXPECT_EQ(button.title(), QStringLiteral("Again"));
}

TEST(WhiteTitleButton, RaisedTitleInItsColourAndSwallowedClicksWhileDisabled)
{
    WhiteTitleButton button;
    button.resize(60, 20);
    button.setTitle(QStringLiteral("OK"));
    EXPECT_EQ(titleColour(button), QColor(Qt::white));
    button.setColor(Qt::red);
    EXPECT_EQ(titleColour(button), QColor(Qt::red));
    EXPECT_EQ(attributeAt(button.attributedTitle(), 0, TextAttribute::baselineOffset).toDouble(), 2.0);

    QSignalSpy actions(&button, &Button::activated);
    click(button);
    EXPECT_EQ(actions.count(), 1);
    // Swallows clicks without changing isEnabled(), unlike QWidget's own setDisabled, so code that
    // asks isEnabled() cannot tell that this button ignores the mouse.
    button.setDisabled(true);
    click(button);
    EXPECT_EQ(actions.count(), 1);
    EXPECT_TRUE(button.isEnabled()) << "it still looks enabled";
}
