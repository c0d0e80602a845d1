// The extension screens' lists against plain code doing the same work, in one run.
//
// 1. The flat list of sections and items for a group of 20,000 items under each sort type 0–7
//    (the calculator, which asks the group for its sorted items), against a plain
//    std::stable_sort of a copy by the same key and one bucket pass into the same sections
//    (goal within 3x).
// 2. The startup-programs screen with 2,000 programs: 100 group changes that change no visible
//    row cost no table reload and no new item controller (both counted); the time of such a
//    change is set against building the rows once.
//
//   purgo_bench_extensionscreens [--rounds N]
#include "BenchTiming.h"

#include "engine/extensions/model/ExtGroup.h"
#include "engine/extensions/model/ExtModelServices.h"
#include "engine/extensions/startup/StartupItemController.h"
#include "screens/extensions/screens/ExtensionsSorting.h"
#include "screens/extensions/screens/StartupItemsViewController.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"

#include <QtCore/QCollator>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>

using namespace purgo::extensions;
namespace platform = purgo::platform;
namespace bench = purgo::bench;

namespace {

// Part 1 fills two groups of this size. The count is also the modulus for the item names in
// makeGroup, so a new value must share no factor with 7919 there or names repeat.
constexpr int kItems = 20'000;
constexpr int kPrograms = 2'000;

/// A startup program of a kind chosen by its number.
class BenchStartupItem final : public GenericExtItem
{
public:
    BenchStartupItem(const GenericExtGroupPtr &group, int index) : GenericExtItem(group), m_index(index) {}
    // Kinds cycle through 0 to 3, so item 5 has kind 1 and each kind holds a quarter of the
    // programs. plainFlatList uses the kind as a bucket index.
    StartupItemsExtGroupItemKind getGroupKind() const override { return StartupItemsExtGroupItemKind(m_index % 4); }

private:
    int m_index;
};

// Leaves a one-byte file behind and returns its path, even when the file can't be opened. The
// folder must already exist, since nothing here creates it. A file from an earlier group in the
// same folder is overwritten, which lets the two startup groups in main share "programs".
QString touch(const QString &folder, int index)
{
    const QString path = folder + QStringLiteral("/item%1").arg(index);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("x");
    return path;
}

// Every value comes from the item's number, not from a random source, so each run sorts the same
// data. The items get all their properties before they join the group.
GenericExtGroupPtr makeGroup(purgo::ExtGroupType type, const QString &folder, int count)
{
    const auto group = GenericExtGroup::create(type, std::nullopt);
    group->setSearchQuery(std::make_shared<ExtensionDefaultFilterCondition>());
    for (int i = 0; i < count; ++i) {
        GenericExtItemPtr item = type == ExtGroupStartupItems ? std::make_shared<BenchStartupItem>(group, i)
                                                              : std::make_shared<GenericExtItem>(group);
        // 7919 is a prime that divides neither 20,000 nor 2,000, so each number is used exactly
        // once but out of order: with 20,000 items, i = 3 gives 23757 % 20000 = 3757. The name
        // sorts therefore have real work to do.
        item->setName(QStringLiteral("Item %1").arg((i * 7919) % count));
        item->setExecutablePath(touch(folder, i));
        // The product is computed in 64 bits because of the ll suffix. With 20,000 items it peaks
        // at 19,999 * 104729 = 2,094,475,271, below the modulus, so sizes rise with i: 0, 104729,
        // 209458 and so on. They reach all six size ranges of plainFlatList; only item 0 falls in
        // the lowest.
        item->setItemSize(qint64((i * 104729ll) % 3'000'000'000ll));
        // The flags have different periods so that they overlap in many ways. A multiple of 9 is
        // also a multiple of 3, so every daemon here is a system item too, and item 450 has all of
        // the flags at once, selection included.
        item->setIsSystem(i % 3 == 0);
        item->setIsDaemon(i % 9 == 0);
        item->setIsNewest(i % 50 == 0);
        item->setIsEnabled(i % 2 == 0);
        if (i % 5 == 0)
            item->applySelectionState(true);
        group->addItem(item);
    }
    return group;
}

/// The plain work: copy, stable sort by the sort's key, one pass into buckets.
std::size_t plainFlatList(const std::vector<GenericExtItemPtr> &items, ExtGroupSortType sort)
{
    // The collation key is stored with the item so that each name is prepared once. Sorting 20,000
    // entries takes some hundreds of thousands of comparisons, and collating the raw strings in
    // each would dominate the time.
    struct Entry
    {
        GenericExtItemPtr item;
        QCollatorSortKey name;
        qint64 size;
    };
    // Built on the first call in a thread and reused by later rounds. Numeric mode puts "Item 9"
    // before "Item 10", which a plain character comparison would reverse.
    thread_local const QCollator collator = [] {
        QCollator made{QLocale(QLocale::English)};
        made.setNumericMode(true);
        made.setCaseSensitivity(Qt::CaseInsensitive);
        return made;
    }();
    std::vector<Entry> entries;
    entries.reserve(items.size());
    for (const auto &item : items)
        entries.push_back({item, collator.sortKey(item->name()), item->totalSize()});
    // Stable, so entries with equal keys keep the order they had in the input.
    std::stable_sort(entries.begin(), entries.end(), [sort](const Entry &a, const Entry &b) {
        switch (sort) {
        case ExtSortSizeDescending:
            return a.size > b.size;
        case ExtSortSizeAscending:
            return a.size < b.size;
        case ExtSortNameDescending:
            // Descending order swaps the operands instead of negating the ascending test. Equal
            // entries must compare false both ways, or the comparator breaks the strict ordering
            // that std::stable_sort requires.
            return b.name.compare(a.name) < 0;
        // The selected, kind, state and newest sorts also land here: they order by name, and the
        // bucket pass below then groups them without disturbing that order.
        default:
            return a.name.compare(b.name) < 0;
        }
    });
    // Sizes use indexes 0 to 5, the benchmark's kinds 0 to 3 and newest 0 to 2. The index below
    // isn't range-checked, so a new case must stay under 8 or enlarge this.
    std::vector<std::vector<GenericExtItemPtr>> buckets(8);
    for (const auto &entry : entries) {
        std::size_t bucket = 0;
        switch (sort) {
        case ExtSortSizeDescending:
        case ExtSortSizeAscending:
            // Each limit is ten times the one before: 104,729 bytes goes to bucket 1 and
            // 1,000,000,000 to bucket 5. The numbering is the same for both directions, which
            // doesn't matter because only the row count is returned.
            bucket = entry.size < 100'000 ? 0 : entry.size < 1'000'000 ? 1 : entry.size < 10'000'000 ? 2 : entry.size < 100'000'000 ? 3 : entry.size < 1'000'000'000 ? 4 : 5;
            break;
        case ExtSortSelectedFirst:
            bucket = entry.item->isSelected() ? 0 : 1;
            break;
        case ExtSortKind:
        case ExtSortState:
            bucket = std::size_t(entry.item->getGroupKind());
            break;
        case ExtSortNewest:
            // Newest wins over system: item 150 is both and goes to bucket 0. The rest split into
            // non-system (1) and system (2).
            bucket = entry.item->isNewest() ? 0 : 1 + (entry.item->isSystem() ? 1 : 0);
            break;
        default:
            break;
        }
        buckets[bucket].push_back(entry.item);
    }
    std::size_t total = 0;
    for (const auto &bucket : buckets)
        total += bucket.size() + (bucket.empty() ? 0 : 1);
    return total;
}

// One object fills both delegate roles of the screen in part 2. Its callbacks are empty, so the
// measured times contain no delegate work.
class Delegate final : public purgo::StartupItemsViewControllerDelegate, public purgo::BottomBarRefreshProtocol
{
public:
    void startupItemsViewControllerDidSelect(const purgo::ExtItemPtr &) override {}
    void startupItemsViewControllerWantsToRemove(const purgo::ExtItemPtr &) override {}
    void update() override {}
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int rounds = 3;
    // Stopping one short of argc guarantees that a value follows the option. Text that isn't a
    // number converts to 0 and is raised to 1, so at least one round runs.
    for (int i = 1; i + 1 < argc; ++i)
        if (QString::fromUtf8(argv[i]) == QStringLiteral("--rounds"))
            rounds = std::max(1, QString::fromUtf8(argv[i + 1]).toInt());

    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("Users/bench"));
    QDir().mkpath(home);
    QDir().mkpath(dir.filePath(QStringLiteral("items")));
    QDir().mkpath(dir.filePath(QStringLiteral("programs")));
    // The root and the settings suite are switched before the first group exists, and both are put
    // back at the end of main.
    platform::SystemRoot::set(dir.path(), home);
    platform::UserDefaults::setStandardSuiteName(QStringLiteral("com.example.bench-extension-screens"));
    ExtModelServices::resetForTesting();
    ExtModelServices::setSkipTreeSource([] { return nullptr; });
    ExtModelServices::setKnowledgeBaseSkipTest([](const purgo::KBExtensionsSkipListItemParameters &) { return false; });
    ExtModelServices::setSizeCalculator([](const purgo::SimpleSizeCalculationTaskPtr &) {});
    ExtModelServices::setDependencySource([](const GenericExtItem &) { return std::nullopt; });

    // 1. Flat lists.
    const auto widgets = makeGroup(ExtGroupWidgets, dir.filePath(QStringLiteral("items")), kItems);
    const auto startup = makeGroup(ExtGroupStartupItems, dir.filePath(QStringLiteral("programs")), kItems);
    std::printf("Flat list of %d items (best of %d, ms): calculator / plain stable_sort + buckets\n", kItems, rounds);
    bool within = true;
    for (ExtGroupSortType sort = 0; sort <= ExtSortNewest; ++sort) {
        // Sorting by kind or state groups by getGroupKind, which BenchStartupItem spreads over
        // four values, so those two sorts use the startup group.
        const auto group = sort == ExtSortState || sort == ExtSortKind ? startup : widgets;
        group->setSortType(sort);
        purgo::WereNewestSet wereNewest;
        std::size_t rows = 0;
        const double calculator = bench::bestOf(
            [&] { rows = purgo::AppDepExtensionsSortedListCalculator(group).calculateGroupCellsSortedArrayWithWereNewest(wereNewest).size(); }, rounds);
        // Fetched outside the timed call, so the plain time covers only copying, sorting and
        // filling buckets.
        const auto items = group->filteredItems();
        std::size_t plainRows = 0;
        const double plain = bench::bestOf([&] { plainRows = plainFlatList(items, sort); }, rounds);
        // The floor of 0.001 ms keeps a plain time of zero from causing a division by zero.
        const double ratio = calculator / std::max(plain, 1e-3);
        // One sort type over the limit makes the whole goal missed. This affects the printed
        // verdict only; the exit code stays 0.
        within = within && ratio <= 3.0;
        std::printf("  sort %d: %8.1f / %8.1f  = %.2fx  (%zu rows, plain %zu)\n", sort, calculator, plain, ratio, rows, plainRows);
    }
    std::printf("  goal within 3x: %s\n", within ? "met" : "missed");

    // 2. The startup-programs screen with programs that do not change.
    const auto programs = makeGroup(ExtGroupStartupItems, dir.filePath(QStringLiteral("programs")), kPrograms);
    programs->setSortType(ExtSortKind);
    const auto delegate = std::make_shared<Delegate>();
    std::shared_ptr<purgo::StartupItemsViewController> screen;
    // A single round, because each run builds a complete new screen and replaces the previous one.
    const double build = bench::bestOf(
        [&] {
            screen = purgo::StartupItemsViewController::make(delegate, delegate, [programs] { return programs; },
                                                      [](const GenericExtItemPtr &item) -> StartupItemControllerPtr {
                                                          return StartupItemControllerImp::make(item);
                                                      });
        },
        1);
    // Resized before the counters are read, so that a reload caused by the new size isn't charged
    // to the 100 changes.
    screen->columnView()->resize(420, 700);
    const int reloads = screen->reloadCount();
    const int made = screen->controllersMade();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 100; ++i) {
        // The change itself is empty, so no item differs afterwards, yet the notification, the
        // screen's update and the filter still run as for a real change.
        programs->performChangeAndNotify([] {});
        screen->groupDidChange();
        screen->applyFilter(true);
    }
    // Nanoseconds to milliseconds, then divided by the 100 changes: 50,000,000 ns in total gives
    // 0.50 ms each.
    const double perChange = double(timer.nsecsElapsed()) / 1e6 / 100.0;
    std::printf("Startup screen with %d programs: building the rows %.1f ms; a change that alters no row %.2f ms (%.1f%%)\n",
                kPrograms, build, perChange, 100.0 * perChange / std::max(build, 1e-3));
    std::printf("  100 changes: %d table reloads, %d new controllers (goal 0 and 0): %s\n", screen->reloadCount() - reloads,
                screen->controllersMade() - made,
                screen->reloadCount() == reloads && screen->controllersMade() == made ? "met" : "missed");
    // The screen goes first, while the services, settings and root it was built with are still in
    // place.
    screen.reset();
    ExtModelServices::resetForTesting();
    platform::UserDefaults::setStandardSuiteName(QString());
    platform::SystemRoot::reset();
    return 0;
}
