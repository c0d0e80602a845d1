/*
 * Provides a fixed set of ready-made text styles, each built from a table row when first asked for
 * and then kept. An accessor looks up its slot under a mutex, and an empty slot is filled by
 * turning the row's alignment, fonts and colours into a bridge with a whole-text style and a "b"
 * style. Later calls return the same object, so a change made to it by one caller is seen by all
 * others.
 */
#include "toolkit/ui-kit/style/MarkupStyleBridgePredefined.h"

#include "toolkit/ui-kit/style/AppColors.h"
#include "toolkit/ui-kit/style/FontsFactory.h"

#include <QtCore/QMutex>

#include <array>
#include <functional>

namespace purgo {

namespace predefined_internal {

// The values index both the recipe table and the cached bridges. A new entry goes before
// predefinedCount, which sizes both arrays, and needs a recipe row at the same position.
enum Predefined : size_t {
    bottomBar,
    grantAccess,
    remindMeLater,
    underTitle,
    clickConfirm,
    documentTypes,
    predefinedCount,
};

struct Recipe
{
    TextAlignment alignment;
    LineBreakMode lineBreakMode;
    // Colours and fonts are functions so that they are evaluated when a bridge is built, not when
    // the table is. A font catalog set before the first use of a style is therefore respected. An
    // empty result means that the attribute is not set at all.
    std::function<std::optional<QColor>()> colour;
    std::function<QFont()> font;
    std::function<std::optional<QColor>()> boldColour;
    std::function<std::optional<QFont>()> boldFont;
};

using Factory = FontsFactory::FontName;

std::optional<QColor> none()
{
    return std::nullopt;
}

const Recipe &recipe(Predefined which)
{
    // The rows follow the order of Predefined; swapping two would silently exchange their styles.
    // For example, row 4 is clickConfirm, the one that wraps by word and sets no text colour.
    static const std::array<Recipe, predefinedCount> recipes = {{
        {TextAlignment::right, LineBreakMode::byTruncatingTail, [] { return std::optional(AppColors::commonTextColor()); },
         [] { return FontsFactory::fontWithName(Factory::helveticaNeueLight, 18); },
         [] { return AppColors::colorWithHexString(QStringLiteral("#2A598B")); },
         [] { return std::optional(FontsFactory::fontWithName(Factory::helveticaNeueMedium, 18)); }},
        {TextAlignment::center, LineBreakMode::byTruncatingTail, [] { return std::optional(AppColors::welcomeTextColor()); },
         [] { return FontsFactory::fontWithName(Factory::helveticaNeue, 18); }, none,
         [] { return std::optional(FontsFactory::fontWithName(Factory::helveticaNeueMedium, 18)); }},
        {TextAlignment::center, LineBreakMode::byTruncatingTail,
         [] { return AppColors::colorWithHexString(QStringLiteral("4d5ab8")); },
         [] { return systemFont(16, SystemFontWeight::Regular); }, none, [] { return std::optional<QFont>(); }},
        {TextAlignment::center, LineBreakMode::byTruncatingTail, [] { return std::optional(AppColors::welcomeTextColor()); },
         [] { return FontsFactory::fontWithName(Factory::helveticaNeue, 18); }, none,
         [] { return std::optional(FontsFactory::fontWithName(Factory::helveticaNeueMedium, 18)); }},
        {TextAlignment::center, LineBreakMode::byWordWrapping, none,
         [] { return FontsFactory::fontWithName(Factory::helveticaNeue, 14); }, none,
         [] { return std::optional(FontsFactory::fontWithName(Factory::helveticaNeueMedium, 14)); }},
        {TextAlignment::left, LineBreakMode::byTruncatingTail,
         [] { return std::optional(AppColors::fileSizeDescriptionLabelsColor()); },
         [] { return FontsFactory::fontWithName(Factory::systemMedium, 13); }, none,
         [] { return std::optional(FontsFactory::fontWithName(Factory::systemBold, 13)); }},
    }};
    return recipes[which];
}

MarkupStyleBridgePtr make(Predefined which)
{
    const Recipe &r = recipe(which);
    ParagraphStyle paragraph = MarkupStyleBridgePredefined::defaultParagraph();
    paragraph.alignment = r.alignment;
    paragraph.lineBreakMode = r.lineBreakMode;
    auto bridge = std::make_shared<MarkupStyleBridge>();
    // The default tag is taken at build time; a cached bridge does not move its whole-text style
    // if the tag changes later.
    const QString whole = MarkupStyleBridge::DefaultTag();
    const QString bold = QStringLiteral("b");
    bridge->setParagraphStyle(paragraph, whole);
    if (const auto colour = r.colour())
        bridge->setForegroundColor(*colour, whole);
    bridge->setFont(r.font(), whole);
    if (const auto colour = r.boldColour())
        bridge->setForegroundColor(*colour, bold);
    // Where a recipe has neither bold colour nor bold font, as for remindMeLater, nothing is
    // registered for "b".
    if (const auto font = r.boldFont())
        bridge->setFont(*font, bold);
    return bridge;
}

struct Shared
{
    QMutex mutex;
    std::array<MarkupStyleBridgePtr, predefinedCount> bridges;
};

Shared &shared()
{
    static Shared state;
    return state;
}

MarkupStyleBridgePtr get(Predefined which)
{
    Shared &s = shared();
    QMutexLocker lock(&s.mutex);
    // Built while the lock is held, so simultaneous first callers get one and the same bridge.
    // QMutex is not recursive by default, so a recipe must not call get or set, or it would
    // deadlock.
    if (!s.bridges[which])
        s.bridges[which] = make(which);
    return s.bridges[which];
}

void set(Predefined which, MarkupStyleBridgePtr bridge)
{
    Shared &s = shared();
    QMutexLocker lock(&s.mutex);
    // Callers that already hold the former bridge keep it; only later get calls see the new one.
    // Storing null empties the slot, and the next get builds the style from its recipe again.
    s.bridges[which] = std::move(bridge);
}

} // namespace predefined_internal

using namespace predefined_internal;

ParagraphStyle MarkupStyleBridgePredefined::defaultParagraph()
{
    ParagraphStyle paragraph;
    // Keeps letters from being squeezed together to avoid truncation. The recipes override only
    // alignment and line break mode, so this holds for each style built by make.
    paragraph.allowsDefaultTighteningForTruncation = false;
    return paragraph;
}

MarkupStyleBridgePtr MarkupStyleBridgePredefined::bottomBarStatusLabel() { return get(bottomBar); }
MarkupStyleBridgePtr MarkupStyleBridgePredefined::grandAccessMarkupStyleBridge() { return get(grantAccess); }
MarkupStyleBridgePtr MarkupStyleBridgePredefined::rateDialogRemindMeLaterBridge() { return get(remindMeLater); }
MarkupStyleBridgePtr MarkupStyleBridgePredefined::welcomeScreenLabelUnderTitleStyle() { return get(underTitle); }
MarkupStyleBridgePtr MarkupStyleBridgePredefined::welcomeScreenClickConfirmStyle() { return get(clickConfirm); }
MarkupStyleBridgePtr MarkupStyleBridgePredefined::supportedDocumentTypesNameStyle() { return get(documentTypes); }
void MarkupStyleBridgePredefined::setSupportedDocumentTypesNameStyle(MarkupStyleBridgePtr bridge) { set(documentTypes, std::move(bridge)); }

} // namespace purgo
