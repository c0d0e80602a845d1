/*
 * Draws a PopupWindowMainView onto a recording device and checks the fills it leaves, their order,
 * colours and shape. The background comes first and the header band over it, with an optional
 * block of the caller's before both. The last test follows the view's layer, which is set up when
 * the view first gets a parent and then takes radius changes at once but border colours only in
 * layoutView().
 */
#include "toolkit/ui-kit/views/PopupWindowMainView.h"

#include "toolkit/ui-kit/style/FigmaColor.h"

#include "tests/common/RecordingPaintDevice.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtGui/QPainter>

using namespace purgo;
using namespace purgo::test;

namespace {

// The painter lives in an inner block, so drawing has ended before the records are read. The whole
// bounds are passed as the area to draw.
QList<PaintRecord> drawn(PopupWindowMainView &view)
{
    RecordingPaintDevice device(view.size());
    {
        QPainter painter(&device);
        view.drawRect(painter, QRectF(view.rect()));
    }
    return device.records();
}

// A rectangle from Qt's top-down coordinates into the bottom-up ones the design is given in.
QRectF bottomUp(const QRectF &r, double height)
{
    // Flipping turns the lower edge into the new y: a band from 0.25 to 47.75 in a view 200 high
    // gets y = 200 - 47.75 = 152.25.
    return QRectF(r.x(), height - r.bottom(), r.width(), r.height());
}

} // namespace

TEST(PopupWindowMainView, DefaultsFillTheBoundsAndDrawTheHeaderBand)
{
    PopupWindowMainView view;
    view.resize(300, 200);
    EXPECT_EQ(view.headerHeight(), 48);
    EXPECT_EQ(view.cornerRadius(), 32);
    EXPECT_TRUE(view.drawHeader());
    EXPECT_TRUE(view.drawBackground());
    EXPECT_EQ(view.borderColor(), color(FigmaColor::stroke_1));
    EXPECT_EQ(view.mouseDownCanMoveWindow(), true);

    const QList<PaintRecord> records = drawn(view);
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].rect(), QRectF(0, 0, 300, 200));
    EXPECT_EQ(records[0].colour(), color(FigmaColor::bg_10).resolved());
    EXPECT_EQ(records[1].kind, PaintRecord::Kind::Fill) << "filled, never stroked";
    EXPECT_EQ(records[1].colour(), color(FigmaColor::pop_up_bg1).resolved());
    // In bottom-up terms: from y = 152.25 to 199.75, x from 0.25 to 299.75.
    EXPECT_TRUE(nearlyEqual(bottomUp(records[1].rect(), 200), QRectF(0.25, 152.25, 299.5, 47.5), 0.001));

    // The upper corners are arcs of radius 32 centred at (32.25, 167.75) and (267.75, 167.75).
    const QPainterPath band = records[1].path;
    for (const QPointF centre : {QPointF(32.25, 200 - 167.75), QPointF(267.75, 200 - 167.75)}) {
        // A diagonal step of length √2 towards the upper corner. 22 steps reach 31.1, just within
        // the radius of 32, and 23.5 steps reach 33.2, just beyond it. A square corner would
        // contain both points.
        const QPointF towardsCorner(centre.x() < 150 ? -1 : 1, -1);
        EXPECT_TRUE(band.contains(centre + towardsCorner * 22)) << "inside the arc";
        EXPECT_FALSE(band.contains(centre + towardsCorner * 23.5)) << "outside the arc";
    }
    // This point lies 0.75 from the side and from the lower edge, where a rounded corner of radius
    // 32 would leave it out.
    EXPECT_TRUE(band.contains(QPointF(1, 47))) << "the lower corners are square";
    EXPECT_TRUE(band.contains(QPointF(299, 47)));
}

TEST(PopupWindowMainView, OnlyTheFirstDrawBlockWhenHeaderAndBackgroundAreOff)
{
    PopupWindowMainView view;
    view.resize(200, 100);
    view.setDrawHeader(false);
    view.setDrawBackground(false);
    QList<QRectF> bounds;
    // The block notes the rectangle it is given and paints one green pixel, so its place among the
    // records can be seen.
    view.setFirstDrawBlock([&](QPainter &painter, const QRectF &rect) {
        bounds.append(rect);
        painter.fillRect(QRectF(0, 0, 1, 1), Qt::green);
    });
    const QList<PaintRecord> records = drawn(view);
    EXPECT_EQ(bounds, QList<QRectF>{QRectF(0, 0, 200, 100)});
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.first().colour(), QColor(Qt::green));

    // The first block runs before the background.
    view.setDrawBackground(true);
    const QList<PaintRecord> both = drawn(view);
    // The header is still off, so the two records are the block's fill and the background.
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both[0].colour(), QColor(Qt::green));
}

TEST(PopupWindowMainView, LayerIsSetUpOnceAndFollowsRadiusAndBorderColour)
{
    // Both parents are declared before the view, so the view is destroyed first and leaves its
    // parent. The other way round, the parent would try to delete an object on the stack.
    QWidget superview;
    QWidget other;
    PopupWindowMainView view;
    view.resize(100, 80);
    EXPECT_FALSE(view.hasLayer());
    view.setCornerRadius(24);
    EXPECT_EQ(view.layerCornerRadius(), 0) << "only stored before the set-up";

    view.setParent(&superview);
    EXPECT_TRUE(view.isConfigured());
    EXPECT_TRUE(view.layerMasksToBounds());
    EXPECT_EQ(view.layerCornerRadius(), 24);
    EXPECT_EQ(view.layerBorderWidth(), 0.5);

    view.setCornerRadius(10);
    EXPECT_EQ(view.layerCornerRadius(), 10) << "reaches the layer at once";
    // Neither waking from a form nor a second parent may repeat the set-up; the radius set in
    // between has to survive.
    view.awakeFromNib();
    view.setParent(&other);
    EXPECT_EQ(view.layerCornerRadius(), 10) << "not set up again";

    view.setBorderColor(DynamicColor(QColor(Qt::red)));
    EXPECT_NE(view.layerBorderColor(), QColor(Qt::red)) << "waits for the layout pass";
    view.layoutView();
    EXPECT_EQ(view.layerBorderColor(), QColor(Qt::red));
}
