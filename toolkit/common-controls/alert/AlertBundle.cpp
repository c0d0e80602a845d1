/*
 * Builds the package's resource bundle on the first shared() call, reuses it afterwards, and
 * composes the checkbox title from the localised label.
 */
#include "toolkit/common-controls/alert/AlertBundle.h"

#include "toolkit/common-controls/alert/TQCustomAlertWindowLocalizable.h"

namespace purgo {

TQPackageResourceBundle &TQAlertBundle::shared()
{
    static TQPackageResourceBundle bundle(QStringLiteral("TQAlert_TQAlert"));
    return bundle;
}

QString TQAlertBundle::defaultSuppressionButtonTitle()
{
    return QLatin1Char(' ') + TQCustomAlertWindowLocalizable::doNotShowThisMessageAgainLabel();
}

} // namespace purgo
