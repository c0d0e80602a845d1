#include "packages/common-controls/alert/AlertBundle.h"

#include "packages/common-controls/alert/TQCustomAlertWindowLocalizable.h"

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
