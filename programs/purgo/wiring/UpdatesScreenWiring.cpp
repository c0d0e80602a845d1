/*
 * Registers the updates screen with its empty-view scene and supplies the desktop actions that a
 * manual update needs. The makers and actions are stored as callbacks, so no view is built and
 * nothing is opened during the wiring.
 */
#include "programs/purgo/wiring/UpdatesScreenWiring.h"

#include "toolkit/animations/EmptyViewGenerator.h"
#include "platform/desktop/Workspace.h"
#include "engine/updates-core/ApplicationUpdate.h"
#include "screens/updates/screen/UpdaterListStructure.h"
#include "screens/updates/screen/UpdaterViewBase.h"
#include "screens/updates/screen/UpdatesScreen.h"

#include <QtCore/QLoggingCategory>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcUpdatesScreenWiring, "purgo.wiring.updates-screen")

} // namespace

std::shared_ptr<UpdatesDisplayList> makeUpdatesDisplayList()
{
    return UpdaterListStructure::make();
}

void wireUpdatesScreen()
{
    registerUpdatesScreen();
    animations::EmptyViewGenerator::registerUpdaterSceneMaker(
        []() -> animations::EmptyViewGenerator::ViewPtr { return std::make_unique<UpdaterViewBase>(); });
    ApplicationUpdate::setManualUpdateWorkspace({
        .openURL = [](const QUrl &url) { return platform::Workspace::openURL(url); },
        .launchApplication =
            [](const QUrl &applicationUrl) {
                // A failed launch ends in the log: this callback returns nothing, so its caller
                // does not learn of the failure, whereas the URL action passes on what `openURL`
                // returns.
                const platform::Result<qint64> launched = platform::Workspace::launchApplication(applicationUrl);
                if (!launched.ok())
                    qCInfo(lcUpdatesScreenWiring) << "launching for a manual update failed:" << launched.error().toString();
            },
    });
}

} // namespace purgo
