/*
 * Turns byte-count unit values into localised symbols through a fixed table, and builds the full
 * list by sending each supported unit through the same lookup.
 */
#include "foundation/utilities/ByteCountFormatterManager.h"

#include "foundation/utilities/LocalizedText.h"

namespace purgo {

QString ByteCountFormatterManager::unitDescription(std::uint32_t unit)
{
    struct Row
    {
        std::uint32_t unit;
        const char *key;
        const char *english;
    };
    // Keep a row here for each value in `units`; a unit added only there would appear as "-" in
    // the full list.
    static constexpr Row rows[] = {
        {1, "Byte", "B"},      {2, "K Bytes", "KB"},  {4, "M Bytes", "MB"},
        {8, "G Bytes", "GB"},  {16, "T Bytes", "TB"}, {32, "P Bytes", "PB"},
        {64, "E Bytes", "EB"}, {128, "Z Bytes", "ZB"}, {65280, "Y Bytes", "YB"},
    };
    // Only exact values match: 3, the bits of bytes and KB together, gives "-".
    for (const Row &row : rows) {
        if (row.unit == unit)
            return internal::localizedText(QStringLiteral("ByteCountFormatterUnitsLocalizable"),
                                           QString::fromLatin1(row.key), QString::fromLatin1(row.english));
    }
    return QStringLiteral("-");
}

QStringList ByteCountFormatterManager::allOrderedSupportedUnitDescriptions()
{
    QStringList symbols;
    for (std::uint32_t unit : units)
        symbols.append(unitDescription(unit));
    return symbols;
}

} // namespace purgo
