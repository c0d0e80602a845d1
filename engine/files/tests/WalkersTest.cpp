/*
 * Runs FastDomainsSearcher over real folder trees built in a temporary root and compares the paths
 * it reports. Each test lays out its files, folders and links first, then walks them. The first
 * covers name matching, links, skip lists and odd starting paths. The second takes a walk read
 * from the disk as the baseline for walks answered from the shared kept listings, and uses the
 * count of opened folders to tell the two sources apart. The last one walks as an unprivileged
 * user, because it depends on file permissions.
 */
#include "engine/files/FastDomainsSearcher.h"
#include "engine/files/internal/DirectoryReader.h"
#include "engine/files/internal/KeptFolders.h"
#include "engine/files/tests/WalkerTestSupport.h"

#include <QtCore/QDir>

#include <sys/stat.h>

using namespace purgo;

namespace {

class FastDomainsSearcherTest : public purgo::test::WalkerFixture
{
protected:
    // Sorts the reports, so expected lists are written in QString order and do not depend on the
    // order of the walk: here ".hidden" comes before "Helpers", and that before "Info.plist".
    QStringList found(const QString &folder) const
    {
        QStringList paths;
        FastDomainsSearcher().iterateIn(folder, [&](const QString &p) { paths.append(p); });
        paths.sort();
        return paths;
    }
};

TEST_F(FastDomainsSearcherTest, ReportsInfoPlistFilesButNotLinksToThem)
{
    const QString app = folder(QStringLiteral("Big.app"));
    file(QStringLiteral("Big.app/Contents/Info.plist"));
    file(QStringLiteral("Big.app/Contents/Helpers/Line\nBreak Ünï.app/Contents/Info.plist"));
    file(QStringLiteral("Big.app/Contents/.hidden/Info.plist"));
    file(QStringLiteral("Big.app/Contents/Resources/info.plist"));
    file(QStringLiteral("Big.app/Contents/Resources/Info.plist.bak"));
    folder(QStringLiteral("Big.app/Contents/Resources/Info.plist")); // a folder of that name is walked, not reported
    link(QStringLiteral("Big.app/Contents/Linked/Info.plist"), path(QStringLiteral("Big.app/Contents/Info.plist")));
    file(QStringLiteral("Outside/Inner.app/Contents/Info.plist"));
    link(QStringLiteral("Big.app/Contents/ToOutside"), path(QStringLiteral("Outside")));
    // This link points back to the bundle itself, so a walk that followed links to folders would
    // go round in circles.
    link(QStringLiteral("Big.app/Contents/Loop"), app);

    EXPECT_EQ(found(app), (QStringList{app + QStringLiteral("/Contents/.hidden/Info.plist"),
                                       app + QStringLiteral("/Contents/Helpers/Line\nBreak Ünï.app/Contents/Info.plist"),
                                       app + QStringLiteral("/Contents/Info.plist")}));
    // A trailing slash on the start folder must not change what is found; just the number of
    // reports is compared, not their spelling.
    EXPECT_EQ(found(app + QLatin1Char('/')).size(), 3);

    // One entry names a folder and the other a file, so both kinds are covered: of the three
    // reports, the nested bundle and the hidden file drop out and one is left.
    purgo::test::FakeSkipList skip{app + QStringLiteral("/Contents/Helpers"), app + QStringLiteral("/Contents/.hidden/Info.plist")};
    QStringList skipped;
    FastDomainsSearcher(&skip).iterateIn(app, [&](const QString &p) { skipped.append(p); });
    EXPECT_EQ(skipped, QStringList{app + QStringLiteral("/Contents/Info.plist")});
    // The entry lies above the start folder, so it matches through the prefix test alone; an exact
    // comparison would let this walk report files.
    purgo::test::FakeSkipList skipAll{path(QStringLiteral("Big.app"))};
    int any = 0;
    FastDomainsSearcher(&skipAll).iterateIn(app + QStringLiteral("/Contents"), [&](const QString &) { ++any; });
    EXPECT_EQ(any, 0);
    EXPECT_TRUE(found(path(QStringLiteral("missing"))).isEmpty());
    EXPECT_TRUE(found(path(QStringLiteral("Big.app/Contents/Info.plist"))).isEmpty());
}

TEST_F(FastDomainsSearcherTest, FoldersTheSearchWalkKeptAreListedFromThereAndStayKept)
{
    const QString app = folder(QStringLiteral("Home/Big.app"));
    file(QStringLiteral("Home/Big.app/Contents/Info.plist"));
    file(QStringLiteral("Home/Big.app/Contents/Helpers/A.app/Contents/Info.plist"));
    file(QStringLiteral("Home/Big.app/Contents/Helpers/B.app/Contents/Info.plist"));
    file(QStringLiteral("Home/Big.app/Contents/Library/LoginItems/C.app/Contents/Info.plist"));
    file(QStringLiteral("Home/Big.app/Contents/.hidden/deeper/Info.plist")); // not entered by the walk
    file(QStringLiteral("Outside/Inner.app/Contents/Info.plist"));
    link(QStringLiteral("Home/Big.app/Contents/ToOutside"), path(QStringLiteral("Outside")));
    link(QStringLiteral("Home/Big.app/Contents/Linked.plist"), path(QStringLiteral("Home/Big.app/Contents/Info.plist")));
    const auto walk = [&](bool usesKept, const SystemSkipList *skip = nullptr) {
        QStringList paths; // in the order reported
        FastDomainsSearcher(skip, usesKept).iterateIn(app, [&](const QString &p) { paths.append(p); });
        return paths;
    };
    const QStringList fromDisk = walk(false);
    // Five reports: the bundle's own, A, B, C and the one under .hidden/deeper. The file behind
    // ToOutside is not among them.
    ASSERT_EQ(fromDisk.size(), 5);
    purgo::test::FakeSkipList skip{app + QStringLiteral("/Contents/Helpers/B.app")};
    const QStringList skippedFromDisk = walk(false, &skip);
    ASSERT_EQ(skippedFromDisk.size(), 4);

    ASSERT_TRUE(walkKeepingListings(path(QStringLiteral("Home"))));

    // The same reports in the same order; only the hidden folder and the one below it are read
    // from the disk, and a second search finds the listings still kept.
    for (int round = 0; round < 2; ++round) {
        // The counter is a running total, so the difference between two readings is what matters.
        const std::uint64_t opensBefore = internal::Directory::openedFolders();
        EXPECT_EQ(walk(true), fromDisk);
        EXPECT_EQ(internal::Directory::openedFolders() - opensBefore, 2u);
    }
    EXPECT_EQ(walk(true, &skip), skippedFromDisk);
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(app + QStringLiteral("/Contents/Helpers")).constData(), &st), 0);
    // Listings are looked up by device and inode, not by path, hence the lstat.
    EXPECT_NE(internal::KeptFolders::shared().find(st.st_dev, st.st_ino), nullptr);

    // Once released, the disk is read again.
    internal::KeptFolders::shared().clear();
    const std::uint64_t opensBefore = internal::Directory::openedFolders();
    EXPECT_EQ(walk(true), fromDisk);
    // The 13 are Big.app, Contents, Helpers, Library, LoginItems, .hidden and deeper, plus a
    // bundle folder and its Contents for each of A, B and C.
    EXPECT_EQ(internal::Directory::openedFolders() - opensBefore, 13u) << "every folder below the bundle, and the bundle";
}

TEST_F(FastDomainsSearcherTest, UnreadableFolderIsSkippedSilently)
{
    file(QStringLiteral("Tree/a-locked/Info.plist"));
    file(QStringLiteral("Tree/b-open/Info.plist"));
    const QString tree = path(QStringLiteral("Tree"));
    openTreeToEveryone();
    ASSERT_EQ(::chmod(QFile::encodeName(tree + QStringLiteral("/a-locked")).constData(), 0), 0);
    // Root can read a folder whatever its mode bits say, so the search has to run without
    // privileges for mode 0 to have an effect.
    const int status = purgo::test::runUnprivileged([&] {
        return found(tree) == QStringList{tree + QStringLiteral("/b-open/Info.plist")};
    });
    ::chmod(QFile::encodeName(tree + QStringLiteral("/a-locked")).constData(), 0755);
    if (status < 0)
        GTEST_SKIP() << "cannot drop to an unprivileged user to make a folder unreadable";
    EXPECT_EQ(status, 0);
}

} // namespace
