/*
 * Drives a real UpdatesManager through scans of application bundles laid out on disk, with fake
 * readers in place of the real update sources. A test builds bundles, sets the answers in a shared
 * FakeAnswers, makes a manager and scans; the readers look up their bundle there by file name and
 * log the read. Checks then compare the logged reads, the listed items and the end state. Bundles
 * must exist and the program's own path must be set before the manager is made. The manager works
 * in the background, so checks come after waiting until it is idle.
 */
#include "platform/Clock.h"
#include "engine/updates-discovery/UpdatesManager.h"

#include "tests/common/TestSupport.h"
#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-core/tests/UpdatesTestSupport.h"
#include "engine/updates-discovery/UpdateInfoCacheManager.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <mutex>
#include <random>

namespace purgo {
namespace {

using State = UpdatesScanState::State;

/// A network that says what the test tells it.
class SilentPathSource final : public NetworkPathSource
{
public:
    // The callback is dropped, so this source never reports a path. Tests change connectivity by
    // calling setIsReachable on the monitor instead.
    void start(std::function<void(const NetworkPath &)>) override {}
    void stop() override {}
};

class RecordingList final : public UpdatesDisplayList
{
public:
    // onMain is a latch: it is ANDed with each call's result, so one call from another thread
    // leaves it false for good, whatever later calls do. The items are replaced as a whole, so
    // shown holds the last delivery.
    void setItems(const std::vector<UpdaterItemPtr> &items) override { shown = items; onMain = onMain && QThread::currentThread() == qApp->thread(); }
    QString searchQuery() const override { return {}; }
    void selectAll() override { for (const auto &i : shown) i->setWithSelected(true); }
    void deselectAll() override { for (const auto &i : shown) i->setWithSelected(false); }
    std::vector<UpdaterItemPtr> shown;
    bool onMain = true;
};

class StateListener final : public UpdatesManagerListener
{
public:
    // The thread check latches in the same way as in RecordingList: a single call off the main
    // thread stays visible at the end of the test.
    void updatesManagerStateDidChange() override { ++calls; onMain = onMain && QThread::currentThread() == qApp->thread(); }
    int calls = 0;
    bool onMain = true;
};

/// What the fake readers answer per bundle name: an offered version, nothing, or a load failure.
struct FakeAnswers
{
    // Readers hold this while they look up their answer. The refresh callback in makeManager
    // borrows the same lock for m_refreshed.
    std::mutex lock;
    // The key is the file name, not the path, so two bundles of the same name in different folders
    // would get the same answer.
    QHash<QString, QString> offers; // bundle file name → offered version ("" = nothing)
    QStringList reads;              // bundle file names read, in any order
    // Applies to every bundle that has a source, while failLoadingFor picks out single ones.
    bool failLoading = false;
    QSet<QString> failLoadingFor; // bundle file names whose source cannot be reached
    QSet<QString> withoutSource; // bundle file names no reader knows a source for
};

class FakeSourceReader final : public UpdateReader
{
public:
    FakeSourceReader(platform::BundlePtr bundle, int type, std::shared_ptr<FakeAnswers> answers)
        : m_bundle(std::move(bundle)), m_type(type), m_answers(std::move(answers)) {}
    // There are four outcomes: no source (an error), source out of reach (another error), asked
    // with nothing newer (success holding a null item), and an offered update. The manager's end
    // state depends on these being kept apart.
    platform::Result<UpdaterItemPtr> read() override
    {
        const QString name = QFileInfo(m_bundle->bundlePath()).fileName();
        QString offer;
        {
            std::lock_guard guard(m_answers->lock);
            // Logged before the answer is chosen, so reads that end in an error are counted as
            // well.
            m_answers->reads.append(name);
            // Checked before the load failures, so a bundle without a source stays that way even
            // when failLoading is set. With failLoading true and Plain.app in withoutSource,
            // Plain.app reports an unsupported type and Studio.app a load failure.
            if (m_answers->withoutSource.contains(name))
                return UpdaterReaderError(UpdaterReaderError::Kind::notSupportedAppType).toError();
            if (m_answers->failLoading || m_answers->failLoadingFor.contains(name))
                return UpdaterReaderError::failedLoadData(std::nullopt).toError();
            // value() gives an empty string for a name that is not in the hash, so a missing entry
            // and an empty offer both mean "nothing newer". The string is copied so that the lock
            // can be released before the bundle is read.
            offer = m_answers->offers.value(name);
        }
        if (offer.isEmpty())
            return UpdaterItemPtr();
        // The installed version comes from the bundle on disk. If the fields cannot be read, the
        // item is still made, with empty strings in their place.
        const auto fields = BaseUpdateReader::fieldsFor(m_bundle);
        // The type is dereferenced without a check, so each raw number registered in makeManager
        // has to map to an item type. No build is given for the update, which is why the scan
        // report prints "(?)" after its version. With canBeUpdated false the items stay
        // deselected.
        return UpdaterItemPtr(ApplicationUpdate::make({.path = m_bundle->bundlePath(),
                                                       .bundleID = fields.ok() ? fields->bundleIdentifier : QString(),
                                                       .type = *updaterItemTypeFromRaw(m_type),
                                                       .currentVersion = fields.ok() ? fields->currentAppVersion.version : QString(),
                                                       .currentBuild = fields.ok() ? fields->currentAppVersion.build : QString(),
                                                       .updateVersion = offer,
                                                       .canBeUpdated = false}));
    }

private:
    platform::BundlePtr m_bundle;
    int m_type;
    std::shared_ptr<FakeAnswers> m_answers;
};

class ScanManagerTest : public test::UpdatesFixture
{
protected:
    void SetUp() override
    {
        UpdatesFixture::SetUp();
        m_answers = std::make_shared<FakeAnswers>();
        // Made here and not in makeManager, so that a test can set the connectivity before any
        // manager exists, and so that a second manager gets the same monitor.
        m_monitor = NetworkMonitor::make(std::make_shared<SilentPathSource>());
    }
    void TearDown() override
    {
        // The manager's callbacks capture this fixture and use its fields, so background work has
        // to end before the manager is released and the base class tears down. The pointer is null
        // when a test made no manager.
        if (m_manager)
            m_manager->waitUntilIdle();
        m_manager.reset();
        UpdatesFixture::TearDown();
    }

    // Can be called more than once in a test. The list, the listener and the manager are replaced,
    // while the answers and the monitor stay, so the new manager meets the same sources without
    // remembering who answered earlier. m_own is read during this call, so makeDemoRoot has to
    // come first.
    std::shared_ptr<UpdatesManager> makeManager(platform::ClockPtr clock = {})
    {
        UpdateReaderMakers makers;
        for (int type = 1; type <= 7; ++type) {
            // Every type gets the same fake, so whichever type a bundle is taken for, its answer
            // depends on its file name alone. The type is captured by value because the loop
            // variable changes.
            makers.set(type, [type, answers = m_answers](const platform::BundlePtr &bundle)
                                 -> platform::Result<std::unique_ptr<UpdateReader>> {
                return std::unique_ptr<UpdateReader>(std::make_unique<FakeSourceReader>(bundle, type, answers));
            });
        }
        auto reader = std::make_shared<AppUpdateReaderBuilder>(AppUpdateReaderBuilder::Environment{
            .makers = [makers] { return makers; }, .caskNameFor = [](const QString &) { return std::optional<QString>(); }});
        m_list = std::make_shared<RecordingList>();
        // m_kbFile is looked up each time the callback runs, and an empty one means there is no
        // knowledge base file. The refresh callback records the path under the lock of m_answers.
        m_manager = UpdatesManager::make({.displayList = m_list,
                                          .refreshApplicationAfterBundleChange = [this](const QString &p) { std::lock_guard g(m_answers->lock); m_refreshed.append(p); },
                                          .postItemSelectionChanged = [] {},
                                          .ownBundlePath = m_own,
                                          .clock = clock,
                                          .networkMonitor = m_monitor,
                                          .reader = reader,
                                          .logger = UpdatesLogger::make(std::optional<QString>()),
                                          .isKnowledgeBaseUpdating = [] { return false; },
                                          .isHomebrewReady = [] { return true; },
                                          .knowledgeBaseFile = [this] { return m_kbFile.isEmpty() ? std::nullopt : std::optional<QString>(m_kbFile); },
                                          .pollIntervalMs = 10});
        m_listener = std::make_shared<StateListener>();
        // Added after the manager is made, so a state change during construction would not be
        // counted.
        m_manager->listeners().addListener(m_listener);
        return m_manager;
    }

    /// Runs a scan to its end and lets the main queue deliver.
    void scan()
    {
        {
            // Clearing first makes reads() afterwards tell what this scan read, without the reads
            // of earlier ones.
            std::lock_guard guard(m_answers->lock);
            m_answers->reads.clear();
        }
        m_manager->update();
        m_manager->waitUntilIdle();
        test::processEventsFor(50);
    }
    // Sorted because the readers may finish in any order. Duplicates are kept, so a bundle read
    // twice shows up twice and fails an exact comparison.
    QStringList reads()
    {
        std::lock_guard guard(m_answers->lock);
        QStringList sorted = m_answers->reads;
        sorted.sort();
        return sorted;
    }

    /// The demo root: a Sparkle bundle (the shared sample when present), an electron bundle, a
    /// plain one, one in a sub-folder, an input method, an application inside a bundle and the
    /// program's own bundle.
    void makeDemoRoot()
    {
        if (!test::samplesDir().isEmpty() && QFileInfo::exists(test::samplesDir() + QStringLiteral("/info-plists/maccy-Info.plist")))
            makeBundleLinkedTo(QStringLiteral("Maccy.app"), test::samplesDir() + QStringLiteral("/info-plists/maccy-Info.plist"));
        else
            makeBundle(QStringLiteral("Maccy.app"), {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("org.p0deje.Maccy")},
                                                     {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("0.28")},
                                                     {QStringLiteral("SUFeedURL"), QStringLiteral("https://example.com/appcast.xml")}});
        const QString electron = makeApp(QStringLiteral("Studio.app"), QStringLiteral("com.example.studio"), QStringLiteral("1.0"), QStringLiteral("1"));
        QDir().mkpath(electron + QStringLiteral("/Contents/Resources"));
        const QString yml = test::samplesDir() + QStringLiteral("/electron-updates/pokemonstudio-app-update.yml");
        // The fake readers never open this file, so an empty one serves when the sample is not
        // there. The folder has to be created first, as neither linking nor opening a file creates
        // it.
        if (QFileInfo::exists(yml))
            QFile::link(yml, electron + QStringLiteral("/Contents/Resources/app-update.yml"));
        else
            QFile(electron + QStringLiteral("/Contents/Resources/app-update.yml")).open(QIODevice::WriteOnly);
        makeApp(QStringLiteral("Plain.app"), QStringLiteral("com.example.plain"), QStringLiteral("2.0"), QStringLiteral("200"));
        makeApp(QStringLiteral("Utilities/Tool.app"), QStringLiteral("com.example.tool"), QStringLiteral("1.0"), QStringLiteral("1"));
        // Lies inside Plain.app, so it is expected to be left out of the fetched applications.
        makeApp(QStringLiteral("Plain.app/Contents/Helpers/Inner.app"), QStringLiteral("com.example.inner"), QStringLiteral("1"), QStringLiteral("1"));
        m_own = makeApp(QStringLiteral("Purgo.app"), QStringLiteral("com.quillory.Purgo-Tri"), QStringLiteral("1"), QStringLiteral("1"));
        // The input method lives outside the Applications folder. It copies the Info.plist of
        // Plain.app, which therefore has to exist by now, and so has the same bundle identifier;
        // the tests still expect both to be read.
        const QString im = m_root + QStringLiteral("/Library/Input Methods/Keys.app");
        QDir().mkpath(im + QStringLiteral("/Contents"));
        QFile::copy(m_root + QStringLiteral("/Applications/Plain.app/Contents/Info.plist"), im + QStringLiteral("/Contents/Info.plist"));
        // The remaining bundles have no entry and so answer "nothing newer".
        m_answers->offers = {{QStringLiteral("Maccy.app"), QStringLiteral("9.0")}, {QStringLiteral("Studio.app"), QStringLiteral("2.0")}};
    }

    std::shared_ptr<FakeAnswers> m_answers;
    std::shared_ptr<NetworkMonitor> m_monitor;
    std::shared_ptr<RecordingList> m_list;
    std::shared_ptr<StateListener> m_listener;
    std::shared_ptr<UpdatesManager> m_manager;
    // Paths handed to the refresh callback, in the order of the calls; it is not cleared between
    // scans.
    QStringList m_refreshed;
    QString m_own;
    QString m_kbFile;
};

TEST_F(ScanManagerTest, OneScanFindsTheUpdatesOfTheDemoRoot)
{
    makeDemoRoot();
    // Seven bundles are made and five count: Maccy, Studio, Plain, Tool and Keys. Inner.app is
    // nested in another bundle and Purgo.app is the program itself.
    EXPECT_EQ(UpdatesAppUrlsFetcher::fetch(m_own).size(), 5) << UpdatesAppUrlsFetcher::fetch(m_own).join(QLatin1Char(',')).toStdString();
    auto manager = makeManager();
    manager->update(); // two requests while one runs: one scan
    scan();

    EXPECT_EQ(reads(), (QStringList{QStringLiteral("Keys.app"), QStringLiteral("Maccy.app"), QStringLiteral("Plain.app"),
                                    QStringLiteral("Studio.app"), QStringLiteral("Tool.app")}));
    EXPECT_EQ(manager->scanState()->state(), State::foundResults);
    const auto items = manager->items();
    ASSERT_EQ(items.size(), 2u);
    for (const auto &item : items)
        EXPECT_FALSE(item->isSelected()) << "found items are listed deselected";
    EXPECT_EQ(m_list->shown.size(), 2u);
    EXPECT_TRUE(m_list->onMain);
    // A lower bound, as the exact number of state changes in a scan is not part of what is tested.
    EXPECT_GE(m_listener->calls, 2);
    EXPECT_TRUE(m_listener->onMain);
    EXPECT_EQ(manager->selectionState(), UpdatesManager::SelectionState::none)
        << "no item can be updated by the program: none is selected, so select-all is not ticked";

    const QString report = manager->buildScanInfoReport();
    EXPECT_TRUE(report.contains(m_root + QStringLiteral("/Applications/Studio.app : New version: 2.0 (?), Installed version: 1.0 (1)")))
        << report.toStdString();
    // A bundle without an update is reported too, with its installed version alone.
    EXPECT_TRUE(report.contains(m_root + QStringLiteral("/Applications/Plain.app : Installed version: 2.0 (200)")));
    EXPECT_FALSE(report.contains(QStringLiteral("Purgo.app")));

    // Within 120 s only the bundles that had an update are read again.
    scan();
    // Keys, Plain and Tool answered "nothing newer" in the first scan and are left out. Maccy and
    // Studio have an update listed, so they are asked again.
    EXPECT_EQ(reads(), (QStringList{QStringLiteral("Maccy.app"), QStringLiteral("Studio.app")}));
    EXPECT_EQ(manager->items().size(), 2u);
    // Plain.app was not read in this scan, so its line has to be carried over from the one before.
    EXPECT_TRUE(manager->buildScanInfoReport().contains(m_root + QStringLiteral("/Applications/Plain.app : Installed version: 2.0 (200)")));
}

TEST_F(ScanManagerTest, SkipListAndValidationKeepTheListTrue)
{
    makeDemoRoot();
    auto manager = makeManager();
    scan();
    const QString studio = m_root + QStringLiteral("/Applications/Studio.app");
    const QString maccy = m_root + QStringLiteral("/Applications/Maccy.app");

    // Adding a path takes its item off the list without a new scan being requested.
    manager->updaterSkipList()->add(studio);
    manager->updaterSkipList()->add(maccy);
    manager->waitUntilIdle();
    EXPECT_TRUE(manager->items().empty());
    EXPECT_EQ(manager->scanState()->state(), State::noUpdates);

    {
        // Cleared by hand because no scan() follows: the read expected next is the one that
        // remove() itself sets off.
        std::lock_guard guard(m_answers->lock);
        m_answers->reads.clear();
    }
    manager->updaterSkipList()->remove(studio);
    manager->waitUntilIdle();
    EXPECT_EQ(reads(), QStringList{QStringLiteral("Studio.app")}) << "only that bundle is read again";
    EXPECT_EQ(manager->scanState()->state(), State::foundResults);
    ASSERT_EQ(manager->items().size(), 1u);

    // A skipped version is not listed; a different one is.
    manager->updaterSkipList()->skip(QStringLiteral("2.0"), studio);
    // Studio.app is off the skip list again, but its offer is exactly the skipped 2.0, so it is
    // dropped. Maccy.app is still skipped by path, which leaves the list empty.
    manager->waitUntilIdle();
    EXPECT_TRUE(manager->items().empty());

    manager->updaterSkipList()->remove(maccy);
    manager->waitUntilIdle();
    // The one item is Maccy.app; Studio.app is still held back by its skipped version.
    ASSERT_EQ(manager->items().size(), 1u);
    // What matters is that the bundle is gone from disk, so a false result from the removal is
    // accepted if the path no longer exists.
    ASSERT_TRUE(QDir(maccy).removeRecursively() || !QFileInfo::exists(maccy));
    manager->validateItemsOnExists();
    manager->waitUntilIdle();
    EXPECT_TRUE(manager->items().empty());
    EXPECT_EQ(manager->scanState()->state(), State::noUpdates);
}

TEST_F(ScanManagerTest, ValidationDropsItemsUpdatedByOtherMeansAndRemoveItemsRefreshes)
{
    makeDemoRoot();
    auto manager = makeManager();
    manager->validateItemsOnExists(); // before the first scan nothing is reported
    manager->waitUntilIdle();
    EXPECT_EQ(manager->scanState()->state(), State::none);

    scan();
    ASSERT_EQ(manager->items().size(), 2u);
    // The user updated Studio by other means.
    makeApp(QStringLiteral("Studio.app"), QStringLiteral("com.example.studio"), QStringLiteral("2.0"), QStringLiteral("2"));
    // Studio.app on disk now has version 2.0, the same as the offer, so its item has nothing left
    // to install. Maccy.app is unchanged and stays.
    manager->validateItemsOnExists();
    manager->waitUntilIdle();
    ASSERT_EQ(manager->items().size(), 1u);
    EXPECT_EQ(m_refreshed, QStringList{m_root + QStringLiteral("/Applications/Studio.app")});

    // Checked without waiting: the list and the state are expected to be up to date when the call
    // returns. The second refreshed path is that of Maccy.app, the last item.
    manager->removeItems(manager->items());
    EXPECT_TRUE(manager->items().empty());
    EXPECT_EQ(manager->scanState()->state(), State::noUpdates);
    EXPECT_EQ(m_refreshed.size(), 2);
}

TEST_F(ScanManagerTest, ConnectivityDecidesAndReturnsTheScan)
{
    makeDemoRoot();
    // Set before the manager is made, so it starts out offline. The scan then has to end without a
    // single reader being run.
    m_monitor->setIsReachable(false);
    auto manager = makeManager();
    scan();
    EXPECT_EQ(manager->scanState()->state(), State::noIntenetConnection);
    EXPECT_TRUE(reads().isEmpty());

    m_monitor->setIsReachable(true); // the monitor tells its listeners: a scan starts
    // The test does not call update() here, so it polls for the end state, for at most 10 seconds.
    ASSERT_TRUE(test::waitUntil([&] { return manager->scanState()->state() == State::foundResults; }, 10000));
    manager->waitUntilIdle();
    EXPECT_EQ(manager->items().size(), 2u);

    // Every read failing to load data is a network failure, not "no updates".
    m_answers->failLoading = true;
    // Sources that answered "nothing newer" a moment ago are left out, so the reads that fail here
    // are those of Maccy and Studio, whose updates were listed.
    scan();
    EXPECT_EQ(manager->scanState()->state(), State::noIntenetConnection);
}

TEST_F(ScanManagerTest, NothingCheckedIsNeverAllVersionsInstalled)
{
    // Applications that name no source of updates: nothing was asked, so nothing is "installed".
    makeApp(QStringLiteral("Plain.app"), QStringLiteral("com.example.plain"), QStringLiteral("2.0"), QStringLiteral("200"));
    makeApp(QStringLiteral("Utilities/Tool.app"), QStringLiteral("com.example.tool"), QStringLiteral("1.0"), QStringLiteral("1"));
    m_answers->withoutSource = {QStringLiteral("Plain.app"), QStringLiteral("Tool.app")};
    auto manager = makeManager();
    scan();
    EXPECT_TRUE(manager->items().empty());
    // Neither application could be asked, which has to be told apart from sources that were asked
    // and had nothing newer.
    EXPECT_EQ(manager->scanState()->state(), State::noUpdateSources);

    // One source that answers "nothing newer": now every version is installed. The next scan
    // leaves it out, as it answered a moment ago: that scan asked nothing and says so.
    makeApp(QStringLiteral("Studio.app"), QStringLiteral("com.example.studio"), QStringLiteral("1.0"), QStringLiteral("1"));
    scan();
    EXPECT_EQ(manager->scanState()->state(), State::noUpdates);
    scan();
    EXPECT_FALSE(reads().contains(QStringLiteral("Studio.app")));
    EXPECT_EQ(manager->scanState()->state(), State::noUpdateSources);
}

TEST_F(ScanManagerTest, TheStateTellsWhatThisScanAskedAndWasAnswered)
{
    // Generated rounds over a root of sources that answer, fail to load or name nothing, where
    // some answered a moment ago: the end state follows this scan's own asks and answers only.
    std::mt19937 random(117);
    const QStringList names{QStringLiteral("A.app"), QStringLiteral("B.app"), QStringLiteral("C.app"), QStringLiteral("D.app")};
    for (int i = 0; i < names.size(); ++i)
        makeApp(names[i], QStringLiteral("com.example.app%1").arg(i), QStringLiteral("1.0"), QStringLiteral("1"));
    auto manager = makeManager();
    QSet<QString> answeredBefore; // answered "nothing newer" in an earlier scan: left out now
    for (int round = 0; round < 40; ++round) {
        QSet<QString> failing, without;
        QHash<QString, QString> offers;
        for (const QString &name : names) {
            // The generator's sequence for a fixed seed is set by the C++ standard, and a plain
            // remainder is used, so the rounds are the same on every platform and a failing round
            // number can be reproduced. Case 2 offers an update one time in three; otherwise it
            // acts like the default, "nothing newer".
            switch (random() % 4) {
            case 0: failing.insert(name); break;
            case 1: without.insert(name); break;
            case 2: if (random() % 3 == 0) offers.insert(name, QStringLiteral("9.0")); break;
            default: break;
            }
        }
        {
            std::lock_guard guard(m_answers->lock);
            m_answers->failLoadingFor = failing;
            m_answers->withoutSource = without;
            m_answers->offers = offers;
        }
        scan();
        bool answered = false, unreachable = false, found = false;
        for (const QString &name : names) {
            // A source left out of the scan must not affect the expected state, even if it is set
            // to fail now. If A answered "nothing newer" in round 0 and is in failing in round 1,
            // it is not asked and does not count as unreachable.
            if (answeredBefore.contains(name))
                continue;
            if (failing.contains(name))
                unreachable = true;
            else if (!without.contains(name)) {
                answered = true;
                // A name with an offer is not added to answeredBefore, because bundles with an
                // update are read again in the next scan.
                if (offers.contains(name))
                    found = true;
                else
                    answeredBefore.insert(name);
            }
        }
        // The order is the rule: a found update outranks a failure, and a failure outranks an
        // answer. If A offers 9.0 and B fails, the state is foundResults; if A has nothing newer
        // and B fails, it is noIntenetConnection. With nobody asked successfully or in vain, it is
        // noUpdateSources.
        const State expected = found ? State::foundResults
            : unreachable            ? State::noIntenetConnection
            : answered               ? State::noUpdates
                                     : State::noUpdateSources;
        ASSERT_EQ(manager->scanState()->state(), expected) << "round " << round;
        // Once all four names have answered, later scans would ask nothing and each round would
        // expect the same state. Starting afresh then, and after every tenth round, keeps the
        // rounds varied.
        if (answeredBefore.size() == names.size() || round % 10 == 9) {
            // Long enough for every source to be asked again.
            manager.reset();
            // The local pointer and the fixture share the manager, so both have to let go before
            // it can be destroyed.
            m_manager.reset();
            manager = makeManager();
            answeredBefore.clear();
        }
    }
}

TEST_F(ScanManagerTest, TheOnlySourceOutOfReachIsNoConnection)
{
    // Beside applications without a source, the one source fails to load: counting every read
    // called that "all versions installed".
    makeApp(QStringLiteral("Plain.app"), QStringLiteral("com.example.plain"), QStringLiteral("2.0"), QStringLiteral("200"));
    makeApp(QStringLiteral("Studio.app"), QStringLiteral("com.example.studio"), QStringLiteral("1.0"), QStringLiteral("1"));
    m_answers->withoutSource = {QStringLiteral("Plain.app")};
    m_answers->failLoading = true;
    auto manager = makeManager();
    scan();
    // Shows that the source was really tried, so the state below comes from a failed read and not
    // from a scan that asked nothing.
    EXPECT_TRUE(reads().contains(QStringLiteral("Studio.app")));
    EXPECT_EQ(manager->scanState()->state(), State::noIntenetConnection);
}

TEST_F(ScanManagerTest, ASourceOutOfReachBesideOneThatAnsweredIsNotAllVersionsInstalled)
{
    // Studio answers "nothing newer"; Tool's source cannot be reached. Neither this scan nor the
    // next one (which leaves Studio out, as it answered a moment ago) may say every version is
    // installed; once Tool answers, they are.
    makeApp(QStringLiteral("Studio.app"), QStringLiteral("com.example.studio"), QStringLiteral("1.0"), QStringLiteral("1"));
    makeApp(QStringLiteral("Tool.app"), QStringLiteral("com.example.tool"), QStringLiteral("1.0"), QStringLiteral("1"));
    m_answers->failLoadingFor = {QStringLiteral("Tool.app")};
    auto manager = makeManager();
    for (int round = 0; round < 2; ++round) {
        scan();
        EXPECT_TRUE(manager->items().empty());
        EXPECT_EQ(manager->scanState()->state(), State::noIntenetConnection) << round;
        // In round 0 both are asked. In round 1 Tool.app alone is asked and fails, so the state
        // still has to be noIntenetConnection.
        EXPECT_EQ(reads().contains(QStringLiteral("Studio.app")), round == 0) << "answered a moment ago: not asked again";
    }
    {
        std::lock_guard guard(m_answers->lock);
        m_answers->failLoadingFor.clear();
    }
    // Studio.app is still left out, so the one answer of this scan is Tool's "nothing newer", and
    // that is enough for noUpdates.
    scan();
    EXPECT_EQ(manager->scanState()->state(), State::noUpdates);
}

TEST_F(ScanManagerTest, ValidatingOrEmptyingTheListKeepsWhatTheScanCouldNotAsk)
{
    // Offline: Tool's source cannot be reached. Activating the window validates the list; that
    // made the empty list "all versions installed".
    makeApp(QStringLiteral("Studio.app"), QStringLiteral("com.example.studio"), QStringLiteral("1.0"), QStringLiteral("1"));
    makeApp(QStringLiteral("Tool.app"), QStringLiteral("com.example.tool"), QStringLiteral("1.0"), QStringLiteral("1"));
    m_answers->failLoadingFor = {QStringLiteral("Tool.app")};
    auto manager = makeManager();
    scan();
    ASSERT_EQ(manager->scanState()->state(), State::noIntenetConnection);
    // The list is already empty, so there is nothing to drop, and the state has to stay as the
    // scan left it.
    manager->validateItemsOnExists();
    manager->waitUntilIdle();
    EXPECT_EQ(manager->scanState()->state(), State::noIntenetConnection);

    // Studio offers an update, Tool still out of reach: once Studio's update is gone from the
    // list, the screen still may not say every version is installed.
    {
        std::lock_guard guard(m_answers->lock);
        m_answers->offers = {{QStringLiteral("Studio.app"), QStringLiteral("2.0")}};
    }
    // The manager used so far would leave Studio.app out, as it answered a moment ago, and the new
    // offer would go unseen. A new one asks every source again.
    m_manager.reset();
    manager = makeManager();
    scan();
    ASSERT_EQ(manager->scanState()->state(), State::foundResults);
    manager->removeItems(manager->items());
    // The same call ends in noUpdates when every source has answered. Here Tool.app failed in the
    // last scan, and that has to outlive the removal of the last item.
    EXPECT_EQ(manager->scanState()->state(), State::noIntenetConnection);
    manager->validateItemsOnExists();
    manager->waitUntilIdle();
    EXPECT_EQ(manager->scanState()->state(), State::noIntenetConnection);
}

TEST_F(ScanManagerTest, ANewKnowledgeBaseEmptiesTheDocumentCache)
{
    makeDemoRoot();
    const QString cacheFolder = m_home + QStringLiteral("/Library/Caches/test/UpdaterCache");
    // Set on the class and not on one object, so the manager's scan and the cache object below
    // work on the same folder.
    UpdateInfoCacheManager::setCacheFolderProviderForTesting([cacheFolder] { return cacheFolder; });
    const UpdateInfoCacheManager cache;
    m_kbFile = m_root + QStringLiteral("/kb.bin");
    const auto writeKnowledgeBase = [this] {
        // Removing the file first makes the next write create a new one instead of changing the
        // old one in place.
        QFile::remove(m_kbFile);
        QFile file(m_kbFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("rules");
    };
    writeKnowledgeBase();
    auto manager = makeManager();

    cache.save("doc", QStringLiteral("k"), UpdateInfoCacheManager::DataSourceType::other);
    // The manager has not seen a knowledge base file yet, so it treats this one as new and empties
    // the cache.
    scan();
    EXPECT_FALSE(cache.cachedData(QStringLiteral("k"), UpdateInfoCacheManager::DataSourceType::other)) << "first sight of the file";

    cache.save("doc", QStringLiteral("k"), UpdateInfoCacheManager::DataSourceType::other);
    scan();
    EXPECT_TRUE(cache.cachedData(QStringLiteral("k"), UpdateInfoCacheManager::DataSourceType::other)) << "the same file";

    QThread::msleep(1100); // a creation time the clock of the file system tells apart
    writeKnowledgeBase();
    // The new file has the same content as the old one, so the cache is emptied because the file
    // was replaced, not because its bytes differ.
    scan();
    EXPECT_FALSE(cache.cachedData(QStringLiteral("k"), UpdateInfoCacheManager::DataSourceType::other)) << "a new file";
    // The provider belongs to the class and would otherwise stay in force for later tests.
    UpdateInfoCacheManager::setCacheFolderProviderForTesting(nullptr);
}

TEST_F(ScanManagerTest, ActivationValidatesAtMostEveryFiveSeconds)
{
    makeDemoRoot();
    // The clock moves only when told to, so the five-second limit is tested without waiting.
    auto clock = std::make_shared<platform::ManualClock>(QDateTime::currentDateTimeUtc());
    auto manager = makeManager(clock);
    scan();
    ASSERT_EQ(manager->items().size(), 2u);
    ASSERT_TRUE(QDir(m_root + QStringLiteral("/Applications/Studio.app")).removeRecursively());
    // Studio.app is already gone from disk, so the list still holding two items shows that this
    // activation validated nothing.
    manager->applicationWillBecomeActive(); // within 5 s of construction: nothing
    manager->waitUntilIdle();
    EXPECT_EQ(manager->items().size(), 2u);
    // One millisecond past the five-second limit, so the next activation validates, drops
    // Studio.app and leaves Maccy.app.
    clock->advance(5001);
    manager->applicationWillBecomeActive();
    manager->waitUntilIdle();
    EXPECT_EQ(manager->items().size(), 1u) << "the list is validated";
}

} // namespace
} // namespace purgo
