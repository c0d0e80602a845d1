/*
 * Checks the outline of rounded rectangles as element lists, its reversal, and the painter paths
 * built for strokes, frames and separate corner radii. Most expectations are exact points of a 100
 * × 40 rectangle.
 */
#include "toolkit/cocoa/BezierPath.h"

#include <gtest/gtest.h>

using namespace purgo;
using Element = BezierPath::Element;

namespace {

// Drops element types and control points, leaving just the route of the contour.
QList<QPointF> endPoints(const QList<Element> &elements)
{
    QList<QPointF> points;
    for (const auto &e : elements)
        points.append(e.point);
    return points;
}

} // namespace

TEST(BezierPath, ContourCornersAndControlPoints)
{
    // The ten elements are the start, four corner curves and five lines. The contour begins and
    // ends halfway up the left side, at (0, 20).
    const auto elements = BezierPath::roundedRectElementList(QRectF(0, 0, 100, 40), 0, 8, false);
    ASSERT_EQ(elements.size(), 10);
    EXPECT_EQ(endPoints(elements),
              (QList<QPointF>{{0, 20}, {0, 8}, {8, 0}, {92, 0}, {100, 8}, {100, 32}, {92, 40}, {8, 40}, {0, 32}, {0, 20}}));
    EXPECT_EQ(elements[2], Element::curveTo({8, 0}, {0, 4}, {4, 0}));
    EXPECT_EQ(elements[1].type, Element::Type::LineTo);
}

TEST(BezierPath, InsetScalesTowardsTheCentre)
{
    // An inset of 10 scales about the centre (50, 20) by 80/100 across and 20/40 down. So (100, 8)
    // becomes (50 + 50 × 0.8, 20 − 12 × 0.5) = (90, 14), and corners are no longer circular.
    const auto elements = BezierPath::roundedRectElementList(QRectF(0, 0, 100, 40), 10, 8, false);
    EXPECT_EQ(elements[0].point, QPointF(10, 20)); // (0, 20)
    EXPECT_EQ(elements[4].point, QPointF(90, 14)); // (100, 8)
    // The rectangle's origin moves the contour along.
    const auto moved = BezierPath::roundedRectElementList(QRectF(5, 7, 100, 40), 0, 8, false);
    EXPECT_EQ(moved[0].point, QPointF(5, 27));
}

TEST(BezierPath, ReversedContourTracesBack)
{
    const double h = 40, r = 8, c = 4;
    const auto reversed = BezierPath::roundedRectElementList(QRectF(0, 0, 100, h), 0, r, true);
    ASSERT_EQ(reversed.size(), 10);
    // Opens with a line, not a move, so the contour can continue a path already begun.
    EXPECT_EQ(reversed[0], Element::lineTo({0, h / 2}));
    EXPECT_EQ(reversed[1], Element::lineTo({0, h - r}));
    // Runs from (0, 32) to (8, 40). Going backwards, the control points swap places as well.
    EXPECT_EQ(reversed[2], Element::curveTo({r, h}, {0, h - c}, {c, h}));
    // Reversing twice gives the contour back.
    const auto forward = BezierPath::roundedRectElementList(QRectF(0, 0, 100, h), 0, r, false);
    EXPECT_EQ(BezierPath::reversedElements(BezierPath::reversedElements(forward)), forward);
}

TEST(BezierPath, StrokeAndFramePaths)
{
    const QRectF rect(0, 0, 100, 40);
    const QPainterPath stroke = BezierPath::insetRoundedRectPath(rect, 4, 8);
    EXPECT_EQ(QPointF(stroke.elementAt(0)), QPointF(0, 20));
    // A width of 4 puts the inner contour 2 inside the rectangle.
    EXPECT_EQ(stroke.currentPosition(), QPointF(2, 20)); // open, ends on the inset contour

    const QPainterPath frame = BezierPath::roundedRectFramePath(rect, 5, 8);
    // Under this rule the hole stays empty only if the inner contour runs against the outer one,
    // so that the windings cancel to 0.
    EXPECT_EQ(frame.fillRule(), Qt::WindingFill);
    EXPECT_TRUE(frame.contains(QPointF(2.5, 20)));   // inside the band
    EXPECT_TRUE(frame.contains(QPointF(50, 38)));
    EXPECT_FALSE(frame.contains(QPointF(50, 20)));   // the hole
}

TEST(BezierPath, EmptyRectanglesHaveNoContour)
{
    EXPECT_TRUE(BezierPath::roundedRectElementList(QRectF(0, 0, 0, 40), 0, 8, false).isEmpty());
    // A height of 0 must not lead to a division that leaves infinite or undefined coordinates in
    // the path.
    const QPainterPath frame = BezierPath::roundedRectFramePath(QRectF(0, 0, 10, 0), 2, 2);
    for (int i = 0; i < frame.elementCount(); ++i) {
        EXPECT_TRUE(std::isfinite(frame.elementAt(i).x));
        EXPECT_TRUE(std::isfinite(frame.elementAt(i).y));
    }
}

TEST(RoundedRectPath, RadiiPerCorner)
{
    const QRectF rect(0, 0, 100, 50);
    const QPainterPath plain = roundedRectPath(rect, 0, 0, 0, 0);
    EXPECT_EQ(QPointF(plain.elementAt(0)), QPointF(0, 50));
    EXPECT_EQ(plain.boundingRect(), rect);
    EXPECT_TRUE(plain.contains(QPointF(0.5, 0.5)));
    EXPECT_TRUE(plain.contains(QPointF(99.5, 49.5)));

    const QPainterPath rounded = roundedRectPath(rect, 20, 0, 10, 0);
    EXPECT_EQ(QPointF(rounded.elementAt(0)), QPointF(0, 50));
    // The corner's centre is (20, 20), about 25.5 away and beyond the radius of 20. For r3 it is
    // (90, 40), about 12.7 away with a radius of 10.
    EXPECT_FALSE(rounded.contains(QPointF(2, 2)));    // r1 at (min x, min y)
    EXPECT_TRUE(rounded.contains(QPointF(98, 2)));    // r2 = 0
    EXPECT_FALSE(rounded.contains(QPointF(99, 49)));  // r3 at (max x, max y)
    EXPECT_TRUE(rounded.contains(QPointF(1, 49)));    // r4 = 0
    EXPECT_TRUE(rounded.contains(QPointF(20, 20)));
    EXPECT_NEAR(rounded.boundingRect().width(), 100, 1e-6);
}
