// The history's file service and bookmark store: sizes of files and folders (links, other
// volumes and ".DS_Store" add nothing), the time limit for container folders, folder listings
// without hidden entries, and a bookmark list that survives a restart, skips what no longer
// resolves and replaces a file of another shape.
#include "engine/history/log/HRAccessSaver.h"
#include "engine/history/log/HRFileManager.h"
#include "engine/history/log/tests/LogTestSupport.h"
#include "platform/PropertyList.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace purgo {
namespace {

// The tests build their trees under "/t/" in the fixture's temporary folder, while paths from
// `home()` stand for the user's home. Sizes are compared with what the file system reports for the
// same files, so the expected numbers do not depend on the volume's block size.
class HistoryFilesTest : public test::LogFixture
{
protected:
    // Takes a path relative to "/t/", fills the file with `bytes` letters and returns the absolute
    // path. Parent folders need no separate step: the tests pass nested names straight in.
    QString make(const QString &relative, qint64 bytes)
    {
        const QString path = m_dir.path() + QStringLiteral("/t/") + relative;
        test::writeFile(path, QByteArray(bytes, 'x'));
        return path;
    }
    // The space a file takes on disk, not its length: `st_blocks` counts units of 512 bytes. With
    // blocks of 4096 bytes, a file of 10000 bytes takes three of them, so 24 units and 12288
    // bytes. `lstat` measures a link itself instead of its target.
    static quint64 allocated(const QString &path)
    {
        struct stat st {};
        EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
        return quint64(st.st_blocks) * 512;
    }
};

TEST_F(HistoryFilesTest, SizesAddTheFilesBelowAFolderOnly)
{
    const QString a = make(QStringLiteral("app/a.bin"), 10000);
    const QString b = make(QStringLiteral("app/sub/deeper/b.bin"), 70000);
    // Large enough to take blocks of its own, so the total would visibly grow if this name were
    // counted.
    make(QStringLiteral("app/.DS_Store"), 9000);
    const QString outside = make(QStringLiteral("outside.bin"), 200000);
    ASSERT_TRUE(QFile::link(outside, m_dir.path() + QStringLiteral("/t/app/link-to-file")));
    // This link points to an ancestor of the folder being measured. Following it would reach "app"
    // again, count both files twice and could go round without end.
    ASSERT_TRUE(QFile::link(m_dir.path() + QStringLiteral("/t"), m_dir.path() + QStringLiteral("/t/app/link-to-folder")));
    QDir().mkpath(m_dir.path() + QStringLiteral("/t/app/empty"));

    HRFileManagerImpl files;
    const QString app = m_dir.path() + QStringLiteral("/t/app");
    const auto size = files.size(QUrl::fromLocalFile(app));
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, allocated(a) + allocated(b));
    // Guards the comparison above: two zeros would also be equal, for instance if nothing had been
    // measured on either side.
    EXPECT_GT(*size, 0u);
    // An error becomes 1 here, which is no multiple of 512 and so can never match a real size. The
    // same fallback below keeps an error from passing as the expected 0.
    EXPECT_EQ(files.sizeOfPath(a).valueOr(1), allocated(a));
    EXPECT_EQ(files.sizeOfPath(m_dir.path() + QStringLiteral("/t/app/empty")).valueOr(1), 0u);

    // No path, an empty one, and a missing one.
    EXPECT_EQ(files.sizeOfPath(std::nullopt).valueOr(1), 0u);
    EXPECT_EQ(files.sizeOfPath(QString()).valueOr(1), 0u);
    // A missing path is an error, unlike no path or an empty one, which measure as 0. The
    // unthrowable variant below flattens that error to 0, so its callers cannot tell a missing
    // path from an empty file.
    EXPECT_FALSE(files.sizeOfPath(app + QStringLiteral("/missing")));
    EXPECT_EQ(files.sizeOfPathUnthrowable(app + QStringLiteral("/missing")), 0u);
    EXPECT_FALSE(files.size(QUrl(QStringLiteral("https://example.com/x"))));
}

TEST_F(HistoryFilesTest, ContainerFoldersAreMeasuredWithTheTimeLimit)
{
    struct Row
    {
        const char *path;
        bool limited;
    };
    // The match is on the text of the path and respects case, which the lower-case last row pins.
    const Row rows[] = {
        {"/Users/ann/Library/Containers/com.x/Data", true},
        {"/Users/ann/Library/Group Containers/group.x", true},
        {"/Users/ann/Library/Containers", false}, // the folder itself, without the separator after it
        {"/Users/ann/Library/Caches/com.x", false},
        {"/Users/ann/library/containers/com.x", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(HRFileManagerImpl::needsTimeLimit(QString::fromUtf8(row.path)), row.limited);
    }

    // The installed calculator is asked with the flag, and only for folders.
    QList<bool> asked;
    // The lambda holds a reference to the local `asked`, so the factory has to be taken out before
    // this test returns. Between here and the reset the checks are EXPECTs, because a failing
    // ASSERT would leave early and keep the dangling reference installed.
    HRFileManagerImpl::setCalculatorFactory([&asked](bool withTimeout) -> LightDirSizeCalculatorPtr {
        asked.append(withTimeout);
        class Fixed final : public LightDirSizeCalculator
        {
        public:
            quint64 calculateSizeOfDirectory(const QString &) override { return 42; }
        };
        return std::make_shared<Fixed>();
    });
    HRFileManagerImpl files;
    const QString container = home() + QStringLiteral("/Library/Containers/com.x");
    QDir().mkpath(container);
    QDir().mkpath(home() + QStringLiteral("/Library/Caches/com.x"));
    EXPECT_EQ(files.sizeOfPathUnthrowable(container), 42u);
    EXPECT_EQ(files.sizeOfPathUnthrowable(home() + QStringLiteral("/Library/Caches/com.x")), 42u);
    // A plain file is measured directly and gives its real size although the fixed calculator is
    // still installed.
    const QString file = make(QStringLiteral("file"), 10);
    EXPECT_EQ(files.sizeOfPathUnthrowable(file), allocated(file));
    HRFileManagerImpl::setCalculatorFactory({});
    // Two entries for three measurements: true for the container, false for the caches folder and
    // none for the file.
    EXPECT_EQ(asked, (QList<bool>{true, false}));

    // The folder calculator with its time limit counts the same as without.
    const QString data = make(QStringLiteral("Library/Containers/com.y/Data/f.bin"), 50000);
    const QString folder = m_dir.path() + QStringLiteral("/t/Library/Containers/com.y");
    // The calculators are constructed directly here, so no factory takes part and the flag is the
    // one difference between the two calls.
    EXPECT_EQ(LightDirSizeCalculator(true).calculateSizeOfDirectory(folder), allocated(data));
    EXPECT_EQ(LightDirSizeCalculator(false).calculateSizeOfDirectory(folder), allocated(data));
    EXPECT_EQ(LightDirSizeCalculator(false).calculateSizeOfDirectory(data), 0u); // a file is no folder
}

TEST_F(HistoryFilesTest, ListingLeavesOutHiddenEntries)
{
    make(QStringLiteral("list/visible.log"), 1);
    make(QStringLiteral("list/.hidden"), 1);
    QDir().mkpath(m_dir.path() + QStringLiteral("/t/list/Folder"));
    HRFileManagerImpl files;
    QStringList names;
    for (const QUrl &url : files.contentsOfDirectory(QUrl::fromLocalFile(m_dir.path() + QStringLiteral("/t/list"))))
        names << url.fileName();
    // The test does not rely on the order of the listing. After sorting, "Folder" comes first
    // because upper-case letters compare lower than lower-case ones.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Folder"), QStringLiteral("visible.log")}));
    // A folder that cannot be listed gives an empty list, the same answer as a folder without
    // visible entries.
    EXPECT_TRUE(files.contentsOfDirectory(QUrl::fromLocalFile(m_dir.path() + QStringLiteral("/nope"))).isEmpty());
    EXPECT_TRUE(files.fileExists(QUrl::fromLocalFile(m_dir.path() + QStringLiteral("/t/list/visible.log"))));
    EXPECT_FALSE(files.fileExists(QUrl::fromLocalFile(m_dir.path() + QStringLiteral("/t/list/gone"))));

    const QString doomed = make(QStringLiteral("list/doomed.txt"), 1);
    files.moveToTrash(QUrl::fromLocalFile(doomed));
    EXPECT_FALSE(QFile::exists(doomed));
    EXPECT_TRUE(QFile::exists(home() + QStringLiteral("/.Trash/doomed.txt")));
    files.moveToTrash(QUrl::fromLocalFile(doomed)); // gone already: the error is dropped
}

TEST_F(HistoryFilesTest, MeasuringAFolderLeavesItsAccessTimesAlone)
{
    make(QStringLiteral("timed/inner/file"), 10);
    const QString folder = m_dir.path() + QStringLiteral("/t/timed");
    // Access times older than the modification times: a plain read would renew them.
    const timespec times[2] = {{1000, 5}, {2000, 7}};
    // The times are set after the files are made, since creating an entry renews the modification
    // time of its folder. The first `timespec` is the access time and the second the modification
    // time, so 1000 s lies before 2000 s. The inner folder is set too because measuring descends
    // into it.
    for (const QString &path : {folder, folder + QStringLiteral("/inner")})
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    EXPECT_GT(LightDirSizeCalculator(false).calculateSizeOfDirectory(folder), 0u);
    EXPECT_GT(HRFileManagerImpl().size(QUrl::fromLocalFile(folder)).valueOr(0), 0u);
    for (const QString &path : {folder, folder + QStringLiteral("/inner")}) {
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_atim.tv_sec, 1000) << path.toStdString();
        // The 5 nanoseconds catch a restore that keeps coarser times: whole seconds or
        // microseconds would leave 0 here.
        EXPECT_EQ(st.st_atim.tv_nsec, 5) << path.toStdString();
    }
}

TEST_F(HistoryFilesTest, ALinkExistsAsItselfDanglingOrNot)
{
    const QString target = make(QStringLiteral("links/target.txt"), 1);
    const QString live = m_dir.path() + QStringLiteral("/t/links/live");
    const QString dangling = m_dir.path() + QStringLiteral("/t/links/dangling");
    ASSERT_TRUE(QFile::link(target, live));
    // "nothing" is never created, so this link dangles from the start.
    ASSERT_TRUE(QFile::link(m_dir.path() + QStringLiteral("/t/links/nothing"), dangling));
    HRFileManagerImpl files;
    EXPECT_TRUE(files.fileExists(QUrl::fromLocalFile(live)));
    // The check must look at the link itself. `QFile::exists` follows links and would answer false
    // here.
    EXPECT_TRUE(files.fileExists(QUrl::fromLocalFile(dangling)));
    EXPECT_FALSE(files.fileExists(QUrl::fromLocalFile(m_dir.path() + QStringLiteral("/t/links/nothing"))));
    EXPECT_FALSE(files.fileExists(QUrl()));
}

TEST_F(HistoryFilesTest, BookmarksSurviveARestartAndSkipWhatNoLongerResolves)
{
    const QString store = m_dir.path() + QStringLiteral("/store/HRAccessSaver");
    // Quotes, a space and non-ASCII letters check that the stored bytes lead back to exactly the
    // same name.
    const QString kept = make(QStringLiteral("trash/kept \"quoted\" Ærø"), 1);
    const QString gone = make(QStringLiteral("trash/gone"), 1);
    {
        // The scope ends the first saver after its sync, so the second one below can know the
        // entries only from the file.
        HRAccessSaver saver(store);
        EXPECT_TRUE(saver.array().isEmpty());
        saver.save(QUrl::fromLocalFile(kept));
        saver.save(QUrl::fromLocalFile(gone));
        saver.save(QUrl::fromLocalFile(kept)); // the same place may be saved twice
        saver.save(QUrl(QStringLiteral("https://example.com/x"))); // not a file: logged, not kept
        saver.sync();
    }
    // Removed after it was saved: its entry is in the store, but its place no longer exists.
    QFile::remove(gone);
    HRAccessSaver again(store);
    // The raw list still holds kept, gone and kept, so a dead entry is not dropped from the store.
    // `loadAll` leaves it out of its result and keeps the saving order and the duplicate.
    EXPECT_EQ(again.array().size(), 3);
    EXPECT_EQ(again.loadAll(), (QStringList{kept, kept}));

    // Data that is no path (not UTF-8, relative) does not resolve.
    EXPECT_FALSE(HRAccessSaver::resolveBookmarkData(QByteArray("\xff\xfe/x", 4)));
    EXPECT_FALSE(HRAccessSaver::resolveBookmarkData("relative/path"));
    EXPECT_FALSE(HRAccessSaver::resolveBookmarkData(QByteArray()));
}

TEST_F(HistoryFilesTest, AStoreOfAnotherShapeReadsAsEmptyAndIsReplacedAtTheNextSync)
{
    const QString store = m_dir.path() + QStringLiteral("/store/HRAccessSaver");
    struct Row
    {
        const char *name;
        QByteArray contents;
    };
    const QByteArray dictionary =
        *platform::PropertyList::write(QVariantMap{{QStringLiteral("a"), QByteArray("x")}}, platform::PropertyList::Format::Xml);
    // The first element alone would be a valid entry. One element of another type makes the whole
    // list unusable, so "/x" is not rescued.
    const QByteArray mixed = *platform::PropertyList::write(QVariantList{QByteArray("/x"), QStringLiteral("/y")},
                                                            platform::PropertyList::Format::Xml);
    const Row rows[] = {
        {"a dictionary", dictionary},
        {"an array with a text", mixed},
        {"no property list", "not a plist"},
        {"empty", QByteArray()},
    };
    const QString kept = make(QStringLiteral("trash/kept"), 1);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        test::writeFile(store, row.contents);
        HRAccessSaver saver(store);
        EXPECT_TRUE(saver.array().isEmpty());
        saver.save(QUrl::fromLocalFile(kept));
        saver.sync();
        // A fresh saver reads the file back. Exactly one entry, the UTF-8 bytes of the path, shows
        // that nothing of the earlier contents was merged in.
        EXPECT_EQ(HRAccessSaver(store).array(), (QList<QByteArray>{kept.toUtf8()}));
    }
}

// Both checks run in one process, so the identifier has to be looked up again on each call: a path
// remembered from the first call would fail the second check.
TEST_F(HistoryFilesTest, StoreLivesInTheLogFolderOrElseInDocuments)
{
    EXPECT_EQ(HRAccessSaver::defaultFilePath(), logFolder() + QStringLiteral("/HRAccessSaver"));
    // An identifier that is no single file name gives no application folder.
    writeMainBundle(QStringLiteral("../escape"));
    EXPECT_EQ(HRAccessSaver::defaultFilePath(), home() + QStringLiteral("/Documents/HRAccessSaver"));
}

TEST_F(HistoryFilesTest, SavesFromSeveralThreadsAreAllKept)
{
    const QString store = m_dir.path() + QStringLiteral("/store/HRAccessSaver");
    const QString kept = make(QStringLiteral("trash/kept"), 1);
    // One saver is shared by the four writers and the reader, so its list and its file are used at
    // the same time from five threads.
    HRAccessSaver saver(store);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            // Each thread saves 50 times and syncs at 0, 10, 20, 30 and 40, which makes 20 syncs
            // mixed in with the saves of the others.
            for (int i = 0; i < 50; ++i) {
                saver.save(QUrl::fromLocalFile(kept));
                if (i % 10 == 0)
                    saver.sync();
            }
        });
    }
    // What the reader sees depends on timing, so its result is dropped. It is there to overlap
    // reading with saving and syncing.
    std::thread reader([&] {
        for (int i = 0; i < 20; ++i)
            (void)saver.loadAll();
    });
    for (auto &thread : threads)
        thread.join();
    reader.join();
    // Saves made after a thread's last sync at 40 may not be in the file yet. This sync runs after
    // the joins, so it covers them.
    saver.sync();
    // 4 threads times 50 saves give 200. The path is the same each time, so the count also shows
    // that duplicates are not merged.
    EXPECT_EQ(HRAccessSaver(store).array().size(), 200);
}

} // namespace
} // namespace purgo
