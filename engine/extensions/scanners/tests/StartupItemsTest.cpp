#include "engine/extensions/model/ExtModelServices.h"
#include "engine/extensions/model/tests/ExtModelFixture.h"
#include "engine/extensions/scanners/StartupItemFactoryImpl.h"
#include "engine/extensions/scanners/StartupItems.h"
#include "engine/texts/ExtensionsLocalizable.h"
#include "platform/Clock.h"
#include "platform/SessionLoginItemsFile.h"
#include "engine/removal-engine/ReviewDisplayItems.h"
#include "platform/Dispatch.h"
#include "platform/LaunchdJobs.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"

#include "tests/common/HostileXml.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace purgo::extensions {
namespace {

/// A clock whose monotonic time moves by 1.5 s at each reading (a slow walk).
class SteppingClock final : public platform::Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
    // The first reading gives 1500, the second 3000, the third 4500, so elapsed time depends on
    // the number of readings and not on the speed of the machine. The counter is mutable because
    // the interface's method is const.
    qint64 monotonicNow() const override { return m_now += 1500; }
    // Timers are accepted but never fire; code under this clock can only measure time, not wait
    // for it.
    TimerId scheduleTimer(qint64, std::function<void()>) override { return 1; }
    bool cancelTimer(TimerId) override { return false; }

private:
    mutable std::atomic<qint64> m_now{0};
};

/// A demo root: applications with login items and launchd folders, the user's and the system's
/// launchd folders, and the launchd stand-in's loaded jobs.
class StartupItemsTest : public test::ExtModelFixture
{
protected:
    void SetUp() override
    {
        test::ExtModelFixture::SetUp();
        ASSERT_TRUE(QDir().mkpath(m_home + QStringLiteral("/Library/LaunchAgents")));
        // A version from 13 on is the default because the launchd folders inside applications are
        // left out on older systems. A test that needs the older behaviour writes the version
        // again.
        setSystemVersion(QStringLiteral("14.2"));
    }
    void TearDown() override
    {
        // The walk clock is set through a static method and would outlive the test, so it is put
        // back even when a failed ASSERT ends a test early.
        ExtScannerLaunchAgents::setWalkClock(nullptr);
        test::ExtModelFixture::TearDown();
    }

    void writePlist(const QString &path, const QVariant &value)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        ASSERT_TRUE(platform::PropertyList::writeFile(path, value, platform::PropertyList::Format::Xml).ok());
    }
    void setSystemVersion(const QString &version)
    {
        writePlist(m_root + QStringLiteral("/System/Library/CoreServices/SystemVersion.plist"),
                   QVariantMap{{"ProductVersion", version}});
    }
    /// A bundle with an Info dictionary (none when `info` is empty).
    QString bundle(const QString &path, const QVariantMap &info)
    {
        // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
        EXPECT_TRUE(QDir().mkpath(path + QStringLiteral("/Contents")));
        if (!info.isEmpty())
            writePlist(path + QStringLiteral("/Contents/Info.plist"), info);
        return path;
    }
    // Replaces the whole list of the domain: an empty `jobs` unloads all its jobs, and a second
    // call does not add to the first.
    void setLoadedJobs(platform::LaunchdJobs::Domain domain, const QVariantList &jobs)
    {
        writePlist(platform::LaunchdJobs::standInFilePath(domain), jobs);
    }
    void copyFixture(const QString &name, const QString &folder)
    {
        ASSERT_TRUE(QDir().mkpath(folder));
        // QFile::copy does not overwrite an existing file and would return false, so an earlier
        // copy is removed first.
        QFile::remove(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(QFile::copy(QStringLiteral(PURGO_LAUNCHD_FIXTURES "/") + name, folder + QLatin1Char('/') + name));
    }

    /// Builds the group, scans it, and waits for the completion on the main queue.
    std::shared_ptr<StartupItemsExtGroup> scannedGroup()
    {
        // Both paths lie inside the demo root. Each call makes a new group, so no items carry over
        // from an earlier scan in the same test.
        auto group = GenericExtGroup::create<StartupItemsExtGroup>(m_root + QStringLiteral("/Applications"),
                                                                   m_home + QStringLiteral("/Library/LaunchAgents"));
        bool done = false;
        group->refreshWithCompletion([&] { done = true; });
        QElapsedTimer timer;
        timer.start();
        while (!done && timer.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_TRUE(done);
        // The scanning state must already be over when the completion has run, so that whoever is
        // notified can start another refresh.
        EXPECT_FALSE(group->isScanning());
        return group;
    }

    // Items with the same name overwrite each other here, so the tests give their bundles and jobs
    // distinct names.
    static std::map<QString, GenericExtItemPtr> byName(const std::shared_ptr<GenericExtGroup> &group)
    {
        std::map<QString, GenericExtItemPtr> items;
        for (const auto &item : group->allItems())
            items[item->name()] = item;
        return items;
    }

};

TEST(LaunchdPlistFactsTest, JobIsSandboxedTable)
{
    const QVariantList args{QStringLiteral("/bin/x")};
    struct Row
    {
        QVariantMap job;
        bool counted;
    };
    // A job fails to count only when it has a PID and ProgramArguments and neither of the other
    // two keys. The first row is that case; each later row changes one thing, by dropping the PID,
    // dropping the arguments, or adding EnableTransactions or OnDemand, and the job counts again.
    const Row rows[] = {
        {{{"PID", 1}, {"ProgramArguments", args}}, false},
        {{{"ProgramArguments", args}}, true},
        {{{"PID", 1}, {"ProgramArguments", args}, {"EnableTransactions", true}}, true},
        {{{"PID", 1}}, true},
        {{{"PID", 1}, {"ProgramArguments", args}, {"OnDemand", false}}, true},
    };
    for (const Row &row : rows)
        EXPECT_EQ(ExtScannerLoginItems::jobIsSandboxed(row.job), row.counted) << row.job.keys().join(',').toStdString();
}

TEST_F(StartupItemsTest, LoginItemsInsideApplications)
{
    // One.app has a single helper and its item is found below as "One", although the helper's own
    // name is "One Helper". Two.app has two helpers and they are listed under their own names.
    bundle(m_root + QStringLiteral("/Applications/One.app"), {{"CFBundleName", "One"}});
    bundle(m_root + QStringLiteral("/Applications/One.app/Contents/Library/LoginItems/OneHelper.app"),
           {{"CFBundleIdentifier", "com.example.one.helper"}, {"CFBundleName", "One Helper"}});
    // One folder further down, so the search for applications has to go below the top level.
    bundle(m_root + QStringLiteral("/Applications/Tools/Two.app"), {{"CFBundleName", "Two"}});
    const QString twoItems = m_root + QStringLiteral("/Applications/Tools/Two.app/Contents/Library/LoginItems/");
    bundle(twoItems + QStringLiteral("A.app"), {{"CFBundleIdentifier", "com.example.a"}, {"CFBundleName", "Alpha Helper"}});
    bundle(twoItems + QStringLiteral("B.app"), {{"CFBundleIdentifier", "com.example.b"}, {"CFBundleName", "Beta Helper"}});
    bundle(twoItems + QStringLiteral("NoInfo.app"), {});
    purgo::test::writeFile(twoItems + QStringLiteral(".DS_Store"), "x");
    bundle(m_root + QStringLiteral("/Applications/OneDrive.app/Contents/Library/LoginItems/Launcher Disabler.app"),
           {{"CFBundleIdentifier", "com.example.disabler"}});
    // The loaded job decides the state. one.helper has no PID and counts as on; a has a PID and
    // ProgramArguments and is off; b has a PID but no arguments and is on.
    setLoadedJobs(platform::LaunchdJobs::Domain::user,
                  {QVariantMap{{"Label", "com.example.one.helper"}},
                   QVariantMap{{"Label", "com.example.a"}, {"PID", 4}, {"ProgramArguments", QVariantList{"/x"}}},
                   QVariantMap{{"Label", "com.example.b"}, {"PID", 5}}});

    const auto items = byName(scannedGroup());
    ASSERT_EQ(items.size(), 3u) << "no OneDrive disabler, no bundle without Info.plist";
    const auto one = std::dynamic_pointer_cast<LoginItemExtItem>(items.at("One"));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->mainAppPath(), m_root + QStringLiteral("/Applications/One.app"));
    EXPECT_EQ(one->getGroupKind(), StartupItemsExtGroupItemKind::applicationLoginItem);
    EXPECT_TRUE(one->isEnabled());
    ASSERT_TRUE(items.count("Alpha Helper") && items.count("Beta Helper"));
    EXPECT_EQ(items.at("Alpha Helper")->mainAppPath(), m_root + QStringLiteral("/Applications/Tools/Two.app"));
    EXPECT_FALSE(items.at("Alpha Helper")->isEnabled()) << "a running plain program is not a login item";
    EXPECT_TRUE(items.at("Beta Helper")->isEnabled());
}

TEST_F(StartupItemsTest, LaunchdPropertyListsByFolder)
{
    const QString userAgents = m_home + QStringLiteral("/Library/LaunchAgents");
    for (const char *name : {"program-only.plist", "neither-key.plist", "string-argument-in-app.plist"})
        copyFixture(QString::fromLatin1(name), userAgents);
    bundle(m_root + QStringLiteral("/Applications/Example.app"), {{"CFBundleName", "Example"}});
    purgo::test::writeFile(userAgents + QStringLiteral("/garbage.plist"), "not a property list");
    purgo::test::writeFile(userAgents + QStringLiteral("/notes.txt"), "x");
    purgo::test::writeFile(userAgents + QStringLiteral("/.DS_Store"), "x");
    // A daemon folder in the user's home: the item is a daemon but not a system one, and its kind
    // stays launchAgent. The systemDaemon kind is expected only where both flags are set.
    writePlist(m_home + QStringLiteral("/Library/LaunchDaemons/com.example.user-daemon.plist"),
               QVariantMap{{"Label", "com.example.user-daemon"}, {"Program", "/x"}});
    writePlist(m_root + QStringLiteral("/Library/LaunchDaemons/com.example.daemon.plist"),
               QVariantMap{{"Label", "com.example.daemon"}, {"Program", "/x"}});
    // Written by hand, with "--" inside its comments: read as the platform reads it.
    copyFixture(QStringLiteral("commented-flag.plist"), m_root + QStringLiteral("/Library/LaunchDaemons"));
    writePlist(m_root + QStringLiteral("/Library/LaunchAgents/com.apple.thing.plist"),
               QVariantMap{{"Label", "com.apple.thing"}, {"Program", "/x"}});
    // A job inside an application bundle is found as well, and it is not a system item even though
    // it lies outside the home folder.
    writePlist(m_root + QStringLiteral("/Applications/Agent.app/Contents/Library/LaunchAgents/com.example.inner.plist"),
               QVariantMap{{"Label", "com.example.inner"}, {"Program", "/x"}});
    setLoadedJobs(platform::LaunchdJobs::Domain::user, {QVariantMap{{"Label", "com.example.program-only"}}});
    // com.apple.thing is loaded here, in the system domain, yet its row expects it to be off: it
    // is an agent, and agents are looked up among the user's jobs. com.example.daemon is a system
    // daemon, so the same list switches it on.
    setLoadedJobs(platform::LaunchdJobs::Domain::system,
                  {QVariantMap{{"Label", "com.apple.thing"}}, QVariantMap{{"Label", "com.example.daemon"}}});

    const auto items = byName(scannedGroup());
    struct Row
    {
        const char *name;
        bool broken, enabled, system, daemon;
        StartupItemsExtGroupItemKind kind;
    };
    using K = StartupItemsExtGroupItemKind;
    // Columns after the name are broken, enabled, system and daemon. A broken job still gets an
    // item, as com.example.neither shows, while a file that cannot be read as a property list gets
    // none.
    const Row rows[] = {
        {"com.example.program-only", false, true, false, false, K::launchAgent},
        {"com.example.neither", true, false, false, false, K::launchAgent},
        {"Example", false, false, false, false, K::launchAgent},
        {"com.example.user-daemon", false, false, false, true, K::launchAgent},
        {"com.example.daemon", false, true, true, true, K::systemDaemon},
        {"com.example.commented-flag", false, false, true, true, K::systemDaemon},
        {"com.apple.thing", false, false, true, false, K::launchAgent},
        {"com.example.inner", false, false, false, false, K::launchAgent},
    };
    // Eight items, so garbage.plist, notes.txt and .DS_Store left nothing behind.
    EXPECT_EQ(items.size(), std::size(rows)) << "no item for a file that is not a property list";
    for (const Row &row : rows) {
        ASSERT_TRUE(items.count(QString::fromLatin1(row.name))) << row.name;
        const auto item = items.at(QString::fromLatin1(row.name));
        EXPECT_EQ(item->isBroken(), row.broken) << row.name;
        EXPECT_EQ(item->isEnabled(), row.enabled) << row.name;
        EXPECT_EQ(item->isSystem(), row.system) << row.name;
        EXPECT_EQ(item->isDaemon(), row.daemon) << row.name;
        EXPECT_EQ(item->getGroupKind(), row.kind) << row.name;
        // Holds for broken, system and unloaded jobs alike, in contrast to the widgets and
        // installation files, which cannot be switched off.
        EXPECT_TRUE(item->canBeDisabled()) << row.name;
    }
    // This job belongs to an application, so it is shown under the application's name and has a
    // main application path. Its bundle identifier still comes from the job and not from the
    // application.
    EXPECT_EQ(items.at("Example")->mainAppPath(), m_root + QStringLiteral("/Applications/Example.app"));
    EXPECT_EQ(items.at("Example")->bundleID(), QStringLiteral("com.example.helper"));
    // A job that is not tied to an application gives an empty optional, not an empty string.
    EXPECT_FALSE(items.at("com.example.program-only")->mainAppPath().has_value());
}

// A job file is read by the one strict XML reader (through the property-list reader): one it
// refuses is no job, and one element with a hundred thousand attributes does not hold the scan.
TEST_F(StartupItemsTest, AJobFileThatIsNotStrictlyWellFormedIsNoJob)
{
    const QByteArray valid = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>Label</key>
	<string>com.example.job</string>
	<key>ProgramArguments</key>
	<array><string>/usr/local/bin/@TEXT@</string></array>
</dict>
</plist>
)";
    const QString file = m_home + QStringLiteral("/Library/LaunchAgents/com.example.job.plist");
    // The callback tells whether the given bytes produce a usable job. Each call overwrites the
    // same file and scans with a new group, so one variant cannot pass on the result of another. A
    // broken item counts as not read, just like a missing one.
    purgo::test::expectReadsXmlStrictly(valid, [&](const QByteArray &bytes) {
        purgo::test::writeFile(file, bytes);
        const auto items = byName(scannedGroup());
        const auto job = items.find(QStringLiteral("com.example.job"));
        return job != items.end() && !job->second->isBroken();
    });
}

TEST_F(StartupItemsTest, NoApplicationFoldersBeforeMacOS13AndATopLevelWalkAfterASlowOne)
{
    // The property lists are empty dictionaries because only the folders that hold them are
    // collected; their contents play no part.
    writePlist(m_root + QStringLiteral("/Applications/Deep/Inner.app/Contents/Library/LaunchAgents/a.plist"), QVariantMap{});
    writePlist(m_root + QStringLiteral("/Applications/Top.app/Contents/Library/LaunchAgents/b.plist"), QVariantMap{});
    const QString deep = m_root + QStringLiteral("/Applications/Deep/Inner.app/Contents/Library/LaunchAgents");
    const QString top = m_root + QStringLiteral("/Applications/Top.app/Contents/Library/LaunchAgents");

    QStringList found = ExtScannerLaunchAgents::collectApplicationsLaunchItemsDirectories(QStringLiteral("LaunchAgents"));
    // The order of the walk is not part of the contract, so the paths are sorted before the
    // comparison.
    found.sort();
    EXPECT_EQ(found, (QStringList{deep, top}));

    // Each reading of the clock is 1.5 s later: the full walk passes 3.0 s, the top-level
    // walk of two entries does not.
    ExtScannerLaunchAgents::setWalkClock(std::make_shared<SteppingClock>());
    // The deep folder is missing although it was found a moment ago: a full walk that runs too
    // long is given up, and only applications directly in the Applications folder are looked at.
    EXPECT_EQ(ExtScannerLaunchAgents::collectApplicationsLaunchItemsDirectories(QStringLiteral("LaunchAgents")),
              QStringList{top});
    // Back to the normal clock, so the empty result below can come only from the system version
    // and not from a walk cut short.
    ExtScannerLaunchAgents::setWalkClock(nullptr);

    setSystemVersion(QStringLiteral("12.6"));
    // The folders are still on disk, so the version alone makes the list empty.
    EXPECT_TRUE(ExtScannerLaunchAgents::collectApplicationsLaunchItemsDirectories(QStringLiteral("LaunchAgents")).isEmpty());
}

TEST_F(StartupItemsTest, SamplesReadInPlace)
{
    PURGO_REQUIRE_SAMPLES();
    const QString folder = purgo::test::samplesDir() + QStringLiteral("/launchd");
    if (!QFileInfo(folder).isDir())
        GTEST_SKIP() << "the shared samples have no launchd folder";
    // A plain group serves only as the owner the items need; no scan is run, and the items are
    // filled directly from the sample files.
    auto group = GenericExtGroup::create(ExtGroupStartupItems, std::nullopt);
    int read = 0;
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.plist")}, QDir::Files)) {
        auto item = std::make_shared<LaunchAgentExtItem>(group);
        item->initWithContentPath(true, folder + QLatin1Char('/') + name);
        EXPECT_FALSE(item->name().isEmpty()) << name.toStdString();
        // A sample may be broken, but then it must still have a name. One that is not broken must
        // have a label, and the final check asks for at least one of these so that the loop cannot
        // pass on broken files alone.
        if (!item->isBroken()) {
            EXPECT_TRUE(item->label().has_value()) << name.toStdString();
            ++read;
        }
    }
    EXPECT_GT(read, 0);
}

TEST_F(StartupItemsTest, TwoActivationsGiveTwoSerialRefreshes)
{
    writePlist(m_home + QStringLiteral("/Library/LaunchAgents/com.example.flip.plist"),
               QVariantMap{{"Label", "com.example.flip"}, {"Program", "/x"}});
    auto group = scannedGroup();
    const auto items = byName(group);
    ASSERT_EQ(items.size(), 1u);
    const auto item = items.begin()->second;
    // Off at first because no list of loaded jobs has been written yet.
    EXPECT_FALSE(item->isEnabled());

    auto scanner = std::dynamic_pointer_cast<ExtScannerStartupItems>(group->scanner());
    ASSERT_TRUE(scanner);
    setLoadedJobs(platform::LaunchdJobs::Domain::user, {QVariantMap{{"Label", "com.example.flip"}}});
    platform::NotificationCenter::defaultCenter().post(ExtScannerStartupItems::didBecomeActiveNotification);
    // The empty function acts as a barrier: the refresh queue is serial, so by the time it has
    // run, the refresh started by the notification is finished. Without it the next check would
    // race with the refresh.
    scanner->syncOnRefreshQueue([] {});
    // The same item object changes its state. The refresh updates the items already found and does
    // not replace them, so pointers held by others stay valid.
    EXPECT_TRUE(item->isEnabled());
    setLoadedJobs(platform::LaunchdJobs::Domain::user, {});
    // The second activation must start a refresh of its own; if it were merged with the first or
    // ignored, the item would stay on.
    platform::NotificationCenter::defaultCenter().post(ExtScannerStartupItems::didBecomeActiveNotification);
    scanner->syncOnRefreshQueue([] {});
    EXPECT_FALSE(item->isEnabled());
}

TEST_F(StartupItemsTest, RefreshWithoutFolderAccessCompletesEmpty)
{
    writePlist(m_home + QStringLiteral("/Library/LaunchAgents/com.example.x.plist"),
               QVariantMap{{"Label", "com.example.x"}, {"Program", "/x"}});
    // Set before the refresh, which asks whether the user's folders may be read. The job written
    // above would otherwise be found.
    ExtModelServices::setUserFolderAccessTest([] { return false; });
    auto group = GenericExtGroup::create<StartupItemsExtGroup>(m_root + QStringLiteral("/Applications"),
                                                               m_home + QStringLiteral("/Library/LaunchAgents"));
    bool done = false;
    group->refreshWithCompletion([&] { done = true; });
    // No events are pumped here: without access the completion runs inside the call, unlike the
    // queued completion of a real scan.
    EXPECT_TRUE(done);
    EXPECT_FALSE(group->isScanning());
    EXPECT_EQ(group->countOfItems(), 0);

    auto stale = std::make_shared<LaunchAgentExtItem>(group);
    // Holding the old scanner keeps its address from being reused after clearContent, so the group
    // can tell by the pointer alone that it is no longer the current one.
    const auto oldScanner = group->scanner();
    group->clearContent();
    group->addItemFromScanner(stale, oldScanner.get());
    EXPECT_EQ(group->countOfItems(), 0) << "results of a scanner from before the clearing are dropped";
}

} // namespace
} // namespace purgo::extensions

namespace purgo::extensions {
namespace {

/// Counts the switch changes the history hears.
struct HistoryListener final : GenericExtItemListenerInterface
{
    int changes = 0;
    void onExtItemChangedEnableState() override { ++changes; }
};

// Does not use the fixture, so it sets the skip tree source itself and has to reset the shared
// services at its end.
TEST(StartupItemFactoryTest, SessionLoginItemsPassTheirSwitchToTheHistory)
{
    ExtModelServices::setSkipTreeSource([] { return nullptr; });
    const auto factory = makeStartupItemFactory();
    const auto item = factory->makeNonSandboxedLoginItem(factory->makeDetachedGroup(), false, QStringLiteral("Notes"));
    ASSERT_NE(item, nullptr);
    auto listener = std::make_shared<HistoryListener>();
    item->addListener(listener);
    item->setIsEnabled(true);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(listener->changes, 1);
    item->removeListener(listener.get());
    // The listener is gone by now, so this change must leave its count at 1. The same call with
    // the listener attached would have raised it.
    item->setIsEnabled(false);
    EXPECT_EQ(listener->changes, 1);
    EXPECT_EQ(item->name(), QStringLiteral("Notes"));
    EXPECT_EQ(item->removeDisplayItemType(), 3);
    ExtModelServices::resetForTesting();
}

TEST_F(StartupItemsTest, SessionLoginItemsFollowTheUsersList)
{
    const QString app = bundle(m_root + QStringLiteral("/Applications/Notes.app"),
                               {{"CFBundleIdentifier", "com.example.notes"}, {"CFBundleName", "Notes"}});
    // The list is opened without a path. The entry must be appended before the scan, because the
    // session item is made from what the list holds at that moment.
    const platform::SessionLoginItemsFile list;
    ASSERT_TRUE(list.append(app, QStringLiteral("Notes.app")).ok());

    const auto group = scannedGroup();
    std::shared_ptr<LoginItemExtItem> session;
    // Helpers inside applications use the same class, so the sandboxed flag is what singles out
    // the session item.
    for (const auto &item : group->allItems())
        if (const auto login = std::dynamic_pointer_cast<LoginItemExtItem>(item); login && !login->isSandboxedLoginItem())
            session = login;
    ASSERT_NE(session, nullptr);
    // Two names are kept: the one shown has no extension, while the other is the entry's name
    // exactly as it stands in the list.
    EXPECT_EQ(session->name(), QStringLiteral("Notes"));
    EXPECT_EQ(session->nonSandboxedLoginItemName(), QStringLiteral("Notes.app"));
    EXPECT_EQ(session->executablePath(), app);
    EXPECT_EQ(session->displayPath(), app);
    EXPECT_EQ(session->getGroupKind(), StartupItemsExtGroupItemKind::userLoginItem);
    EXPECT_TRUE(session->isEnabled());
    EXPECT_TRUE(session->canBeDisabled());
    ASSERT_NE(session->loginItemRecord(), nullptr);
    EXPECT_EQ(session->manageInSystemPreferencesMode(), 1);
    int opened = 0;
    // The completion must run within the call, with no events pumped and no window given.
    session->manageInSystemPreferencesUsingWindowForDialogue(nullptr, [&] { ++opened; });
    EXPECT_EQ(opened, 1) << "macOS 14: the Login Items settings' address, then the completion";
    // The size is zero and already counted as calculated, so nothing has to wait for the
    // application to be measured. The item stands for an entry in a list, and the application
    // itself is not what would be removed.
    EXPECT_EQ(session->totalSize(), 0);
    EXPECT_TRUE(session->totalSizeCalculated());
    EXPECT_FALSE(session->isCanBeSelected());
    EXPECT_TRUE(session->shouldShowInformationButton());
    EXPECT_EQ(session->buildIcon(), app) << "the application's icon";
    EXPECT_NE(std::dynamic_pointer_cast<RemoveDisplayExtensionLoginItem>(session->buildReviewDisplayItem()), nullptr);
    EXPECT_EQ(session->skipItemUniqueIdentifier(), QStringLiteral("1si:") + app);

    auto listener = std::make_shared<HistoryListener>();
    session->addListener(std::weak_ptr<GenericExtItemListenerInterface>(listener));
    // The predicate accepts the first entry it sees, which is the only one this test has added.
    ASSERT_TRUE(list.removeFirst([](const auto &) { return true; }).ok());
    const auto scanner = std::dynamic_pointer_cast<ExtScannerStartupItems>(group->scanner());
    ASSERT_NE(scanner, nullptr);
    // Rereads the state of the items already found, without a new scan, and has finished when it
    // returns, so no wait is needed before the checks.
    scanner->loginItemsScanner().refreshStateForFindedItems();
    EXPECT_FALSE(session->isEnabled()) << "gone from the session list: off";
    EXPECT_EQ(listener->changes, 1) << "the history hears the switch";
    EXPECT_FALSE(session->isRemoved()) << "a session login item never counts as removed";
    session->removeListener(listener.get());
    // Switched on again after the listener has left: the count stays at 1, the one change made by
    // the refresh.
    session->setIsEnabled(true);
    EXPECT_EQ(listener->changes, 1);
}

TEST_F(StartupItemsTest, StartupItemsAsTheHistoryAndTheRemovalSeeThem)
{
    const QString agents = m_home + QStringLiteral("/Library/LaunchAgents");
    writePlist(agents + QStringLiteral("/com.example.sync.plist"),
               QVariantMap{{"Label", "com.example.sync"}, {"Program", "/usr/local/bin/sync"}});
    setLoadedJobs(platform::LaunchdJobs::Domain::user, {QVariantMap{{"Label", "com.example.sync"}}});
    const auto group = scannedGroup();
    // The map is a temporary, but the shared_ptr taken from it keeps the item alive. operator[]
    // gives a null pointer for a missing name and the cast keeps it null, so the ASSERT below
    // catches both a missing item and one of the wrong class.
    const auto agent = std::dynamic_pointer_cast<LaunchAgentExtItem>(byName(group)[QStringLiteral("com.example.sync")]);
    ASSERT_NE(agent, nullptr);

    // The same object is read through the base the history uses and then through the one the
    // removal uses. Both have to report the same property list path, as the path to show and as
    // the path to delete.
    const GenericExtItemInterface &history = *agent;
    EXPECT_EQ(history.extItemKind(), GenericExtItemInterface::Kind::launchAgent);
    EXPECT_EQ(history.displayPath(), agents + QStringLiteral("/com.example.sync.plist"));
    EXPECT_EQ(history.bundleID(), QStringLiteral("com.example.sync"));
    EXPECT_TRUE(history.isEnabled());
    EXPECT_FALSE(history.isSandboxedLoginItem());
    const PreUninstallStartupItem &removal = *agent;
    EXPECT_EQ(removal.pathToDelete(), agents + QStringLiteral("/com.example.sync.plist"));
    EXPECT_TRUE(removal.canBeDisabled());
    EXPECT_EQ(agent->removeDisplayItemType(), 3);
    const auto record = agent->generateRemoveDataForSending();
    // The record is optional and is read through a pointer below, so its presence is asserted
    // first.
    ASSERT_TRUE(record);
    EXPECT_EQ(record->type(), RemovedItemDataCollected::LaunchAgent);
    EXPECT_EQ(record->bundleId(), QStringLiteral("com.example.sync"));
    // A launchd property list carries no version here, so the field stays empty instead of holding
    // an empty text.
    EXPECT_FALSE(record->version());

    const auto face = makeExtGroupInterface(group);
    // The pointer is cast to the interface type so that both sides have the same type. The search
    // must return the very item of the group, not a wrapper or a copy.
    EXPECT_EQ(face->findItemWithDisplayPath(agents + QStringLiteral("/com.example.sync.plist"), std::nullopt),
              std::static_pointer_cast<GenericExtItemInterface>(agent));
    EXPECT_EQ(face->findItemWithDisplayPath(QStringLiteral("/nowhere"), std::nullopt), nullptr);
    // The way back from the interface gives the original group, so code that holds only the
    // interface can still reach it.
    EXPECT_EQ(groupOfExtGroupInterface(face), group);
}

TEST(StartupItemKindsTest, KindDescriptions)
{
    // Each of the four kinds is compared with its own text, so two texts swapped between kinds
    // would be noticed.
    EXPECT_EQ(StartupItemsExtGroup::kindDescription(StartupItemsExtGroupItemKind::launchAgent), ExtensionsLocalizable::launchAgents());
    EXPECT_EQ(StartupItemsExtGroup::kindDescription(StartupItemsExtGroupItemKind::systemDaemon), ExtensionsLocalizable::launchAgentDaemon());
    EXPECT_EQ(StartupItemsExtGroup::kindDescription(StartupItemsExtGroupItemKind::userLoginItem), ExtensionsLocalizable::loginItemUser());
    EXPECT_EQ(StartupItemsExtGroup::kindDescription(StartupItemsExtGroupItemKind::applicationLoginItem),
              ExtensionsLocalizable::loginItemApplication());
    // A fixed string on one side: the checks above compare two calls and would still pass if the
    // texts were empty on both sides.
    EXPECT_EQ(ExtensionsLocalizable::loginItemUser(), QStringLiteral("User Login Item"));
}

} // namespace
} // namespace purgo::extensions
