/*
 * Tests the application search from its single rules up to a complete run: which paths pass the
 * filter, how results are batched, how identifiers are read from file names, and how folders are
 * walked. The search reaches its surroundings through a set of service callbacks, which the
 * fixture fills with recorders and prepared data over a temporary root. Results arrive on the
 * delegate's serial queue, so a test drains that queue or waits for the completion before it reads
 * them. Batching follows a manual clock that moves only when a test advances it.
 */
#include "engine/apps/AppsSearcherBase.h"

#include "engine/apps/ScanLocationManager.h"
#include "engine/kb/domains/BundleFilePathPrefixTree.h"
#include "engine/files/FileItem.h"
#include "engine/files/SharedSkipList.h"
#include "engine/files/SystemSkipList.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <algorithm>
#include <mutex>
#include <semaphore>

using namespace purgo;

namespace {

// Answers no for every path, which leaves the user's skip tree as the one list that can exclude
// something in these tests.
class NoSystemSkipList final : public SystemSkipList
{
public:
    bool contains(const QString &, bool) const override { return false; }
};

/// The separation engine as the search sees it: records every delivery in order.
class RecordingDelegate final : public AppsSearcherDelegate
{
public:
    // Deliveries run on this queue while the test thread may be polling, so every callback below
    // takes the lock before it touches the recorded lists.
    platform::DispatchQueue getWorkingQueue() override { return queue; }
    void onFoundAppsPaths(const QStringList &paths) override
    {
        std::lock_guard guard(lock);
        // An empty delivery is recorded too, as "paths: " with nothing after it; the batching test
        // relies on seeing it.
        events.append("paths: " + paths.join(", "));
        allPaths.append(paths);
    }
    void onFoundBundleIdItems(const QList<BundleIdItemPtr> &items) override
    {
        std::lock_guard guard(lock);
        QStringList names;
        for (const auto &item : items) {
            // The suffix puts the strength of a reference into the event text, so comparing the
            // events also compares the strength.
            names.append(item->str + (item->strongAppReference ? " (strong)" : ""));
            allItems.append(item);
        }
        events.append("items: " + names.join(", "));
    }
    void onStartScanningPath(const QString &path) override
    {
        std::lock_guard guard(lock);
        scanned.append(path);
    }
    void onAppsSearchComplete() override
    {
        std::lock_guard guard(lock);
        events.append("complete");
        complete = true;
    }
    bool addAliasPath(const QString &path, int type) override
    {
        std::lock_guard guard(lock);
        aliases.append(QStringLiteral("%1 %2").arg(type).arg(path));
        return !path.isEmpty();
    }
    // Polled from the test thread. The flag is set under the same lock as the "complete" event, so
    // once this returns true the deliveries that ran before it on the serial queue are visible as
    // well.
    bool isComplete()
    {
        std::lock_guard guard(lock);
        return complete;
    }

    platform::SerialQueue queue{QStringLiteral("test.working")};
    std::mutex lock;
    QStringList events;
    QStringList allPaths;
    QList<BundleIdItemPtr> allItems;
    QStringList scanned;
    QStringList aliases;
    bool complete = false;
};

class AppsSearcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The root is a subfolder, which keeps the defaults file written beside it out of the tree
        // being searched. The home folder lies inside the root, as it does on a real system.
        m_root = m_dir.path() + "/root";
        m_home = m_root + "/Users/ann";
        for (const QString &folder : {m_home + "/Applications", m_root + "/Applications", m_root + "/System/Applications"})
            QDir().mkpath(folder);
        // Has to come before any call of p(), which resolves logical paths such as "/Applications"
        // against this root.
        platform::SystemRoot::set(m_root, m_home);
        ScanLocationManager::Environment env;
        // A private defaults file and empty callbacks keep the settings and running applications
        // of the machine from adding scan locations, so the walked folders are the same
        // everywhere.
        env.defaults = platform::UserDefaults::atPath(m_dir.path() + "/defaults.plist");
        env.previousLaunchedVersion = [] { return std::nullopt; };
        env.runningApplicationBundles = [] { return QStringList(); };
        env.skippedFolders = [] { return QStringList(); };
        m_locations = ScanLocationManager::make(env);
        m_skipTree = std::make_shared<UserBundleFilePathPrefixTree>();
        SharedSkipList::shared().reset();
    }
    void TearDown() override
    {
        platform::SystemRoot::reset();
        SharedSkipList::shared().reset();
    }

    QString p(const QString &logical) const { return platform::SystemRoot::resolve(logical); }

    // Builds a new set of services on each call. The callbacks capture this and read the members
    // when they are called, so a test may still change m_inaccessible or m_registry after the
    // search is made. The clock, the locations and the skip tree are copied here, so replacing one
    // of those has to happen before the call.
    AppsSearcherServices services()
    {
        AppsSearcherServices s;
        s.updateStatus = [this](const QString &line) {
            std::lock_guard guard(m_lock);
            m_status.append(line);
        };
        s.registerWithApps = [this](const QStringList &paths) {
            std::lock_guard guard(m_lock);
            m_registered.append(paths);
        };
        s.setCachedSizes = [this](const std::optional<QHash<QString, qint64>> &sizes) {
            std::lock_guard guard(m_lock);
            // Kept as an optional, so that "no sizes" (nullopt) stays distinct from an empty
            // table.
            m_cachedSizes.append(sizes);
        };
        s.isUserFolderAccessibleCachedValue = [this] { return m_homeReadable; };
        s.isPathAccessible = [this](const QString &path) { return !m_inaccessible.contains(path); };
        s.extGroups = [this] { return m_extGroups; };
        // An identifier missing from m_registry yields an empty list, which stands for an
        // application the system does not know.
        s.applicationURLsForBundleIdentifier = [this](const QString &id) {
            QList<QUrl> urls;
            for (const QString &path : m_registry.value(id))
                urls.append(QUrl::fromLocalFile(path));
            return urls;
        };
        s.scanLocations = m_locations;
        s.skipTree = m_skipTree;
        s.onSkippedWithPath = [this](const QString &path) {
            std::lock_guard guard(m_lock);
            m_skippedReported.append(path);
        };
        s.systemSkipList = std::make_shared<NoSystemSkipList>();
        // An unknown identifier gives a null group, which means the knowledge base says nothing
        // about it.
        s.groupLookup = [this](const DomainIdentifier &identifier) { return m_groups.value(identifier.uniqueIdentifier()); };
        s.homeDirectory = m_home;
        s.clock = m_clock;
        s.spotlightMaxWait = 20.0;
        return s;
    }

    // Without an identifier the property list is still written, just without the key; that is
    // enough for tests that look only at paths.
    QString makeApp(const QString &path, const QString &identifier = QString())
    {
        QVariantMap info;
        if (!identifier.isEmpty())
            info.insert("CFBundleIdentifier", identifier);
        test::writeFile(path + "/Contents/Info.plist", platform::PropertyList::write(info, platform::PropertyList::Format::Xml).value());
        return path;
    }
    // The flag has three states: separate, not separate, and unstated for nullopt. The group is
    // stored under the domain's unique identifier, the same key the groupLookup service uses.
    void setSeparateApp(const QString &identifier, std::optional<bool> separate)
    {
        const DomainIdentifierPtr domain = DomainBundleIdentifier::make(identifier);
        m_groups.insert(domain->uniqueIdentifier(),
                        std::make_shared<KnowledgeRecordGroup>(domain, std::nullopt, separate, std::nullopt, false, false, nullptr));
    }
    // Returns a copy made under the lock, because status lines can be added from another thread
    // while a test is looking at them.
    QStringList status()
    {
        std::lock_guard guard(m_lock);
        return m_status;
    }

    QTemporaryDir m_dir;
    QString m_root;
    QString m_home;
    std::shared_ptr<ScanLocationManager> m_locations;
    std::shared_ptr<UserBundleFilePathPrefixTree> m_skipTree;
    std::shared_ptr<platform::ManualClock> m_clock = std::make_shared<platform::ManualClock>();
    std::mutex m_lock;
    QStringList m_status;
    QList<QStringList> m_registered;
    QList<std::optional<QHash<QString, qint64>>> m_cachedSizes;
    QStringList m_skippedReported;
    QSet<QString> m_inaccessible;
    bool m_homeReadable = true;
    QList<QList<std::optional<QString>>> m_extGroups;
    QHash<QString, QStringList> m_registry;
    QHash<QString, KnowledgeRecordGroupPtr> m_groups;
};

/// A read-only mount of this machine, or nothing.
QString readOnlyMount()
{
    // Each line of this Linux table holds fields separated by spaces, with the mount point second
    // and the options fourth. On a system without the file the result is empty, and the read-only
    // case is left out.
    QFile mounts("/proc/self/mounts");
    if (!mounts.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : mounts.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // The options are split at commas so that "ro" must be a whole option; a text search would
        // also match "errors=remount-ro". The folder check passes over file mounts, and also names
        // with spaces, which the table writes as escapes.
        if (fields.size() > 3 && fields.at(3).split(',').contains("ro") && QFileInfo(QString::fromUtf8(fields.at(1))).isDir())
            return QString::fromUtf8(fields.at(1));
    }
    return {};
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Filters

TEST_F(AppsSearcherTest, FilterRulesApplyInOrder)
{
    m_skipTree->addPath(p("/Applications/Skipped"));
    const QString userLocation = p("/opt/Games");
    QDir().mkpath(userLocation);
    ASSERT_TRUE(m_locations->addUserLocation(userLocation));
    const QString readOnly = readOnlyMount();
    QDir().mkpath(p("/Volumes"));
    // A link to an existing read-only mount gives the test a read-only volume without the right to
    // mount one.
    if (!readOnly.isEmpty())
        QFile::link(readOnly, p("/Volumes/ReadOnly"));

    struct Row
    {
        const char *name;
        QString path;
        AppPathSource source;
        bool inaccessible;
        bool expected;
    };
    const AppPathSource spotlight = AppPathSource::spotlight;
    // A rejection by the skip list or as a temporary item comes first; then known places pass even
    // when inaccessible, and other paths depend on their source. The annex row guards the folder
    // boundary: "/Users/annex" begins with the text "/Users/ann" but does not lie inside that
    // folder, so a plain prefix comparison would let it through.
    const Row rows[] = {
        {"in the skip list", p("/Applications/Skipped/X.app"), spotlight, false, false},
        {"temporary items", p("/private/var/folders/ab/cd/X.app"), AppPathSource::folderWalk, false, false},
        {"a writable volume", p("/Volumes/Disk/X.app"), spotlight, false, true},
        {"Applications, even when inaccessible", p("/Applications/X.app"), spotlight, true, true},
        {"the home folder", m_home + "/Downloads/X.app", spotlight, true, true},
        {"a sibling of the home folder", m_root + "/Users/annex/X.app", spotlight, true, false},
        {"a scan location", userLocation + "/Deep/X.app", spotlight, true, true},
        {"found by the walk", p("/opt/Other/Walked.app"), AppPathSource::folderWalk, true, true},
        {"found by identifier, inaccessible", p("/opt/Other/Lookup.app"), AppPathSource::bundleIdentifierLookup, true, false},
        {"found by identifier, accessible", p("/opt/Other/Open.app"), AppPathSource::bundleIdentifierLookup, false, true},
    };
    const auto search = AppsSearcherBase::make(services());
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The callback reads this set at the time of the call, so adding the path after the search
        // was made still takes effect. Each row has its own path and does not disturb the others.
        if (row.inaccessible)
            m_inaccessible.insert(row.path);
        EXPECT_EQ(search->shouldDisplayAppWithPath(row.path, row.source), row.expected);
    }
    // The temporary item and the inaccessible paths are turned down as well, but without a report.
    EXPECT_EQ(m_skippedReported, QStringList{p("/Applications/Skipped/X.app")}) << "only a skipped path is reported";
    if (!readOnly.isEmpty()) {
        // A path from the folder walk passed above even when inaccessible, so the read-only volume
        // must be what rejects this one. The application need not exist for that.
        EXPECT_FALSE(search->shouldDisplayAppWithPath(p("/Volumes/ReadOnly/purgo-missing/X.app"), AppPathSource::folderWalk))
            << "a read-only volume";
    }
}

TEST_F(AppsSearcherTest, AnApplicationOutsideTheSkipListLeavesTheSharedFlagClear)
{
    // The skip tree of the user's list reports every path it is asked about to the shared flag;
    // the search asks it without that report.
    m_skipTree->addPath(p("/Applications/Skipped"));
    const QString app = makeApp(p("/Applications/Shown.app"));
    const QString skipped = makeApp(p("/Applications/Skipped/Hidden.app"));
    AppsSearcherServices s = services();
    // Replaces the recording callback with the real shared list, so the test sees the flag that
    // the rest of the program would see.
    s.onSkippedWithPath = [](const QString &path) { SharedSkipList::shared().onSkippedWithPath(path); };
    const auto search = AppsSearcherBase::make(s);
    // The shown application has to be asked about first: the skipped one raises the flag, and
    // nothing in this test lowers it again.
    EXPECT_TRUE(search->shouldDisplayAppWithPath(app, AppPathSource::spotlight));
    EXPECT_FALSE(SharedSkipList::shared().hasSkippedApps());
    EXPECT_FALSE(search->shouldDisplayAppWithPath(skipped, AppPathSource::spotlight));
    EXPECT_TRUE(SharedSkipList::shared().hasSkippedApps());
}

TEST_F(AppsSearcherTest, ASkippedApplicationStillReachesTheSeparation)
{
    // The separation keeps it out of every list; without it, its preferences and caches would
    // be offered as the remains of an application that is still installed.
    m_skipTree->addPath(p("/Applications/Skipped"));
    auto delegate = std::make_shared<RecordingDelegate>();
    const auto search = AppsSearcherBase::make(services());
    search->setDelegate(delegate);
    const QString skipped = p("/Applications/Skipped/Hidden.app"), shown = p("/Applications/Shown.app");
    const QString temporary = p("/private/var/folders/ab/cd/X.app");
    // The filter says no to both the skipped and the temporary path, yet here the skipped one is
    // delivered and the temporary one is dropped. A change that forwards only what passes the
    // filter would lose the first.
    search->processAppWithPaths({skipped, shown, temporary}, AppPathSource::spotlight);
    // An empty task on a serial queue returns after everything queued before it, so the lists can
    // be read without the lock from here on.
    delegate->queue.sync([] {});
    EXPECT_EQ(delegate->allPaths, (QStringList{skipped, shown}));
    EXPECT_EQ(m_skippedReported, QStringList{skipped});
}

TEST_F(AppsSearcherTest, PathsAreExaminedOnceAndKeepTheirOrder)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    const auto search = AppsSearcherBase::make(services());
    search->setDelegate(delegate);
    const QString a = p("/Applications/A.app"), b = p("/Applications/B.app"), c = p("/Applications/C.app");
    const QString hidden = p("/opt/Hidden.app");
    m_inaccessible.insert(hidden);
    // The earlier of the two equal paths is dropped, which leaves b, hidden, a, c; hidden is then
    // filtered out as inaccessible, and b, a, c are delivered.
    search->processAppWithPaths({a, b, hidden, a, c}, AppPathSource::spotlight);
    // A full second lets the next delivery go out at once instead of waiting in a batch; this test
    // is about order and repetition, not timing.
    m_clock->advance(1000);
    // Coming from the folder walk, hidden would now pass the filter, but it was examined before
    // and is not looked at again. Since c is known too, this call delivers nothing, although the
    // whole list is still registered.
    search->processAppWithPaths({c, hidden}, AppPathSource::folderWalk);
    // An empty list is not even registered: m_registered ends up with three entries for four
    // calls.
    search->processAppWithPaths({}, AppPathSource::folderWalk);
    m_clock->advance(1000);
    const QString d = p("/Applications/D.app");
    search->processAppWithPaths({d}, AppPathSource::folderWalk);
    delegate->queue.sync([] {});
    EXPECT_EQ(m_registered, (QList<QStringList>{{a, b, hidden, a, c}, {c, hidden}, {d}})) << "whole lists, before filtering";
    EXPECT_EQ(delegate->allPaths, (QStringList{b, a, c, d}))
        << "the later of two equal paths stays; a path filtered once is not examined again";
}

TEST_F(AppsSearcherTest, BatchesAreOneSecondApartAndTheCompletionFlushes)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    const auto search = AppsSearcherBase::make(services());
    search->setDelegate(delegate);
    const auto item = [](const char *id) { return BundleIdItem::bundleId(QString::fromLatin1(id), false); };
    struct Step
    {
        qint64 advanceMs;
        std::function<void()> action;
    };
    // Measured from the first batch, the calls fall at 500, 900, 999 and 1000 ms, and the last one
    // releases b, c and d. It sends paths only, so i1 stays behind. The date then moves to 1000,
    // which makes i2 at 1999 ms one millisecond too early, and both items wait for the completion.
    const Step steps[] = {
        {0, [&] { search->notifyDelegateAboutFoundAppWithPaths({"a"}); }},   // the first batch goes at once
        {500, [&] { search->notifyDelegateAboutFoundAppWithPaths({"b"}); }}, // waits
        {400, [&] { search->notifyDelegateAboutFoundBundleIdItem(item("i1")); }}, // waits: one date for both
        {99, [&] { search->notifyDelegateAboutFoundAppWithPaths({"c"}); }},  // 999 ms: still waits
        {1, [&] { search->notifyDelegateAboutFoundAppWithPaths({"d"}); }},   // 1000 ms: b, c, d go
        {999, [&] { search->notifyDelegateAboutFoundBundleIdItem(item("i2")); }}, // waits
        {0, [&] { search->notifyDelegateAboutFoundAppWithPaths({}); }},       // nothing
        {0, [&] { search->notifyDelegateAboutComplete(); }},                  // flushes both lists
    };
    for (const Step &step : steps) {
        // The clock moves before the action, so each number is the gap since the previous step.
        m_clock->advance(step.advanceMs);
        step.action();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate->isComplete(); }, 10000));
    // No path is waiting when the completion flushes, but the path list is still delivered, empty
    // and ahead of the items. The "complete" event has to be the last one.
    EXPECT_EQ(delegate->events, (QStringList{"paths: a", "paths: b, c, d", "paths: ", "items: i1, i2", "complete"}));
    EXPECT_TRUE(status().contains("End search apps..."));
}

TEST_F(AppsSearcherTest, ADelegateGoneBeforeTheCompletionRunsIsLogged)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    // This copy refers to the same queue and outlives the delegate, so the test can still drain it
    // after the delegate is gone.
    platform::SerialQueue working = delegate->queue;
    const auto search = AppsSearcherBase::make(services());
    search->setDelegate(delegate);
    std::binary_semaphore hold(0);
    // Blocks the queue so that the completion is queued but cannot run yet. The delegate is
    // released in that gap, and only then does the semaphore let the queue go on.
    working.async([&] { hold.acquire(); });
    search->notifyDelegateAboutComplete();
    // Drops the last owning pointer. The log line expected below appears only because neither the
    // search nor the queued completion keeps the delegate alive.
    delegate.reset();
    hold.release();
    working.sync([] {});
    // QStringList::contains compares whole entries, so the longer line does not count as the
    // shorter one in the second check.
    EXPECT_TRUE(status().contains("End search apps... Delegate is nil..."));
    EXPECT_FALSE(status().contains("End search apps..."));

    // Without a delegate nothing is queued at all.
    const auto orphan = AppsSearcherBase::make(services());
    // The orphan writes to the same status list, so a count that stays at one shows that it logged
    // nothing.
    orphan->notifyDelegateAboutFoundAppWithPaths({"x"});
    orphan->notifyDelegateAboutComplete();
    EXPECT_EQ(status().count("End search apps... Delegate is nil..."), 1);
}

// ---------------------------------------------------------------------------------------------
// Identifiers

TEST(BundleIdentifierFromNamesTest, SeparatesIdentifiersFromLibraryNames)
{
    struct Row
    {
        const char *name;
        bool isDirectory;
        std::optional<QString> expected;
    };
    // A name is reduced step by step and must keep at least three non-empty components. From
    // "com.example.app.LSSharedFileList.plist" the last two parts are removed, leaving
    // com.example.app. "com.example.plist" leaves only two components and gives nothing. Text in
    // front of the identifier, such as "widget-", "group." or a team prefix, is dropped as well.
    const Row rows[] = {
        {"com.example.app.plist", false, "com.example.app"},
        {"widget-com.example.clock.plist", false, "com.example.clock"},
        {"single.plist", false, std::nullopt},
        {"com.example.plist", false, std::nullopt},
        {"com.example.app.plist.plist", false, "com.example.app"},
        {"com.example.app.LSSharedFileList.plist", false, "com.example.app"},
        {"com.example.app.plist.LSSharedFileList.plist", false, "com.example.app"},
        {".plist", false, std::nullopt},
        {"x.plist", false, std::nullopt},
        {".plist.plist", false, std::nullopt},
        {".LSSharedFileList.plist", false, std::nullopt},
        {"com.example.app", true, "com.example.app"},
        {"com.example.app.plist", true, "com.example.app"},
        {"com.example.app.data", false, "com.example.app"},
        {"group.com.example.shared", true, "com.example.shared"},
        {"ABCDE12345.com.example.tool", true, "com.example.tool"},
        {"noDotsAtAll", true, std::nullopt},
        {"a.b", true, std::nullopt},
        // A hidden file or an empty component names no application.
        {"a..b", true, std::nullopt},
        {".com.acme.x.plist.lock", false, std::nullopt},
        {"a..b.plist", false, std::nullopt},
        {"com.acme.x.", true, std::nullopt},
        {".com.acme.x", true, std::nullopt},
        {"com.acme.x.plist", false, "com.acme.x"},
        {"com.example.App.PLIST", false, "com.example.App"}, // a file loses any extension
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The folder flag matters because a file loses its last extension whatever it is, so
        // "com.example.app.data" gives com.example.app, while a folder name is kept apart from
        // known endings such as ".plist".
        EXPECT_EQ(BundleIDsSearcher::separateBundleID(QString::fromUtf8(row.name), row.isDirectory), row.expected);
    }
    // The saved-state suffix is matched with its exact case and is required: "savedstate" in lower
    // case, or a name without the suffix, gives no identifier.
    EXPECT_EQ(BundleIDsSearcher::savedApplicationStateBundleIdFromName("com.example.app.savedState"),
              std::optional<QString>("com.example.app"));
    EXPECT_EQ(BundleIDsSearcher::savedApplicationStateBundleIdFromName("com.example.app.savedstate"), std::nullopt);
    EXPECT_EQ(BundleIDsSearcher::savedApplicationStateBundleIdFromName("com.example.app"), std::nullopt);
    // The rule against empty components holds here too, so a leading dot or two dots in a row give
    // no identifier even when the suffix is right.
    for (const char *name : {".com.example.app.savedState", "com..app.savedState", ".savedState"})
        EXPECT_EQ(BundleIDsSearcher::savedApplicationStateBundleIdFromName(QString::fromUtf8(name)), std::nullopt) << name;
}

TEST_F(AppsSearcherTest, StrongReferencesFollowTheKnowledgeBase)
{
    setSeparateApp("com.example.separate", true);
    setSeparateApp("com.example.notseparate", false);
    setSeparateApp("com.example.unstated", std::nullopt);
    setSeparateApp("com.apple.separate", true);
    // The lookup reads m_groups when it is called, so it sees the groups registered above.
    const BundleIdItem::GroupLookup lookup = services().groupLookup;
    struct Row
    {
        const char *identifier;
        bool requested;
        bool expected;
    };
    // A reference is strong when it was requested, the group does not state "not separate", and
    // the identifier does not start with "com.apple.". That prefix outweighs the knowledge base:
    // com.apple.separate stays weak although its group says separate. Plain "com.apple" lacks the
    // final dot and is treated like any other identifier.
    const Row rows[] = {{"com.example.separate", true, true},     {"com.example.notseparate", true, false},
                        {"com.example.unstated", true, true},     {"com.example.nogroup", true, true},
                        {"com.apple.separate", true, false},      {"com.apple.nogroup", true, false},
                        {"com.example.separate", false, false},   {"com.apple", true, true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.identifier) + (row.requested ? " requested" : ""));
        const BundleIdItemPtr item = BundleIdItem::bundleId(QString::fromLatin1(row.identifier), row.requested, lookup);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->str, QString::fromLatin1(row.identifier));
        EXPECT_EQ(item->strongAppReference, row.expected);
    }
    // No identifier means no item; the search accepts such a null pointer and ignores it, as the
    // next test shows.
    EXPECT_EQ(BundleIdItem::bundleId(std::nullopt, true, lookup), nullptr);
}

TEST_F(AppsSearcherTest, TheFirstItemOfAnIdentifierWins)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    const auto search = AppsSearcherBase::make(services());
    search->setDelegate(delegate);
    const QString registered = p("/Users/Shared/Prefs Tool.app");
    m_registry.insert("com.example.prefs", {registered});
    // The weak item comes first and is kept; the strong one for the same identifier is dropped
    // rather than merged. Whoever feeds the search must therefore hand over the strong sources
    // before the weak ones.
    search->processBundleIdItem(BundleIdItem::bundleId(QString("com.example.prefs"), false));
    search->processBundleIdItem(BundleIdItem::bundleId(QString("com.example.prefs"), true, services().groupLookup));
    search->processBundleIdItem(nullptr);
    // The result tells whether the registry has an application for the identifier. However often
    // that application is asked for, its path reaches the delegate once.
    EXPECT_TRUE(search->addAdditionalPathsForBundleID("com.example.prefs"));
    EXPECT_FALSE(search->addAdditionalPathsForBundleID("com.example.unknown"));
    // The clock stands still in this test, so anything held back by batching is delivered only
    // through this flush.
    search->notifyDelegateAboutComplete();
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate->isComplete(); }, 10000));
    ASSERT_EQ(delegate->allItems.size(), 1);
    EXPECT_FALSE(delegate->allItems.first()->strongAppReference);
    EXPECT_EQ(delegate->allPaths, QStringList{registered}) << "the registry's application, once";
}

// ---------------------------------------------------------------------------------------------
// The folder walk

namespace {

// Needs no lock and no waiting: the walk reports during the call, and the tests read these lists
// as soon as it returns.
class WalkRecorder final : public FileManageAppsSearcherDelegate
{
public:
    bool isCanSearchInHomeFolder() override { return true; }
    void onFileManageAppsSearcherStartScanningPath(const QString &path) override { started.append(path); }
    void onFileManageAppsSearcherFoundAppWithPath(const QString &path) override { found.append(path); }
    void onFileManageAppsSearcherDone() override {}
    void onFileManageAppsSearcherFoundAliasPath(const QString &path, int type) override
    {
        aliases.append(QStringLiteral("%1 %2").arg(type).arg(path));
    }
    QStringList started;
    QStringList found;
    QStringList aliases;
};

} // namespace

TEST_F(AppsSearcherTest, TheWalkFindsApplicationsAtTheirDepthAndFollowsAliasesOneStep)
{
    const QString apps = p("/Applications");
    // These lie in the folder itself or one level below it. A hidden name and an upper-case suffix
    // do not keep an application from being found.
    QStringList expected{makeApp(apps + "/A.app"), makeApp(apps + "/Utilities/U.app"), makeApp(apps + "/.Hidden.app"),
                         makeApp(apps + "/Mixed.APP")};
    // None of these four may be found: one lies a level too deep, one sits inside another
    // application, and the last two are in a framework and a backup folder, which the walk does
    // not enter.
    makeApp(apps + "/Utilities/Sub/Too Deep.app");
    makeApp(apps + "/A.app/Contents/Helpers/Inner.app");
    makeApp(apps + "/Kit.framework/Inner.app");
    makeApp(apps + "/Backups.backupdb/Old.app");
    test::writeFile(apps + "/notes.txt", "not an application");
    const QString tool = makeApp(p("/opt/Tools/Tool.app"));
    QDir().mkpath(p("/opt/Plain"));
    // Four kinds of link: to an application, to a missing target, to another link, and to a plain
    // folder. The first two are reported as aliases; the chain and the folder link are not.
    ASSERT_TRUE(QFile::link(tool, apps + "/Alias To Tool.app"));
    ASSERT_TRUE(QFile::link(p("/opt/Missing.app"), apps + "/Broken"));
    ASSERT_TRUE(QFile::link(apps + "/Alias To Tool.app", apps + "/Chain"));
    ASSERT_TRUE(QFile::link(p("/opt/Plain"), apps + "/FolderLink"));
    // A location added by the user is walked further down than Applications: this application lies
    // five levels deep and is found, while the third level under Applications was already too
    // deep.
    const QString deep = p("/opt/Deep");
    expected.append(makeApp(deep + "/a/b/c/d/Deep.app"));
    ASSERT_TRUE(m_locations->addUserLocation(deep));
    const QString locked = p("/opt/Locked");
    QDir().mkpath(locked);
    ASSERT_TRUE(m_locations->addUserLocation(locked));
    m_inaccessible.insert(locked);

    // The local variable hides the method of the same name even within its own initialiser, so
    // this-> is needed to reach the method.
    const auto services = std::make_shared<const AppsSearcherServices>(this->services().withDefaults());
    FileManageAppsSearcher walker(services);
    auto recorder = std::make_shared<WalkRecorder>();
    walker.findAppsWithDelegate(recorder);

    QStringList found = recorder->found;
    found.sort();
    // The application behind the link is reported under its real path, not under the path of the
    // link.
    expected.append(tool);
    expected.sort();
    EXPECT_EQ(found, expected);
    // The standard locations come first and the user's own follow. The folder of the alias target
    // is not walked in this run, although it has become a location by the end of it.
    EXPECT_EQ(recorder->started, (QStringList{apps, m_home + "/Applications", p("/System/Applications"), deep}))
        << "an inaccessible location is left out";
    QStringList aliases = recorder->aliases;
    aliases.sort();
    // The link that leads to the application is reported with type 16 and the one without a target
    // with 17. They are sorted because the order of folder entries can differ between file
    // systems.
    EXPECT_EQ(aliases, (QStringList{"16 " + apps + "/Alias To Tool.app", "17 " + apps + "/Broken"}));
    EXPECT_TRUE(m_locations->getLocations().contains(p("/opt/Tools"))) << "the alias target's folder becomes a location";
    EXPECT_EQ(m_locations->sourceForLocation(p("/opt/Tools")), ScanLocationSource::searchInPath);
    // The new location remembers which alias led to it, so its origin can be traced back to the
    // link.
    EXPECT_TRUE(m_locations->locationsSources().value(p("/opt/Tools")).contains(apps + "/Alias To Tool.app"));
    const QStringList lines = status();
    EXPECT_EQ(lines.first(), "Start search apps in locations...");
    EXPECT_TRUE(lines.contains("Start search apps in " + deep + "..."));
    EXPECT_EQ(lines.last(), "End search apps in locations...");
}

TEST_F(AppsSearcherTest, WalkDepthIsCountedFromTheWalkedFolder)
{
    const QString top = p("/opt/Top");
    for (const char *path : {"/One.app", "/l1/Two.app", "/l1/l2/Three.app", "/l1/l2/l3/Four.app"})
        makeApp(top + QString::fromLatin1(path));
    struct Row
    {
        int depth;
        QStringList expected;
    };
    // Depth 1 covers the entries of the walked folder itself, and each further step adds one
    // level: 2 reaches /l1/Two.app and 3 reaches /l1/l2/Three.app. Zero and negative values set no
    // limit. The names are listed alphabetically, because the results are sorted before the
    // comparison.
    const Row rows[] = {{1, {"One.app"}},
                        {2, {"One.app", "Two.app"}},
                        {3, {"One.app", "Three.app", "Two.app"}},
                        {0, {"Four.app", "One.app", "Three.app", "Two.app"}},
                        {-1, {"Four.app", "One.app", "Three.app", "Two.app"}}};
    const auto services = std::make_shared<const AppsSearcherServices>(this->services().withDefaults());
    for (const Row &row : rows) {
        SCOPED_TRACE(row.depth);
        // A new walker for each row keeps anything remembered from one depth from affecting the
        // next.
        FileManageAppsSearcher walker(services);
        auto recorder = std::make_shared<WalkRecorder>();
        // findAppsInFolder takes no delegate and reports to the one passed here, so this call has
        // to come first. The tested tree is not a scan location, which is why nothing is found
        // yet.
        walker.findAppsWithDelegate(recorder); // the standard locations hold nothing here
        ASSERT_TRUE(recorder->found.isEmpty());
        walker.findAppsInFolder(top, row.depth);
        QStringList names;
        for (const QString &path : recorder->found)
            names.append(QFileInfo(path).fileName());
        names.sort();
        EXPECT_EQ(names, row.expected);
    }
}

// ---------------------------------------------------------------------------------------------
// The whole search

TEST_F(AppsSearcherTest, TheWholeSearchDeliversEachApplicationOnce)
{
    m_clock = std::make_shared<platform::ManualClock>(); // batches: the first goes, the rest wait
    const QString big = makeApp(p("/Applications/Big.app"), "com.example.big");
    // Two MiB puts this bundle above the 1 MiB threshold for recorded sizes. The bytes vary
    // because some file systems store long runs of zeros in little or no space, which could make
    // the bundle look small.
    QByteArray payload(2 * 1024 * 1024, '\0');
    for (int i = 0; i < payload.size(); ++i)
        payload[i] = char(i * 31 + i / 7);
    test::writeFile(big + "/Contents/Resources/data.bin", payload);
    const QString small = makeApp(p("/Applications/Small.app"), "com.example.small");
    const QString utility = makeApp(p("/Applications/Utilities/Util.app"), "com.example.util");
    // Lies in the home folder but outside its Applications folder, so the folder walk does not
    // come across it; finding it depends on the metadata query.
    const QString inHome = makeApp(m_home + "/Games/Home Game.app", "com.example.homegame");
    m_skipTree->addPath(p("/Applications/Skipped"));
    makeApp(p("/Applications/Skipped/Skip.app"), "com.example.skip");
    // The Library: containers, preferences and saved states.
    QDir().mkpath(m_home + "/Library/Containers/com.example.sandboxed");
    // The "group." prefix is removed, so this container yields com.example.shared.
    QDir().mkpath(m_home + "/Library/Containers/group.com.example.shared");
    // Of the three preference files, the first belongs to an application that is also found by
    // path, the second has a prefix to strip, and loginwindow has no dots and therefore yields no
    // identifier.
    test::writeFile(m_home + "/Library/Preferences/com.example.small.plist", "x");
    test::writeFile(m_home + "/Library/Preferences/widget-com.example.widget.plist", "x");
    test::writeFile(m_home + "/Library/Preferences/loginwindow.plist", "x");
    QDir().mkpath(m_home + "/Library/Saved Application State/com.example.state.savedState");
    // What only an application leaves: a recent-documents list, a tile in the Dock.
    test::writeFile(m_home + "/Library/Application Support/com.apple.sharedfilelist/"
                             "com.apple.LSSharedFileList.ApplicationRecentDocuments/com.example.recent.sfl3",
                    "bplist00");
    // The tile's identifier is nested three levels deep in this property list. The file is itself
    // a preference too, which is why com.apple.dock appears among the expected items as a weak
    // one.
    ASSERT_TRUE(platform::PropertyList::writeFile(
                    m_home + "/Library/Preferences/com.apple.dock.plist",
                    QVariantMap{{"persistent-apps", QVariantList{QVariantMap{{"tile-data", QVariantMap{{"bundle-identifier", "com.example.tile"}}}}}}},
                    platform::PropertyList::Format::Xml)
                    .ok());
    // The missing identifier is passed over, and com.example.small was already taken from the
    // preferences, so this source adds only com.example.extension.
    m_extGroups = {{QString("com.example.extension"), std::nullopt}, {QString("com.example.small")}};
    // No walked folder contains this application and the first batch is not expected to hold it.
    // It is reached through the registry, by the identifier of its container.
    const QString elsewhere = makeApp(p("/Users/Shared/Registered.app"), "com.example.sandboxed");
    m_registry.insert("com.example.sandboxed", {elsewhere});

    auto delegate = std::make_shared<RecordingDelegate>();
    const auto search = AppsSearcherBase::make(services());
    search->findAppsWithDelegate(delegate);
    // The search runs in the background and is waited for in real time, while the manual clock
    // stays still, so later batches are held until the end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate->isComplete(); }, 60000));

    QStringList paths = delegate->allPaths;
    paths.sort();
    // The skipped one too: the separation keeps it out of the lists.
    QStringList expected{big, small, utility, inHome, elsewhere, p("/Applications/Skipped/Skip.app")};
    expected.sort();
    EXPECT_EQ(paths, expected) << "each application once";
    EXPECT_EQ(m_skippedReported, QStringList{p("/Applications/Skipped/Skip.app")});

    // Not sorted, since the order is part of what is checked. The first item of an identifier
    // wins, so sources that prove an application have to come before the preferences, which give
    // only weak items.
    QStringList items;
    for (const auto &item : delegate->allItems)
        items.append(item->str + (item->strongAppReference ? "+" : ""));
    // A saved state, a recent-documents list and a Dock tile show that an identifier was an
    // application's, as a container does; they come before the preferences.
    EXPECT_EQ(items, (QStringList{"com.example.sandboxed+", "com.example.shared+", "com.example.state+", "com.example.recent+",
                                  "com.example.tile+", "com.apple.dock", "com.example.small", "com.example.widget", "com.example.extension"}));

    // The first batch is the metadata query's; everything else waited for the completion.
    ASSERT_GE(delegate->events.size(), 3);
    EXPECT_TRUE(delegate->events.first().startsWith("paths: "));
    for (const QString &path : {big, small, utility, inHome})
        EXPECT_TRUE(delegate->events.first().contains(path)) << path.toStdString();
    // Nothing may follow the completion, because a receiver can take it as the sign that its lists
    // are final.
    EXPECT_EQ(delegate->events.last(), "complete");
    EXPECT_EQ(delegate->scanned, (QStringList{p("/Applications"), m_home + "/Applications", p("/System/Applications")}));

    // The sizes are handed over once for the whole search, as a table and not as the null value
    // used when there is nothing to record.
    ASSERT_EQ(m_cachedSizes.size(), 1);
    ASSERT_TRUE(m_cachedSizes.first().has_value());
    EXPECT_EQ(m_cachedSizes.first()->keys(), QList<QString>{big}) << "only bundles above 1 MiB";

    // These lines give the order of the phases: the metadata query, then the folder walk, then the
    // identifiers from containers, saved states, preferences and extensions, and last the
    // completion.
    const QStringList expectedStatus{"Start search apps using Spotlight...",
                                     "End search apps using Spotlight...",
                                     "Process result of search apps using Spotlight...",
                                     "Start search apps in folders...",
                                     "Start search apps in locations...",
                                     "End search apps in locations...",
                                     "Start search bundle ids...",
                                     "Start search bundle ids in ~/Library/Containers ...",
                                     "Start search bundle ids in ~/Library/Saved Application State ...",
                                     "Start search bundle ids in ~/Library/Preferences ...",
                                     "Start search bundle ids using extensions ...",
                                     "Search apps is about to end...",
                                     "End search apps..."};
    QStringList main = status();
    // The lines removed here contain the paths of the walked folders; without them the list
    // compares the same on every machine. The summary lines for "in folders" and "in locations" do
    // not match the prefixes and stay.
    main.erase(std::remove_if(main.begin(), main.end(), [](const QString &line) {
                   // The lines of each location name its path.
                   return line.startsWith("Start search apps in /") || line.startsWith("End search apps in /");
               }),
               main.end());
    EXPECT_EQ(main, expectedStatus);
}

TEST_F(AppsSearcherTest, WithTheHomeFolderUnreadableNoIdentifierIsSearched)
{
    // A container and an extension are both set up, so the empty result comes from this flag and
    // not from a lack of data. The extension is left out too, although its identifier does not
    // come from the home folder.
    m_homeReadable = false;
    QDir().mkpath(m_home + "/Library/Containers/com.example.sandboxed");
    m_extGroups = {{QString("com.example.extension")}};
    auto delegate = std::make_shared<RecordingDelegate>();
    const auto search = AppsSearcherBase::make(services());
    search->findAppsWithDelegate(delegate);
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate->isComplete(); }, 60000));
    EXPECT_TRUE(delegate->allItems.isEmpty());
    EXPECT_FALSE(status().contains("Start search bundle ids..."));
    // The size callback is still called once without any bundle to record, and receives nullopt
    // instead of an empty table.
    EXPECT_EQ(m_cachedSizes, (QList<std::optional<QHash<QString, qint64>>>{std::nullopt})) << "no size recorded: null";
}
