// The extension groups' refresh and sorting against plain code doing the same work, in one run.
//
// 1. A tree of 1,000 applications (300 with "Contents/Library/LoginItems", 200 with
//    "Contents/Library/LaunchAgents"), 3,000 launchd property lists over the user's and the
//    system's LaunchAgents and LaunchDaemons folders and 2,000 widgets, plug-ins, screen savers
//    and preference panes: the container's sequential refresh of all seven groups, against a
//    plain recursive listing of the same folders with one property-list read per file (goal
//    within 1.5x).
// 2. 50,000 items added to one group from three threads with a listener attached, then sorted by
//    size, state and name, against pushing into a vector and std::sort with a QCollator (goal
//    within 3x).
//
//   purgo_bench_extensions [--rounds N]

#include "BenchTiming.h"
#include "engine/extensions/model/BrowserPluginsExtGroup.h"
#include "engine/extensions/model/ExtGroup.h"
#include "engine/extensions/model/ExtGroups.h"
#include "engine/extensions/model/ExtModelServices.h"
#include "engine/extensions/scanners/ContentPathGroups.h"
#include "engine/extensions/scanners/SpotlightGroups.h"
#include "engine/extensions/scanners/StartupItems.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"

#include <QtCore/QCollator>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <thread>


using namespace purgo::extensions;
namespace platform = purgo::platform;
namespace bench = purgo::bench;

namespace {

// The parent folder is made first, so callers can name a file deep in a tree that does not exist
// yet.
void writePlist(const QString &path, const QVariantMap &value)
{
    QDir().mkpath(QFileInfo(path).path());
    (void)platform::PropertyList::writeFile(path, value, platform::PropertyList::Format::Xml);
}

// A bundle here is a folder holding nothing but its Info.plist. The name comes from the folder
// without its last suffix, so "App7.app" is named "App7".
void bundle(const QString &path, const QString &identifier)
{
    writePlist(path + QStringLiteral("/Contents/Info.plist"),
               {{QStringLiteral("CFBundleIdentifier"), identifier}, {QStringLiteral("CFBundleName"), QFileInfo(path).completeBaseName()}});
}

// `main` puts `home` below `root`, so one tree holds both the user's and the system's folders.
// `naiveWalk` lists the same paths, so a folder added here has to be covered there too, or the two
// sides no longer do the same work.
void writeTree(const QString &root, const QString &home)
{
    for (int i = 0; i < 1000; ++i) {
        const QString app = root + QStringLiteral("/Applications/App%1.app").arg(i);
        bundle(app, QStringLiteral("com.bench.app%1").arg(i));
        // The two ranges do not overlap: applications 0 to 299 get a login item, 300 to 499 a
        // launch agent, and 500 to 999 have neither.
        if (i < 300)
            bundle(app + QStringLiteral("/Contents/Library/LoginItems/Helper%1.app").arg(i), QStringLiteral("com.bench.helper%1").arg(i));
        if (i >= 300 && i < 500)
            writePlist(app + QStringLiteral("/Contents/Library/LaunchAgents/com.bench.inner%1.plist").arg(i),
                       {{QStringLiteral("Label"), QStringLiteral("com.bench.inner%1").arg(i)},
                        {QStringLiteral("ProgramArguments"), QVariantList{app + QStringLiteral("/Contents/MacOS/App")}}});
    }
    const QStringList launchd{home + QStringLiteral("/Library/LaunchAgents"), root + QStringLiteral("/Library/LaunchAgents"),
                              home + QStringLiteral("/Library/LaunchDaemons"), root + QStringLiteral("/Library/LaunchDaemons")};
    // `i % 4` deals 750 lists to each of the four folders, and `i % 1000` makes three jobs point
    // at each application. Job 1005 goes to the system's LaunchAgents (1005 % 4 = 1) and starts
    // App5.
    for (int i = 0; i < 3000; ++i)
        writePlist(launchd.at(i % 4) + QStringLiteral("/com.bench.job%1.plist").arg(i),
                   {{QStringLiteral("Label"), QStringLiteral("com.bench.job%1").arg(i)},
                    {QStringLiteral("ProgramArguments"),
                     QVariantList{QStringLiteral("/Applications/App%1.app/Contents/MacOS/App").arg(i % 1000)}}});
    const QStringList kinds{QStringLiteral("Widgets/W%1.wdgt"), QStringLiteral("Internet Plug-Ins/P%1.plugin"),
                            QStringLiteral("Screen Savers/S%1.saver"), QStringLiteral("PreferencePanes/Q%1.prefPane")};
    // The kind repeats every 4 and the side every 8, so each kind lands 250 times in the user's
    // Library and 250 times in the system's. Number 5 is a plug-in (5 % 4 = 1) on the system side
    // (5 % 8 = 5). Choosing the side by `i % 2` would tie each kind to one side.
    for (int i = 0; i < 2000; ++i)
        bundle((i % 8 < 4 ? home + QStringLiteral("/Library/") : root + QStringLiteral("/Library/")) + kinds.at(i % 4).arg(i),
               QStringLiteral("com.bench.ext%1").arg(i));
}

/// What the refresh reads, done plainly: a recursive listing of each folder and one
/// property-list read per launchd file and per bundle's Info.plist.
qint64 naiveWalk(const QString &root, const QString &home)
{
    // A tally of work done, not a number of files: entries of overlapping listings and successful
    // reads all add to it.
    qint64 seen = 0;
    const auto listAll = [&](const QString &folder) {
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            ++seen;
            // A property list that reads well counts a second time, on top of its entry.
            if (path.endsWith(QStringLiteral("/Contents/Info.plist")) || path.endsWith(QStringLiteral(".plist")))
                seen += platform::PropertyList::readDictionaryFile(path).ok();
        }
    };
    // Login items and launchd folders inside the applications, the four launchd folders, the
    // content folders, and the whole tree for the installation files' query.
    listAll(root + QStringLiteral("/Applications"));
    for (const QString &folder : {home + QStringLiteral("/Library"), root + QStringLiteral("/Library")})
        listAll(folder);
    // This pass lists everything under the root again but opens nothing. An application's
    // Info.plist thus adds 3 to the tally: listed, read, and listed once more.
    QDirIterator everything(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (everything.hasNext()) {
        everything.next();
        ++seen;
    }
    return seen;
}

// Turns the asynchronous refresh into a blocking call that `bestOf` can time, by running this
// thread's event loop until the completion has been called. There is no time limit.
qint64 refreshAll(const std::shared_ptr<ExtGroups> &groups)
{
    // The callback holds a reference to this local, so the function must not return before the
    // callback has run; the loop below sees to that.
    bool done = false;
    groups->refreshGroupsWithCompletion([&] { done = true; });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The installation files' query reports after the refresh; wait for it too.
    QElapsedTimer settle;
    settle.start();
    // The wait lasts its full 50 ms even if the query reports sooner, and it is part of each timed
    // refresh.
    while (settle.elapsed() < 50)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    qint64 items = 0;
    for (const auto &group : groups->allGroupsIncludeHidden())
        items += group->countOfItems();
    return items;
}

/// An item that stands for a file without one on disk.
class BenchItem final : public GenericExtItem
{
public:
    using GenericExtItem::GenericExtItem;
    // A fixed answer, since the paths given to these items are made up.
    [[nodiscard]] bool isRemoved() const override { return false; }
};

class CountingListener final : public GenericExtGroupListener
{
public:
    // Three threads add items at once, so notices may overlap and the counter is atomic. Relaxed
    // order is enough because no other data is handed over through it.
    void onGroupDidChange(GenericExtGroup &) override { changes.fetch_add(1, std::memory_order_relaxed); }
    std::atomic<qint64> changes{0};
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int rounds = 3;
    const QStringList args = app.arguments();
    // Stopping one short of the end guarantees a value after the option. If the option is repeated
    // the last one wins, and text that is no number reads as 0 and is raised to 1.
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i] == QLatin1String("--rounds"))
            rounds = std::max(1, args[i + 1].toInt());

    QTemporaryDir temporary;
    const QString root = temporary.path() + QStringLiteral("/root");
    const QString home = root + QStringLiteral("/Users/bench");
    // The root has to be in place before the groups are made and refreshed, so that they work on
    // the generated tree.
    platform::SystemRoot::set(root, home);
    platform::UserDefaults::setStandardSuiteName(QStringLiteral("com.bench.extensions"));
    writePlist(root + QStringLiteral("/System/Library/CoreServices/SystemVersion.plist"), {{QStringLiteral("ProductVersion"), QStringLiteral("14.2")}});
    QElapsedTimer writing;
    writing.start();
    writeTree(root, home);
    std::printf("tree written in %.1f s\n", double(writing.elapsed()) / 1000);

    // The walks and reads only: no sizes, no separation engine, no skip rules.
    ExtModelServices::setSizeCalculator([](const auto &) {});
    // These settings belong to the process, not to a group, so they also hold for the second
    // measurement below.
    ExtModelServices::setDependencySource([](const GenericExtItem &) { return std::nullopt; });
    ExtModelServices::setSkipTreeSource([] { return nullptr; });
    ExtModelServices::setKnowledgeBaseSkipTest([](const auto &) { return false; });

    const QString lib = home + QStringLiteral("/Library");
    const auto groups = ExtGroups::make({
        GenericExtGroup::create<StartupItemsExtGroup>(root + QStringLiteral("/Applications"), lib + QStringLiteral("/LaunchAgents")),
        GenericExtGroup::create<InternetPluginsExtGroup>(lib + QStringLiteral("/Internet Plug-Ins")),
        GenericExtGroup::create<WidgetsExtGroup>(lib + QStringLiteral("/Widgets")),
        GenericExtGroup::create<ScreenSaversExtGroup>(lib + QStringLiteral("/Screen Savers")),
        GenericExtGroup::create<BrowserPluginsExtGroup>(),
        GenericExtGroup::create<PreferencePanesExtGroup>(lib + QStringLiteral("/PreferencePanes")),
        GenericExtGroup::create<InstallationsExtGroup>(),
    });

    qint64 items = refreshAll(groups); // warm the caches
    // The plain walk gets an untimed run as well, so neither side is charged for first reads from
    // disk.
    qint64 seen = naiveWalk(root, home);
    const double ours = bench::bestOf([&] { items = refreshAll(groups); }, rounds);
    const double plain = bench::bestOf([&] { seen = naiveWalk(root, home); }, rounds);
    // The goal is just printed. A slow run still exits with 0; exit code 1 stands for a failed
    // sort or a wrong count in the second part.
    std::printf("refresh of all groups: %.1f ms for %lld items; plain walks and reads: %.1f ms (%lld entries); "
                "ratio %.2f (goal <= 1.5)\n",
                ours, static_cast<long long>(items), plain, static_cast<long long>(seen), ours / plain);

    // 50,000 items from three threads, then three orders.
    constexpr int count = 50000;
    // Numeric mode puts "Item 9" before "Item 10".
    const auto collatorCompare = [] {
        QCollator collator;
        collator.setNumericMode(true);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        return collator;
    };
    // Sums over all rounds, unlike the best-of figures above; they become means when printed.
    double addAndSort = 0;
    double adding = 0;
    double vectorSort = 0;
    for (int round = 0; round < rounds; ++round) {
        // A new group each round, so the additions always start from an empty one.
        auto group = GenericExtGroup::create<StartupItemsExtGroup>(QString(), QString());
        auto listener = std::make_shared<CountingListener>();
        group->addListener(listener);
        auto query = std::make_shared<ExtensionDefaultFilterCondition>();
        query->setSearchQuery(QString());
        group->setSearchQuery(query);
        std::vector<GenericExtItemPtr> made;
        made.reserve(count);
        for (int i = 0; i < count; ++i) {
            auto item = std::make_shared<BenchItem>(group);
            // 7919 shares no factor with 50,000, so each number from 0 to 49,999 comes up once, in
            // scattered order: 0, 7919, 15838 and so on. Names are therefore unique and not
            // already sorted.
            item->setName(QStringLiteral("Item %1").arg((i * 7919) % count));
            item->setExecutablePath(QStringLiteral("/bench/item%1").arg(i));
            // There are 10,007 possible sizes for 50,000 items, so each size occurs four or five
            // times and the order by size also has ties to settle.
            item->setItemSize((i * 131) % 10007);
            item->setIsEnabled(i % 3 == 0);
            made.push_back(std::move(item));
        }
        // Started after the items are built, so making them is not counted.
        QElapsedTimer timer;
        timer.start();
        std::vector<std::thread> threads;
        // Thread `t` takes every third item from `t` on: 0, 3, 6 for the first, 1, 4, 7 for the
        // second. The shares do not overlap and together cover all items. `t` is captured by value
        // because the loop changes it while threads run; the locals captured by reference outlive
        // the threads thanks to the joins.
        for (int t = 0; t < 3; ++t)
            threads.emplace_back([&, t] {
                for (int i = t; i < count; i += 3)
                    group->addItem(made[std::size_t(i)]);
            });
        for (auto &thread : threads)
            thread.join();
        // The timer keeps running, so the total taken after the three sorts includes this part.
        adding += double(timer.nsecsElapsed()) / 1e6;
        for (const ExtGroupSortType sort : {ExtSortSizeDescending, ExtSortState, ExtSortNameAscending})
            if (!group->sortedItemsUsingSort(sort))
                return 1;
        addAndSort += double(timer.nsecsElapsed()) / 1e6;

        timer.restart();
        // The baseline is timed with everything it needs: filling the vector on one thread, making
        // the collator, copying the rows and sorting three times.
        std::vector<GenericExtItemPtr> plainItems;
        for (const auto &item : made)
            plainItems.push_back(item);
        const QCollator collator = collatorCompare();
        // Plain copies of the three sort keys, so comparisons do not go through the items.
        struct Row
        {
            QString name;
            qint64 size;
            bool enabled;
        };
        std::vector<Row> rows;
        rows.reserve(plainItems.size());
        for (const auto &item : plainItems)
            rows.push_back({item->name(), item->totalSize(), item->isEnabled()});
        // Each order starts from a fresh copy of the unsorted rows, so no sort gains from the one
        // before.
        auto bySize = rows;
        std::sort(bySize.begin(), bySize.end(), [&](const Row &a, const Row &b) {
            return a.size != b.size ? a.size > b.size : collator.compare(a.name, b.name) < 0;
        });
        auto byState = rows;
        // Enabled rows come first; rows of equal state fall back to the name.
        std::sort(byState.begin(), byState.end(), [&](const Row &a, const Row &b) {
            return a.enabled != b.enabled ? a.enabled : collator.compare(a.name, b.name) < 0;
        });
        auto byName = rows;
        std::sort(byName.begin(), byName.end(), [&](const Row &a, const Row &b) { return collator.compare(a.name, b.name) < 0; });
        vectorSort += double(timer.nsecsElapsed()) / 1e6;
        // Checked outside the timing: no addition may be lost, and there must be at least one
        // notice per item. More notices are accepted.
        if (group->countOfItems() != count || listener->changes.load() < count)
            return 1;
    }
    // The ratio can use the sums directly, as the number of rounds cancels out.
    std::printf("50,000 items from three threads and three orders: %.1f ms; vector and std::sort: %.1f ms; "
                "ratio %.2f (goal <= 3); the additions alone %.1f ms\n",
                addAndSort / rounds, vectorSort / rounds, addAndSort / vectorSort, adding / rounds);
    platform::UserDefaults::setStandardSuiteName(QString());
    return 0;
}
