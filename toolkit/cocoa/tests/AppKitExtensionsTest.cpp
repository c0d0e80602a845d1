/*
 * Checks the tinting of template images, architecture names, rectangle insets, painter state and
 * check box state. The image tests draw a small half-transparent square and read single pixels
 * back, either directly or after laying the result over white. Several of the others run a table
 * of cases in which the row's name identifies a failure.
 */
#include "toolkit/cocoa/AppKitExtensions.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtGui/QPainter>

using namespace purgo;
using namespace purgo::test;

namespace {

/// A 10 × 10 image: a black half-transparent disc-like square in the middle, the rest clear.
QImage shape(bool isTemplate)
{
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Covers pixels 2 to 7 both ways, so (5, 5) lies inside the shape and (0, 0) outside it.
    painter.fillRect(QRect(2, 2, 6, 6), QColor(0, 0, 0, 128));
    // The painter must let go of the image before it is marked and returned.
    painter.end();
    setTemplateImage(image, isTemplate);
    return image;
}

QImage overWhite(const QImage &image)
{
    QImage canvas(image.size(), QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.drawImage(0, 0, image);
    return canvas;
}

} // namespace

TEST(AppKitExtensions, TintingColoursTheShapeOfTemplatesOnlyAndFollowsTheAppearance)
{
    const QImage plain = shape(false);
    // Equal cache keys mean that both images share the same data, so nothing was copied or
    // redrawn.
    EXPECT_EQ(tintedWith(plain, QColor(Qt::red)).cacheKey(), plain.cacheKey()) << "not a template: the same image";

    const QImage symbol = shape(true);
    const DynamicColor colour{QColor(Qt::red), QColor(Qt::blue)};
    const QImage light = tintedWith(symbol, colour);
    EXPECT_NE(light.cacheKey(), symbol.cacheKey());
    EXPECT_EQ(light.size(), symbol.size());
    const QImage shown = overWhite(light);
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::white)) << "clear stays clear";
    const QColor inside = shown.pixelColor(5, 5);
    // Red at opacity 128 of 255 over white keeps red at 255 and leaves green at 255 × 127 / 255 =
    // 127. The tolerance of 2 allows for rounding in the premultiplied format.
    EXPECT_NEAR(inside.red(), 255, 2);
    EXPECT_NEAR(inside.green(), 127, 2) << "the shape keeps its opacity";
    EXPECT_EQ(light.pixelColor(5, 5).alpha(), symbol.pixelColor(5, 5).alpha());

    {
        AppAppearance::setCurrent(Appearance::Dark);
        QImage canvas(10, 10, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        flexibleImageWith(symbol, colour)(painter, QRectF(0, 0, 10, 10));
        painter.end();
        // The canvas stores blue multiplied by its opacity, about 128; pixelColor divides that out
        // again, so a pure blue reads 255.
        EXPECT_EQ(canvas.pixelColor(5, 5).blue(), 255) << "resolved at the draw, under its appearance";
        EXPECT_EQ(canvas.pixelColor(5, 5).red(), 0);
        // The appearance is shared state, so the override is removed for the tests that follow.
        AppAppearance::setCurrent(std::nullopt);
    }
}

TEST(AppKitExtensions, ArchitectureNames)
{
    const auto modern = systemVersion(QStringLiteral("12.6"));
    const auto old = systemVersion(QStringLiteral("10.15.7"));
    struct Row
    {
        const char *name;
        qint64 constant;
        QString onModern;
        QString onOld;
    };
    // Only the arm64 row expects different names for 12.6 and 10.15.7; for the others the version
    // must make no difference.
    const Row rows[] = {
        {"x86_64", 16777223, "x86_64", "x86_64"},
        {"arm64 needs system 11", 16777228, "arm64", "unknown"},
        {"i386", 7, "i386", "i386"},
        {"ppc", 18, "ppc", "ppc"},
        {"ppc64", 16777234, "ppc64", "ppc64"},
        {"anything else", 12, "unknown", "unknown"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(architectureName(row.constant, *modern), row.onModern);
        EXPECT_EQ(architectureName(row.constant, *old), row.onOld);
    }
    const qint64 build = currentExecutableArchitecture();
    EXPECT_TRUE(build == 16777223 || build == 16777228) << "this build runs on x86_64 or arm64";
}

TEST(AppKitExtensions, RetinaGeometryAndTheClearShadow)
{
    // A missing scale counts as retina, not as a scale of 1.
    EXPECT_TRUE(isRetinaDisplay(std::nullopt)) << "no screen";
    EXPECT_FALSE(isRetinaDisplay(1.0));
    EXPECT_TRUE(isRetinaDisplay(2.0));

    const QRectF rect(10, 20, 100, 50);
    const EdgeInsets insets{1, 2, 3, 4}; // top, left, bottom, right
    // x is 10 + 2, y is 20 + 3, the width 100 − 2 − 4 = 94 and the height 50 − 1 − 3 = 46. The
    // top-down variant differs only in y, 20 + 1.
    EXPECT_EQ(insetBy(rect, insets), QRectF(12, 23, 94, 46)) << "bottom-up: y grows by the bottom inset";
    EXPECT_EQ(insetByInTopDown(rect, insets), QRectF(12, 21, 94, 46)) << "top-down: y grows by the top inset";
    const QRectF over = insetBy(QRectF(0, 0, 4, 4), EdgeInsets{5, 5, 5, 5});
    // 4 − 5 − 5 = −6: insets larger than the rectangle give a negative size, which callers have to
    // expect.
    EXPECT_EQ(over.width(), -6) << "not clamped";

    EXPECT_EQ(clearShadow().color.alpha(), 0);
    EXPECT_EQ(&clearShadow(), &clearShadow()) << "one process-wide value";

    QImage canvas(4, 4, QImage::Format_ARGB32);
    QPainter painter(&canvas);
    painter.setOpacity(0.5);
    // The opacity of 0.1 holds only inside the callback; afterwards the painter is back at 0.5.
    performWithSavedState(painter, [&] { painter.setOpacity(0.1); });
    EXPECT_EQ(painter.opacity(), 0.5);
}

TEST(AppKitExtensions, CheckBoxTickedReadsOnAndReplacesOnlyADifferentState)
{
    // A subclass that counts the state changes it is asked for.
    class CountingButton final : public Button
    {
    public:
        int changes = 0;
        void setState(int state) override
        {
            ++changes;
            Button::setState(state);
        }
    };
    struct Row
    {
        const char *name;
        int initial;
        bool ticked;
        int expectedState;
        int expectedChanges;
    };
    const Row rows[] = {
        {"mixed, set false: off", ControlStateValue::mixed, false, ControlStateValue::off, 1},
        {"mixed, set true: on", ControlStateValue::mixed, true, ControlStateValue::on, 1},
        {"on, set true: untouched", ControlStateValue::on, true, ControlStateValue::on, 0},
        {"off, set false: untouched", ControlStateValue::off, false, ControlStateValue::off, 0},
        {"off, set true: on", ControlStateValue::off, true, ControlStateValue::on, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CountingButton button;
        button.setState(row.initial);
        // Only "on" reads as ticked, so mixed reads as not ticked.
        EXPECT_EQ(checkBoxTicked(button), row.initial == ControlStateValue::on);
        // Setting the initial state went through the counter as well, so it starts again from 0.
        button.changes = 0;
        // A mixed box already reads as not ticked, yet setting false must still turn it off. The
        // decision therefore has to compare states, not the ticked value; comparing the latter
        // would leave it mixed.
        setCheckBoxTicked(button, row.ticked);
        EXPECT_EQ(button.state(), row.expectedState);
        EXPECT_EQ(button.changes, row.expectedChanges);
        EXPECT_EQ(checkBoxTicked(button), row.expectedState == ControlStateValue::on);
    }
}
