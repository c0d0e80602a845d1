/*
 * Checks how the Sparkle performer answers an updater's questions and turns its notices into
 * update events. The performer gets a factory which builds a fake updater around the driver and
 * delegate it is handed; once asked to check, the fake plays a test's script on a thread of its
 * own. Events come back through a callback and are gathered under a lock. Scripts refer to the
 * fixture or to a test's local variables, so their thread has to be joined before those go away.
 * Questions that need no running update are put to the listener directly.
 */
#include "engine/updates-performers/SparkleUpdatePerformer.h"

#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-core/tests/UpdatesTestSupport.h"
#include "platform/PropertyList.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace purgo;
using purgo::test::processEventsFor;
using purgo::test::waitUntil;
using Kind = UpdaterError::Kind;

namespace {

using Script = std::function<void(AppcastUserDriver &driver, AppcastUpdaterDelegate &delegate)>;

/// An updater that replays a script of notices on a thread of its own when asked to check.
class FakeUpdater final : public AppcastUpdater
{
public:
    FakeUpdater(std::shared_ptr<AppcastUserDriver> driver, std::shared_ptr<AppcastUpdaterDelegate> delegate, Script script,
                std::optional<platform::Error> startError)
        : m_driver(std::move(driver)), m_delegate(std::move(delegate)), m_script(std::move(script)), m_startError(std::move(startError))
    {
    }
    ~FakeUpdater() override
    {
        // The thread exists only after a check and may have been joined already. Joining one that
        // is not joinable throws, and destroying one that still is ends the program.
        if (m_thread.joinable())
            m_thread.join();
    }
    void setUserAgent(const QString &agent) override
    {
        std::lock_guard guard(lock);
        userAgent = agent;
    }
    platform::Result<void> start() override
    {
        // A start error, when given, is the whole result; the performer is then expected not to
        // ask for a check.
        if (m_startError)
            return *m_startError;
        return {};
    }
    void checkForUpdates() override
    {
        checked = true;
        // The notices come from a thread other than the test's, so a script can block while the
        // test goes on, as the stop test needs.
        m_thread = std::thread([this] {
            // Many tests pass no script, and calling an empty std::function would throw.
            if (m_script)
                m_script(*m_driver, *m_delegate);
        });
    }
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    // Public, because a test has to hold it while it reads the user agent.
    std::mutex lock;
    QString userAgent;
    // Lets a test on another thread see that the check was asked for.
    std::atomic_bool checked{false};

private:
    std::shared_ptr<AppcastUserDriver> m_driver;
    std::shared_ptr<AppcastUpdaterDelegate> m_delegate;
    Script m_script;
    std::optional<platform::Error> m_startError;
    std::thread m_thread;
};

// Keeps the updater built last, so a test can join its script, and collects the events of the
// performer being run.
class SparklePerformerTest : public purgo::test::UpdatesFixture
{
protected:
    void SetUp() override
    {
        UpdatesFixture::SetUp();
        // The accent and the line break in the name are there for the user agent test, which
        // expects both to be changed.
        m_app = makeBundle(QStringLiteral("Demo.app"), {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.demo")},
                                                        {QStringLiteral("CFBundleName"), QStringLiteral("Démo\n")},
                                                        {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0")},
                                                        {QStringLiteral("CFBundleVersion"), QStringLiteral("1.0")}});
    }
    void TearDown() override
    {
        // A script may still be writing to the bundle or sending notices, so it has to end before
        // the base class cleans up.
        if (m_updater)
            m_updater->join();
        // Lets events that are already queued arrive while the fixture they write to still exists.
        processEventsFor(20);
        UpdatesFixture::TearDown();
    }

    // Builds a performer for an offer of 2.0. By default it has no resolver, a start that succeeds
    // and 1.0 as the current version; a test replaces just the part it is about.
    std::shared_ptr<SparkleUpdatePerformer> makePerformer(Script script, SparkleSUFeedURLResolverPtr resolver = nullptr,
                                                          std::optional<platform::Error> startError = std::nullopt,
                                                          QString currentVersion = QStringLiteral("1.0"))
    {
        auto item = ApplicationUpdate::make({.path = m_app, .bundleID = QStringLiteral("com.example.demo"), .type = UpdaterItemType::sparkle,
                                             .currentVersion = currentVersion, .currentBuild = QStringLiteral("1.0"),
                                             .updateVersion = QStringLiteral("2.0"), .updateBuild = QStringLiteral("2.0"),
                                             .sparklerSUFeedURLResolver = std::move(resolver), .canBeUpdated = true});
        // No updater is built here: the factory runs when the performer calls it, so m_updater may
        // still be null after this returns, and the waits in the tests check for that.
        return SparkleUpdatePerformer::make(item, nullptr,
                                            [this, script, startError](const platform::BundlePtr &host, const platform::BundlePtr &app,
                                                                       std::shared_ptr<AppcastUserDriver> driver,
                                                                       std::shared_ptr<AppcastUpdaterDelegate> delegate) {
                                                // The application updates itself, so the bundle to
                                                // replace and the bundle to relaunch are the same.
                                                EXPECT_EQ(host, app);
                                                m_updater = std::make_shared<FakeUpdater>(driver, delegate, script, startError);
                                                return m_updater;
                                            });
    }
    void run(const std::shared_ptr<SparkleUpdatePerformer> &performer)
    {
        performer->update([this](const UpdatePerformerEvent &event) {
            std::lock_guard guard(m_lock);
            m_events.push_back(event);
        });
    }
    std::vector<UpdatePerformerEvent> events()
    {
        std::lock_guard guard(m_lock);
        return m_events;
    }
    std::vector<UpdatePerformerEvent> finals()
    {
        std::vector<UpdatePerformerEvent> out;
        // Both kinds of ending are kept in order, so a test sees at once when an update ends twice
        // or ends differently than expected.
        for (const auto &e : events())
            if (e.kind == UpdatePerformerEvent::Kind::failed || e.kind == UpdatePerformerEvent::Kind::successfullyUpdated)
                out.push_back(e);
        return out;
    }
    std::vector<double> progressSent()
    {
        std::vector<double> out;
        for (const auto &e : events())
            if (e.kind == UpdatePerformerEvent::Kind::progress)
                out.push_back(e.progress);
        return out;
    }
    /// Runs to the end of the script; the final events.
    std::vector<UpdatePerformerEvent> runScript(const std::shared_ptr<SparkleUpdatePerformer> &performer)
    {
        // Waits for the check, then for the script's last notice, then for the events that follow
        // from it. It suits only performers whose start succeeds, since otherwise the check never
        // comes.
        run(performer);
        EXPECT_TRUE(waitUntil([&] { return m_updater && m_updater->checked; }));
        if (m_updater)
            m_updater->join();
        processEventsFor(50);
        return finals();
    }

    QString m_app;
    std::shared_ptr<FakeUpdater> m_updater;
    std::mutex m_lock;
    std::vector<UpdatePerformerEvent> m_events;
};

// The resolver has a validator but no comparator, so the choice among the accepted items rests on
// the performer's default order of versions.
std::shared_ptr<SUFeedURLResolver> resolverAccepting(std::function<bool(const QVariantMap &)> validator)
{
    auto resolver = std::make_shared<SUFeedURLResolver>(QUrl(QStringLiteral("https://feeds.example.com/demo.xml?x=1")));
    resolver->setPropertyDictValidator(std::move(validator));
    return resolver;
}

// The tag travels in the item's properties and tells a test which of several items was chosen. The
// display text differs from the version, "2.0 display" against "2.0", so a result shows which of
// the two was used.
AppcastItem item(const QString &version, const QString &tag = {})
{
    return AppcastItem{version, version + QStringLiteral(" display"), {{QStringLiteral("tag"), tag}}, false};
}

// Puts each question straight to the listener, first without a resolver, then with one that has a
// comparator, then with ones that have a validator.
TEST_F(SparklePerformerTest, TheListenerAnswersEveryQuestion)
{
    auto plain = makePerformer({});
    const auto listener = plain->sparkleListener();

    bool automatic = false, profile = false;
    // The answers are read right after each call, so the listener has to reply before it returns.
    listener->showUpdatePermissionRequest([&](bool a, bool p) { automatic = a, profile = p; });
    EXPECT_TRUE(automatic);
    EXPECT_TRUE(profile);
    // Starting at -1 tells a question that was never answered from one answered with 0.
    int found = -1, ready = -1;
    listener->showUpdateFound(item(QStringLiteral("2.0")), 0, [&](int c) { found = c; });
    listener->showReadyToInstallAndRelaunch([&](int c) { ready = c; });
    EXPECT_EQ(found, 1);
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(listener->allowedChannels(), (QSet<QString>{QStringLiteral("stable"), QStringLiteral("release")}));

    // Without a resolver the updater keeps its own feed, comparison and choice.
    EXPECT_FALSE(listener->feedURLString());
    EXPECT_FALSE(listener->versionComparator());
    // Versions are compared number by number: 10 is greater than 9, although as text "1.10" would
    // sort before "1.9".
    EXPECT_EQ(listener->compareVersion(QStringLiteral("1.10"), QStringLiteral("1.9")), 1);
    EXPECT_EQ(listener->compareVersion(QStringLiteral("1.9"), QStringLiteral("1.10")), -1);
    // No value means that the performer makes no choice and leaves it to the updater, which is not
    // the same as answering with an empty item.
    EXPECT_FALSE(listener->bestValidUpdate({item(QStringLiteral("1.9"))}));

    // A resolver's comparator is used as it is, the texts in the updater's order.
    auto reversed = std::make_shared<SUFeedURLResolver>(QUrl(QStringLiteral("https://feeds.example.com/demo.xml?x=1")),
                                                        [](const QString &a, const QString &b) { return a < b ? 1 : (a == b ? 0 : -1); });
    auto withComparator = makePerformer({}, reversed);
    const auto resolved = withComparator->sparkleListener();
    EXPECT_EQ(resolved->feedURLString(), QStringLiteral("https://feeds.example.com/demo.xml?x=1"));
    ASSERT_TRUE(resolved->versionComparator());
    // The usual order would give -1 here, and so would this comparator if its arguments were
    // swapped, so 1 proves both that it is used and that the order is kept.
    EXPECT_EQ(resolved->versionComparator()(QStringLiteral("a"), QStringLiteral("b")), 1);
    EXPECT_FALSE(resolved->bestValidUpdate({item(QStringLiteral("1.9"))})) << "no validator: the updater chooses";

    struct Row
    {
        const char *name;
        QList<AppcastItem> items;
        std::function<bool(const QVariantMap &)> validator;
        std::optional<QString> expected; // the chosen item's tag; nothing: the empty item
    };
    const auto all = [](const QVariantMap &) { return true; };
    // The validator filters before versions are compared: in "one kept" 1.0 wins because 3.0 was
    // rejected. "2.0" and "2.0.0" count as equal, and then the earlier item stays.
    const Row rows[] = {
        {"1.9, 1.10, 1.2", {item(QStringLiteral("1.9"), "a"), item(QStringLiteral("1.10"), "b"), item(QStringLiteral("1.2"), "c")}, all, "b"},
        {"equal versions: the first", {item(QStringLiteral("2.0"), "a"), item(QStringLiteral("2.0.0"), "b")}, all, "a"},
        {"one kept", {item(QStringLiteral("3.0"), "x"), item(QStringLiteral("1.0"), "keep")},
         [](const QVariantMap &d) { return d.value(QStringLiteral("tag")) == QStringLiteral("keep"); }, "keep"},
        {"all rejected", {item(QStringLiteral("3.0")), item(QStringLiteral("4.0"))}, [](const QVariantMap &) { return false; }, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto performer = makePerformer({}, resolverAccepting(row.validator));
        const std::optional<AppcastItem> best = performer->sparkleListener()->bestValidUpdate(row.items);
        // With a validator there has to be an answer, even if it rejects everything; the empty
        // item then says that nothing is acceptable.
        ASSERT_TRUE(best);
        if (row.expected) {
            EXPECT_FALSE(best->isEmpty);
            EXPECT_EQ(best->propertiesDictionary.value(QStringLiteral("tag")).toString(), *row.expected);
        } else {
            EXPECT_TRUE(best->isEmpty);
        }
    }
}

// Plays one series of notices per row and expects exactly one final event, whatever else the
// updater reports.
TEST_F(SparklePerformerTest, NoticesBecomeEvents)
{
    // The same error goes into the notices and into the expected events, so a row passes only if
    // it is handed on unchanged.
    const platform::Error error(QStringLiteral("Appcast"), 4, QStringLiteral("nothing"));
    struct Row
    {
        const char *name;
        Script script;
        std::optional<platform::Error> startError;
        UpdatePerformerEvent expected;
    };
    const Row rows[] = {
        {"installed", [this](AppcastUserDriver &d, AppcastUpdaterDelegate &) {
             d.showUpdateFound(item(QStringLiteral("2.0")), 0, [](int) {});
             // The new release in place, stating the version offered.
             const QString info = m_app + QStringLiteral("/Contents/Info.plist");
             // Only the two version values are replaced and the other keys are written back as
             // read, so the bundle keeps its identifier and name.
             const auto read = platform::PropertyList::readFile(info);
             QVariantMap values = read.ok() ? read.value().toMap() : QVariantMap();
             values.insert(QStringLiteral("CFBundleShortVersionString"), QStringLiteral("2.0"));
             values.insert(QStringLiteral("CFBundleVersion"), QStringLiteral("2.0"));
             (void)platform::PropertyList::writeFile(info, values, platform::PropertyList::Format::Xml);
             // The acknowledgement handed over here fails the test when called, which pins down
             // that the performer leaves it alone.
             d.showUpdateInstalledAndRelaunched(false, [] { ADD_FAILURE() << "acknowledgements are not called"; });
         }, std::nullopt, UpdatePerformerEvent::successfullyUpdated(QStringLiteral("2.0 display"))},
        {"not found", [&](AppcastUserDriver &d, AppcastUpdaterDelegate &) { d.showUpdateNotFound(error, [] { ADD_FAILURE(); }); },
         std::nullopt, UpdatePerformerEvent::failed(UpdaterError(Kind::updateNotFound, error))},
        {"updater error", [&](AppcastUserDriver &d, AppcastUpdaterDelegate &) { d.showUpdaterError(error, [] { ADD_FAILURE(); }); },
         std::nullopt, UpdatePerformerEvent::failed(UpdaterError(Kind::updateError, error))},
        {"dismissed", [](AppcastUserDriver &d, AppcastUpdaterDelegate &) { d.dismissUpdateInstallation(); }, std::nullopt,
         UpdatePerformerEvent::failed(UpdaterError(Kind::cancelled))},
        {"start fails", {}, error, UpdatePerformerEvent::failed(UpdaterError(Kind::updateError, error))},
        {"a late second final", [&](AppcastUserDriver &d, AppcastUpdaterDelegate &) {
             // The first ending counts: the error is reported, and the notice of an installation
             // that follows adds no event.
             d.showUpdaterError(error, {});
             d.showUpdateInstalledAndRelaunched(false, {});
         }, std::nullopt, UpdatePerformerEvent::failed(UpdaterError(Kind::updateError, error))},
    };
    // Each row starts from the application as it was before any installation.
    const QByteArray before = test::readFile(m_app + QStringLiteral("/Contents/Info.plist"));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        test::writeFile(m_app + QStringLiteral("/Contents/Info.plist"), before);
        {
            // Otherwise the previous row's ending would satisfy the wait below at once.
            std::lock_guard guard(m_lock);
            m_events.clear();
        }
        auto performer = makePerformer(row.script, nullptr, row.startError);
        run(performer);
        ASSERT_TRUE(waitUntil([&] { return !finals().empty(); }));
        // Joining also works in the row whose start fails: the updater exists there but never
        // started a thread.
        if (m_updater)
            m_updater->join();
        // Leaves time for a second ending to arrive, so that comparing the whole list can catch
        // it.
        processEventsFor(30);
        EXPECT_EQ(finals(), (std::vector{row.expected}));
        EXPECT_EQ(m_updater->checked.load(), !row.startError) << "a failed start checks nothing";
    }
}

// The download fills the first half of the scale and the extraction the second, and each is added
// to what the other has reached.
TEST_F(SparklePerformerTest, ProgressIsHalfDownloadHalfExtraction)
{
    auto performer = makePerformer([](AppcastUserDriver &d, AppcastUpdaterDelegate &) {
        d.showUserInitiatedUpdateCheck([] {});
        d.showDownloadInitiated([] {});
        // With an expected length of 0 no share of the download can be worked out, so the 100
        // bytes count for nothing. The extraction still adds its half: 0.5 gives 0.25 and 1.0
        // gives 0.5. The check and the start of the extraction send no value, which makes five
        // values from seven notices.
        d.showDownloadDidReceiveExpectedContentLength(0);
        d.showDownloadDidReceiveData(100);
        d.showDownloadDidStartExtractingUpdate();
        d.showExtractionReceivedProgress(0.5);
        d.showExtractionReceivedProgress(1.0);
    });
    runScript(performer);
    EXPECT_TRUE(waitUntil([&] { return progressSent().size() >= 5; })); // delivered on the performer's queue
    EXPECT_EQ(progressSent(), (std::vector{0.0, 0.0, 0.0, 0.25, 0.5})) << "a length of 0 leaves the download half at 0";

    {
        // The second performer's values are compared as a whole list, so the first one's must be
        // gone.
        std::lock_guard guard(m_lock);
        m_events.clear();
    }
    auto measured = makePerformer([](AppcastUserDriver &d, AppcastUpdaterDelegate &) {
        d.showDownloadInitiated([] {});
        d.showDownloadDidReceiveExpectedContentLength(400);
        // 100 of 400 bytes is a quarter of the download's half, so 0.125. The next 300 bytes are
        // added to them and complete that half at 0.5, and the finished extraction brings the
        // total to 1.0.
        d.showDownloadDidReceiveData(100);
        d.showDownloadDidReceiveData(300);
        d.showExtractionReceivedProgress(1.0);
    });
    runScript(measured);
    EXPECT_TRUE(waitUntil([&] { return progressSent().size() >= 5; }));
    EXPECT_EQ(progressSent(), (std::vector{0.0, 0.0, 0.125, 0.5, 1.0}));
}

// Holds the script in the middle of a download while the test stops the performer twice, then lets
// it send late notices that must lead to no event.
TEST_F(SparklePerformerTest, StopDuringTheDownloadCancelsItOnce)
{
    std::mutex lock;
    std::condition_variable changed;
    bool stopped = false;
    std::atomic<int> cancels{0};
    auto performer = makePerformer([&](AppcastUserDriver &d, AppcastUpdaterDelegate &) {
        d.showDownloadInitiated([&] { ++cancels; });
        d.showDownloadDidReceiveExpectedContentLength(100);
        std::unique_lock guard(lock);
        // The wait gives up the lock while it sleeps. Checking the flag covers a stop that is
        // signalled before the script gets here, and a wake-up without a signal.
        changed.wait(guard, [&] { return stopped; });
        // Released first, so that no lock of the test is held while the performer handles the late
        // notices.
        guard.unlock();
        d.showDownloadDidReceiveData(100);
        d.showUpdateInstalledAndRelaunched(false, {});
        d.showDownloadInitiated([&] { cancels += 10; }); // a download after the stop is cancelled at once
    });
    run(performer);
    // Two values mean that the start of the download and its length have both been handled, so the
    // cancel action is known to the performer before the stop.
    ASSERT_TRUE(waitUntil([&] { return progressSent().size() == 2; }));
    performer->stop();
    performer->stop();
    {
        std::lock_guard guard(lock);
        stopped = true;
    }
    changed.notify_all();
    // The script uses the lock, the condition and the counter above by reference, so it has to end
    // before they do.
    m_updater->join();
    processEventsFor(50);
    EXPECT_EQ(finals(), (std::vector{UpdatePerformerEvent::failed(UpdaterError(Kind::cancelled))}));
    // The first download's action adds 1 at each of the two stops and the late one adds 10, which
    // makes 12. The different weights show which action ran and how often.
    EXPECT_EQ(cancels.load(), 12) << "the download's cancel action at each stop, and the late download's at once";
    EXPECT_EQ(progressSent().size(), 2u) << "nothing after the stop";
}

TEST_F(SparklePerformerTest, UserAgentFromNameVersionAndFramework)
{
    // An empty current version makes the performer write "?" in its place.
    auto performer = makePerformer({}, nullptr, std::nullopt, QString());
    run(performer);
    ASSERT_TRUE(waitUntil([&] { return m_updater && m_updater->checked; }));
    // The agent is set through the updater's own lock, so the test reads it under the same one.
    std::lock_guard guard(m_updater->lock);
    EXPECT_EQ(m_updater->userAgent, QStringLiteral("Demo?/? Sparkle/2.2.2")) << "accents dropped, a control character as ?";
}

// A factory that returns null must lead to a failed update with the kind updateError, not to a
// crash or an endless wait. No fake updater exists here, so m_updater stays null and the test
// waits for the final event alone.
TEST_F(SparklePerformerTest, NoUpdaterFailsTheUpdate)
{
    auto item = ApplicationUpdate::make({.path = m_app, .bundleID = QStringLiteral("com.example.demo"), .type = UpdaterItemType::sparkle,
                                         .currentVersion = QStringLiteral("1.0"), .updateVersion = QStringLiteral("2.0")});
    auto performer = SparkleUpdatePerformer::make(item, nullptr, [](auto &&...) { return AppcastUpdaterPtr(); });
    run(performer);
    ASSERT_TRUE(waitUntil([&] { return !finals().empty(); }));
    ASSERT_TRUE(finals()[0].error);
    EXPECT_EQ(finals()[0].error->kind(), Kind::updateError);
}

} // namespace
