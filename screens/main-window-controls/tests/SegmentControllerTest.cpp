// The segmented state tabs: geometry, the selection callback, presses and the hover capsule.
#include "screens/main-window-controls/SegmentController.h"
#include "screens/main-window-controls/tests/ControlsTestSupport.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/views/ViewControllerFactory.h"
#include "toolkit/cocoa/Appearance.h"
#include "foundation/base/SmallUtilities.h"
#include "foundation/base/TextAttributes.h"

#include <QtWidgets/QGraphicsOpacityEffect>

#include <gtest/gtest.h>

using namespace purgo;

namespace {

// Hosts one controller in a 300 by 36 widget and records the indexes its callback reports. SetUp
// already leaves one entry, a 0, in m_calls, so tests that count their own calls clear the list
// first.
class SegmentControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_controller = instantiateFromNib<SegmentController>(false);
        m_controller->setOnSegmentSelected([this](qint64 index) { m_calls.append(index); });
        m_host.resize(300, 36);
        QWidget *view = m_controller->view();
        // The host becomes the superview, whose opacity the press test changes later.
        view->setParent(&m_host);
        view->setGeometry(0, 0, 300, 36);
        // Runs after setGeometry because the segment widths are worked out from the width of the
        // view; the numbers in the tests rest on 300.
        m_controller->layoutSegments();
        m_host.show();
    }

    SegmentButton *button(int i) const { return m_controller->buttons().at(i).first; }
    // Returns the first foreground colour found in the title's runs, or an invalid QColor when no
    // run has one. Two titles without a colour would therefore compare equal and fail the check
    // for different colours.
    static QColor titleColour(SegmentButton *b)
    {
        const auto &runs = b->attributedTitle().runs;
        for (const auto &run : runs) {
            const QVariant colour = run.attributes.value(TextAttribute::foregroundColor);
            if (colour.isValid())
                return colour.value<QColor>();
        }
        return {};
    }

    QWidget m_host;
    std::shared_ptr<SegmentController> m_controller;
    QList<qint64> m_calls;
};

} // namespace

TEST_F(SegmentControllerTest, LoadsWithTheFirstSegmentAndCallsOnceWithZero)
{
    // The list is compared whole, so a second call while loading would fail here as well as a
    // wrong index.
    EXPECT_EQ(m_calls, QList<qint64>{0});
    EXPECT_EQ(m_controller->selectedSegment(), 0);
    EXPECT_TRUE(button(0)->isSelected());
    EXPECT_FALSE(button(1)->isSelected());
    EXPECT_EQ(m_controller->verticalAlignment(), 0.0);
    QStringList titles;
    for (const auto &pair : m_controller->buttons())
        titles << pair.first->title();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("All programs"), QStringLiteral("Active"), QStringLiteral("Disabled")}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(button(i)->segmentIndex(), i);
}

TEST_F(SegmentControllerTest, GeometryOfThreeSegmentsIn300Points)
{
    // Three segments have four gaps of 3 around them: (300 - 4 * 3) / 3 = 96.
    EXPECT_DOUBLE_EQ(m_controller->segmentWidth(), 96.0);
    EXPECT_DOUBLE_EQ(m_controller->segmentLeadingOffset(0), 3.0);
    // Each step is a width and a gap, 96 + 3 = 99, so the offsets are 3, 3 + 99 = 102 and 3 + 2 *
    // 99 = 201. The last segment ends at 297, which leaves the closing gap of 3.
    EXPECT_DOUBLE_EQ(m_controller->segmentLeadingOffset(1), 102.0);
    EXPECT_DOUBLE_EQ(m_controller->segmentLeadingOffset(2), 201.0);
    // The height follows the same gap above and below: 36 - 2 * 3 = 30.
    EXPECT_EQ(button(2)->geometry(), QRect(201, 3, 96, 30));
    EXPECT_EQ(m_controller->selectedSegmentView()->geometry(), QRect(3, 3, 96, 30));
}

TEST_F(SegmentControllerTest, ProgrammaticSelection)
{
    m_calls.clear();
    struct Row
    {
        const char *name;
        qint64 index;
    };
    // An index out of range and the index already selected are both dropped without a callback. A
    // press on the active segment differs: it reports its index again, as the next test shows.
    for (const Row &row : {Row{"negative", -1}, Row{"past the end", 3}, Row{"the current one", 0}}) {
        SCOPED_TRACE(row.name);
        m_controller->selectSegmentWithIndex(row.index, false);
        EXPECT_TRUE(m_calls.isEmpty());
        EXPECT_EQ(m_controller->selectedSegment(), 0);
    }
    m_controller->selectSegmentWithIndex(2, false);
    EXPECT_EQ(m_calls, QList<qint64>{2}) << "not animated: at once";
    EXPECT_DOUBLE_EQ(m_controller->selectionLeading(), 201.0);
    EXPECT_EQ(m_controller->selectedSegmentView()->x(), 201);

    m_calls.clear();
    m_controller->selectSegmentWithIndex(1, true);
    EXPECT_TRUE(m_calls.isEmpty()) << "animated: after the slide";
    EXPECT_TRUE(button(1)->isSelected()) << "the look changes at once";
    EXPECT_FALSE(button(2)->isSelected());
    // During the slide the two answers disagree on purpose: the buttons already show segment 1,
    // while selectedSegment() stays at 2 until the slide ends. Code that needs the settled value
    // has to wait for the callback.
    EXPECT_EQ(m_controller->selectedSegment(), 2);
    // The end of the slide arrives through the event loop, so the loop has to run before the
    // result can be read.
    test::spinUntil([&] { return !m_calls.isEmpty(); });
    EXPECT_EQ(m_calls, QList<qint64>{1});
    EXPECT_EQ(m_controller->selectedSegment(), 1);
    EXPECT_DOUBLE_EQ(m_controller->selectionLeading(), 102.0);
}

TEST_F(SegmentControllerTest, PressesSlideAndAreIgnoredWhileTransparent)
{
    m_calls.clear();
    button(0)->performClick();
    // Even without a distance to cover, a press reports later and not from inside performClick().
    EXPECT_TRUE(m_calls.isEmpty());
    test::spinUntil([&] { return !m_calls.isEmpty(); });
    EXPECT_EQ(m_calls, QList<qint64>{0}) << "the active segment again: the same index after the slide";

    m_calls.clear();
    auto *effect = new QGraphicsOpacityEffect;
    effect->setOpacity(0.0);
    // The host takes ownership of the effect, and setting null further down deletes it, so the
    // local pointer must not be used after that.
    m_host.setGraphicsEffect(effect);
    button(2)->performClick();
    // A call that should not come cannot be waited for, so the loop runs for a fixed time, meant
    // to outlast a slide, before the list is checked.
    test::spin(350);
    EXPECT_TRUE(m_calls.isEmpty()) << "the superview's alpha is 0";
    m_host.setGraphicsEffect(nullptr);

    // The same press works once the effect is gone, which shows that the opacity alone had blocked
    // it.
    button(2)->performClick();
    test::spinUntil([&] { return !m_calls.isEmpty(); });
    EXPECT_EQ(m_calls, QList<qint64>{2});
    EXPECT_NE(titleColour(button(2)), titleColour(button(0))) << "selected and plain text colours differ";
}

TEST_F(SegmentControllerTest, HoverCapsuleFollowsThePointerAndHidesOnDisappear)
{
    EXPECT_TRUE(m_controller->hoverEffectView()->isHidden());
    button(2)->setIsHovered(true);
    EXPECT_FALSE(m_controller->hoverEffectView()->isHidden());
    EXPECT_EQ(m_controller->hoveredSegment(), button(2));
    // Three gaps and two widths lie before the third segment: 9 + 2 * 288 / 3 = 9 + 192 = 201, the
    // same as segmentLeadingOffset(2).
    EXPECT_DOUBLE_EQ(m_controller->hoverViewLeading(), 3 * 3 + 2 * (300 - 12) / 3.0);
    EXPECT_EQ(m_controller->hoverEffectView()->x(), 201);
    test::grabToArtefacts(&m_host, QStringLiteral("segment_tabs_selected_first_hover_third"));
    // The selection moves while the third button stays hovered, so the second picture shows
    // capsule and selection apart in a new arrangement.
    m_controller->selectSegmentWithIndex(1, false);
    test::grabToArtefacts(&m_host, QStringLiteral("segment_tabs_selected_second_hover_third"));

    button(2)->setIsHovered(false);
    EXPECT_TRUE(m_controller->hoverEffectView()->isHidden());
    EXPECT_EQ(m_controller->hoveredSegment(), nullptr);

    button(0)->setIsHovered(true);
    EXPECT_FALSE(m_controller->hoverEffectView()->isHidden());
    m_controller->view()->hide(); // the pointer is nowhere over the hidden view
    // Hiding the view has to clear the button's own flag too; otherwise the capsule could come
    // back with the view although the pointer is elsewhere.
    EXPECT_FALSE(button(0)->isHovered());
    EXPECT_TRUE(m_controller->hoverEffectView()->isHidden());
}
