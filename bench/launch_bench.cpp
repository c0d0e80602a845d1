// `Purgo`'s launch on the demo tree of `./run.sh` (24 applications, about 2,000 files, seed 1,
// the first start done), started as `run.sh` starts it — from the tree's /Applications, offscreen —
// from the process's start to the moment its list is complete (every size known; the program says
// so on its standard error in screenshot mode), against `purgo-scan-demo`, the same scan without a
// window, as a whole process, on the same tree in the same run. The two take turns, one child each
// per round; the medians are compared (goal: the launch at most 2 times the scan).
//
//   purgo_bench_launch [--rounds N]

#include "bench/ChildProcess.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

using purgo::bench::median;

constexpr int kPatienceMs = 5 * 60 * 1000;
const QByteArray kCompleteLine = "Purgo: the list is complete";

QString argument(const QStringList &args, const QString &name, const QString &fallback = {})
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
}

/// Runs `program` to its end; false when it failed.
bool run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start();
    return process.waitForFinished(kPatienceMs) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

/// Starts the program as `run.sh` does and returns the milliseconds from its start to the line
/// that says its list is complete; negative when it never came. The program then ends itself.
double launchToCompleteList(const QString &purgo, const QString &root, const QString &screenshot)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PURGO_ROOT"), root);
    environment.insert(QStringLiteral("HOME"), root + QStringLiteral("/Users/demo"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProgram(purgo);
    process.setArguments({QStringLiteral("--screenshot"), screenshot});
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setReadChannel(QProcess::StandardError);
    QElapsedTimer clock;
    clock.start();
    process.start();
    double at = -1;
    QByteArray pending;
    while (at < 0 && clock.elapsed() < kPatienceMs && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(20);
        pending += process.readAllStandardError();
        if (pending.contains(kCompleteLine))
            at = double(clock.nsecsElapsed()) / 1e6;
        // Only the last line may be incomplete.
        if (const qsizetype lastBreak = pending.lastIndexOf('\n'); lastBreak >= 0)
            pending = pending.mid(lastBreak + 1);
    }
    if (!process.waitForFinished(kPatienceMs)) {
        process.kill();
        process.waitForFinished();
    }
    return at;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int rounds = std::max(1, argument(args, QStringLiteral("--rounds"), QStringLiteral("5")).toInt());

    QTemporaryDir temporary;
    const QString root = temporary.path() + QStringLiteral("/demo-root");
    // The tree and the installed copy, as `run.sh` makes them.
    if (!run(QStringLiteral(PURGO_BENCH_DEMO_ROOT_TOOL), {QStringLiteral("--user"), QStringLiteral("demo"), QStringLiteral("--apps"),
                                                          QStringLiteral("24"), QStringLiteral("--files"), QStringLiteral("2000"),
                                                          QStringLiteral("--seed"), QStringLiteral("1"), QStringLiteral("--first-start-done"),
                                                          root})) {
        std::fprintf(stderr, "cannot write the demo tree\n");
        return 1;
    }
    const QString installed = root + QStringLiteral("/Applications/Purgo.app");
    if (!run(QStringLiteral("cp"), {QStringLiteral("-a"), QStringLiteral(PURGO_BENCH_BUNDLE_DIR), installed})) {
        std::fprintf(stderr, "cannot install Purgo.app into the tree\n");
        return 1;
    }
    const QString purgo = installed + QStringLiteral("/Contents/MacOS/Purgo");
    const QString screenshot = temporary.path() + QStringLiteral("/launch.png");

    std::vector<double> launchMs, scanMs;
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn == 0) == (round % 2 == 0)) {
                const double ms = launchToCompleteList(purgo, root, screenshot);
                if (ms < 0) {
                    std::fprintf(stderr, "Purgo did not complete its list in round %d\n", round + 1);
                    return 1;
                }
                launchMs.push_back(ms);
            } else {
                const purgo::bench::ChildRun scan = purgo::bench::runChild(
                    {QStringLiteral(PURGO_BENCH_SCAN_DEMO_TOOL), QStringLiteral("--root"), root, QStringLiteral("--bundle"),
                     QStringLiteral(PURGO_BENCH_BUNDLE_DIR), QStringLiteral("--out"), temporary.path() + QStringLiteral("/scan.json")});
                if (!scan.ok) {
                    std::fprintf(stderr, "the scan failed in round %d\n", round + 1);
                    return 1;
                }
                scanMs.push_back(scan.wallMs);
            }
        }
    }
    const double launch = median(launchMs);
    const double scan = median(scanMs);
    std::printf("headless scan tool, whole process         %8.1f ms (median of %d)\n", scan, rounds);
    std::printf("Purgo, launch to the complete list        %8.1f ms (median of %d)\n", launch, rounds);
    std::printf("ratio launch / scan: %.2f (goal <= 2)\n", scan > 0 ? launch / scan : 0.0);
    return 0;
}
