// The members of PreferencesWCLocalizable that place one argument twice, rewrite tabs or add the
// website address of the settings.
#include "foundation/preferences/PreferencesWCLocalizable.h"

#include "foundation/preferences/ApplicationSettings.h"

namespace purgo {

namespace {

/// The step texts of the Disk Access tab indent with tab characters; they are shown with five spaces.
QString tabsAsFiveSpaces(QString text)
{
    return text.replace(QLatin1Char('\t'), QStringLiteral("     "));
}

} // namespace

QString PreferencesWCLocalizable::grantDiskAccessStepsWithAppName(const QString &appName)
{
    return tabsAsFiveSpaces(grantDiskAccessSteps_raw(appName));
}

QString PreferencesWCLocalizable::grantDiskAccessStepsShortWithAppName(const QString &appName)
{
    return tabsAsFiveSpaces(grantDiskAccessStepsShort_raw(appName));
}

QString PreferencesWCLocalizable::grantDiskAccessStepsShortLPSettingsWithAppName(const QString &appName)
{
    return tabsAsFiveSpaces(grantDiskAccessStepsShortLPSettings_raw(appName, appName));
}

QString PreferencesWCLocalizable::grantDiskAccessSteps_DragWithAppName(const QString &appName)
{
    return tabsAsFiveSpaces(grantDiskAccessSteps_Drag_raw(appName));
}

QString PreferencesWCLocalizable::grantDiskAccessSteps_DragLPSettingsWithAppName(const QString &appName)
{
    return tabsAsFiveSpaces(grantDiskAccessSteps_DragLPSettings_raw(appName));
}

QString PreferencesWCLocalizable::uninstallAppAlertTextFor(const QString &appName)
{
    return uninstallAppAlertText_withAddress(appName, UserDefaultsSettings::makerWebsiteAddress());
}

QString PreferencesWCLocalizable::completelyUninstallPurgoWithLinkTag(const QString &linkTag)
{
    return completelyUninstallPurgo_tagged(linkTag, linkTag);
}

} // namespace purgo
