// Removes 10,000 small files and 5 folders of 10,000 files each (10,005 items) through the
// unified remover, once to the Trash and once permanently, and in the same run moves the same
// items into the Trash folder with rename(2) and deletes them with `rm -rf`. Prints the medians
// and the ratios (goal: within 2x of each), and checks that unforced progress reports came at
// most once a second.
//
//   purgo_bench_removal [--rounds N] [--files N] [--folders N] [--per-folder N]

#include "bench/RemovalBenchSupport.h"
#include "platform/SystemRoot.h"
#include "engine/removal-engine/UnifiedRemoveItems.h"
#include "engine/removal-engine/UnifiedRemover.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace purgo;
using namespace purgo::bench;

class ProgressTimes final : public UnifiedRemoverProgressListener
{
public:
    void ondidRemoveItems(const QList<UnifiedRemoveItemPtr> &items) override
    {
        times.push_back(clock.elapsed());
        counts.push_back(items.size());
    }
    QElapsedTimer clock;
    std::vector<qint64> times;
    std::vector<qsizetype> counts;
};

double runRemover(const QStringList &paths, bool permanently, ProgressTimes *progress)
{
    QList<UnifiedRemoveItemPtr> items;
    items.reserve(paths.size());
    for (const QString &path : paths)
        items << std::make_shared<BenchFileItem>(path);
    auto remover = UnifiedRemover::initWithPermanentlyFlag(permanently);
    auto listener = std::shared_ptr<ProgressTimes>(progress, [](ProgressTimes *) {});
    // The main thread sleeps in its event loop as in the program, until the completion.
    QEventLoop loop;
    QElapsedTimer timer;
    timer.start();
    progress->clock.start();
    remover->removeItems(items, QStringLiteral("bench"), std::nullopt, listener, [&] { loop.quit(); });
    loop.exec();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (!remover->getNotRemovedInfo()->isEmpty())
        std::fprintf(stderr, "warning: %lld items stayed\n", qlonglong(remover->getNotRemovedInfo()->size()));
    return ms;
}

double runRename(const QStringList &paths, const QString &trash)
{
    QElapsedTimer timer;
    timer.start();
    int n = 0;
    for (const QString &path : paths) {
        const QByteArray to = QFile::encodeName(trash + QStringLiteral("/renamed-%1").arg(n++));
        if (std::rename(QFile::encodeName(path).constData(), to.constData()) != 0)
            std::perror("rename");
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

double runRm(const QStringList &paths)
{
    QElapsedTimer timer;
    timer.start();
    QProcess rm;
    rm.start(QStringLiteral("/bin/rm"), QStringList{QStringLiteral("-rf"), QStringLiteral("--")} + paths);
    rm.waitForFinished(-1);
    return double(timer.nsecsElapsed()) / 1e6;
}

/// The largest count of unforced reports inside any one-second window (the last report is the
/// forced one at the end of the run).
int worstReportsPerSecond(const std::vector<qint64> &times)
{
    int worst = 0;
    const size_t unforced = times.empty() ? 0 : times.size() - 1;
    for (size_t i = 0; i < unforced; ++i) {
        int count = 0;
        for (size_t j = i; j < unforced && times[j] - times[i] < 1000; ++j)
            ++count;
        worst = std::max(worst, count);
    }
    return worst;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int rounds = 3;
    Layout layout;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--rounds"))
            rounds = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--files"))
            layout.files = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--folders"))
            layout.folders = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--per-folder"))
            layout.perFolder = args[i + 1].toInt();
    }

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString root = dir.path() + QStringLiteral("/root");
    const QString home = root + QStringLiteral("/Users/bench");
    const QString trash = home + QStringLiteral("/.Trash");
    QDir().mkpath(trash);
    platform::SystemRoot::set(root, home);
    const QString base = home + QStringLiteral("/Library/Caches/Bench");

    std::vector<double> toTrash, permanent, rename, rm;
    int worst = 0;
    size_t reports = 0;
    for (int round = 0; round < rounds; ++round) {
        ProgressTimes trashProgress;
        toTrash.push_back(runRemover(makeItems(base, layout), false, &trashProgress));
        worst = std::max(worst, worstReportsPerSecond(trashProgress.times));
        reports = std::max(reports, trashProgress.times.size());
        QDir(trash).removeRecursively();
        QDir().mkpath(trash);

        rename.push_back(runRename(makeItems(base, layout), trash));
        QDir(trash).removeRecursively();
        QDir().mkpath(trash);

        ProgressTimes permanentProgress;
        permanent.push_back(runRemover(makeItems(base, layout), true, &permanentProgress));
        worst = std::max(worst, worstReportsPerSecond(permanentProgress.times));

        rm.push_back(runRm(makeItems(base, layout)));
    }
    const double t = median(toTrash), r = median(rename), p = median(permanent), d = median(rm);
    std::printf("items: %d files + %d folders of %d files, %d rounds (medians)\n", layout.files, layout.folders,
                layout.perFolder, rounds);
    std::printf("to the Trash: remover %.0f ms, rename(2) %.0f ms, ratio %.2f\n", t, r, t / r);
    std::printf("permanently:  remover %.0f ms, rm -rf %.0f ms, ratio %.2f\n", p, d, p / d);
    std::printf("progress: at most %d unforced report(s) in any second; %zu reports in the slowest run\n", worst, reports);
    return 0;
}
