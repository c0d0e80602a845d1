// The Trash monitor's two folder costs, each against the plain tool in the same run:
//   (a) watching the Applications folders without Trash access: the set-up over 2,000 bundles in
//       200 nested plain folders, against `find <folders> -name '*.app' -prune` (goal <= 2x);
//   (b) with Trash access: the refresh after one drop into a Trash of 10,000 entries, against
//       one plain readdir of it (goal <= 3x).
//
//   purgo_bench_monitor [--rounds N]

#include "engine/monitor/AppsInTrashWatcher.h"
#include "engine/monitor/MoveToTrashWithoutTrashAccessMonitor.h"
#include "platform/SystemRoot.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Takes its samples by value, so sorting leaves the caller's round order alone. With an even count
// the upper of the two middle values is returned: 1, 2, 3, 4 gives 3. An empty vector would be
// indexed out of range, so callers need at least one round.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Makes the folder skeleton first because opening the plist for writing does not create parent
// folders. The identifier goes into the XML unescaped, so it must not contain characters such as &
// or <.
bool writeBundle(const QString &path, const QString &identifier)
{
    if (!QDir().mkpath(path + QStringLiteral("/Contents/MacOS")))
        return false;
    QFile info(path + QStringLiteral("/Contents/Info.plist"));
    if (!info.open(QIODevice::WriteOnly))
        return false;
    info.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>"
               + identifier.toUtf8() + "</string></dict></plist>\n");
    return true;
}

// Reads nanoseconds because QElapsedTimer's elapsed() gives whole milliseconds, too coarse for the
// sub-millisecond figures of part (b).
double millis(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int rounds = 7;
    const QStringList args = app.arguments();
    // A trailing --rounds without a value keeps the default of 7. Text that is not a number
    // converts to 0 and is raised to 1, which keeps the medians' vectors non-empty.
    if (const qsizetype at = args.indexOf(QStringLiteral("--rounds")); at >= 0 && at + 1 < args.size())
        rounds = std::max(1, args.at(at + 1).toInt());

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString home = dir.filePath(QStringLiteral("Users/bench"));
    const QString trash = home + QStringLiteral("/.Trash");
    const QString apps = dir.filePath(QStringLiteral("Applications"));
    const QString userApps = home + QStringLiteral("/Applications");
    QDir().mkpath(trash);
    QDir().mkpath(userApps);
    purgo::platform::SystemRoot::set(dir.path(), home);

    // (a) 20 chains of 10 nested folders, 10 bundles in each folder.
    for (int chain = 0; chain < 20; ++chain) {
        QString folder = apps + QStringLiteral("/Vendor %1").arg(chain);
        for (int depth = 0; depth < 10; ++depth) {
            // Appends to the same string, so each level lies inside the previous one: chain 3 at
            // depth 1 is "Vendor 3/Level 0/Level 1". That gives 20 x 10 = 200 folders holding
            // bundles and 200 x 10 = 2,000 bundles.
            folder += QStringLiteral("/Level %1").arg(depth);
            for (int i = 0; i < 10; ++i) {
                if (!writeBundle(folder + QStringLiteral("/App %1-%2-%3.app").arg(chain).arg(depth).arg(i),
                                 QStringLiteral("com.bench.a%1.%2.%3").arg(chain).arg(depth).arg(i)))
                    return 1;
            }
        }
    }
    std::vector<double> setUp, find;
    int objects = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        auto monitor = std::make_unique<purgo::monitor::MoveToTrashWithoutTrashAccessMonitor>(QStringList{userApps, apps}, trash,
                                                                                               [](const QString &) {});
        // The sample is taken right after construction, so neither the object count nor the
        // monitor's destruction is part of it.
        setUp.push_back(millis(timer));
        objects = monitor->folderObjectCount();
        // Destroyed here so that no monitor is alive while find is being timed.
        monitor.reset();

        QProcess process;
        timer.restart();
        process.start(QStringLiteral("find"), {userApps, apps, QStringLiteral("-name"), QStringLiteral("*.app"), QStringLiteral("-prune")});
        // Waits without a time limit; the sample therefore covers process start, the walk and the
        // exit.
        process.waitForFinished(-1);
        find.push_back(millis(timer));
    }
    const double setUpMs = median(setUp), findMs = median(find);
    std::printf("(a) set-up over 2000 bundles in 200 folders (%d folder objects): median %.1f ms; find -prune %.1f ms; "
                "ratio %.2f (goal <= 2)\n",
                objects, setUpMs, findMs, setUpMs / findMs);

    // (b) a Trash of 10,000 entries, one bundle dropped in per round.
    for (int i = 0; i < 10000; ++i) {
        QFile file(trash + QStringLiteral("/file %1.txt").arg(i));
        if (!file.open(QIODevice::WriteOnly))
            return 1;
    }
    // Kept beside the Trash in the same temporary folder, so each round can move the one bundle in
    // and out by renaming it.
    const QString dropped = dir.filePath(QStringLiteral("Dropped.app"));
    if (!writeBundle(dropped, QStringLiteral("com.bench.dropped")))
        return 1;
    int reports = 0;
    // Created once the 10,000 files exist, so filling the Trash is not part of any refresh. The
    // callback holds a reference to the counter, which is declared first and so outlives the
    // watcher.
    purgo::monitor::DirectoryWatcher watcher(trash, [&reports](const QString &) { ++reports; });
    std::vector<double> refresh, readdirMs;
    for (int round = 0; round < rounds; ++round) {
        QDir().rename(dropped, trash + QStringLiteral("/Dropped.app"));
        QElapsedTimer timer;
        timer.start();
        // Called directly, as no event loop runs here; the rename before it stays outside the
        // timer.
        watcher.updateDirContent();
        refresh.push_back(millis(timer));
        QDir().rename(trash + QStringLiteral("/Dropped.app"), dropped);
        // An untimed refresh with the bundle gone again, so that the next round's drop is once
        // more a change for the watcher.
        watcher.updateDirContent();

        timer.restart();
        int entries = 0;
        if (DIR *d = ::opendir(QFile::encodeName(trash).constData())) {
            while (::readdir(d))
                ++entries;
            ::closedir(d);
        }
        readdirMs.push_back(millis(timer));
        // The count includes "." and "..", so a full Trash gives 10,002. A failed opendir leaves 0
        // and ends the run here instead of yielding a meaningless ratio.
        if (entries < 10000)
            return 1;
    }
    const double refreshMs = median(refresh), listMs = median(readdirMs);
    // The report count is the total over all rounds, while both times are medians per round.
    std::printf("(b) refresh after one drop into 10000 entries: median %.2f ms (%d reports); readdir %.2f ms; "
                "ratio %.2f (goal <= 3)\n",
                refreshMs, reports, listMs, refreshMs / listMs);
    purgo::platform::SystemRoot::reset();
    return 0;
}
