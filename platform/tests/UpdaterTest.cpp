/*
 * Checks two updaters behind Updater::shared(): the built-in one, which keeps its settings but
 * sends its delegate no event, and FakeUpdater, which notes the calls made to it and sends the
 * events a test asks for. Recorder is the delegate in both tests and keeps what it was sent. The
 * shared updater is process-wide, so the test that replaces it takes its fake out again at the
 * end.
 */
#include "platform/Updater.h"

#include "tests/common/TestSupport.h"

using namespace purgo::platform;

namespace {

class Recorder final : public UpdaterDelegate
{
public:
    bool updaterDidReceive(Updater &, UpdaterEvent event, const UpdaterEventDetails &details) override
    {
        events.append(event);
        permanently = details.permanently;
        return event == UpdaterEvent::MayCheckForUpdates;
    }
    QList<UpdaterEvent> events;
    bool permanently = false;
};

TEST(UpdaterTest, BuiltInUpdaterChecksNothing)
{
    const auto updater = Updater::shared();
    ASSERT_NE(updater, nullptr);
    auto delegate = std::make_shared<Recorder>();
    updater->setDelegate(delegate);
    updater->setAutomaticallyChecksForUpdates(true);
    EXPECT_TRUE(updater->automaticallyChecksForUpdates());
    updater->checkForUpdatesInBackground();
    updater->checkForUpdates(nullptr);
    EXPECT_TRUE(delegate->events.isEmpty());
    EXPECT_EQ(updater->lastUpdateCheckDate(), std::nullopt);
    EXPECT_GT(updater->updateCheckInterval(), 0.0);
}

TEST(UpdaterTest, FakeRecordsCallsAndEmitsScriptedEvents)
{
    auto fake = std::make_shared<FakeUpdater>();
    Updater::setShared(fake);
    EXPECT_EQ(Updater::shared(), fake);
    auto delegate = std::make_shared<Recorder>();
    fake->setDelegate(delegate);
    fake->checkForUpdatesInBackground();
    QObject sender;
    fake->checkForUpdates(&sender);
    EXPECT_EQ(fake->backgroundChecks(), 1);
    EXPECT_EQ(fake->userChecks(), QList<QObject *>{&sender});

    // Recorder answers true to MayCheckForUpdates alone, so the answers come back as true, false
    // in the order of the script.
    EXPECT_EQ(fake->runScript({UpdaterEvent::MayCheckForUpdates, UpdaterEvent::DidNotFindUpdate}),
              (QList<bool>{true, false}));
    EXPECT_TRUE(fake->emitEvent(UpdaterEvent::UserDidDismissUpdateAlert, {true, std::nullopt}) == false);
    EXPECT_TRUE(delegate->permanently);
    // Two events from the script and one from emitEvent(); the recorded checks added none.
    EXPECT_EQ(delegate->events.size(), 3);

    delegate.reset(); // held weakly
    EXPECT_FALSE(fake->hasDelegate());
    EXPECT_FALSE(fake->emitEvent(UpdaterEvent::MayCheckForUpdates));
    Updater::setShared(nullptr);
    EXPECT_NE(Updater::shared(), fake);
}

} // namespace
