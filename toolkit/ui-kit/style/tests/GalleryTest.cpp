// Renders the design tokens into one picture for people to look at: the palette, the text
// styles and a running layer animation. Written to <build>/artefacts/gallery.png; not compared.

#include "toolkit/ui-kit/style/AnimationManager.h"
#include "toolkit/ui-kit/style/AppColors.h"
#include "toolkit/ui-kit/style/ColorCatalog.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/FigmaTextStyle.h"
#include "toolkit/cocoa/BezierPath.h"
#include "toolkit/cocoa/LayerHostView.h"
#include "platform/Clock.h"
#include "platform/animation/MediaTiming.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace purgo;
using namespace purgo::platform;

namespace {

// 24 columns by 12 rows hold 288 cells, the number in the heading; more colours would need a
// larger widget.
constexpr int SwatchColumns = 24;
constexpr QSize Swatch(26, 18);

// Draws each palette colour as a small cell, in the order of the raw values, so a cell's place
// tells its number.
class PaletteSwatches final : public QWidget
{
public:
    // Each cell takes 2 pixels more than the swatch, a pitch of 28 by 20, which makes the widget
    // 672 by 240.
    PaletteSwatches() { setFixedSize(SwatchColumns * (Swatch.width() + 2), 12 * (Swatch.height() + 2)); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The pattern is drawn first, so that translucent colours can be told from opaque ones.
        painter.drawTiledPixmap(rect(), QPixmap::fromImage(AppColors::patternImage(QStringLiteral("site_bg"))));
        for (int raw = 0; raw < FigmaColorCount; ++raw) {
            // The remainder gives the column and the quotient the row: raw value 25 lands in
            // column 1, row 1, at (28, 20).
            const QRect cell(QPoint((raw % SwatchColumns) * (Swatch.width() + 2), (raw / SwatchColumns) * (Swatch.height() + 2)),
                             Swatch);
            painter.fillRect(cell, colorForFigmaColor(raw).resolved());
        }
    }
};

// Writes each style's name in that style's own font, filling one column from top to bottom before
// starting the next.
class TextStyleSheet final : public QWidget
{
public:
    // Room for four columns 218 wide and 21 rows 24.5 high, which is 84 places for the 83 styles;
    // a longer list would run out of the sheet.
    TextStyleSheet() { setFixedSize(880, 540); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), color(FigmaColor::bg_10).resolved());
        const auto &styles = allFigmaTextStyles();
        const int perColumn = 21;
        for (int i = 0; i < styles.size(); ++i) {
            const FigmaTextStyle style = styles[i];
            // Keeps the flag along with the font, because the letter spacing below depends on
            // whether the system font was used.
            const auto resolved = textStyleData(style).makeFont();
            QFont font = resolved.font;
            font.setPointSizeF(std::min(font.pointSizeF(), 13.0)); // keep the sheet readable
            // Absolute spacing does not scale with the font, so styles reduced to 13 points keep
            // the spacing of their full size.
            font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing(style, resolved.usesSystemFont));
            painter.setFont(font);
            painter.setPen(color(i % 2 ? FigmaColor::text_5 : FigmaColor::text_3).resolved());
            // The y value is the baseline, not the top. Style 25 goes to column 1, row 4, at (226,
            // 120).
            painter.drawText(QPointF(8 + (i / perColumn) * 218, 22 + (i % perColumn) * 24.5), styleName(style));
        }
    }
};

// Fills the view with a card and four animated layers. Frames are relative to the parent layer, so
// everything on the card moves with it. Each animation starts at 1.0 on the media clock, which
// lets the caller choose a moment by setting the clock.
void buildScene(LayerHostView &view)
{
    const LayerPtr &root = view.rootLayer();
    root->setBackgroundColor(color(FigmaColor::bg_3).resolved());

    auto card = Layer::create(QStringLiteral("card"));
    card->setFrame(QRectF(20, 20, 260, 200));
    card->setBackgroundColor(Qt::white);
    card->setBorderColor(color(FigmaColor::stroke_1).resolved());
    card->setBorderWidth(2);
    card->setCornerRadius(16);
    root->addSublayer(card);

    auto square = Layer::create(QStringLiteral("square"));
    square->setFrame(QRectF(40, 120, 60, 60));
    square->setBackgroundColor(color(FigmaColor::bg_1).resolved());
    square->setCornerRadius(10);
    card->addSublayer(square);
    auto spin = BasicAnimation::create(QStringLiteral("transform.rotation.z"));
    spin->setFromValue(0.0);
    spin->setToValue(2 * M_PI);
    spin->setDuration(4.0);
    // HUGE_VAL is infinite, so the square turns for as long as the scene is rendered.
    spin->setRepeatCount(HUGE_VAL);
    spin->setBeginTime(1.0);
    square->addAnimation(spin, QStringLiteral("spin"));

    auto ball = Layer::create(QStringLiteral("ball"));
    ball->setFrame(QRectF(130, 130, 30, 30));
    ball->setBackgroundColor(color(FigmaColor::other_green).resolved());
    // Half the side length, which makes the square frame a circle.
    ball->setCornerRadius(15);
    card->addSublayer(ball);
    // Travels 80 to the right without a rest between rounds; the ball's right edge then reaches
    // 240 and stays inside the card's width of 260.
    auto bounce = AnimationManager::bouncingAlongXAxisFrom(0, 80, true);
    bounce->setBeginTime(1.0);
    ball->addAnimation(bounce, QStringLiteral("bounce"));

    auto ring = Layer::create(QStringLiteral("ring"));
    ring->setFrame(QRectF(20, 20, 220, 70));
    // The path uses the ring's own coordinates and starts at 0, not at the frame's origin. The
    // inset makes room for the stroke of the same width, 6.
    ring->setPath(BezierPath::insetRoundedRectPath(QRectF(0, 0, 220, 70), 6, 20));
    ring->setFillColor(Qt::transparent);
    ring->setStrokeColor(color(FigmaColor::button_labelnew_state).resolved());
    ring->setLineWidth(6);
    card->addSublayer(ring);
    auto draw = BasicAnimation::create(QStringLiteral("strokeEnd"));
    draw->setFromValue(0.0);
    draw->setToValue(1.0);
    draw->setDuration(2.0);
    draw->setBeginTime(1.0);
    // Filling forwards keeps the ring closed after the animation ends at 3.0, but only together
    // with the next line: a removed animation has no value left to hold.
    draw->setFillMode(FillMode::Forwards);
    draw->setRemovedOnCompletion(false);
    ring->addAnimation(draw, QStringLiteral("draw"));

    auto title = Layer::create(QStringLiteral("title"));
    title->setFrame(QRectF(20, 30, 220, 50));
    title->setString(QStringLiteral("Layer animation"));
    title->setFont(textStyleData(FigmaTextStyle::subtitle_2).makeFont().font);
    // Sets the size apart from the font, so the style supplies the face and this line the 20
    // points.
    title->setFontSize(20);
    title->setForegroundColor(color(FigmaColor::text_5).resolved());
    title->setAlignment(Qt::AlignCenter);
    card->addSublayer(title);
    auto reveal = AnimationManager::revealToUpGroupWithDuration(1.0f);
    reveal->setBeginTime(1.0);
    // Filling both ways shows the start state before 1.0 too, so the title does not appear in full
    // and then jump back when its reveal begins.
    reveal->setFillMode(FillMode::Both);
    reveal->setRemovedOnCompletion(false);
    title->addAnimation(reveal, QStringLiteral("reveal"));
}

} // namespace

TEST(Gallery, RendersPaletteTextStylesAndAnAnimation)
{
    // An empty catalogue keeps the picture independent of colours installed elsewhere.
    ColorCatalog::setShared(std::make_shared<ColorCatalog>());
    // A clock set by hand makes the scene show a chosen moment instead of the time the test
    // happens to take.
    auto clock = std::make_shared<ManualMediaClock>(0.0);
    setMediaClock(clock);

    QWidget window;
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, AppColors::welcomeBackgroundColor());
    window.setPalette(palette);
    // The window lives on the stack and becomes the parent of the widgets added to its layouts, so
    // it deletes them at the end of the test.
    auto *layout = new QVBoxLayout(&window);
    auto *heading = new QLabel(QStringLiteral("Palette (288 colours, raw value order)"));
    heading->setFont(textStyleData(FigmaTextStyle::popups_headline104).makeFont().font);
    layout->addWidget(heading);
    auto *row = new QHBoxLayout;
    auto *swatches = new PaletteSwatches;
    row->addWidget(swatches, 0, Qt::AlignTop);
    auto *scene = new LayerHostView;
    scene->setFixedSize(300, 240);
    // The y axis then runs downwards, as the frames in buildScene assume.
    scene->setFlipped(true);
    row->addWidget(scene, 0, Qt::AlignTop);
    layout->addLayout(row);
    auto *styles = new QLabel(QStringLiteral("Text styles (83, each in its own font and letter spacing)"));
    styles->setFont(heading->font());
    layout->addWidget(styles);
    layout->addWidget(new TextStyleSheet);
    // The window is never shown, so its size is set here from the layout's wish.
    window.resize(window.sizeHint());
    buildScene(*scene);

    // At 2.3 the animations are 1.3 s in: the title's reveal is over, the ball is in its second
    // round and the ring is still being drawn.
    clock->set(2.3); // mid-way through the scene
    window.ensurePolished();
    const QPixmap shot = window.grab();
    const QString folder = purgo::test::binaryDir() + QStringLiteral("/artefacts");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/gallery.png");
    ASSERT_TRUE(shot.save(path, "PNG"));

    // Read back from disk, so the check covers the written file and not just the picture in
    // memory.
    const QImage image(path);
    ASSERT_FALSE(image.isNull());
    // The first swatch is the first palette colour.
    const QPoint firstSwatch = swatches->mapTo(&window, QPoint(5, 5)) * shot.devicePixelRatio();
    // The point (5, 5) lies inside the first 26 by 18 cell. It was multiplied by the device pixel
    // ratio because the saved image counts physical pixels.
    EXPECT_EQ(image.pixelColor(firstSwatch), colorForFigmaColor(0).resolved());
    // The scene moves: two instants differ.
    EXPECT_NE(scene->renderAt(1.5), scene->renderAt(2.3));

    // Clock and catalogue are shared by the whole process, so both are handed back for later
    // tests.
    setMediaClock(nullptr);
    ColorCatalog::setShared(nullptr);
}
