/*
 * Exercises a text field whose shine is a gradient layer masked by the field's own text. The tests
 * set text and colours, call startShimmering, then inspect the layer it leaves behind: its three
 * colours, its animated locations and the string in its mask. Animation is sampled by passing
 * explicit times, so no test waits. While the shine runs the field itself paints nothing, and
 * stopShimmering removes the layer and brings ordinary drawing back. The media clock is shared
 * beyond a single field, so the test that replaces it sets it again at its end.
 */
#include "platform/animation/Animation.h"
#include "toolkit/cocoa/ShimmerTextField.h"

#include "platform/animation/Layer.h"
#include "platform/animation/MediaTiming.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QPainter>

#include <cmath>

using namespace purgo;

namespace shimmer_test {

::testing::AssertionResult sameColour(const QColor &a, const QColor &b)
{
    // Sums the differences of all four channels, alpha included. One 8-bit step is about 0.0039,
    // so a total of two steps (0.0078) passes as rounding and three (0.0118) fail.
    const double d = std::abs(a.redF() - b.redF()) + std::abs(a.greenF() - b.greenF()) + std::abs(a.blueF() - b.blueF())
                     + std::abs(a.alphaF() - b.alphaF());
    if (d < 0.01)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a.name(QColor::HexArgb).toStdString() << " vs "
                                         << b.name(QColor::HexArgb).toStdString();
}

TEST(ShimmerTextFieldTest, ShineColours)
{
    struct Row
    {
        const char *name;
        std::optional<QColor> base;
        std::optional<QColor> highlight;
        std::optional<QColor> textColor;
        double factor;
        QColor expectedBase;
        QColor expectedShine;
    };
    const QColor label = QPalette().color(QPalette::WindowText);
    // The first row takes its expected shine from derivedShineColor itself, so it checks which
    // colour and factor reach that function. The arithmetic is pinned by the rows with literal
    // numbers: red 200 becomes 200 / 255 * 0.35, about 0.27. Alpha is not darkened, hence 128
    // survives even a factor of 0.
    const QList<Row> rows{
        {"no colours: the label colour at 35 %", std::nullopt, std::nullopt, std::nullopt, 0.35, label,
         TQShimmerTextField::derivedShineColor(label, 0.35)},
        {"text colour", std::nullopt, std::nullopt, QColor(200, 100, 50), 0.35, QColor(200, 100, 50),
         QColor::fromRgbF(200 / 255.0f * 0.35f, 100 / 255.0f * 0.35f, 50 / 255.0f * 0.35f, 1.0f)},
        {"base colour wins", QColor(0, 0, 255), std::nullopt, QColor(200, 100, 50), 0.5, QColor(0, 0, 255),
         QColor::fromRgbF(0, 0, 0.5f, 1.0f)},
        {"factor above 1 acts as 1", QColor(100, 150, 200, 128), std::nullopt, std::nullopt, 1.5,
         QColor(100, 150, 200, 128), QColor(100, 150, 200, 128)},
        {"factor below 0 acts as 0", QColor(100, 150, 200, 128), std::nullopt, std::nullopt, -0.2,
         QColor(100, 150, 200, 128), QColor(0, 0, 0, 128)},
        {"highlight given", QColor(10, 20, 30), QColor(Qt::yellow), std::nullopt, 0.35, QColor(10, 20, 30),
         QColor(Qt::yellow)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new field for each row keeps colours and factor from leaking into the next one.
        TQShimmerTextField field;
        field.resize(200, 20);
        field.setStringValue(QStringLiteral("Scanning"));
        field.setShimmerBaseColor(row.base);
        field.setShimmerHighlightColor(row.highlight);
        field.setTextColor(row.textColor);
        field.setShimmerDarkeningFactor(row.factor);
        field.startShimmering();
        // ASSERT leaves the test here, because the next line dereferences the layer; the size
        // check below guards the indexing in the same way.
        ASSERT_TRUE(field.shimmerLayer());
        const QList<QColor> colours = field.shimmerLayer()->colors();
        ASSERT_EQ(colours.size(), 3);
        EXPECT_TRUE(sameColour(colours[0], row.expectedBase));
        EXPECT_TRUE(sameColour(colours[1], row.expectedShine));
        EXPECT_TRUE(sameColour(colours[2], row.expectedBase));
    }
}

TEST(ShimmerTextFieldTest, TheBandSweepsAndRestartsEachDuration)
{
    // The manual clock fixes the start of the animation at 50.0, which shownAt adds back to turn
    // its argument into seconds since the start.
    auto clock = std::make_shared<platform::ManualMediaClock>(50.0);
    platform::setMediaClock(clock);
    TQShimmerTextField field;
    field.resize(200, 20);
    field.setStringValue(QStringLiteral("Scanning applications"));
    field.startShimmering();
    field.startShimmering();
    EXPECT_EQ(field.layerHost()->rootLayer()->sublayers().size(), 1) << "a second start replaces the shine";
    // Fetched after the second start, since that start replaces the layer and an earlier pointer
    // would refer to the old one.
    const platform::LayerPtr gradient = field.shimmerLayer();
    // These are the layer's own stored locations; the animated values are read separately through
    // presentedValue.
    EXPECT_EQ(gradient->locations(), (std::optional<QList<double>>{{0.0, 0.2, 0.4}}));
    struct Row
    {
        double t;
        QList<double> expected;
    };
    const auto shownAt = [&](double t) {
        QList<double> values;
        for (const QVariant &v : gradient->presentedValue(QStringLiteral("locations"), 50.0 + t).toList())
            values.append(v.toDouble());
        return values;
    };
    const auto near = [](const QList<double> &a, const QList<double> &b) {
        // Comparing sizes first keeps b[i] in range and makes an empty or short result count as a
        // mismatch.
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (std::abs(a[i] - b[i]) > 1e-6)
                return false;
        }
        return true;
    };
    const QList<double> entering{-1.0, -0.5, 0.0};
    const QList<double> leaving{1.0, 1.5, 2.0};
    EXPECT_TRUE(near(shownAt(0.0), entering));
    // 0.65 is half of the 1.3 s sweep, and each stop is midway between its ends: (-1.0 + 1.0) / 2
    // = 0.0, (-0.5 + 1.5) / 2 = 0.5, (0.0 + 2.0) / 2 = 1.0. The later sample at 1.95 is 1.3 +
    // 0.65, the same point one sweep on.
    EXPECT_TRUE(near(shownAt(0.65), {0.0, 0.5, 1.0})) << "half way, eased";
    // 1.3 s ends one sweep and starts the next: the band is at the edge either way.
    EXPECT_TRUE(near(shownAt(1.3), entering) || near(shownAt(1.3), leaving));
    EXPECT_TRUE(near(shownAt(1.95), {0.0, 0.5, 1.0})) << "the next sweep";
    // A new duration changes nothing until the next start.
    field.setShimmerDuration(2.0);
    EXPECT_DOUBLE_EQ(gradient->animationForKey(QStringLiteral("shimmer"))->duration(), 1.3);
    // The checks above are EXPECTs, which continue after a failure, so a failed one does not leave
    // the manual clock installed for later tests.
    platform::setMediaClock(nullptr);
}

TEST(ShimmerTextFieldTest, TheMaskFollowsTheTextAndStoppingDrawsTheTextAgain)
{
    TQShimmerTextField field;
    field.resize(240, 22);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    field.setFont(font);
    field.setTextColor(QColor(Qt::black));
    field.setStringValue(QStringLiteral("First"));
    field.startShimmering();
    QImage blank(field.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be filled before the comparison means
    // anything.
    blank.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is read.
        QPainter painter(&blank);
        field.drawRect(painter, QRectF(field.rect()));
    }
    EXPECT_EQ(blank, [&] {
        QImage empty(field.size(), QImage::Format_ARGB32_Premultiplied);
        empty.fill(Qt::transparent);
        return empty;
    }()) << "the field draws nothing while it shines";

    field.setStringValue(QStringLiteral("Second"));
    EXPECT_EQ(field.shimmerLayer()->mask()->value(QStringLiteral("string")).toString(), QStringLiteral("Second"));

    // Alignments and the end cut of the mask.
    struct Row
    {
        TextAlignment alignment;
        Qt::Alignment expected;
    };
    for (const Row &row : {Row{TextAlignment::left, Qt::AlignLeft}, Row{TextAlignment::center, Qt::AlignHCenter},
                           Row{TextAlignment::right, Qt::AlignRight}, Row{TextAlignment::justified, Qt::AlignJustify},
                           Row{TextAlignment::natural, Qt::AlignLeft}}) {
        field.setAlignment(row.alignment);
        // The mask strips the vertical flags, so only the horizontal alignment is compared.
        EXPECT_EQ(field.makeTextMaskLayer(QRectF(field.rect()))->alignment() & Qt::AlignHorizontal_Mask, row.expected);
    }
    field.setStringValue(QStringLiteral("A very long text that cannot fit into the field at all, not even half"));
    const QString masked = field.shimmerLayer()->mask()->value(QStringLiteral("string")).toString();
    // Only the final ellipsis is checked, because where the text is cut depends on font metrics.
    EXPECT_TRUE(masked.endsWith(QChar(0x2026))) << masked.toStdString();

    const QString folder = test::binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    // The loop above left the alignment at natural, so it is set explicitly for the saved picture.
    field.setAlignment(TextAlignment::left);
    field.setStringValue(QStringLiteral("Scanning applications"));
    EXPECT_TRUE(field.layerHost()->renderAt(platform::currentMediaTime() + 0.3).save(folder + QStringLiteral("/shimmer-shining.png")));

    field.stopShimmering();
    EXPECT_FALSE(field.shimmerLayer());
    EXPECT_TRUE(field.layerHost()->rootLayer()->sublayers().isEmpty());
    QImage plain(field.size(), QImage::Format_ARGB32_Premultiplied);
    plain.fill(Qt::white);
    {
        QPainter painter(&plain);
        field.drawRect(painter, QRectF(field.rect()));
    }
    EXPECT_TRUE(plain.save(folder + QStringLiteral("/shimmer-plain.png")));
    bool anyInk = false;
    // Samples row 11, the middle of the 22-pixel height, and stops at the first dark pixel. Black
    // text on the white fill makes red alone enough to tell ink from background.
    for (int x = 0; x < plain.width() && !anyInk; ++x)
        anyInk = plain.pixelColor(x, 11).red() < 128;
    EXPECT_TRUE(anyInk) << "the text is drawn again";
}

} // namespace shimmer_test
