// Idle processor time of Purgo: the program on the demo tree (24 applications, 2000 files),
// installed in the tree's Applications folder as a user runs it, left on each screen that plays
// a looping illustration with nothing selected (applications, Remaining Files, Extensions,
// Startup Programs, Updates), and once more started from outside an Applications folder, where
// its offer to move itself there stays up over Remaining Files; against a plain Qt window doing
// nothing, each over the same seconds after it settled (by default once a scene's entrance, which
// takes every display frame, has played and its loop has begun); all offscreen unless a display
// is named (QT_QPA_PLATFORM). Prints each one's share of a core, the ratio, and how many warnings each
// wrote while idle. Goal: Purgo idle at most 2 % of a core, no warning repeated per frame.
//
//   purgo_bench_idle [--seconds 10] [--settle 12]
//   purgo_bench_idle --plain-window      (the baseline: what the benchmark starts)

#include "tools/demo-root/DemoTree.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <cstdio>
#include <vector>

#include <unistd.h>

namespace {

/// Processor seconds (user and system, all threads) of process `pid` so far.
double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

struct Idle
{
    double share = -1; // of one core
    qsizetype warnings = 0;
};

/// Starts `program`, lets it settle, then measures its processor time over `seconds`.
Idle measure(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment, int settle,
             int seconds, const QString &log)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(log);
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return {};
    QThread::sleep(settle);
    const qint64 logBefore = QFile(log).size();
    const double before = cpuSeconds(process.processId());
    QElapsedTimer wall;
    wall.start();
    QThread::sleep(seconds);
    const double after = cpuSeconds(process.processId());
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    Idle idle;
    if (before >= 0 && after >= 0)
        idle.share = (after - before) / elapsed;
    QFile file(log);
    if (file.open(QIODevice::ReadOnly)) {
        file.seek(logBefore);
        idle.warnings = file.readAll().count('\n');
    }
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
    process.waitForFinished(2000);
    return idle;
}

} // namespace

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--plain-window") == 0) {
            QApplication app(argc, argv);
            QWidget window;
            window.resize(1000, 700);
            window.show();
            return QApplication::exec();
        }
    }
    QCoreApplication app(argc, argv);
    int seconds = 10;
    int settle = 12;
    const QStringList args = app.arguments();
    if (const qsizetype at = args.indexOf(QStringLiteral("--seconds")); at >= 0 && at + 1 < args.size())
        seconds = std::max(1, args.at(at + 1).toInt());
    if (const qsizetype at = args.indexOf(QStringLiteral("--settle")); at >= 0 && at + 1 < args.size())
        settle = std::max(0, args.at(at + 1).toInt());

    QTemporaryDir dir;
    QString error;
    const purgo::demo::DemoTree tree = purgo::demo::writeDemoTree(
        dir.filePath(QStringLiteral("root")), purgo::demo::DemoOptions{QStringLiteral("demo"), 24, 2000, 1}, &error);
    if (tree.root.isEmpty() || !purgo::demo::recordFirstStartDone(tree.root, QStringLiteral("demo"), &error)) {
        std::fprintf(stderr, "demo root: %s\n", qPrintable(error));
        return 1;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("PURGO_ROOT"), tree.root);
    environment.insert(QStringLiteral("HOME"), tree.home);

    const Idle plain = measure(QCoreApplication::applicationFilePath(), {QStringLiteral("--plain-window")}, environment,
                               2, seconds, dir.filePath(QStringLiteral("plain.log")));
    if (plain.share < 0) {
        std::fprintf(stderr, "the plain window could not be measured\n");
        return 1;
    }
    const QString built = QStringLiteral(PURGO_BUNDLE_PATH);
    const QString installed = tree.root + QStringLiteral("/Applications/Purgo.app");
    if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), built, installed}) != 0) {
        std::fprintf(stderr, "cannot copy %s into the demo tree\n", qPrintable(built));
        return 1;
    }
    const QString program = installed + QStringLiteral("/Contents/MacOS/Purgo");
    // Each screen opened by the launch argument that names the first screen.
    struct Screen
    {
        const char *name;
        QString program;
        QStringList arguments;
        Idle idle;
    };
    std::vector<Screen> screens = {
        {"the applications screen", program, {}, {}},
        {"Remaining Files", program, {QStringLiteral("initialSection:1")}, {}},
        {"Extensions", program, {QStringLiteral("initialSection:2")}, {}},
        {"Startup Programs", program, {QStringLiteral("initialSection:3")}, {}},
        {"Updates", program, {QStringLiteral("initialSection:4")}, {}},
        {"Remaining Files behind its offer to move itself", built + QStringLiteral("/Contents/MacOS/Purgo"),
         {QStringLiteral("initialSection:1")}, {}},
    };
    for (size_t i = 0; i < screens.size(); ++i) {
        Screen &screen = screens[i];
        screen.idle = measure(screen.program, screen.arguments, environment, settle, seconds,
                              dir.filePath(QStringLiteral("screen%1.log").arg(i)));
        if (screen.idle.share < 0) {
            std::fprintf(stderr, "Purgo on %s could not be measured\n", screen.name);
            return 1;
        }
    }
    // The processor time is counted in ticks of the kernel's clock (10 ms): a window doing
    // nothing often uses less than one over the whole time, so the ratio is taken against one
    // tick at least.
    const double tick = 1.0 / double(sysconf(_SC_CLK_TCK)) / seconds;
    const char *atLeast = plain.share < tick ? "at least " : "";
    const double baseline = std::max(plain.share, tick);
    std::printf("idle over %d s (goal: Purgo <= 2 %% of a core, no warning per frame)\n", seconds);
    std::printf("  plain Qt window: %.2f %% of a core (%lld warnings)\n", plain.share * 100,
                qlonglong(plain.warnings));
    for (const Screen &screen : screens)
        std::printf("  Purgo on %s: %.2f %% (%lld warnings), ratio %s%.0fx\n", screen.name, screen.idle.share * 100,
                    qlonglong(screen.idle.warnings), atLeast, screen.idle.share / baseline);
    return 0;
}
