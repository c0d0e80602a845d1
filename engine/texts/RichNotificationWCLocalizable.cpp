// The description line of the leftovers notification window: escaped values, then the Trash name.
#include "engine/texts/RichNotificationWCLocalizable.h"

#include "engine/texts/SystemElementsReadableDescription.h"
#include "foundation/base/SmallUtilities.h"

namespace purgo {

QString RichNotificationWCLocalizable::descriptionWithAppName(const QString &appName, const QString &sizeString)
{
    // The name and the size go between link tags: escaped, they can neither add nor end a tag.
    return SystemElementsReadableDescription::replacingTrashWithSystemTrashName(
        description_oneApp(prepareString(appName), prepareString(sizeString)));
}

QString RichNotificationWCLocalizable::descriptionWithApplicationsCount(qint64 applicationsCount,
                                                                        const QString &sizeString)
{
    return SystemElementsReadableDescription::replacingTrashWithSystemTrashName(
        description_multipleApps(applicationsCount, prepareString(sizeString)));
}

} // namespace purgo
