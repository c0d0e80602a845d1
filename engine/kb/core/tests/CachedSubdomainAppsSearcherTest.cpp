/*
 * Checks the search for bundles nested in an application and the answers it keeps on disk. The
 * fixture builds one application in a temporary folder, with nested property lists that should
 * count and others that should not, and expected() holds the right answer for it. Most tests run a
 * search and compare it with that answer. Cached answers are filed by identifier and version, so a
 * test repeats a version to hit the cache and changes it to force a new walk. Each test has its
 * own folder, so no cached answer passes from one test to the next.
 */
#include "engine/kb/core/CachedSubdomainAppsSearcher.h"

#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/PropertyList.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QVariantMap>

#include <gtest/gtest.h>

#include <memory>

using namespace purgo;

namespace {

using Result = CachedSubdomainAppsSearcher::Result;
using NamesByPath = CachedSubdomainAppsSearcher::NamesByPath;

class SubdomainAppsSearcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with an
        // unusable folder.
        ASSERT_TRUE(m_dir.isValid());
        // Only the path is set here. The folder is not created, so the first search has to make
        // it, parent included.
        m_cache = m_dir.filePath(QStringLiteral("cache/SubdomainAppsSearcher"));
        m_app = m_dir.filePath(QStringLiteral("Applications/Editor.app"));
        // The application's own list sits at the top of the tree that is walked. It must not show
        // up in the result, which holds nested bundles only.
        plist(QStringLiteral("Contents/Info.plist"), {{"CFBundleIdentifier", "com.acme.Editor"}, {"CFBundleName", "Editor"}});
        // The capitals in HELPER test the lower-casing of identifiers: the result is keyed
        // "com.acme.editor.helper". The two names are both kept, the bundle name before the
        // display name.
        plist(QStringLiteral("Contents/Library/LoginItems/Helper.app/Contents/Info.plist"),
              {{"CFBundleIdentifier", "com.acme.Editor.HELPER"}, {"CFBundleName", "Helper"}, {"CFBundleDisplayName", "Editor Helper"}});
        plist(QStringLiteral("Contents/Frameworks/Kit.framework/Resources/Info.plist"), {{"CFBundleIdentifier", "com.apple.kit"}});
        plist(QStringLiteral("Contents/PlugIns/Nameless.bundle/Contents/Info.plist"), {{"CFBundleIdentifier", "com.acme.nameless"}});
        // The "group." prefix is dropped and the rest lower-cased, so "group.com.acme.Shared" is
        // expected as "com.acme.shared".
        plist(QStringLiteral("Contents/PlugIns/Grouped.appex/Contents/Info.plist"), {{"CFBundleIdentifier", "group.com.acme.Shared"}});
        // This list is readable, but its identifier is a number. The bundle is left out although
        // it has a proper name.
        plist(QStringLiteral("Contents/PlugIns/Odd.bundle/Contents/Info.plist"), {{"CFBundleIdentifier", 42}, {"CFBundleName", "Odd"}});
        // A list that cannot be parsed must be passed over without ending the walk or spoiling the
        // other results.
        write(QStringLiteral("Contents/PlugIns/Broken.bundle/Contents/Info.plist"), "not a property list");
    }

    void write(const QString &relative, const QByteArray &data) const
    {
        // The parent folders come first because opening a QFile for writing does not create them.
        // The file is flushed and closed when it leaves scope, so a later search reads the full
        // content.
        const QString path = m_app + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    void plist(const QString &relative, const QVariantMap &info) const
    {
        write(relative, platform::PropertyList::write(info, platform::PropertyList::Format::Xml).value());
    }

    // Identifiers in lower case lead to paths relative to the application, and those to the names
    // found there. A bundle without names still has its entry, with an empty list. The result is
    // returned by value, so a test may remove entries from its own copy.
    static Result expected()
    {
        return {
            {"com.acme.editor.helper", NamesByPath{{"Contents/Library/LoginItems/Helper.app/Contents/Info.plist", {"Helper", "Editor Helper"}}}},
            {"com.acme.nameless", NamesByPath{{"Contents/PlugIns/Nameless.bundle/Contents/Info.plist", {}}}},
            {"com.acme.shared", NamesByPath{{"Contents/PlugIns/Grouped.appex/Contents/Info.plist", {}}}},
        };
    }

    QTemporaryDir m_dir;
    QString m_cache;
    QString m_app;
};

TEST_F(SubdomainAppsSearcherTest, FindsNestedBundlesAndAnswersTheSecondSearchFromTheCache)
{
    const CachedSubdomainAppsSearcher searcher(m_cache);
    EXPECT_EQ(searcher.searchSubdomainApps(m_app, QStringLiteral("com.acme.editor"), QStringLiteral("2.1")), expected());
    // The file name is the identifier, a dot and the version: "com.acme.editor" and "2.1" give
    // "com.acme.editor.2.1.plist".
    const QString cacheFile = m_cache + QStringLiteral("/com.acme.editor.2.1.plist");
    ASSERT_TRUE(QFileInfo::exists(cacheFile));
    platform::PropertyList::Format format{};
    ASSERT_TRUE(platform::PropertyList::readFile(cacheFile, &format));
    EXPECT_EQ(format, platform::PropertyList::Format::Binary);

    // The cache is not checked against the folder: the removed helper is still answered.
    ASSERT_TRUE(QDir(m_app + QStringLiteral("/Contents/Library")).removeRecursively());
    EXPECT_EQ(searcher.searchSubdomainApps(m_app, QStringLiteral("com.acme.editor"), QStringLiteral("2.1")), expected());
    // Another version walks again.
    Result withoutHelper = expected();
    // Version 2.2 has no cache file yet, so the walk sees the folder as it now is and two of the
    // three entries remain.
    withoutHelper.remove(QStringLiteral("com.acme.editor.helper"));
    EXPECT_EQ(searcher.searchSubdomainApps(m_app, QStringLiteral("com.acme.editor"), QStringLiteral("2.2")), withoutHelper);
}

TEST_F(SubdomainAppsSearcherTest, ACacheFileThatDoesNotDecodeIsReplacedByAFreshWalk)
{
    const CachedSubdomainAppsSearcher searcher(m_cache);
    const QString cacheFile = m_cache + QStringLiteral("/com.acme.editor.1.plist");
    // Each value is a valid property list with the wrong shape at a different depth: text in place
    // of the path map, numbers in place of names, and a list at the top.
    const QVariant wrongShapes[] = {
        QVariantMap{{"com.acme.x", "text instead of a map"}},
        QVariantMap{{"com.acme.x", QVariantMap{{"path", QVariantList{1, 2}}}}},
        QVariantList{QStringLiteral("a list")},
    };
    for (const QVariant &wrong : wrongShapes) {
        QDir().mkpath(m_cache);
        ASSERT_TRUE(platform::PropertyList::writeFile(cacheFile, wrong, platform::PropertyList::Format::Binary));
        EXPECT_EQ(searcher.searchSubdomainApps(m_app, QStringLiteral("com.acme.editor"), QStringLiteral("1")), expected());
        // The right answer alone would not show that the bad file is gone, since a walk gives it
        // too. Decoding the file again proves that it was rewritten.
        EXPECT_EQ(CachedSubdomainAppsSearcher::decodeResult(platform::PropertyList::readFile(cacheFile).value()), expected());
    }
    QFile garbage(cacheFile);
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The text starts like a binary property list and then breaks off, so here the parser fails,
    // not the check of the shape.
    garbage.write("bplist00 truncated");
    garbage.close();
    EXPECT_EQ(searcher.searchSubdomainApps(m_app, QStringLiteral("com.acme.editor"), QStringLiteral("1")), expected());
}

TEST_F(SubdomainAppsSearcherTest, HostileVersionsWriteNothingOutsideTheCacheFolder)
{
    const CachedSubdomainAppsSearcher searcher(m_cache);
    // The explicit length 3 keeps the null character inside the string; without it the text would
    // end after "a". The last value is a null string, which must work as a version too.
    for (const QString &version : {QStringLiteral("../../x"), QStringLiteral("/etc/passwd"), QString::fromUtf16(u"a\0b", 3), QString()}) {
        SCOPED_TRACE(version.toStdString());
        EXPECT_EQ(searcher.searchSubdomainApps(m_app, QStringLiteral("com.acme.editor"), version), expected());
        const auto file = searcher.cacheFilePath(QStringLiteral("com.acme.editor"), version);
        ASSERT_TRUE(file);
        // The absolute path of a file's QFileInfo is its parent folder. Equality therefore means
        // the file lies directly in the cache folder, not in a subfolder made from slashes in the
        // version.
        EXPECT_EQ(QFileInfo(*file).absolutePath(), QDir(m_cache).absolutePath());
        EXPECT_TRUE(QFileInfo::exists(*file));
    }
    // Identifiers reaching out are kept inside as well.
    EXPECT_EQ(QFileInfo(searcher.cacheFilePath(QStringLiteral("../.."), QStringLiteral("..")).value()).absolutePath(),
              QDir(m_cache).absolutePath());
    // Nothing appeared beside the cache folder or above it.
    QStringList outside;
    QDirIterator it(m_dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The "cache" and "Applications" folders are allowed by name because they are only the
        // parents created on the way to the two trees.
        if (!path.startsWith(m_app) && !path.startsWith(m_cache) && path != m_dir.filePath(QStringLiteral("cache"))
            && path != m_dir.filePath(QStringLiteral("Applications")))
            outside.append(path);
    }
    EXPECT_EQ(outside, QStringList());
}

TEST_F(SubdomainAppsSearcherTest, OldCacheFilesAreCleanedWhenASearcherIsMade)
{
    {
        const CachedSubdomainAppsSearcher searcher(m_cache);
        (void)searcher.searchSubdomainApps(m_app, QStringLiteral("com.acme.editor"), QStringLiteral("1"));
    }
    const QString cacheFile = m_cache + QStringLiteral("/com.acme.editor.1.plist");
    const QDateTime born = platform::FileSystem::creationDate(cacheFile);
    // The age of a cache file is measured from its creation date, so the test has nothing to stand
    // on where the file system gives none.
    if (!born.isValid())
        GTEST_SKIP() << "this file system keeps no creation dates";

    // Cleaning happens in the constructor, against the clock handed in. One minute before the
    // limit the file stays, one minute after it the file goes; the exact limit is left open.
    const auto clock = std::make_shared<platform::ManualClock>(born.addSecs(CachedSubdomainAppsSearcher::RetentionSeconds - 60));
    { const CachedSubdomainAppsSearcher young(m_cache, clock); }
    EXPECT_TRUE(QFileInfo::exists(cacheFile));
    clock->setNow(born.addSecs(CachedSubdomainAppsSearcher::RetentionSeconds + 60));
    { const CachedSubdomainAppsSearcher old(m_cache, clock); }
    EXPECT_FALSE(QFileInfo::exists(cacheFile));
    EXPECT_TRUE(QFileInfo(m_dir.path()).exists());
}

TEST_F(SubdomainAppsSearcherTest, ResetEmptiesTheCacheFolder)
{
    const CachedSubdomainAppsSearcher missing(m_dir.filePath(QStringLiteral("nowhere")));
    // Resetting a cache that was never made must not create its folder.
    missing.resetCache();
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("nowhere"))));

    const CachedSubdomainAppsSearcher searcher(m_cache);
    (void)searcher.searchSubdomainApps(m_app, QStringLiteral("com.acme.editor"), QStringLiteral("1"));
    QDir().mkpath(m_cache + QStringLiteral("/sub/deeper"));
    searcher.resetCache();
    // QDir::isEmpty is also true for a missing folder, so this holds whether the reset keeps the
    // cache folder or removes it with its content.
    EXPECT_TRUE(QDir(m_cache).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    searcher.resetCache();
}

TEST_F(SubdomainAppsSearcherTest, ReadsASampleHelperInsideABundle)
{
    PURGO_REQUIRE_SAMPLES();
    QFile sample(test::samplesDir() + QStringLiteral("/info-plists/monitorcontrol-helper-Info.plist"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    write(QStringLiteral("Contents/Library/LoginItems/MonitorHelper.app/Contents/Info.plist"), sample.readAll());
    const CachedSubdomainAppsSearcher searcher(m_cache);
    const Result found = searcher.searchSubdomainApps(m_app, QStringLiteral("com.acme.editor"), QStringLiteral("1"));
    // The sample names itself through unexpanded build settings; they are kept as written.
    EXPECT_EQ(found.value(QStringLiteral("$(product_bundle_identifier)")),
              (NamesByPath{{"Contents/Library/LoginItems/MonitorHelper.app/Contents/Info.plist", {"$(PRODUCT_NAME)"}}}));
    // The sample comes on top of the three bundles of the fixture, which makes four.
    EXPECT_EQ(found.size(), expected().size() + 1);
}

TEST(SubdomainAppsSearcherFolderTest, TheStandardFolderLiesInApplicationSupport)
{
    const QString &folder = CachedSubdomainAppsSearcher::chacheDirectory();
    EXPECT_TRUE(folder.endsWith(QStringLiteral("/SubdomainAppsSearcher"))) << folder.toStdString();
    EXPECT_TRUE(folder.contains(QStringLiteral("/Application Support/"))) << folder.toStdString();
    // Comparing addresses shows that each call returns the same object, so a reference to it can
    // be kept.
    EXPECT_EQ(&folder, &CachedSubdomainAppsSearcher::chacheDirectory());
}

} // namespace
