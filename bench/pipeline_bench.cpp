// Removes 10,000 small files and 5 folders of 10,000 files each (10,005 items) through the whole
// removal pipeline (no Dock items or scripts; 2,000 startup items in the source to match against,
// none of them in what is removed; 5 empty-folder candidates), and in the same run the same items
// through the unified remover alone. Prints the medians and the ratio (goal: within 1.2x).
//
//   purgo_bench_pipeline [--rounds N] [--files N] [--folders N] [--per-folder N]

#include "bench/RemovalBenchSupport.h"
#include "platform/SystemRoot.h"
#include "engine/removal-engine/MultiStepRemover.h"
#include "engine/removal-engine/StartupPreUninstallDisabler.h"
#include "engine/removal-engine/UnifiedRemoveItems.h"
#include "engine/removal-engine/UnifiedRemover.h"
#include "engine/leftovers-engine/DependencyModelServices.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace purgo;
using namespace purgo::bench;

// A startup item cut down to a single path: `pathToDelete` answers and the other two path getters
// give nothing, so matching has one path per item to go by. It reports itself enabled and open to
// being disabled, so its state gives no ground to pass it over.
struct BenchStartupItem final : PreUninstallStartupItem
{
    QString path;
    std::optional<QString> pathToDelete() const override { return path; }
    std::optional<QString> executablePath() const override { return std::nullopt; }
    std::optional<QString> displayPath() const override { return std::nullopt; }
    bool isEnabled() const override { return true; }
    bool canBeDisabled() const override { return true; }
};

class BenchStartupItems final : public PreUninstallStartupItems
{
public:
    // The paths run from com.bench.agent0.plist to com.bench.agent1999.plist. They are strings
    // only: no plist is written to disk.
    explicit BenchStartupItems(const QString &home)
    {
        for (int i = 0; i < 2000; ++i) {
            auto item = std::make_shared<BenchStartupItem>();
            item->path = home + QStringLiteral("/Library/LaunchAgents/com.bench.agent%1.plist").arg(i);
            m_items.append(item);
        }
    }
    QList<PreUninstallStartupItemPtr> allItems() override { return m_items; }
    // Null is enough as long as nothing removed matches a startup item, because then there is no
    // item to switch off.
    PreUninstallStartupItemSwitchPtr makeController(const PreUninstallStartupItemPtr &) override { return nullptr; }

private:
    QList<PreUninstallStartupItemPtr> m_items;
};

QList<UnifiedRemoveItemPtr> itemsOf(const QStringList &paths)
{
    QList<UnifiedRemoveItemPtr> items;
    items.reserve(paths.size());
    for (const QString &path : paths)
        items << std::make_shared<BenchFileItem>(path);
    return items;
}

double runRemover(const QStringList &paths)
{
    // The item objects are made before the clock starts, here and in `runPipeline`, so the ratio
    // compares removing and not the building of the lists.
    const QList<UnifiedRemoveItemPtr> items = itemsOf(paths);
    auto remover = UnifiedRemover::initWithPermanentlyFlag(false);
    QEventLoop loop;
    QElapsedTimer timer;
    timer.start();
    // The completion has to arrive while `exec()` is running, because a `quit()` sent to a loop
    // that has not started is lost and the wait would not end.
    remover->removeItems(items, QStringLiteral("bench"), std::nullopt, {}, [&] { loop.quit(); });
    loop.exec();
    return double(timer.nsecsElapsed()) / 1e6;
}

double runPipeline(const QStringList &paths, const QStringList &emptyFolders)
{
    auto data = std::make_shared<MultiStepRemoverData>();
    data->unifiedRemoverItems = itemsOf(paths);
    data->emptyFoldersForRemove = emptyFolders;
    auto remover = MultiStepRemover::make();
    remover->setContext(QStringLiteral("bench"));
    QEventLoop loop;
    QElapsedTimer timer;
    timer.start();
    remover->startUsing(data, [&] { loop.quit(); });
    loop.exec();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    // Checked after the time is taken, so the warning costs the measurement nothing. A null list
    // counts as nothing left over. The round's time is kept even when items stayed, so after a
    // warning the median covers less removal than the printed counts suggest.
    if (remover->notRemovedInfo() && !remover->notRemovedInfo()->isEmpty())
        std::fprintf(stderr, "warning: %lld items stayed\n", qlonglong(remover->notRemovedInfo()->size()));
    return ms;
}

QStringList makeEmptyFolders(const QString &base)
{
    QStringList folders;
    for (int i = 0; i < 5; ++i) {
        const QString folder = base + QStringLiteral("/empty-%1").arg(i);
        QDir().mkpath(folder);
        folders << folder;
    }
    return folders;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int rounds = 3;
    Layout layout;
    const QStringList args = app.arguments();
    // The bound guarantees that `args[i + 1]` exists, so an option given last without a value is
    // ignored. Text that is no number reads as 0: `--files x` gives no loose files, while
    // `--rounds x` is raised to 1, which keeps both lists of times from being empty when `median`
    // reads them.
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
    // Set before the items are made and removed, so that the home and its Trash are the ones in
    // the temporary directory and not the user's own.
    platform::SystemRoot::set(root, home);
    StartupPreUninstallDisabler::setStartupItems(std::make_shared<BenchStartupItems>(home));
    // No knowledge base in the bench: the empty folders' trees are read without a skip list.
    DependencyModelServices::setSystemSkipListProvider([] { return std::shared_ptr<const SystemSkipList>(); });
    // An empty starter, so that a request to calculate sizes through this hook adds no work to the
    // timed runs.
    DependencyModelServices::setSizeCalculationStarter([] {});
    const QString base = home + QStringLiteral("/Library/Caches/Bench");
    const QString support = home + QStringLiteral("/Library/Application Support/Bench");

    std::vector<double> pipeline, alone;
    for (int round = 0; round < rounds; ++round) {
        // `makeItems` runs as the argument, before `runRemover` starts its clock, so writing the
        // files is not timed. The files are made anew for each run because the run before has
        // removed them.
        alone.push_back(runRemover(makeItems(base, layout)));
        // `removeRecursively` deletes the Trash folder itself, so it is made again at once. Each
        // run thus starts with an empty Trash and meets no equal names from the run before.
        QDir(trash).removeRecursively();
        QDir().mkpath(trash);

        pipeline.push_back(runPipeline(makeItems(base, layout), makeEmptyFolders(support)));
        QDir(trash).removeRecursively();
        QDir().mkpath(trash);
    }
    const double p = median(pipeline), a = median(alone);
    std::printf("items: %d files + %d folders of %d files, %d rounds (medians)\n", layout.files, layout.folders,
                layout.perFolder, rounds);
    // The goal is only printed: 600 ms against 500 ms shows as 1.20, and the exit code stays 0
    // whatever the ratio.
    std::printf("pipeline %.0f ms, unified remover alone %.0f ms, ratio %.2f (goal 1.20)\n", p, a, p / a);
    return 0;
}
