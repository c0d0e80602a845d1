/*
 * Tests a segmented control from its layout numbers to its animated selection and hover. A
 * controller is built from a style, receives its segments and a preselected index, and moves a
 * selection view behind the segment that becomes active; a listener hears of selections that ask
 * for it. Where movement matters, a stepped driver advances animation time by hand, so that states
 * in the middle of a slide or fade can be checked.
 */
#include "toolkit/cocoa/SegmentedControl.h"
#include "toolkit/cocoa/tests/AnimationTestSupport.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"

#include "foundation/base/SmallUtilities.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtGui/QCursor>
#include <QtWidgets/QLayout>

using namespace purgo;
using namespace purgo::test;

namespace {

// Keeps each reported index in order, repeats included, so a test sees both missing and extra
// notifications.
class Listener final : public QObject, public TQSegmentedControllerListener
{
public:
    void segmentedControllerDidSelectSegmentAt(TQSegmentedContoller &, int index) override { selected << index; }
    QList<int> selected;
};

// The default inset 2 and gap 4 enter the numbers below: the selection starts 2 after a segment's
// left edge and is 4 narrower than the segment.
TQSegmentedContoller::Style style(double insetX = 2.0, double gap = 4.0)
{
    TQSegmentedContoller::Style s;
    s.backgroundBorderColor = QColor(Qt::gray);
    s.selectionColor = QColor(Qt::blue);
    s.hoverColor = QColor(Qt::lightGray);
    s.selectionBorderColor = QColor(Qt::darkBlue);
    s.backgroundCornerRadius = 6;
    s.contentInsetX = insetX;
    s.contentInsetY = 2;
    s.interItemGap = gap;
    return s;
}

// Titles grow by one letter, W, WW, WWW, so segments have different natural widths unless they are
// tied together; all share the active title.
QList<TQSegmentItem> items(int count, std::optional<double> minWidth = std::nullopt)
{
    QList<TQSegmentItem> list;
    for (int i = 0; i < count; ++i)
        list.append(TQSegmentItem(AttributedString{QString(i + 1, QLatin1Char('W')), {}},
                                  AttributedString{QStringLiteral("Active"), {}}, QSizeF(), 0.0, minWidth));
    return list;
}

} // namespace

TEST(TQSegmentedControl, InsetsGapAndTheFormsOutlets)
{
    TQSegmentedContoller controller(style(2.0, 4.0));
    TQSegmentedViewController &vc = controller.vc();
    ASSERT_TRUE(vc.stackView && vc.selectionView && vc.backgroundView);
    EXPECT_EQ(vc.stackView->spacing(), 0.0) << "gap 4 minus twice the inset 2";
    EXPECT_EQ(vc.stackLeading->constant(), 2.0);
    EXPECT_EQ(vc.stackTrailing->constant(), 2.0);
    EXPECT_EQ(vc.selectionViewTop->constant(), 2.0);
    EXPECT_EQ(vc.selectionViewBottom->constant(), 2.0);
    EXPECT_EQ(vc.selectionView->cornerRadius(), 6.0) << "no item radius: the background's";
    controller.view()->resize(300, 30);
    controller.view()->show();
    processEvents();
    EXPECT_EQ(vc.stackView->geometry(), QRect(2, 0, 296, 30)) << "inset by 2 on both sides";
}

TEST(TQSegmentedControl, SegmentsIdentifiersWidthsAndTitles)
{
    for (const bool equal : {false, true}) {
        SCOPED_TRACE(equal ? "equal widths" : "own widths");
        TQSegmentedContoller controller(style());
        controller.setSegments(items(3, 40.0), equal, 0);
        const QList<TQSegmentView *> views = controller.vc().stackView->segmentViews();
        ASSERT_EQ(views.size(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(views.at(i)->property("accessibilityIdentifier").toString(),
                      QStringLiteral("TQSegmentItem:%1").arg(i));
        // The first segment is the reference: with equal widths the others take theirs from it,
        // and it has no source itself.
        EXPECT_EQ(views.at(0)->widthSource(), nullptr);
        EXPECT_EQ(views.at(1)->widthSource(), equal ? views.at(0) : nullptr);
        EXPECT_EQ(views.at(2)->widthSource(), equal ? views.at(0) : nullptr);
        if (equal) {
            EXPECT_EQ(views.at(2)->sizeHint().width(), views.at(0)->sizeHint().width());
        }
        for (TQSegmentView *view : views)
            EXPECT_GE(view->sizeHint().width(), 40);
        // Segment 0 was preselected by setSegments, so it shows its active title while the others
        // show their own; index 1 has two letters.
        EXPECT_EQ(views.at(0)->titleText().string, QStringLiteral("Active"));
        EXPECT_EQ(views.at(1)->titleText().string, QStringLiteral("WW"));
        EXPECT_EQ(controller.vc().stackView->property("accessibilityRole").toString(), QStringLiteral("AXTabGroup"));
    }
    TQSegmentItem plain(AttributedString{QStringLiteral("Same"), {}});
    EXPECT_EQ(plain.activeTitle.string, QStringLiteral("Same")) << "no active title: the title";
}

// Follows one selection through its stages: the old segment is deactivated, the slide runs, the
// new segment becomes active and the listener is told. Later selections vary this without
// animation, without notification and with an index out of range.
TEST(TQSegmentedControl, SelectionSlidesThenActivatesAndTellsTheListener)
{
    SteppedAnimationDriver driver;
    TQSegmentedContoller controller(style());
    Listener listener;
    controller.setListener(&listener);
    controller.setSegments(items(3), false, 0);
    QWidget *view = controller.view();
    view->resize(view->sizeHint().expandedTo(QSize(300, 30)));
    view->show();
    processEvents();
    TQSegmentedViewController &vc = controller.vc();
    const QList<TQSegmentView *> segments = vc.stackView->segmentViews();
    TQSegmentView *second = segments.at(1);
    // Taken before the selection, in the coordinates of the control's view: offset of the stack,
    // offset of the segment within it, inset 2.
    const double secondLeading = vc.stackView->x() + second->x() + 2.0;

    controller.selectSegment(1, true, true);
    EXPECT_FALSE(segments.at(0)->isActive()) << "the old segment goes at once";
    EXPECT_FALSE(second->isActive()) << "the new one waits for the slide";
    EXPECT_TRUE(vc.isAnimatingSelection());
    driver.step(200);
    EXPECT_FALSE(vc.isAnimatingSelection());
    EXPECT_TRUE(second->isActive());
    EXPECT_EQ(listener.selected, QList<int>({1}));
    EXPECT_DOUBLE_EQ(vc.selectionLeading(), secondLeading);
    EXPECT_DOUBLE_EQ(vc.selectionWidth(), second->width() - 4.0);

    // Without animation the segment is active as soon as the call returns; no step is needed.
    controller.selectSegment(2, false, false);
    EXPECT_TRUE(segments.at(2)->isActive());
    EXPECT_EQ(listener.selected, QList<int>({1})) << "no notification asked";

    // A press through accessibility takes the notifying path: index 1 is added a second time,
    // after the silent move to 2.
    second->accessibilityPerformPress();
    driver.step(200);
    EXPECT_EQ(listener.selected, QList<int>({1, 1}));

    controller.selectSegment(7, false, true);
    EXPECT_EQ(controller.selectedSegmentIndex(), 1) << "outside: nothing changes";
    EXPECT_TRUE(second->isActive());
    EXPECT_EQ(listener.selected, QList<int>({1, 1})) << "and nobody is told";
}

TEST(TQSegmentedControl, ANarrowSegmentGetsAZeroWidthSelectionAndAnEmptyListDoesNothing)
{
    TQSegmentedContoller controller(style(2.0, 4.0));
    TQSegmentedViewController &vc = controller.vc();
    controller.setSegments(items(1), false, 0);
    TQSegmentView *segment = vc.stackView->segmentViews().first();
    // Pins the segment to 3 wide: less twice the inset 2 this would be -1, and the width is held
    // at 0.
    segment->setMinimumWidth(3);
    segment->setMaximumWidth(3);
    segment->resize(3, 20);
    vc.moveSelectionView(false, {});
    EXPECT_EQ(vc.selectionWidth(), 0.0) << "0, not -1";

    controller.setSegments({}, false, 0);
    EXPECT_TRUE(vc.segments().isEmpty());
    EXPECT_TRUE(vc.stackView->segmentViews().isEmpty());
    // 12 serves as a mark: were the layout pass to place the selection with no segment chosen, the
    // value would change.
    vc.setSelectionWidth(12);
    vc.viewDidLayout();
    EXPECT_EQ(vc.selectionWidth(), 12.0) << "nothing selected: the layout pass leaves the selection view";
    controller.selectSegment(0, false, true);
    EXPECT_EQ(vc.segments().size(), 0);
}

TEST(TQSegmentedControl, ASelectionDuringASlideTakesItOver)
{
    SteppedAnimationDriver driver;
    TQSegmentedContoller controller(style());
    Listener listener;
    controller.setListener(&listener);
    controller.setSegments(items(3), false, 0);
    QWidget *view = controller.view();
    view->resize(view->sizeHint().expandedTo(QSize(300, 30)));
    view->show();
    processEvents();
    TQSegmentedViewController &vc = controller.vc();
    const QList<TQSegmentView *> segments = vc.stackView->segmentViews();

    controller.selectSegment(1, true, true);
    // Stops partway through the first slide, so that its end has not yet run when the second
    // selection starts. Were it to run later, the list would hold 1 as well and two segments could
    // be active.
    driver.step(50);
    controller.selectSegment(2, true, true);
    driver.step(200);
    EXPECT_FALSE(vc.isAnimatingSelection());
    EXPECT_EQ(listener.selected, QList<int>({2})) << "the interrupted slide tells nobody";
    QList<bool> active;
    for (TQSegmentView *segment : segments)
        active << segment->isActive();
    EXPECT_EQ(active, QList<bool>({false, false, true})) << "one active segment";
    EXPECT_DOUBLE_EQ(vc.selectionLeading(), vc.stackView->x() + segments.at(2)->x() + 2.0);
}

// Each row builds its own window and control, moves the pointer onto one segment and off again,
// and reads the opacity of the hover background midway and at the end.
TEST(TQSegmentedControl, HoverFadesInOnInactiveSegmentsOfTheKeyWindowOnly)
{
    SteppedAnimationDriver driver;
    struct Row
    {
        const char *name;
        bool hoverColour;
        int segment; // the one the pointer enters
        double alphaMidway;
        double alphaAfter;
    };
    const Row rows[] = {
        {"an inactive segment fades in over 0.1 s", true, 1, 0.5, 1.0},
        {"the active segment shows no hover", true, 0, 0.0, 0.0},
        {"without a hover colour nothing shows", false, 1, 0.0, 0.0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TQSegmentedContoller::Style look = style();
        if (!row.hoverColour)
            look.hoverColor.reset();
        TQSegmentedContoller controller(look);
        controller.setSegments(items(3), false, 0);
        QWidget window;
        window.setGeometry(100, 100, 400, 100);
        controller.view()->setParent(&window);
        controller.view()->setGeometry(10, 10, 300, 30);
        // Parked at (380, 90), outside the control, which spans 10 to 310 across and 10 to 40
        // down, so the later move counts as entering.
        QCursor::setPos(window.mapToGlobal(QPoint(380, 90)));
        ASSERT_TRUE(showAndActivate(&window));
        driver.step(200);
        TQSegmentView *segment = controller.vc().stackView->segmentViews().at(row.segment);
        EXPECT_EQ(segment->trackingArea()->options(), 545u);

        QCursor::setPos(segment->mapToGlobal(QPoint(segment->width() / 2, segment->height() / 2)));
        processEvents();
        EXPECT_TRUE(segment->isHovered());
        // Half of the 0.1 s fade gives 0.5; the following 100 ms take it past the end, where it
        // must stay at 1.
        driver.step(50);
        EXPECT_NEAR(segment->hoverBG()->alphaValue(), row.alphaMidway, 0.05);
        driver.step(100);
        EXPECT_NEAR(segment->hoverBG()->alphaValue(), row.alphaAfter, 0.001);

        QCursor::setPos(window.mapToGlobal(QPoint(380, 90)));
        processEvents();
        EXPECT_FALSE(segment->isHovered());
        driver.step(150);
        EXPECT_NEAR(segment->hoverBG()->alphaValue(), 0.0, 0.001) << "left: faded out";
        // The window is declared after the controller and so destroyed first; it would delete the
        // view as its child while the controller still refers to it.
        controller.view()->setParent(nullptr);
    }
}
