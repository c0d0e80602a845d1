#include "toolkit/common-controls/diskaccess/DiskAccessTexts.h"

namespace purgo {

namespace {

/// The step texts are laid out with tab stops of their own; a tab that reaches them (also one in
/// the application's name) becomes five spaces.
QString withTabsAsSpaces(QString text)
{
    return text.replace(u'\t', QStringLiteral("     "));
}

} // namespace

QString TQDiskAccessLocalizable::grantDiskAccessStepsDescriptionStartFromVenturaWithAppName(const QString &appName)
{
    return withTabsAsSpaces(grantDiskAccessStepsDescriptionStartFromVenturaWithAppName_format(appName, appName));
}

QString TQDiskAccessLocalizable::grantDiskAccessStepsWithAppName(const QString &appName)
{
    return withTabsAsSpaces(grantDiskAccessStepsWithAppName_format(appName));
}

const QString &TQDiskAccessTabName::name()
{
    static const QString tabName = TQDiskAccessLocalizable::tabName();
    return tabName;
}

} // namespace purgo
