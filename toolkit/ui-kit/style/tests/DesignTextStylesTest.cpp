/*
 * Checks how design text styles become attributes, above all the kern, which is combined from the
 * style's design value, a per-font table value and a correction for the 13-point system font. The
 * same styles are followed through whole-text bridges, per-tag bridges and button looks, since
 * these paths apply different parts of that sum. Font choice is process-wide state, so a guard
 * object selects the system font or a fake named face before any style is resolved. The final test
 * lays out and paints text with every style and measures the drawn letters.
 */
#include "toolkit/ui-kit/style/DesignTextStyles.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/FigmaTextStyle.h"
#include "toolkit/cocoa/StyledText.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QFontInfo>

using namespace purgo;

namespace {

// Every design style set in the system font (as the programs run), or in the named face
// "SF Pro Text" (Regular and Semibold installed, as a fake face).
class DesignFaces final : public FontCatalog
{
public:
    // Offers a single family, so the font lookup has only this face to match.
    QStringList availableFontFamilies() const override { return {QStringLiteral("SF Pro Text")}; }
    QList<Member> availableMembersOfFontFamily(const QString &) const override
    {
        return {{QStringLiteral("SFProText-Regular"), QStringLiteral("Regular"), 0},
                {QStringLiteral("SFProText-Semibold"), QStringLiteral("Semibold"), 0}};
    }
    // Answers any name with a font, so a lookup through this catalogue cannot fail and fall back
    // to the system font. The family is made up, which keeps the result distinct from the system
    // font without needing an installed face.
    std::optional<QFont> fontWithName(const QString &, double size) const override
    {
        QFont font(QStringLiteral("Fake"));
        font.setPointSizeF(size);
        return font;
    }
};

// Scope guard for the shared font manager: the constructor picks the fonts, the destructor
// restores the defaults. It must be alive while a style is resolved, because the choice decides
// which kern table applies. Two guards must not overlap, since the first one destroyed resets the
// state for both.
class Fonts final
{
public:
    explicit Fonts(bool namedFaces)
    {
        if (namedFaces)
            TQFontsManager::setSharedCatalog(std::make_shared<DesignFaces>());
        // Without named faces the system font is forced, so that an installed copy of the design
        // face on the test machine cannot change the kerns.
        TQFontsManager::shared().setForceSystem(!namedFaces);
    }
    ~Fonts()
    {
        TQFontsManager::setSharedCatalog(nullptr);
        TQFontsManager::shared().setForceSystem(false);
    }
    // A copy's destructor would reset the shared manager while the original is still in use.
    Fonts(const Fonts &) = delete;
    Fonts &operator=(const Fonts &) = delete;
};

// Kern of the bridge's whole-text attributes. A missing attribute also reads as 0, so a test that
// cares about the difference has to ask contains(), as the end of the kern test does.
float wholeKern(const MarkupStyleBridge &bridge)
{
    return float(bridge.defaultAttributes().value(TextAttribute::kern).toDouble());
}

// Paragraph style of the whole-text attributes; if none is set, the result is a
// default-constructed one.
ParagraphStyle wholeParagraph(const MarkupStyleBridge &bridge)
{
    return bridge.defaultAttributes().value(TextAttribute::paragraphStyle).value<ParagraphStyle>();
}

} // namespace

TEST(DesignTextStyles, BridgesFromStylesTakeTheKernRule)
{
    // button_fda: 13 points, regular, design kern -0.08, tables 0.0002 (system) and -0.0036 (face).
    const FigmaTextStyle fda = FigmaTextStyle::button_fda;
    struct Row
    {
        const char *name;
        bool namedFaces;
        // The bridge is made through a function because the rows are built before any font guard
        // exists; a bridge made here directly would use the wrong fonts.
        std::function<MarkupStyleBridgePtr()> make;
        // Written as the sum of its parts, so that a failing row shows which term is off.
        float expected;
    };
    const Row rows[] = {
        {"an explicit kern plus the 13-point correction", false,
         [&] {
             return MarkupStyleBridge::attributedString(FigmaColor::text_1, TextAlignment::left,
                                                        LineBreakMode::byWordWrapping, 1.0f, std::nullopt, fda);
         },
         1.0f + 0.08f},
        {"system font: minus the system table, plus the correction", false,
         [&] {
             return MarkupStyleBridge::attributedString(FigmaColor::text_1, TextAlignment::left,
                                                        LineBreakMode::byWordWrapping, std::nullopt, std::nullopt, fda);
         },
         -0.08f - 0.0002f + 0.08f},
        {"named face: minus the face table, no correction", true,
         [&] {
             return MarkupStyleBridge::attributedString(FigmaColor::text_1, TextAlignment::left,
                                                        LineBreakMode::byWordWrapping, std::nullopt, std::nullopt, fda);
         },
         -0.08f + 0.0036f},
        {"a correction of 0 keeps the design kern", false,
         [&] {
             return MarkupStyleBridge::attributedStringWithLink(QColor(Qt::red), TextAlignment::left,
                                                                LineBreakMode::byWordWrapping, std::nullopt,
                                                                std::nullopt, 0.0f, fda);
         },
         -0.08f + 0.08f},
        {"makeStyle without a kern sets none but the correction", false,
         [&] {
             return MarkupStyleBridge::makeStyle(Qt::red, systemFont(13, 0), std::nullopt, std::nullopt,
                                                 TextAlignment::left, LineBreakMode::byWordWrapping);
         },
         0.08f},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The guard has to come before make() and ends with the iteration, so each row starts from
        // reset fonts.
        Fonts fonts(row.namedFaces);
        const MarkupStyleBridgePtr bridge = row.make();
        // The rows end at 1.08, -0.0002, -0.0764, 0 and 0.08. The tolerance absorbs float rounding
        // yet stays far below 0.0002, the smallest term that must be noticed.
        EXPECT_NEAR(wholeKern(*bridge), row.expected, 1e-6);
        EXPECT_FALSE(wholeParagraph(*bridge).allowsDefaultTighteningForTruncation);
    }

    // The loop's guards are gone by now, so the checks below need one of their own.
    Fonts fonts(false);
    const MarkupStyleBridgePtr linkStyle = MarkupStyleBridge::attributedStringWithLink(
        QColor(Qt::red), TextAlignment::left, LineBreakMode::byWordWrapping, std::nullopt, std::nullopt, 0.0f, fda);
    // Despite the method's name no link target is set; the bridge only carries the look, and the
    // address has to be added separately, for instance with applyLink.
    EXPECT_FALSE(linkStyle->defaultAttributes().contains(TextAttribute::link));
    EXPECT_EQ(linkStyle->defaultAttributes().value(TextAttribute::foregroundColor).value<QColor>(), QColor(Qt::red));
    // The same call as the last row, but with a font that is not the system font: the 13-point
    // correction does not apply, and with no kern given the attribute is left out altogether
    // instead of being set to 0.
    const MarkupStyleBridgePtr noKern = MarkupStyleBridge::makeStyle(
        Qt::red, QFont(QStringLiteral("Fake"), 13), std::nullopt, std::nullopt, TextAlignment::left,
        LineBreakMode::byWordWrapping);
    EXPECT_FALSE(noKern->defaultAttributes().contains(TextAttribute::kern));
}

TEST(DesignTextStyles, ParagraphsTakeTheLineHeightGivenOrTheStyles)
{
    Fonts fonts(false);
    struct Row
    {
        const char *name;
        FigmaTextStyle style;
        // When set, this replaces the style's own line height; the second row turns 18 into 30.
        std::optional<double> given;
        double expected; // 0: the default's natural height
        LineBreakMode mode;
    };
    const Row rows[] = {
        {"the style's line height", FigmaTextStyle::button_fda, std::nullopt, 18, LineBreakMode::byTruncatingTail},
        {"a given line height", FigmaTextStyle::button_fda, 30, 30, LineBreakMode::byWordWrapping},
        {"a natural style", FigmaTextStyle::body_link, std::nullopt, 0, LineBreakMode::byCharWrapping},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const MarkupStyleBridgePtr bridge = MarkupStyleBridge::attributedString(
            FigmaColor::text_1, TextAlignment::center, row.mode, std::nullopt, row.given, row.style);
        const ParagraphStyle paragraph = wholeParagraph(*bridge);
        // Minimum and maximum are set to the same number, which pins the line height. Both stay 0
        // for a style with natural height, so the font decides.
        EXPECT_EQ(paragraph.minimumLineHeight, row.expected);
        EXPECT_EQ(paragraph.maximumLineHeight, row.expected);
        EXPECT_EQ(paragraph.alignment, TextAlignment::center);
        EXPECT_EQ(paragraph.lineBreakMode, row.mode);
        EXPECT_FALSE(paragraph.allowsDefaultTighteningForTruncation);
    }
    // The shortcut that takes a style must equal the general function given that style's line
    // height, so the two cannot drift apart.
    EXPECT_EQ(mutableParagraphWithStyle(FigmaTextStyle::title_1, TextAlignment::right, LineBreakMode::byClipping),
              mutableParagraph(TextAlignment::right, textStyleData(FigmaTextStyle::title_1).lineHeight,
                               LineBreakMode::byClipping));
}

TEST(DesignTextStyles, ApplyingToATagTheTwoWaysSetDifferentKerns)
{
    Fonts fonts(false);
    const QString tag = QStringLiteral("t");
    MarkupStyleBridge plain;
    // This overload takes no alignment, and so it sets no paragraph style and passes on the design
    // kern of -0.08 as it is.
    plain.objcApplyWithFigmaStyle(FigmaTextStyle::button_fda, FigmaColor::text_1, tag);
    MarkupStyleBridge aligned;
    // The overload with alignment and line break mode subtracts the table value as well, giving
    // -0.0802. The 13-point correction is in neither result, unlike in the whole-text bridges
    // above.
    aligned.objcApplyWithFigmaStyle(FigmaTextStyle::button_fda, FigmaColor::text_1, TextAlignment::right,
                                    LineBreakMode::byTruncatingTail, tag);
    EXPECT_FLOAT_EQ(plain.kernValues().value(tag), -0.08f) << "the style's kern unchanged";
    EXPECT_FLOAT_EQ(aligned.kernValues().value(tag), -0.08f - 0.0002f) << "minus the table value";
    EXPECT_FALSE(plain.attributesFor(tag).contains(TextAttribute::paragraphStyle));
    EXPECT_EQ(aligned.attributesFor(tag).value(TextAttribute::paragraphStyle).value<ParagraphStyle>().alignment,
              TextAlignment::right);
    const QColor text1 = color(FigmaColor::text_1).resolved();
    EXPECT_EQ(plain.attributesFor(tag).value(TextAttribute::foregroundColor).value<QColor>(), text1);

    MarkupStyleBridge applier;
    // The call goes through the base class to prove that the bridge can be styled by code that
    // knows only the applier interface.
    MutableTextStyleApplier &asApplier = applier;
    MutableTextStyleApplier &returned = asApplier.applyFigmaStyle(tag, FigmaTextStyle::button_fda, FigmaColor::text_1,
                                                                   TextAlignment::left, LineBreakMode::byClipping, 0.5f);
    // Addresses are compared, because the call must return the same object for chained calls to
    // reach this bridge and not a copy.
    EXPECT_EQ(&returned, &asApplier);
    // An explicit kern is taken as given: neither the table value nor the correction changes the
    // 0.5.
    EXPECT_FLOAT_EQ(applier.kernValues().value(tag), 0.5f);
    EXPECT_EQ(&applier.applyLink(QUrl(QStringLiteral("https://example.com")), tag), &applier);
    EXPECT_EQ(applier.attributesFor(tag).value(TextAttribute::link).toUrl(), QUrl(QStringLiteral("https://example.com")));
}

TEST(DesignTextStyles, ButtonLookAttributesAndFonts)
{
    Fonts fonts(false);
    // popups_footnote101: 13 points, design kern -0.18; drawn with the style's own kern plus 0.08.
    const FigmaTextStyle style = FigmaTextStyle::popups_footnote101;
    const CustomButtonStyleModifierPtr look = makeFigmaButtonStyle(style);
    // The look is a list of smaller modifiers; the pointer cast gives null for another type, so
    // the test has to stop there before it is used.
    const auto *compound = dynamic_cast<const CompoundCustomButtonStyleModifier *>(look.get());
    ASSERT_NE(compound, nullptr);
    // Checked with ASSERT because the next lines index both entries.
    ASSERT_EQ(compound->modifiers().size(), 2);
    // The cast to a reference throws if the entry is of another type, which the test framework
    // reports as a failure.
    EXPECT_EQ(dynamic_cast<const CustomButtonStyleDefaultModifier &>(*compound->modifiers()[0]).kind(),
              CustomButtonStyleDefaultModifier::Case::font);
    EXPECT_EQ(dynamic_cast<const CustomButtonStyleDefaultModifier &>(*compound->modifiers()[1]).kind(),
              CustomButtonStyleDefaultModifier::Case::kern);
    // Starts from a fresh style, so whatever differs afterwards was set by the look.
    CustomButtonStyle buttonStyle;
    look->apply(buttonStyle);
    EXPECT_EQ(buttonStyle.font->pointSizeF(), 13);
    // The table value is not subtracted here: -0.18 plus 0.08 gives -0.10.
    EXPECT_FLOAT_EQ(*buttonStyle.kern, -0.18f + 0.08f);
    EXPECT_EQ(buttonStyle.textColor, DynamicColor(QColor(Qt::black))) << "the scratch colour reaches nothing";

    const QVariantMap attributes = textAttributes(style);
    // Plain text attributes and the button look must agree on font and kern, or the same style
    // would look different on a button and beside it.
    EXPECT_EQ(attributes.value(TextAttribute::font).value<QFont>(), *buttonStyle.font);
    EXPECT_FLOAT_EQ(float(attributes.value(TextAttribute::kern).toDouble()), *buttonStyle.kern);

    // The machine's fixed font, at the style's size. Whether it draws with a fixed pitch is the
    // machine's: "monospace" resolves to a proportional face where no monospaced one is installed.
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    EXPECT_EQ(monospacedFontFor(style).family(), fixed.family());
    if (QFontInfo(fixed).fixedPitch())
        EXPECT_TRUE(QFontInfo(monospacedFontFor(style)).fixedPitch());
    EXPECT_EQ(monospacedFontFor(style).pointSizeF(), 13);

    // The adapter answers as the style does.
    const AppFigmaTextStyle adapter(FigmaTextStyle::title_1);
    EXPECT_EQ(adapter.styleName(), QStringLiteral("title_1"));
    EXPECT_EQ(adapter.kern(), kern(FigmaTextStyle::title_1));
    EXPECT_EQ(adapter.alternateKern(), alternateKern(FigmaTextStyle::title_1));
    EXPECT_EQ(adapter.textStyleData().boilerplateWidth, textStyleData(FigmaTextStyle::title_1).boilerplateWidth);
    // With no explicit kern and no table value passed in, the function takes the table value from
    // the style itself.
    EXPECT_FLOAT_EQ(resolvedKern(std::nullopt, std::nullopt, true, FigmaTextStyle::title_1),
                    textStyleData(FigmaTextStyle::title_1).kern.value_or(0) - kern(FigmaTextStyle::title_1));
    // A table value passed in replaces the style's own: -0.08 minus 0.25 gives -0.33.
    EXPECT_FLOAT_EQ(resolvedKern(std::nullopt, 0.25f, false, FigmaTextStyle::button_fda), -0.08f - 0.25f);
}

// Every line of every design text style is as tall as its font's ascent plus descent, whatever
// line height the style (or a caller) asks for, wrapped or shortened, and its letters are drawn
// inside the text's own box: descenders ("g", "y"), underscores and accents ("é") are never cut by a
// box of the text's measured height. Over every style at its own size, and over generated
// sizes and line heights.
TEST(DesignTextStyles, EveryLineHoldsItsFontsAscentAndDescent)
{
    // One combination to lay out. An empty optional leaves the choice to the style, so the first
    // cases cover each style unchanged.
    struct Case
    {
        FigmaTextStyle style;
        std::optional<double> lineHeight; // none: the style's own
        std::optional<double> size;       // none: the style's own
    };
    QList<Case> cases;
    for (const FigmaTextStyle style : allFigmaTextStyles())
        cases.append({style, std::nullopt, std::nullopt});
    // The seed is fixed, so every run generates the same sequence and a failure can be repeated.
    std::mt19937 random(117);
    for (int i = 0; i < 60; ++i) {
        const auto style = FigmaTextStyle(int(random() % FigmaTextStyleCount));
        // Whole sizes from 8 to 40.
        const double size = 8 + int(random() % 33);
        // The line height runs from 0 to just below twice the size: for size 10 from 0 to 19. Many
        // of these are too low for the letters, which is the case the test is after.
        cases.append({style, std::optional<double>(double(random() % int(size * 2))), size});
    }
    const QString text = QStringLiteral("gui-b5/Budget.app Café_jy Library CalendarSync_2026.ips");
    for (const Case &c : cases) {
        // In the trace, size 0 and line height -1 mean that the style's own value is used. A line
        // height of 0 can be generated, so it could not serve as that mark.
        SCOPED_TRACE(styleName(c.style).toStdString() + " size " + std::to_string(c.size.value_or(0)) + " line height "
                     + std::to_string(c.lineHeight.value_or(-1)));
        // Wrapping gives several lines, while shortening and clipping treat text that is too wide
        // in their own ways; each must respect the font's height.
        for (const LineBreakMode mode : {LineBreakMode::byWordWrapping, LineBreakMode::byTruncatingMiddle, LineBreakMode::byClipping}) {
            const auto bridge = MarkupStyleBridge::attributedString(FigmaColor::text_7, TextAlignment::left, mode, std::nullopt,
                                                                    c.lineHeight, c.style);
            AttributedString styled = bridge->convertString(text);
            QFont font = bridge->defaultAttributes().value(TextAttribute::font).value<QFont>();
            // The bridge takes no size, so the font is replaced in each run after conversion, and
            // the paragraph style with the line height under test stays untouched.
            if (c.size) {
                font.setPointSizeF(*c.size);
                for (auto &run : styled.runs)
                    run.attributes.insert(TextAttribute::font, font);
            }
            const QFontMetricsF metrics(font);
            // Leading is left out: it is only the gap between lines and holds no part of a letter.
            const double line = metrics.ascent() + metrics.descent();
            StyledTextLayout layout(styled);
            // The wrapping width is measured in the font under test, so the text breaks at small
            // and large sizes alike; a fixed width would leave small sizes on fewer lines. Layout
            // has to run before size, line count and boxes are read.
            layout.layout(mode == LineBreakMode::byWordWrapping ? metrics.horizontalAdvance(QStringLiteral("Budget.app Café")) : 120.0);
            const QSizeF size = layout.size();
            ASSERT_GE(layout.lineCount(), 1);
            // Half a unit of slack allows for rounding in the layout's measurements.
            EXPECT_GE(size.height() + 0.5, layout.lineCount() * line) << "lines lower than their font";
            for (const QRectF &box : layout.rectsForRange(0, text.size()))
                EXPECT_GE(box.height() + 0.5, line) << "a line box lower than its font";

            // The border is more than one line high on each side, so letters that leave the box
            // still land in the picture and are measured instead of being cut off unseen.
            const int margin = int(line) + 8;
            QImage picture(int(std::ceil(size.width())) + 2 * margin, int(std::ceil(size.height())) + 2 * margin,
                           QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::transparent);
            {
                QPainter painter(&picture);
                layout.draw(painter, QPointF(margin, margin));
            }
            // The limits start inverted, so the first visible pixel sets both. If nothing is
            // drawn, bottom stays at -1 and the check after the loops stops the test. Pixels with
            // alpha up to 64 are skipped as faint edges of smoothed letters.
            int top = picture.height(), bottom = -1;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    if (qAlpha(picture.pixel(x, y)) > 64) {
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
            ASSERT_GE(bottom, 0) << "nothing drawn";
            // One row of slack above, for smoothing.
            EXPECT_GE(top, margin - 1) << "letters drawn above the text's box";
            // Also one row of slack: with a margin of 24 and a height of 15.2 the box covers rows
            // 24 to 39, and row 40 is still accepted.
            EXPECT_LE(bottom, margin + int(std::ceil(size.height()))) << "letters drawn below the text's box";
        }
    }
}
