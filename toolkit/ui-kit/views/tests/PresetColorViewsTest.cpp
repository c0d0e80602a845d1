/*
 * Checks when the preset colour views take their background, and when the cursor view shows its
 * cursor. BG5ColorFillView gets its colour in awakeFromNib(), while the other two have theirs from
 * construction. The cursor test moves the real pointer and runs the event loop after each move,
 * since entering and leaving arrive as events.
 */
#include "toolkit/ui-kit/views/PresetColorViews.h"
#include "toolkit/ui-kit/style/AppColors.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtGui/QCursor>

using namespace purgo;
using namespace purgo::test;

TEST(PresetColorViews, FillsSetTheirColoursAsTheirFormsDo)
{
    const DynamicColor nearWhite = color(FigmaColor::bg_10);
    BG5ColorFillView inCode;
    EXPECT_FALSE(inCode.backgroundColor().has_value()) << "made in code: the inherited colour";
    BG5ColorFillView fromForm;
    fromForm.awakeFromNib();
    EXPECT_EQ(fromForm.backgroundColor(), nearWhite);
    WhiteView white;
    EXPECT_EQ(white.backgroundColor(), nearWhite);
    SeparatorView separator;
    EXPECT_EQ(separator.backgroundColor(), DynamicColor(AppColors::bottomBarSeparatorColor()));
}

TEST(PresetColorViews, TheCursorShowsOverTheVisiblePartOfAKeyWindowOnly)
{
    QWidget window;
    window.setGeometry(100, 100, 300, 200);
    auto *view = new CursorAssociatedColorView(&window);
    view->setGeometry(10, 10, 100, 40);
    EXPECT_EQ(view->cursorTrackingArea()->options(), 549u);
    // The pointer waits outside the view, which spans 10 to 110 across and 10 to 50 down, so that
    // the next move is a real entry.
    QCursor::setPos(window.mapToGlobal(QPoint(280, 180)));
    ASSERT_TRUE(showAndActivate(&window));

    QCursor::setPos(view->mapToGlobal(QPoint(5, 5)));
    processEvents();
    EXPECT_FALSE(view->testAttribute(Qt::WA_SetCursor)) << "no cursor: untouched";
    // Leaving first matters: with the pointer still inside, the later move to the same point would
    // bring no new entry.
    QCursor::setPos(window.mapToGlobal(QPoint(280, 180)));
    processEvents();

    view->setCursorToShow(QCursor(Qt::PointingHandCursor));
    QCursor::setPos(view->mapToGlobal(QPoint(5, 5)));
    processEvents();
    EXPECT_EQ(view->cursor().shape(), Qt::PointingHandCursor);
    QCursor::setPos(window.mapToGlobal(QPoint(280, 180)));
    processEvents();
    EXPECT_FALSE(view->testAttribute(Qt::WA_SetCursor)) << "left: given back";

    // The second window takes the activation and lies clear of the first, so the pointer is over
    // the view again but its window is no longer the key one.
    QWidget other;
    other.setGeometry(600, 500, 40, 40);
    ASSERT_TRUE(showAndActivate(&other));
    QCursor::setPos(view->mapToGlobal(QPoint(5, 5)));
    processEvents();
    EXPECT_FALSE(view->testAttribute(Qt::WA_SetCursor)) << "not the key window";

    const TrackingAreaPtr first = view->cursorTrackingArea();
    view->setIsCursorTrackingEnabled(true);
    EXPECT_EQ(view->cursorTrackingArea(), first) << "on twice: one area";
    view->setIsCursorTrackingEnabled(false);
    EXPECT_EQ(view->cursorTrackingArea(), nullptr);
    view->setIsCursorTrackingEnabled(true);
    EXPECT_NE(view->cursorTrackingArea(), first) << "off and on: a fresh area";
}
