// Renders every button class for people to look at: one row per class, one column per state
// (normal, hovered, pressed, disabled), the hover button with both kinds of draw item. Written to
// <build>/artefacts/buttons-gallery.png; a few pixels are checked.

#include "toolkit/ui-kit/controls/ButtonWithTrackingArea.h"
#include "toolkit/cocoa/CustomButtonStyle.h"
#include "toolkit/ui-kit/controls/StyledButtons.h"
#include "toolkit/ui-kit/controls/TrackingButtons.h"
#include "toolkit/ui-kit/controls/tests/ControlsTestSupport.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/cocoa/HoverCustomButton.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"

#include "platform/animation/Layer.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

using namespace purgo;
using namespace purgo::test;

namespace {

// The values double as column numbers. Looks and LookNames follow the same order, and the pixel
// checks at the end index the grabs by it: 0 normal, 1 hovered, 2 pressed, 3 disabled. A new state
// needs an entry in both arrays and a change to the literal 4 in the picture's width and in the
// two column loops.
enum class Look { normal, hovered, pressed, disabled };
const Look Looks[] = {Look::normal, Look::hovered, Look::pressed, Look::disabled};
const char *const LookNames[] = {"normal", "hovered", "pressed", "disabled"};

// Sized in pixels rather than points, so the text height does not follow the screen's DPI and fits
// the fixed cells.
QFont galleryFont(int pixels, bool bold = false)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// A rounded pill of our own drawing, for the image-based buttons.
QImage pill(QColor fill, QSize size = QSize(110, 28))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so it has to be cleared before anything is blended
    // onto it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset lets the 1-wide outline cover whole pixels: at 110 x 28 the path runs
    // from 0.5 to 109.5 and from 0.5 to 27.5, so the stroke fills exactly the outermost row and
    // column. The radius of half the height turns the ends into semicircles.
    path.addRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), size.height() / 2.0, size.height() / 2.0);
    painter.fillPath(path, fill);
    // The outline is derived from the fill (its brightness divided by 1.3), so a pill of any
    // colour keeps a visible edge.
    painter.setPen(QPen(fill.darker(130), 1));
    painter.drawPath(path);
    return image;
}

QImage questionMark(QColor colour)
{
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    // Without a pen the disc gets no outline. The pen is set again below because drawText() takes
    // its colour from the pen, not from the brush.
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(1, 1, 22, 22));
    painter.setPen(Qt::white);
    painter.setFont(galleryFont(15, true));
    painter.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("?"));
    return image;
}

// Puts `button` in `look` the way the pointer and the mouse would.
void enter(Button &button, Look look)
{
    // Nothing here undoes an earlier state, so the button passed in must be freshly made. The test
    // builds a new one for each cell.
    switch (look) {
    case Look::normal:
        return;
    case Look::hovered:
        // The handler is called directly; the real cursor is not moved.
        button.mouseEntered(nullptr);
        return;
    case Look::pressed: {
        // A press is entered through hover, as with a real pointer. No release follows, so the
        // button is still held down when it is grabbed.
        button.mouseEntered(nullptr);
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(4, 4), QPointF(4, 4), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        button.mouseDown(&down);
        return;
    }
    case Look::disabled:
        // The pointer never enters here, so the last column shows a disabled button that is not
        // hovered.
        button.setEnabled(false);
        return;
    }
}

// Holds a factory instead of a button, because each row needs four separate buttons, one per
// state.
struct Row
{
    QString name;
    std::function<std::unique_ptr<Button>()> make;
};

} // namespace

// Works in three stages: the pictures are saved into the bundle, the rows describe how to build
// each button, and the loops build, show, change and grab one button per cell. The pictures must
// be on disk before the first factory runs.
TEST(ButtonGallery, EveryClassInEveryState)
{
    const ScopedAppImages images({{"gallery_unused", Qt::black}});
    // Our own images for the image-based classes, written into the test's application bundle.
    const QString folder = platform::Bundle::mainBundle()->resourcesPath();
    // Each name becomes a file name with .png added. The fills darken from normal to hover to
    // click, so the states can be told apart in the gallery. The sets are not uniform:
    // btn_white_round_close has no hover picture, and the question icon's last suffix is _clicked,
    // not _click.
    const std::pair<const char *, QImage> drawn[] = {
        {"btn_white_round_close", pill(QColor(0xF4, 0xF6, 0xFA))},
        {"btn_white_round_close_click", pill(QColor(0xDD, 0xE3, 0xEE))},
        {"monitor_alert_cancel_btn", pill(QColor(0xEE, 0xEF, 0xF3))},
        {"monitor_alert_cancel_btn_hover", pill(QColor(0xE2, 0xE4, 0xEA))},
        {"monitor_alert_cancel_btn_click", pill(QColor(0xD2, 0xD5, 0xDD))},
        {"monitor_alert_accent_btn", pill(QColor(0x2F, 0x7B, 0xF6))},
        {"monitor_alert_accent_btn_hover", pill(QColor(0x1F, 0x6A, 0xE6))},
        {"monitor_alert_accent_btn_click", pill(QColor(0x15, 0x55, 0xC0))},
        {"question_icon", questionMark(QColor(0x9A, 0xA0, 0xB0))},
        {"question_icon_hover", questionMark(QColor(0x6A, 0x70, 0x85))},
        {"question_icon_clicked", questionMark(QColor(0x3A, 0x40, 0x55))},
    };
    for (const auto &[name, image] : drawn)
        ASSERT_TRUE(image.save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png")));

    const QFont font = galleryFont(13);
    // Captures `font` by reference, and the factories below capture this lambda the same way. They
    // may therefore run only while this test body is active.
    auto titled = [&](Button &button, const QString &title) {
        button.setFont(font);
        button.setTitle(title);
    };
    // The first draw item is the resting look and the second the pressed one. They differ only in
    // fill, so a press changes the inside and leaves the border alone.
    const auto solid = [](QColor fill, QColor pressed) {
        return StateStyle{std::make_shared<SolidStateDrawItem>(8, fill, QColor(0x2F, 0x7B, 0xF6), 1),
                          std::make_shared<SolidStateDrawItem>(8, pressed, QColor(0x2F, 0x7B, 0xF6), 1)};
    };
    // The pressed item uses the same two colours in reverse order, so a press shows as a flipped
    // gradient. With `from` at the top, the normal state gets lighter upwards, which is checked at
    // the end.
    const auto gradient = [](QColor from, QColor to) {
        return StateStyle{std::make_shared<GradientStateDrawItem>(14, QList<DynamicColor>{from, to}, std::nullopt, 90,
                                                                  std::nullopt, 0),
                          std::make_shared<GradientStateDrawItem>(14, QList<DynamicColor>{to, from}, std::nullopt, 90,
                                                                  std::nullopt, 0)};
    };
    // The position in this list sets the row in the picture. The names are also the keys under
    // which the grabs are stored, so renaming a row that is checked below means changing the
    // lookup too.
    const QList<Row> rows = {
        {QStringLiteral("CustomButton"),
         [&] {
             auto b = std::make_unique<CustomButton>();
             titled(*b, QStringLiteral("Custom"));
             // No form is loaded here, so each factory that needs awakeFromNib() calls it by hand.
             // The style is applied after it.
             b->awakeFromNib();
             b->applyStyleModifier(*CustomButtonStyle::modifier(
                 {CustomButtonStyleDefaultModifier::textColor(QColor(0x2c, 0x58, 0x89)),
                  CustomButtonStyleDefaultModifier::alternateTextColor(QColor(0xC0, 0x30, 0x30)),
                  CustomButtonStyleDefaultModifier::underlineStyle(underlineStyleSingle)}));
             return b;
         }},
        {QStringLiteral("HoverCustomButton, solid"),
         [&] {
             auto b = std::make_unique<HoverCustomButton>();
             titled(*b, QStringLiteral("Solid"));
             b->awakeFromNib();
             // There is no draw state for pressed: it comes from the second item of each style.
             // Normal and hovered share the pressed fill C4 D8 FB, so a press looks alike from
             // either, and the disabled style has two equal fills, so a press could not change it.
             b->setDrawState(solid(QColor(0xEA, 0xF1, 0xFE), QColor(0xC4, 0xD8, 0xFB)), HoverCustomButton::State::normal);
             b->setDrawState(solid(QColor(0xD6, 0xE5, 0xFD), QColor(0xC4, 0xD8, 0xFB)), HoverCustomButton::State::hovered);
             b->setDrawState(solid(QColor(0xF0, 0xF0, 0xF0), QColor(0xF0, 0xF0, 0xF0)), HoverCustomButton::State::disabled);
             b->setStateModifiers(CustomButtonStyle::modifier({CustomButtonStyleDefaultModifier::textColor(QColor(0x1F, 0x4F, 0xA0))}),
                                  CustomButtonStyle::modifier({CustomButtonStyleDefaultModifier::textColor(QColor(0x0A, 0x3A, 0x90))}),
                                  CustomButtonStyle::modifier({CustomButtonStyleDefaultModifier::textColor(QColor(0xA0, 0xA0, 0xA0))}));
             return b;
         }},
        {QStringLiteral("HoverCustomButton, gradient"),
         [&] {
             auto b = std::make_unique<HoverCustomButton>();
             titled(*b, QStringLiteral("Gradient"));
             b->awakeFromNib();
             // A single modifier for the whole button, in contrast to the three per-state ones of
             // the solid row, since white is the only text colour wanted here.
             b->applyStyleModifier(*CustomButtonStyle::modifier({CustomButtonStyleDefaultModifier::textColor(QColor(Qt::white))}));
             b->setDrawState(gradient(QColor(0x5A, 0x9B, 0xFF), QColor(0x2F, 0x6B, 0xE6)), HoverCustomButton::State::normal);
             b->setDrawState(gradient(QColor(0x7A, 0xB0, 0xFF), QColor(0x3F, 0x7B, 0xF6)), HoverCustomButton::State::hovered);
             b->setDrawState(gradient(QColor(0xC8, 0xCC, 0xD4), QColor(0xB0, 0xB4, 0xBC)), HoverCustomButton::State::disabled);
             return b;
         }},
        {QStringLiteral("ActionButton"),
         [&] {
             auto b = std::make_unique<ActionButton>();
             // imageOverlaps lays the title over the picture, so a pill can act as the button's
             // background. No picture is set in this factory, unlike the tracking buttons further
             // down.
             b->setImagePosition(ImagePosition::imageOverlaps);
             titled(*b, QStringLiteral("Action"));
             b->awakeFromNib();
             return b;
         }},
        {QStringLiteral("HelpDialogLeftButton"),
         [&] {
             auto b = std::make_unique<HelpDialogLeftButton>();
             b->setImagePosition(ImagePosition::imageOverlaps);
             titled(*b, QStringLiteral("Cancel"));
             b->awakeFromNib();
             return b;
         }},
        {QStringLiteral("HelpDialogRightButton"),
         [&] {
             auto b = std::make_unique<HelpDialogRightButton>();
             b->setImagePosition(ImagePosition::imageOverlaps);
             titled(*b, QStringLiteral("Continue"));
             b->awakeFromNib();
             return b;
         }},
        {QStringLiteral("QuestionHoverButton"),
         [&] {
             auto b = std::make_unique<QuestionHoverButton>();
             // Only the icon is wanted, so no title is set; whatever appears in this row's grab is
             // not text.
             b->setImagePosition(ImagePosition::imageOnly);
             b->awakeFromNib();
             return b;
         }},
        {QStringLiteral("NewestButton"),
         [&] {
             auto b = std::make_unique<NewestButton>();
             titled(*b, QStringLiteral("New"));
             b->awakeFromNib();
             // The layer has to be requested before layer() is used on the next lines. resolved()
             // turns the dynamic colour into a fixed one at this moment.
             b->setWantsLayer(true);
             b->layer()->setBackgroundColor(color(FigmaColor::button_labelnew_state).resolved());
             b->layer()->setCornerRadius(6);
             return b;
         }},
        {QStringLiteral("ButtonWithTrackingArea"),
         [&] {
             auto b = std::make_unique<ButtonWithTrackingArea>();
             b->setImagePosition(ImagePosition::imageOverlaps);
             titled(*b, QStringLiteral("Tracking"));
             b->setMainImage(pill(QColor(0xEE, 0xEF, 0xF3)));
             b->setHoveredImage(pill(QColor(0xD6, 0xE5, 0xFD)));
             // The picture on show is set separately from the main and hovered ones, so that the
             // button starts out with the main picture.
             b->setImage(b->mainImage());
             b->setTrackingEnabled(true);
             b->setHoveredShadow(Shadow{QColor(0, 0, 0, 90), QPointF(0, 1), 4});
             return b;
         }},
        {QStringLiteral("TwoStyledButtonWithTrackingArea"),
         [&] {
             auto b = std::make_unique<TwoStyledButtonWithTrackingArea>();
             b->setImagePosition(ImagePosition::imageOverlaps);
             b->setFont(font);
             auto active = std::make_shared<MarkupStyleBridge>();
             active->setForegroundColor(Qt::white, MarkupStyleBridge::DefaultTag());
             active->setFont(galleryFont(13, true), MarkupStyleBridge::DefaultTag());
             active->setDefaultParagraphStyleWithAlignment(TextAlignment::center, MarkupStyleBridge::DefaultTag());
             // A copy is needed because `active` is a shared pointer: changing the colour through
             // a second pointer to the same object would recolour the enabled title as well. Font
             // and alignment carry over.
             auto disabled = active->copy();
             disabled->setForegroundColor(QColor(0xF0, 0xF0, 0xF0), MarkupStyleBridge::DefaultTag());
             b->configure(pill(QColor(0xE0, 0x4B, 0x4B)), pill(QColor(0xC8, 0xCC, 0xD4)), active, disabled, false,
                          pill(QColor(0xC9, 0x38, 0x38)));
             // The title comes after configure(), once the styles are in place. Enabling the
             // button last gives the first three columns a defined starting point.
             b->updateAttributedTitle(QStringLiteral("Remove"));
             b->setEnabled(true);
             return b;
         }},
        {QStringLiteral("LinkButton"),
         [&] {
             auto b = std::make_unique<LinkButton>();
             b->setFont(font);
             // The run starts at 0 and covers 9 characters, the full length of "Read more"; a
             // different text needs a different length.
             b->setAttributedTitle({QStringLiteral("Read more"), {{0, 9, {{TextAttribute::foregroundColor, QColor(0x21, 0x61, 0xC1)},
                                                                          {TextAttribute::underlineStyle, int(underlineStyleSingle)}}}}});
             return b;
         }},
        {QStringLiteral("ButtonWithPointingHandCursor"),
         [&] {
             auto b = std::make_unique<ButtonWithPointingHandCursor>();
             titled(*b, QStringLiteral("Hand"));
             return b;
         }},
        {QStringLiteral("ButtonWithPointingHandCursorAndHover"),
         [&] {
             auto b = std::make_unique<ButtonWithPointingHandCursorAndHover>();
             b->setImagePosition(ImagePosition::imageOverlaps);
             titled(*b, QStringLiteral("Hand, hover"));
             b->setMainImage(pill(QColor(0xEE, 0xEF, 0xF3)));
             b->setHoveredImage(pill(QColor(0xD6, 0xE5, 0xFD)));
             b->setImage(b->mainImage());
             b->setTrackingEnabled(true);
             return b;
         }},
    };

    // A button of 110 x 28 placed at (20, 8) leaves equal margins in a cell: 20 + 110 + 20 = 150
    // across and 8 + 28 + 8 = 44 down.
    const int cellWidth = 150;
    const int cellHeight = 44;
    const int labelWidth = 270;
    // The 30 is the height of the header line. With 13 rows the picture is 270 + 600 = 870 wide
    // and 30 + 572 = 602 high.
    QImage gallery(labelWidth + cellWidth * 4, 30 + cellHeight * int(rows.size()), QImage::Format_ARGB32_Premultiplied);
    gallery.fill(QColor(0xFB, 0xFB, 0xFC));
    QPainter painter(&gallery);
    painter.setFont(galleryFont(12, true));
    painter.setPen(QColor(0x30, 0x30, 0x38));
    for (int c = 0; c < 4; ++c)
        painter.drawText(QRect(labelWidth + c * cellWidth, 6, cellWidth, 20), Qt::AlignCenter, QLatin1String(LookNames[c]));
    // Grabs are appended in column order, so a list index equals the Look value. Row names must be
    // unique, or two rows would share one list.
    QHash<QString, QList<QImage>> grabs;
    for (int r = 0; r < rows.size(); ++r) {
        const Row &row = rows[r];
        painter.setFont(galleryFont(12));
        painter.drawText(QRect(10, 30 + r * cellHeight, labelWidth - 10, cellHeight), Qt::AlignVCenter, row.name);
        for (int c = 0; c < 4; ++c) {
            // Declared before `button` on purpose. Locals are destroyed in reverse order, so the
            // button goes first and detaches itself from its parent; the other way round, the
            // window would delete it and the unique_ptr would delete it again.
            QWidget window;
            // Lets show() do its usual work without a window appearing on screen. It must be set
            // before show().
            window.setAttribute(Qt::WA_DontShowOnScreen);
            window.resize(cellWidth, cellHeight);
            // The sheet also reaches child widgets, so the gallery's own background can show
            // around a button's shape.
            window.setStyleSheet(QStringLiteral("background: transparent"));
            std::unique_ptr<Button> button = row.make();
            button->setParent(&window);
            button->setGeometry(20, 8, 110, 28);
            window.show();
            // Pending show and layout events are handled before the state changes, and the second
            // call lets that change take effect before the grab.
            processEvents();
            enter(*button, Looks[c]);
            processEvents();
            const QImage grab = button->grab().toImage();
            grabs[row.name].append(grab);
            painter.drawImage(QPoint(labelWidth + c * cellWidth + 20, 30 + r * cellHeight + 8), grab);
        }
    }
    // Painting must be finished before the image is saved.
    painter.end();
    const QString out = binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(out);
    // Saved ahead of the pixel checks, so the picture is there to look at even when one of them
    // fails.
    ASSERT_TRUE(gallery.save(out + QStringLiteral("/buttons-gallery.png"), "PNG"));

    // The hover button's layer: its fill changes with hover and press; the gradient runs top to
    // bottom; the two-styled button turns grey when disabled; the question button shows its image.
    const QList<QImage> solidGrabs = grabs.value(QStringLiteral("HoverCustomButton, solid"));
    // At (4, 14) the sample is inside the 1-wide border, halfway down the 28-high button and left
    // of the centred title. Such coordinates match the button's own only at a device pixel ratio
    // of 1.
    const QColor normalFill = solidGrabs[0].pixelColor(4, 14);
    EXPECT_NE(normalFill, solidGrabs[1].pixelColor(4, 14));
    EXPECT_NE(normalFill, solidGrabs[2].pixelColor(4, 14));
    // The normal fill is EA F1 FE, so blue should be 254; the margin of 3 allows for rounding.
    EXPECT_NEAR(normalFill.blue(), 0xFE, 3);
    const QImage gradientNormal = grabs.value(QStringLiteral("HoverCustomButton, gradient"))[0];
    // Green falls from 0x9B (155) at the top to 0x6B (107) at the bottom. Rows 3 and 24 lie above
    // and below the title, so its white text does not disturb the comparison.
    EXPECT_GT(gradientNormal.pixelColor(55, 3).green(), gradientNormal.pixelColor(55, 24).green());
    const QList<QImage> twoStyled = grabs.value(QStringLiteral("TwoStyledButtonWithTrackingArea"));
    // The enabled pill is E0 4B 4B: red 224 and green 75.
    EXPECT_GT(twoStyled[0].pixelColor(6, 14).red(), 200);
    EXPECT_LT(twoStyled[0].pixelColor(6, 14).green(), 100);
    // The disabled pill is C8 CC D4, where red and green differ by 4. In the red pill they differ
    // by 149, so a button that kept its enabled picture would fail.
    EXPECT_NEAR(twoStyled[3].pixelColor(6, 14).red(), twoStyled[3].pixelColor(6, 14).green(), 20);
    const QImage question = grabs.value(QStringLiteral("QuestionHoverButton"))[0];
    // The middle of the button, where the icon sits. Any paint at all passes, which means
    // something only because the background is transparent.
    EXPECT_GT(question.pixelColor(55, 14).alpha(), 0);
}
