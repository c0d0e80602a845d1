#include "platform/animation/Animation.h"
#include "platform/animation/Layer.h"
#include "platform/animation/LayerPainter.h"
#include "platform/animation/LayerTransform.h"

#include <gtest/gtest.h>

#include <QtCore/QLineF>

#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>

#include <cmath>
#include <limits>
#include <optional>
#include <tuple>

using namespace purgo::platform;

namespace {

LayerPtr square(const QRectF &frame, const QColor &colour)
{
    auto layer = Layer::create();
    layer->setFrame(frame);
    layer->setBackgroundColor(colour);
    return layer;
}

LayerPtr pictureLayer(const QRectF &frame, const QImage &picture)
{
    auto layer = Layer::create();
    layer->setFrame(frame);
    layer->setContents(picture);
    return layer;
}

} // namespace

TEST(LayerPainter, PaintsGeometryColoursAndSublayerOrder)
{
    auto root = square(QRectF(0, 0, 100, 100), Qt::white);
    auto red = square(QRectF(10, 10, 40, 40), Qt::red);
    auto blue = square(QRectF(30, 30, 40, 40), Qt::blue);
    red->setZPosition(1.0); // drawn above blue although added first
    root->addSublayer(red);
    root->addSublayer(blue);

    const QImage image = LayerPainter::render(*root, QSize(100, 100), 0.0);
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(40, 40), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(60, 60), QColor(Qt::blue));

    // With the origin at the bottom left, y grows upwards.
    const QImage flipped = LayerPainter::render(*root, QSize(100, 100), 0.0, LayerPainter::Origin::BottomLeft);
    EXPECT_EQ(flipped.pixelColor(20, 80), QColor(Qt::red));
    EXPECT_EQ(flipped.pixelColor(20, 20), QColor(Qt::white));
}

TEST(LayerPainter, PaintsTheFrameAtTheGivenTime)
{
    auto root = square(QRectF(0, 0, 20, 20), Qt::transparent);
    auto dot = square(QRectF(0, 0, 10, 10), Qt::black);
    root->addSublayer(dot);
    auto move = BasicAnimation::create(QStringLiteral("position.x"));
    move->setFromValue(5.0);
    move->setToValue(15.0);
    move->setBeginTime(1.0);
    move->setDuration(1.0);
    dot->addAnimation(move, QStringLiteral("move"));
    auto fade = BasicAnimation::create(QStringLiteral("opacity"));
    fade->setFromValue(1.0);
    fade->setToValue(0.0);
    fade->setBeginTime(1.0);
    fade->setDuration(1.0);
    dot->addAnimation(fade, QStringLiteral("fade"));

    const QImage atStart = LayerPainter::render(*root, QSize(20, 20), 1.0);
    EXPECT_EQ(atStart.pixelColor(2, 5).alpha(), 255);
    EXPECT_EQ(atStart.pixelColor(17, 5).alpha(), 0);
    const QImage later = LayerPainter::render(*root, QSize(20, 20), 1.5);
    EXPECT_EQ(later.pixelColor(2, 5).alpha(), 0);
    EXPECT_NEAR(later.pixelColor(10, 5).alpha(), 128, 2);
}

TEST(LayerPainter, MaskKeepsOnlyWhereItHasAlpha)
{
    auto root = square(QRectF(0, 0, 40, 20), Qt::green);
    auto mask = square(QRectF(0, 0, 20, 20), Qt::black);
    root->setMask(mask);
    const QImage image = LayerPainter::render(*root, QSize(40, 20), 0.0);
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(30, 10).alpha(), 0);
}

TEST(LayerPainter, TrimmedPathKeepsTheAskedShareOfTheLength)
{
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(100, 0);
    path.lineTo(100, 100);
    const auto length = [](const QPainterPath &p) { return p.length(); };
    EXPECT_DOUBLE_EQ(length(LayerPainter::trimmedPath(path, 0.0, 1.0)), 200.0);
    EXPECT_NEAR(length(LayerPainter::trimmedPath(path, 0.0, 0.75)), 150.0, 1e-6);
    EXPECT_NEAR(length(LayerPainter::trimmedPath(path, 0.25, 0.5)), 50.0, 1e-6);
    EXPECT_EQ(LayerPainter::trimmedPath(path, 0.25, 0.5).pointAtPercent(0), QPointF(50, 0));
    EXPECT_TRUE(LayerPainter::trimmedPath(path, 0.6, 0.4).isEmpty());
}

TEST(LayerPainter, StrokeEndAnimatesTheDrawnPart)
{
    auto root = square(QRectF(0, 0, 100, 10), Qt::transparent);
    QPainterPath line;
    line.moveTo(0, 5);
    line.lineTo(100, 5);
    root->setPath(line);
    root->setFillColor(Qt::transparent);
    root->setStrokeColor(Qt::black);
    root->setLineWidth(4.0);
    auto draw = BasicAnimation::create(QStringLiteral("strokeEnd"));
    draw->setFromValue(0.0);
    draw->setToValue(1.0);
    draw->setBeginTime(1.0);
    draw->setDuration(2.0);
    root->addAnimation(draw, QStringLiteral("draw"));
    const QImage image = LayerPainter::render(*root, QSize(100, 10), 2.0);
    EXPECT_EQ(image.pixelColor(25, 5).alpha(), 255);
    EXPECT_EQ(image.pixelColor(75, 5).alpha(), 0);
}

TEST(LayerPainter, ImagesStayUprightWhenYGrowsUpwards)
{
    QImage picture(10, 10, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::blue);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 10; ++x)
            picture.setPixelColor(x, y, Qt::red); // top half red
    auto root = square(QRectF(0, 0, 40, 40), Qt::transparent);
    auto picLayer = Layer::create();
    picLayer->setFrame(QRectF(0, 0, 20, 20)); // bottom-left quarter in a y-up canvas
    picLayer->setContents(picture);
    root->addSublayer(picLayer);

    const QImage image = LayerPainter::render(*root, QSize(40, 40), 0.0, LayerPainter::Origin::BottomLeft);
    EXPECT_EQ(image.pixelColor(10, 23), QColor(Qt::red));  // upper part of the picture on screen
    EXPECT_EQ(image.pixelColor(10, 37), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(10, 10).alpha(), 0);
}

TEST(LayerPainter, GroupOpacityBlendsOverlappingSublayersOnce)
{
    // Two opaque squares overlap inside a half-transparent container. Composed as a group, the
    // overlap shows the upper square at half strength; blended one by one, the lower square
    // shines through the upper one.
    const auto paint = [](bool group) {
        auto root = square(QRectF(0, 0, 40, 20), Qt::transparent);
        auto container = square(QRectF(0, 0, 40, 20), Qt::transparent);
        container->setOpacity(0.5);
        container->setAllowsGroupOpacity(group);
        container->addSublayer(square(QRectF(0, 0, 30, 20), Qt::red));
        container->addSublayer(square(QRectF(10, 0, 30, 20), Qt::blue));
        root->addSublayer(container);
        return LayerPainter::render(*root, QSize(40, 20), 0.0);
    };

    const QImage grouped = paint(true);
    const QColor overlap = grouped.pixelColor(20, 10);
    EXPECT_NEAR(overlap.alpha(), 128, 2);
    EXPECT_EQ(overlap.red(), 0);
    EXPECT_NEAR(grouped.pixelColor(5, 10).alpha(), 128, 2); // red alone
    EXPECT_NEAR(grouped.pixelColor(35, 10).alpha(), 128, 2); // blue alone

    const QImage separate = paint(false);
    const QColor mixed = separate.pixelColor(20, 10);
    EXPECT_GT(mixed.alpha(), 180); // two half layers over each other
    EXPECT_GT(mixed.red(), 60);    // the red one shows through

    // Fully opaque or fully transparent containers need no composing and look the same.
    auto root = square(QRectF(0, 0, 40, 20), Qt::transparent);
    auto container = square(QRectF(0, 0, 40, 20), Qt::transparent);
    container->addSublayer(square(QRectF(0, 0, 30, 20), Qt::red));
    root->addSublayer(container);
    EXPECT_EQ(LayerPainter::render(*root, QSize(40, 20), 0.0).pixelColor(5, 10), QColor(Qt::red));
    container->setOpacity(0.0);
    EXPECT_EQ(LayerPainter::render(*root, QSize(40, 20), 0.0).pixelColor(5, 10).alpha(), 0);
}

TEST(LayerPainter, TextIsLaidOutFromTheLayersOwnOrigin)
{
    // The text is centred over (0, 0, width, height) of the layer's own space: with bounds
    // starting at x −100 and the layer's left edge at x 0 of the canvas, the centre of the text
    // lies 100 points right of the layer's middle.
    auto root = square(QRectF(0, 0, 400, 40), Qt::transparent);
    auto text = Layer::create();
    text->setBounds(QRectF(-100, 0, 200, 40));
    text->setAnchorPoint(QPointF(0, 0));
    text->setPosition(QPointF(0, 0));
    text->setString(QStringLiteral("MMMM"));
    text->setFontSize(20);
    text->setForegroundColor(Qt::black);
    text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    root->addSublayer(text);

    const QImage image = LayerPainter::render(*root, QSize(400, 40), 0.0);
    int left = -1;
    int right = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixelColor(x, y).alpha() > 0) {
                if (left < 0)
                    left = x;
                right = x;
                break;
            }
        }
    }
    ASSERT_GE(left, 0);
    EXPECT_NEAR((left + right) / 2.0, 200.0, 3.0);
}

TEST(LayerPainter, ATextDrawnAgainGivesThePixelsOfDrawingItAfresh)
{
    // A label is laid out once and drawn from that layout at later frames: wherever it is drawn
    // (within a device pixel too) and however it is aligned, wrapped or cut by its box, the
    // pixels are those of drawing its text anew.
    const struct
    {
        const char *name;
        QString text;
        Qt::Alignment alignment;
        bool wrapped;
        QSizeF box;
        double fontSize;
    } rows[] = {
        {"wrapped from the top left", QStringLiteral("Select remains to review and remove them"),
         Qt::AlignLeft | Qt::AlignTop, true, QSizeF(330, 22), 14},
        {"wrapped over two lines, centred", QStringLiteral("Unneeded service files left after deleted applications"),
         Qt::AlignHCenter | Qt::AlignTop, true, QSizeF(220, 60), 16},
        {"one line, centred both ways", QStringLiteral("Remaining files"), Qt::AlignHCenter | Qt::AlignVCenter, false,
         QSizeF(200, 40), 17},
        {"right and bottom", QStringLiteral("Click Remove button"), Qt::AlignRight | Qt::AlignBottom, false,
         QSizeF(240, 50), 14},
        {"longer than its box, cut", QStringLiteral("A line far too long for the box it is given here"),
         Qt::AlignLeft | Qt::AlignTop, false, QSizeF(120, 24), 15},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        auto root = Layer::create();
        root->setFrame(QRectF(0, 0, 400, 100));
        auto label = Layer::create();
        label->setFrame(QRectF(QPointF(0, 0), row.box));
        label->setString(row.text);
        label->setFontSize(row.fontSize);
        label->setForegroundColor(QColor(60, 60, 60));
        label->setAlignment(row.alignment);
        label->setWrapped(row.wrapped);
        root->addSublayer(label);
        QFont font = label->font();
        font.setPixelSize(int(std::lround(row.fontSize)));
        const int flags = int(row.alignment) | (row.wrapped ? int(Qt::TextWordWrap) : 0);
        TextLayouts texts; // kept from frame to frame, as a view keeps them
        for (const QPointF at : {QPointF(10, 10), QPointF(10.25, 10), QPointF(10.5, 10.5), QPointF(13.75, 11.25),
                                 QPointF(10, 10)}) {
            SCOPED_TRACE(testing::Message() << at.x() << "," << at.y());
            QImage drawn(420, 120, QImage::Format_ARGB32_Premultiplied);
            drawn.fill(Qt::white);
            QImage afresh = drawn;
            {
                QPainter painter(&drawn);
                painter.translate(at);
                LayerPainter::paint(painter, *root, 0.0, LayerPainter::Origin::TopLeft, 100, QRegion(), texts);
            }
            {
                QPainter painter(&afresh);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.translate(at);
                painter.setFont(font);
                painter.setPen(QColor(60, 60, 60));
                painter.drawText(QRectF(QPointF(0, 0), row.box), flags, row.text);
            }
            EXPECT_EQ(drawn, afresh);
        }
    }
}

TEST(LayerPainter, GradientLayersFillFromStartToEndInsideTheirCorners)
{
    struct Row
    {
        const char *name;
        QPointF start;
        QPointF end;
        std::optional<QList<double>> locations;
        QPoint redPixel;  // near the start
        QPoint bluePixel; // near the end
    };
    const Row rows[] = {
        {"left to right", {0, 0.5}, {1, 0.5}, std::nullopt, {2, 50}, {97, 50}},
        {"top to bottom", {0.5, 0}, {0.5, 1}, std::nullopt, {50, 2}, {50, 97}},
        {"right to left", {1, 0.5}, {0, 0.5}, std::nullopt, {97, 50}, {2, 50}},
        // Stops at 0.4 and 0.6: pure colours up to 40 % and from 60 % of the way.
        {"placed stops", {0, 0.5}, {1, 0.5}, QList<double>{0.4, 0.6}, {38, 50}, {62, 50}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto gradient = Layer::createGradient(QStringLiteral("g"));
        gradient->setFrame(QRectF(0, 0, 100, 100));
        gradient->setColors({Qt::red, Qt::blue});
        gradient->setLocations(row.locations);
        gradient->setStartPoint(row.start);
        gradient->setEndPoint(row.end);
        EXPECT_TRUE(gradient->isGradientLayer());
        const QImage image = LayerPainter::render(*gradient, QSize(100, 100), 0.0);
        const QColor red = image.pixelColor(row.redPixel);
        const QColor blue = image.pixelColor(row.bluePixel);
        EXPECT_GT(red.red(), 240);
        EXPECT_LT(red.blue(), 15);
        EXPECT_GT(blue.blue(), 240);
        EXPECT_LT(blue.red(), 15);
    }

    // Inside the corner radius only; a plain layer with the same colours paints no gradient.
    auto rounded = Layer::createGradient();
    rounded->setFrame(QRectF(0, 0, 100, 100));
    rounded->setColors({Qt::red, Qt::red});
    rounded->setCornerRadius(30);
    const QImage image = LayerPainter::render(*rounded, QSize(100, 100), 0.0);
    EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0);
    EXPECT_EQ(image.pixelColor(50, 50), QColor(Qt::red));
    auto plain = Layer::create();
    plain->setFrame(QRectF(0, 0, 100, 100));
    plain->setColors({Qt::red, Qt::red});
    EXPECT_FALSE(plain->isGradientLayer());
    EXPECT_EQ(LayerPainter::render(*plain, QSize(100, 100), 0.0).pixelColor(50, 50).alpha(), 0);
}

TEST(LayerPainter, TellsWhetherATreeFillsWithSolidColoursOnly)
{
    QImage picture(4, 4, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    // Where the tree takes a picture or a gradient: nowhere, as a sublayer's contents, as a
    // mask's, as a gradient layer, or only while an animation shows one.
    enum class Sampled { None, SublayerContents, MaskContents, Gradient, AnimatedContents };
    const struct
    {
        Sampled sampled;
        double time;
        bool solid;
    } cases[] = {
        {Sampled::None, 0.5, true},           {Sampled::SublayerContents, 0.5, false},
        {Sampled::MaskContents, 0.5, false},  {Sampled::Gradient, 0.5, false},
        {Sampled::AnimatedContents, 0.5, false}, {Sampled::AnimatedContents, 2.5, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << int(c.sampled) << " at " << c.time);
        auto root = Layer::create();
        root->setBounds(QRectF(0, 0, 20, 20));
        root->setBackgroundColor(Qt::blue);
        auto text = Layer::create();
        text->setString(QStringLiteral("x"));
        text->setBorderWidth(1);
        root->addSublayer(text);
        auto deep = Layer::create();
        text->addSublayer(deep);
        switch (c.sampled) {
        case Sampled::None:
            break;
        case Sampled::SublayerContents:
            deep->setContents(picture);
            break;
        case Sampled::MaskContents: {
            auto mask = Layer::create();
            mask->setContents(picture);
            deep->setMask(mask);
            break;
        }
        case Sampled::Gradient:
            deep->addSublayer(Layer::createGradient());
            break;
        case Sampled::AnimatedContents: {
            auto show = BasicAnimation::create(QStringLiteral("contents"));
            show->setFromValue(picture);
            show->setToValue(picture);
            show->setBeginTime(0.0001);
            show->setDuration(1.0);
            deep->addAnimation(show, QStringLiteral("show"));
            break;
        }
        }
        EXPECT_EQ(LayerPainter::fillsWithSolidColoursOnly(*root, c.time), c.solid);
    }
}

TEST(LayerPainter, PaintingOnlyWithinAPartGivesTheSamePixelsThere)
{
    // Every kind of content, some of it moved out of its bounds (text from its own origin, a
    // centred image larger than the layer, a path and a stroke beyond the bounds, a turned layer),
    // under both origins; each part painted alone must match the whole picture there.
    auto root = square(QRectF(0, 0, 120, 90), QColor(250, 250, 240));
    auto text = Layer::create();
    text->setBounds(QRectF(-15, 0, 70, 24));
    text->setPosition(QPointF(40, 20));
    text->setString(QStringLiteral("Wide text"));
    text->setFontSize(14);
    text->setForegroundColor(Qt::darkBlue);
    root->addSublayer(text);
    QImage picture(40, 40, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(0, 150, 0));
    auto image = pictureLayer(QRectF(70, 10, 16, 16), picture);
    image->setContentsGravity(ContentsGravity::Center);
    root->addSublayer(image);
    auto shape = Layer::create();
    shape->setFrame(QRectF(10, 50, 20, 20));
    QPainterPath path;
    path.addEllipse(QRectF(-8, -8, 40, 34));
    shape->setPath(path);
    shape->setFillColor(QColor(200, 0, 0, 160));
    shape->setStrokeColor(Qt::black);
    shape->setLineWidth(4);
    root->addSublayer(shape);
    auto turned = square(QRectF(80, 50, 24, 24), QColor(0, 0, 200));
    LayerTransform turn;
    turn.rotationZ = 0.6;
    turned->setTransform(turn);
    turned->setBorderWidth(3);
    turned->setBorderColor(Qt::yellow);
    auto clipped = square(QRectF(-10, -10, 50, 12), QColor(255, 128, 0));
    turned->setMasksToBounds(true);
    turned->addSublayer(clipped);
    root->addSublayer(turned);
    // A turned picture, drawn from a copy made for its angle.
    auto rocking = pictureLayer(QRectF(40, 55, 30, 22), picture);
    LayerTransform rock;
    rock.rotationZ = -0.35;
    rocking->setTransform(rock);
    root->addSublayer(rocking);

    for (const auto origin : {LayerPainter::Origin::TopLeft, LayerPainter::Origin::BottomLeft}) {
        for (const QRect part : {QRect(0, 0, 30, 20), QRect(50, 30, 20, 15), QRect(95, 40, 25, 50),
                                 QRect(5, 60, 10, 10), QRect(75, 0, 10, 8)}) {
            SCOPED_TRACE(testing::Message() << int(origin) << " " << part.x() << "," << part.y());
            // The part repainted, as a view repaints it: clipped to it, every layer painted or only
            // those that reach it.
            const auto paintPart = [&](const QRectF &within) {
                QImage painted(120, 90, QImage::Format_ARGB32_Premultiplied);
                painted.fill(Qt::transparent);
                QPainter painter(&painted);
                painter.setClipRect(part);
                LayerPainter::paint(painter, *root, 0.0, origin, 90, within);
                painter.end();
                return painted;
            };
            const QImage all = paintPart(QRectF());
            EXPECT_EQ(paintPart(part), all);
            EXPECT_TRUE(LayerPainter::paintsWithin(*root, 0.0, QRectF(part), origin, 90));
            // Something is painted there: the comparison is not of empty pictures.
            QImage blank(120, 90, all.format());
            blank.fill(Qt::transparent);
            EXPECT_NE(all, blank);
        }
    }
}

// A widget repaints a region of several rectangles (its system clip), and a picture is laid once
// for each of them: inside a layer that clips its sublayers, the layer's clip still holds. The
// region painted shows what painting everything shows there, and nothing outside it changes.
TEST(LayerPainter, PicturesLaidOverARegionOfSeveralPartsKeepTheClipOfTheirLayer)
{
    QImage picture(50, 40, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixelColor(x, y, QColor(x * 5, y * 6, 120, 255));
    auto root = square(QRectF(0, 0, 120, 90), QColor(250, 250, 240));
    // A layer that clips its sublayers, over half of a picture that reaches out of it (each
    // picture here is shown at another size than its own, as a copy made for that size and laid).
    auto frame = square(QRectF(20, 15, 40, 50), QColor(230, 230, 255));
    frame->setMasksToBounds(true);
    auto inside = pictureLayer(QRectF(15, 10, 60, 48), picture);
    frame->addSublayer(inside);
    root->addSublayer(frame);
    // Beside it, the same picture half transparent, and smaller.
    auto faded = pictureLayer(QRectF(60, 40, 45, 36), picture);
    faded->setOpacity(0.6);
    root->addSublayer(faded);
    root->addSublayer(pictureLayer(QRectF(5, 60, 30, 24), picture));

    QRegion region;
    for (const QRect part : {QRect(0, 0, 120, 22), QRect(30, 30, 60, 25), QRect(10, 62, 90, 20)})
        region += part;
    ASSERT_GT(region.rectCount(), 2);
    QImage blank(120, 90, QImage::Format_ARGB32_Premultiplied);
    blank.fill(QColor(10, 20, 30));
    for (const auto origin : {LayerPainter::Origin::TopLeft, LayerPainter::Origin::BottomLeft}) {
        SCOPED_TRACE(testing::Message() << "origin " << int(origin));
        QImage all = blank;
        {
            QPainter painter(&all);
            LayerPainter::paint(painter, *root, 0.0, origin, 90, QRegion());
        }
        QImage parts = blank;
        {
            parts.paintEngine()->setSystemClip(region);
            QPainter painter(&parts);
            LayerPainter::paint(painter, *root, 0.0, origin, 90, region);
        }
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 120; ++x)
                ASSERT_EQ(parts.pixel(x, y), region.contains(QPoint(x, y)) ? all.pixel(x, y) : blank.pixel(x, y))
                    << x << "," << y;
    }
}

// A view over a part that another view repaints draws nothing where none of its layers reaches:
// over every small square of the canvas, where the painter says nothing reaches, painting there
// leaves the square as it was, and the squares it says are reached are the ones with something
// painted (a layer's antialiased margin aside). Hidden, transparent and clipped-away layers reach
// nowhere; an empty layer over everything (a root) does not count.
TEST(LayerPainter, TellsWhetherAnythingPaintsWithinAPart)
{
    auto root = Layer::create();
    root->setFrame(QRectF(0, 0, 100, 80)); // paints nothing itself
    auto text = Layer::create();
    text->setFrame(QRectF(10, 5, 60, 20));
    text->setString(QStringLiteral("Title"));
    text->setFontSize(14);
    text->setForegroundColor(Qt::black);
    root->addSublayer(text);
    auto holder = Layer::create(); // a container with a turned square below it
    holder->setFrame(QRectF(50, 40, 30, 30));
    auto turned = square(QRectF(5, 5, 14, 14), Qt::red);
    LayerTransform turn;
    turn.rotationZ = 0.5;
    turned->setTransform(turn);
    holder->addSublayer(turned);
    root->addSublayer(holder);
    auto hidden = square(QRectF(0, 60, 20, 20), Qt::blue);
    hidden->setHidden(true);
    root->addSublayer(hidden);
    auto clear = square(QRectF(25, 60, 20, 20), Qt::blue);
    clear->setOpacity(0);
    root->addSublayer(clear);
    auto clip = Layer::create();
    clip->setFrame(QRectF(0, 30, 10, 10));
    clip->setMasksToBounds(true);
    clip->addSublayer(square(QRectF(30, 0, 10, 10), Qt::green)); // clipped away entirely
    root->addSublayer(clip);

    for (const auto origin : {LayerPainter::Origin::TopLeft, LayerPainter::Origin::BottomLeft}) {
        QImage blank(100, 80, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::transparent);
        int reached = 0;
        for (int y = 0; y < 80; y += 10)
            for (int x = 0; x < 100; x += 10) {
                const QRect part(x, y, 10, 10);
                SCOPED_TRACE(testing::Message() << int(origin) << " " << x << "," << y);
                QImage painted = blank;
                QPainter painter(&painted);
                painter.setClipRect(part);
                LayerPainter::paint(painter, *root, 0.0, origin, 80, QRectF(part));
                painter.end();
                const bool reaches = LayerPainter::paintsWithin(*root, 0.0, QRectF(part), origin, 80);
                if (!reaches)
                    EXPECT_EQ(painted, blank);
                reached += reaches ? 1 : 0;
            }
        // The text's and the square's places, not the whole canvas.
        EXPECT_GT(reached, 4);
        EXPECT_LT(reached, 60);
        const auto at = [&](double x, double y) {
            const double top = origin == LayerPainter::Origin::TopLeft ? y : 80 - y - 10;
            return LayerPainter::paintsWithin(*root, 0.0, QRectF(x, top, 10, 10), origin, 80);
        };
        EXPECT_TRUE(at(30, 10));   // the text
        EXPECT_TRUE(at(60, 50));   // the turned square
        EXPECT_FALSE(at(5, 65));   // hidden
        EXPECT_FALSE(at(30, 65));  // transparent
        EXPECT_FALSE(at(30, 30));  // clipped away by its holder
        EXPECT_FALSE(at(85, 5));   // nothing there

        // A region of parts far apart (as the places of two moving pictures are) reaches what one
        // of its parts reaches, and not what lies only between them; painted within it, each
        // part shows what painting everything shows there.
        const auto place = [&](double x, double y) {
            return QRect(int(x), origin == LayerPainter::Origin::TopLeft ? int(y) : int(80 - y - 10), 10, 10);
        };
        const QRegion apart = QRegion(place(85, 5)) + QRegion(place(5, 65));
        EXPECT_FALSE(LayerPainter::paintsWithin(*root, 0.0, apart, origin, 80));
        EXPECT_TRUE(LayerPainter::paintsWithin(*root, 0.0, QRectF(apart.boundingRect()), origin, 80));
        const QRegion both = QRegion(place(30, 10)) + QRegion(place(60, 50));
        EXPECT_TRUE(LayerPainter::paintsWithin(*root, 0.0, both, origin, 80));
        QImage everything = blank;
        QImage withinBoth = blank;
        for (QImage *image : {&everything, &withinBoth}) {
            QPainter painter(image);
            painter.setClipRegion(both);
            if (image == &everything)
                LayerPainter::paint(painter, *root, 0.0, origin, 80);
            else
                LayerPainter::paint(painter, *root, 0.0, origin, 80, both);
        }
        EXPECT_EQ(withinBoth, everything);
        EXPECT_NE(withinBoth, blank);
    }
}

// A text layer's painted place is where its letters reach, not all of its box: a wide, tall
// label box with a short line at its top (under either origin) is not reached from the empty
// part of the box, and the letters lie within the part that is.
TEST(LayerPainter, ATextLayerReachesWhereItsLettersAreNotAllOfItsBox)
{
    auto root = Layer::create();
    root->setFrame(QRectF(0, 0, 200, 120));
    auto label = Layer::create();
    label->setFrame(QRectF(0, 0, 200, 120));
    label->setString(QStringLiteral("Hi"));
    label->setFontSize(12);
    label->setForegroundColor(Qt::black);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    root->addSublayer(label);
    for (const auto origin : {LayerPainter::Origin::TopLeft, LayerPainter::Origin::BottomLeft}) {
        SCOPED_TRACE(int(origin));
        const QRectF empty(120, 50, 40, 30); // the middle of the box, right of and below the line
        EXPECT_FALSE(LayerPainter::paintsWithin(*root, 0.0, empty, origin, 120));
        const QRectF letters(0, 0, 24, 18); // upright text at the top of its box, either way up
        EXPECT_TRUE(LayerPainter::paintsWithin(*root, 0.0, letters, origin, 120));
        QImage everything(200, 120, QImage::Format_ARGB32_Premultiplied);
        everything.fill(Qt::transparent);
        {
            QPainter painter(&everything);
            LayerPainter::paint(painter, *root, 0.0, origin, 120);
        }
        QImage within(200, 120, QImage::Format_ARGB32_Premultiplied);
        within.fill(Qt::transparent);
        {
            QPainter painter(&within);
            painter.setClipRect(letters);
            LayerPainter::paint(painter, *root, 0.0, origin, 120, letters);
        }
        // The letters are all inside the part said to be reached.
        EXPECT_EQ(within, everything);
        QImage blank(200, 120, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::transparent);
        EXPECT_NE(within, blank);
    }

    // Accents over capitals, descenders and a slanted face at a large size: wherever the layer is
    // said not to reach, painting there leaves the picture as it was.
    label->setString(QStringLiteral("ÉÅjgy Ñ"));
    label->setFontSize(30);
    QFont slanted = label->font();
    slanted.setItalic(true);
    label->setFont(slanted);
    for (const auto origin : {LayerPainter::Origin::TopLeft, LayerPainter::Origin::BottomLeft}) {
        QImage blank(200, 120, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::transparent);
        for (int y = 0; y < 120; y += 4)
            for (int x = 0; x < 200; x += 4) {
                const QRectF cell(x, y, 4, 4);
                if (LayerPainter::paintsWithin(*root, 0.0, cell, origin, 120))
                    continue;
                SCOPED_TRACE(testing::Message() << int(origin) << " " << x << "," << y);
                QImage painted = blank;
                QPainter painter(&painted);
                painter.setClipRect(cell);
                LayerPainter::paint(painter, *root, 0.0, origin, 120);
                painter.end();
                EXPECT_EQ(painted, blank);
            }
    }

    // A border strokes the box only in a colour that shows: a wholly transparent one leaves the
    // layer reaching its letters alone, a visible one its whole box.
    label->setString(QStringLiteral("Hi"));
    label->setFontSize(12);
    label->setBorderWidth(1);
    label->setBorderColor(QColor(200, 200, 200, 0));
    const QRectF inside(120, 50, 40, 30);
    const QRectF edge(190, 50, 10, 30);
    for (const auto origin : {LayerPainter::Origin::TopLeft, LayerPainter::Origin::BottomLeft}) {
        SCOPED_TRACE(int(origin));
        EXPECT_FALSE(LayerPainter::paintsWithin(*root, 0.0, inside, origin, 120));
        EXPECT_FALSE(LayerPainter::paintsWithin(*root, 0.0, edge, origin, 120));
    }
    label->setBorderColor(QColor(200, 200, 200));
    EXPECT_TRUE(LayerPainter::paintsWithin(*root, 0.0, edge, LayerPainter::Origin::TopLeft, 120));
}

TEST(LayerPainter, APictureReachesWhereItsPixelsAreNotAllOfItsBox)
{
    // A picture with a wide transparent margin: one small square of colour in its upper right,
    // shown at twice its size, as it stands and turned.
    QImage picture(40, 40, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.fillRect(QRect(26, 4, 8, 6), QColor(0, 90, 200));
    }
    auto root = Layer::create();
    root->setFrame(QRectF(0, 0, 200, 120));
    auto sheet = pictureLayer(QRectF(20, 10, 80, 80), picture);
    root->addSublayer(sheet);
    QImage blank(200, 120, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    for (const double turn : {0.0, 0.3}) {
        sheet->setTransform(LayerTransform::rotation(turn));
        for (const auto origin : {LayerPainter::Origin::TopLeft, LayerPainter::Origin::BottomLeft}) {
            SCOPED_TRACE(testing::Message() << "turn " << turn << ", origin " << int(origin));
            // The lower left of the box shows nothing of the picture (the box spans 10…90 down
            // the canvas with the origin at the top, 30…110 with it at the bottom).
            const double boxBottom = origin == LayerPainter::Origin::TopLeft ? 90 : 110;
            EXPECT_FALSE(LayerPainter::paintsWithin(*root, 0.0, QRectF(24, boxBottom - 24, 20, 20), origin, 120));
            QImage everything = blank;
            {
                QPainter painter(&everything);
                LayerPainter::paint(painter, *root, 0.0, origin, 120);
            }
            ASSERT_NE(everything, blank);
            // Wherever the layer is said not to reach, painting there leaves the picture as it was.
            int reached = 0;
            for (int y = 0; y < 120; y += 4)
                for (int x = 0; x < 200; x += 4) {
                    const QRectF cell(x, y, 4, 4);
                    if (LayerPainter::paintsWithin(*root, 0.0, cell, origin, 120)) {
                        ++reached;
                        continue;
                    }
                    SCOPED_TRACE(testing::Message() << x << "," << y);
                    QImage painted = blank;
                    QPainter painter(&painted);
                    painter.setClipRect(cell);
                    LayerPainter::paint(painter, *root, 0.0, origin, 120);
                    painter.end();
                    ASSERT_EQ(painted, blank);
                }
            // The square takes 16 × 12 pixels of the canvas: with room for smoothing and turning,
            // far less than the 80 × 80 box.
            EXPECT_LT(reached * 16, 80 * 80 / 4);
        }
    }

    // Moving, the layer repaints where its pixels go, not its whole box.
    sheet->setTransform(LayerTransform());
    auto slide = BasicAnimation::create(QStringLiteral("position.x"));
    slide->setFromValue(60.0);
    slide->setToValue(80.0);
    slide->setDuration(1.0);
    sheet->addAnimation(slide, QStringLiteral("slide"));
    const QRectF area = LayerPainter::animatedArea(*root, 0.5, QRectF(0, 0, 200, 120), LayerPainter::Origin::TopLeft);
    EXPECT_LT(area.width() * area.height(), 40 * 40);
    // At 0.5 the box spans 30…110 across and 10…90 down; the square 82…98 and 18…30.
    EXPECT_TRUE(area.contains(QRectF(82, 18, 16, 12)));
}

// A turned, mirrored, scaled or tilted picture is drawn from a copy made once for the device and
// laid at the nearest pixel: it covers the place QPainter's own transformed drawing gives it,
// within a pixel, at every angle of a swing, mirrored and not, tilted in depth and not, under
// both origins.
TEST(LayerPainter, TurnedAndScaledPicturesCoverTheirOwnPlace)
{
    QImage picture(60, 40, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(200, 0, 0));
    // Where the alpha of `image` lies: its weighted centre and its total.
    const auto coverage = [](const QImage &image) {
        double total = 0, x = 0, y = 0;
        for (int row = 0; row < image.height(); ++row)
            for (int column = 0; column < image.width(); ++column) {
                const double alpha = qAlpha(image.pixel(column, row)) / 255.0;
                total += alpha;
                x += alpha * (column + 0.5);
                y += alpha * (row + 0.5);
            }
        return std::tuple{total, total > 0 ? QPointF(x / total, y / total) : QPointF()};
    };
    struct Case
    {
        double angle;
        double scaleX;
        double scaleY;
        double tilt = 0.0; // about x, in depth
    };
    for (const Case c : {Case{0.38, 1, 1}, Case{0.4013, 1, 1}, Case{0.46, 1, 1}, Case{-1.2, 1, 1}, Case{0.3, -1, 1},
                         Case{0, 0.7, 1.3}, Case{0, -1, 1}, Case{2.5, 0.5, 0.5}, Case{0.785, 1, 1, 0.94},
                         Case{0, 1, 1, 1.2}, Case{-0.5, 1.5, 1.5, -0.6}}) {
        for (const auto origin : {LayerPainter::Origin::TopLeft, LayerPainter::Origin::BottomLeft}) {
            SCOPED_TRACE(testing::Message() << c.angle << " " << c.scaleX << "x" << c.scaleY << " tilt " << c.tilt << " "
                                            << int(origin));
            auto root = Layer::create();
            root->setFrame(QRectF(0, 0, 120, 100));
            auto layer = Layer::create();
            layer->setBounds(QRectF(0, 0, 30, 20)); // the picture at half its size
            layer->setPosition(QPointF(55.3, 47.6));
            layer->setContents(picture);
            LayerTransform transform;
            transform.rotationZ = c.angle;
            transform.scaleX = c.scaleX;
            transform.scaleY = c.scaleY;
            transform.rotationX = c.tilt;
            layer->setTransform(transform);
            root->addSublayer(layer);
            const QImage painted = LayerPainter::render(*root, QSize(120, 100), 0.0, origin);

            // The same picture through QPainter's own transformed drawing.
            QImage expected(120, 100, QImage::Format_ARGB32_Premultiplied);
            expected.fill(Qt::transparent);
            QPainter painter(&expected);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            if (origin == LayerPainter::Origin::BottomLeft)
                painter.setTransform(QTransform(1, 0, 0, -1, 0, 100));
            painter.setTransform(transform.toQTransform() * QTransform::fromTranslate(55.3, 47.6), true);
            painter.translate(-15, -10);
            if (origin == LayerPainter::Origin::BottomLeft) {
                painter.translate(0, 20);
                painter.scale(1, -1);
            }
            painter.drawImage(QRectF(0, 0, 30, 20), picture);
            painter.end();

            const auto [paintedArea, paintedCentre] = coverage(painted);
            const auto [expectedArea, expectedCentre] = coverage(expected);
            EXPECT_GT(expectedArea, 100.0);
            // A turned or scaled copy keeps its shape, moved by less than a pixel; a tilted one
            // has its corners on whole pixels, each edge off by up to half a pixel.
            QRect reach;
            for (int row = 0; row < 100; ++row)
                for (int column = 0; column < 120; ++column)
                    if (qAlpha(expected.pixel(column, row)) > 0)
                        reach |= QRect(column, row, 1, 1);
            const double outline = 2.0 * (reach.width() + reach.height());
            EXPECT_NEAR(paintedArea, expectedArea, c.tilt == 0.0 ? expectedArea * 0.03 : outline * 0.5);
            EXPECT_LE(QLineF(paintedCentre, expectedCentre).length(), 1.0);
            // Nothing lies where QPainter paints nothing.
            for (int row = 0; row < 100; ++row)
                for (int column = 0; column < 120; ++column)
                    if (qAlpha(painted.pixel(column, row)) > 128) {
                        bool near = false;
                        for (int dy = -1; dy <= 1 && !near; ++dy)
                            for (int dx = -1; dx <= 1 && !near; ++dx)
                                near = expected.rect().contains(column + dx, row + dy)
                                    && qAlpha(expected.pixel(column + dx, row + dy)) > 0;
                        ASSERT_TRUE(near) << column << "," << row;
                    }
        }
    }
}

// How far a picture moves between two times decides how soon a view paints it again: a slow
// drift counts its distance in canvas units, a fade its opacity change, and any other change
// counts as a change everywhere.
TEST(LayerPainter, LargestShiftMeasuresHowFarThePictureMoves)
{
    struct Case
    {
        const char *name;
        const char *keyPath;
        QVariant from;
        QVariant to;
        double parentOpacity;
        double expected; // between 1.0 and 1.1 of a one-second linear animation from 1.0
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"still", nullptr, {}, {}, 1.0, 0.0},
        {"drift", "position.x", 5.0, 15.0, 1.0, 1.0},
        {"drift of a hidden picture", "position.x", 5.0, 15.0, 0.0, 0.0},
        {"widening about the centre", "bounds.size.width", 10.0, 30.0, 1.0, 1.0},
        {"fade", "opacity", 1.0, 0.0, 1.0, 0.1 * LayerPainter::OpacityShift},
        // A turn about the centre moves the painted corners (a line's width and a pixel outside
        // the bounds, 7·√2 from the centre) along a chord.
        {"turn", "transform.rotation.z", 0.0, 0.1, 1.0, 2 * 7 * std::sqrt(2.0) * std::sin(0.01 / 2)},
        {"colour", "backgroundColor", QColor(Qt::black), QColor(Qt::white), 1.0, inf},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto root = square(QRectF(0, 0, 40, 40), Qt::transparent);
        auto group = Layer::create();
        group->setFrame(QRectF(0, 0, 40, 40));
        group->setOpacity(c.parentOpacity);
        root->addSublayer(group);
        auto dot = square(QRectF(0, 0, 10, 10), Qt::black);
        auto inner = square(QRectF(2, 2, 2, 2), Qt::red); // moves with the dot
        dot->addSublayer(inner);
        group->addSublayer(dot);
        if (c.keyPath) {
            auto animation = BasicAnimation::create(QLatin1String(c.keyPath));
            animation->setFromValue(c.from);
            animation->setToValue(c.to);
            animation->setBeginTime(1.0);
            animation->setDuration(1.0);
            dot->addAnimation(animation, QStringLiteral("change"));
        }
        const double shift = LayerPainter::largestShift(*root, 1.0, 1.1);
        if (std::isinf(c.expected))
            EXPECT_TRUE(std::isinf(shift)) << shift;
        else
            EXPECT_NEAR(shift, c.expected, 1e-6 + c.expected * 1e-3);
        // Nothing changes once every animation has ended.
        EXPECT_EQ(LayerPainter::largestShift(*root, 3.0, 3.1), 0.0);
    }
}
