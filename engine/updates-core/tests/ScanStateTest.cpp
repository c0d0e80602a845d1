/*
 * Drives a scan state through its setters, from the main thread and from workers, and checks the
 * counts, the progress line and the calls its listener gets. Those calls arrive on the main
 * thread, so the tests pump events or wait before they read what the recorder collected. The
 * recorder's vectors need no lock for the same reason.
 */
#include "engine/updates-core/UpdatesScanState.h"

#include "engine/updates-core/tests/UpdatesTestSupport.h"

#include "platform/Dispatch.h"

#include <thread>
#include <vector>

namespace purgo {
namespace {

using State = UpdatesScanState::State;

/// Records each call with the line the bottom bar would show at that time.
class ProgressRecorder final : public ScanProgressItemListener
{
public:
    // The line is read when the call arrives, not when the change was made, so an early call may
    // already show a later count. onMainThread stays false after a single call from another
    // thread.
    void onScanProgressChanged(const std::shared_ptr<ScanProgressItem> &item) override
    {
        onMainThread = onMainThread && platform::isMainThread();
        lines.push_back(item->progressDescription());
        scanning.push_back(item->isScanning());
    }
    std::vector<QString> lines;
    std::vector<bool> scanning;
    bool onMainThread = true;
};

TEST(ScanStateTest, ProgressLineWhileScanning)
{
    struct Row
    {
        State state;
        qint64 total;
        int checked;
        const char *line;
    };
    // The line shows total minus checked, 12 - 5 = 7, and only during a scan with a total above
    // zero.
    const Row rows[] = {
        {State::isScanning, 12, 5, "Checking: 7 apps left out of 12"},
        {State::isScanning, 5, 2, "Checking: 3 apps left out of 5"},
        {State::isScanning, 0, 0, ""},
        {State::isScanning, -3, 0, ""},
        {State::noUpdates, 12, 5, ""},
        {State::foundResults, 12, 12, ""},
        {State::noIntenetConnection, 12, 0, ""},
        {State::none, 12, 0, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.line);
        const auto state = UpdatesScanState::make();
        state->setState(State::isScanning);
        state->setTotalAppsCount(row.total);
        for (int i = 0; i < row.checked; ++i)
            state->incrementCheckedAppsCount();
        // Setting isScanning again during a scan must keep the count: the first row expects 7 apps
        // left, not 12.
        state->setState(row.state);
        EXPECT_EQ(state->progressDescription(), QString::fromUtf8(row.line));
        EXPECT_EQ(state->isScanning(), row.state == State::isScanning);
    }
    test::processEventsFor(10);
}

// The reset belongs to entering the scan: foundResults leaves the 7 alone, isScanning clears it.
// The total of 20 survives, so it may be set before the scan starts.
TEST(ScanStateTest, EnteringAScanResetsTheCheckedCountOnly)
{
    const auto state = UpdatesScanState::make();
    EXPECT_EQ(state->state(), State::none);
    state->setTotalAppsCount(20);
    for (int i = 0; i < 7; ++i)
        state->incrementCheckedAppsCount();
    state->update(State::foundResults);
    EXPECT_EQ(state->checkedAppsCount(), 7);
    state->update(State::isScanning);
    EXPECT_EQ(state->checkedAppsCount(), 0);
    EXPECT_EQ(state->totalAppsCount(), 20);
    test::processEventsFor(10);
}

TEST(ScanStateTest, ListenerIsToldOfEveryChangeOnTheMainThread)
{
    const auto state = UpdatesScanState::make();
    state->incrementCheckedAppsCount(); // no listener: nothing fails
    test::processEventsFor(10);

    auto recorder = std::make_shared<ProgressRecorder>();
    state->setListener(recorder);
    EXPECT_EQ(state->listener(), recorder);
    state->setTotalAppsCount(3);
    test::processEventsFor(10);
    EXPECT_TRUE(recorder->lines.empty()) << "neither setting the listener nor the total tells it";

    // Joined at once, so both changes are complete before the main thread starts to wait for their
    // calls.
    std::thread([&] {
        state->update(State::isScanning);
        state->incrementCheckedAppsCount();
    }).join();
    // Two changes give two calls; they are not merged into one.
    ASSERT_TRUE(test::waitUntil([&] { return recorder->lines.size() == 2; }));
    EXPECT_TRUE(recorder->onMainThread);
    EXPECT_EQ(recorder->lines.back(), QStringLiteral("Checking: 2 apps left out of 3"));

    state->update(State::noUpdates);
    ASSERT_TRUE(test::waitUntil([&] { return recorder->lines.size() == 3; }));
    EXPECT_EQ(recorder->lines.back(), QString());
    EXPECT_FALSE(recorder->scanning.back());

    std::weak_ptr<ProgressRecorder> weak = recorder;
    recorder.reset();
    // The recorder held the only owning pointer, which shows that the state does not keep its
    // listener alive.
    EXPECT_TRUE(weak.expired());
    state->update(State::isScanning);
    test::processEventsFor(20); // a listener that went away is not called
    EXPECT_EQ(state->listener(), nullptr);
}

// Ten threads add 100 each, so a lost increment would leave the count below 1000.
TEST(ScanStateTest, ConcurrentIncrementsAllCount)
{
    const auto state = UpdatesScanState::make();
    auto recorder = std::make_shared<ProgressRecorder>();
    state->setListener(recorder);
    state->setTotalAppsCount(1000);
    state->update(State::isScanning);
    std::vector<std::thread> checks;
    for (int t = 0; t < 10; ++t) {
        checks.emplace_back([&] {
            for (int i = 0; i < 100; ++i)
                state->incrementCheckedAppsCount();
        });
    }
    for (std::thread &t : checks)
        t.join();
    EXPECT_EQ(state->checkedAppsCount(), 1000);
    // One call for entering the scan plus one for each of the 1000 increments.
    ASSERT_TRUE(test::waitUntil([&] { return recorder->lines.size() == 1001; }));
    EXPECT_EQ(recorder->lines.back(), QStringLiteral("Checking: 0 apps left out of 1000"));
}

} // namespace
} // namespace purgo
