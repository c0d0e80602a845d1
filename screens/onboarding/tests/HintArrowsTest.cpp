// The hint arrows: where each kind starts and ends in its bounds, the size it wants (from the
// stretched picture, an image size set by hand, or 20 × 20 without the picture), and their
// pictures.
#include "screens/onboarding/HintArrows.h"
#include "screens/onboarding/tests/OnboardingTestSupport.h"

#include "platform/Bundle.h"

#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace purgo {
namespace {

// Checks the hint arrows one table row at a time: a row names a kind, `makeArrow` turns the name
// into a new view, and the test compares its points, wanted size or drawn pixels with the row. The
// fixture points the process-wide bundle path at the test bundle before each test, because the
// arrows read their picture from there. A new view per row keeps an image size set for one row
// from reaching the next.
std::unique_ptr<BaseArrowView> makeArrow(const QString &kind)
{
    if (kind == QLatin1String("left"))
        return std::make_unique<ArrowLeftView>();
    if (kind == QLatin1String("up"))
        return std::make_unique<ArrowUpView>();
    if (kind == QLatin1String("upAndLeft"))
        return std::make_unique<ArrowUpAndLeftView>();
    if (kind == QLatin1String("leftLeftUp"))
        return std::make_unique<ArrowLeftLeftUpView>();
    // "base" lands here, and so does a misspelt kind, which would then be tested as the plain base
    // view instead of failing.
    return std::make_unique<BaseArrowView>();
}

class HintArrowsTest : public ::testing::Test
{
protected:
    void SetUp() override { platform::Bundle::setMainBundlePath(QStringLiteral(PURGO_BUNDLE_DIR)); }
    // The path outlives the fixture, so it is cleared to keep later tests from finding this
    // bundle.
    void TearDown() override { platform::Bundle::setMainBundlePath(QString()); }
};

TEST_F(HintArrowsTest, StartAndTipFollowTheBounds)
{
    struct Row
    {
        const char *kind;
        QSize bounds;
        QSizeF image;
        QPointF start; // bottom-up
        QPointF end;
    };
    // Points lie 5 inside the bounds: "left" in 120 × 21 starts at x 120 − 5 = 115 and ends at x
    // 5, both at half the height, 10.5 rounded to 11.
    const Row rows[] = {
        {"left", {120, 21}, {16, 80}, {115, 11}, {5, 11}},
        {"up", {30, 80}, {16, 80}, {15, 5}, {15, 75}},
        {"upAndLeft", {100, 60}, {16, 80}, {95, 5}, {5, 55}},
        {"leftLeftUp", {200, 100}, {16, 40}, {195, 25}, {5, 75}},
        {"base", {50, 50}, {16, 80}, {0, 0}, {50, 50}},
        // Halves round away from zero: 2.5 → 3.
        {"left", {50, 5}, {16, 80}, {45, 3}, {5, 3}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.kind);
        auto arrow = makeArrow(QString::fromLatin1(row.kind));
        arrow->setImageSize(row.image);
        arrow->resize(row.bounds);
        EXPECT_EQ(arrow->startPoint(), row.start);
        EXPECT_EQ(arrow->endPoint(), row.end);
    }
}

TEST_F(HintArrowsTest, TheSizeEachWants)
{
    struct Row
    {
        const char *kind;
        QSizeF wantsWith16x40;
        QSizeF wantsWithThePicture; // the artwork is 16 × 80
    };
    // The picture's length grows by 10 for the margins at both ends: "left" wants 40 + 10 = 50, or
    // 80 + 10 = 90 with the real artwork, and keeps the thickness of 16. The base ignores the
    // length and wants 16 × 16.
    const Row rows[] = {
        {"left", {50, 16}, {90, 16}},
        {"up", {26, 40}, {26, 80}},
        {"upAndLeft", {50, 50}, {90, 90}},
        {"leftLeftUp", {50, 50}, {90, 90}},
        {"base", {16, 16}, {16, 16}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.kind);
        auto picture = makeArrow(QString::fromLatin1(row.kind));
        EXPECT_EQ(picture->imageSize(), QSizeF(16, 80)) << "read from the picture";
        EXPECT_EQ(picture->intrinsicContentSize(), row.wantsWithThePicture);
        auto set = makeArrow(QString::fromLatin1(row.kind));
        set->setImageSize(QSizeF(16, 40));
        EXPECT_EQ(set->intrinsicContentSize(), row.wantsWith16x40);
    }
    // Clearing the path before the next arrow is made leaves it without a picture, so 20 + 10 = 30
    // wide comes from the fallback size.
    platform::Bundle::setMainBundlePath(QString());
    ArrowLeftView missing;
    EXPECT_EQ(missing.imageSize(), QSizeF(20, 20)) << "without the picture";
    EXPECT_EQ(missing.intrinsicContentSize(), QSizeF(30, 20));
}

TEST_F(HintArrowsTest, EachDrawsItsArrowAndNothingElse)
{
    struct Row
    {
        const char *kind;
        QSize bounds;
        QPoint nearTip;   // top-down, inside the drawn line
        QPoint clear;     // top-down, away from it
    };
    const Row rows[] = {
        {"left", {90, 16}, {12, 8}, {45, 1}},
        {"up", {26, 80}, {13, 10}, {2, 40}},
        {"upAndLeft", {90, 90}, {14, 14}, {80, 10}},
        {"leftLeftUp", {120, 90}, {12, 45}, {110, 10}},
    };
    // One column of 130 per row of the table. The widest picture, 120 drawn 10 in, just fills its
    // column; a fifth row needs a wider sheet.
    QImage sheet(4 * 130, 110, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0x1C, 0x1F, 0x25));
    int column = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.kind);
        auto arrow = makeArrow(QString::fromLatin1(row.kind));
        arrow->resize(row.bounds);
        QImage image(row.bounds, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so without this fill the alpha checks below would
        // mean nothing.
        image.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the image is read and copied.
            QPainter painter(&image);
            arrow->drawRect(painter, QRectF(QPointF(), QSizeF(row.bounds)));
        }
        EXPECT_GT(qAlpha(image.pixel(row.nearTip)), 0);
        EXPECT_EQ(qAlpha(image.pixel(row.clear)), 0);
        QPainter sheetPainter(&sheet);
        sheetPainter.drawImage(QPoint(column * 130 + 10, 10), image);
        ++column;
    }
    test::saveArtefact(sheet, QStringLiteral("onboarding-hint-arrows"));
}

} // namespace
} // namespace purgo
