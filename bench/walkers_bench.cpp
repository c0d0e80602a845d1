// Walks a demo tree of 500 applications and 200,000 files into file items and compares the time
// with `find <root> -printf ''` over the same tree, in the same run. Also reports the memory the
// items take per 100,000 items.
//
//   purgo_bench_walkers [--root <existing demo root>] [--rounds N]
//
// Without --root a demo tree is written to a temporary folder first (about 11 s) and removed at
// the end.

#include "engine/kb/domains/MutableSystemSkipList.h"
#include "engine/files/FastDomainsSearcher.h"
#include "engine/files/FileItem.h"
#include "engine/files/MetadataQuery.h"
#include "platform/SystemRoot.h"
#include "tools/demo-root/DemoTree.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <malloc.h>
#include <cstdio>
#include <vector>

namespace {

// Prepares a tree, walks it several times with each method, and prints medians with find as the
// yardstick. A warm-up walk comes first, so the timed rounds read from a filled cache. The same
// root and skip list serve the timed file-item walks, the Library walks and the final memory
// measurement. That last step builds one more tree and keeps it alive between two readings of the
// allocator. Counting and printing stay outside the timed sections.
qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The colon makes the match exact, so a field whose name merely begins the same way is not
    // taken.
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        // From "VmHWM:   20480 kB" the part after the key is trimmed and cut at the space, which
        // leaves 20480. A field that is not there ends in the -1 below.
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Counts the item itself plus everything below it, so a file or an empty folder gives 1. The item
// must not be null; a null child list ends the descent.
qint64 countItems(const purgo::FileItemPtr &item)
{
    qint64 count = 1;
    if (const purgo::FileItemChildren children = item->getChildren())
        for (const purgo::FileItemPtr &child : *children)
            count += countItems(child);
    return count;
}

// Takes a copy, so the caller's values keep their order. The list must not be empty. With an even
// count it gives the upper of the two middle values: {1, 2, 3, 4} gives 3.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double timeFind(const QStringList &roots)
{
    QElapsedTimer timer;
    timer.start();
    QProcess find;
    // find expects its starting folders before the expression, hence the order of the lists.
    // Process start and exit are part of the time.
    find.start(QStringLiteral("find"), roots + QStringList{QStringLiteral("-printf"), QString()});
    find.waitForFinished(-1);
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString root;
    int rounds = 5;
    const QStringList args = app.arguments();
    // Stops one short of the end so that args[i + 1] exists; an option given last, without a
    // value, is ignored.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--root"))
            root = args[i + 1];
        else if (args[i] == QLatin1String("--rounds"))
            rounds = std::max(1, args[i + 1].toInt());
    }

    // Declared at function level because its destructor deletes the folder: inside the block
    // below, the tree would be gone before the first walk.
    QTemporaryDir temporary;
    if (root.isEmpty()) {
        root = temporary.path() + QStringLiteral("/root");
        QElapsedTimer timer;
        timer.start();
        QString error;
        const auto tree = purgo::demo::writeDemoTree(
            root, purgo::demo::DemoOptions{QStringLiteral("demo"), 500, 200000, 7}, &error);
        // An empty root in the result is the sign of failure, and the error text then says why.
        if (tree.root.isEmpty()) {
            std::fprintf(stderr, "cannot write the demo tree: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("demo tree: %d files written in %.1f s\n", tree.filesWritten, double(timer.elapsed()) / 1000);
    }

    // Every walk honours the knowledge base's system skip list (its built-in entries here).
    const QString home = root + QStringLiteral("/Users/demo");
    // The home is Users/demo under the root, also for a root given with --root. It is set before
    // the skip list is made and before any walk starts.
    purgo::platform::SystemRoot::set(root, home);
    const purgo::MutableSystemSkipList skipList(home);

    // Warm the cache for both walks.
    timeFind({root});
    (void)purgo::FileItem::createTreeForPath(root, &skipList);

    std::vector<double> findTimes, itemTimes;
    qint64 items = 0;
    // find and the file items take turns within a round, so a slow spell of the machine tends to
    // touch both and not just one.
    for (int round = 0; round < rounds; ++round) {
        findTimes.push_back(timeFind({root}));
        QElapsedTimer timer;
        timer.start();
        const purgo::FileItemPtr tree = purgo::FileItem::createTreeForPath(root, &skipList);
        // The time is taken before the items are counted and before this round's tree is released,
        // so neither is included.
        itemTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
        items = countItems(tree);
    }

    // The search rules' share: the two Library folders, each read whole.
    const QStringList libraries{home + QStringLiteral("/Library"), root + QStringLiteral("/Library")};
    std::vector<double> libraryFind, libraryItems;
    for (int round = 0; round < rounds; ++round) {
        // One find process reads both folders, and the two item walks below are timed together to
        // match. Their results are dropped at once, so here, unlike in the rounds above, letting
        // go of a tree falls inside the time.
        libraryFind.push_back(timeFind(libraries));
        QElapsedTimer timer;
        timer.start();
        for (const QString &library : libraries)
            (void)purgo::FileItem::createTreeForPath(library, -1, &skipList);
        libraryItems.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    // The Info.plist walker and the metadata-search stand-in over the whole tree.
    std::vector<double> plistTimes, queryTimes;
    qint64 plists = 0;
    int apps = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        // Reset in each round, so the printed number is that of one walk and not the sum of all
        // rounds.
        plists = 0;
        purgo::FastDomainsSearcher().iterateIn(root, [&](const QString &) { ++plists; });
        plistTimes.push_back(double(timer.nsecsElapsed()) / 1e6);

        timer.restart();
        auto query = purgo::MetadataQuery::make();
        bool finished = false;
        // Registered before startQuery so that an early finish is not missed. The flag is captured
        // by reference and has to live until the loop below has seen it.
        query->addFinishedGatheringObserver([&](purgo::MetadataQuery &) { finished = true; });
        if (!query->setPredicateFormat(QStringLiteral("kMDItemFSName ENDSWITH '.app'")))
            return 1;
        query->setSearchScopes({root});
        (void)query->startQuery();
        // Running the event loop here lets pending events be handled while the program waits for
        // the observer to set the flag.
        while (!finished)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        queryTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
        apps = query->resultCount();
    }

    // Memory: bytes allocated while one tree is alive against before it was built.
    const auto allocated = [] { return qint64(mallinfo2().uordblks); };
    // Trees from the earlier rounds have gone out of scope by now, so the difference between the
    // two readings belongs to the one tree built between them.
    const qint64 before = allocated();
    purgo::FileItemPtr kept = purgo::FileItem::createTreeForPath(root, &skipList);
    const qint64 after = allocated();
    // The highest resident size since the process started, so it covers the earlier walks too and
    // is not the size of this tree alone.
    const qint64 peak = statusKb("VmHWM");

    // Prints one character per entry, so the size of the output is the number of entries, whatever
    // characters the names contain. Three entries give "..." and thus 3.
    const qint64 entries = [&] {
        QProcess find;
        find.start(QStringLiteral("find"), {root, QStringLiteral("-printf"), QStringLiteral(".")});
        find.waitForFinished(-1);
        return qint64(find.readAllStandardOutput().size());
    }();

    const double findMs = median(findTimes);
    const double itemMs = median(itemTimes);
    std::printf("entries under root (find): %lld; file items (packages not entered): %lld\n",
                static_cast<long long>(entries), static_cast<long long>(items));
    std::printf("find -printf '': median %.1f ms over %d rounds\n", findMs, rounds);
    std::printf("file items:      median %.1f ms over %d rounds\n", itemMs, rounds);
    std::printf("ratio items/find: %.2f (goal <= 1.5)\n", itemMs / findMs);
    std::printf("Library folders only: find %.1f ms, file items %.1f ms, ratio %.2f\n", median(libraryFind),
                median(libraryItems), median(libraryItems) / median(libraryFind));
    std::printf("Info.plist walker: %lld files in %.1f ms (%.2f of find)\n", static_cast<long long>(plists),
                median(plistTimes), median(plistTimes) / findMs);
    std::printf("metadata search for '.app' names: %d results in %.1f ms (%.2f of find; hidden entries skipped)\n", apps,
                median(queryTimes), median(queryTimes) / findMs);
    // Bytes to MiB. Scaled to 100,000 items below: 30 MiB for 150,000 items prints as 20.0.
    const double mib = double(after - before) / (1024.0 * 1024.0);
    const qint64 keptItems = countItems(kept);
    // The lower limit of 1 keeps the division defined. The peak comes in kB, so a single division
    // by 1024 gives MiB.
    std::printf("memory: %.1f MiB for %lld items = %.1f MiB per 100,000 items (peak RSS of the run %.1f MiB)\n",
                mib, static_cast<long long>(keptItems), mib * 100000.0 / double(std::max<qint64>(1, keptItems)),
                double(peak) / 1024);
    return 0;
}
