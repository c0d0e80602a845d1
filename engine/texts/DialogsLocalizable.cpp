// The member of DialogsLocalizable whose parameters come in another order than its text's arguments.
#include "engine/texts/DialogsLocalizable.h"

namespace purgo {

QString DialogsLocalizable::selectedGroupHasMainBundleWithFolderName(const QString &folderName, const QString &appName)
{
    // The text names the application first ("%1$@") and the folder second ("%2$@").
    return selectedGroupHasMainBundle_arguments(appName, folderName);
}

} // namespace purgo
