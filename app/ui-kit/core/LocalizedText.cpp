#include "app/ui-kit/core/LocalizedText.h"

namespace purgo::internal {

QString localizedText(const QString &table, const QString &key, const QString &english)
{
    // The program ships English only; translated tables come with the localisation manager,
    // which will answer here.
    Q_UNUSED(table);
    Q_UNUSED(key);
    return english;
}

} // namespace purgo::internal
