// Runs the whole application search (metadata query, folder walk, identifier search, batching)
// on a demo tree of 500 applications and 200,000 files, and in the same run `find` over the
// same scopes (the home folder, /Applications, /System/Applications). Goal: within 2× of `find`.
//
//   purgo_bench_searchers [--root <existing demo root>] [--rounds N]
//
// Without --root a demo tree is written to a temporary folder first and removed at the end.

#include "engine/apps/AppsSearcherBase.h"
#include "engine/apps/ScanLocationManager.h"
#include "engine/kb/domains/BundleFilePathPrefixTree.h"
#include "engine/kb/domains/MutableSystemSkipList.h"
#include "platform/LaunchServices.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"
#include "tools/demo-root/DemoTree.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

// Stands in for the application's receiver of search results. It keeps only totals and a
// completion flag, so the timing holds little beyond the search and its deliveries. The members
// are atomic because main reads them from its event loop while the callbacks may run on another
// thread.
class CountingDelegate final : public purgo::AppsSearcherDelegate
{
public:
    purgo::platform::DispatchQueue getWorkingQueue() override { return queue; }
    void onFoundAppsPaths(const QStringList &paths) override
    {
        // An empty list adds no batch. Deliveries of 3, 0 and 2 paths therefore count as 2 batches
        // and 5 paths.
        pathBatches += paths.isEmpty() ? 0 : 1;
        paths_ += paths.size();
    }
    void onFoundBundleIdItems(const QList<purgo::BundleIdItemPtr> &items) override
    {
        itemBatches += items.isEmpty() ? 0 : 1;
        items_ += items.size();
    }
    void onStartScanningPath(const QString &) override {}
    void onAppsSearchComplete() override { complete = true; }
    // Accepts each alias without counting it, so aliases do not show in the printed totals.
    bool addAliasPath(const QString &, int) override { return true; }

    purgo::platform::SerialQueue queue{QStringLiteral("bench.working")};
    std::atomic<int> pathBatches = 0;
    std::atomic<int> itemBatches = 0;
    std::atomic<int> paths_ = 0;
    std::atomic<int> items_ = 0;
    // Main reads the counters only after seeing this true. The atomic store also makes counts
    // written before it on the same thread visible to main.
    std::atomic<bool> complete = false;
};

// Takes a copy so that the caller's list keeps its round order. The list must not be empty. With 3
// values it picks the second smallest, with 4 the third, without averaging the middle pair.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Gives milliseconds with a fraction. The figure includes starting the process, and the wait has
// no time limit because a walk of a large tree may outlast the default one.
double timeFind(const QStringList &roots)
{
    QElapsedTimer timer;
    timer.start();
    QProcess find;
    find.start(QStringLiteral("find"), roots + QStringList{QStringLiteral("-printf"), QString()});
    find.waitForFinished(-1);
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString root;
    int rounds = 3;
    const QStringList args = app.arguments();
    // Stops one short of the end because each flag needs a value after it. A trailing flag without
    // a value is ignored.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--root"))
            root = args[i + 1];
        else if (args[i] == QLatin1String("--rounds"))
            rounds = std::max(1, args[i + 1].toInt());
    }

    // Needed with --root too, because the defaults file below is kept here.
    QTemporaryDir temporary;
    if (root.isEmpty()) {
        // A subfolder, so that the defaults file beside it stays outside the searched tree.
        root = temporary.path() + QStringLiteral("/root");
        QElapsedTimer timer;
        timer.start();
        QString error;
        const auto tree = purgo::demo::writeDemoTree(root, purgo::demo::DemoOptions{QStringLiteral("demo"), 500, 200000, 7}, &error);
        if (tree.root.isEmpty()) {
            std::fprintf(stderr, "cannot write the demo tree: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("demo tree: %d files, %d application bundles to find, written in %.1f s\n", tree.filesWritten,
                    int(tree.applicationBundles.size()), double(timer.elapsed()) / 1000);
    }
    // The user name must match the one given to writeDemoTree. A tree passed with --root needs the
    // same home folder.
    const QString home = root + QStringLiteral("/Users/demo");
    purgo::platform::SystemRoot::set(root, home);
    // These are full paths on the real disk, since find runs as its own process and knows nothing
    // of the SystemRoot set here.
    const QStringList scopes{home, root + QStringLiteral("/Applications"), root + QStringLiteral("/System/Applications")};

    purgo::ScanLocationManager::Environment env;
    env.defaults = purgo::platform::UserDefaults::atPath(temporary.path() + QStringLiteral("/defaults.plist"));
    // Fixed answers for the environment keep the result from depending on what runs or was set up
    // on this machine.
    env.previousLaunchedVersion = [] { return std::nullopt; };
    env.runningApplicationBundles = [] { return QStringList(); };
    env.skippedFolders = [] { return QStringList(); };
    purgo::AppsSearcherServices services;
    services.updateStatus = [](const QString &) {};
    services.scanLocations = purgo::ScanLocationManager::make(env);
    services.skipTree = std::make_shared<purgo::UserBundleFilePathPrefixTree>();
    services.onSkippedWithPath = [](const QString &) {};
    services.systemSkipList = std::make_shared<purgo::MutableSystemSkipList>(home);
    // Gives a null group for every identifier, so the search runs without knowledge records.
    services.groupLookup = [](const purgo::DomainIdentifier &) { return purgo::KnowledgeRecordGroupPtr(); };
    services.isUserFolderAccessibleCachedValue = [] { return true; };
    services.homeDirectory = home;

    auto runSearch = [&](CountingDelegate &delegate) {
        // Done before the timer starts, so the call itself is not timed and each round begins
        // without what the previous one left there.
        purgo::platform::LaunchServices::invalidate();
        QElapsedTimer timer;
        timer.start();
        // The delegate lives on the caller's stack, so the deleter must do nothing. The search is
        // declared after the owner and is therefore destroyed first.
        auto owner = std::shared_ptr<CountingDelegate>(&delegate, [](CountingDelegate *) {});
        const auto search = purgo::AppsSearcherBase::make(services);
        search->findAppsWithDelegate(owner);
        // An event loop rather than a blocking wait lets events for the main thread be handled
        // during the search. Polling a flag also catches a search that completes before exec,
        // where an early quit would be lost. The price is up to about a millisecond per round.
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (delegate.complete)
                loop.quit();
        });
        poll.start(1);
        loop.exec();
        return double(timer.nsecsElapsed()) / 1e6;
    };

    // Warm the caches for both.
    timeFind(scopes);
    {
        CountingDelegate warm;
        runSearch(warm);
    }
    std::vector<double> findTimes, searchTimes;
    int pathBatches = 0, itemBatches = 0, paths = 0, items = 0;
    // Find and search take turns, so a slow spell of the machine tends to touch both. The counts
    // are overwritten and end up as those of the last round.
    for (int round = 0; round < rounds; ++round) {
        findTimes.push_back(timeFind(scopes));
        CountingDelegate delegate;
        searchTimes.push_back(runSearch(delegate));
        pathBatches = delegate.pathBatches;
        itemBatches = delegate.itemBatches;
        paths = delegate.paths_;
        items = delegate.items_;
    }
    const double findMs = median(findTimes);
    const double searchMs = median(searchTimes);
    std::printf("find over the scopes: %.0f ms (median of %d)\n", findMs, rounds);
    // The goal is only printed, and the exit code stays 0 whatever the ratio. For example, 300 ms
    // against 200 ms gives 1.50.
    std::printf("application search:   %.0f ms (median of %d), ratio %.2f (goal <= 2)\n", searchMs, rounds, searchMs / findMs);
    std::printf("delivered: %d application paths in %d batches, %d identifiers in %d batches\n", paths, pathBatches, items,
                itemBatches);
    return 0;
}
