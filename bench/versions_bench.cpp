// 1,000,000 version comparisons (`compareVersionStrings` on the texts) against, in the same run,
// comparing the same versions as pre-split integer lists; and 10,000 publication-date texts (the
// forms of real feeds and texts that no pattern reads) parsed with the kept per-thread formatters
// against formatters made for every text (measured once, in the closing lines: making the 36
// formatters for every text takes seconds). The closing lines print the ratios.
#include "foundation/base/VersionStrings.h"
#include "engine/updates-core/SparklePubDateParser.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

using namespace purgo;

namespace {

// Runs the same workloads twice, first as registered benchmarks and then in main's own timing
// loop, which yields the printed ratios. Texts and number lists come from one table and are paired
// by the same index formula, so both comparisons see the same pairs in the same order. Their
// result sums must match before any ratio is worked out. Date parsing goes through one driver that
// takes the parser as an argument, so the two parsers differ only in the function called.
constexpr int kComparisons = 1'000'000;
constexpr int kDates = 10'000;

// Built on the first call and kept, so the timed loops read the list without building strings.
const QStringList &versionTexts()
{
    static const QStringList texts = {
        QStringLiteral("1.2.3"),      QStringLiteral("1.2.10"),       QStringLiteral("10.15.7"),
        QStringLiteral("2.0 (45)"),   QStringLiteral("2.0.1 beta 3"), QStringLiteral("4.3.2"),
        QStringLiteral("2024.3.1.7"), QStringLiteral("1.0"),          QStringLiteral("v3.1-rc2"),
        QStringLiteral("117.0.5938.92"), QStringLiteral("6.0"),       QStringLiteral("0.9.15"),
    };
    return texts;
}

/// The same versions as lists of numbers, split once before the clock starts.
std::vector<std::vector<std::int64_t>> splitVersions()
{
    std::vector<std::vector<std::int64_t>> lists;
    for (const QString &text : versionTexts()) {
        std::vector<std::int64_t> numbers;
        // toLongLong gives 0 for a component it cannot read as a number, so each component still
        // keeps its place in the list.
        for (const QString &component : versionComponents(text))
            numbers.push_back(component.toLongLong());
        lists.push_back(numbers);
    }
    return lists;
}

// Returns 1 when b is the greater version, -1 when a is, and 0 when they are equal. The direction
// has to match compareVersionStrings, or the sums compared in main would differ.
int compareLists(const std::vector<std::int64_t> &a, const std::vector<std::int64_t> &b)
{
    const size_t n = std::max(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // A missing component counts as 0, so {1} equals {1, 0}. For {1, 2, 3} and {1, 2, 10} the
        // third pair decides: 10 > 3 gives 1.
        const std::int64_t x = i < a.size() ? a[i] : 0;
        const std::int64_t y = i < b.size() ? b[i] : 0;
        if (x != y)
            return y > x ? 1 : -1;
    }
    return 0;
}

std::int64_t textComparisons()
{
    const QStringList &texts = versionTexts();
    const qsizetype n = texts.size();
    std::int64_t sum = 0;
    // The second index moves one further with every pass over the 12 texts, so 144 steps cover all
    // ordered pairs, including each text with itself. At i = 14 the indexes are 2 and (1 + 14) %
    // 12 = 3, which compares "10.15.7" with "2.0 (45)".
    for (int i = 0; i < kComparisons; ++i)
        sum += compareVersionStrings(texts.at(i % n), texts.at((i / n + i) % n));
    return sum;
}

std::int64_t listComparisons(const std::vector<std::vector<std::int64_t>> &lists)
{
    const size_t n = lists.size();
    std::int64_t sum = 0;
    // Must keep the same index formula as textComparisons; otherwise the two sums and times would
    // describe different pairs.
    for (int i = 0; i < kComparisons; ++i)
        sum += compareLists(lists[size_t(i) % n], lists[(size_t(i) / n + size_t(i)) % n]);
    return sum;
}

const QStringList &dateTexts()
{
    static const QStringList texts = {
        QStringLiteral("Tue, 05 Mar 2024 10:00:00 +0000"), QStringLiteral("Fri, 09 Sep 2023 16:00:00 +0200"),
        QStringLiteral("2026-08-10"),                      QStringLiteral("05.03.2024"),
        QStringLiteral("2024-03-05T10:00:00+0200"),        QStringLiteral("mar., 05 mars 2024 10:00:00 +0100"),
        QStringLiteral("Tue, 5 Mar 2024 10:00:00 +0000"),  QStringLiteral("yesterday"),
        QStringLiteral(""),                                QStringLiteral("2024-13-01"),
    };
    return texts;
}

// Counts the texts that gave a date. The 10 texts repeat, so each is parsed 1,000 times; a text
// without a date costs time but adds nothing to the count.
int parseDates(const std::function<std::optional<QDateTime>(const QString &)> &parse)
{
    const QStringList &texts = dateTexts();
    int parsed = 0;
    for (int i = 0; i < kDates; ++i)
        parsed += parse(texts.at(i % texts.size())).has_value() ? 1 : 0;
    return parsed;
}

void BM_CompareVersionTexts(benchmark::State &state)
{
    // DoNotOptimize keeps the compiler from dropping a result that nothing else reads.
    for (auto _ : state)
        benchmark::DoNotOptimize(textComparisons());
}
// The count is fixed at 3 because one iteration is already a million comparisons; the library
// would otherwise choose the number itself.
BENCHMARK(BM_CompareVersionTexts)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_BaselineCompareNumberLists(benchmark::State &state)
{
    // Split outside the state loop, so only the comparisons are timed.
    const auto lists = splitVersions();
    for (auto _ : state)
        benchmark::DoNotOptimize(listComparisons(lists));
}
BENCHMARK(BM_BaselineCompareNumberLists)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ParseDatesKeptFormatters(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(parseDates(&SparklePubDateParser::parse));
}
BENCHMARK(BM_ParseDatesKeptFormatters)->Iterations(3)->Unit(benchmark::kMillisecond);

/// The best of `runs` timed runs, in milliseconds.
double bestOf(int runs, const std::function<void()> &run)
{
    // Larger than any real run, so the first run replaces it. The minimum is kept because other
    // load on the machine can only lengthen a run.
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Removes the library's own flags from argc and argv; whatever is left over is reported as
    // unrecognized and ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const auto lists = splitVersions();
    // A ratio only means something if both sides give the same answers, so differing sums end the
    // run before anything is timed here.
    if (textComparisons() != listComparisons(lists)) {
        std::fprintf(stderr, "the two comparisons disagree\n");
        return 1;
    }
    const double texts = bestOf(5, [] { benchmark::DoNotOptimize(textComparisons()); });
    // The lists were split above, so this time holds no parsing; the ratio shows what working from
    // the texts costs.
    const double numbers = bestOf(5, [&] { benchmark::DoNotOptimize(listComparisons(lists)); });
    std::printf("1,000,000 version comparisons: %.1f ms; pre-split number lists: %.1f ms (ratio %.2f, goal within 4)\n",
                texts, numbers, texts / numbers);

    // Taking the best of three keeps a first run that may still have to make the thread's
    // formatters from setting the figure.
    const double kept = bestOf(3, [] { parseDates(&SparklePubDateParser::parse); });
    const double fresh = bestOf(1, [] { parseDates(&SparklePubDateParser::parseWithNewFormatters); });
    // The ratio is new over kept: 600 ms against 20 ms would print 30.0.
    std::printf("10,000 publication dates: formatters made per text %.1f ms; one kept set per thread %.1f ms "
                "(ratio %.1f; beyond 3 the set is kept)\n",
                fresh, kept, fresh / kept);
    return 0;
}
