#include "engine/files/LightDirSizeCalculator.h"
#include "engine/files/SimpleFileTree.h"
#include "engine/files/SimpleSizeCalculation.h"
#include "engine/files/internal/DirectoryReader.h"
#include "engine/files/tests/WalkerTestSupport.h"
#include "foundation/guard/internal/PerformerPool.h"
#include "platform/FileSystem.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSemaphore>
#include <QtTest/QTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <random>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace purgo {
namespace {

class FolderSizeTest : public test::WalkerFixture
{
protected:
    /// A file of `bytes` written bytes; its allocated size.
    std::uint64_t sized(const QString &relative, int bytes)
    {
        const QString p = file(relative, QByteArray(bytes, 'x'));
        return std::uint64_t(platform::FileSystem::allocatedSize(p));
    }
    void openTreeToEveryone()
    {
        for (QString p = m_root; p.size() > 1; p = QFileInfo(p).path())
            ::chmod(QFile::encodeName(p).constData(), 0755);
    }

    /// A tree with every kind of entry: files at two depths, a link, a ".DS_Store", a sparse file.
    /// Answers the sum of what counts for the light calculator and the list's measurement.
    std::uint64_t mixedTree(const QString &folder, std::uint64_t *dsStore)
    {
        std::uint64_t sum = 0;
        sum += sized(folder + QStringLiteral("/a.bin"), 5000);
        sum += sized(folder + QStringLiteral("/Sub/Deeper/b.bin"), 70000);
        sum += sized(folder + QStringLiteral("/Sub/c.txt"), 10);
        *dsStore = sized(folder + QStringLiteral("/Sub/.DS_Store"), 9000);
        QFile::link(path(folder + QStringLiteral("/a.bin")), path(folder + QStringLiteral("/link-to-a")));
        QFile::link(path(folder + QStringLiteral("/Sub")), path(folder + QStringLiteral("/link-to-sub")));
        // A sparse file counts only what is written.
        QFile sparse(path(folder + QStringLiteral("/sparse.img")));
        EXPECT_TRUE(sparse.open(QIODevice::WriteOnly));
        EXPECT_TRUE(sparse.resize(64 * 1024 * 1024));
        sparse.close();
        sum += std::uint64_t(platform::FileSystem::allocatedSize(sparse.fileName()));
        return sum;
    }
};

TEST_F(FolderSizeTest, LightCalculatorCountsFilesOnly)
{
    std::uint64_t dsStore = 0;
    const std::uint64_t expected = mixedTree(QStringLiteral("T"), &dsStore);
    EXPECT_LT(expected, 1024u * 1024u) << "the sparse file must not count its length";
    for (const bool limited : {false, true}) {
        SCOPED_TRACE(limited ? "with the time limit" : "without the time limit");
        LightDirSizeCalculator calculator(limited);
        EXPECT_EQ(calculator.calculateSizeOfDirectory(path(QStringLiteral("T"))), expected);
        // Files only in sub-folders.
        EXPECT_EQ(calculator.calculateSizeOfDirectory(path(QStringLiteral("T/Sub"))),
                  std::uint64_t(platform::FileSystem::allocatedSize(path(QStringLiteral("T/Sub/Deeper/b.bin"))))
                      + std::uint64_t(platform::FileSystem::allocatedSize(path(QStringLiteral("T/Sub/c.txt")))));
        QDir().mkpath(path(QStringLiteral("Empty")));
        EXPECT_EQ(calculator.calculateSizeOfDirectory(path(QStringLiteral("Empty"))), 0u);
        EXPECT_EQ(calculator.calculateSizeOfDirectory(path(QStringLiteral("missing"))), 0u);
        EXPECT_EQ(calculator.calculateSizeOfDirectory(path(QStringLiteral("T/a.bin"))), 0u) << "a file is no folder";
        EXPECT_EQ(calculator.calculateSizeOfDirectory(path(QStringLiteral("T/link-to-sub"))), 0u) << "a link is not followed";
        EXPECT_EQ(calculator.calculateSizeOfDirectory(QString()), 0u);
    }
}

TEST_F(FolderSizeTest, LightCalculatorDoesNotEnterMountPoints)
{
    // A real mount point when the machine has one: /dev/shm on its own device below /dev.
    struct stat dev {}, shm {};
    if (::stat("/dev", &dev) == 0 && ::stat("/dev/shm", &shm) == 0 && dev.st_dev != shm.st_dev) {
        const int fd = ::open("/dev", O_RDONLY | O_DIRECTORY);
        ASSERT_GE(fd, 0);
        std::vector<char> buffer(LightDirSizeCalculator::attrBufferSize);
        std::vector<LightDirSizeCalculator::EntryAttrs> entries;
        bool seen = false;
        while (LightDirSizeCalculator::readEntries(fd, dev.st_dev, buffer.data(), buffer.size(), entries) > 0) {
            for (const auto &entry : entries) {
                if (entry.name == "shm") {
                    seen = true;
                    EXPECT_EQ(entry.objectType, LightDirSizeCalculator::Directory);
                    EXPECT_TRUE(entry.mountStatus & LightDirSizeCalculator::mountPointFlag);
                }
            }
        }
        ::close(fd);
        EXPECT_TRUE(seen);
    } else {
        std::cout << "no mount point below /dev on this machine; the flag is checked with a stand-in read only\n";
    }

    // A folder flagged as a mount point is not entered.
    const std::uint64_t outside = sized(QStringLiteral("M/file"), 4096);
    sized(QStringLiteral("M/Volume/inside"), 100000);
    LightDirSizeCalculator calculator(false);
    calculator.setBulkRead([](int fd, dev_t device, char *buffer, std::size_t size,
                              std::vector<LightDirSizeCalculator::EntryAttrs> &entries) {
        const int count = LightDirSizeCalculator::readEntries(fd, device, buffer, size, entries);
        for (auto &entry : entries)
            if (entry.name == "Volume")
                entry.mountStatus = LightDirSizeCalculator::mountPointFlag;
        return count;
    });
    EXPECT_EQ(calculator.calculateSizeOfDirectory(path(QStringLiteral("M"))), outside);
}

TEST_F(FolderSizeTest, AnOverrunningReadEndsItsFolderAndCleansUpLate)
{
    const std::uint64_t first = sized(QStringLiteral("S/first"), 8192);
    sized(QStringLiteral("S/Nested/late"), 8192);

    // The first read of the top folder answers; every other read stalls past the limit. Nested
    // folders keep the flag, so the nested folder's stall is cut off too.
    auto calls = std::make_shared<std::atomic<int>>(0);
    auto finished = std::make_shared<std::atomic<int>>(0);
    LightDirSizeCalculator calculator(true);
    calculator.setBulkRead([calls, finished](int fd, dev_t device, char *buffer, std::size_t size,
                                             std::vector<LightDirSizeCalculator::EntryAttrs> &entries) {
        const int call = ++*calls;
        if (call == 1) {
            const int count = LightDirSizeCalculator::readEntries(fd, device, buffer, size, entries);
            return count;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1300));
        // Writing into the buffer after the caller gave up must be harmless: it is this call's own.
        std::fill(buffer, buffer + size, char(0x5a));
        const int count = LightDirSizeCalculator::readEntries(fd, device, buffer, size, entries);
        ++*finished;
        return count;
    });
    const auto before = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size();
    EXPECT_EQ(calculator.calculateSizeOfDirectory(path(QStringLiteral("S"))), first);
    EXPECT_EQ(calls->load(), 3) << "the top folder's second read and the nested folder's first read";

    // The late reads finish on their own and close what they held.
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished->load() == 2; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size() <= before;
    }, 5000)) << "a descriptor of an overrun read stayed open";
}

/// The folder an open descriptor of this process reads.
QString folderOf(int fd)
{
    return QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget();
}

TEST_F(FolderSizeTest, HungReadsAreGivenUpAndTheRestOfTheTreeIsMeasured)
{
    const std::uint64_t counted = sized(QStringLiteral("H/top.bin"), 4096) + sized(QStringLiteral("H/A/a.bin"), 8192)
                                  + sized(QStringLiteral("H/B/b.bin"), 12288)
                                  + sized(QStringLiteral("H/C/D/d.bin"), 16384);
    const std::uint64_t hidden = sized(QStringLiteral("H/Hung/h.bin"), 20480) + sized(QStringLiteral("H/Hung/Inner/i.bin"), 4096);
    const QString top = QFileInfo(path(QStringLiteral("H"))).canonicalFilePath();

    // The top folder's second read (after it listed every sub-folder) and every read of "Hung"
    // hang until the test lets them go; every other read is the real one.
    struct Hang
    {
        QSemaphore gate;
        std::atomic<int> hung{0};
        std::atomic<int> returned{0};
        std::atomic<int> readsOfTop{0};
        std::atomic<int> reads{0};
        std::atomic<bool> hangs{true};
    };
    auto hang = std::make_shared<Hang>();
    const auto read = [hang, top](int fd, dev_t device, char *buffer, std::size_t size,
                                  std::vector<LightDirSizeCalculator::EntryAttrs> &entries) {
        ++hang->reads;
        const QString folder = folderOf(fd);
        const bool hangsHere = hang->hangs && ((folder == top && ++hang->readsOfTop == 2) || folder == top + QStringLiteral("/Hung"));
        if (hangsHere) {
            ++hang->hung;
            hang->gate.acquire();
        }
        const int count = LightDirSizeCalculator::readEntries(fd, device, buffer, size, entries);
        if (hangsHere)
            ++hang->returned;
        return count;
    };
    auto &pool = internal::PerformerPool::instance();
    // Late calls of an earlier test in this process end first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pool.stuckCount() == 0; }, 10000));
    const int stuckBefore = pool.stuckCount();
    const auto descriptors = [] {
        return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size();
    };
    const auto before = descriptors();

    LightDirSizeCalculator calculator(true);
    calculator.setBulkRead(read);
    // Answers while both reads still hang: each was given up at its limit, and the measurement
    // went on with the folders the top folder had listed.
    EXPECT_EQ(calculator.calculateSizeOfDirectory(top), counted);
    EXPECT_EQ(hang->hung.load(), 2);
    EXPECT_EQ(hang->returned.load(), 0);
    EXPECT_EQ(pool.stuckCount(), stuckBefore + 2);

    // With as many calls stuck as the performer allows, a timed measurement makes no call at all.
    pool.setStuckLimit(stuckBefore + 2);
    const int reads = hang->reads;
    EXPECT_EQ(calculator.calculateSizeOfDirectory(top), 0u);
    EXPECT_EQ(hang->reads.load(), reads);
    EXPECT_EQ(LightDirSizeCalculator(false).calculateSizeOfDirectory(top), counted + hidden);

    // The hung reads end on their own, close what they held, and calls run again.
    hang->hangs = false;
    hang->gate.release(2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return hang->returned == 2 && pool.stuckCount() == stuckBefore; }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return descriptors() <= before; }, 5000)) << "a descriptor of a hung read stayed open";
    EXPECT_EQ(calculator.calculateSizeOfDirectory(top), counted + hidden);
    pool.setStuckLimit(internal::PerformerPool::DefaultStuckLimit);
}

TEST_F(FolderSizeTest, LightCalculatorCountsWhatAnUnreadableFolderLeaves)
{
    const std::uint64_t open = sized(QStringLiteral("U/open/f"), 4096);
    sized(QStringLiteral("U/locked/f"), 4096);
    openTreeToEveryone();
    const QString locked = path(QStringLiteral("U/locked"));
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    const QString top = path(QStringLiteral("U"));
    // The forked child measures without the time limit: the timed calls need the parent's
    // worker threads, which a fork does not copy.
    const int status = test::runUnprivileged([&] {
        return LightDirSizeCalculator(false).calculateSizeOfDirectory(top) == open
               && FolderSizeWalk::sizeOfFolder(top, nullptr, true, {}) == open;
    });
    ::chmod(QFile::encodeName(locked).constData(), 0755);
    if (status < 0)
        GTEST_SKIP() << "cannot drop to an unprivileged user to make a folder unreadable";
    EXPECT_EQ(status, 0);
}

TEST_F(FolderSizeTest, WalkCountsTheTrashLogOnlyWhenAsked)
{
    std::uint64_t dsStore = 0;
    const std::uint64_t expected = mixedTree(QStringLiteral("T"), &dsStore);
    const QString top = path(QStringLiteral("T"));
    // Links count their own allocation (none for a short target on Linux file systems).
    const std::uint64_t links = FolderSizeWalk::sizeOfFile(top + QStringLiteral("/link-to-a"))
                                + FolderSizeWalk::sizeOfFile(top + QStringLiteral("/link-to-sub"));
    EXPECT_EQ(FolderSizeWalk::sizeOfFolder(top, nullptr, true, {}), expected + links);
    EXPECT_EQ(SimpleSizeCalculation::fastFolderSizeOfItemWithPath(top), expected + links + dsStore);

    // A folder holding only a ".DS_Store".
    const std::uint64_t only = sized(QStringLiteral("D/.DS_Store"), 6000);
    EXPECT_EQ(FolderSizeWalk::sizeOfFolder(path(QStringLiteral("D")), nullptr, true, {}), 0u);
    EXPECT_EQ(SimpleSizeCalculation::fastFolderSizeOfItemWithPath(path(QStringLiteral("D"))), only);

    EXPECT_EQ(FolderSizeWalk::sizeOfFolder(path(QStringLiteral("missing")), nullptr, true, {}), 0u);
    EXPECT_EQ(FolderSizeWalk::sizeOfFile(path(QStringLiteral("missing"))), 0u);

    // A cancelled walk answers 0.
    int asked = 0;
    EXPECT_EQ(FolderSizeWalk::sizeOfFolder(top, nullptr, true, [&] { return ++asked > 2; }), 0u);
}

TEST_F(FolderSizeTest, TreeShowsPackagesAndBackupsAsSingleEntries)
{
    std::uint64_t sum = 0;
    sum += sized(QStringLiteral("P/Tool.app/Contents/MacOS/tool"), 20000);
    sum += sized(QStringLiteral("P/Tool.app/Contents/Info.plist"), 300);
    sum += sized(QStringLiteral("P/Plain/doc.txt"), 100);
    sum += sized(QStringLiteral("P/Backups.backupdb/old/file"), 5000);
    sized(QStringLiteral("P/.DS_Store"), 100);
    SimpleFileTree tree;
    EXPECT_EQ(FolderSizeWalk::sizeOfFolder(path(QStringLiteral("P")), &tree, true, {}), sum);
    QStringList names;
    for (std::int64_t i = 0; i < tree.countOfItems(); ++i)
        names.append(tree.itemAtIndex(i)->buildURL().toLocalFile().mid(path(QStringLiteral("P")).size() + 1));
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Backups.backupdb"), QStringLiteral("Plain"),
                                  QStringLiteral("Plain/doc.txt"), QStringLiteral("Tool.app")}));
    EXPECT_EQ(tree.countOfFolders(), 3);
    EXPECT_EQ(tree.countOfFiles(), 1);
}

/// Every item of a tree as "<path> <d or f><l if a link>", in tree order.
QStringList describedTree(const SimpleFileTree &tree)
{
    QStringList out;
    for (std::int64_t i = 0; i < tree.countOfItems(); ++i) {
        const SimpleFileTreeItemPtr item = tree.itemAtIndex(i);
        out.append(item->buildURL().toLocalFile() + (item->isDir() ? QStringLiteral(" d") : QStringLiteral(" f"))
                   + (item->isAlias() ? QStringLiteral("l") : QString()));
    }
    return out;
}

TEST_F(FolderSizeTest, FoldersTheSearchWalkKeptAreMeasuredFromItsListingsEachOnce)
{
    // Files at several depths, links, a ".DS_Store", a package, a backup folder and a hidden
    // folder (which the walk does not enter, so it is read from the disk).
    std::uint64_t dsStore = 0;
    (void)mixedTree(QStringLiteral("Home/Lib/T"), &dsStore);
    sized(QStringLiteral("Home/Lib/T/.hidden/inside.bin"), 3000);
    sized(QStringLiteral("Home/Lib/T/.hidden/deeper/x"), 100);
    sized(QStringLiteral("Home/Lib/P/Tool.app/Contents/MacOS/tool"), 20000);
    sized(QStringLiteral("Home/Lib/P/Plain/doc.txt"), 100);
    sized(QStringLiteral("Home/Lib/P/Backups.backupdb/old/file"), 5000);
    // The second measurement of "T/Sub" finds its listings taken by the first one of "T".
    const QStringList measured{path(QStringLiteral("Home/Lib/T")), path(QStringLiteral("Home/Lib/P")),
                               path(QStringLiteral("Home/Lib/T/Sub"))};
    struct Measurement
    {
        std::uint64_t size = 0;
        QStringList tree;
    };
    const auto measure = [](const QString &folder, bool useKept) {
        SimpleFileTree tree;
        Measurement m;
        m.size = FolderSizeWalk::sizeOfFolder(folder, &tree, true, {}, useKept);
        m.tree = describedTree(tree);
        return m;
    };
    std::vector<Measurement> fromDisk;
    for (const QString &folder : measured)
        fromDisk.push_back(measure(folder, false));
    ASSERT_GT(fromDisk[0].tree.size(), 8);

    ASSERT_TRUE(walkKeepingListings(path(QStringLiteral("Home"))));

    const std::uint64_t opensBefore = internal::Directory::openedFolders();
    for (std::size_t i = 0; i < std::size_t(measured.size()); ++i) {
        SCOPED_TRACE(measured[qsizetype(i)].toStdString());
        const Measurement kept = measure(measured[qsizetype(i)], true);
        EXPECT_EQ(kept.size, fromDisk[i].size);
        EXPECT_EQ(kept.tree, fromDisk[i].tree);
    }
    // Read from the disk: the hidden folder and the one inside it, then "T/Sub" and "T/Sub/Deeper"
    // a second time. Every other folder was measured from what the walk kept.
    EXPECT_EQ(internal::Directory::openedFolders() - opensBefore, 4u);

    // Once released, nothing kept is used.
    FolderSizeWalk::releaseKeptFolders();
    const std::uint64_t opensAfterRelease = internal::Directory::openedFolders();
    const Measurement again = measure(measured[1], true);
    EXPECT_EQ(again.size, fromDisk[1].size);
    EXPECT_EQ(again.tree, fromDisk[1].tree);
    EXPECT_EQ(internal::Directory::openedFolders() - opensAfterRelease, 7u) << "P, Tool.app, Contents, MacOS, Plain, Backups.backupdb, old";
}

class Recorder final : public SimpleSizeCalculationTaskListener
{
public:
    void onSimpleSizeCalculationTaskComplete(const SimpleSizeCalculationTaskPtr &task) override
    {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        done.append(task->itemPath);
        sizes.append(task->itemSize());
    }
    QStringList done;
    QList<std::uint64_t> sizes;
};

TEST_F(FolderSizeTest, SimpleCalculationMeasuresPathsAndReportsOnTheMainThread)
{
    const std::uint64_t fileSize = sized(QStringLiteral("F/file"), 12000);
    const std::uint64_t dsStore = sized(QStringLiteral("F/dir/.DS_Store"), 4000);
    auto calculation = SimpleSizeCalculation::make();
    auto recorder = std::make_shared<Recorder>();
    const QStringList paths{path(QStringLiteral("F/file")), path(QStringLiteral("F/dir")), path(QStringLiteral("F/missing"))};
    for (const QString &p : paths)
        calculation->addTask(std::make_shared<SimpleSizeCalculationTask>(recorder, p));
    calculation->addTask(nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->done.size() == 3; }, 10000));
    for (int i = 0; i < 3; ++i) {
        const std::uint64_t expected = i == 0 ? fileSize : i == 1 ? dsStore : 0;
        EXPECT_EQ(recorder->sizes.at(recorder->done.indexOf(paths.at(i))), expected) << paths.at(i).toStdString();
    }
}

TEST_F(FolderSizeTest, ACalculatorIsFreedWithItsOwner)
{
    const std::uint64_t fileSize = sized(QStringLiteral("G/file"), 8000);
    auto calculation = SimpleSizeCalculation::make();
    auto recorder = std::make_shared<Recorder>();
    calculation->addTask(std::make_shared<SimpleSizeCalculationTask>(recorder, path(QStringLiteral("G/file"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->done.size() == 1; }, 10000));
    EXPECT_EQ(recorder->sizes.value(0), fileSize);

    // Its workers must not keep it, nor its processor, alive once the owner lets it go.
    const std::weak_ptr<SimpleSizeCalculation> weakCalculation = calculation;
    const std::weak_ptr<ObjectsProcessor> weakProcessor = calculation->processor();
    calculation.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return weakCalculation.expired() && weakProcessor.expired(); }, 5000))
        << "the calculator outlived its owner";
}

TEST_F(FolderSizeTest, TasksAddedAfterACancelAreMeasured)
{
    for (int i = 0; i < 200; ++i)
        sized(QStringLiteral("C/f%1").arg(i), 100);
    auto calculation = SimpleSizeCalculation::make();
    auto recorder = std::make_shared<Recorder>();
    for (int i = 0; i < 300; ++i)
        calculation->addTask(std::make_shared<SimpleSizeCalculationTask>(recorder, path(QStringLiteral("C"))));
    calculation->cancelAllTasks();
    const QString last = path(QStringLiteral("C/f7"));
    calculation->addTask(std::make_shared<SimpleSizeCalculationTask>(recorder, last));
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->done.contains(last); }, 10000))
        << "a task added after the cancel stayed waiting";
    QTest::qWait(100);
    EXPECT_LT(recorder->done.size(), 300) << "the waiting tasks were dropped";
    EXPECT_FALSE(calculation->processor()->countOfWaitingObjects());
}

/// Measures one path as a hand-over's size task does (counting its entries) and answers the task.
SimpleSizeCalculationTaskPtr measuredWithCount(const QString &p, bool countsEntries = true)
{
    auto calculation = SimpleSizeCalculation::make();
    auto recorder = std::make_shared<Recorder>();
    auto task = std::make_shared<SimpleSizeCalculationTask>(recorder, p);
    task->countsEntries = countsEntries;
    calculation->addTask(task);
    EXPECT_TRUE(QTest::qWaitFor([&] { return recorder->done.size() == 1; }, 10000));
    return task;
}

/// What the list's review counts for an item at `p`: the files (and packages) of its folder's
/// tree (none for a package or a backup folder), never a folder, or 1.
std::int64_t countAsTheList(const QString &p)
{
    const QFileInfo info(p);
    if (!info.isDir() || info.isSymLink() || platform::FileSystem::isPackage(p))
        return 1;
    SimpleFileTree tree;
    (void)FolderSizeWalk::sizeOfFolder(p, &tree, true, {}, FolderSizeWalk::KeptListings::unused);
    return tree.countOfFilesAndPackages();
}

TEST_F(FolderSizeTest, ASizeTaskCountsWhatGoesWithThePathInTheSameWalk)
{
    file(QStringLiteral("outside/one"));
    file(QStringLiteral("outside/two"));
    file(QStringLiteral("outside/three"));
    struct Shape
    {
        const char *name;
        std::function<QString()> make;
        std::int64_t count;
    };
    const std::vector<Shape> shapes = {
        {"a single file", [&] { return file(QStringLiteral("single.txt")); }, 1},
        {"an empty folder holds no file", [&] { return folder(QStringLiteral("Empty")); }, 0},
        {"nested folders",
         [&] {
             file(QStringLiteral("Nested/a/b/c/deep.bin"));
             file(QStringLiteral("Nested/top.txt"));
             return path(QStringLiteral("Nested"));
         },
         2}, // deep.bin, top.txt; no folder counts
        {"a link inside a folder is one file and is not followed",
         [&] {
             file(QStringLiteral("Linked/real.txt"));
             link(QStringLiteral("Linked/to-outside"), path(QStringLiteral("outside")));
             return path(QStringLiteral("Linked"));
         },
         2},
        {"a link to a folder given as the path",
         [&] { return link(QStringLiteral("root-link"), path(QStringLiteral("outside"))); }, 1},
        {"a .DS_Store counts for the size only",
         [&] {
             file(QStringLiteral("Store/.DS_Store"), QByteArray(5000, 's'));
             file(QStringLiteral("Store/kept.txt"));
             return path(QStringLiteral("Store"));
         },
         1},
        {"a package inside a folder is one file",
         [&] {
             file(QStringLiteral("WithTool/Tool.app/Contents/MacOS/tool"));
             file(QStringLiteral("WithTool/Tool.app/Contents/Info.plist"));
             file(QStringLiteral("WithTool/readme"));
             return path(QStringLiteral("WithTool"));
         },
         2},
        {"a package given as the path", [&] { return path(QStringLiteral("WithTool/Tool.app")); }, 1},
        {"nothing at the path", [&] { return path(QStringLiteral("missing")); }, 1},
    };
    for (const Shape &shape : shapes) {
        SCOPED_TRACE(shape.name);
        const QString p = shape.make();
        const SimpleSizeCalculationTaskPtr task = measuredWithCount(p);
        EXPECT_EQ(task->itemDeepCount(), shape.count);
        EXPECT_EQ(task->itemDeepCount(), countAsTheList(p)) << "as the list's review counts it";
        // The size is what it was without the count.
        const QFileInfo info(p);
        EXPECT_EQ(task->itemSize(), !info.exists() ? 0u
                                    : info.isDir() ? SimpleSizeCalculation::fastFolderSizeOfItemWithPath(p)
                                                   : SimpleSizeCalculation::sizeOfFile(p));
    }
    // A task that is not asked to count leaves a folder at 1.
    EXPECT_EQ(measuredWithCount(path(QStringLiteral("Nested")), false)->itemDeepCount(), 1);
}

TEST_F(FolderSizeTest, TheCountOfGeneratedTreesIsTheListsTreeAndTheSizeStaysTheSame)
{
    // Trees of folders, files, links (to files, folders and nothing), ".DS_Store" files and
    // packages, from fixed seeds.
    for (const unsigned seed : {1u, 7u, 42u, 2024u, 99991u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        const QString top = QStringLiteral("Gen%1").arg(seed);
        QStringList folders{top};
        folder(top);
        const int entries = 20 + int(random() % 80);
        for (int i = 0; i < entries; ++i) {
            const QString parent = folders.at(qsizetype(random() % std::uint32_t(folders.size())));
            switch (random() % 6) {
            case 0:
            case 1:
                file(parent + QStringLiteral("/f%1.bin").arg(i), QByteArray(int(random() % 9000), 'g'));
                break;
            case 2:
                folders.append(folder(parent + QStringLiteral("/d%1").arg(i)).mid(path(QString()).size()));
                break;
            case 3:
                link(parent + QStringLiteral("/l%1").arg(i), random() % 2 ? path(folders.first()) : path(QStringLiteral("nowhere")));
                break;
            case 4:
                file(parent + QStringLiteral("/.DS_Store"), QByteArray(700, 's'));
                break;
            default: {
                const QString package = parent + QStringLiteral("/p%1.bundle").arg(i);
                file(package + QStringLiteral("/Contents/x"), QByteArray(300, 'p'));
                folders.append(package); // its own entries go inside it
                break;
            }
            }
        }
        const QString p = path(top);
        const SimpleSizeCalculationTaskPtr task = measuredWithCount(p);
        EXPECT_EQ(task->itemDeepCount(), countAsTheList(p));
        EXPECT_EQ(task->itemSize(), SimpleSizeCalculation::fastFolderSizeOfItemWithPath(p));
    }
}

} // namespace
} // namespace purgo
