/*
 * Checks buttons that react to the pointer: how pictures, titles and hover tracking follow the
 * enabled state, and which areas show the pointing hand. Most tests start from TwoStyled, a button
 * with separately coloured styles and pictures, so a colour read back names the style or picture
 * in use. Mouse entry and exit are called directly with a null event. The appearance test changes
 * the application's palette and the shared colour catalog, and must put both back for the tests
 * after it.
 */
#include "toolkit/ui-kit/controls/TrackingButtons.h"
#include "toolkit/ui-kit/controls/tests/ControlsTestSupport.h"

#include "toolkit/cocoa/Unsmoothable.h"
#include "tests/common/DarkPictureColors.h"
#include "tests/common/RecordingPaintDevice.h"
#include "toolkit/ui-kit/style/ColorCatalog.h"
#include "toolkit/ui-kit/style/FigmaColor.h"

#include <gtest/gtest.h>

#include <QtGui/QPainter>
#include <QtCore/QFile>
#include <QtWidgets/QApplication>

#include <cmath>

using namespace purgo;
using namespace purgo::test;

namespace {

// Gives untagged text the wanted colour and "b" text magenta. Titles here are judged by their
// first character, so a title starting with plain text shows the given colour.
MarkupStyleBridgePtr colouredStyle(QColor colour)
{
    auto bridge = std::make_shared<MarkupStyleBridge>();
    bridge->setForegroundColor(colour, MarkupStyleBridge::DefaultTag());
    bridge->setForegroundColor(Qt::magenta, QStringLiteral("b"));
    return bridge;
}

// A two-styled button, sized, titled through its active style.
struct TwoStyled
{
    TwoStyledButtonWithTrackingArea button;

    // Both optional parts can be left out: a null disabled style and a null hover image are valid
    // input for configure(), and tests rely on the fallbacks. The title is set after configure(),
    // which supplies the style its markup is rendered with, and the button ends up enabled.
    explicit TwoStyled(bool withDisabledStyle, bool withHover = true)
    {
        button.resize(120, 30);
        button.configure(filledImage(Qt::green), filledImage(Qt::gray), colouredStyle(Qt::black),
                         withDisabledStyle ? colouredStyle(Qt::lightGray) : nullptr, false,
                         withHover ? filledImage(Qt::yellow) : QImage());
        button.updateAttributedTitle(QStringLiteral("Remove <b>3</b> items"));
        button.setEnabled(true);
    }
};

} // namespace

TEST(TwoStyledButton, LooksFollowTheEnabledState)
{
    TwoStyled s(true);
    EXPECT_EQ(s.button.title(), QStringLiteral("Remove 3 items"));
    EXPECT_EQ(titleColour(s.button), QColor(Qt::black));
    EXPECT_EQ(imageColour(s.button.image()), QColor(Qt::green));
    EXPECT_TRUE(s.button.trackingEnabled());
    // The swap needs tracking to be on, which the line above has established; the same call is
    // repeated below for a disabled button.
    s.button.mouseEntered(nullptr);
    EXPECT_EQ(imageColour(s.button.image()), QColor(Qt::yellow));
    s.button.mouseExited(nullptr);

    s.button.setEnabled(false);
    EXPECT_EQ(titleColour(s.button), QColor(Qt::lightGray));
    // The alternate title is kept equal to the normal one, so pressing does not bring back the
    // active colour.
    EXPECT_EQ(s.button.attributedAlternateTitle(), s.button.attributedTitle());
    // The disabled picture's shape in the disabled colour of the appearance shown.
    const QColor disabled = color(FigmaColor::button_main_disabled).resolved();
    EXPECT_EQ(imageColour(s.button.image()), disabled);
    EXPECT_FALSE(s.button.trackingEnabled());
    s.button.mouseEntered(nullptr);
    EXPECT_EQ(imageColour(s.button.image()), disabled) << "no hover swap while disabled";

    // An update without a style uses the one for the current state, here the disabled light gray;
    // the update after it passes its own style, which wins.
    s.button.updateAttributedTitle(QStringLiteral("None"));
    EXPECT_EQ(titleColour(s.button), QColor(Qt::lightGray));
    s.button.updateAttributedTitle(QStringLiteral("Other"), *colouredStyle(Qt::red));
    EXPECT_EQ(titleColour(s.button), QColor(Qt::red)) << "a given style whatever the state";
}

TEST(TwoStyledButton, MissingHoverImageOrDisabledStyle)
{
    // Has a disabled style but no hover picture, so entering must leave the active picture in
    // place and not show an empty one.
    TwoStyled noHover(true, false);
    noHover.button.mouseEntered(nullptr);
    EXPECT_EQ(imageColour(noHover.button.image()), QColor(Qt::green)) << "the active image while hovered";

    TwoStyled noDisabledStyle(false);
    // The title in the active style is the reference. With no disabled style there is nothing to
    // render a disabled title with, so neither disabling nor a new text may alter it.
    const AttributedString before = noDisabledStyle.button.attributedTitle();
    noDisabledStyle.button.setEnabled(false);
    EXPECT_EQ(noDisabledStyle.button.attributedTitle(), before) << "keeps its last title";
    EXPECT_EQ(imageColour(noDisabledStyle.button.image()), color(FigmaColor::button_main_disabled).resolved());
    EXPECT_FALSE(noDisabledStyle.button.trackingEnabled());
    noDisabledStyle.button.updateAttributedTitle(QStringLiteral("changed"));
    EXPECT_EQ(noDisabledStyle.button.attributedTitle(), before);
    // The picture already has the disabled colour, and dimming it again in the cell would fade it
    // twice.
    EXPECT_FALSE(noDisabledStyle.button.cell()->imageDimsWhenDisabled());
}

TEST(TwoStyledButton, ADisabledButtonReadsInEitherAppearanceAndFollowsASwitch)
{
    // Contrast ratio as defined by WCAG: the lighter luminance plus 0.05 over the darker plus
    // 0.05. Black on white gives 1.05 / 0.05 = 21, and equal colours give 1. The order of the
    // arguments does not matter.
    const auto contrast = [](const QColor &a, const QColor &b) {
        const auto luminance = [](const QColor &c) {
            // Turns an sRGB channel from 0 to 1 into linear light, with a straight piece near
            // black. A value of 0.5 becomes about 0.21, so averaging the raw channels would
            // overstate the brightness.
            const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
        };
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    // The primary buttons' disabled look, as the programs ship it.
    QFile assets(QStringLiteral(PURGO_COLOR_ASSETS));
    // These assertions leave the test early, which is harmless here because the shared catalog has
    // not been replaced yet.
    ASSERT_TRUE(assets.open(QIODevice::ReadOnly));
    const std::shared_ptr<ColorCatalog> shipped = ColorCatalog::fromJson(assets.readAll());
    ASSERT_TRUE(shipped);
    ColorCatalog::setShared(shipped);
    for (const Appearance appearance : {Appearance::Light, Appearance::Dark}) {
        // Resolved for a named appearance, so the result does not depend on the palette the
        // application has at the moment.
        const QColor ground = color(FigmaColor::button_main_disabled).resolved(appearance);
        const QColor text = color(FigmaColor::button_text_disabled).resolved(appearance);
        // 4.5 is the WCAG AA minimum for text of normal size.
        EXPECT_GE(contrast(ground, text), 4.5) << (appearance == Appearance::Dark ? "dark " : "light ") << text.name().toStdString()
                                               << " on " << ground.name().toStdString();
    }
    // A button made and disabled in light takes the dark look once the application turns dark.
    ColorCatalog::setShared(darkPictureCatalog());
    const QPalette before = QApplication::palette();
    TwoStyledButtonWithTrackingArea button;
    button.resize(120, 30);
    // No disabled style and no hover picture: only the picture's colour matters in this part.
    button.configure(filledImage(Qt::green), filledImage(Qt::gray), colouredStyle(Qt::black), nullptr, false, QImage());
    button.setEnabled(false);
    // Within a step of rounding of each channel (the picture keeps its colour premultiplied).
    const auto near = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1 && std::abs(a.blue() - b.blue()) <= 1;
    };
    EXPECT_TRUE(near(imageColour(button.image()), color(FigmaColor::button_main_disabled).resolved(Appearance::Light)));
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x1E, 0x1E, 0x1E));
    QApplication::setPalette(dark);
    // Lets pending events run, so that the button hears of the new palette before its picture is
    // read. Nothing is called on the button itself: it has to follow the change on its own.
    QCoreApplication::processEvents();
    EXPECT_TRUE(near(imageColour(button.image()), color(FigmaColor::button_main_disabled).resolved(Appearance::Dark)))
        << imageColour(button.image()).name().toStdString();
    // Palette first, then events, then the catalog, so the button recolours for the restored
    // palette while the test catalog is still in place.
    QApplication::setPalette(before);
    QCoreApplication::processEvents();
    ColorCatalog::setShared(nullptr);
}

TEST(TwoStyledButton, StateChangesKeepLiteralMarkupCharactersOfTheTitle)
{
    // A name shown in the title keeps its "<" and "&" through any number of state changes.
    TwoStyled s(true);
    // Holds text that looks like a tag and text that looks like an entity. If a state change
    // parsed the shown title again as markup, "<Beta>" would vanish and "&amp;" would shrink to
    // "&".
    const QString name = QStringLiteral("R&D <Beta> &amp;");
    // prepareString() escapes the name, so only the surrounding "b" tags count as markup.
    s.button.updateAttributedTitle(QStringLiteral("Remove <b>") + MarkupStyleBridge::prepareString(name)
                                   + QStringLiteral("</b>"));
    const QString shown = QStringLiteral("Remove ") + name;
    EXPECT_EQ(s.button.title(), shown);
    // Starting enabled, this passes through each state twice, so a loss that builds up with
    // repeated rendering shows as well.
    for (const bool enabled : {false, true, false, true}) {
        s.button.setEnabled(enabled);
        EXPECT_EQ(s.button.title(), shown) << enabled;
    }
}

TEST(TwoStyledButton, DisabledDrawsItsOwnTitleWithoutFontSmoothing)
{
    TwoStyled s(true);
    s.button.setEnabled(false);
    RecordingPaintDevice device(QSize(120, 30));
    {
        // The inner block ends the painter before the records are read.
        QPainter painter(&device);
        s.button.drawRect(painter, QRectF(0, 0, 120, 30));
    }
    const QList<PaintRecord> texts = device.records(PaintRecord::Kind::Text);
    // Without this, the loop below would pass even if no text had been drawn.
    ASSERT_FALSE(texts.isEmpty());
    for (const PaintRecord &text : texts) {
        EXPECT_EQ(text.colour(), QColor(Qt::lightGray)) << "the own title, not a dimmed copy";
        EXPECT_TRUE(text.font.styleStrategy() & QFont::NoAntialias);
    }

    // Without a painter nothing is drawn and the frame comes back.
    TwoStyledButtonCellWithTrackingArea cell;
    EXPECT_EQ(cell.drawTitle(nullptr, AttributedString{QStringLiteral("x"), {}}, QRectF(1, 2, 3, 4), nullptr),
              QRectF(1, 2, 3, 4));
}

TEST(LinkButton, OneTrackingAreaOfItsOwnAndALinkCursor)
{
    LinkButton button;
    // Resizes and updates three times: each update must replace the previous area, not add
    // another, and the one left must have the last size.
    for (const QSize size : {QSize(50, 20), QSize(80, 20), QSize(120, 24)}) {
        button.resize(size);
        button.updateTrackingAreas();
    }
    ASSERT_EQ(button.trackingAreas().size(), 1);
    EXPECT_EQ(button.trackingAreas().first(), button.trackingArea());
    // Compared as a whole, so one option too many fails just like a missing one.
    EXPECT_EQ(button.trackingArea()->options(), 0x423u);
    EXPECT_EQ(button.trackingArea()->rect(), QRectF(0, 0, 120, 24));

    button.mouseEntered(nullptr);
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
    button.mouseExited(nullptr);
    EXPECT_EQ(button.cursor().shape(), Qt::ArrowCursor);
    button.invalidateCursorRects();
    EXPECT_EQ(button.cursorRects(), (QList<CursorRect>{{QRectF(0, 0, 120, 24), Qt::PointingHandCursor}}));
}

TEST(PointingHandButtons, TheHandCoversTheWholeBounds)
{
    ButtonWithPointingHandCursorAndHover hover;
    hover.resize(70, 22);
    hover.invalidateCursorRects();
    EXPECT_EQ(hover.cursorRects(), (QList<CursorRect>{{QRectF(0, 0, 70, 22), Qt::PointingHandCursor}}));
    EXPECT_EQ(hover.cursor().shape(), Qt::PointingHandCursor);

    Button plain;
    // The range 0 to 4 covers all of "Both". Kerning serves as a marker to show that the
    // attributes arrive in both titles and not just the text.
    const AttributedString title{QStringLiteral("Both"), {{0, 4, {{TextAttribute::kern, 1.0}}}}};
    setBothStatesAttributedTitle(plain, title);
    EXPECT_EQ(plain.attributedTitle(), title);
    EXPECT_EQ(plain.attributedAlternateTitle(), title);
}
