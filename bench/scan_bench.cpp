// One full scan of a demo tree of 500 applications and 200,000 files by the program's own
// applications list (application search, separation, sizes: from `rescan` to the last size
// known), against `find <root> -printf ''` and the parallel walker `fdfind -u --threads=8`, in
// the same run: one unmeasured walk warms the page cache, then the median of 3 rounds. The scan
// runs in a child process (purgo-scan-demo) that loads the knowledge base and scans, without the
// sub-application search's stored answers; its peak memory is the child's ru_maxrss (the largest
// and the median of the rounds). Also prints the time of each scan status and of each phase
// between them, how often a folder was read, the metadata walk alone (in this process, the
// applications search's scopes and predicate, keeping its listings as the scan does) against
// both walkers, and the oracle's figures for the scan. Beside the wall times it prints the scan
// process's processor time in its walk and in its separation (the rules, the tree's placing and
// the judgement of owners, to the end of adding dependencies), the separation's processor time
// per item it handed out, and how often the separation weighed one product's names against one
// item's: figures that grow with the items, not with items times applications.
//
//   purgo_bench_scan [--root <existing demo root>] [--apps N] [--files N] [--rounds N]
//                    [--baseline <another purgo-scan-demo> [--baseline-bundle <its bundle>]] [--details]
//
// With --baseline, every round also scans with the other program right after this one, so that
// two builds are compared side by side under the same load, and the ratios of time, processor
// time and peak memory to it are printed; --baseline-bundle gives that build its own bundle (its
// rule file), else it reads this build's. --details prints every file the oracle finds wrong,
// missed, given to an installed application or offered as remains.
//
// Without --root a demo tree is written to a temporary folder first and removed at the end.

#include "bench/ChildProcess.h"
#include "tools/demo-root/DemoTree.h"
#include "tools/demo-root/ManifestOracle.h"
#include "tools/scan-demo/ScanRunner.h"
#include "engine/files/MetadataQuery.h"
#include "engine/files/internal/KeptFolders.h"
#include "platform/SystemRoot.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

namespace {

using purgo::bench::ChildRun;
using purgo::bench::cpuMsOf;
using purgo::bench::median;
using purgo::bench::runChild;

int countFolders(const QString &root)
{
    int folders = 1;
    QDirIterator it(root, QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++folders;
    }
    return folders;
}

/// The applications search's metadata walk alone, as the scan starts it, in milliseconds.
double timeMetadataWalk(const QString &root, double *cpuMs)
{
    struct rusage before {};
    ::getrusage(RUSAGE_SELF, &before);
    const QString home = root + QStringLiteral("/Users/demo");
    purgo::platform::SystemRoot::set(root, home);
    QElapsedTimer timer;
    timer.start();
    auto query = purgo::MetadataQuery::make();
    bool finished = false;
    query->addFinishedGatheringObserver([&](purgo::MetadataQuery &) { finished = true; });
    if (!query->setPredicateFormat(QStringLiteral("kMDItemFSName ENDSWITH '.app'")))
        return -1;
    query->setSearchScopes({home, root + QStringLiteral("/Applications"), root + QStringLiteral("/System/Applications")});
    query->setKeepsFolderListings(true);
    (void)query->startQuery();
    while (!finished)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    struct rusage after {};
    ::getrusage(RUSAGE_SELF, &after);
    *cpuMs = cpuMsOf(after) - cpuMsOf(before);
    purgo::internal::KeptFolders::shared().clear();
    return ms;
}

/// Milliseconds, folders opened and the process's processor time at a status line
/// "<ms> <folders> <status>" (processor time -1 where the scan did not record it).
struct StatusStamp
{
    double ms = -1;
    double folders = 0;
    double cpuMs = -1;
};

StatusStamp stampOf(const purgo::demo::ScanRunResult &scan, const QString &status)
{
    for (qsizetype index = 0; index < scan.statuses.size(); ++index) {
        const QString &line = scan.statuses.at(index);
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() > 2 && line.section(QLatin1Char(' '), 2) == status) {
            const double cpu = std::size_t(index) < scan.statusCpuMs.size() ? scan.statusCpuMs[std::size_t(index)] : -1;
            return StatusStamp{parts[0].toDouble(), parts[1].toDouble(), cpu};
        }
    }
    return {};
}

/// The processor time of the scan process between two of its status lines; -1 where one is missing.
double cpuBetween(const purgo::demo::ScanRunResult &scan, const char *from, const char *to)
{
    const StatusStamp start = stampOf(scan, QLatin1String(from));
    const StatusStamp end = stampOf(scan, QLatin1String(to));
    return start.cpuMs >= 0 && end.cpuMs >= 0 ? end.cpuMs - start.cpuMs : -1;
}

/// The files and folders the scan's entries list, their uncertain ones and their children's.
std::size_t itemsOf(const std::vector<purgo::demo::ScanEntry> &entries)
{
    std::size_t items = 0;
    for (const purgo::demo::ScanEntry &entry : entries)
        items += std::size_t(entry.items.size() + entry.uncertain.size()) + itemsOf(entry.children);
    return items;
}

constexpr const char *kWalkStart = "Start search apps using Spotlight...";
constexpr const char *kWalkEnd = "End search apps using Spotlight...";
constexpr const char *kSeparationStart = "Prepare info for new separation...";
constexpr const char *kSeparationEnd = "End add dependencies...";

/// What each round's scan cost beyond its wall time.
struct ScanCost
{
    std::vector<double> walkCpuMs;
    std::vector<double> separationCpuMs;
    std::vector<double> separationCpuUsPerItem;
    std::vector<double> nameComparisons;
    std::size_t items = 0;

    void add(const purgo::demo::ScanRunResult &scan)
    {
        walkCpuMs.push_back(cpuBetween(scan, kWalkStart, kWalkEnd));
        const double separation = cpuBetween(scan, kSeparationStart, kSeparationEnd);
        separationCpuMs.push_back(separation);
        items = itemsOf(scan.entries);
        separationCpuUsPerItem.push_back(items > 0 && separation >= 0 ? separation * 1e3 / double(items) : -1);
        nameComparisons.push_back(double(scan.nameComparisons));
    }

    void print(const char *who, int apps) const
    {
        const auto spread = [](const std::vector<double> &all) {
            // A build that does not record a figure gives -1 for it.
            std::vector<double> values;
            std::copy_if(all.cbegin(), all.cend(), std::back_inserter(values), [](double value) { return value >= 0; });
            if (values.empty())
                return QStringLiteral("-");
            const auto [low, high] = std::minmax_element(values.cbegin(), values.cend());
            return QStringLiteral("%1 (%2-%3)").arg(median(values), 0, 'f', 1).arg(*low, 0, 'f', 1).arg(*high, 0, 'f', 1);
        };
        const QString tree = apps > 0 ? QStringLiteral("at --apps %1").arg(apps) : QStringLiteral("on the given tree");
        std::printf("%s %s (median, least-most of the rounds): processor time of the walk %s ms, of the separation %s ms; "
                    "the separation's per item %s us (%zu items); name comparisons %s\n",
                    who, qPrintable(tree), qPrintable(spread(walkCpuMs)), qPrintable(spread(separationCpuMs)), qPrintable(spread(separationCpuUsPerItem)),
                    items, qPrintable(spread(nameComparisons)));
    }
};

/// The time of each phase of a scan, from its status lines; `sizesMs` ends the last.
void printPhases(const purgo::demo::ScanRunResult &scan, double sizesMs)
{
    static const char *const phases[][3] = {
        {"metadata walk and application sizes", "Start search apps using Spotlight...", "End search apps using Spotlight..."},
        {"folder and bundle-identifier search", "Process result of search apps using Spotlight...", "Search apps is about to end..."},
        {"registering the applications found", "Search apps is about to end...", "End search apps..."},
        {"separation", "Start separation...", "Start add desktop aliases..."},
        {"adding dependencies", "Start add dependencies...", "End add dependencies..."},
        {"groups, dock, login items, extensions", "Start create app groups...", "Scan is finished."},
    };
    std::printf("phases of the last round (ms, folders opened, the process's processor time in ms):\n");
    for (const auto &phase : phases) {
        const StatusStamp start = stampOf(scan, QLatin1String(phase[1]));
        const StatusStamp end = stampOf(scan, QLatin1String(phase[2]));
        if (start.ms >= 0 && end.ms >= 0)
            std::printf("  %-40s %7.0f %7.0f %7.0f\n", phase[0], end.ms - start.ms, end.folders - start.folders,
                        start.cpuMs >= 0 && end.cpuMs >= 0 ? end.cpuMs - start.cpuMs : -1.0);
    }
    const StatusStamp finished = stampOf(scan, QStringLiteral("Scan is finished."));
    if (finished.ms >= 0)
        std::printf("  %-40s %7.0f\n", "sizes after the scan finished", sizesMs - finished.ms);
}

/// One scan by `tool`; false when it failed.
bool runScan(const QString &tool, const QString &bundle, const QString &root, const QString &out, purgo::demo::ScanRunResult *last,
             std::vector<double> *sizesMs, std::vector<double> *cpuMs, std::vector<double> *peakKb, ScanCost *cost)
{
    // Each scan starts without the sub-application search's stored answers.
    const QString support = root + QStringLiteral("/Users/demo/Library/Application Support");
    for (const QString &program : QDir(support).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        QDir(support + QLatin1Char('/') + program + QStringLiteral("/SubdomainAppsSearcher")).removeRecursively();
    const ChildRun s = runChild({tool, QStringLiteral("--root"), root, QStringLiteral("--bundle"), bundle, QStringLiteral("--out"), out});
    if (!s.ok)
        return false;
    QFile result(out);
    if (!result.open(QIODevice::ReadOnly))
        return false;
    *last = purgo::demo::ScanRunResult::fromJson(QJsonDocument::fromJson(result.readAll()).object());
    sizesMs->push_back(last->sizesMs);
    cpuMs->push_back(s.cpuMs);
    peakKb->push_back(double(s.maxRssKb));
    cost->add(*last);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QString root;
    int apps = 500;
    int files = 200000;
    int rounds = 3;
    QString baseline;
    QString baselineBundle = QStringLiteral(PURGO_SCAN_BUNDLE_DIR);
    const QStringList args = app.arguments();
    const bool details = args.contains(QLatin1String("--details"));
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--root"))
            root = args[i + 1];
        else if (args[i] == QLatin1String("--apps"))
            apps = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--files"))
            files = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--rounds"))
            rounds = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--baseline"))
            baseline = args[i + 1];
        else if (args[i] == QLatin1String("--baseline-bundle"))
            baselineBundle = args[i + 1];
    }
    QTemporaryDir temporary;
    if (root.isEmpty()) {
        root = temporary.path() + QStringLiteral("/root");
        QString error;
        const auto tree = purgo::demo::writeDemoTree(root, purgo::demo::DemoOptions{QStringLiteral("demo"), apps, files, 7}, &error);
        if (tree.root.isEmpty()) {
            std::fprintf(stderr, "cannot write the demo tree: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("demo tree: %d applications, %d files written\n", apps, tree.filesWritten);
    }
    const int folders = countFolders(root);

    const QStringList find{QStringLiteral("find"), root, QStringLiteral("-printf"), QString()};
    const QString fdfindPath = QStandardPaths::findExecutable(QStringLiteral("fdfind"));
    const QStringList fdfind{fdfindPath, QStringLiteral("-u"), QStringLiteral("--threads=8"), QStringLiteral("."), root};
    const QString out = temporary.path() + QStringLiteral("/scan.json");
    if (fdfindPath.isEmpty())
        std::printf("fdfind is not installed (Debian package fd-find): the parallel walker is skipped\n");

    // One unmeasured walk warms the page cache.
    (void)runChild(find);

    std::vector<double> findMs, fdMs, scanMs, walkMs, baselineMs;
    std::vector<double> fdCpuMs, scanCpuMs, walkCpuMs, baselineCpuMs; // processor time, less bent by the load
    std::vector<double> peakKb, baselinePeakKb; // of each scan
    purgo::demo::ScanRunResult last;
    purgo::demo::ScanRunResult baselineLast;
    ScanCost cost;
    ScanCost baselineCost;
    for (int round = 0; round < rounds; ++round) {
        findMs.push_back(runChild(find).wallMs);
        if (!fdfindPath.isEmpty()) {
            const ChildRun fd = runChild(fdfind);
            fdMs.push_back(fd.wallMs);
            fdCpuMs.push_back(fd.cpuMs);
        }
        double walkCpu = 0;
        walkMs.push_back(timeMetadataWalk(root, &walkCpu));
        walkCpuMs.push_back(walkCpu);
        // With a baseline the two scans take turns going first.
        for (int turn = 0; turn < 2; ++turn) {
            const bool ours = (turn == 0) == (round % 2 == 0);
            if (ours && !runScan(QStringLiteral(PURGO_SCAN_DEMO_TOOL), QStringLiteral(PURGO_SCAN_BUNDLE_DIR), root, out, &last, &scanMs, &scanCpuMs, &peakKb, &cost)) {
                std::fprintf(stderr, "the scan failed in round %d\n", round + 1);
                return 1;
            }
            if (!ours && !baseline.isEmpty() && !runScan(baseline, baselineBundle, root, out, &baselineLast, &baselineMs, &baselineCpuMs, &baselinePeakKb, &baselineCost)) {
                std::fprintf(stderr, "the baseline scan failed in round %d\n", round + 1);
                return 1;
            }
        }
    }

    const double findMedian = median(findMs);
    const double fdMedian = median(fdMs);
    const auto ratios = [&](const char *label, double ms, const char *goal) {
        std::printf("%-26s %9.1f ms: ratio to find %.2f", label, ms, ms / findMedian);
        if (!fdMs.empty())
            std::printf(", to fdfind %.2f (goal <= %s)", ms / fdMedian, goal);
        std::printf("\n");
    };
    std::printf("find -printf ''            %9.1f ms (median of %d)\n", findMedian, rounds);
    if (!fdMs.empty())
        std::printf("fdfind -u --threads=8      %9.1f ms\n", fdMedian);
    ratios("metadata walk alone", median(walkMs), "1.2");
    ratios("scan, rescan to last size", median(scanMs), "1.0");
    if (!baseline.isEmpty())
        ratios("baseline scan", median(baselineMs), "1.0");
    std::printf("processor time (median, ms): fdfind %.0f, metadata walk alone %.0f, scan process %.0f", median(fdCpuMs),
                median(walkCpuMs), median(scanCpuMs));
    if (!baseline.isEmpty())
        std::printf(", baseline scan process %.0f", median(baselineCpuMs));
    if (!fdCpuMs.empty() && median(fdCpuMs) > 0)
        std::printf("; the scan process to fdfind %.2f (goal <= 1.2)", median(scanCpuMs) / median(fdCpuMs));
    std::printf("\n");
    const int treeApps = temporary.path().isEmpty() || !root.startsWith(temporary.path()) ? -1 : apps;
    cost.print("scan", treeApps);
    if (!baseline.isEmpty())
        baselineCost.print("baseline scan", treeApps);
    const auto largest = [](const std::vector<double> &values) { return values.empty() ? 0.0 : *std::max_element(values.cbegin(), values.cend()); };
    // The goals: below 100 MiB up to 500 applications, below 120 MiB up to 1,000.
    const QString memoryGoal = treeApps > 0 && treeApps <= 500 ? QStringLiteral(" (goal < 100)")
                               : treeApps > 0 && treeApps <= 1000 ? QStringLiteral(" (goal < 120)") : QString();
    std::printf("peak memory of the scanning process: %.1f MiB%s, median %.1f MiB", largest(peakKb) / 1024, qPrintable(memoryGoal),
                median(peakKb) / 1024);
    if (!baseline.isEmpty())
        std::printf("; of the baseline: %.1f MiB, median %.1f MiB", largest(baselinePeakKb) / 1024, median(baselinePeakKb) / 1024);
    std::printf("\n");
    if (!baseline.isEmpty()) {
        // Each round's two scans ran one after the other under the same load: the median of the
        // rounds' ratios is less bent by the load than the ratio of the medians.
        const auto pairedRatio = [](const std::vector<double> &ours, const std::vector<double> &theirs) {
            std::vector<double> ratios;
            for (std::size_t i = 0; i < std::min(ours.size(), theirs.size()); ++i)
                ratios.push_back(ours[i] / theirs[i]);
            return median(ratios);
        };
        std::printf("ratios to the baseline (median of the rounds' ratios; of the medians): scan time %.3f; %.3f, processor time %.3f; %.3f, "
                    "peak memory %.3f; %.3f\n",
                    pairedRatio(scanMs, baselineMs), median(scanMs) / median(baselineMs), pairedRatio(scanCpuMs, baselineCpuMs),
                    median(scanCpuMs) / median(baselineCpuMs), pairedRatio(peakKb, baselinePeakKb), median(peakKb) / median(baselinePeakKb));
    }
    std::printf("folders in the tree: %d; folders opened by the scan: %llu (%.2f per folder)", folders,
                static_cast<unsigned long long>(last.folderReads), double(last.folderReads) / double(folders));
    if (!baseline.isEmpty())
        std::printf("; by the baseline: %.2f per folder", double(baselineLast.folderReads) / double(folders));
    std::printf("\n");
    printPhases(last, last.sizesMs);
    if (!baseline.isEmpty()) {
        std::printf("baseline ");
        printPhases(baselineLast, baselineLast.sizesMs);
    }
    std::printf("status steps of the last round (ms since rescan, folders opened):\n");
    for (const QString &line : last.statuses)
        std::printf("  %s\n", qPrintable(line));
    std::printf("the engine's status history of the last round:\n");
    for (const QString &line : last.statusHistory)
        std::printf("  %s\n", qPrintable(line));

    QString error;
    if (const std::optional<purgo::demo::Manifest> manifest = purgo::demo::Manifest::read(root, &error)) {
        const purgo::demo::OracleReport score = purgo::demo::scoreScan(*manifest, last.entries);
        const QString summary = score.summary();
        std::printf("oracle: %s", qPrintable(details ? summary : summary.section(QLatin1Char('\n'), 0, 1) + QLatin1Char('\n')));
        if (!baseline.isEmpty()) {
            const QString before = purgo::demo::scoreScan(*manifest, baselineLast.entries).summary();
            std::printf("oracle of the baseline: %s", qPrintable(details ? before : before.section(QLatin1Char('\n'), 0, 1) + QLatin1Char('\n')));
        }
    } else {
        std::printf("oracle: %s\n", qPrintable(error));
    }
    return 0;
}
