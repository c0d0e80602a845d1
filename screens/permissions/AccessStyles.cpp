/*
 * Builds the shared pieces that access screens style themselves with: fonts, button image sets,
 * combined button modifiers, paragraph styles, text decorations and the help link. The functions
 * are independent and keep no state of their own, so they can be called in any order.
 */
#include "screens/permissions/AccessStyles.h"

#include "foundation/links/PGLink.h"
#include "toolkit/ui-kit/style/DesignTextStyles.h"
#include "toolkit/ui-kit/views/SmallViews.h"

namespace purgo::permissions_internal {

QFont fontOf(FigmaTextStyle style)
{
    return textAttributes(style).value(TextAttribute::font).value<QFont>();
}

HoverCustomButton::ImagesSet imagesSet(const QString &normal, const QString &hover, const QString &pressed)
{
    return {namedImage(normal), namedImage(hover), namedImage(pressed)};
}

CustomButtonStyleModifierPtr compound(QList<CustomButtonStyleModifierPtr> modifiers)
{
    return std::make_shared<CompoundCustomButtonStyleModifier>(std::move(modifiers));
}

ParagraphStyle paragraph(TextAlignment alignment, double lineSpacing, double headIndent, double firstLineHeadIndent)
{
    ParagraphStyle style;
    style.alignment = alignment;
    style.lineBreakMode = LineBreakMode::byWordWrapping;
    style.lineSpacing = lineSpacing;
    style.headIndent = headIndent;
    style.firstLineHeadIndent = firstLineHeadIndent;
    return style;
}

QMap<QString, TQDecorativeTextViewTagStyle> instructionTagStyles(double numberRightMargin)
{
    TQDecorativeTextViewTagStyle number;
    number.rightMargin = numberRightMargin;
    number.hasLineBreakIntegrity = true;
    // Copied from `number` so that the arrow is kept unbroken on its line too; the copied right
    // margin is replaced below, so `numberRightMargin` affects only "n".
    TQDecorativeTextViewTagStyle arrow = number;
    arrow.image = namedImage(QStringLiteral("in_text_arrow_icon"));
    arrow.leftMargin = 4.5;
    arrow.rightMargin = 3.5;
    return {{QStringLiteral("n"), number}, {QStringLiteral("ar"), arrow}};
}

std::optional<QUrl> fullDiskAccessHelpUrl()
{
    const auto url = PGLinkItem::info(PGLink::fullDiskAccessHelp).url;
    // A link with no URL and one with an invalid URL both come back as none, so callers have one
    // case to check.
    if (!url || !url->isValid())
        return std::nullopt;
    return url;
}

} // namespace purgo::permissions_internal
