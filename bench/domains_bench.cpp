// Prefix-tree queries as the scans make them: 1,000,000 "is this path at or below a listed
// path" questions against 10,000 listed paths, half of them below a listed path, the rest
// misses that share the leading folders. The baseline is one hashed lookup of the whole path
// text per query (what an exact-match set costs), measured in the same run.
#include "engine/kb/domains/BundleFilePathPrefixTree.h"

#include <benchmark/benchmark.h>

#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <random>

using namespace purgo;

namespace {

constexpr int ListedPaths = 10000;
constexpr int Queries = 1000000;

QString listedPath(int i)
{
    return QStringLiteral("/Users/me/Library/%1/com.vendor%2.app%3")
        .arg(i % 3 == 0 ? QStringLiteral("Caches") : (i % 3 == 1 ? QStringLiteral("Application Support") : QStringLiteral("Logs")))
        .arg(i / 10)
        .arg(i % 10);
}

struct Fixture
{
    Fixture()
    {
        std::mt19937 random(42);
        for (int i = 0; i < ListedPaths; ++i) {
            tree.addPath(listedPath(i));
            exact.insert(listedPath(i));
        }
        // A pool of query paths that is cycled through: hits below listed paths and misses.
        for (int i = 0; i < 20000; ++i) {
            const int n = int(random() % ListedPaths);
            if (i % 2 == 0)
                queries << listedPath(n) + QStringLiteral("/Cache.db");
            else
                queries << QStringLiteral("/Users/me/Library/Caches/com.other%1.tool/data/file%2").arg(n).arg(i);
        }
    }

    BundleFilePathPrefixTree tree;
    QSet<QString> exact;
    QStringList queries;
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_PrefixTreeQueries(benchmark::State &state)
{
    Fixture &f = fixture();
    qsizetype hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < Queries; ++i)
            hits += f.tree.hasTerminatorPrefixForPath(f.queries.at(i % f.queries.size()));
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * Queries);
    state.counters["s_per_query"] =
        benchmark::Counter(double(state.iterations()) * Queries, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PrefixTreeQueries)->Unit(benchmark::kMillisecond);

void BM_ExactSetBaseline(benchmark::State &state)
{
    Fixture &f = fixture();
    qsizetype hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < Queries; ++i)
            hits += f.exact.contains(f.queries.at(i % f.queries.size()));
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * Queries);
    state.counters["s_per_query"] =
        benchmark::Counter(double(state.iterations()) * Queries, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ExactSetBaseline)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
