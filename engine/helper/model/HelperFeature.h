#pragma once

#include <QtCore/QDebug>
#include <QtCore/QHashFunctions>
#include <QtCore/QList>

#include <optional>

namespace purgo::helper {

/// The helper's three features, in the order every list of all three uses. The key of every
/// per-feature table of the helper.
enum class HelperFeature { startupPrograms = 0, update = 1, unusedApps = 2 };

/// The feature of a raw value; nothing outside 0 to 2.
[[nodiscard]] std::optional<HelperFeature> helperFeatureFromRawValue(int rawValue);
[[nodiscard]] inline int rawValue(HelperFeature feature) { return static_cast<int>(feature); }
/// startupPrograms, update, unusedApps.
[[nodiscard]] QList<HelperFeature> allHelperFeatures();

[[nodiscard]] inline size_t qHash(HelperFeature feature, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(feature), seed);
}

QDebug operator<<(QDebug debug, HelperFeature feature);

} // namespace purgo::helper
