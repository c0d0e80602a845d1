// The members of DefaultApplicationsLocalizable written by hand.
#include "engine/texts/DefaultApplicationsLocalizable.h"

namespace purgo {

QString DefaultApplicationsLocalizable::applicationIconToolTipWithAppName(const QString &appName, const QString &extensions,
                                                                          qint64 extensionsCount)
{
    // The English format names the count before the extensions text.
    return applicationIconToolTipWithAppName_format(appName, extensionsCount, extensions);
}

} // namespace purgo
