// The rating package's stores and display script under the load the rate decision puts on them.
//
// 1. Events: 1,000 events recorded one by one on a list that is already full (100 events), each
//    rewriting the list's file, against the baseline of writing the same JSON text with
//    QSaveFile 1,000 times, measured in the same run. Goal: within 2x per event.
// 2. Snapshot: the four-part snapshot of a folder holding 50 keyed lists of 100 events each,
//    read by a newly made statistics manager (files opened) and again (lists in memory).
// 3. Display script: 1,000 calls of a script that walks that snapshot.
//
// Each part prints p50, p99 and the mean per call.
#include "engine/promotion/rating/JSHandler.h"
#include "engine/promotion/rating/RemovalStatistics.h"
#include "engine/promotion/rating/UserActionStore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonDocument>
#include <QtCore/QSaveFile>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

using namespace purgo;

namespace {

struct Stats
{
    double p50 = 0;
    double p99 = 0;
    double mean = 0;
};

Stats stats(std::vector<double> micros)
{
    std::sort(micros.begin(), micros.end());
    Stats s;
    s.p50 = micros[micros.size() / 2];
    s.p99 = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    s.mean = std::accumulate(micros.begin(), micros.end(), 0.0) / double(micros.size());
    return s;
}

void print(const char *what, const Stats &s)
{
    std::printf("%-44s p50 %9.1f us   p99 %9.1f us   mean %9.1f us\n", what, s.p50, s.p99, s.mean);
}

template<typename F>
std::vector<double> timeEach(int count, F &&work)
{
    std::vector<double> micros;
    micros.reserve(size_t(count));
    QElapsedTimer timer;
    for (int i = 0; i < count; ++i) {
        timer.start();
        work(i);
        micros.push_back(double(timer.nsecsElapsed()) / 1000.0);
    }
    return micros;
}

const QByteArray DisplayScript = R"(
function shouldDisplay(snapshot, variant, now) {
  var remove = snapshot.remove;
  if (variant !== 'pro' || remove.successCount < 3) return false;
  var shown = 0;
  for (var key in snapshot.rate) {
    var list = snapshot.rate[key];
    for (var i = 0; i < list.actions.length; ++i)
      if (now - list.actions[i].timeStamp < 86400 * 30) ++shown;
  }
  return shown < 1000000 && snapshot.launch.count >= 0;
}
)";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    auto clock = std::make_shared<ManualTimeSource>(1700000000.0);
    auto version = std::make_shared<ManualVersionSource>(QStringLiteral("1580"));
    auto sync = std::make_shared<SyncDispatchStrategy>();

    // 1. Events on a full list, against plain JSON writes of the same text.
    const QString listPath = dir.filePath(QStringLiteral("events/launch.logs"));
    {
        EmptyActionsSyncContainer list(listPath, QStringLiteral("EmptyActionsSyncContainer.launch"), clock, version, sync);
        for (int i = 0; i < 100; ++i)
            list.addAction();
    }
    EmptyActionsSyncContainer full(listPath, QStringLiteral("EmptyActionsSyncContainer.launch"), clock, version, sync);
    const std::vector<double> events = timeEach(1000, [&](int) { full.addAction(); });
    const QByteArray sameText = QJsonDocument::fromJson([&] {
                                    QFile f(listPath);
                                    f.open(QIODevice::ReadOnly);
                                    return f.readAll();
                                }()).toJson(QJsonDocument::Indented);
    const QString baselinePath = dir.filePath(QStringLiteral("events/baseline.logs"));
    const std::vector<double> writes = timeEach(1000, [&](int) {
        QSaveFile file(baselinePath);
        file.open(QIODevice::WriteOnly);
        file.write(sameText);
        file.commit();
    });
    const Stats eventStats = stats(events);
    const Stats writeStats = stats(writes);
    print("record one event on a full list", eventStats);
    print("baseline: write the same JSON (QSaveFile)", writeStats);
    std::printf("ratio per event (mean) %.2f, (p50) %.2f   goal <= 2\n\n", eventStats.mean / writeStats.mean,
                eventStats.p50 / writeStats.p50);

    // 2. Snapshot of 50 keyed lists of 100 events.
    const QString usage = dir.filePath(QStringLiteral("Usage"));
    {
        UserActionsAnalyticsManager seed(usage, clock, sync, version);
        for (int k = 0; k < 50; ++k) {
            const QString key = QStringLiteral("rt_key_%1").arg(k);
            for (int i = 0; i < 100; ++i)
                seed.rateActions()->addAction(key);
        }
        for (int i = 0; i < 100; ++i) {
            seed.launchActions()->addAction();
            seed.addRemoveAction(i % 7 != 0, i % 5 == 0, true);
        }
    }
    std::vector<double> coldSnapshots;
    QVariantMap snapshot;
    for (int run = 0; run < 20; ++run) {
        UserActionsAnalyticsManager fresh(usage, clock, sync, version);
        const std::vector<double> one = timeEach(1, [&](int) { snapshot = fresh.actionsSnapshot(); });
        coldSnapshots.push_back(one.front());
    }
    UserActionsAnalyticsManager warm(usage, clock, sync, version);
    (void)warm.actionsSnapshot();
    const std::vector<double> warmSnapshots = timeEach(200, [&](int) { snapshot = warm.actionsSnapshot(); });
    print("snapshot, new manager (50 lists opened)", stats(coldSnapshots));
    print("snapshot, lists in memory", stats(warmSnapshots));
    std::printf("snapshot holds %lld keyed lists\n\n", qint64(snapshot.value(QStringLiteral("rate")).toMap().size()));

    // 3. The display script on that snapshot.
    const JSHandler handler;
    bool shown = false;
    const QVariantList arguments{snapshot, QStringLiteral("pro"), 1700000000.5};
    const std::vector<double> calls = timeEach(1000, [&](int) { shown = handler.shouldDisplay(DisplayScript, arguments); });
    print("shouldDisplay on the snapshot", stats(calls));
    const std::vector<double> bare = timeEach(1000, [&](int) {
        shown = handler.shouldDisplay("function shouldDisplay() { return true; }", {}) && shown;
    });
    print("shouldDisplay, trivial script, no arguments", stats(bare));
    std::printf("answer %s\n", shown ? "true" : "false");
    std::fflush(stdout);
    return 0;
}
