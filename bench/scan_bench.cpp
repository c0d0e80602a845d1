// One full scan of a demo tree of 500 applications and 200,000 files by the program's own
// applications list (application search, separation, sizes: from `rescan` to the last size
// known), against `find <root> -printf ''` and the parallel walker `fdfind -u --threads=8`, in
// the same run: one unmeasured walk warms the page cache, then the median of 3 rounds. The scan
// runs in a child process (purgo-scan-demo) that loads the knowledge base and scans, without the
// sub-application search's stored answers; its peak memory is the child's ru_maxrss. Also prints the time of each scan status, how often a folder
// was read, and the oracle's figures for the scan.
//
//   purgo_bench_scan [--root <existing demo root>] [--apps N] [--files N] [--rounds N]
//
// Without --root a demo tree is written to a temporary folder first and removed at the end.

#include "tools/demo-root/DemoTree.h"
#include "tools/demo-root/ManifestOracle.h"
#include "tools/scan-demo/ScanRunner.h"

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
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

namespace {

struct ChildRun
{
    bool ok = false;
    double wallMs = 0;
    long maxRssKb = 0;
};

/// Runs `argv` with its output to /dev/null, waits for it and reads its resource usage.
ChildRun runChild(const QStringList &argv)
{
    ChildRun run;
    std::vector<QByteArray> storage;
    for (const QString &arg : argv)
        storage.push_back(QFile::encodeName(arg));
    std::vector<char *> args;
    for (QByteArray &arg : storage)
        args.push_back(arg.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, args.front(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int status = 0;
    struct rusage usage {};
    if (::wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.wallMs = double(timer.nsecsElapsed()) / 1e6;
    run.maxRssKb = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QString root;
    int apps = 500;
    int files = 200000;
    int rounds = 3;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--root"))
            root = args[i + 1];
        else if (args[i] == QLatin1String("--apps"))
            apps = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--files"))
            files = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--rounds"))
            rounds = std::max(1, args[i + 1].toInt());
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
    const QStringList scan{QStringLiteral(PURGO_SCAN_DEMO_TOOL), QStringLiteral("--root"), root, QStringLiteral("--bundle"),
                           QStringLiteral(PURGO_SCAN_BUNDLE_DIR), QStringLiteral("--out"), out};
    if (fdfindPath.isEmpty())
        std::printf("fdfind is not installed (Debian package fd-find): the parallel walker is skipped\n");

    // One unmeasured walk warms the page cache.
    (void)runChild(find);

    std::vector<double> findMs, fdMs, scanMs, scanOuterMs;
    long peakKb = 0;
    purgo::demo::ScanRunResult last;
    const QString support = root + QStringLiteral("/Users/demo/Library/Application Support");
    for (int round = 0; round < rounds; ++round) {
        // Each scan starts without the sub-application search's stored answers.
        for (const QString &program : QDir(support).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QDir(support + QLatin1Char('/') + program + QStringLiteral("/SubdomainAppsSearcher")).removeRecursively();
        const ChildRun f = runChild(find);
        findMs.push_back(f.wallMs);
        if (!fdfindPath.isEmpty())
            fdMs.push_back(runChild(fdfind).wallMs);
        const ChildRun s = runChild(scan);
        if (!s.ok) {
            std::fprintf(stderr, "the scan failed in round %d\n", round + 1);
            return 1;
        }
        QFile result(out);
        if (!result.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "the scan wrote no result\n");
            return 1;
        }
        last = purgo::demo::ScanRunResult::fromJson(QJsonDocument::fromJson(result.readAll()).object());
        scanMs.push_back(last.sizesMs);
        scanOuterMs.push_back(s.wallMs);
        peakKb = std::max(peakKb, s.maxRssKb);
    }

    const double findMedian = median(findMs);
    std::printf("find -printf ''            %9.1f ms (median of %d)\n", findMedian, rounds);
    if (!fdMs.empty())
        std::printf("fdfind -u --threads=8      %9.1f ms\n", median(fdMs));
    std::printf("scan, rescan to last size  %9.1f ms: ratio to find %.2f (goal <= 1.5)", median(scanMs), median(scanMs) / findMedian);
    if (!fdMs.empty())
        std::printf(", to fdfind %.2f", median(scanMs) / median(fdMs));
    std::printf("\nscan process, start to end %9.1f ms (with loading the knowledge base)\n", median(scanOuterMs));
    std::printf("peak memory of the scanning process: %.1f MiB (goal < 150)\n", double(peakKb) / 1024);
    std::printf("folders in the tree: %d; folders opened by the scan: %llu (%.2f per folder)\n", folders,
                static_cast<unsigned long long>(last.folderReads), double(last.folderReads) / double(folders));
    std::printf("status steps of the last round (ms since rescan):\n");
    for (const QString &line : last.statuses)
        std::printf("  %s\n", qPrintable(line));
    std::printf("the engine's status history of the last round:\n");
    for (const QString &line : last.statusHistory)
        std::printf("  %s\n", qPrintable(line));

    QString error;
    if (const std::optional<purgo::demo::Manifest> manifest = purgo::demo::Manifest::read(root, &error)) {
        const purgo::demo::OracleReport score = purgo::demo::scoreScan(*manifest, last.entries);
        const QString summary = score.summary();
        std::printf("oracle: %s", qPrintable(summary.section(QLatin1Char('\n'), 0, 0) + QLatin1Char('\n')));
    } else {
        std::printf("oracle: %s\n", qPrintable(error));
    }
    return 0;
}
