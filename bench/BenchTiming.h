#pragma once

// Timing shared by the benchmarks that print ratios measured in one run.

#include <algorithm>
#include <chrono>
#include <functional>

namespace purgo::bench {

/// The best of `runs` timed runs of `run`, in milliseconds.
[[nodiscard]] inline double bestOf(const std::function<void()> &run, int runs = 5)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

} // namespace purgo::bench
