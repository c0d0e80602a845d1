/*
 * Forwards each lookup to the base localization function and keeps no state here.
 */
#include "foundation/utilities/LocalizedText.h"

#include "foundation/base/LocalizationManager.h"

namespace purgo::internal {

QString localizedText(const QString &table, const QString &key, const QString &english)
{
    return localized(table, key, english);
}

} // namespace purgo::internal
