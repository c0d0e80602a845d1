// `Purgo`'s launch on the demo tree of `./run.sh` (24 applications, about 2,000 files, seed 1,
// the first start done), started as a user starts it — a normal start, from the tree's
// /Applications, on a display (an Xvfb of its own) — from the process's start to the first frame
// in which every row of the list on screen shows its size (the program says so on its standard
// error when PURGO_REPORT_SIZED_LIST is set), against `purgo-scan-demo`, the same scan without a
// window, as a whole process, on the same tree in the same run. The two take turns, one child
// each per round; every round's figures are printed, then the medians are compared (goal: the
// launch at most 2 times the scan).
//
//   purgo_bench_launch [--rounds N]
//
// Without Xvfb it says so and measures nothing.

#include "bench/ChildProcess.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

using purgo::bench::median;

constexpr int kPatienceMs = 5 * 60 * 1000;
const QByteArray kSizedLine = "Purgo: every row on screen shows its size";

QString argument(const QStringList &args, const QString &name, const QString &fallback = {})
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
}

/// Runs `program` to its end; false when it failed.
bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start();
    return process.waitForFinished(kPatienceMs) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

/// An X server without a screen of its own for the launches; its display name, or empty.
QString startDisplay(QProcess &server)
{
    server.setProgram(QStringLiteral("Xvfb"));
    server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                         QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    server.setStandardErrorFile(QProcess::nullDevice());
    server.start();
    if (!server.waitForStarted(10000))
        return {};
    QByteArray number;
    QElapsedTimer clock;
    clock.start();
    while (!number.contains('\n') && clock.elapsed() < 20000 && server.state() == QProcess::Running) {
        server.waitForReadyRead(100);
        number += server.readAllStandardOutput();
    }
    number = number.trimmed();
    return number.isEmpty() ? QString() : QStringLiteral(":") + QString::fromLatin1(number);
}

/// Starts the program as a user does and returns the milliseconds from its start to the line
/// that says every row on screen shows its size; negative when it never came. The program is
/// ended afterwards.
double launchToSizedList(const QString &purgo, const QString &root, const QString &display, const QString &runtime)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PURGO_ROOT"), root);
    environment.insert(QStringLiteral("HOME"), root + QStringLiteral("/Users/demo"));
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("PURGO_REPORT_SIZED_LIST"), QStringLiteral("1"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProgram(purgo);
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
        if (pending.contains(kSizedLine))
            at = double(clock.nsecsElapsed()) / 1e6;
        // Only the last line may be incomplete.
        if (const qsizetype lastBreak = pending.lastIndexOf('\n'); lastBreak >= 0)
            pending = pending.mid(lastBreak + 1);
    }
    process.terminate();
    if (!process.waitForFinished(20000)) {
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
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        std::printf("Xvfb is not installed: the launch is measured on a display only (scripts/install-deps.sh installs xvfb)\n");
        return 0;
    }

    QTemporaryDir temporary;
    const QString root = temporary.path() + QStringLiteral("/demo-root");
    const QString runtime = temporary.path() + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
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
    QProcess server;
    const QString display = startDisplay(server);
    if (display.isEmpty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    const QString purgo = installed + QStringLiteral("/Contents/MacOS/Purgo");

    std::vector<double> launchMs, scanMs;
    for (int round = 0; round < rounds; ++round) {
        double launch = 0, scan = 0;
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn == 0) == (round % 2 == 0)) {
                launch = launchToSizedList(purgo, root, display, runtime);
                if (launch < 0) {
                    std::fprintf(stderr, "Purgo showed no frame with every size in round %d\n", round + 1);
                    server.kill();
                    return 1;
                }
                launchMs.push_back(launch);
            } else {
                const purgo::bench::ChildRun child = purgo::bench::runChild(
                    {QStringLiteral(PURGO_BENCH_SCAN_DEMO_TOOL), QStringLiteral("--root"), root, QStringLiteral("--bundle"),
                     QStringLiteral(PURGO_BENCH_BUNDLE_DIR), QStringLiteral("--out"), temporary.path() + QStringLiteral("/scan.json")});
                if (!child.ok) {
                    std::fprintf(stderr, "the scan failed in round %d\n", round + 1);
                    server.kill();
                    return 1;
                }
                scan = child.wallMs;
                scanMs.push_back(scan);
            }
        }
        std::printf("round %d: headless scan %7.1f ms, Purgo to every size on screen %7.1f ms, ratio %.2f\n", round + 1, scan, launch,
                    scan > 0 ? launch / scan : 0.0);
    }
    server.terminate();
    server.waitForFinished(5000);
    const double launch = median(launchMs);
    const double scan = median(scanMs);
    std::printf("headless scan tool, whole process            %8.1f ms (median of %d)\n", scan, rounds);
    std::printf("Purgo on a display, to every size on screen  %8.1f ms (median of %d)\n", launch, rounds);
    std::printf("ratio launch / scan: %.2f (goal <= 2)\n", scan > 0 ? launch / scan : 0.0);
    return 0;
}
