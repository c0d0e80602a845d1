/*
 * Tests the index of applications nested inside other applications: how bundles are read in the
 * background, how identifiers are normalised, and how the result is split into subdomains and
 * identifiers to hide. The fixture writes small Info.plist bundles into a temporary folder and
 * puts a scripted reader behind the searcher, so a test decides each answer and can check which
 * questions were asked. The resolution itself is tested on plain maps, without reader or disk. The
 * last tests use generated application trees with the caching reader, whose background saves must
 * be awaited before the cache folder is inspected.
 */
#include "engine/leftovers-engine/SubdomainsSearcher.h"

#include "foundation/guard/LimitedTimePerformer.h"
#include "platform/PropertyList.h"
#include "tools/demo-root/DemoTree.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QVariantMap>

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>

using namespace purgo;

namespace {

using Map = SubdomainsSearcher::Map;

/// Answers nested applications by application identifier and records what it was asked; can
/// hold its answers back until released.
class FakeNestedReader final : public NestedAppsReader
{
public:
    // Called from a background reading, not from the test's thread: registerWithApps has already
    // returned while this call still blocks on held. The question is recorded before the wait, so
    // it is listed even when its answer is held back.
    Answer searchSubdomainApps(const QString &appFolder, const QString &bundleIdentifier, const QString &version) override
    {
        std::unique_lock lock(m_mutex);
        asked.append(QDir(appFolder).dirName() + QLatin1Char(' ') + bundleIdentifier + QLatin1Char(' ') + version);
        m_started = true;
        m_changed.notify_all();
        // The wait gives up the mutex while it sleeps, which lets waitUntilAsked and release take
        // it. With held false the predicate is true at once and nothing blocks.
        m_changed.wait(lock, [this] { return !held; });
        // An identifier without a scripted answer gets an empty one, so a test scripts just the
        // applications that contain something.
        return answers.value(bundleIdentifier);
    }
    void resetCache() override { ++resets; }

    void waitUntilAsked()
    {
        std::unique_lock lock(m_mutex);
        // m_started is not set back, so this waits for the first question and returns at once
        // after that.
        m_changed.wait(lock, [this] { return m_started; });
    }
    void release()
    {
        const std::lock_guard lock(m_mutex);
        // Changed under the mutex, so that a reader which has just tested the predicate cannot
        // fall asleep after the wake-up has gone by.
        held = false;
        m_changed.notify_all();
    }

    QHash<QString, Answer> answers;
    // Filled in the order the readings arrive, which is not fixed; sort it before comparing.
    QStringList asked;
    int resets = 0;
    // Set it before registering an application: from then on the reading side looks at it too.
    bool held = false;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_started = false;
};

class SubdomainsSearcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The value is written as well as the default, so the test starts switched on whatever was
        // kept under this key before.
        m_enabled = PreferenceItem<bool>::make(QStringLiteral("SubdomainsSearcher.enabled"), true);
        m_enabled->setValue(true);
        m_searcher = std::make_unique<SubdomainsSearcher>(
            SubdomainsSearcher::Options{m_reader, m_enabled, std::make_shared<LimitedTimePerformer>(nullptr)});
    }
    void TearDown() override
    {
        // Comes before the searcher is destroyed, so that no reading is still blocked inside the
        // reader when a test ends early with held set.
        m_reader->release();
        m_searcher.reset();
        m_enabled->setValue(true);
    }

    // Makes a bundle of nothing but Contents/Info.plist. What is nested in it comes from the
    // scripted reader, not from the disk.
    QString app(const QString &name, const QVariantMap &info)
    {
        const QString path = m_dir.filePath(name + QStringLiteral(".app"));
        QDir().mkpath(path + QStringLiteral("/Contents"));
        EXPECT_TRUE(platform::PropertyList::writeFile(path + QStringLiteral("/Contents/Info.plist"), info,
                                                      platform::PropertyList::Format::Xml));
        return path;
    }

    Map index()
    {
        Map map;
        // Nothing waits between registering and this call in the tests: they rely on the iteration
        // to take in the readings already queued.
        m_searcher->iterateAllSubdomains([&map](const QString &application, const QSet<QString> &nested) { map.insert(application, nested); });
        return map;
    }

    QTemporaryDir m_dir;
    std::shared_ptr<FakeNestedReader> m_reader = std::make_shared<FakeNestedReader>();
    PreferenceItem<bool>::Ptr m_enabled;
    std::unique_ptr<SubdomainsSearcher> m_searcher;
};

TEST_F(SubdomainsSearcherTest, ReadsEachApplicationOnceWithItsNormalisedIdentifierAndVersion)
{
    // The helper is found in two places under one name each; namesFor has to return both names
    // together.
    m_reader->answers.insert(QStringLiteral("com.vendor.tool"),
                             {{"com.vendor.tool.helper", {{"Contents/Library/LoginItems/H.app/Contents/Info.plist", {"Tool Helper"}},
                                                          {"elsewhere", {"Helper"}}}}});
    // The prefix "group." and the capital letter go, so the reader is asked for "com.vendor.tool".
    // Of the two versions the short one counts: 2.0, not 200.
    const QString tool = app(QStringLiteral("Tool"), {{"CFBundleIdentifier", "group.com.vendor.Tool"},
                                                      {"CFBundleShortVersionString", "2.0"}, {"CFBundleVersion", "200"}});
    // Without a short version the bundle version is taken, here 17. Bare has neither and is asked
    // with "Undefined_version".
    const QString lone = app(QStringLiteral("Lone"), {{"CFBundleIdentifier", "com.vendor.Lone"}, {"CFBundleVersion", "17"}});
    const QString bare = app(QStringLiteral("Bare"), {{"CFBundleIdentifier", "com.vendor.bare"}});
    // Neither the system's own "com.apple.mail" nor a bundle without an identifier may reach the
    // reader or the index.
    const QString system = app(QStringLiteral("Mail"), {{"CFBundleIdentifier", "com.apple.mail"}});
    const QString nameless = app(QStringLiteral("Nameless"), {{"CFBundleName", "Nameless"}});

    // Tool appears twice here and again in the next call, and Missing.app does not exist, yet the
    // reader must be asked exactly three times.
    m_searcher->registerWithApps({tool, lone, bare, system, nameless, tool, m_dir.filePath(QStringLiteral("Missing.app"))});
    m_searcher->registerWithApps({tool});
    EXPECT_EQ(index(), (Map{{"com.vendor.tool", {"com.vendor.tool.helper"}}, {"com.vendor.lone", {}}, {"com.vendor.bare", {}}}));
    m_reader->asked.sort();
    EXPECT_EQ(m_reader->asked, (QStringList{"Bare.app com.vendor.bare Undefined_version", "Lone.app com.vendor.lone 17",
                                            "Tool.app com.vendor.tool 2.0"}));
    EXPECT_EQ(m_searcher->namesFor(QStringLiteral("com.vendor.tool.helper")), (QSet<QString>{"Tool Helper", "Helper"}));
    // The lookup does not fold case: callers must pass the identifier in lower case.
    EXPECT_EQ(m_searcher->namesFor(QStringLiteral("COM.VENDOR.TOOL.HELPER")), QSet<QString>{});

    // A login item registered with the prefixed identifier matches the application read.
    m_searcher->registerLoginItemWithBundleId(QStringLiteral("group.com.vendor.Tool"), QStringLiteral("/ignored"));
    // The suite contains the tool, which has been read itself and is a login item. So the suite
    // keeps the tool and also takes over its helper, while the tool loses its own entry.
    m_reader->answers.insert(QStringLiteral("com.vendor.suite"), {{"com.vendor.tool", {}}});
    m_searcher->registerWithApps({app(QStringLiteral("Suite"), {{"CFBundleIdentifier", "com.vendor.suite"}})});
    Map subdomains;
    m_searcher->iterateAllSubdomains([&](const Map &map) { subdomains = map; }, [](const Map &) {});
    EXPECT_EQ(subdomains.value(QStringLiteral("com.vendor.suite")), (QSet<QString>{"com.vendor.tool", "com.vendor.tool.helper"}));
    EXPECT_FALSE(subdomains.contains(QStringLiteral("com.vendor.tool")));

    // After a reset the same path is read again.
    m_searcher->reset();
    EXPECT_EQ(index(), Map{});
    // Works only if the reset also forgot which paths were registered; otherwise the path would be
    // passed over as known.
    m_searcher->registerWithApps({lone});
    EXPECT_EQ(index(), (Map{{"com.vendor.lone", {}}}));

    m_searcher->resetAllFilesCaches();
    // The count is 1 although reset ran as well: resetting the index leaves the reader's cache
    // alone.
    EXPECT_EQ(m_reader->resets, 1);
}

TEST_F(SubdomainsSearcherTest, SwitchedOffItIndexesLoginItemsOnly)
{
    m_reader->answers.insert(QStringLiteral("com.a"), {{"com.login", {}}});
    m_reader->answers.insert(QStringLiteral("com.b"), {{"com.login", {}}});
    const QString a = app(QStringLiteral("A"), {{"CFBundleIdentifier", "com.a"}});
    const QString b = app(QStringLiteral("B"), {{"CFBundleIdentifier", "com.b"}});

    m_searcher->setEnabled(false);
    EXPECT_FALSE(m_searcher->enabled());
    m_searcher->registerWithApps({a, b});
    // Recorded with a capital and matched below as "com.login": login items are normalised like
    // applications.
    m_searcher->registerLoginItemWithBundleId(QStringLiteral("com.Login"), QString());
    EXPECT_EQ(index(), Map{});
    EXPECT_TRUE(m_reader->asked.isEmpty());

    // The login item recorded while switched off still takes part once applications are read.
    m_searcher->setEnabled(true);
    // The same paths as before: registering them while switched off must not have marked them as
    // read.
    m_searcher->registerWithApps({a, b});
    Map hidden;
    m_searcher->iterateAllSubdomains([](const Map &) {}, [&](const Map &map) { hidden = map; });
    // Two applications claim the login item, so it belongs to neither and is listed as hidden with
    // both parents.
    EXPECT_EQ(hidden, (Map{{"com.login", {"com.a", "com.b"}}}));
}

TEST_F(SubdomainsSearcherTest, AReadingQueuedBeforeResetAddsNothing)
{
    m_reader->held = true;
    m_reader->answers.insert(QStringLiteral("com.old"), {{"com.old.helper", {{"p", {"Old Helper"}}}}});
    m_searcher->registerWithApps({app(QStringLiteral("Old"), {{"CFBundleIdentifier", "com.old"}})});
    // Makes sure the reading is already inside the reader, so that the reset falls between
    // question and answer.
    m_reader->waitUntilAsked();
    m_searcher->reset();
    m_reader->release();
    // The late answer must be dropped whole, its names included.
    EXPECT_EQ(index(), Map{});
    EXPECT_EQ(m_searcher->namesFor(QStringLiteral("com.old.helper")), QSet<QString>{});
}

TEST(SubdomainsResolutionTest, ResolvesNestedApplicationsAndLoginItems)
{
    struct Case
    {
        const char *what;
        Map domains;
        QSet<QString> loginItems;
        Map subdomains;
        Map hidden;
    };
    // Two cases traced: n1, read on its own and no login item, leaves a, and its own x is dropped
    // with it. When l1 sits in both a and b it is hidden with both parents, and its n3 goes to
    // neither.
    const Case cases[] = {
        {"a nested identifier claimed twice is hidden", {{"a", {"n1", "n2"}}, {"b", {"n2"}}}, {},
         {{"a", {"n1"}}, {"b", {}}}, {{"n2", {"a", "b"}}}},
        {"a nested application read on its own leaves its parent and the index", {{"a", {"n1", "n2"}}, {"n1", {"x"}}}, {},
         {{"a", {"n2"}}}, {}},
        {"a login item read as an application hands its nested applications to its parent",
         {{"a", {"l1", "n2"}}, {"l1", {"n3"}}}, {"l1"}, {{"a", {"l1", "n2", "n3"}}}, {}},
        {"a login item inside two applications", {{"a", {"l1"}}, {"b", {"l1"}}, {"l1", {"n3"}}}, {"l1"},
         {{"a", {}}, {"b", {}}}, {{"l1", {"a", "b"}}}},
        {"a login item never read stays with its parent", {{"a", {"l1"}}}, {"l1"}, {{"a", {"l1"}}}, {}},
        {"applications without nested applications stay", {{"a", {}}, {"b", {}}}, {}, {{"a", {}}, {"b", {}}}, {}},
        {"nothing read", {}, {"l1"}, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The stale entries show that resolve replaces what its output maps held instead of adding
        // to it.
        Map subdomains{{"stale", {}}};
        Map hidden{{"stale", {}}};
        SubdomainsSearcher::resolve(c.domains, c.loginItems, subdomains, hidden);
        EXPECT_EQ(subdomains, c.subdomains);
        EXPECT_EQ(hidden, c.hidden);
    }
}

} // namespace

namespace {

TEST(SubdomainsSearcherDemoTest, ListsEachApplicationsLoginItemHelperWithItsNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    const auto tree = demo::writeDemoTree(dir.filePath(QStringLiteral("root")), demo::DemoOptions{QStringLiteral("demo"), 40, 400, 3}, &error);
    ASSERT_FALSE(tree.root.isEmpty()) << error.toStdString();

    QStringList applications;
    QHash<QString, QString> helpers; // application identifier to its helper's name
    for (const demo::DemoApp &app : tree.apps) {
        // Applications that are not installed are not registered, so the cache must hold one file
        // for each installed one.
        if (!app.installed)
            continue;
        applications.append(app.appPath);
        if (app.hasHelper)
            helpers.insert(app.bundleIdentifier.toLower(), app.name + QStringLiteral(" Helper"));
    }
    // With no helper in the tree the loop over helpers would pass without checking anything.
    ASSERT_FALSE(helpers.isEmpty());

    const auto cache = dir.filePath(QStringLiteral("cache"));
    auto enabled = PreferenceItem<bool>::make(QStringLiteral("SubdomainsSearcher.enabled"), true);
    enabled->setValue(true);
    const auto reader = std::make_shared<CachedNestedAppsReader>(cache);
    SubdomainsSearcher searcher({reader, enabled, std::make_shared<LimitedTimePerformer>(nullptr)});
    const auto scan = [&] {
        // Without the reset the second scan would pass over the paths it already knows and never
        // ask the reader.
        searcher.reset();
        searcher.registerWithApps(applications);
        Map index;
        searcher.iterateAllSubdomains([&index](const QString &app, const QSet<QString> &nested) { index.insert(app, nested); });
        return index;
    };
    const Map first = scan();
    for (auto it = helpers.cbegin(); it != helpers.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const QString helper = it.key() + QStringLiteral(".helper");
        EXPECT_TRUE(first.value(it.key()).contains(helper));
        EXPECT_TRUE(searcher.namesFor(helper).contains(*it));
    }
    // The answers are saved in the background; each file holds the answer given.
    reader->waitForSaves();
    // An application with nothing nested gets its file too: an empty answer is cached like the
    // others.
    EXPECT_EQ(QDir(cache).entryList(QDir::Files).size(), applications.size());
    for (const demo::DemoApp &app : tree.apps) {
        if (!app.installed)
            continue;
        const CachedSubdomainAppsSearcher files(cache);
        // The key has to be built as the searcher builds it, from the identifier in lower case and
        // the version.
        const auto file = files.cacheFilePath(app.bundleIdentifier.toLower(), app.version);
        ASSERT_TRUE(file);
        const auto stored = platform::PropertyList::readFile(*file);
        ASSERT_TRUE(stored) << file->toStdString();
        const auto decoded = CachedSubdomainAppsSearcher::decodeResult(*stored);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->contains(app.bundleIdentifier.toLower() + QStringLiteral(".helper")), app.hasHelper) << file->toStdString();
    }

    // The second scan answers from the cache: the helpers' removal is not seen.
    for (const demo::DemoApp &app : tree.apps) {
        if (app.installed && app.hasHelper) {
            ASSERT_TRUE(QDir(app.appPath + QStringLiteral("/Contents/Library/LoginItems")).removeRecursively());
        }
    }
    // Equal results although the helpers are gone from the disk, so the answers came from the
    // files checked above.
    EXPECT_EQ(scan(), first);
}

TEST(CachedNestedAppsReaderTest, AResetComesAfterTheAnswersStillBeingSaved)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    const auto tree = demo::writeDemoTree(dir.filePath(QStringLiteral("root")), demo::DemoOptions{QStringLiteral("demo"), 30, 300, 5}, &error);
    ASSERT_FALSE(tree.root.isEmpty()) << error.toStdString();
    const auto cache = dir.filePath(QStringLiteral("cache"));
    CachedNestedAppsReader reader(cache);
    int read = 0;
    for (const demo::DemoApp &app : tree.apps) {
        if (app.installed) {
            (void)reader.searchSubdomainApps(app.appPath, app.bundleIdentifier.toLower(), app.version);
            ++read;
        }
    }
    // Enough answers for the reset below to have saves to overtake.
    ASSERT_GT(read, 10);
    // Every answer is handed to the disk in the background; a reset right away still leaves
    // nothing behind.
    reader.resetCache();
    // Awaited after the reset: a save that came late would put its file back and show in the
    // listing.
    reader.waitForSaves();
    EXPECT_TRUE(QDir(cache).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
}

} // namespace
