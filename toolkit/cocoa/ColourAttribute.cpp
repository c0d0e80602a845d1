#include "toolkit/cocoa/ColourAttribute.h"

namespace purgo {

QVariant colourAttribute(const DynamicColor &colour)
{
    if (!colour.isDynamic())
        return QVariant::fromValue(colour.light());
    // Readers that ask an attribute for a QColor get the colour of the appearance in force.
    static const bool converts = QMetaType::registerConverter<DynamicColor, QColor>([](const DynamicColor &c) { return c.resolved(); });
    static_cast<void>(converts);
    return QVariant::fromValue(colour);
}

std::optional<QColor> resolvedColourAttribute(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QColor>())
        return value.value<QColor>();
    if (value.metaType() == QMetaType::fromType<DynamicColor>())
        return value.value<DynamicColor>().resolved();
    return std::nullopt;
}

} // namespace purgo
