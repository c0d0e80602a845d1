// The box an onboarding page lays over a control: which constraints of its form it finds and
// moves, a box without a superview, the bottom-up frame it takes from a control before and after
// the control moves; and the arrow view a form points with.
#include "screens/main-window-controls/ArrowContainerView.h"
#include "screens/main-window-controls/FrameSettableOverlayView.h"
#include "screens/main-window-controls/tests/ControlsTestSupport.h"
#include "platform/Bundle.h"

#include <QtGui/QPainter>

#include <gtest/gtest.h>

namespace purgo {
namespace {

using A = LayoutAttribute;
constexpr LayoutRelation eq = LayoutRelation::equal;

/// A 400 × 300 superview holding a box placed at (20, 30) bottom-up, 100 × 50, by the four
/// constraints of the recognised shape; a row may replace one of them.
struct BoxForm
{
    QWidget superview;
    FrameSettableOverlayView *box = nullptr;
    // Kept as members and not yet active, so that a row can change or replace one before
    // activate() puts them in force.
    LayoutConstraintPtr left, bottom, width, height;

    BoxForm()
    {
        superview.resize(400, 300);
        box = new FrameSettableOverlayView(&superview);
        // Leaves the placing of the box to the four constraints alone.
        setTranslatesAutoresizingMaskIntoConstraints(box, false);
        left = LayoutConstraint::make(box, A::left, eq, &superview, A::left, 1.0, 20);
        // Reads superview.bottom = box.bottom + 30: the box ends 30 above the lower edge, at 270
        // of 300 counted from the top, which is y = 30 bottom-up.
        bottom = LayoutConstraint::make(&superview, A::bottom, eq, box, A::bottom, 1.0, 30);
        width = LayoutConstraint::make(box, A::width, eq, nullptr, A::notAnAttribute, 1.0, 100);
        height = LayoutConstraint::make(box, A::height, eq, nullptr, A::notAnAttribute, 1.0, 50);
    }
    void activate() { LayoutConstraint::activate({left, bottom, width, height}); }
    [[nodiscard]] QRectF bottomUpFrame() const { return bottomUpBoundsOf(box, &superview); }
};

TEST(FrameSettableOverlayViewTest, FindsOnlyTheRequiredUnitEqualitiesOfItsShape)
{
    struct Row
    {
        const char *what;
        std::function<void(BoxForm &)> change;
        QRectF afterMove; // bottom-up, after setOverlayFrame((50, 60, 120, 40))
    };
    // A constraint the box does not take keeps its old value while the others move. With the width
    // not taken, the frame asked for is 120 wide but the box stays at 100; with the left not
    // found, x stays at 20 and not 50.
    const Row rows[] = {
        {"all four found", [](BoxForm &) {}, {50, 60, 120, 40}},
        {"a width of priority 999 is not taken", [](BoxForm &f) { f.width->setPriority(999); }, {50, 60, 100, 40}},
        {"a width of multiplier 0.5 is not taken",
         [](BoxForm &f) { f.width = LayoutConstraint::make(f.box, A::width, eq, nullptr, A::notAnAttribute, 0.5, 100); },
         {50, 60, 100, 40}},
        {"a left written as superview.left = box.left + c is not found",
         [](BoxForm &f) { f.left = LayoutConstraint::make(&f.superview, A::left, eq, f.box, A::left, 1.0, -20); },
         {20, 60, 120, 40}},
        {"a bottom written as box.bottom = superview.bottom + c is not found",
         [](BoxForm &f) { f.bottom = LayoutConstraint::make(f.box, A::bottom, eq, &f.superview, A::bottom, 1.0, -30); },
         {50, 30, 120, 40}},
        {"a leading edge is never taken",
         [](BoxForm &f) { f.left = LayoutConstraint::make(f.box, A::leading, eq, &f.superview, A::leading, 1.0, 20); },
         {20, 60, 120, 40}},
        {"an inequality is never taken",
         [](BoxForm &f) {
             // An upper limit does not fix the height, so the box is resized by hand to start at
             // 50 like the other forms.
             f.height = LayoutConstraint::make(f.box, A::height, LayoutRelation::lessThanOrEqual, nullptr,
                                               A::notAnAttribute, 1.0, 50);
             f.box->resize(f.box->width(), 50);
         },
         {50, 60, 120, 50}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        BoxForm form;
        row.change(form);
        form.activate();
        // Every variant has to start from the same frame, or a difference after the move would
        // prove nothing. The rewritten ones do: superview.left = box.left − 20 also gives 20, and
        // a multiplier of 0.5 has no second item to scale, which leaves the constant 100.
        ASSERT_EQ(form.bottomUpFrame(), QRectF(20, 30, 100, 50)) << "the form placed the box";
        form.box->awakeFromNib();
        form.box->setOverlayFrame(QRectF(50, 60, 120, 40));
        EXPECT_EQ(form.bottomUpFrame(), row.afterMove);
    }
}

TEST(FrameSettableOverlayViewTest, WhereSeveralMatchTheLastWins)
{
    BoxForm form;
    // Has the same value as form.width, so the two do not conflict and only the identity of the
    // pointer tells which one was taken.
    const auto second = LayoutConstraint::make(form.box, A::width, eq, nullptr, A::notAnAttribute, 1.0, 100);
    form.activate();
    LayoutConstraint::activate({second});
    form.box->awakeFromNib();
    EXPECT_EQ(form.box->widthConstraint(), second);
    EXPECT_EQ(form.box->leftConstraint(), form.left);
    EXPECT_EQ(form.box->bottomConstraint(), form.bottom);
    EXPECT_EQ(form.box->heightConstraint(), form.height);
}

TEST(FrameSettableOverlayViewTest, FollowsAControlAndIgnoresNoViewAndNoSuperview)
{
    QWidget window;
    window.resize(500, 400);
    auto *button = new QWidget(&window);
    button->setGeometry(300, 320, 90, 30); // top-down
    BoxForm form;
    // form.superview is a member, yet it becomes a child of window here. Since form is declared
    // after window it is destroyed first and leaves the parent's list of children; in the opposite
    // order window would delete an object that was not allocated with new.
    form.superview.setParent(&window);
    form.superview.setGeometry(0, 0, 400, 300);
    form.activate();
    form.box->awakeFromNib();
    window.show();

    form.box->setOverlayFrameFromView(nullptr);
    EXPECT_EQ(form.bottomUpFrame(), QRectF(20, 30, 100, 50)) << "no view: nothing moves";

    // The button's bounds in the superview's bottom-up coordinates: y = 300 − 320 − 30.
    form.box->setOverlayFrameFromView(button);
    EXPECT_EQ(form.bottomUpFrame(), QRectF(300, -50, 90, 30));

    // Worked out as before: y = 300 − 100 − 30 = 170. The box does not track the control, so the
    // frame has to be set again after a move.
    button->move(40, 100);
    form.box->setOverlayFrameFromView(button);
    EXPECT_EQ(form.bottomUpFrame(), QRectF(40, 170, 90, 30)) << "called again after the control moved";

    form.box->setParent(nullptr);
    const QRect before = form.box->geometry();
    form.box->setOverlayFrameFromView(button);
    EXPECT_EQ(form.box->geometry(), before) << "a box taken out of its superview changes nothing";
    // Without a parent nothing else deletes the box.
    delete form.box;
}

TEST(ArrowContainerViewTest, DefaultsAndDrawingOnlyWithAnImage)
{
    ArrowContainerView view;
    EXPECT_FALSE(view.arrowLine()) << "no image name: nothing of its own";
    view.stratchableImageName = QStringLiteral("overlay_stretch_arrow");
    // An ASSERT, since the optional line is dereferenced next.
    ASSERT_TRUE(view.arrowLine());
    EXPECT_EQ(view.arrowLine()->first, QPointF(0, 0));
    EXPECT_EQ(view.arrowLine()->second, QPointF(100, 100));

    // Drawn: the picture covers the diagonal from the lower-left to the upper-right corner.
    platform::Bundle::setMainBundlePath(QStringLiteral(PURGO_BUNDLE_DIR));
    // With a view of 100 × 100 the default line from (0, 0) to (100, 100) runs exactly from corner
    // to corner. Its points count from the bottom, image rows from the top, so it passes where x +
    // y is about 100, as at pixel (50, 50).
    view.resize(100, 100);
    const auto paint = [&view] {
        QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        view.drawRect(painter, QRectF(0, 0, 100, 100));
        return image;
    };
    QImage drawn = paint();
    EXPECT_GT(qAlpha(drawn.pixel(50, 50)), 0) << "the middle of the line";
    EXPECT_EQ(qAlpha(drawn.pixel(90, 10 + 80)), 0) << "the lower-right corner stays clear";
    EXPECT_EQ(qAlpha(drawn.pixel(10, 10)), 0) << "the upper-left corner stays clear";

    // Without a name there is no line and therefore no picture; a grid of every tenth pixel stands
    // for the whole image.
    view.stratchableImageName.reset();
    drawn = paint();
    for (int y = 0; y < 100; y += 10)
        for (int x = 0; x < 100; x += 10)
            ASSERT_EQ(qAlpha(drawn.pixel(x, y)), 0);
    // The name is set again so that only the equal end points can be the reason for the missing
    // arrow.
    view.stratchableImageName = QStringLiteral("overlay_stretch_arrow");
    view.endPositionX = 0;
    view.endPositionY = 0;
    drawn = paint();
    EXPECT_EQ(qAlpha(drawn.pixel(0, 99)), 0) << "equal points draw no arrow";
    platform::Bundle::setMainBundlePath(QString());
}

} // namespace
} // namespace purgo
