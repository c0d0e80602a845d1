#pragma once

#include <QtCore/QList>

#include <optional>

namespace purgo {

/// The tabs of the preferences window. The raw value is what callers of `showPreferences` pass;
/// the order of the cases is not the order of the toolbar items.
enum class PreferencesMainViewTab : int {
    general = 0,
    locations = 1,
    skipList = 2,
    remove = 3,
    advanced = 4,
    helper = 5,
    diskAccess = 6,
};

/// Every case, in raw-value order.
[[nodiscard]] const QList<PreferencesMainViewTab> &allPreferencesMainViewTabs();
/// The case of a raw value; none outside 0 to 6.
[[nodiscard]] std::optional<PreferencesMainViewTab> preferencesMainViewTabFromRawValue(qint64 rawValue);

} // namespace purgo
