// Measures the Library and application folders of a demo tree of 500 applications and 200,000
// files with each folder-size measurement and compares every one with `du -s` of the same
// folders, in the same run (medians of several rounds, caches warm).
//
//   purgo_bench_sizes [--root <existing demo root>] [--rounds N]
//
// Without --root a demo tree is written to a temporary folder first and removed at the end.

#include "engine/leftovers-engine/SizeCalculation.h"
#include "engine/files/LightDirSizeCalculator.h"
#include "engine/files/SimpleFileTree.h"
#include "engine/files/SimpleSizeCalculation.h"
#include "platform/Dispatch.h"
#include "platform/SystemRoot.h"
#include "tools/demo-root/DemoTree.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Reads the process's highest resident memory so far from the VmHWM line, in kB, or gives -1 when
// the status file cannot be opened or holds no such line. From "VmHWM:   51200 kB", mid(6) drops
// the label, trimming leaves "51200 kB", and the part before the space is 51200.
qint64 peakRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Takes the vector by value, so sorting leaves the caller's in round order. Five values give the
// third smallest; four give index 2, the upper of the two middle ones. At least one value is
// needed, which the lower limit on rounds in main ensures.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double timed(const std::function<void()> &run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return double(timer.nsecsElapsed()) / 1e6;
}

// One du process gets all the folders, so its start-up counts once per round. The -1 waits without
// a limit; the default of 30 seconds could cut a slow run short.
double timeDu(const QStringList &folders)
{
    return timed([&] {
        QProcess du;
        du.start(QStringLiteral("du"), QStringList{QStringLiteral("-s")} + folders);
        du.waitForFinished(-1);
    });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString root;
    int rounds = 5;
    const QStringList args = app.arguments();
    // Stops before the last argument because each option reads the one after it, so an option at
    // the very end without a value is ignored.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--root"))
            root = args[i + 1];
        else if (args[i] == QLatin1String("--rounds"))
            rounds = std::max(1, args[i + 1].toInt());
    }
    // Declared at this level so that a generated tree stays on disk until main returns.
    QTemporaryDir temporary;
    if (root.isEmpty()) {
        root = temporary.path() + QStringLiteral("/root");
        QString error;
        const auto tree = purgo::demo::writeDemoTree(
            root, purgo::demo::DemoOptions{QStringLiteral("demo"), 500, 200000, 7}, &error);
        if (tree.root.isEmpty()) {
            std::fprintf(stderr, "cannot write the demo tree: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("demo tree: %d files written\n", tree.filesWritten);
    }
    // The user name is fixed, so a root given with --root must hold its home under /Users/demo
    // too.
    const QString home = root + QStringLiteral("/Users/demo");
    purgo::platform::SystemRoot::set(root, home);
    const QStringList folders{home + QStringLiteral("/Library"), root + QStringLiteral("/Library"),
                              root + QStringLiteral("/Applications")};

    const auto task = purgo::SizeCalculationTask::make(purgo::platform::ConcurrentQueue(QStringLiteral("bench")));
    quint64 total = 0;
    struct Measure
    {
        const char *name;
        std::function<quint64(const QString &)> measure;
    };
    const std::vector<Measure> measures{
        {"list task, with file tree", [&](const QString &f) {
             // A new tree for each folder: nothing carries over between calls, and building and
             // destroying it are part of the measured time.
             purgo::SimpleFileTree tree;
             return task->fastFolderSizeOfItemWithPath(f, &tree);
         }},
        {"list task, without tree", [&](const QString &f) { return task->fastFolderSizeOfItemWithPath(f, nullptr); }},
        {"plain-path calculation", [](const QString &f) { return purgo::SimpleSizeCalculation::fastFolderSizeOfItemWithPath(f); }},
        {"light calculator", [](const QString &f) { return purgo::LightDirSizeCalculator(false).calculateSizeOfDirectory(f); }},
        {"light calculator, time-limited", [](const QString &f) { return purgo::LightDirSizeCalculator(true).calculateSizeOfDirectory(f); }},
    };

    // Warm the caches.
    (void)timeDu(folders);
    for (const Measure &m : measures)
        for (const QString &f : folders)
            total += m.measure(f);

    std::printf("folders: %s\n", qPrintable(folders.join(QStringLiteral(", "))));
    for (const Measure &m : measures) {
        std::vector<double> du, ours;
        quint64 bytes = 0;
        for (int round = 0; round < rounds; ++round) {
            // du and the measurement alternate within a round, so a change in the machine's load
            // tends to touch both sides.
            du.push_back(timeDu(folders));
            ours.push_back(timed([&] {
                // Reset on each round, so the printed bytes are those of one pass over the
                // folders, not a sum over the rounds.
                bytes = 0;
                for (const QString &f : folders)
                    bytes += m.measure(f);
            }));
        }
        const double ratio = median(ours) / median(du);
        std::printf("%-32s %8.1f ms, du -s %8.1f ms, ratio %.2f (goal <= 1.5), %llu bytes\n", m.name, median(ours),
                    median(du), ratio, static_cast<unsigned long long>(bytes));
    }
    std::printf("peak RSS of the run: %.1f MiB\n", double(peakRssKb()) / 1024);
    // The total comes from the warm-up pass alone: the run fails when nothing was measured at all,
    // whatever the ratios are.
    return total > 0 ? 0 : 1;
}
