// Startup items switched off before a removal: which items match, the waits for their switches
// (bounded on the clock), and the one completion on the main queue.
#include "platform/Clock.h"
#include "engine/removal-engine/StartupPreUninstallDisabler.h"
#include "engine/removal-engine/tests/EngineTestSupport.h"

#include "platform/Dispatch.h"
#include "engine/removal-engine/RemovalRunInput.h"
#include "engine/removal-tasks/tests/TasksTestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QMetaObject>
#include <QtCore/QTemporaryFile>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <optional>

#include <unistd.h>

using namespace purgo;
using namespace purgo::test;

namespace {

// A startup item whose answers are plain fields. The defaults give an enabled item that can be
// disabled but has no path, so a test sets only what its case turns on.
struct FakeStartupItem final : PreUninstallStartupItem
{
    // A path can be missing in two ways, unset or empty. The matching test uses both for the path
    // to delete and expects the next path that is set to be taken instead.
    std::optional<QString> deletePath;
    std::optional<QString> executable;
    std::optional<QString> display;
    bool enabled = true;
    bool disableable = true;
    std::optional<QString> pathToDelete() const override { return deletePath; }
    std::optional<QString> executablePath() const override { return executable; }
    std::optional<QString> displayPath() const override { return display; }
    bool isEnabled() const override { return enabled; }
    bool canBeDisabled() const override { return disableable; }
};

/// Switches at once (on the next turn of the main loop) unless it is silent.
class FakeSwitch final : public PreUninstallStartupItemSwitch
{
public:
    explicit FakeSwitch(bool silent) : m_silent(silent) {}
    bool isLoading() const override { return m_loading; }
    void setOnLoadingChanged(std::function<void()> callback) override { m_callback = std::move(callback); }
    void setEnabledStateWithWindow(const std::shared_ptr<AlertSheetHost> &, bool enabled) override
    {
        // The fields of the switch have no lock: the request has to come on the main thread, where
        // the queued end below runs too.
        EXPECT_TRUE(platform::isMainThread());
        // Noted before the silent case returns, so that a test can tell a switch that was asked
        // and never answered from one that was not asked.
        requested.append(enabled);
        if (m_silent)
            return;
        // The callback runs inside this call, with loading already true. It has to be set
        // beforehand, since calling an empty std::function throws.
        m_loading = true;
        m_callback();
        // Queued, so that loading ends on a later turn of the event loop and the caller sees both
        // changes, to true and back to false. The lambda holds a bare pointer to the switch; the
        // map in FakeStartupItems keeps the switch alive until it runs.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [this] {
            m_loading = false;
            m_callback();
        }, Qt::QueuedConnection);
    }
    // The requested states in order: a list of one false means switched off, and asked just once.
    QList<bool> requested;

private:
    const bool m_silent;
    bool m_loading = false;
    std::function<void()> m_callback;
};

// Hands out the items and keeps each switch it makes, so that a test can look at it afterwards.
// The lock covers only the map of switches; the three lists have none and have to be filled before
// the disabler starts.
class FakeStartupItems final : public PreUninstallStartupItems
{
public:
    QList<PreUninstallStartupItemPtr> allItems() override { return items; }
    PreUninstallStartupItemSwitchPtr makeController(const PreUninstallStartupItemPtr &item) override
    {
        // Returns before anything is stored, so an item without a controller does not count in
        // controllerCount().
        if (noController.contains(item))
            return nullptr;
        auto controller = std::make_shared<FakeSwitch>(silent.contains(item));
        std::lock_guard guard(lock);
        // Keyed by the item's address: a second controller for the same item would replace the
        // first and leave the count as it was.
        controllers.insert(item.get(), controller);
        return controller;
    }
    // Null for an item that no controller was made for, which is how a test sees that an item was
    // left alone.
    std::shared_ptr<FakeSwitch> controller(const PreUninstallStartupItemPtr &item)
    {
        std::lock_guard guard(lock);
        return controllers.value(item.get());
    }
    qsizetype controllerCount()
    {
        std::lock_guard guard(lock);
        return controllers.size();
    }
    QList<PreUninstallStartupItemPtr> items;
    QList<PreUninstallStartupItemPtr> silent;
    QList<PreUninstallStartupItemPtr> noController;

private:
    std::mutex lock;
    QHash<const PreUninstallStartupItem *, std::shared_ptr<FakeSwitch>> controllers;
};

std::shared_ptr<FakeStartupItem> agent(const QString &path)
{
    auto item = std::make_shared<FakeStartupItem>();
    item->deletePath = path;
    return item;
}

/// While it lives, what the process writes to its standard output goes to a file the test can
/// read as it goes (the disabler reports each wait there).
class StdoutFile
{
public:
    StdoutFile()
    {
        // Text still in the buffer belongs to the real output; without the flush it would end up
        // in the file.
        std::fflush(stdout);
        // A second descriptor for the real output, since dup2 closes the one at STDOUT_FILENO. The
        // destructor needs it to put the output back.
        m_saved = ::dup(STDOUT_FILENO);
        EXPECT_TRUE(m_file.open());
        ::dup2(m_file.handle(), STDOUT_FILENO);
    }
    ~StdoutFile()
    {
        // What was printed during the capture has to reach the file before the descriptor is
        // switched back, or it would go to the real output.
        std::fflush(stdout);
        ::dup2(m_saved, STDOUT_FILENO);
        ::close(m_saved);
    }
    // A copy would restore the output and close the saved descriptor a second time.
    StdoutFile(const StdoutFile &) = delete;
    StdoutFile &operator=(const StdoutFile &) = delete;

    [[nodiscard]] QByteArray text() const
    {
        // Opened anew by name: the redirected output shares its file offset with the handle of
        // m_file, so reading through that handle would move the place where the next output is
        // written. Output not yet flushed is not seen here.
        QFile file(m_file.fileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryFile m_file;
    int m_saved = -1;
};

class StartupPreUninstallDisablerTest : public EngineFixture
{
protected:
    void TearDown() override
    {
        // The source is set on the class, not on an object, so it would still be there for the
        // next test.
        StartupPreUninstallDisabler::setStartupItems(nullptr);
        m_clock->cancelAllTimers();
        EngineFixture::TearDown();
    }
    // Time on this clock passes only through advance(), so a wait of many seconds can run out
    // without the test sitting through it.
    const std::shared_ptr<platform::ManualClock> m_clock = std::make_shared<platform::ManualClock>();
};

TEST_F(StartupPreUninstallDisablerTest, ItemsMatchWhenTheirPathLiesInWhatIsRemoved)
{
    const QSet<QString> removed{"/Applications/Mail.app", "/Users/u/Library/LaunchAgents/com.x.plist"};
    struct Row
    {
        const char *name;
        std::shared_ptr<FakeStartupItem> item;
        bool matches;
    };
    // Builds the items that agent() cannot express, by changing a default item in place.
    const auto with = [](auto &&change) {
        auto item = std::make_shared<FakeStartupItem>();
        change(*item);
        return item;
    };
    // A shared prefix is not enough, the match has to end at a path separator: after
    // "/Applications/Mail.app" the third row goes on with a space and the fourth with an "s", so
    // neither lies in the bundle.
    const Row rows[] = {
        {"agent inside the bundle", agent("/Applications/Mail.app/Contents/Library/LoginItems/Helper.app"), true},
        {"the removed path itself", agent("/Users/u/Library/LaunchAgents/com.x.plist"), true},
        {"a name that only shares the prefix", agent("/Applications/Mail.app Helper.app"), false},
        {"a sibling with a longer name", agent("/Applications/Mail.apps/x"), false},
        {"elsewhere", agent("/Applications/Notes.app/Contents/MacOS/Notes"), false},
        {"disabled", with([](FakeStartupItem &i) { i.deletePath = "/Applications/Mail.app/x"; i.enabled = false; }), false},
        {"cannot be disabled", with([](FakeStartupItem &i) { i.deletePath = "/Applications/Mail.app/x"; i.disableable = false; }), false},
        {"executable path when nothing to delete", with([](FakeStartupItem &i) { i.executable = "/Applications/Mail.app/Contents/MacOS/agent"; }), true},
        {"display path last", with([](FakeStartupItem &i) { i.deletePath = ""; i.display = "/Applications/Mail.app"; }), true},
        {"no path at all", std::make_shared<FakeStartupItem>(), false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(StartupPreUninstallDisabler::matchingItems(removed, {row.item}).size(), row.matches ? 1 : 0);
    }
    // The root already ends in the separator, so it is a case of its own: a comparison with "//"
    // would find nothing below it.
    EXPECT_EQ(StartupPreUninstallDisabler::matchingItems({"/"}, {agent("/anything/at/all")}).size(), 1);
    EXPECT_TRUE(StartupPreUninstallDisabler::matchingItems({}, {agent("/Applications/Mail.app")}).isEmpty());
    // The same item listed twice has to come back once, or it would be switched off and waited for
    // twice.
    const auto twice = agent("/Applications/Mail.app/x");
    EXPECT_EQ(StartupPreUninstallDisabler::matchingItems(removed, {twice, twice}).size(), 1);
}

TEST_F(StartupPreUninstallDisablerTest, MatchedItemsAreSwitchedOffAndASilentOneEndsAtTheBound)
{
    auto source = std::make_shared<FakeStartupItems>();
    const auto quick = agent(home() + "/Applications/Mail.app/Contents/Library/LoginItems/A.app");
    const auto silent = agent(home() + "/Applications/Mail.app/Contents/Library/LoginItems/B.app");
    const auto none = agent(home() + "/Applications/Mail.app/Contents/Library/LoginItems/C.app");
    const auto other = agent(home() + "/Applications/Notes.app/Contents/Library/LoginItems/D.app");
    source->items = {quick, silent, none, other};
    source->silent = {silent};
    source->noController = {none};
    StartupPreUninstallDisabler::setStartupItems(source);

    MultiStepRemoverData data;
    data.unifiedRemoverItems = QList<UnifiedRemoveItemPtr>{std::make_shared<TestFileItem>(home() + "/Applications/Mail.app")};
    int completions = 0;
    bool onMain = false;
    // In an optional so that the capture can be ended before the last checks, whose messages
    // belong on the real output.
    std::optional<StdoutFile> output(std::in_place);
    StartupPreUninstallDisabler::disableStartupItems(data, [&] {
        ++completions;
        onMain = platform::isMainThread();
    }, m_clock);
    // The quick switch ends at once; the silent one and the item without a controller keep two
    // waits open, each bounded on the clock.
    ASSERT_TRUE(waitUntil([&] {
        // Two controllers, not three: the item without one adds none. The pointer is tested first
        // because the quick item's controller may not have been made yet.
        const auto c = source->controller(quick);
        return source->controllerCount() == 2 && c && c->requested == QList<bool>{false} && !c->isLoading();
    }));
    EXPECT_EQ(source->controller(silent)->requested, QList<bool>{false});
    EXPECT_FALSE(source->controller(other));
    // The clock moves only once the wait that the quick switch ended has returned: until then its
    // timer, about to be cancelled, would count as a bound that runs.
    ASSERT_TRUE(waitUntil([&] { return output->text().contains("Semaphore was signaled\n"); })) << output->text().toStdString();
    qint64 completedAt = -1;
    // Each poll either notes the completion or moves the clock one step. The output speaks of 30
    // seconds a wait, so steps of 1000 ms land on the bound exactly, 30 for each wait.
    const bool completed = waitUntil([&] {
        if (completions > 0) {
            if (completedAt < 0)
                completedAt = m_clock->monotonicNow();
            return true;
        }
        // With no timer pending the clock stands still, so the gap between the end of one wait and
        // the start of the next adds nothing to the measured time.
        if (m_clock->pendingTimerCount() > 0)
            m_clock->advance(1000);
        return false;
    });
    // Read before the reset, because the temporary file goes away with the object.
    const QByteArray text = output->text();
    output.reset();
    ASSERT_TRUE(completed) << text.toStdString();
    // Two bounds passed one after the other.
    EXPECT_EQ(completedAt, 2 * StartupPreUninstallDisabler::WaitBoundMs);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(onMain);
    // One signal from the quick switch; the two timeouts are the silent switch and the item
    // without a controller.
    EXPECT_EQ(text.count("Semaphore was signaled\n"), 1) << text.toStdString();
    EXPECT_EQ(text.count("Timed out after 30 seconds\n"), 2) << text.toStdString();
}

TEST_F(StartupPreUninstallDisablerTest, WithoutMatchesTheCompletionStillComesOnTheMainQueue)
{
    // Two ways to have no match: no source set at all, and a source that lists no items.
    for (const bool withSource : {false, true}) {
        if (withSource)
            StartupPreUninstallDisabler::setStartupItems(std::make_shared<FakeStartupItems>());
        MultiStepRemoverData data; // no items to remove
        int completions = 0;
        bool onMain = false;
        StartupPreUninstallDisabler::disableStartupItems(data, [&] {
            ++completions;
            onMain = platform::isMainThread();
        }, m_clock);
        EXPECT_EQ(completions, 0); // never before the call returned
        ASSERT_TRUE(waitUntil([&] { return completions > 0; }));
        EXPECT_TRUE(onMain);
        // No wait was opened, so no timer may be left behind.
        EXPECT_EQ(m_clock->pendingTimerCount(), 0);
    }
}

} // namespace
