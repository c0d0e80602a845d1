/*
 * Paints gradients into small images and compares single pixels with the palette colours expected
 * at each end, while the geometry tests work on points and lines without painting. Pixel tests get
 * their image from paint() and judge it with near(), which allows for rounding. Tests that resolve
 * palette colours run in a fixture that installs a new shared catalogue, so the drawing code and
 * the expected values read the same process-wide state. The angle and diagonal tests build what
 * they need themselves and do without the fixture.
 */
#include "toolkit/ui-kit/style/ColorCatalog.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/GradientDrawer.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <cmath>
#include <functional>

using namespace purgo;

namespace gradient_drawer_test {

// The catalogue and the current appearance belong to the whole process, so state set by one test
// would reach the next without this set-up and tear-down.
class GradientDrawerFixture : public ::testing::Test
{
protected:
    void SetUp() override { ColorCatalog::setShared(std::make_shared<ColorCatalog>()); }
    void TearDown() override
    {
        // The appearance is reset as well, because the popup test sets it and ends on Dark.
        ColorCatalog::setShared(nullptr);
        AppAppearance::setCurrent(std::nullopt);
    }
};

// The callback receives a rectangle covering the whole image from (0, 0). Pixels it does not touch
// keep alpha 0, which the diagonal test relies on to prove that nothing was drawn.
QImage paint(QSize size, const std::function<void(QPainter &, const QRectF &)> &draw)
{
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage has uninitialised pixels, so untouched ones would hold arbitrary values without
    // this fill.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw(painter, QRectF(QPointF(), QSizeF(size)));
    return image;
}

// Equal within rounding; the colour channels only count where the colour is not clear.
::testing::AssertionResult near(const QColor &actual, const QColor &expected, int tolerance = 3)
{
    // Alpha always counts. With a tolerance of 3, an alpha of 252 matches 255 and 251 does not.
    const bool alpha = std::abs(actual.alpha() - expected.alpha()) <= tolerance;
    const bool rgb = expected.alpha() == 0
                     || (std::abs(actual.red() - expected.red()) <= tolerance
                         && std::abs(actual.green() - expected.green()) <= tolerance
                         && std::abs(actual.blue() - expected.blue()) <= tolerance);
    if (alpha && rgb)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual.name(QColor::HexArgb).toStdString() << ", wanted "
                                         << expected.name(QColor::HexArgb).toStdString();
}

TEST_F(GradientDrawerFixture, NamedGradientsEndInTheirFirstAndLastStopsWherePointsLie)
{
    using Draw = void (*)(QPainter &, const QRectF &);
    // One gradient with two sample pixels, given in image coordinates where y grows downwards: in
    // an image 200 high, (1, 199) lies on the bottom row.
    struct Row
    {
        const char *name;
        Draw draw;
        QSize size;
        QPoint first; // a pixel at or beyond the gradient's start point
        FigmaColor firstColour;
        QPoint last; // a pixel at or beyond its end point
        FigmaColor lastColour;
        // Largest difference allowed per channel; a row whose edge pixels fall short of the end
        // colours must raise it.
        int tolerance = 3;
    };
    const QList<Row> rows{
        // From the bottom edge (y up) to the top.
        {"stroke 8", &GradientDrawer::draw_stroke_8In, {4, 200}, {1, 199}, FigmaColor::stroke_8_gradientcomponent0,
         {1, 0}, FigmaColor::stroke_8_gradientcomponent2},
        {"left sidebar select", &GradientDrawer::draw_leftsidebar_selectIn, {200, 10}, {0, 5},
         FigmaColor::leftsidebar_select_gradientcomponent0, {199, 5}, FigmaColor::leftsidebar_select_gradientcomponent2},
        // From near the top-right corner to near the bottom-left one.
        {"popup background", &GradientDrawer::draw_other_fda_bg2In, {200, 100}, {199, 0},
         FigmaColor::other_fda_bg2_gradientcomponent0, {0, 99}, FigmaColor::other_fda_bg2_gradientcomponent2},
        // From the left edge to the right edge: the edge pixels' centres lie just inside, where
        // the painter's colour table (256 steps) puts them a step away from the end colours.
        {"stroke 13", &GradientDrawer::draw_stroke_13In, {4000, 2}, {0, 1}, FigmaColor::stroke_13_gradientcomponent0,
         {3999, 1}, FigmaColor::stroke_13_gradientcomponent3, 14},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QImage image = paint(row.size, row.draw);
        // Beyond the ends the gradient keeps its end colours (both extensions): the whole
        // rectangle is covered.
        EXPECT_TRUE(near(image.pixelColor(row.first), color(row.firstColour).resolved(Appearance::Light), row.tolerance));
        EXPECT_TRUE(near(image.pixelColor(row.last), color(row.lastColour).resolved(Appearance::Light), row.tolerance));
    }
    // The green icon gradient starts left of the rectangle and ends right of it: both edges lie
    // part-way, the left nearer the first colour.
    const QImage green = paint(QSize(200, 10), &GradientDrawer::draw_icon_green1In);
    const QColor first = color(FigmaColor::icon_green1_gradientcomponent0).resolved(Appearance::Light);
    const QColor last = color(FigmaColor::icon_green1_gradientcomponent1).resolved(Appearance::Light);
    // Sum of the red, green and blue differences, without alpha; 0 means the same RGB.
    const auto distance = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    EXPECT_LT(distance(green.pixelColor(0, 5), first), distance(green.pixelColor(199, 5), first));
    // A distance above 0 shows that the last colour is not yet reached at the right edge.
    EXPECT_GT(distance(green.pixelColor(199, 5), last), 0);
}

TEST_F(GradientDrawerFixture, RelativePointsAreMeasuredUpFromTheBottomEdge)
{
    // The origin is not zero, so an ignored offset would show. The bottom edge is at 20 + 50 = 70,
    // and (0.5, 0.2) gives x = 10 + 0.5 * 100 = 60 and y = 70 - 0.2 * 50 = 60.
    const QRectF rect(10, 20, 100, 50);
    EXPECT_EQ(GradientDrawer::relativePoint(rect, {0, 0}), QPointF(10, 70));
    EXPECT_EQ(GradientDrawer::relativePoint(rect, {1, 1}), QPointF(110, 20));
    EXPECT_EQ(GradientDrawer::relativePoint(rect, {0.5, 0.2}), QPointF(60, 60));
}

TEST_F(GradientDrawerFixture, AccessorsHoldTheirStops)
{
    const auto popup = GradientDrawer::makePopupBackgroundGradient();
    // Stops the test before the result is dereferenced; the same guard follows each make call
    // here.
    ASSERT_TRUE(popup);
    ASSERT_EQ(popup->stops().size(), 3);
    EXPECT_DOUBLE_EQ(popup->stops()[1].location, 0.5273117423057556);
    // Compares the colours before they are resolved, so the check is not tied to one appearance.
    EXPECT_EQ(popup->stops()[2].colour, color(FigmaColor::other_fda_bg2_gradientcomponent2));
    const auto stroke13 = GradientDrawer::makeStroke13Gradient();
    ASSERT_TRUE(stroke13);
    EXPECT_EQ(stroke13->stops().size(), 4);
    const auto stroke8 = GradientDrawer::makeStroke8Gradient();
    ASSERT_TRUE(stroke8);
    // The first stop lies slightly after 0, so a gradient's stops need not begin at its start
    // point.
    EXPECT_DOUBLE_EQ(stroke8->stops()[0].location, 0.015625);
}

TEST_F(GradientDrawerFixture, PopupBackgroundAt140DegreesInBothAppearances)
{
    // Made once, before the appearance changes. The second pass therefore shows that the colours
    // are resolved when drawing, not when the gradient is made.
    const auto popup = GradientDrawer::makePopupBackgroundGradient();
    ASSERT_TRUE(popup);
    const QString folder = test::binaryDir() + QStringLiteral("/artefacts");
    // mkpath creates missing parents and also succeeds when the folder exists, so the test can be
    // repeated.
    QDir().mkpath(folder);
    for (const Appearance appearance : {Appearance::Light, Appearance::Dark}) {
        AppAppearance::setCurrent(appearance);
        const QImage image = paint(QSize(300, 200), [&](QPainter &painter, const QRectF &rect) {
            popup->drawInRect(painter, rect, GradientDrawer::popupBackgroundAngle);
        });
        // 140° counter-clockwise (y up) runs from the bottom right towards the top left.
        EXPECT_TRUE(near(image.pixelColor(299, 199),
                         color(FigmaColor::other_fda_bg2_gradientcomponent0).resolved(appearance)));
        EXPECT_TRUE(near(image.pixelColor(0, 0), color(FigmaColor::other_fda_bg2_gradientcomponent2).resolved(appearance)));
        // Saving is part of the test: a folder that cannot be written to makes it fail.
        EXPECT_TRUE(image.save(folder + (appearance == Appearance::Dark ? QStringLiteral("/popup-gradient-dark.png")
                                                                         : QStringLiteral("/popup-gradient-light.png"))));
    }
}

TEST(GradientAtAnAngle, RunsThroughTheCentreToTheProjectionsOfTheFarthestCorners)
{
    const QRectF rect(0, 0, 200, 100);
    struct Row
    {
        double angle;
        bool flipped;
        // Unflipped, angles turn counter-clockwise on screen; flipped, clockwise. So 140° runs
        // left and up from the bottom right (200, 100), and flipped it runs left and down from the
        // top right (200, 0).
        QPointF startCorner; // the corner the line starts at the projection of
    };
    const QList<Row> rows{{0, false, {0, 0}},       {90, false, {0, 100}},   {140, false, {200, 100}},
                          {-45, false, {0, 0}},     {-45, true, {0, 100}},   {180, false, {200, 0}},
                          {270, false, {0, 0}},     {140, true, {200, 0}}};
    for (const Row &row : rows) {
        SCOPED_TRACE(QStringLiteral("%1° flipped %2").arg(row.angle).arg(row.flipped).toStdString());
        const QLineF line = Gradient::lineForAngle(rect, row.angle, row.flipped);
        // The midpoint of the line must be the centre of the rectangle, whatever the angle.
        EXPECT_NEAR(((line.p1() + line.p2()) / 2 - rect.center()).manhattanLength(), 0, 1e-9);
        const QPointF direction = (line.p2() - line.p1()) / line.length();
        // Signed distance of a point along the line, measured from p1. The direction has length 1,
        // so the result can be compared with line.length().
        const auto along = [&](const QPointF &p) { return QPointF::dotProduct(p - line.p1(), direction); };
        EXPECT_NEAR(along(row.startCorner), 0, 1e-9);
        for (const QPointF &corner : {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()}) {
            // All four corners must project onto the line between its ends. At -45° the 200 by 100
            // rectangle needs a length of (200 + 100) / √2, about 212. The 1e-9 allows for
            // floating-point error.
            EXPECT_GE(along(corner), -1e-9);
            EXPECT_LE(along(corner), line.length() + 1e-9);
        }
    }
}

TEST(GradientAtAnAngle, AlongTheDiagonal)
{
    const auto gradient = Gradient::make(QColor(Qt::red), QColor(Qt::blue));
    ASSERT_TRUE(gradient);
    // Rectangles of zero or negative height count as empty in Qt; drawing into them must leave the
    // pixel clear.
    for (const double height : {0.0, -5.0}) {
        const QImage image = paint(QSize(20, 20), [&](QPainter &painter, const QRectF &) {
            gradient->drawAlongDiagonal(painter, QRectF(0, 0, 20, height));
        });
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << height;
    }
    // A square runs at −45°: from the top left down to the bottom right on screen.
    const QImage square = paint(QSize(100, 100), [&](QPainter &painter, const QRectF &rect) {
        gradient->drawAlongDiagonal(painter, rect);
    });
    EXPECT_TRUE(near(square.pixelColor(0, 0), Qt::red));
    EXPECT_TRUE(near(square.pixelColor(99, 99), Qt::blue));
    // The two remaining corners project to the middle of the line, so both show the same halfway
    // mix.
    EXPECT_TRUE(near(square.pixelColor(99, 0), square.pixelColor(0, 99)));
}

} // namespace gradient_drawer_test
