#pragma once

// Timing and memory readings shared by the benchmarks that print ratios measured in one run.

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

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

/// The middle value of the timings (the upper one of the two middle values for an even count).
[[nodiscard]] inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

/// The milliseconds a running timer has measured.
[[nodiscard]] inline double millis(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

/// This process's resident memory in KiB, from /proc/self/status; -1 when unreadable.
[[nodiscard]] inline long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

} // namespace purgo::bench
