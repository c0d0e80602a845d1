/*
 * Checks how design text styles become kerns, paragraph styles, fonts and button looks. The font
 * source is shared by the whole process, so a `Fonts` guard chooses it before any style is used
 * and puts the defaults back at the end of its scope. Expected kerns are worked out by hand from a
 * design kern, a table value and a correction. Results for the whole text are read from a bridge's
 * default attributes, and results for a tag from the values kept under that tag.
 */
#include "app/ui-kit/style/DesignTextStyles.h"
#include "app/ui-kit/style/MarkupStyleBridge.h"

#include <gtest/gtest.h>

#include <QtGui/QFontDatabase>
#include <QtGui/QFontInfo>

using namespace purgo;

namespace {

// Every design style set in the system font (as the programs run), or in the named face
// "SF Pro Text" (Regular and Semibold installed, as a fake face).
class DesignFaces final : public FontCatalog
{
public:
    QStringList availableFontFamilies() const override { return {QStringLiteral("SF Pro Text")}; }
    QList<Member> availableMembersOfFontFamily(const QString &) const override
    {
        return {{QStringLiteral("SFProText-Regular"), QStringLiteral("Regular"), 0},
                {QStringLiteral("SFProText-Semibold"), QStringLiteral("Semibold"), 0}};
    }
    // Ignores the face name and answers with a made-up family, so no such font has to be installed
    // on the machine. The requested size is kept.
    std::optional<QFont> fontWithName(const QString &, double size) const override
    {
        QFont font(QStringLiteral("Fake"));
        font.setPointSizeF(size);
        return font;
    }
};

class Fonts final
{
public:
    explicit Fonts(bool namedFaces)
    {
        // Just one source is in force: true installs the fake catalogue and stops forcing the
        // system font, false leaves the catalogue alone and forces the system font.
        if (namedFaces)
            TQFontsManager::setSharedCatalog(std::make_shared<DesignFaces>());
        TQFontsManager::shared().setForceSystem(!namedFaces);
    }
    ~Fonts()
    {
        // Restores fixed defaults, not the values found on entry. Two guards must therefore not
        // overlap, as the end of the inner one would undo the choice of the outer one.
        TQFontsManager::setSharedCatalog(nullptr);
        TQFontsManager::shared().setForceSystem(false);
    }
    // A copy would reset the shared fonts a second time when it is destroyed.
    Fonts(const Fonts &) = delete;
    Fonts &operator=(const Fonts &) = delete;
};

// A missing kern reads as 0 here, because an invalid `QVariant` converts to 0. Whether the
// attribute is there at all has to be asked with `contains`.
float wholeKern(const MarkupStyleBridge &bridge)
{
    return float(bridge.defaultAttributes().value(TextAttribute::kern).toDouble());
}

// A missing attribute gives a default-made `ParagraphStyle`, not an error.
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
        // A function and not a finished bridge: the font is chosen while the bridge is made, so
        // that must wait until the row's `Fonts` guard is in place.
        std::function<MarkupStyleBridgePtr()> make;
        float expected;
    };
    const Row rows[] = {
        {"an explicit kern plus the 13-point correction", false,
         [&] {
             // The explicit kern takes the place of both the design kern and the table value: 1 +
             // 0.08 = 1.08.
             return MarkupStyleBridge::attributedString(FigmaColor::text_1, TextAlignment::left,
                                                        LineBreakMode::byWordWrapping, 1.0f, std::nullopt, fda);
         },
         1.0f + 0.08f},
        {"system font: minus the system table, plus the correction", false,
         [&] {
             // The design kern and the correction cancel out, which leaves just the table value:
             // -0.08 - 0.0002 + 0.08 = -0.0002.
             return MarkupStyleBridge::attributedString(FigmaColor::text_1, TextAlignment::left,
                                                        LineBreakMode::byWordWrapping, std::nullopt, std::nullopt, fda);
         },
         -0.08f - 0.0002f + 0.08f},
        {"named face: minus the face table, no correction", true,
         [&] {
             // Subtracting the face's negative table value adds to the kern: -0.08 + 0.0036 =
             // -0.0764. The 0.08 is missing because the font is not the system font.
             return MarkupStyleBridge::attributedString(FigmaColor::text_1, TextAlignment::left,
                                                        LineBreakMode::byWordWrapping, std::nullopt, std::nullopt, fda);
         },
         -0.08f + 0.0036f},
        {"a correction of 0 keeps the design kern", false,
         [&] {
             // The 0.0f replaces the table value, so nothing is subtracted and the sum is -0.08 +
             // 0.08 = 0.
             return MarkupStyleBridge::attributedStringWithLink(QColor(Qt::red), TextAlignment::left,
                                                                LineBreakMode::byWordWrapping, std::nullopt,
                                                                std::nullopt, 0.0f, fda);
         },
         -0.08f + 0.08f},
        {"makeStyle without a kern sets none but the correction", false,
         [&] {
             // Takes a font and not a design style, so there is neither a design kern nor a table
             // value, and 0.08 is all that remains.
             return MarkupStyleBridge::makeStyle(Qt::red, systemFont(13, 0), std::nullopt, std::nullopt,
                                                 TextAlignment::left, LineBreakMode::byWordWrapping);
         },
         0.08f},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Ends with each pass, so a row with the named face does not change the fonts of the next
        // row.
        Fonts fonts(row.namedFaces);
        const MarkupStyleBridgePtr bridge = row.make();
        // The tolerance is far below the smallest table value, 0.0002, so a result that left out
        // the table step would still fail.
        EXPECT_NEAR(wholeKern(*bridge), row.expected, 1e-6);
        EXPECT_FALSE(wholeParagraph(*bridge).allowsDefaultTighteningForTruncation);
    }

    Fonts fonts(false);
    const MarkupStyleBridgePtr linkStyle = MarkupStyleBridge::attributedStringWithLink(
        QColor(Qt::red), TextAlignment::left, LineBreakMode::byWordWrapping, std::nullopt, std::nullopt, 0.0f, fda);
    // The style for links sets the colour but no address; in the last part of the tag test below,
    // `applyLink` adds the address to a tag.
    EXPECT_FALSE(linkStyle->defaultAttributes().contains(TextAttribute::link));
    EXPECT_EQ(linkStyle->defaultAttributes().value(TextAttribute::foregroundColor).value<QColor>(), QColor(Qt::red));
    // The same call as the last row, at the same 13 points, but with a font that is not the system
    // font. No correction applies, and the attribute is left out altogether instead of being set
    // to 0.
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
        // Wins over the style's own line height when present: `button_fda` has 18, but a given 30
        // yields 30.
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
        // Minimum and maximum must be equal, which fixes the height of a line; 0 in both leaves it
        // to the font.
        EXPECT_EQ(paragraph.minimumLineHeight, row.expected);
        EXPECT_EQ(paragraph.maximumLineHeight, row.expected);
        EXPECT_EQ(paragraph.alignment, TextAlignment::center);
        EXPECT_EQ(paragraph.lineBreakMode, row.mode);
        EXPECT_FALSE(paragraph.allowsDefaultTighteningForTruncation);
    }
    // The short form must equal the long one fed with the style's own line height. The height is
    // read from the style data, so the check holds whatever number is stored there.
    EXPECT_EQ(mutableParagraphWithStyle(FigmaTextStyle::title_1, TextAlignment::right, LineBreakMode::byClipping),
              mutableParagraph(TextAlignment::right, textStyleData(FigmaTextStyle::title_1).lineHeight,
                               LineBreakMode::byClipping));
}

TEST(DesignTextStyles, ApplyingToATagTheTwoWaysSetDifferentKerns)
{
    Fonts fonts(false);
    const QString tag = QStringLiteral("t");
    // Two separate bridges, because both ways write under the same tag and the second would
    // overwrite the first.
    MarkupStyleBridge plain;
    plain.objcApplyWithFigmaStyle(FigmaTextStyle::button_fda, FigmaColor::text_1, tag);
    MarkupStyleBridge aligned;
    aligned.objcApplyWithFigmaStyle(FigmaTextStyle::button_fda, FigmaColor::text_1, TextAlignment::right,
                                    LineBreakMode::byTruncatingTail, tag);
    EXPECT_FLOAT_EQ(plain.kernValues().value(tag), -0.08f) << "the style's kern unchanged";
    EXPECT_FLOAT_EQ(aligned.kernValues().value(tag), -0.08f - 0.0002f) << "minus the table value";
    // This overload takes no alignment or line-break mode, so it must leave the paragraph unset
    // for the tag.
    EXPECT_FALSE(plain.attributesFor(tag).contains(TextAttribute::paragraphStyle));
    EXPECT_EQ(aligned.attributesFor(tag).value(TextAttribute::paragraphStyle).value<ParagraphStyle>().alignment,
              TextAlignment::right);
    const QColor text1 = color(FigmaColor::text_1).resolved();
    EXPECT_EQ(plain.attributesFor(tag).value(TextAttribute::foregroundColor).value<QColor>(), text1);

    MarkupStyleBridge applier;
    // Called through the interface, as its users would. Comparing addresses shows that the applier
    // itself is returned and not a copy, on which chained calls would be lost.
    MutableTextStyleApplier &asApplier = applier;
    MutableTextStyleApplier &returned = asApplier.applyFigmaStyle(tag, FigmaTextStyle::button_fda, FigmaColor::text_1,
                                                                   TextAlignment::left, LineBreakMode::byClipping, 0.5f);
    EXPECT_EQ(&returned, &asApplier);
    // For a tag, an explicit kern is stored as given, 0.5, without the 0.08 that a whole-text
    // style adds to an explicit kern.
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
    const auto *compound = dynamic_cast<const CompoundCustomButtonStyleModifier *>(look.get());
    ASSERT_NE(compound, nullptr);
    // Font first, then kern: the two checks below go by position, so the size is asserted before
    // the elements are used.
    ASSERT_EQ(compound->modifiers().size(), 2);
    // A cast to a reference throws `std::bad_cast` on the wrong type, so no null check is needed.
    EXPECT_EQ(dynamic_cast<const CustomButtonStyleDefaultModifier &>(*compound->modifiers()[0]).kind(),
              CustomButtonStyleDefaultModifier::Case::font);
    EXPECT_EQ(dynamic_cast<const CustomButtonStyleDefaultModifier &>(*compound->modifiers()[1]).kind(),
              CustomButtonStyleDefaultModifier::Case::kern);
    // Starts from a fresh style, so a field that neither modifier touches, such as the text
    // colour, must still have its first value.
    CustomButtonStyle buttonStyle;
    look->apply(buttonStyle);
    EXPECT_EQ(buttonStyle.font->pointSizeF(), 13);
    // -0.18 + 0.08 = -0.10; no table value is subtracted here.
    EXPECT_FLOAT_EQ(*buttonStyle.kern, -0.18f + 0.08f);
    EXPECT_EQ(buttonStyle.textColor, DynamicColor(QColor(Qt::black))) << "the scratch colour reaches nothing";

    // The attributes are made by a separate function but must give the same font and kern as the
    // button look, or the same style would differ between the two uses.
    const QVariantMap attributes = textAttributes(style);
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
    // With neither a kern nor a table value given, the style's own are used: design kern minus
    // table value, a missing design kern counting as 0. The 13-point correction is not part of
    // this function.
    EXPECT_FLOAT_EQ(resolvedKern(std::nullopt, std::nullopt, true, FigmaTextStyle::title_1),
                    textStyleData(FigmaTextStyle::title_1).kern.value_or(0) - kern(FigmaTextStyle::title_1));
    // A given table value replaces the style's: -0.08 - 0.25 = -0.33.
    EXPECT_FLOAT_EQ(resolvedKern(std::nullopt, 0.25f, false, FigmaTextStyle::button_fda), -0.08f - 0.25f);
}
