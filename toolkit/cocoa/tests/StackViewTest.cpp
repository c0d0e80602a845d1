/*
 * Shows a stack view at a known size and compares the geometry its members end up with. Events are
 * processed before sizes are read, because Qt delivers layout requests through the event loop.
 * Members are created without a parent and become children of the stack, which deletes them with
 * itself.
 */
#include "toolkit/cocoa/StackView.h"

#include <gtest/gtest.h>

#include <QtWidgets/QApplication>

using namespace purgo;

namespace stack_view_test {

// A view with a fixed natural size.
class Sized final : public QWidget
{
public:
    explicit Sized(QSize natural) : m_natural(natural)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    [[nodiscard]] QSize sizeHint() const override { return m_natural; }

private:
    QSize m_natural;
};

int layoutWidthOf(StackView &stack, int width)
{
    stack.resize(width, 20);
    stack.show();
    QApplication::processEvents();
    return stack.width();
}

TEST(StackView, DistributionsShareTheRoom)
{
    struct Row
    {
        const char *name;
        StackView::Distribution distribution;
        bool middleHidden;
        QList<int> expectedWidths; // of the three views, hidden ones ignored
    };
    // Proportional widths are 360 times a member's share of the natural total: 100/180 gives 200.
    // With the 50 hidden the total is 130, so 100/130 gives about 276.9 and 30/130 about 83.1,
    // within the tolerance of 1.
    const QList<Row> rows{
        {"gravity areas: natural sizes", StackView::Distribution::gravityAreas, false, {100, 50, 30}},
        {"fill proportionally", StackView::Distribution::fillProportionally, false, {200, 100, 60}},
        {"fill proportionally, hidden member takes no room", StackView::Distribution::fillProportionally, true,
         {276, 0, 84}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        StackView stack;
        stack.setSpacing(0);
        stack.setDistribution(row.distribution);
        auto *a = new Sized(QSize(100, 20));
        auto *b = new Sized(QSize(50, 20));
        auto *c = new Sized(QSize(30, 20));
        stack.addArrangedSubview(a);
        stack.addArrangedSubview(b);
        stack.addArrangedSubview(c);
        b->setVisible(!row.middleHidden);
        layoutWidthOf(stack, 360);
        EXPECT_NEAR(a->width(), row.expectedWidths[0], 1);
        if (!row.middleHidden) {
            EXPECT_NEAR(b->width(), row.expectedWidths[1], 1);
        }
        EXPECT_NEAR(c->width(), row.expectedWidths[2], 1);
    }
}

TEST(StackView, FillTakesTheGivenSizeAndMembersCanBeInsertedAndRemoved)
{
    StackView stack(StackView::Orientation::vertical);
    stack.setSpacing(4);
    stack.setDistribution(StackView::Distribution::fill);
    auto *a = new Sized(QSize(40, 10));
    auto *b = new Sized(QSize(40, 10));
    stack.addArrangedSubview(a);
    stack.insertArrangedSubview(b, 0);
    EXPECT_EQ(stack.arrangedSubviews(), (QList<QWidget *>{b, a}));
    stack.resize(80, 200);
    stack.show();
    QApplication::processEvents();
    EXPECT_EQ(stack.size(), QSize(80, 200));
    EXPECT_EQ(a->width(), 80);
    // One gap of 4 leaves 196 for the two members; how they split it is left open.
    EXPECT_EQ(a->height() + b->height() + 4, 200);

    stack.removeArrangedSubview(b);
    EXPECT_EQ(stack.arrangedSubviews(), (QList<QWidget *>{a}));
    // Removal ends the arrangement, not the parenthood: the stack still owns b, and a caller who
    // wants it gone must delete it.
    EXPECT_EQ(b->parentWidget(), &stack);
}

} // namespace stack_view_test
