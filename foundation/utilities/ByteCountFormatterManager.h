#pragma once

#include <QtCore/QStringList>

#include <array>
#include <cstdint>

namespace purgo {

/// The byte-count units the size texts support.
class ByteCountFormatterManager final
{
public:
    ByteCountFormatterManager() = delete;

    /// The byte-count formatter's unit values, smallest first: bytes, KB, MB, GB, TB, PB, EB, ZB
    /// and the unit for yottabytes and above.
    static constexpr std::array<std::uint32_t, 9> units = {1, 2, 4, 8, 16, 32, 64, 128, 65280};

    /// The localised symbol of each unit, in order (English "B", "KB", … "YB"); always nine.
    [[nodiscard]] static QStringList allOrderedSupportedUnitDescriptions();

    /// The localised symbol of one unit value (table "ByteCountFormatterUnitsLocalizable");
    /// "-" for a value that is not a unit.
    [[nodiscard]] static QString unitDescription(std::uint32_t unit);
};

} // namespace purgo
