// The members of AppDependenciesLocalizable written by hand.
#include "engine/texts/AppDependenciesLocalizable.h"

namespace purgo {

QString AppDependenciesLocalizable::appFileInfoUserHelpFrom(const QString &name, const QString &hTag)
{
    // The format opens and closes the tag around "Uninstall" before naming the application.
    return appFileInfoUserHelp_format(hTag, hTag, name);
}

} // namespace purgo
