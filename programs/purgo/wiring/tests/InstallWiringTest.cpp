/*
 * Checks that after wireInstall() the factories hand out the expected classes, for three updater
 * types and for privileged installs. Only the concrete type is tested, through a dynamic cast that
 * gives null for any other class; no update is performed. The makers are process-wide, so the test
 * replaces both with empty ones at the end.
 */
#include "programs/purgo/wiring/InstallWiring.h"

#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-core/UpdatePerformer.h"
#include "engine/updates-install/CustomUpdatePerformer.h"
#include "engine/updates-install/PrivilegedUpdateInstaller.h"

#include <gtest/gtest.h>

using namespace purgo;

TEST(InstallWiringTest, ElectronSquirrelAndCustomUpdatesGetTheDownloadPerformer)
{
    wireInstall();
    for (const UpdaterItemType type : {UpdaterItemType::electron, UpdaterItemType::squirrel, UpdaterItemType::custom}) {
        ApplicationUpdateValues values;
        values.path = QStringLiteral("/Applications/Demo.app");
        values.bundleID = QStringLiteral("com.example.demo");
        values.type = type;
        values.updateVersion = QStringLiteral("2.0");
        const UpdatePerformerPtr performer = UpdatePerformerFactory::makePerformer(ApplicationUpdate::make(values), nullptr);
        // The type's log name tells which turn of the loop failed.
        EXPECT_NE(std::dynamic_pointer_cast<CustomUpdatePerformer>(performer), nullptr) << updaterItemTypeLogName(type).toStdString();
    }
    // Its privileged installs go through the helper's client.
    EXPECT_NE(std::dynamic_pointer_cast<PrivilegedUpdateInstaller>(UpdateInstallerFactory::makePrivileged()), nullptr);
    UpdatePerformerFactory::registerMaker(UpdatePerformerKind::custom, {});
    UpdateInstallerFactory::setPrivilegedMaker({});
}
