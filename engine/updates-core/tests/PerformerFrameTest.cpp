/*
 * Runs update performers against application bundles on disk and checks what the shared frame
 * around them does: the checks before the work starts, the delivery and logging of events, the
 * comparison with the installed version afterwards, and the choice of a performer by source. A
 * fake performer runs work supplied by the test, which reports events; the frame logs them and
 * passes them to the completion on a queue of its own, where a recorder collects them. Because
 * delivery is asynchronous, tests wait for a number of events before they compare. Makers
 * registered with the factory outlast a test and are cleared after each one.
 */
#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-core/BundleUpdateProbes.h"
#include "engine/updates-core/SUFeedURLReplacer.h"
#include "engine/updates-core/UpdateAppDisplayItem.h"
#include "engine/updates-core/UpdatePerformer.h"
#include "engine/updates-core/UpdaterAppVersionReader.h"

#include "engine/updates-core/tests/UpdatesTestSupport.h"

#include "foundation/preferences/WrongRemoteVersionChecker.h"
#include "tools/demo-root/DemoTree.h"

#include "platform/Dispatch.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QThread>

#include <mutex>
#include <thread>
#include <vector>

namespace purgo {
namespace {

/// The update log of a run, in memory.
class RecordingLogger final : public UpdateProcessLogger
{
public:
    void logProcessStatus(const UpdateLogStatus &status, const UpdaterItemPtr &item) override
    {
        // Both lists grow under one lock, so entry n of the statuses belongs to entry n of the
        // items. The accessors return copies, which a test can read while further entries arrive.
        std::lock_guard guard(m_lock);
        m_statuses.push_back(status);
        m_items.push_back(item);
    }
    std::vector<UpdateLogStatus> statuses()
    {
        std::lock_guard guard(m_lock);
        return m_statuses;
    }
    std::vector<UpdaterItemPtr> items()
    {
        std::lock_guard guard(m_lock);
        return m_items;
    }

private:
    std::mutex m_lock;
    std::vector<UpdateLogStatus> m_statuses;
    std::vector<UpdaterItemPtr> m_items;
};

/// Collects a performer's events with the thread they arrived on.
class EventRecorder
{
public:
    UpdatePerformer::Completion completion()
    {
        // The closure refers to the recorder itself, so the recorder has to outlive the last
        // delivery. Tests that expect events therefore wait for them before the recorder goes out
        // of scope.
        return [this](const UpdatePerformerEvent &event) {
            std::lock_guard guard(m_lock);
            m_events.push_back(event);
            m_threads.push_back(QThread::currentThread());
        };
    }
    std::vector<UpdatePerformerEvent> events()
    {
        std::lock_guard guard(m_lock);
        return m_events;
    }
    std::vector<QThread *> threads()
    {
        std::lock_guard guard(m_lock);
        return m_threads;
    }
    // Returns once at least this many events have arrived; more may still follow. A test that
    // wants an exact number has to compare the size afterwards.
    [[nodiscard]] bool waitFor(size_t count)
    {
        return test::waitUntil([&] { return events().size() >= count; });
    }

private:
    std::mutex m_lock;
    std::vector<UpdatePerformerEvent> m_events;
    std::vector<QThread *> m_threads;
};

/// A performer whose work is given by the test.
class FakePerformer final : public BaseUpdatePerformer
{
public:
    using Work = std::function<void(FakePerformer &self, const platform::BundlePtr &bundle)>;
    // Without work the performer starts and reports nothing, which is enough where only the
    // frame's own checks are tested.
    FakePerformer(UpdaterItemPtr item, std::shared_ptr<UpdateProcessLogger> logger, Work work = {})
        : BaseUpdatePerformer(std::move(item), std::move(logger))
        , m_work(std::move(work))
    {
    }
    // These fields are written by start without a lock. The tests read them after update has
    // returned, on the same thread that called it.
    int starts = 0;
    QThread *startThread = nullptr;
    platform::BundlePtr startedWith;

protected:
    void start(const platform::BundlePtr &bundle) override
    {
        ++starts;
        startThread = QThread::currentThread();
        startedWith = bundle;
        // The work runs inside the call to update. A work function that uses a thread of its own
        // joins it before returning, so its reference to the performer stays valid.
        if (m_work)
            m_work(*this, bundle);
    }

private:
    Work m_work;
};

class PerformerFrameTest : public test::UpdatesFixture
{
protected:
    void TearDown() override
    {
        // The factory's makers are shared by the whole process. An empty maker removes the
        // registration, so a closure that refers to a finished test's local variables cannot be
        // called by a later one.
        for (const UpdatePerformerKind kind :
             {UpdatePerformerKind::appStore, UpdatePerformerKind::sparkle, UpdatePerformerKind::custom, UpdatePerformerKind::homebrew})
            UpdatePerformerFactory::registerMaker(kind, {});
        UpdatesFixture::TearDown();
    }

    // Builds an offer for a fixed identifier with 1.0 (100) as the current version. The path is
    // free to name a bundle that is missing or states something else, since the frame's checks go
    // by what is on disk.
    std::shared_ptr<ApplicationUpdate> update(const QString &path, const QString &version, const std::optional<QString> &build)
    {
        ApplicationUpdateValues v;
        v.path = path;
        v.bundleID = QStringLiteral("com.example.tool");
        v.type = UpdaterItemType::custom;
        v.currentVersion = QStringLiteral("1.0");
        v.currentBuild = QStringLiteral("100");
        v.updateVersion = version;
        v.updateBuild = build;
        v.canBeUpdated = true;
        auto item = ApplicationUpdate::make(v);
        item->setName(QStringLiteral("Tool"));
        return item;
    }

    std::shared_ptr<RecordingLogger> m_logger = std::make_shared<RecordingLogger>();
};

TEST_F(PerformerFrameTest, ChecksBeforeTheWorkStarts)
{
    const QString app = makeApp(QStringLiteral("Tool.app"), QStringLiteral("com.example.tool"), QStringLiteral("1.0"), QStringLiteral("100"));
    const QString noVersion = makeBundle(QStringLiteral("NoVersion.app"), {{"CFBundleIdentifier", "com.example.tool"}});
    const UpdatePerformerEvent gone = UpdatePerformerEvent::failed(UpdaterError(UpdaterError::Kind::applicationNoLongerExist));
    struct Row
    {
        const char *what;
        QString path;
        const char *version;
        std::optional<QString> build;
        std::optional<UpdatePerformerEvent> event; // nothing: the work starts
        std::optional<UpdateLogStatus> logged;
    };
    // An offered build decides alone: 2.0 with build 100 counts as installed on top of 1.0 (100),
    // although the versions differ. Without a build the versions are compared. An empty build
    // still counts as a build here, and since it differs from "100" the work starts even though
    // version 1.0 matches. An application whose version cannot be read is treated as gone.
    const Row rows[] = {
        {"the application was deleted", m_root + "/Applications/Gone.app", "2.0", QStringLiteral("200"), gone,
         UpdateLogStatus::failed(UpdaterError(UpdaterError::Kind::applicationNoLongerExist))},
        {"a file, not a bundle", m_root + "/System/Library/CoreServices/SystemVersion.plist", "2.0", std::nullopt, gone,
         UpdateLogStatus::failed(UpdaterError(UpdaterError::Kind::applicationNoLongerExist))},
        {"no readable version", noVersion, "2.0", std::nullopt, gone,
         UpdateLogStatus::failed(UpdaterError(UpdaterError::Kind::applicationNoLongerExist))},
        {"the offered build is installed", app, "2.0", QStringLiteral("100"), UpdatePerformerEvent::successfullyUpdated("2.0"),
         UpdateLogStatus::updated("2.0")},
        {"the offered version is installed", app, "1.0", std::nullopt, UpdatePerformerEvent::successfullyUpdated("1.0"),
         UpdateLogStatus::updated("1.0")},
        {"an empty offered build is compared too", app, "1.0", QStringLiteral(""), std::nullopt, std::nullopt},
        {"a newer build", app, "1.0", QStringLiteral("101"), std::nullopt, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        auto logger = std::make_shared<RecordingLogger>();
        const auto item = update(row.path, QString::fromLatin1(row.version), row.build);
        auto performer = std::make_shared<FakePerformer>(item, logger);
        EventRecorder recorder;
        performer->update(recorder.completion());
        if (row.event) {
            ASSERT_TRUE(recorder.waitFor(1));
            // A short extra turn gives a surplus event the time to arrive, so the comparison below
            // would notice it.
            test::processEventsFor(10);
            EXPECT_EQ(recorder.events(), std::vector<UpdatePerformerEvent>{*row.event});
            // An outcome settled by the checks must not reach the work at all, yet it is still
            // logged once, with the same item.
            EXPECT_EQ(performer->starts, 0);
            ASSERT_EQ(logger->statuses().size(), 1u);
            EXPECT_EQ(logger->statuses().front(), *row.logged);
            EXPECT_EQ(logger->items().front(), item);
        } else {
            EXPECT_EQ(performer->starts, 1);
            EXPECT_EQ(performer->startThread, QThread::currentThread()) << "the work starts on the calling thread";
            ASSERT_TRUE(performer->startedWith);
            EXPECT_EQ(performer->startedWith->bundlePath(), row.path);
            // The work and the performer share one bundle object, not two readings of the same
            // path.
            EXPECT_EQ(performer->bundle(), performer->startedWith);
            test::processEventsFor(10);
            EXPECT_TRUE(recorder.events().empty());
        }
    }
}

TEST_F(PerformerFrameTest, EventsAreLoggedAndDeliveredInOrderOnThePerformersQueue)
{
    const QString app = makeApp(QStringLiteral("Tool.app"), QStringLiteral("com.example.tool"), QStringLiteral("1.0"), QStringLiteral("100"));
    // The started event, fifty steps of progress and this failure make the 52 events awaited
    // below.
    const UpdaterError failure(UpdaterError::Kind::CIUnarhiveError, std::nullopt);
    auto performer = std::make_shared<FakePerformer>(update(app, "2.0", QStringLiteral("200")), m_logger,
                                                     [&](FakePerformer &self, const platform::BundlePtr &) {
                                                         // Reporting from a separate thread shows that events
                                                         // change threads on the way: they are reported here
                                                         // and delivered on the performer's queue. The join
                                                         // means all of them have been reported when update
                                                         // returns, though not necessarily delivered.
                                                         std::thread([&self, failure] {
                                                             self.report(UpdatePerformerEvent::started());
                                                             for (int i = 1; i <= 50; ++i)
                                                                 self.report(UpdatePerformerEvent::progressed(i / 50.0));
                                                             self.report(UpdatePerformerEvent::failed(failure));
                                                         }).join();
                                                     });
    EventRecorder first;
    EventRecorder second;
    performer->update(first.completion());
    ASSERT_TRUE(first.waitFor(52));
    const std::vector<UpdatePerformerEvent> events = first.events();
    ASSERT_EQ(events.size(), 52u);
    EXPECT_EQ(events.front(), UpdatePerformerEvent::started());
    // Both sides compute i / 50.0 in the same way, so the floating point values can be compared
    // exactly. Any event that overtook another would break the sequence.
    for (int i = 1; i <= 50; ++i)
        EXPECT_EQ(events.at(size_t(i)), UpdatePerformerEvent::progressed(i / 50.0));
    EXPECT_EQ(events.back(), UpdatePerformerEvent::failed(failure));
    for (QThread *thread : first.threads())
        EXPECT_NE(thread, QThread::currentThread());
    EXPECT_EQ(m_logger->statuses(), (std::vector<UpdateLogStatus>{UpdateLogStatus::started(), UpdateLogStatus::failed(failure)}))
        << "progress is not logged";

    // A second start replaces the completion.
    performer->update(second.completion());
    ASSERT_TRUE(second.waitFor(52));
    // The second run reports another 52 events. Had the first completion stayed attached, its
    // recorder would now hold more than 52.
    test::processEventsFor(10);
    EXPECT_EQ(first.events().size(), 52u);
}

TEST_F(PerformerFrameTest, EventsReportedJustBeforeThePerformerGoesStillArrive)
{
    const QString app = makeApp(QStringLiteral("Tool.app"), QStringLiteral("com.example.tool"), QStringLiteral("1.0"), QStringLiteral("100"));
    EventRecorder recorder;
    {
        // The test's only reference to the performer ends with this block, possibly before the
        // queue has delivered anything. The recorder is declared outside because its completion
        // may still be called afterwards.
        auto performer = std::make_shared<FakePerformer>(update(app, "2.0", std::nullopt), m_logger,
                                                         [app](FakePerformer &self, const platform::BundlePtr &) {
                                                             self.report(UpdatePerformerEvent::started());
                                                             // A reported success is compared with the
                                                             // application on disk. The bundle still states 1.0,
                                                             // so without writing 2.0 first the frame would turn
                                                             // the success into a failure.
                                                             QVariantMap info = platform::Bundle(app).infoDictionary();
                                                             info.insert("CFBundleShortVersionString", "2.0");
                                                             (void)platform::PropertyList::writeFile(app + "/Contents/Info.plist", info,
                                                                                                     platform::PropertyList::Format::Xml);
                                                             self.report(UpdatePerformerEvent::successfullyUpdated("2.0"));
                                                         });
        performer->update(recorder.completion());
    }
    ASSERT_TRUE(recorder.waitFor(2));
    EXPECT_EQ(m_logger->statuses(), (std::vector<UpdateLogStatus>{UpdateLogStatus::started(), UpdateLogStatus::updated("2.0")}));
}

TEST_F(PerformerFrameTest, PostInstallCheckRecordsAVersionThatWasNotDelivered)
{
    struct Row
    {
        const char *what;
        const char *offeredVersion;
        std::optional<QString> offeredBuild;
        const char *installedVersion;
        const char *installedBuild;
        const char *line; // nullptr: the check does not fire
    };
    // An offered build that is not empty is compared alone: 200 against 150 is wrong, while 1.0
    // (200) passes for an offer of 2.0 (200). Builds compare as numbers, so "0200" equals "200".
    // With no build or an empty one the versions decide, and the message then leaves the installed
    // build out as well, as with 1.9.9, whose build is 199.
    const Row rows[] = {
        {"a lower build", "2.0", QStringLiteral("200"), "2.0", "150",
         "Updater: Wrong remote version detected post-install for Tool [com.example.tool]. Declared update: 2.0 (200). "
         "Installed: 2.0 (150). Recording to suppress 2.0."},
        {"a lower version without a build", "2.0", std::nullopt, "1.9.9", "199",
         "Updater: Wrong remote version detected post-install for Tool [com.example.tool]. Declared update: 2.0. "
         "Installed: 1.9.9. Recording to suppress 2.0."},
        {"an empty build compares versions", "2.0", QStringLiteral(""), "1.5", "",
         "Updater: Wrong remote version detected post-install for Tool [com.example.tool]. Declared update: 2.0. "
         "Installed: 1.5. Recording to suppress 2.0."},
        {"the offered build", "2.0", QStringLiteral("200"), "1.0", "200", nullptr},
        {"a higher build", "2.0", QStringLiteral("200"), "2.0", "201", nullptr},
        {"the offered version", "2.0", std::nullopt, "2.0", "1", nullptr},
        {"a build that reads as the same number", "2.0", QStringLiteral("0200"), "2.0", "200", nullptr},
    };
    auto defaults = platform::UserDefaults::standard();
    const QString key = WrongRemoteVersionChecker::keyForBundleIdentifier(QStringLiteral("com.example.tool"));
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // All rows share one bundle identifier and so one key. A record left by an earlier row
        // would make the rows that expect none fail.
        defaults->remove(key);
        // Each row gets a bundle at a path of its own, so nothing read for an earlier row can
        // answer for this one.
        const QString app = makeApp(QStringLiteral("Installed%1.app").arg(++n), QStringLiteral("com.example.tool"),
                                    QString::fromLatin1(row.installedVersion), QString::fromLatin1(row.installedBuild));
        auto item = update(app, QString::fromLatin1(row.offeredVersion), row.offeredBuild);
        auto performer = std::make_shared<FakePerformer>(item, m_logger);
        // The check announces its finding on standard output, so the capture has to surround the
        // call and nothing else.
        testing::internal::CaptureStdout();
        performer->checkInstalledVersion(QUrl::fromLocalFile(app));
        const std::string out = testing::internal::GetCapturedStdout();
        if (row.line) {
            EXPECT_EQ(out, std::string(row.line) + "\n");
            // What is stored is the offered version, not the installed one. That is the version to
            // be suppressed, and the checker refuses it from now on.
            EXPECT_EQ(defaults->string(key), QString::fromLatin1(row.offeredVersion));
            EXPECT_FALSE(WrongRemoteVersionChecker::isAllowedVersion(QStringLiteral("com.example.tool"),
                                                                     QString::fromLatin1(row.offeredVersion)));
        } else {
            EXPECT_EQ(out, "");
            EXPECT_FALSE(defaults->contains(key));
        }
    }
    // With no bundle at the path there is no installed version to compare, and the check stays
    // silent instead of recording the offer as wrong.
    testing::internal::CaptureStdout();
    FakePerformer(update(m_root + "/Applications/None.app", "2.0", std::nullopt), m_logger)
        .checkInstalledVersion(QUrl::fromLocalFile(m_root + "/Applications/None.app"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(m_logger->statuses().empty()) << "the check logs nothing and reports nothing";
}

TEST_F(PerformerFrameTest, ASuccessIsReportedOnlyWhenTheApplicationOnDiskStatesTheOffer)
{
    // The installer says it is done; what the application states afterwards decides the outcome.
    struct Row
    {
        const char *what;
        const char *offeredVersion;
        std::optional<QString> offeredBuild;
        QVariantMap installedAfter; // the Info dictionary written before the success is reported
        const char *stated;         // nullptr: the success stands; else the version named in the failure
    };
    // Starts from the identifier alone, so a row that names no version really has none. The
    // dictionary replaces the whole file, and nothing of the former 1.0 (100) remains.
    const auto info = [](std::initializer_list<std::pair<const char *, const char *>> keys) {
        QVariantMap map{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.tool")}};
        for (const auto &[key, value] : keys)
            map.insert(QString::fromLatin1(key), QString::fromLatin1(value));
        return map;
    };
    // A bundle with only a build has that build compared with the offered version, as with 1.5
    // against 2.0. Later versions pass, and so does a bundle whose version cannot be read: only a
    // version known to be lower turns the success into a failure.
    const Row rows[] = {
        {"a lower version, no build offered", "2.0", std::nullopt, info({{"CFBundleShortVersionString", "1.5"}}), "1.5"},
        {"only a build, lower than the version offered", "2.0", std::nullopt, info({{"CFBundleVersion", "1.5"}}), "1.5"},
        {"a lower build", "2.0", QStringLiteral("200"), info({{"CFBundleShortVersionString", "2.0"}, {"CFBundleVersion", "150"}}),
         "2.0 (150)"},
        {"the version offered", "2.0", std::nullopt, info({{"CFBundleShortVersionString", "2.0"}}), nullptr},
        {"only a build, the version offered", "2.0", std::nullopt, info({{"CFBundleVersion", "2.0"}}), nullptr},
        {"the build offered", "2.0", QStringLiteral("200"), info({{"CFBundleShortVersionString", "2.0"}, {"CFBundleVersion", "200"}}),
         nullptr},
        {"a later version", "2.0", std::nullopt, info({{"CFBundleShortVersionString", "2.1"}}), nullptr},
        {"no version readable afterwards", "2.0", std::nullopt, info({}), nullptr},
    };
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // The bundle begins at 1.0 (100), below each offer. Otherwise the check before the work
        // would settle the outcome and the work would not run.
        const QString app = makeApp(QStringLiteral("After%1.app").arg(++n), QStringLiteral("com.example.tool"), QStringLiteral("1.0"),
                                    QStringLiteral("100"));
        auto logger = std::make_shared<RecordingLogger>();
        const auto item = update(app, QString::fromLatin1(row.offeredVersion), row.offeredBuild);
        // A failed assertion in here leaves only this function, not the test. No event is reported
        // then, and the wait for the first one fails the test instead.
        auto performer = std::make_shared<FakePerformer>(item, logger, [&row, app](FakePerformer &self, const platform::BundlePtr &) {
            ASSERT_TRUE(platform::PropertyList::writeFile(app + "/Contents/Info.plist", row.installedAfter,
                                                          platform::PropertyList::Format::Xml)
                            .ok());
            self.report(UpdatePerformerEvent::successfullyUpdated(self.item()->updateVersion()));
        });
        EventRecorder recorder;
        performer->update(recorder.completion());
        ASSERT_TRUE(recorder.waitFor(1));
        test::processEventsFor(10);
        const std::vector<UpdatePerformerEvent> events = recorder.events();
        // The failure has to take the place of the success. Both arriving, or both being logged,
        // would make two entries.
        ASSERT_EQ(events.size(), 1u);
        ASSERT_EQ(logger->statuses().size(), 1u);
        if (!row.stated) {
            EXPECT_EQ(events.front(), UpdatePerformerEvent::successfullyUpdated(QString::fromLatin1(row.offeredVersion)));
            EXPECT_EQ(logger->statuses().front(), UpdateLogStatus::updated(QString::fromLatin1(row.offeredVersion)));
            continue;
        }
        ASSERT_EQ(events.front().kind, UpdatePerformerEvent::Kind::failed) << "an update that did not happen is shown as done";
        ASSERT_TRUE(events.front().error);
        EXPECT_EQ(events.front().error->kind(), UpdaterError::Kind::updateError);
        ASSERT_TRUE(events.front().error->error());
        const QString message = events.front().error->error()->message();
        // The word after the version pins down its end. For 2.0 (150) the text sought is "version
        // 2.0 (150) after", so a message that named only 2.0 would not match.
        EXPECT_TRUE(message.contains(QStringLiteral("version %1 after").arg(QString::fromLatin1(row.stated)))) << message.toStdString();
        EXPECT_EQ(logger->statuses().front(), UpdateLogStatus::failed(events.front().error)) << "the log says what the user is told";
    }
}

TEST_F(PerformerFrameTest, FactoryPicksThePerformerOfTheSource)
{
    struct Row
    {
        UpdaterItemType type;
        UpdatePerformerKind kind;
    };
    const Row rows[] = {
        {UpdaterItemType::testFlight, UpdatePerformerKind::appStore}, {UpdaterItemType::appStore, UpdatePerformerKind::appStore},
        {UpdaterItemType::iOS, UpdatePerformerKind::appStore},        {UpdaterItemType::sparkle, UpdatePerformerKind::sparkle},
        {UpdaterItemType::electron, UpdatePerformerKind::custom},     {UpdaterItemType::squirrel, UpdatePerformerKind::custom},
        {UpdaterItemType::custom, UpdatePerformerKind::custom},       {UpdaterItemType::homebrew, UpdatePerformerKind::homebrew},
    };
    std::vector<UpdatePerformerKind> made;
    for (const UpdatePerformerKind kind :
         {UpdatePerformerKind::appStore, UpdatePerformerKind::sparkle, UpdatePerformerKind::custom, UpdatePerformerKind::homebrew}) {
        // Each maker notes its kind before it builds the performer, so the list tells which one
        // was called, and a second call would show as a second entry.
        UpdatePerformerFactory::registerMaker(kind, [&made, kind](const UpdaterItemPtr &item, const std::shared_ptr<UpdateProcessLogger> &logger) {
            made.push_back(kind);
            return std::make_shared<FakePerformer>(item, logger);
        });
    }
    for (const Row &row : rows) {
        SCOPED_TRACE(updaterItemTypeLogName(row.type).toStdString());
        made.clear();
        EXPECT_EQ(UpdatePerformerFactory::performerKind(row.type), row.kind);
        // The performer is only made, not started, so the path does not have to exist.
        auto item = update(QStringLiteral("/Applications/Tool.app"), "2.0", std::nullopt);
        item->setType(row.type);
        const UpdatePerformerPtr performer = UpdatePerformerFactory::makePerformer(item, m_logger);
        ASSERT_TRUE(performer);
        EXPECT_EQ(performer->item(), item);
        EXPECT_EQ(made, std::vector<UpdatePerformerKind>{row.kind});
    }
    // With its maker removed, this kind has to yield no performer rather than one of another kind.
    // A null item gives the same result although other makers are still registered.
    UpdatePerformerFactory::registerMaker(UpdatePerformerKind::homebrew, {});
    auto cask = update(QStringLiteral("/Applications/Tool.app"), "2.0", std::nullopt);
    cask->setType(UpdaterItemType::homebrew);
    EXPECT_EQ(UpdatePerformerFactory::makePerformer(cask, m_logger), nullptr) << "no performer of its kind is installed";
    EXPECT_EQ(UpdatePerformerFactory::makePerformer(nullptr, m_logger), nullptr);
}

/// Collects the rows an update adds to a review.
class ReviewRows final : public ReviewDisplayItemSink
{
public:
    void addReviewDisplayItem(const std::shared_ptr<ReviewDisplayItem> &item) override { items.push_back(item); }
    std::vector<std::shared_ptr<ReviewDisplayItem>> items;
};

TEST_F(PerformerFrameTest, DemoApplicationWithAnAppcastFrameworkIsUpdatedThroughTheFrame)
{
    demo::DemoOptions options;
    options.applications = 3;
    options.files = 40;
    options.seed = 33;
    QString error;
    const demo::DemoTree tree = demo::writeDemoTree(m_dir.filePath(QStringLiteral("demo")), options, &error);
    ASSERT_FALSE(tree.root.isEmpty()) << error.toStdString();
    // From here on the system root and home point into the generated tree, so lookups made through
    // them stay inside the test's directory.
    platform::SystemRoot::set(tree.root, tree.home);
    // The tree may also describe applications that are not installed. The first installed one
    // serves, since the test needs a real bundle to change.
    const auto installed = std::find_if(tree.apps.begin(), tree.apps.end(), [](const demo::DemoApp &a) { return a.installed; });
    ASSERT_NE(installed, tree.apps.end());
    const demo::DemoApp app = *installed;
    ASSERT_TRUE(platform::PropertyList::writeFile(app.appPath + "/Contents/Frameworks/Sparkle.framework/Versions/B/Resources/Info.plist",
                                                  QVariantMap{{"CFBundleShortVersionString", "2.6.4"}},
                                                  platform::PropertyList::Format::Xml)
                    .ok());
    // The link target is relative and resolves inside the framework directory, so
    // Resources/Info.plist leads to the file just written under Versions/B.
    ASSERT_TRUE(QFile::link(QStringLiteral("Versions/B/Resources"), app.appPath + "/Contents/Frameworks/Sparkle.framework/Resources"));

    // Probes, installed version and feed selection.
    const platform::BundlePtr bundle = platform::Bundle::atPath(app.appPath);
    ASSERT_TRUE(bundle);
    EXPECT_TRUE(BundleUpdateProbes::usesSparkle(*bundle));
    EXPECT_EQ(BundleUpdateProbes::sparkleFrameworkVersion(*bundle), QStringLiteral("2.6.4"));
    EXPECT_FALSE(BundleUpdateProbes::hasAppStoreReceipt(*bundle));
    const std::optional<AppVersion> version = UpdaterAppVersionReader::installedVersion(*bundle);
    ASSERT_TRUE(version);
    EXPECT_EQ(version->version, app.version);
    auto kb = std::make_shared<UpdaterKBInfoImpl>();
    // The parameter value "@appver" stands for the installed version. For an application at 3.1
    // the resolved address would end in installed=3.1.
    kb->sparkleItems.insert(app.bundleIdentifier,
                            {QUrl("https://feeds.example.org/appcast.xml"), {{"installed", "@appver"}}, {"installed"}, std::nullopt});
    const SUFeedURLReplacer replacer(*version, [kb] { return std::shared_ptr<const UpdaterKBInfo>(kb); });
    const SUFeedURLReplacer::Result feed = replacer.feedResult(*bundle);
    ASSERT_EQ(feed.kind, SUFeedURLReplacer::Result::Kind::replaced);
    EXPECT_EQ(feed.resolver->url().query(QUrl::FullyDecoded), QStringLiteral("installed=") + app.version);

    // The update, its review row and an installation through the frame.
    ApplicationUpdateValues values;
    values.path = app.appPath;
    values.bundleID = app.bundleIdentifier;
    values.type = UpdaterItemType::sparkle;
    values.currentVersion = version->version;
    values.currentBuild = version->build;
    // Appending to the installed values gives an offer that differs in both parts: 3.1 (45) would
    // become 3.1.1 (451). The check before the work then cannot mistake the offer for what is
    // installed.
    values.updateVersion = version->version + QStringLiteral(".1");
    values.updateBuild = version->build + QStringLiteral("1");
    values.sparklerSUFeedURLResolver = feed.resolver;
    values.canBeUpdated = true;
    const auto update = ApplicationUpdate::make(values);
    ReviewRows review;
    update->addRepresentationItemTo(review);
    ASSERT_EQ(review.items.size(), 1u);
    // The review holds rows by their base type. The cast shows which type was added and gives
    // access to the update state.
    const auto row = std::dynamic_pointer_cast<UpdateAppDisplayItem>(review.items.front());
    ASSERT_TRUE(row);

    UpdatePerformerFactory::registerMaker(UpdatePerformerKind::sparkle,
                                          [](const UpdaterItemPtr &item, const std::shared_ptr<UpdateProcessLogger> &logger) {
                                              return std::make_shared<FakePerformer>(
                                                  item, logger, [](FakePerformer &self, const platform::BundlePtr &target) {
                                                      const UpdaterItemPtr wanted = self.item();
                                                      // The item and the path are copied into the thread,
                                                      // while the performer is held by reference; the join
                                                      // below keeps that reference valid for as long as
                                                      // the thread runs.
                                                      std::thread([&self, wanted, path = target->bundlePath()] {
                                                          self.report(UpdatePerformerEvent::started());
                                                          self.report(UpdatePerformerEvent::progressed(0.5));
                                                          // Changes the existing dictionary instead of writing
                                                          // a new one, so the identifier and the other keys
                                                          // survive the update.
                                                          QVariantMap info = platform::Bundle(path).infoDictionary();
                                                          info.insert("CFBundleShortVersionString", wanted->updateVersion());
                                                          info.insert("CFBundleVersion", *wanted->updateBuild());
                                                          (void)platform::PropertyList::writeFile(path + "/Contents/Info.plist", info,
                                                                                                  platform::PropertyList::Format::Xml);
                                                          // Both steps have to follow the write. Against the
                                                          // old file, the check would record the offered
                                                          // version as wrong, and the success would be
                                                          // reported as a failure.
                                                          self.checkInstalledVersion(QUrl::fromLocalFile(path));
                                                          self.report(UpdatePerformerEvent::successfullyUpdated(wanted->updateVersion()));
                                                      }).join();
                                                  });
                                          });
    const UpdatePerformerPtr performer = UpdatePerformerFactory::makePerformer(update, m_logger);
    ASSERT_TRUE(performer);
    // Set before the start, because the completion runs on the performer's queue and a later call
    // could overwrite a state that an event had already set.
    row->setState(UpdateAppDisplayProgress::waiting());
    // What the update job does with the events: the row follows them.
    performer->update([row](const UpdatePerformerEvent &event) {
        switch (event.kind) {
        case UpdatePerformerEvent::Kind::started:
            row->setState(UpdateAppDisplayProgress::updating(0.0));
            break;
        case UpdatePerformerEvent::Kind::progress:
            row->setState(UpdateAppDisplayProgress::updating(event.progress));
            break;
        case UpdatePerformerEvent::Kind::successfullyUpdated:
            row->setState(UpdateAppDisplayProgress::updated());
            break;
        case UpdatePerformerEvent::Kind::failed:
            row->setState(UpdateAppDisplayProgress::updateFailed(event.error));
            break;
        }
    });
    // The last event may arrive after update has returned, so the test polls the row. The success
    // is logged as well, which is why the log is compared only after this wait.
    ASSERT_TRUE(test::waitUntil([&] { return row->state() == UpdateAppDisplayProgress::updated(); }));
    // A finished update leaves the row marked as removed and without an error, as a review does
    // with an item that has been dealt with.
    EXPECT_TRUE(row->isMarkedAsRemoved());
    EXPECT_FALSE(row->removeError());
    EXPECT_EQ(m_logger->statuses(),
              (std::vector<UpdateLogStatus>{UpdateLogStatus::started(), UpdateLogStatus::updated(values.updateVersion)}));
    // Two entries for three events: the progress report is not logged, and both entries name the
    // very item that was offered.
    EXPECT_EQ(m_logger->items(), (std::vector<UpdaterItemPtr>{update, update}));
    // The bundle object was opened before the installation. The reader still has to return the new
    // version and build, so it may not answer from values read earlier.
    EXPECT_EQ(UpdaterAppVersionReader::installedVersion(*bundle), (AppVersion{values.updateVersion, *values.updateBuild}));
    EXPECT_TRUE(WrongRemoteVersionChecker::isAllowedVersion(app.bundleIdentifier, values.updateVersion))
        << "the delivered version is not recorded as wrong";
}

} // namespace
} // namespace purgo
