/*
 * Keeps the one list of tabs and turns a raw number into a tab by searching that list, so a tab
 * left out of the list is refused by the conversion too.
 */
#include "foundation/preferences/PreferencesMainViewTab.h"

namespace purgo {

const QList<PreferencesMainViewTab> &allPreferencesMainViewTabs()
{
    static const QList<PreferencesMainViewTab> all{
        PreferencesMainViewTab::general, PreferencesMainViewTab::locations, PreferencesMainViewTab::skipList,
        PreferencesMainViewTab::remove,  PreferencesMainViewTab::advanced,  PreferencesMainViewTab::helper,
        PreferencesMainViewTab::diskAccess,
    };
    return all;
}

std::optional<PreferencesMainViewTab> preferencesMainViewTabFromRawValue(qint64 rawValue)
{
    // The comparison is made in qint64, so a large number is never narrowed first: 4294967296
    // matches no tab instead of wrapping to 0, which is `general`.
    for (const PreferencesMainViewTab tab : allPreferencesMainViewTabs()) {
        if (static_cast<qint64>(tab) == rawValue)
            return tab;
    }
    return std::nullopt;
}

} // namespace purgo
