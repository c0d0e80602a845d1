/*
 * Calls the wiring once and checks both things it registers: the review's factory for the update
 * job, and the performer makers for the update types. Both live in process-wide registries, so
 * they are emptied again once checked. Performers are made but not run, so no bundle, feed or brew
 * has to exist.
 */
#include "programs/purgo/wiring/UpdateJobWiring.h"

#include "engine/removal-review/ReviewServices.h"
#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-job/ApplicationsUpdater.h"
#include "engine/updates-performers/AppStoreUpdatePerformer.h"
#include "engine/updates-performers/HomeBrewUpdatePerformer.h"
#include "engine/updates-performers/SparkleUpdatePerformer.h"

#include <gtest/gtest.h>

using namespace purgo;

TEST(UpdateJobWiringTest, TheReviewMakesTheUpdateJobOverTheChosenUpdates)
{
    wireUpdateJob();
    const auto update = ApplicationUpdate::make({.path = QStringLiteral("/Applications/Demo.app"),
                                                 .bundleID = QStringLiteral("com.example.demo"),
                                                 .type = UpdaterItemType::sparkle,
                                                 .updateVersion = QStringLiteral("2.0")});
    // The cast proves that the factory gives the real job type, not just some operation.
    const auto job = std::dynamic_pointer_cast<ApplicationsUpdater>(ReviewServices::makeApplicationsUpdater({update}));
    ASSERT_NE(job, nullptr);
    ASSERT_EQ(job->items().size(), 1);
    // The row has to hold the very object passed in; an equal copy would fail this comparison of
    // pointers.
    EXPECT_EQ(job->items()[0]->updateItem(), update);
    ReviewServices::setApplicationsUpdaterFactory({});

    // Three update types share one maker, the one for the store: seven update items or kinds are
    // not needed, just these three. A type that lost its mapping would give a null cast here.
    for (const UpdaterItemType type : {UpdaterItemType::appStore, UpdaterItemType::iOS, UpdaterItemType::testFlight}) {
        const auto store = ApplicationUpdate::make({.path = QStringLiteral("/Applications/Demo.app"),
                                                    .bundleID = QStringLiteral("com.example.demo"), .type = type,
                                                    .updateVersion = QStringLiteral("2.0")});
        EXPECT_NE(std::dynamic_pointer_cast<AppStoreUpdatePerformer>(UpdatePerformerFactory::makePerformer(store, nullptr)), nullptr);
    }
    const auto appcast = ApplicationUpdate::make({.path = QStringLiteral("/Applications/Demo.app"), .bundleID = QStringLiteral("com.example.demo"),
                                                  .type = UpdaterItemType::sparkle, .updateVersion = QStringLiteral("2.0")});
    EXPECT_NE(std::dynamic_pointer_cast<SparkleUpdatePerformer>(UpdatePerformerFactory::makePerformer(appcast, nullptr)), nullptr);
    const auto cask = ApplicationUpdate::make({.path = QStringLiteral("/Applications/Demo.app"), .bundleID = QStringLiteral("com.example.demo"),
                                               .type = UpdaterItemType::homebrew, .updateVersion = QStringLiteral("2.0")});
    EXPECT_NE(std::dynamic_pointer_cast<HomeBrewUpdatePerformer>(UpdatePerformerFactory::makePerformer(cask, nullptr)), nullptr);
    // The registry outlasts this test, so makers left behind would be found by whatever runs next
    // in the program.
    for (const UpdatePerformerKind kind : {UpdatePerformerKind::appStore, UpdatePerformerKind::sparkle, UpdatePerformerKind::homebrew})
        UpdatePerformerFactory::registerMaker(kind, {});
}
