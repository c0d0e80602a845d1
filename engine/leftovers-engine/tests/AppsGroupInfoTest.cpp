/*
 * Tests how a group sorts bundles and folder entries into members, skipped paths and system paths,
 * and how it holds extra dependencies.
 */
#include "engine/leftovers-engine/AppsGroupInfo.h"

#include "engine/kb/domains/SystemDomains.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/leftovers-engine/BundleExcludeList.h"
#include "engine/leftovers-engine/tests/ModelTestSupport.h"
#include "engine/files/FileLayerServices.h"

#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

using namespace purgo;
using namespace purgo::test;

namespace {

/// The knowledge base's list of system domains, as the bundle-exclude list asks it.
struct GroupInfoSystemDomains final : SystemDomainsSource
{
    // Compared with `uniqueIdentifier()`, so the entry carries the "bi:" prefix, while the tests
    // create the tool's bundle with the plain identifier.
    QSet<QString> system{QStringLiteral("bi:com.example.systemtool")};
    bool isSystemDomainIdentifier(const DomainIdentifier &identifier) const override
    {
        return system.contains(identifier.uniqueIdentifier());
    }
};

// Keeps the group's own order, so a test that compares the result directly also checks the order
// of insertion.
QStringList folderCombiningPaths(const AppsGroupInfo &info)
{
    QStringList paths;
    for (const AppDependencyItemPtr &item : info.filesFromFolderCombining())
        paths.append(item->getPath());
    return paths;
}

class AppsGroupInfoTest : public ModelFixture
{
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        // The source is shared state outside the fixture, so `TearDown` has to clear it again or
        // the stub would stay in place for later tests.
        BundleExcludeList::setSharedSource(std::make_shared<GroupInfoSystemDomains>());
    }
    void TearDown() override
    {
        BundleExcludeList::setSharedSource(nullptr);
        ModelFixture::TearDown();
    }

    SeparatedBundleItemPtr separated(const QString &relative, const QString &bundleId)
    {
        const BundleDepFileItemPtr item = bundleItem(bundle(relative, bundleId));
        // A fatal ASSERT can't be used here because it needs a function that returns void; a null
        // item is reported as a failure and the helper goes on.
        EXPECT_NE(item, nullptr);
        return std::make_shared<const SeparatedBundleItem>(item, DomainBundleIdentifier::make(bundleId));
    }
};

TEST_F(AppsGroupInfoTest, CreationFixesTheFourGivenFieldsAndLeavesTheRestEmpty)
{
    const AppsGroupInfoPtr info = AppsGroupInfo::make(QStringLiteral("g1"), QStringLiteral("Suite"), {QStringLiteral("/a")},
                                                      {QStringLiteral("/b"), QStringLiteral("/c")});
    EXPECT_EQ(info->uniqueIdentifier(), QStringLiteral("g1"));
    EXPECT_EQ(info->name(), QStringLiteral("Suite"));
    EXPECT_EQ(info->subDirectories(), QStringList{QStringLiteral("/a")});
    EXPECT_EQ(info->subFiles(), (QStringList{QStringLiteral("/b"), QStringLiteral("/c")}));
    // Without a path the group holds no value at all, which is different from an empty string.
    EXPECT_FALSE(info->groupPath().has_value());
    EXPECT_TRUE(info->filesFromFolderCombining().empty());
    EXPECT_TRUE(info->separatedBundles().empty());
    EXPECT_TRUE(info->extraDependencies().empty());
    EXPECT_TRUE(info->skipBundles().isEmpty());
    EXPECT_TRUE(info->systemBundles().isEmpty());
}

TEST_F(AppsGroupInfoTest, BundlesAreSortedIntoMembersSkipListAndSystem)
{
    struct Row
    {
        const char *name;
        bool skipListed;
        bool system;
        const char *expected; // "member", "skip" or "system"
    };
    const Row rows[] = {
        {"an ordinary bundle is a member", false, false, "member"},
        {"a skip-listed bundle", true, false, "skip"},
        {"a system bundle", false, true, "system"},
        {"skip-listed and system at once counts as skipped only", true, true, "skip"},
    };
    // Gives each row its own identifier and path, such as com.example.app1 at Suite/App1.app for
    // the first, so no row meets a bundle made by an earlier one.
    int index = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString id = QStringLiteral("com.example.app%1").arg(++index);
        // The hook is in place only while the item is made. It refers to `row`, so it is removed
        // straight afterwards, and the check below shows that the item keeps its system flag
        // without it.
        FileLayerServices::setSystemBundleTest([&](const QString &, const QString &) { return row.system; });
        const SeparatedBundleItemPtr item = separated(QStringLiteral("Suite/App%1.app").arg(index), id);
        FileLayerServices::setSystemBundleTest({});
        ASSERT_EQ(item->bundle()->isSystem(), row.system);
        // Set before the bundle is added, because the group sorts it at that moment.
        item->bundle()->isInSkipList = row.skipListed;

        const AppsGroupInfoPtr info = AppsGroupInfo::make(QStringLiteral("g"), QStringLiteral("G"));
        info->addSeparatedBundle(item);
        info->addSeparatedBundle(item); // the same bundle again changes nothing
        const QString where = QString::fromLatin1(row.expected);
        // Each row checks all three places, so a bundle that landed in two of them would fail. For
        // the last row that means one skipped path, no member and no system path.
        EXPECT_EQ(info->separatedBundles().size(), where == QLatin1String("member") ? 1U : 0U);
        EXPECT_EQ(info->skipBundles(), where == QLatin1String("skip") ? QSet<QString>{item->bundle()->getPath()} : QSet<QString>{});
        EXPECT_EQ(info->systemBundles(), where == QLatin1String("system") ? QSet<QString>{item->bundle()->getPath()} : QSet<QString>{});
    }
}

// Ten different entries go in and three become items; each of the others covers one reason for
// being left out.
TEST_F(AppsGroupInfoTest, FolderEntriesBecomeItemsUnlessKnownSystemSkippedOrFinderData)
{
    const QString readMe = file(QStringLiteral("Suite/Read Me.pdf"));
    const QString support = file(QStringLiteral("Suite/Support/data.bin"));
    // The folder itself is the entry; the file inside it is created only so that the folder
    // exists.
    const QString supportFolder = path(QStringLiteral("Suite/Support"));
    const QString finderData = file(QStringLiteral("Suite/.DS_Store"));
    // Finder stores a folder's custom icon in a file named "Icon" plus a carriage return; the next
    // entry covers the same name with a question mark in that place.
    const QString iconFile = file(QStringLiteral("Suite/Icon\r"));
    const QString iconShown = file(QStringLiteral("Suite/Icon?"));
    const QString systemTool = bundle(QStringLiteral("Suite/Tool.app"), QStringLiteral("com.example.systemtool"));
    const QString ordinaryApp = bundle(QStringLiteral("Suite/Editor.app"), QStringLiteral("com.example.editor"));
    const QString skipped = file(QStringLiteral("Suite/Skipped.txt"));
    const QString known = file(QStringLiteral("Suite/Known.txt"));
    // Making an item first is what makes this path known: the group must then leave it alone and
    // not add it as its own.
    const AppDependencyItemPtr knownItem = item(known, kCaches);
    // Only the path is built and no file is created, so this entry stands for something no longer
    // on disk.
    const QString missing = path(QStringLiteral("Suite/Gone.txt"));
    (void)support;

    const AppsGroupInfoPtr info = AppsGroupInfo::make(QStringLiteral("g"), QStringLiteral("G"));
    // Must come before the entries are added, since the group consults its skipped paths as each
    // one arrives.
    info->addSkipPath(skipped);
    for (const QString &entry : {readMe, supportFolder, finderData, iconFile, iconShown, systemTool, ordinaryApp, skipped, known, missing})
        info->addFolderCombiningPath(entry);
    info->addFolderCombiningPath(readMe); // a second time: still one item

    EXPECT_EQ(folderCombiningPaths(*info), (QStringList{readMe, supportFolder, ordinaryApp}));
    EXPECT_EQ(info->systemBundles(), QSet<QString>{systemTool});
    EXPECT_EQ(info->skipBundles(), QSet<QString>{skipped});
    for (const AppDependencyItemPtr &made : info->filesFromFolderCombining()) {
        SCOPED_TRACE(made->getPath().toStdString());
        EXPECT_EQ(made->getDepFileItem()->getGroupType(), kSupport);
        // Items made by the group must also be found through the generator's cache, as the same
        // object and not an equal copy.
        EXPECT_EQ(AppDependencyItemGenerator::GetInstance()->getCachedItemByPath(made->getPath()), made);
    }
    // The earlier item is still the cached one, so offering its path to the group did not replace
    // it.
    EXPECT_EQ(AppDependencyItemGenerator::GetInstance()->getCachedItemByPath(known), knownItem);
    EXPECT_EQ(AppDependencyItemGenerator::GetInstance()->getCachedItemByPath(finderData), nullptr);
}

TEST_F(AppsGroupInfoTest, TheSystemTestRunsOnTheCallingThreadWhileTheMainThreadWaits)
{
    // The separation worker fills the group while the main thread waits for the separation; a
    // hop to the main thread for the system test would never return.
    const QString systemTool = bundle(QStringLiteral("Suite/Tool.app"), QStringLiteral("com.example.systemtool"));
    const QString readMe = file(QStringLiteral("Suite/Read Me.pdf"));
    const AppsGroupInfoPtr info = AppsGroupInfo::make(QStringLiteral("g"), QStringLiteral("G"));

    // The explicit launch policy forces a real second thread; a deferred task would not start
    // during the timed wait below.
    std::future<void> worker = std::async(std::launch::async, [&] {
        info->addFolderCombiningPath(systemTool);
        info->addFolderCombiningPath(readMe);
    });
    // The main thread blocks here and handles no events, so work posted to it could not run. The
    // time limit turns such a wait into a failed check.
    ASSERT_EQ(worker.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "the worker waits for the main thread";
    EXPECT_EQ(info->systemBundles(), QSet<QString>{systemTool});
    EXPECT_EQ(folderCombiningPaths(*info), QStringList{readMe});
}

TEST_F(AppsGroupInfoTest, WorkersAndTheMainThreadShareOneGroup)
{
    // The second distribution on the separation worker may overlap with the group entries the
    // main thread makes; every path and bundle must still be held exactly once.
    QStringList paths;
    for (int i = 0; i < 40; ++i)
        paths.append(file(QStringLiteral("Suite/file%1").arg(i)));
    std::vector<SeparatedBundleItemPtr> bundles;
    for (int i = 0; i < 8; ++i)
        bundles.push_back(separated(QStringLiteral("Suite/App%1.app").arg(i), QStringLiteral("com.example.app%1").arg(i)));
    // Uses a path that is also among the folder entries; the group must still make its item for
    // that path, as the comparison below expects all 40.
    const DepFileItemPtr extra = depItem(paths.constFirst(), kCaches);

    const AppsGroupInfoPtr info = AppsGroupInfo::make(QStringLiteral("g"), QStringLiteral("G"));
    std::vector<std::thread> workers;
    // Four workers add the same objects, so 160 path calls must leave 40 items and 32 bundle calls
    // must leave 8 bundles.
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&] {
            for (const QString &p : paths)
                info->addFolderCombiningPath(p);
            for (const SeparatedBundleItemPtr &b : bundles)
                info->addSeparatedBundle(b);
            info->addExtraDependency(extra);
            info->addSkipPath(QStringLiteral("/skip"));
        });
    }
    // The results are thrown away on purpose: these calls only make reads overlap with the
    // workers' writes.
    for (int round = 0; round < 200; ++round) {
        (void)info->filesFromFolderCombining();
        (void)info->separatedBundles();
        (void)info->skipBundles();
    }
    // The checks below need every worker to be finished, and a thread must be joined before its
    // object is destroyed.
    for (std::thread &worker : workers)
        worker.join();

    QStringList made = folderCombiningPaths(*info);
    // The workers may interleave in any order, so both lists are sorted and only the content is
    // compared. A path held twice would still show up as an extra element.
    made.sort();
    QStringList expected = paths;
    expected.sort();
    EXPECT_EQ(made, expected);
    EXPECT_EQ(info->separatedBundles().size(), bundles.size());
    EXPECT_EQ(info->extraDependencies().size(), 1U);
    EXPECT_EQ(info->skipBundles(), QSet<QString>{QStringLiteral("/skip")});
}

// Identity decides here, not the path: the same object counts once, while two objects for one file
// are both kept.
TEST_F(AppsGroupInfoTest, ExtraDependenciesHoldEachObjectOnce)
{
    const QString log = file(QStringLiteral("Logs/a.log"));
    const DepFileItemPtr first = depItem(log, kLogs);
    const DepFileItemPtr sameFileOtherObject = depItem(log, kLogs);

    const AppsGroupInfoPtr info = AppsGroupInfo::make(QStringLiteral("g"), QStringLiteral("G"));
    info->addExtraDependency(first);
    info->addExtraDependency(first);
    // Null is ignored, so the size stays at one after three calls.
    info->addExtraDependency(nullptr);
    ASSERT_EQ(info->extraDependencies().size(), 1U);
    info->addExtraDependency(sameFileOtherObject);
    const std::vector<DepFileItemPtr> extras = info->extraDependencies();
    // Fatal on purpose, as the lines below index into the vector and rely on both elements being
    // there in the order they were added.
    ASSERT_EQ(extras.size(), 2U);
    EXPECT_EQ(extras[0], first);
    EXPECT_EQ(extras[1], sameFileOtherObject);
}

} // namespace
