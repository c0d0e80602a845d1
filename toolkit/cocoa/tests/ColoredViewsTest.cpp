/*
 * Draws the simple coloured views into a recording device or an image and checks the shapes,
 * colours and order of what they paint. Replaced screens fix the scale, since hairline borders and
 * separators of half a point change their width with it. Some tests call the view's backing or
 * window hooks directly, so they need no real change of screen. Appearance and screens are
 * process-wide, so the tests that replace them also drop the replacement.
 */
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/cocoa/SeparatorView.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"

#include "tests/common/RecordingPaintDevice.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <QtGui/QPainter>

using namespace purgo;
using namespace purgo::test;

namespace {

// Calls the view's drawing directly, without a window or paint event, and returns what the device
// recorded. The whole view is passed as the area to draw.
QList<PaintRecord> drawn(View &view)
{
    RecordingPaintDevice device(view.size());
    {
        // The painter lives in its own block so that it has finished with the device before the
        // records are read.
        QPainter painter(&device);
        view.drawRect(painter, QRectF(view.rect()));
    }
    return device.records();
}

// Tells a rounded outline from a plain one: Qt builds rounded corners from cubic curves, while a
// plain rectangle has only move and line elements.
bool hasCurves(const QPainterPath &path)
{
    for (int i = 0; i < path.elementCount(); ++i) {
        if (path.elementAt(i).type == QPainterPath::CurveToElement)
            return true;
    }
    return false;
}

} // namespace

TEST(ColoredView, ShapeFillAndStrokeFollowColoursAndTheHairlineRule)
{
    struct Row
    {
        const char *name;
        std::optional<QColor> background;
        std::optional<QColor> border;
        double borderWidth;
        double scale;
        QList<PaintRecord::Kind> kinds;
        QRectF shape;
        double lineWidth;
    };
    // The shape is the 100 × 40 view inset by half the line width on each side: a width of 2 gives
    // (1, 1, 98, 38). A width of 0.5 stays 0.5 at scale 2 and insets by 0.25. At scale 1 it grows
    // to 1.0, so the inset becomes 0.5. The inset applies to a fill even when no border is drawn.
    const Row rows[] = {
        {"nothing set paints nothing", std::nullopt, std::nullopt, 2, 1, {}, {}, 0},
        {"border only strokes", std::nullopt, QColor(Qt::red), 2, 1, {PaintRecord::Kind::Stroke}, QRectF(1, 1, 98, 38), 2},
        {"background only fills", QColor(Qt::blue), std::nullopt, 2, 1, {PaintRecord::Kind::Fill}, QRectF(1, 1, 98, 38), 2},
        {"both: fill before stroke", QColor(Qt::blue), QColor(Qt::red), 2, 1,
         {PaintRecord::Kind::Fill, PaintRecord::Kind::Stroke}, QRectF(1, 1, 98, 38), 2},
        {"hairline at scale 2", std::nullopt, QColor(Qt::red), 0.5, 2, {PaintRecord::Kind::Stroke},
         QRectF(0.25, 0.25, 99.5, 39.5), 0.5},
        {"hairline at scale 1", std::nullopt, QColor(Qt::red), 0.5, 1, {PaintRecord::Kind::Stroke},
         QRectF(0.5, 0.5, 99, 39), 1.0},
        {"width 0 is the thinnest line", std::nullopt, QColor(Qt::red), 0, 1, {PaintRecord::Kind::Stroke},
         QRectF(0, 0, 100, 40), 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The screens are replaced before the view exists and outlive it, so the row's scale holds
        // for everything the view does.
        ScopedScreens screens({screenWithScale(row.scale)});
        ColoredView view;
        view.resize(100, 40);
        // An unset colour is left untouched here, which is different from setting a transparent
        // one: nothing at all may be recorded for it.
        if (row.background)
            view.setBackgroundColor(DynamicColor(*row.background));
        if (row.border)
            view.setBorderColor(DynamicColor(*row.border));
        view.setBorderWidth(row.borderWidth);
        const QList<PaintRecord> records = drawn(view);
        QList<PaintRecord::Kind> kinds;
        for (const PaintRecord &r : records) {
            kinds.append(r.kind);
            // Fill and stroke share one rectangle, so the border is centred on the edge of the
            // fill.
            EXPECT_TRUE(nearlyEqual(r.rect(), row.shape));
            EXPECT_FALSE(hasCurves(r.path)) << "corner radius 0 is a plain rectangle";
            if (r.kind == PaintRecord::Kind::Stroke) {
                EXPECT_EQ(r.lineWidth(), row.lineWidth);
            }
            EXPECT_EQ(r.colour(), r.kind == PaintRecord::Kind::Fill ? *row.background : *row.border);
        }
        // Comparing the whole list checks the order as well as the number of drawing steps, since
        // a fill after the stroke would cover the inner half of the border.
        EXPECT_EQ(kinds, row.kinds);
    }
}

TEST(ColoredView, CornerRadiusRoundsTheShapeAndDynamicColoursResolveAtDraw)
{
    ColoredView view;
    view.resize(60, 30);
    view.setCornerRadius(8);
    // The first colour is for the light appearance and the second for the dark one.
    view.setBackgroundColor(DynamicColor(QColor(Qt::white), QColor(Qt::black)));
    // The view isn't touched between the two drawings, so a colour resolved when it was set would
    // come out the same both times.
    AppAppearance::setCurrent(Appearance::Dark);
    const QList<PaintRecord> dark = drawn(view);
    AppAppearance::setCurrent(Appearance::Light);
    const QList<PaintRecord> light = drawn(view);
    // The override is removed before the first assertion, which could leave the test early and
    // pass the appearance on to later ones.
    AppAppearance::setCurrent(std::nullopt);
    ASSERT_EQ(dark.size(), 1);
    EXPECT_TRUE(hasCurves(dark.first().path));
    EXPECT_EQ(dark.first().colour(), QColor(Qt::black));
    EXPECT_EQ(light.first().colour(), QColor(Qt::white));
}

TEST(ColoredView, RepaintingAPartGivesThePixelsOfTheWholeViewThere)
{
    // A see-through fill over white, a rounded outline and a border: the parts repainted alone
    // (inside, near a corner, over the border, across the whole) show what painting all of it did,
    // to within a level of rounding where the outline's edge blends.
    ColoredView view;
    // The size leaves a clear middle between corners of radius 12, so the rows below can pick
    // parts that touch no edge as well as parts that do.
    view.resize(120, 60);
    view.setCornerRadius(12);
    view.setBackgroundColor(DynamicColor(QColor(30, 120, 200, 180)));
    view.setBorderColor(DynamicColor(QColor(Qt::red)));
    view.setBorderWidth(2);
    // This full painting is the reference for each row below.
    QImage whole(view.size(), QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::white);
    view.render(&whole);
    // Gives the largest difference in any one channel over the pixels of `a`. `b` must be at least
    // as large, since it is read at the same positions.
    const auto largestDifference = [](const QImage &a, const QImage &b) {
        int largest = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            }
        return largest;
    };
    // Joins the rectangles into one region, which can have gaps: its bounding rectangle may cover
    // pixels that aren't part of it.
    const auto parts = [](std::initializer_list<QRect> rects) {
        QRegion region;
        for (const QRect &rect : rects)
            region += rect;
        return region;
    };
    const struct
    {
        const char *name;
        QRegion part;
    } rows[] = {
        {"inside, clear of corners and border", QRegion(30, 20, 40, 15)},
        {"inside, next to the border", QRegion(4, 20, 10, 10)},
        {"inside, under a rounded corner", QRegion(4, 4, 12, 12)},
        {"over the border", QRegion(50, 0, 20, 6)},
        {"a corner", QRegion(0, 0, 20, 20)},
        {"several parts, all inside", parts({QRect(30, 20, 10, 10), QRect(60, 30, 12, 8), QRect(90, 15, 6, 6)})},
        {"several parts, one under a corner", parts({QRect(30, 20, 10, 10), QRect(100, 42, 20, 18)})},
        {"several parts, across the border and inside", parts({QRect(40, 0, 8, 30), QRect(70, 25, 10, 10),
                                                               QRect(0, 28, 30, 4)})},
        {"all of it, after parts", QRegion(view.rect())},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from a fresh copy of the reference, so damage from an earlier row can't
        // carry over.
        QImage again = whole.copy();
        {
            // Magenta differs strongly from everything in the reference, so a pixel the repaint
            // leaves out goes far beyond the allowed difference. The block ends this painter
            // before the view renders into the same image, as a device takes one painter at a
            // time.
            QPainter scribble(&again);
            for (const QRect &rect : row.part)
                scribble.fillRect(rect, Qt::magenta);
        }
        // Qt places the top left of the region's bounding rectangle at the given offset. Passing
        // that same corner puts each pixel back where it came from, and any other offset would
        // shift the part.
        view.render(&again, row.part.boundingRect().topLeft(), row.part);
        // The whole image is compared, so this also catches painting outside the part, for
        // instance in the gaps of a region with several rectangles.
        EXPECT_LE(largestDifference(again, whole), 1);
    }

    // Another colour is painted, not the picture of the old one.
    view.setBackgroundColor(DynamicColor(QColor(200, 60, 30, 180)));
    // The full view is painted in the new colour first, so the partial painting after it has a
    // reference of its own.
    QImage recoloured(view.size(), QImage::Format_ARGB32_Premultiplied);
    recoloured.fill(Qt::white);
    view.render(&recoloured);
    // Only the size and format of the copy matter, as its pixels are overwritten with white at
    // once.
    QImage part = recoloured.copy();
    part.fill(Qt::white);
    view.render(&part, QPoint(4, 4), QRegion(QRect(4, 4, 12, 12)));
    // Only the repainted square is compared, because the rest of `part` is still plain white.
    EXPECT_LE(largestDifference(part.copy(4, 4, 12, 12), recoloured.copy(4, 4, 12, 12)), 1);
    // Guards against both images showing the old colour, which would satisfy the check above. Red
    // goes from 30 to 200, and at alpha 180 that shows as about 170 × 180/255 = 120 levels.
    EXPECT_GT(largestDifference(recoloured, whole), 100);
}

TEST(BorderedView, PaintsBackgroundThenFillThenBorder)
{
    // Scale 1 is fixed for the test, though a border of 2 is no hairline and keeps its width.
    ScopedScreens screens({screenWithScale(1)});
    BorderedView view;
    view.resize(80, 40);
    view.setBackgroundColor(DynamicColor(QColor(Qt::yellow)));
    view.setFillColor(DynamicColor(QColor(Qt::white)));
    view.setBorderColor(DynamicColor(QColor(Qt::gray)));
    view.setBorderWidth(2);
    view.setCornerRadius(10);
    const QList<PaintRecord> records = drawn(view);
    // The records are read by index below, so a wrong count has to end the test here.
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0].kind, PaintRecord::Kind::Fill);
    EXPECT_EQ(records[0].colour(), QColor(Qt::yellow));
    // The background covers the full 80 × 40 without rounding. The fill after it is inset by half
    // the border, to (1, 1, 78, 38), and follows the rounded corners.
    EXPECT_EQ(records[0].rect(), QRectF(0, 0, 80, 40)) << "the background fills the bare corners too";
    EXPECT_EQ(records[1].colour(), QColor(Qt::white));
    EXPECT_TRUE(nearlyEqual(records[1].rect(), QRectF(1, 1, 78, 38)));
    EXPECT_TRUE(hasCurves(records[1].path));
    EXPECT_EQ(records[2].kind, PaintRecord::Kind::Stroke);
    EXPECT_EQ(records[2].lineWidth(), 2);

    // Radius 0 still draws a rounded rectangle of radius 0: the same rectangle.
    view.setCornerRadius(0);
    // Only the rectangle is compared here and not the kind of path, since a rounded rectangle of
    // radius 0 needn't be built like a plain one.
    const QList<PaintRecord> square = drawn(view);
    EXPECT_TRUE(nearlyEqual(square[1].rect(), QRectF(1, 1, 78, 38)));
}

TEST(CustomDrawView, ClosureReplacesTheColouredDrawing)
{
    TQCustomDrawView view;
    view.resize(50, 20);
    // A background is set on purpose: it must stay unpainted while a closure is present and come
    // back once the closure is gone.
    view.setBackgroundColor(DynamicColor(QColor(Qt::red)));
    QList<QRectF> calls;
    view.setCustomDrawBody([&](QPainter &painter, const QRectF &bounds) {
        // The bounds are collected so that the test sees both how often the closure ran and with
        // which rectangle.
        calls.append(bounds);
        painter.fillRect(QRectF(0, 0, 5, 5), Qt::green);
    });
    const QList<PaintRecord> records = drawn(view);
    EXPECT_EQ(calls, QList<QRectF>{QRectF(0, 0, 50, 20)});
    // A single green record shows that the red background wasn't painted beneath the closure's
    // drawing.
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.first().colour(), QColor(Qt::green));

    // An empty closure counts as none. With no border colour set, the coloured drawing is then one
    // fill.
    view.setCustomDrawBody({});
    const QList<PaintRecord> coloured = drawn(view);
    ASSERT_EQ(coloured.size(), 1);
    EXPECT_EQ(coloured.first().colour(), QColor(Qt::red));
}

TEST(Box, HalfPointBorderFollowsTheScreenScale)
{
    struct Row
    {
        const char *name;
        double initial;
        QList<std::pair<double, double>> scalesAndWidths; // scale, shown width after a backing change
    };
    // The sequence 1, 2, 1 matters: the box has to work from the width it first had. Were it to go
    // by the width shown, 1.0 from the first step could never become 0.5 again at scale 2.
    const Row rows[] = {
        {"0.5 from the form", 0.5, {{1, 1.0}, {2, 0.5}, {1, 1.0}}},
        {"1.0 is never changed", 1.0, {{1, 1.0}, {2, 1.0}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TQBox box;
        box.setBorderWidth(row.initial);
        // Setting the width doesn't record it as the original. That waits for the first backing
        // change or for entering a window.
        EXPECT_FALSE(box.originalBorderWidth().has_value());
        for (const auto &[scale, width] : row.scalesAndWidths) {
            // The replacement lasts for one step, and the box learns of the new scale only through
            // the call below.
            ScopedScreens screens({screenWithScale(scale)});
            box.viewDidChangeBackingProperties();
            EXPECT_EQ(box.borderWidth(), width);
        }
        // The original stays at the first value however many changes followed.
        EXPECT_EQ(box.originalBorderWidth(), row.initial);
    }

    // Entering a window captures the width too.
    ScopedScreens screens({screenWithScale(1)});
    // The window is declared after the screens and so is destroyed before them, taking the box,
    // its child, along.
    QWidget window;
    auto *box = new TQBox;
    box->setBorderWidth(0.5);
    // The width is set before the box joins the window, so that there is a half-point width to
    // capture on entry.
    box->setParent(&window);
    window.show();
    EXPECT_EQ(box->originalBorderWidth(), 0.5);
    EXPECT_EQ(box->borderWidth(), 1.0);
}

TEST(SeparatorView, ColourAndGradientExcludeEachOther)
{
    TQSeparatorView view;
    // Each setter clears the other's value, so the last call decides what is drawn. Setting no
    // colour leaves the view with neither.
    view.setColor(DynamicColor(QColor(Qt::red)));
    view.setGradient(Gradient::make(DynamicColor(QColor(Qt::white)), DynamicColor(QColor(Qt::black))));
    EXPECT_FALSE(view.color().has_value());
    EXPECT_TRUE(view.gradient().has_value());
    view.setColor(DynamicColor(QColor(Qt::red)));
    EXPECT_FALSE(view.gradient().has_value());
    view.setColor(std::nullopt);
    EXPECT_FALSE(view.color().has_value());
}

TEST(SeparatorView, GradientRunsAlongTheLongSide)
{
    struct Row
    {
        const char *name;
        QSize size;
        bool vertical;
    };
    // The gradient stands upright only when the height is the larger side. A square is a tie and
    // runs horizontally.
    const Row rows[] = {
        {"1 × 30 at 90 degrees", QSize(1, 30), true},
        {"30 × 1 at 0 degrees", QSize(30, 1), false},
        {"square at 0 degrees", QSize(20, 20), false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TQSeparatorView view;
        view.resize(row.size);
        view.setGradient(Gradient::make(DynamicColor(QColor(Qt::white)), DynamicColor(QColor(Qt::black))));
        const QList<PaintRecord> records = drawn(view);
        ASSERT_EQ(records.size(), 1);
        // The pointer belongs to the brush inside `records`, which must stay alive while it is
        // used. A brush without a gradient gives null, which the next line catches before the
        // stops are read.
        const auto *linear = static_cast<const QLinearGradient *>(records.first().brush.gradient());
        ASSERT_NE(linear, nullptr);
        // Qt's y axis points down, so a gradient running upwards has a negative y here.
        const QPointF direction = linear->finalStop() - linear->start();
        if (row.vertical) {
            EXPECT_NEAR(direction.x(), 0, 1e-9);
            EXPECT_LT(direction.y(), 0) << "90 degrees runs upwards on screen";
        } else {
            EXPECT_NEAR(direction.y(), 0, 1e-9);
            EXPECT_GT(direction.x(), 0);
        }
        EXPECT_EQ(records.first().rect(), QRectF(QPointF(0, 0), QSizeF(row.size)));
    }

    TQSeparatorView empty;
    empty.resize(10, 1);
    // With neither colour nor gradient there is nothing to paint, not even a default colour.
    EXPECT_TRUE(drawn(empty).isEmpty());
}

TEST(SeparatorView, HalfPointThicknessConstraintBecomesTheHairlineWidth)
{
    struct Row
    {
        const char *name;
        LayoutAttribute attribute;
        LayoutRelation relation;
        bool otherFirstItem;
        double constant;
        double atScale1;
        bool taken;
    };
    // Only an equality on the view's own width or height counts as its thickness. At scale 1 a
    // taken constant of 0.5 is raised to 1.0 and a constant of 2 stays as it is. The inequality
    // keeps its 0.5, which shows that the view leaves it alone.
    const Row rows[] = {
        {"height 0.5", LayoutAttribute::height, LayoutRelation::equal, false, 0.5, 1.0, true},
        {"width 0.5", LayoutAttribute::width, LayoutRelation::equal, false, 0.5, 1.0, true},
        {"height 2 is kept", LayoutAttribute::height, LayoutRelation::equal, false, 2, 2, true},
        {"greater-or-equal is not taken", LayoutAttribute::height, LayoutRelation::greaterThanOrEqual, false, 0.5, 0.5, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TQSeparatorView view;
        auto constraint = LayoutConstraint::make(&view, row.attribute, row.relation, nullptr,
                                                 LayoutAttribute::notAnAttribute, 1.0, row.constant);
        // The constraint is active before the backing change, after which the view is expected to
        // hold it.
        LayoutConstraint::activate({constraint});
        ScopedScreens screens({screenWithScale(1)});
        view.viewDidChangeBackingProperties();
        // One comparison covers both outcomes: the view must hold exactly this constraint in the
        // taken rows and must not hold it in the other.
        EXPECT_EQ(view.thicknessConstraint() == constraint, row.taken);
        EXPECT_EQ(constraint->constant(), row.atScale1);
        if (row.taken && row.constant == 0.5) {
            // The view has to remember that the constant was half a point, because the constraint
            // itself now says 1.0 and no longer shows it.
            EXPECT_TRUE(view.hasHalfPointSizeOnRetina());
            // When this inner replacement ends, it removes the replaced screens altogether and
            // doesn't go back to scale 1, so it has to be the last use of screens in the row.
            ScopedScreens retina({screenWithScale(2)});
            view.viewDidChangeBackingProperties();
            EXPECT_EQ(constraint->constant(), 0.5);
        }
    }

    // A constraint whose first item is another view is not the separator's.
    QWidget holder;
    // Both views are children of `holder`, which deletes them at the end of the test.
    auto *view = new TQSeparatorView(&holder);
    auto *other = new QWidget(&holder);
    auto foreign = LayoutConstraint::make(other, LayoutAttribute::height, LayoutRelation::equal, view,
                                          LayoutAttribute::height, 1.0, 0.5);
    LayoutConstraint::activate({foreign});
    // The hook is called directly, so the search for a constraint runs without showing a window.
    // The separator does take part in this one, but as the second item.
    view->viewDidMoveToWindow();
    EXPECT_EQ(view->thicknessConstraint(), nullptr);
}
