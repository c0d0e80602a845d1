#include "foundation/utilities/AppErrors.h"

#include "foundation/utilities/LocalizedText.h"

namespace purgo::ErrorExtra {

namespace {

bool isPermissionCode(int code)
{
    return code == 13 || code == 1;
}

} // namespace

QString quilloryErrorDomain()
{
    return QStringLiteral("com.quillory.error");
}

platform::Error sudoersFileHasWrongPermissions()
{
    return {quilloryErrorDomain(), sudoersFileHasWrongPermissionsErrorCode,
            internal::localizedText(QStringLiteral("RemoveProcessAlertsLocalizable"),
                                    QStringLiteral("SudoersPermissionsAlert_message"),
                                    QStringLiteral("The system configuration file \"/etc/sudoers\" is damaged. Change "
                                                   "file permissions to the \"Read only\" to resolve the problem."))};
}

platform::Error dockIconWasNotRemoved()
{
    return {quilloryErrorDomain(), dockIconWasNotRemovedErrorCode,
            internal::localizedText(QStringLiteral("SelectedFilesLocalizable"),
                                    QStringLiteral("DockIconWasntremoveErrorMessage"),
                                    QStringLiteral("The icon was not removed because of a system error."))};
}

platform::Error dontConfirmUnclokFiles()
{
    return {quilloryErrorDomain(), dontConfirmUnclokFilesErrorCode,
            internal::localizedText(QStringLiteral("RemoveProcessAlertsLocalizable"),
                                    QStringLiteral("NeedConfirmUnlockErrorMessage"),
                                    QStringLiteral("You need to confirm authorization as administrator to delete the "
                                                   "locked file"))};
}

bool isPermissionError(const platform::Error &error)
{
    if (isPermissionCode(error.code()))
        return true;
    const platform::Error *underlying = error.underlying();
    return underlying && isPermissionCode(underlying->code());
}

bool isSudoersFileHasWrongPermissionsError(const platform::Error &error)
{
    return error.domain() == quilloryErrorDomain() && error.code() == sudoersFileHasWrongPermissionsErrorCode;
}

} // namespace purgo::ErrorExtra
