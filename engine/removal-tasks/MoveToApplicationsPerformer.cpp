#include "engine/removal-tasks/MoveToApplicationsPerformer.h"

#include "platform/FileSystem.h"
#include "engine/removal-tasks/AlertSheetHost.h"
#include "engine/removal-tasks/ScriptObjects.h"

#include <QtCore/QLoggingCategory>

Q_LOGGING_CATEGORY(lcMoveToApplications, "purgo.tasks.movetoapplications")

namespace purgo {

MoveToApplicationsPerformer::LoginItems &MoveToApplicationsPerformer::LoginItems::shared()
{
    static LoginItems items;
    return items;
}

void MoveToApplicationsPerformer::moveAppAtPath(const QString &path, const QString &destinationFolder,
                                                Completion completion)
{
    auto script = std::make_shared<MoveFileUsingShellBashScript>(path, destinationFolder);
    BashTaskFactory factory(script);
    factory.timeout = 4.0;
    factory.completion = [destinationFolder, completion](const BashTaskExecutionResult &result) {
        if (const auto *error = result.firstError(); error && error->code() == AutomationRefusedErrorCode)
            postShowGrantAccessToControlAppError(*error);
        // The copy must be there before the running login items are switched off.
        if (!result.taskPerformed || !platform::FileSystem::exists(destinationFolder)) {
            qCWarning(lcMoveToApplications) << "the copy to" << destinationFolder << "was not made";
            if (completion)
                completion(std::nullopt);
            return;
        }
        // The quarantine of a downloaded copy; a copy nothing quarantined has none to lift.
        if (const platform::Result<void> lifted = platform::FileSystem::removeQuarantine(destinationFolder); !lifted)
            qCWarning(lcMoveToApplications) << "the copy keeps its quarantine:" << lifted.error().toString();
        const LoginItems &items = LoginItems::shared();
        const auto finish = [destinationFolder, completion] {
            if (completion)
                completion(destinationFolder);
        };
        const auto disableHelper = [items, finish] {
            if (items.disableHelper)
                items.disableHelper(finish);
            else
                finish();
        };
        if (items.disableMonitor)
            items.disableMonitor(disableHelper);
        else
            disableHelper();
    };
    m_bashFactory = factory;
    factory.start();
}

} // namespace purgo
