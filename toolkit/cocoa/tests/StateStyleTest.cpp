/*
 * Draws solid and gradient state items onto a bare layer and reads the result back from the
 * layer's properties and sublayers. Corners, fill and border of a solid item land on the layer
 * itself, while a gradient lives in one named sublayer that later draws find again, reuse or
 * remove. Drawing is a snapshot: bounds and dynamic colours are taken at the time of the call, so
 * a resized layer or a changed appearance needs another draw.
 */
#include "toolkit/cocoa/StateStyle.h"
#include "platform/animation/Layer.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace purgo;

namespace {

platform::LayerPtr buttonLayer()
{
    auto layer = platform::Layer::create();
    layer->setFrame(QRectF(0, 0, 120, 32));
    return layer;
}

// The star marks real gradient layers, so that a plain layer with the same name can be told apart:
// the two show up as the name with and without it.
QStringList sublayerNames(const platform::Layer &layer)
{
    QStringList names;
    for (const auto &sublayer : layer.sublayers())
        names << sublayer->name() + (sublayer->isGradientLayer() ? QStringLiteral("*") : QString());
    return names;
}

QColor backgroundOf(const platform::Layer &layer)
{
    return layer.value(QStringLiteral("backgroundColor")).value<QColor>();
}

const QString G = stateDrawableGradientLayerName;

} // namespace

TEST(StateDrawItems, SolidItemSetsCornersFillAndBorder)
{
    struct Row
    {
        const char *name;
        double radius;
        std::optional<DynamicColor> fill;
        std::optional<DynamicColor> border;
        double width;
        bool masks;
        QColor background;
        QColor borderColour;
        double borderWidth;
    };
    // Masking follows the radius: 0 leaves it off, 8 and 11 turn it on. In the first row the width
    // of 2 is dropped because there is no border colour, and the colour read back is an invalid
    // QColor. A transparent border, as in the last row, is still a colour and is stored.
    const Row rows[] = {
        {"square, no fill", 0, std::nullopt, std::nullopt, 2, false, QColor(Qt::transparent), QColor(), 0},
        {"rounded with border", 11, QColor(Qt::white), QColor(Qt::gray), 0.5, true, QColor(Qt::white),
         QColor(Qt::gray), 0.5},
        {"clear border of width 0", 8, QColor(Qt::blue), QColor(Qt::transparent), 0, true, QColor(Qt::blue),
         QColor(Qt::transparent), 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto layer = buttonLayer();
        SolidStateDrawItem(row.radius, row.fill, row.border, row.width).draw(*layer);
        EXPECT_EQ(layer->masksToBounds(), row.masks);
        EXPECT_EQ(layer->value(QStringLiteral("cornerRadius")).toDouble(), row.radius);
        const QColor background = backgroundOf(*layer);
        EXPECT_TRUE(background.isValid()) << "a missing fill is clear, not nothing";
        EXPECT_EQ(background, row.background);
        EXPECT_EQ(layer->value(QStringLiteral("borderColor")).value<QColor>(), row.borderColour);
        EXPECT_EQ(layer->value(QStringLiteral("borderWidth")).toDouble(), row.borderWidth);
    }
}

TEST(StateDrawItems, ItemsShareTheOneNamedGradientSublayer)
{
    // The arguments are radius, colours, locations, angle, border colour and border width.
    const GradientStateDrawItem gradient(8, {QColor(Qt::red), QColor(Qt::blue)}, std::nullopt, 0, std::nullopt, 0);
    auto layer = buttonLayer();
    layer->addSublayer(platform::Layer::create(QStringLiteral("a")));
    layer->addSublayer(platform::Layer::create(QStringLiteral("b")));

    gradient.draw(*layer);
    EXPECT_EQ(sublayerNames(*layer), (QStringList{G + QLatin1Char('*'), QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_FALSE(backgroundOf(*layer).isValid()) << "a gradient item sets no background";
    const platform::LayerPtr first = layer->sublayers().first();
    EXPECT_TRUE(first->masksToBounds());
    EXPECT_EQ(first->value(QStringLiteral("cornerRadius")).toDouble(), 8);
    EXPECT_EQ(first->colors(), (QList<QColor>{Qt::red, Qt::blue}));

    gradient.draw(*layer);
    EXPECT_EQ(layer->sublayers().size(), 3);
    EXPECT_EQ(layer->sublayers().first(), first) << "the second draw reuses the gradient layer";

    // Changing to a solid item must take the gradient sublayer out again, or the old gradient
    // would stay on the layer; the foreign sublayers keep their order.
    SolidStateDrawItem(4, QColor(Qt::white), std::nullopt, 0).draw(*layer);
    EXPECT_EQ(sublayerNames(*layer), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

    // A plain layer that carries the name stays; a new gradient layer goes below everything.
    auto impostor = buttonLayer();
    impostor->addSublayer(platform::Layer::create(QStringLiteral("x")));
    impostor->addSublayer(platform::Layer::create(G));
    // The lookup has to test kind as well as name. Going by name alone would treat the plain layer
    // as the gradient.
    gradient.draw(*impostor);
    EXPECT_EQ(sublayerNames(*impostor), (QStringList{G + QLatin1Char('*'), QStringLiteral("x"), G}));
}

TEST(StateDrawItems, GradientDirectionLocationsAndFrame)
{
    struct Row
    {
        double angle;
        QPointF start;
        QPointF end;
    };
    // Points are in unit coordinates, half a unit either side of the centre along the angle, with
    // y growing downwards. For 45 degrees that is 0.5 - 0.7071/2 = 0.1464 and 0.5 + 0.7071/2 =
    // 0.8536, whatever the layer's aspect ratio.
    const Row rows[] = {
        {0, {0, 0.5}, {1, 0.5}},
        {45, {0.1464, 0.1464}, {0.8536, 0.8536}},
        {90, {0.5, 0}, {0.5, 1}},
        {180, {1, 0.5}, {0, 0.5}},
        {270, {0.5, 1}, {0.5, 0}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.angle);
        auto layer = buttonLayer();
        GradientStateDrawItem(0, {QColor(Qt::red), QColor(Qt::blue)}, std::nullopt, row.angle, std::nullopt, 0)
            .draw(*layer);
        const auto gradient = layer->sublayers().first();
        // Four decimals match the precision of the table and remove the tiny remainders that sine
        // and cosine leave at right angles.
        auto rounded = [](QPointF p) { return QPointF(std::round(p.x() * 1e4) / 1e4, std::round(p.y() * 1e4) / 1e4); };
        EXPECT_EQ(rounded(gradient->startPoint()), row.start);
        EXPECT_EQ(rounded(gradient->endPoint()), row.end);
    }

    struct LocationRow
    {
        const char *name;
        std::optional<QList<double>> given;
        std::optional<QList<double>> kept;
    };
    // Locations are kept when there is one for each of the three colours. Two for three are
    // dropped as a whole, not padded, which reads back the same as giving none.
    const LocationRow locationRows[] = {
        {"one per colour", QList<double>{0.0, 0.3, 1.0}, QList<double>{0.0, 0.3, 1.0}},
        {"too few", QList<double>{0.0, 1.0}, std::nullopt},
        {"none", std::nullopt, std::nullopt},
    };
    for (const LocationRow &row : locationRows) {
        SCOPED_TRACE(row.name);
        auto layer = buttonLayer();
        GradientStateDrawItem(0, {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}, row.given, 0, std::nullopt, 0)
            .draw(*layer);
        EXPECT_EQ(layer->sublayers().first()->locations(), row.kept);
    }

    // The gradient takes the bounds of the moment it is drawn.
    auto layer = buttonLayer();
    const GradientStateDrawItem item(0, {QColor(Qt::red)}, std::nullopt, 0, QColor(Qt::black), 1);
    item.draw(*layer);
    // The border goes on the layer that is drawn on, not on the gradient sublayer.
    EXPECT_EQ(layer->value(QStringLiteral("borderWidth")).toDouble(), 1);
    layer->setFrame(QRectF(0, 0, 200, 40));
    EXPECT_EQ(layer->sublayers().first()->bounds(), QRectF(0, 0, 120, 32));
    item.draw(*layer);
    EXPECT_EQ(layer->sublayers().first()->bounds(), QRectF(0, 0, 200, 40));
}

TEST(StateDrawItems, ColoursResolveUnderTheAppearanceOfTheDraw)
{
    // The light colour comes first, the dark one second.
    const DynamicColor fill{QColor(Qt::white), QColor(Qt::black)};
    auto layer = buttonLayer();
    AppAppearance::setCurrent(Appearance::Dark);
    SolidStateDrawItem(0, fill, std::nullopt, 0).draw(*layer);
    EXPECT_EQ(backgroundOf(*layer), QColor(Qt::black));
    AppAppearance::setCurrent(Appearance::Light);
    SolidStateDrawItem(0, fill, std::nullopt, 0).draw(*layer);
    EXPECT_EQ(backgroundOf(*layer), QColor(Qt::white));
    // The appearance is static state, so it is cleared here to keep it from carrying over into
    // tests that run later in the same process.
    AppAppearance::setCurrent(std::nullopt);
}
