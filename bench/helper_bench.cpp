// The menu-bar helper's unused-applications scan over a demo root of 500 applications: the
// Spotlight search of the four folders, the fallback sizing of what it missed, and the
// classification, against `find <the four folders> -name '*.app' -prune` followed by `du -s` of
// every bundle found, in the same run (goal <= 1.5x).
//
//   purgo_bench_helper [--rounds N]

#include "BenchTiming.h"
#include "engine/apps/ApplicationDirectoryHooks.h"
#include "engine/helper/applications/HelperApplicationsScanner.h"
#include "platform/SystemRoot.h"
#include "tools/demo-root/DemoTree.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using purgo::bench::median;
using purgo::bench::millis;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int rounds = 7;
    const QStringList args = app.arguments();
    if (const qsizetype at = args.indexOf(QStringLiteral("--rounds")); at >= 0 && at + 1 < args.size())
        rounds = std::max(1, args.at(at + 1).toInt());

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    QString error;
    const purgo::demo::DemoTree tree =
        purgo::demo::writeDemoTree(dir.filePath(QStringLiteral("root")), purgo::demo::DemoOptions{QStringLiteral("bench"), 500, 2000, 11}, &error);
    if (tree.root.isEmpty()) {
        std::fprintf(stderr, "demo root: %s\n", qPrintable(error));
        return 1;
    }
    purgo::platform::SystemRoot::set(tree.root, tree.home);
    purgo::installApplicationDirectoryUtils();
    const QStringList scopes = purgo::helper::HelperSpotlightAppsSearcher::searchScopes();

    const auto scanner = purgo::helper::HelperApplicationsScanner::make();
    std::vector<double> scans, tools;
    qint64 installed = 0, unused = 0;
    int bundles = 0;
    for (int round = 0; round < rounds; ++round) {
        QEventLoop loop;
        QElapsedTimer timer;
        timer.start();
        scanner->scan(false, [&loop] { loop.quit(); });
        loop.exec();
        scans.push_back(millis(timer));
        installed = scanner->applicationsInfo()->totalInfo().count;
        // `find` and `du` below move the bundles' access times to now, so only the first scan
        // finds the unused ones; the later scans still do the same work.
        if (round == 0)
            unused = scanner->applicationsInfo()->unusedInfo().count;

        timer.restart();
        QProcess find;
        QStringList findArgs;
        for (const QString &scope : scopes)
            if (QFileInfo(scope).isDir())
                findArgs << scope;
        findArgs << QStringLiteral("-name") << QStringLiteral("*.app") << QStringLiteral("-prune");
        find.start(QStringLiteral("find"), findArgs);
        find.waitForFinished(-1);
        const QStringList found = QString::fromUtf8(find.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QProcess du;
        du.start(QStringLiteral("du"), QStringList{QStringLiteral("-s"), QStringLiteral("--")} + found);
        du.waitForFinished(-1);
        (void)du.readAllStandardOutput();
        tools.push_back(millis(timer));
        bundles = int(found.size());
    }
    const double scanMs = median(scans), toolsMs = median(tools);
    std::printf("unused-applications scan over %d bundles (%lld counted, %lld unused at the first scan): median %.1f ms; "
                "find -prune + du -s %.1f ms; ratio %.2f (goal <= 1.5)\n",
                bundles, static_cast<long long>(installed), static_cast<long long>(unused), scanMs, toolsMs, scanMs / toolsMs);
    purgo::platform::SystemRoot::reset();
    return 0;
}
