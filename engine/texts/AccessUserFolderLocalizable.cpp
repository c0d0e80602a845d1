// The member of AccessUserFolderLocalizable whose English text depends on a setting.
#include "engine/texts/AccessUserFolderLocalizable.h"

#include "foundation/preferences/ApplicationSettings.h"

namespace purgo {

QString AccessUserFolderLocalizable::clickConfirmMessageLink()
{
    // A translation may give another address; one that places "%@" gets the host as well.
    return clickConfirmMessageLink_onHost(UserDefaultsSettings::articlesHost());
}

} // namespace purgo
