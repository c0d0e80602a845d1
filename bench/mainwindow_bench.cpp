// The main window on a demo tree of 500 applications: `Purgo`'s start as the program wires it
// (offscreen, offline), from creating the window to the list filled and every size known, against
// `purgo-scan-demo`, the same scan without a window (rescan to the last size known), on the same
// tree in the same run. Each runs in a child process of its own per round, taking turns; the
// median of the rounds is compared (goal: the window at most 1.3 times the scan). The window's
// child also reports the longest stall of its main thread during the scan: the largest gap
// between two turns of a 2 ms timer.
//
//   purgo_bench_mainwindow [--root <existing demo root>] [--apps N] [--files N] [--rounds N]
//
// Without --root a demo tree is written to a temporary folder first and removed at the end.

#include "platform/HeapGrowth.h"
#include "bench/ChildProcess.h"
#include "screens/main-window-list/AppsListContentPresenter.h"
#include "screens/main-window-list/AppsListVC.h"
#include "screens/main-window/ApplicationsVC.h"
#include "screens/main-window/WindowController.h"
#include "programs/purgo/wiring/ApplicationWiring.h"
#include "programs/purgo/wiring/MainWindowWiring.h"
#include "engine/apps-list/AppsList.h"
#include "engine/apps-list/AppsListManager.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/SystemRoot.h"
#include "tools/demo-root/DemoTree.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <unistd.h>

namespace {

using purgo::bench::median;

/// Runs `argv` as a child process; false when it failed.
bool runChild(const QStringList &argv, double *wallMs)
{
    const purgo::bench::ChildRun run = purgo::bench::runChild(argv);
    *wallMs = run.wallMs;
    return run.ok;
}

constexpr qint64 kPatienceMs = 10 * 60 * 1000;

QString argument(const QStringList &args, const QString &name, const QString &fallback = {})
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
}

QJsonObject readJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool allSized(const purgo::AppsListPtr &list)
{
    for (const purgo::AppsContainerPtr &entry : list->getAppsWithSort(-1))
        if (entry->dependenciesContainer() && !entry->dependenciesContainer()->isSizeCalculated())
            return false;
    return true;
}

/// The application of the window's child: remembers the slowest event it delivered during the
/// scan (receiver class and event type), to name what stalled the main thread.
class TimingApplication final : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!measuring)
            return QApplication::notify(receiver, event);
        QElapsedTimer timer;
        timer.start();
        const int type = int(event->type());
        const QString name = QString::fromLatin1(receiver->metaObject()->className());
        const bool result = QApplication::notify(receiver, event);
        const qint64 ms = timer.elapsed();
        if (ms > slowestMs) {
            slowestMs = ms;
            slowest = QStringLiteral("%1, event %2").arg(name).arg(type);
        }
        return result;
    }
    bool measuring = false;
    qint64 slowestMs = 0;
    QString slowest;
};

TimingApplication *g_app = nullptr;

/// One start of the main window on the tree: writes {"ms", "stallMs", "rows", "slowest"} to `out`.
int runWindow(const QString &root, const QString &out)
{
    const QString home = root + QStringLiteral("/Users/demo");
    qputenv("HOME", QFile::encodeName(home));
    purgo::platform::SystemRoot::set(root, home);
    purgo::platform::Bundle::setMainBundlePath(QStringLiteral(PURGO_BENCH_BUNDLE_DIR));

    // The program's whole wiring (as `runPurgo` wires it, without a delegate), without the network.
    purgo::ApplicationWiringOptions options;
    options.scan.adjustEnvironment = [](purgo::AppsListManager::Environment &environment) {
        environment.checkKnowledgeBaseForUpdates = [] {};
        environment.requestPromotionAutoShow = [] {};
    };
    const purgo::ApplicationWiring wiring = purgo::wireApplication(options);
    purgo::AppsListHooks::shared().offerMoveToApplications = {};

    // The main thread's longest stall: the largest gap between two turns of a 2 ms timer.
    QElapsedTimer probe;
    qint64 lastTurn = 0;
    qint64 longestStall = 0;
    QTimer stallProbe;
    stallProbe.setInterval(2);
    QObject::connect(&stallProbe, &QTimer::timeout, [&] {
        const qint64 now = probe.elapsed();
        longestStall = std::max(longestStall, now - lastTurn);
        lastTurn = now;
    });

    QElapsedTimer clock;
    clock.start();
    const auto window = purgo::createMainWindow();
    window->window()->resize(1152, 712);
    window->showWindow();
    // The stalls are counted from here: the scan runs.
    probe.start();
    stallProbe.start();
    g_app->measuring = true;
    const auto manager = purgo::AppsListManager::sharedManager();
    const auto &list = window->getApplicationsVC()->appsListVC();
    // The entries' sizes are looked at only once the size calculator has run out of work, as the
    // scan tool does.
    const auto done = [&] {
        return !manager->isScanning() && manager->getList()->countOfApps() > 0 && !list->contentPresenter().appsAfterFilter().isEmpty()
               && !manager->isCalculating() && allSized(manager->getList()) && allSized(manager->getLeftovers());
    };
    // The window runs in an event loop as the program does (a loop of processEvents calls
    // would spin the main thread). Asking every entry whether its size is known walks every
    // dependency: it is asked every 5 ms, so that the measuring does not load the thread it
    // measures (the end is seen at most 5 ms late).
    QEventLoop loop;
    QTimer check;
    check.setInterval(5);
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done() || clock.elapsed() >= kPatienceMs)
            loop.quit();
    });
    check.start();
    if (!done())
        loop.exec();
    check.stop();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    stallProbe.stop();
    g_app->measuring = false;
    if (!done())
        return 2;
    QFile file(out);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 3;
    file.write(QJsonDocument(QJsonObject{{QStringLiteral("ms"), ms},
                                         {QStringLiteral("stallMs"), double(longestStall)},
                                         {QStringLiteral("rows"), double(list->contentPresenter().appsAfterFilter().size())},
                                         {QStringLiteral("slowest"), QStringLiteral("%1 ms in %2").arg(g_app->slowestMs).arg(g_app->slowest)}})
                   .toJson());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The window child stands for the program, which sets this first (programs/purgo/main.cpp).
    purgo::platform::reserveHeapGrowth();
    const QStringList args = [&] {
        QStringList list;
        for (int i = 0; i < argc; ++i)
            list.append(QString::fromLocal8Bit(argv[i]));
        return list;
    }();
    if (args.contains(QStringLiteral("--window-child"))) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        TimingApplication app(argc, argv);
        g_app = &app;
        const int status = runWindow(argument(args, QStringLiteral("--root")), argument(args, QStringLiteral("--out")));
        // As the program does at its end: the work still queued (an update check waiting for the
        // network, say) finishes first, or the process goes without running the destructors of
        // the process-wide objects that work still uses.
        if (!purgo::platform::waitUntilQueuesAreIdle(300)) {
            std::fflush(stdout);
            std::fflush(stderr);
            ::_exit(status);
        }
        return status;
    }

    QCoreApplication app(argc, argv);
    const int apps = argument(args, QStringLiteral("--apps"), QStringLiteral("500")).toInt();
    const int files = argument(args, QStringLiteral("--files"), QStringLiteral("50000")).toInt();
    const int rounds = std::max(1, argument(args, QStringLiteral("--rounds"), QStringLiteral("3")).toInt());
    QTemporaryDir temporary;
    QString root = argument(args, QStringLiteral("--root"));
    if (root.isEmpty()) {
        root = temporary.path() + QStringLiteral("/demo-root");
        QString error;
        const auto tree = purgo::demo::writeDemoTree(root, purgo::demo::DemoOptions{QStringLiteral("demo"), apps, files, 1}, &error);
        if (tree.root.isEmpty()) {
            std::fprintf(stderr, "cannot write the demo tree: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("demo tree: %d applications, %d files written\n", apps, tree.filesWritten);
    }

    const QString self = QCoreApplication::applicationFilePath();
    const QString windowOut = temporary.path() + QStringLiteral("/window.json");
    const QString scanOut = temporary.path() + QStringLiteral("/scan.json");
    std::vector<double> windowMs, scanMs, windowWallMs, scanWallMs, stalls;
    double rows = 0;
    QStringList slowest;
    for (int round = 0; round < rounds; ++round) {
        // The two take turns going first.
        for (int turn = 0; turn < 2; ++turn) {
            double wall = 0;
            if ((turn == 0) == (round % 2 == 0)) {
                QFile::remove(windowOut);
                if (!runChild({self, QStringLiteral("--window-child"), QStringLiteral("--root"), root, QStringLiteral("--out"), windowOut}, &wall)) {
                    std::fprintf(stderr, "the window did not fill its list in round %d\n", round + 1);
                    return 1;
                }
                const QJsonObject result = readJson(windowOut);
                windowMs.push_back(result.value(QStringLiteral("ms")).toDouble());
                stalls.push_back(result.value(QStringLiteral("stallMs")).toDouble());
                rows = result.value(QStringLiteral("rows")).toDouble();
                slowest.append(result.value(QStringLiteral("slowest")).toString());
                windowWallMs.push_back(wall);
            } else {
                QFile::remove(scanOut);
                if (!runChild({QStringLiteral(PURGO_BENCH_SCAN_DEMO_TOOL), QStringLiteral("--root"), root, QStringLiteral("--bundle"),
                               QStringLiteral(PURGO_BENCH_BUNDLE_DIR), QStringLiteral("--out"), scanOut},
                              &wall)) {
                    std::fprintf(stderr, "the scan failed in round %d\n", round + 1);
                    return 1;
                }
                scanMs.push_back(readJson(scanOut).value(QStringLiteral("sizesMs")).toDouble());
                scanWallMs.push_back(wall);
            }
        }
    }
    const double window = median(windowMs);
    const double scan = median(scanMs);
    std::printf("scan alone, rescan to last size         %9.1f ms (median of %d; process %.1f ms)\n", scan, rounds, median(scanWallMs));
    std::printf("main window, creation to list and sizes %9.1f ms (process %.1f ms), %d rows shown\n", window, median(windowWallMs),
                int(rows));
    std::printf("ratio window / scan: %.2f (goal <= 1.3)\n", scan > 0 ? window / scan : 0.0);
    std::printf("longest main-thread stall during the window's scan: median %.0f ms, worst %.0f ms\n", median(stalls),
                stalls.empty() ? 0.0 : *std::max_element(stalls.begin(), stalls.end()));
    std::printf("slowest event of the main thread per round: %s\n", qPrintable(slowest.join(QStringLiteral("; "))));
    return 0;
}
