/*
 * Checks the shared drawing helpers for cards, section boxes, gradient borders and separators by
 * what they paint. Most tests pass a lambda to record(), which runs it on a recording device and
 * hands back the fills and strokes in paint order; the tests then compare geometry, colour and
 * line width by index. The session row tests paint into a real image and probe single pixels,
 * because rounded corners, borders and untouched areas show up there. Expected theme colours come
 * through palette(), while colours passed in as arguments are plain ones that are easy to tell
 * apart.
 */
#include "toolkit/ui-kit/views/CommonComponentsDrawer.h"

#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/GradientDrawer.h"

#include "tests/common/RecordingPaintDevice.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtGui/QPainter>

#include <cmath>

using namespace purgo;
using namespace purgo::test;

namespace {

// Works with any callable that takes a QPainter reference. The default device of 400 × 100 is
// larger than the 300-point rectangles most tests draw.
template<typename Draw>
QList<PaintRecord> record(Draw draw, QSize size = QSize(400, 100))
{
    RecordingPaintDevice device(size);
    {
        // The inner block ends the painter before the records are read and before the device is
        // destroyed; a QPainter must not outlive its paint device.
        QPainter painter(&device);
        draw(painter);
    }
    return device.records();
}

// Looks the expected colour up in the same palette the drawing code uses, so a changed palette
// entry does not break these tests.
QColor palette(FigmaColor c)
{
    return color(c).resolved();
}

} // namespace

// A call has to paint three things in this order: row background, card fill, card outline. The
// background takes the rectangle as given, origin included, while the place of the card depends on
// its type.
TEST(CellBackgrounds, CardGeometryByTypeAndOrigin)
{
    struct Row
    {
        const char *name;
        CellBackgroundType type;
        QRectF rect;
        QRectF card;
    };
    // The outline lies half a point inside the inset area, so a 1-point stroke covers whole
    // pixels. A single card in 300 × 40 has 18 free at the sides and 3 above and below: x runs
    // from 18.5 to 281.5 (263 wide), y from 3.5 to 36.5 (33 high). A middle card runs from -12.5
    // to 50.5, so both its horizontal edges fall outside the row. The origin (5, 7) moves the
    // single card to 23.5 and 10.5, but leaves the top and bottom cards where they were.
    const Row rows[] = {
        {"single", CellBackgroundType::single, QRectF(0, 0, 300, 40), QRectF(18.5, 3.5, 263, 33)},
        {"single adds the origin", CellBackgroundType::single, QRectF(5, 7, 300, 40), QRectF(23.5, 10.5, 263, 33)},
        {"top runs on below the row", CellBackgroundType::top, QRectF(0, 0, 300, 40), QRectF(18.5, 3.5, 263, 51)},
        {"top ignores the origin", CellBackgroundType::top, QRectF(5, 7, 300, 40), QRectF(18.5, 3.5, 263, 51)},
        {"middle runs past both edges", CellBackgroundType::middle, QRectF(0, 0, 300, 40), QRectF(18.5, -12.5, 263, 63)},
        {"bottom starts above the row", CellBackgroundType::bottom, QRectF(5, 7, 300, 40), QRectF(18.5, -12.5, 263, 48)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Selection may change the fill colour only; geometry and outline are held to the same
        // values on both passes.
        for (bool selected : {false, true}) {
            const QList<PaintRecord> records = record([&](QPainter &p) {
                CommonComponentsDrawer::drawCellBackgroundInRect(p, row.rect, selected,
                                                                 DynamicColor(QColor(Qt::magenta)), row.type);
            });
            // Stops the test here on a wrong count, since the indexes below would otherwise run
            // past the end of the list.
            ASSERT_EQ(records.size(), 3);
            EXPECT_EQ(records[0].rect(), row.rect);
            EXPECT_EQ(records[0].colour(), QColor(Qt::magenta));
            EXPECT_EQ(records[1].kind, PaintRecord::Kind::Fill);
            EXPECT_TRUE(nearlyEqual(records[1].rect(), row.card));
            EXPECT_EQ(records[1].colour(), palette(selected ? FigmaColor::bg_4 : FigmaColor::bg_6));
            EXPECT_EQ(records[2].kind, PaintRecord::Kind::Stroke);
            EXPECT_EQ(records[2].colour(), palette(FigmaColor::stroke_1));
            EXPECT_EQ(records[2].lineWidth(), 1.0);
        }
    }
    // Without a background colour the default one fills the row.
    const QList<PaintRecord> plain = record([](QPainter &p) {
        CommonComponentsDrawer::drawCellBackgroundInRect(p, QRectF(0, 0, 100, 30), false, CellBackgroundType::single);
    });
    EXPECT_EQ(plain.first().colour(), palette(FigmaColor::bg_3));
    EXPECT_EQ(CommonComponentsDrawer::defaultCellFillColor(), color(FigmaColor::bg_3));
}

// A card that continues into the next row has no horizontal edge of its own there. When active, it
// gets an extra stroke just inside the row at each such edge, painted last as a fourth record.
TEST(CellBackgrounds, ActiveCardsMarkTheEdgesWhereTheyAreCut)
{
    struct Row
    {
        const char *name;
        CellBackgroundType type;
        // Listed in the order the lines were added to the path. Their y values, 39.5 and 0.5, are
        // half a point inside the 40-point row. An empty list means that no fourth record may
        // appear.
        QList<QLineF> lines;
    };
    // 300 × 40 with inset (3, 18, 3, 18).
    const Row rows[] = {
        {"single", CellBackgroundType::single, {}},
        {"top: above the lower edge", CellBackgroundType::top, {QLineF(18.5, 39.5, 281, 39.5)}},
        {"middle: both edges", CellBackgroundType::middle, {QLineF(18.5, 39.5, 281, 39.5), QLineF(18.5, 0.5, 281, 0.5)}},
        {"bottom", CellBackgroundType::bottom, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QList<PaintRecord> records = record([&](QPainter &p) {
            CommonComponentsDrawer::drawCellBackgroundInRect(p, QRectF(0, 0, 300, 40), DynamicColor(QColor(Qt::white)),
                                                             row.type, EdgeInsets{3, 18, 3, 18},
                                                             DynamicColor(QColor(Qt::red)), DynamicColor(QColor(Qt::blue)),
                                                             true);
        });
        ASSERT_EQ(records.size(), row.lines.isEmpty() ? 3 : 4);
        if (row.lines.isEmpty())
            continue;
        const PaintRecord &cut = records.last();
        EXPECT_EQ(cut.kind, PaintRecord::Kind::Stroke);
        // The cut lines take the first of the two colours passed after the insets, not the second.
        EXPECT_EQ(cut.colour(), QColor(Qt::red));
        QList<QLineF> lines;
        // Both lines of a middle card share one path, so its elements are read in pairs of start
        // and end point: four elements give two lines. Testing i + 1 keeps the second index in
        // range.
        for (int i = 0; i + 1 < cut.path.elementCount(); i += 2)
            lines.append(QLineF(cut.path.elementAt(i), cut.path.elementAt(i + 1)));
        EXPECT_EQ(lines, row.lines);
    }

    // The single-background drawer ignores isActive.
    for (bool active : {false, true}) {
        // The same 300 × 40 rectangle must give the same 263 × 33 card as the single type above,
        // on both passes.
        const QList<PaintRecord> records = record([&](QPainter &p) {
            CommonComponentsDrawer::drawSingleBackground(p, QRectF(0, 0, 300, 40), DynamicColor(QColor(Qt::white)),
                                                         DynamicColor(QColor(Qt::red)), DynamicColor(QColor(Qt::blue)),
                                                         active);
        });
        ASSERT_EQ(records.size(), 3);
        EXPECT_TRUE(nearlyEqual(records[1].rect(), QRectF(18.5, 3.5, 263, 33)));
    }
}

// Even with zero insets the box keeps its default side offset of 18. With the outline half a point
// inside, it spans (18.5, 0.5) to (281.5, 39.5).
TEST(SectionBox, RoundedTopSquareBottomAndFullHeightBackground)
{
    const QList<PaintRecord> records = record([](QPainter &p) {
        CommonComponentsDrawer::drawSectionInRect(p, QRectF(0, 0, 300, 40), DynamicColor(QColor(Qt::gray)),
                                                  DynamicColor(QColor(Qt::white)), EdgeInsets{});
    });
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0].rect(), QRectF(0, 0, 300, 40));
    EXPECT_EQ(records[0].colour(), QColor(Qt::gray));
    const QPainterPath &box = records[1].path;
    EXPECT_TRUE(nearlyEqual(box.boundingRect(), QRectF(18.5, 0.5, 263, 39)));
    // The path starts at the lower left and goes up the left side, so element 1 is the point where
    // the first arc begins: 0.5 + 8 = 8.5. A different drawing order would break these two checks
    // even if the shape stayed the same.
    EXPECT_EQ(QPointF(box.elementAt(0)), QPointF(18.5, 39.5));
    EXPECT_EQ(QPointF(box.elementAt(1)), QPointF(18.5, 8.5)) << "the straight side ends where the arc of radius 8 starts";
    EXPECT_EQ(records[1].colour(), QColor(Qt::white));
    EXPECT_EQ(records[2].colour(), palette(FigmaColor::stroke_1));
    // Rounded upper corners, square lower ones.
    EXPECT_FALSE(box.contains(QPointF(19.5, 1.5)));
    EXPECT_FALSE(box.contains(QPointF(280.5, 1.5)));
    EXPECT_TRUE(box.contains(QPointF(19.5, 39)));
    EXPECT_TRUE(box.contains(QPointF(281, 39)));
    // The upper-left arc is centred on (26.5, 8.5). This point is about 6.4 away from it and
    // inside the radius of 8, while (19.5, 1.5) is about 9.9 away and outside.
    EXPECT_TRUE(box.contains(QPointF(22, 4)));
}

// All four insets differ, so a mix-up of sides would show. Top is 4, left 2, bottom 10, right 6,
// followed by radius 12 and side offset 10. Left edge: 10 + 2 + 0.5 = 12.5. Right edge: 300 - 10 -
// 6 - 0.5 = 283.5. Bottom edge: 60 - 10 - 0.5 = 49.5.
TEST(SectionBox, InsetRadiusAndSideOffsetMoveTheBox)
{
    const QList<PaintRecord> records = record([](QPainter &p) {
        CommonComponentsDrawer::drawSectionInRect(p, QRectF(0, 0, 300, 60), DynamicColor(QColor(Qt::gray)),
                                                  DynamicColor(QColor(Qt::white)), DynamicColor(QColor(Qt::red)),
                                                  EdgeInsets{4, 2, 10, 6}, 12, 10);
    });
    ASSERT_EQ(records.size(), 3);
    // Of the insets only the bottom one shortens the background (60 - 10 = 50); it still starts at
    // y 0 and keeps the full width.
    EXPECT_EQ(records[0].rect(), QRectF(0, 0, 300, 50)) << "the background stops above the bottom inset";
    EXPECT_TRUE(nearlyEqual(records[1].rect(), QRectF(12.5, 4.5, 300 - 16.5 - 12.5, 49.5 - 4.5)));
    EXPECT_EQ(QPointF(records[1].path.elementAt(1)), QPointF(12.5, 4 + 12 + 0.5));
    EXPECT_EQ(records[2].colour(), QColor(Qt::red));
}

// The border is not stroked. The gradient fills the whole rectangle, and a second fill, 1 point
// smaller on each side, covers all but the rim: 100 × 50 at (10, 10) leaves 98 × 48 at (11, 11).
TEST(GradientBorder, GradientUnderAFilledInnerRectangle)
{
    const QList<PaintRecord> records = record([](QPainter &p) {
        CommonComponentsDrawer::drawRectWithGradiendBorderInRect(p, QRectF(10, 10, 100, 50), 8,
                                                                 DynamicColor(QColor(Qt::white)),
                                                                 DynamicColor(QColor(Qt::red)), DynamicColor(QColor(Qt::blue)));
    });
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].kind, PaintRecord::Kind::Fill);
    EXPECT_TRUE(nearlyEqual(records[0].rect(), QRectF(10, 10, 100, 50)));
    const QGradient *gradient = records[0].brush.gradient();
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->stops().first().second, QColor(Qt::red));
    EXPECT_EQ(gradient->stops().last().second, QColor(Qt::blue));
    // QGradient has no virtual functions, so dynamic_cast cannot be used here; the cast relies on
    // the brush holding a linear gradient.
    const auto *linear = static_cast<const QLinearGradient *>(gradient);
    const QPointF direction = linear->finalStop() - linear->start();
    EXPECT_NEAR(direction.x(), direction.y(), 1e-9) << "45 degrees in the flipped coordinates of rows";
    EXPECT_TRUE(nearlyEqual(records[1].rect(), QRectF(11, 11, 98, 48)));
    EXPECT_EQ(records[1].colour(), QColor(Qt::white));
}

// A stroke is centred on its path, so the path moves in by half the line width to keep the outer
// edge on the rectangle. Width 2 in 20 × 20 gives (1, 1, 18, 18), width 1 gives (0.5, 0.5, 19,
// 19).
TEST(RoundedRectangle, StrokeLiesInsideTheRect)
{
    struct Row
    {
        const char *name;
        std::optional<QColor> fill;
        std::optional<QColor> border;
        double lineWidth;
        QList<PaintRecord::Kind> kinds;
        QRectF path;
    };
    const Row rows[] = {
        {"neither colour draws nothing", std::nullopt, std::nullopt, 1, {}, {}},
        {"line width 2", QColor(Qt::white), QColor(Qt::black), 2, {PaintRecord::Kind::Fill, PaintRecord::Kind::Stroke},
         QRectF(1, 1, 18, 18)},
        {"border only", std::nullopt, QColor(Qt::black), 1, {PaintRecord::Kind::Stroke}, QRectF(0.5, 0.5, 19, 19)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Both branches of the conditional need a common type, hence the spelled-out optional
        // around the converted colour.
        const std::optional<DynamicColor> fill = row.fill ? std::optional<DynamicColor>(*row.fill) : std::nullopt;
        const std::optional<DynamicColor> border = row.border ? std::optional<DynamicColor>(*row.border) : std::nullopt;
        const QList<PaintRecord> records = record([&](QPainter &p) {
            CommonComponentsDrawer::drawRectangleWithRect(p, QRectF(0, 0, 20, 20), 4, fill, border, row.lineWidth);
        });
        QList<PaintRecord::Kind> kinds;
        for (const PaintRecord &r : records) {
            kinds.append(r.kind);
            // Fill and stroke use the same path. When neither colour is set the loop has nothing
            // to visit, and only the comparison of kinds after it does the checking.
            EXPECT_TRUE(nearlyEqual(r.rect(), row.path));
            if (r.kind == PaintRecord::Kind::Stroke) {
                EXPECT_EQ(r.lineWidth(), row.lineWidth);
            }
        }
        EXPECT_EQ(kinds, row.kinds);
    }
}

TEST(GradientSeparator, RunsAlongAThinWideRectAndSkipsAnEmptyOne)
{
    EXPECT_TRUE(record([](QPainter &p) { CommonComponentsDrawer::drawGradientSeparatorWithRect(p, QRectF(0, 0, 300, 0)); })
                    .isEmpty());
    const QList<PaintRecord> records =
        record([](QPainter &p) { CommonComponentsDrawer::drawGradientSeparatorWithRect(p, QRectF(18, 10, 264, 1)); });
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].rect(), QRectF(18, 10, 264, 1));
    // gradient() returns null for a brush without a gradient, and the cast keeps null as null, so
    // checking afterwards is enough.
    const auto *linear = static_cast<const QLinearGradient *>(records[0].brush.gradient());
    ASSERT_NE(linear, nullptr);
    const QPointF d = linear->finalStop() - linear->start();
    EXPECT_GT(d.x(), 0);
    // The run follows the rectangle's proportions instead of being level: it climbs 1 point over a
    // width of 264, about 0.217 degrees. The sign is negative because y grows downwards in Qt.
    EXPECT_NEAR(std::atan2(d.y(), d.x()) * 180 / M_PI, -std::atan(1.0 / 264) * 180 / M_PI, 1e-6);
    const QGradientStops stops = linear->stops();
    ASSERT_EQ(stops.size(), 3);
    EXPECT_DOUBLE_EQ(stops[0].first, 0.015625);
    EXPECT_DOUBLE_EQ(stops[1].first, 0.5052083134651184);
    EXPECT_DOUBLE_EQ(stops[2].first, 1.0);
    EXPECT_EQ(stops[1].second, palette(FigmaColor::stroke_8_gradientcomponent1));
}

// The valid range is 0 to 3. The value just outside each end has to give an empty optional, not a
// nearby type.
TEST(CellBackgroundType, RawValues)
{
    EXPECT_EQ(cellBackgroundTypeFromRawValue(0), CellBackgroundType::single);
    EXPECT_EQ(cellBackgroundTypeFromRawValue(3), CellBackgroundType::bottom);
    EXPECT_FALSE(cellBackgroundTypeFromRawValue(4).has_value());
    EXPECT_FALSE(cellBackgroundTypeFromRawValue(-1).has_value());
}

TEST(SessionRowBackground, PaintsTheHeadOfASectionInsideItsInsets)
{
    // A 200 × 40 row, side inset 23, radius 8, bottom inset 4: the card spans x 23…177 and
    // y 0…36; the last 4 rows of pixels stay as they were (transparent).
    QImage image(200, 40, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents. Clearing it also lets the bottom-inset probes tell
    // untouched pixels from painted ones.
    image.fill(Qt::transparent);
    const QColor background(Qt::blue), fill(Qt::white), border(Qt::red);
    {
        QPainter painter(&image);
        CommonComponentsDrawer::drawSessionRowBackground(painter, DynamicColor(background), DynamicColor(fill),
                                                         DynamicColor(border), 8, 23, QRectF(0, 0, 200, 40),
                                                         EdgeInsets{0, 0, 4, 0});
    }
    struct Row
    {
        const char *name;
        QPoint pixel;
        QColor expected;
    };
    // The probes sit on the edges of the card: column 23 is its first and 176 its last (200 - 23 -
    // 1). The corner probes lie one pixel further in, at 24 and 175, and still show the background
    // because the arc cuts them off.
    const Row rows[] = {
        {"left of the side inset", {10, 20}, background},
        {"right of the side inset", {190, 20}, background},
        {"left border", {23, 20}, border},
        {"right border", {176, 20}, border},
        {"top border", {100, 0}, border},
        {"inside", {100, 20}, fill},
        {"rounded upper-left corner", {24, 1}, background},
        {"rounded upper-right corner", {175, 1}, background},
        {"square lower-left corner", {24, 33}, fill},
        {"bottom inset untouched", {100, 38}, QColor(Qt::transparent)},
        {"bottom inset untouched at the side", {10, 38}, QColor(Qt::transparent)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Comparing packed ARGB values includes alpha, so opaque black could not pass for
        // transparent.
        EXPECT_EQ(image.pixelColor(row.pixel).rgba(), row.expected.rgba());
    }
}

// The top inset moves the upper edge down to 5, and the side inset adds to the fixed side offset.
// Radius 0 keeps the corners square.
TEST(SessionRowBackground, TopAndSideInsetsMoveTheCard)
{
    QImage image(200, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        CommonComponentsDrawer::drawSessionRowBackground(painter, DynamicColor(QColor(Qt::blue)),
                                                         DynamicColor(QColor(Qt::white)), DynamicColor(QColor(Qt::red)),
                                                         0, 23, QRectF(0, 0, 200, 40), EdgeInsets{5, 7, 0, 7});
    }
    EXPECT_EQ(image.pixelColor(100, 2), QColor(Qt::blue));  // above the card
    EXPECT_EQ(image.pixelColor(100, 5), QColor(Qt::red));   // its top edge
    EXPECT_EQ(image.pixelColor(30, 20), QColor(Qt::red));   // its left edge: 23 + 7
    EXPECT_EQ(image.pixelColor(28, 20), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(100, 38), QColor(Qt::white)); // no bottom inset: the card reaches the edge
}
