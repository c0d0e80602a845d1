// Cost of the scan guard: time-limited calls of trivial work (against a plain call of the same
// work as the baseline) and guarded no-op runs from 8 threads, in normal and safe scans. The
// counters give the performer pool's peak thread count and the process's threads at the end.
#include "foundation/guard/LimitedTimePerformer.h"
#include "foundation/guard/LimitedTimePerformerManager.h"
#include "platform/SystemRoot.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

using namespace purgo;

namespace {

// Takes the count from the kernel's status file for this process, so it works only where /proc
// exists. Returns -1 if the file can't be opened or has no such line.
int processThreads()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("Threads:"))
            return line.mid(8).trimmed().toInt();
    }
    return -1;
}

// In the benchmarks with several threads only thread 0 calls this. The library adds up a counter
// set by several threads, so eight callers would report eight times the real value.
void addThreadCounters(benchmark::State &state)
{
    state.counters["pool_peak_threads"] = internal::PerformerPool::instance().peakThreadCount();
    state.counters["process_threads"] = processThreads();
}

// Created on the first call, which main makes after constructing the application object, and
// deleted with its contents at exit.
QTemporaryDir &benchDir()
{
    static QTemporaryDir dir;
    return dir;
}

// The two modes keep separate defaults files but share the failed-identifiers path. The mode is
// set before onScanStarted so that the scan begins in it. The benchmarks' identifiers name the
// Library folder, which is not among the exempt folders.
std::shared_ptr<LimitedTimePerformerManager> makeManager(bool safe)
{
    LimitedTimePerformerManager::Configuration c;
    const QString root = benchDir().path();
    c.defaults = platform::UserDefaults::atPath(root + (safe ? QStringLiteral("/safe.plist") : QStringLiteral("/normal.plist")));
    c.failedIdentifiersPath = root + QStringLiteral("/SkippedIdentifiers.plist");
    c.exemptFolders = {root + QStringLiteral("/Users/bench/Downloads"), root + QStringLiteral("/Users/bench/Documents"),
                       root + QStringLiteral("/Users/bench/Desktop")};
    c.performer = std::make_shared<LimitedTimePerformer>(nullptr);
    auto manager = LimitedTimePerformerManager::make(std::move(c));
    manager->setIsSafe(safe);
    manager->onScanStarted();
    return manager;
}

void BM_PlainCall(benchmark::State &state)
{
    // Held in a std::function so that the baseline is also an indirect call, not a constant folded
    // into the loop.
    std::function<int()> work = [] { return 1; };
    for (auto _ : state)
        benchmark::DoNotOptimize(work());
}
BENCHMARK(BM_PlainCall)->Iterations(100000);

void BM_TimeLimitedCall(benchmark::State &state)
{
    LimitedTimePerformer performer(nullptr);
    internal::PerformerPool::instance().resetPeakThreadCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(performer.calculateWithMaxTime<int>(1.0, QString(), [] { return 1; }));
    addThreadCounters(state);
}
// Wall time is reported because the CPU time of the calling thread would leave out any time spent
// waiting for another thread.
BENCHMARK(BM_TimeLimitedCall)->Iterations(100000)->UseRealTime();

void BM_TimeLimitedCall8Threads(benchmark::State &state)
{
    // Static, so the eight threads share one performer and contend for it.
    static LimitedTimePerformer performer(nullptr);
    // The library holds the threads at the start of the loop until all have arrived, so this reset
    // comes before any measured call.
    if (state.thread_index() == 0)
        internal::PerformerPool::instance().resetPeakThreadCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(performer.calculateWithMaxTime<int>(1.0, QString(), [] { return 1; }));
    if (state.thread_index() == 0)
        addThreadCounters(state);
}
// The iteration count is per thread: 12,500 on each of eight threads makes 100,000 calls in total.
BENCHMARK(BM_TimeLimitedCall8Threads)->Threads(8)->Iterations(100000 / 8)->UseRealTime();

void BM_GuardedNoOpNormalScan(benchmark::State &state)
{
    static const auto manager = makeManager(false);
    // Each thread has its own identifier, for example one ending in Library/3 for thread 3.
    const QString identifier = QStringLiteral("noop /Users/bench/Library/%1").arg(state.thread_index());
    const std::function<void()> noop = [] {};
    for (auto _ : state)
        benchmark::DoNotOptimize(manager->performWithMaxTime(1.0, identifier, noop));
    if (state.thread_index() == 0)
        addThreadCounters(state);
}
BENCHMARK(BM_GuardedNoOpNormalScan)->Threads(8)->Iterations(1000000 / 8)->UseRealTime();

void BM_GuardedNoOpSafeScan(benchmark::State &state)
{
    static const auto manager = makeManager(true);
    if (state.thread_index() == 0)
        internal::PerformerPool::instance().resetPeakThreadCount();
    const QString identifier = QStringLiteral("noop /Users/bench/Library/%1").arg(state.thread_index());
    const std::function<void()> noop = [] {};
    for (auto _ : state)
        benchmark::DoNotOptimize(manager->performWithMaxTime(1.0, identifier, noop));
    if (state.thread_index() == 0)
        addThreadCounters(state);
}
BENCHMARK(BM_GuardedNoOpSafeScan)->Threads(8)->Iterations(100000 / 8)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Must come before the benchmarks run, since they build their managers and identifiers around
    // this root.
    platform::SystemRoot::set(benchDir().path(), benchDir().path() + QStringLiteral("/Users/bench"));
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the options it knows, so whatever is left is a mistyped one and ends
    // the run with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
