// The whole-list scan of a demo tree of 500 applications and 200,000 files: a rescan fed by a
// scripted separation engine that replays the demo tree's manifest, until every size is known,
// against `du -s` of the same paths in the same run. A 10 ms timer on the main thread measures
// the longest stall of the event loop while the scan and the measurements run.
//
//   purgo_bench_appslist [--root <existing demo root>] [--rounds N]

#include "ScanBenchSupport.h"
#include "engine/apps-list/AppsList.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/apps/SessionLoginItems.h"
#include "platform/SystemRoot.h"
#include "tools/demo-root/DemoTree.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QStringList allPaths(const purgo::demo::DemoTree &tree)
{
    QStringList paths;
    for (const purgo::demo::DemoApp &app : tree.apps) {
        if (app.installed)
            paths.append(app.appPath);
        for (const QString &path : app.serviceFiles)
            if (QFileInfo::exists(path))
                paths.append(path);
    }
    return paths;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QString root;
    int rounds = 3;
    const QStringList args = application.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--root"))
            root = args[i + 1];
        else if (args[i] == QLatin1String("--rounds"))
            rounds = std::max(1, args[i + 1].toInt());
    }
    QTemporaryDir temporary;
    if (root.isEmpty())
        root = temporary.path() + QStringLiteral("/root");
    QString error;
    // The same seed gives the same tree, so an existing root is described again without writing.
    const auto tree = purgo::demo::writeDemoTree(root, purgo::demo::DemoOptions{QStringLiteral("demo"), 500, 200000, 7}, &error);
    if (tree.root.isEmpty()) {
        std::fprintf(stderr, "cannot write the demo tree: %s\n", qPrintable(error));
        return 1;
    }
    purgo::platform::SystemRoot::set(tree.root, tree.home);
    const QStringList paths = allPaths(tree);

    const auto timeDu = [&] {
        QElapsedTimer timer;
        timer.start();
        QProcess du;
        du.start(QStringLiteral("du"), QStringList{QStringLiteral("-s")} + paths);
        du.waitForFinished(-1);
        return double(timer.nsecsElapsed()) / 1e6;
    };
    (void)timeDu();

    std::vector<double> scans, dus, stalls;
    std::size_t entries = 0;
    for (int round = 0; round < rounds; ++round) {
        dus.push_back(timeDu());
        const purgo::AppsListManager::Environment env = purgo::bench::scriptedScanEnvironment(tree);
        const auto manager = purgo::AppsListManager::make(env);
        purgo::AppsListManager::setShared(manager);

        // The main thread's stalls: how late a 10 ms timer fires.
        QElapsedTimer tick;
        double worst = 0;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            worst = std::max(worst, double(tick.nsecsElapsed()) / 1e6 - 10.0);
            tick.restart();
        });
        QElapsedTimer clock;
        clock.start();
        tick.start();
        timer.start();
        manager->rescan();
        const auto allKnown = [&] {
            if (manager->isScanning())
                return false;
            QList<purgo::AppsContainerPtr> all = manager->getList()->getAppsWithSort(-1) + manager->getLeftovers()->getAppsWithSort(-1);
            entries = std::size_t(all.size());
            return std::all_of(all.begin(), all.end(),
                               [](const purgo::AppsContainerPtr &e) { return e->dependenciesContainer()->isSizeCalculated(); });
        };
        while (!allKnown())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        scans.push_back(double(clock.nsecsElapsed()) / 1e6);
        timer.stop();
        stalls.push_back(worst);
        purgo::AppsListManager::setShared(nullptr);
    }
    const double ratio = median(scans) / median(dus);
    std::printf("entries: %zu, paths: %lld\n", entries, static_cast<long long>(paths.size()));
    std::printf("rescan until every size is known: median %.1f ms; du -s of the same paths: %.1f ms; ratio %.2f (goal <= 2)\n",
                median(scans), median(dus), ratio);
    std::printf("longest main-thread stall (lateness of a 10 ms timer): %.1f ms (goal < 100), worst round %.1f ms\n",
                median(stalls), *std::max_element(stalls.begin(), stalls.end()));
    std::printf("peak RSS of the run: %.1f MiB\n", double(peakRssKb()) / 1024);
    return 0;
}
