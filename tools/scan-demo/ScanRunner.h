#pragma once

#include "tools/demo-root/ManifestOracle.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <vector>

namespace purgo::demo {

/// One full scan of a demo tree by the program's own applications list: the real application
/// search, the separation engine and the size calculation.
struct ScanRunOptions
{
    QString root;
    QString home;
    /// The bundle whose resources hold the rule file and the leftover names.
    QString bundle;
    /// Where the scan's support report goes (archived); empty: none.
    QString reportPath;
    int timeoutMs = 15 * 60 * 1000;
    /// Every piece of the scan one after another, as on one serial queue: no file measured ahead
    /// of the size calculation, the search rules walked one after another.
    bool serial = false;
    /// Record the order of the lists' size reports (`ScanRunResult::sizeReports`); listening to
    /// every file takes the main thread a few milliseconds, which a measured scan leaves out.
    bool recordSizeReports = false;
};

struct ScanRunResult
{
    /// Empty when the scan finished and every size became known in time.
    QString error;
    /// From `rescan` to "ScanFinishedNotification", and to the last size known.
    double scanMs = -1;
    double sizesMs = -1;
    /// The top-level entries of the applications list, then of the leftovers list.
    std::vector<ScanEntry> entries;
    /// "<milliseconds since rescan> <folders opened so far> <status>" of every status line of the
    /// applications list and of the separation engine, in the order they came.
    QStringList statuses;
    /// The statuses of those lines logged on the main thread, in order (the others come from the
    /// scan's queues, and the two streams meet in whatever order the threads give).
    QStringList statusesOnMain;
    /// The process's processor time (user and system) in milliseconds since `rescan` at each line
    /// of `statuses`, in the same order.
    std::vector<double> statusCpuMs;
    /// How often the separation weighed one product's names against one item's name.
    std::uint64_t nameComparisons = 0;
    /// The engine's time-stamped status history.
    QStringList statusHistory;
    /// Folders the file layer opened during the scan.
    std::uint64_t folderReads = 0;
    /// "<path> <bytes>" of every file of the applications and leftovers lists, in the order
    /// their sizes were reported after the scan (when asked for).
    QStringList sizeReports;
    /// The process's seed of Qt's hashes (QHashSeed::globalSeed()), so that a caller comparing
    /// runs can tell which seeds it has seen.
    qint64 hashSeed = -1;

    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] static ScanRunResult fromJson(const QJsonObject &object);
};

/// Runs the scan on the calling thread, which must be the main thread of a running Qt
/// application whose standard paths have not been asked yet (they are fixed at first use, so
/// the root and home are set here first).
[[nodiscard]] ScanRunResult runScan(const ScanRunOptions &options);

} // namespace purgo::demo
