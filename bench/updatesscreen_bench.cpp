// The updates list's rebuilds against plain code doing the same work, in one run.
//
// 1. 2,000 found updates rebuilt under each of the six orders (search, stable sort, sections),
//    against std::stable_sort of the same items with collation keys computed beforehand plus one
//    grouping pass into the same sections (goal within 2x per rebuild).
// 2. Twenty keys of a search over the same updates in the source order (a rebuild per key),
//    against the same plain work for the matching items.
// Each line gives the absolute time of a rebuild: it runs on the main thread on every key.
//
//   purgo_bench_updatesscreen [--rounds N]
#include "BenchTiming.h"

#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"
#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-discovery/UpdateSourceGrouping.h"
#include "screens/updates/screen/UpdaterListStructure.h"

#include <QtCore/QCollator>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>
#include <map>

using namespace purgo;

namespace {

constexpr int kUpdates = 2'000;

std::vector<UpdaterItemPtr> makeUpdates()
{
    const QStringList words{QStringLiteral("Sketch"), QStringLiteral("Note"), QStringLiteral("Code"), QStringLiteral("Studio"),
                            QStringLiteral("Mail"),   QStringLiteral("Photo"), QStringLiteral("Player"), QStringLiteral("Pad")};
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::vector<UpdaterItemPtr> updates;
    for (int i = 0; i < kUpdates; ++i) {
        const QString name = words[i % words.size()] + QLatin1Char(' ') + words[(i / 8) % words.size()] + QLatin1Char(' ')
                             + QString::number((i * 7919) % kUpdates);
        auto update = ApplicationUpdate::make({.path = QStringLiteral("/Applications/App%1.app").arg(i),
                                               .bundleID = QStringLiteral("com.example.app%1").arg(i),
                                               .type = *updaterItemTypeFromRaw(i % 8),
                                               .currentVersion = QStringLiteral("1.0"),
                                               .updateVersion = QStringLiteral("2.0"),
                                               .updateSize = quint64((i * 104729ll) % 3'000'000'000ll),
                                               .updateDate = i % 10 == 0 ? std::nullopt : std::optional<QDateTime>(now.addDays(-(i % 700))),
                                               .canBeUpdated = true});
        update->setName(name);
        updates.push_back(update);
    }
    return updates;
}

struct Keyed
{
    UpdaterItemPtr item;
    QCollatorSortKey key;
    quint64 size;
    std::optional<QDateTime> date;
    int type;
};

/// The plain work for `matching`: a stable sort by the order's key, then one pass into sections.
std::size_t plainRebuild(std::vector<Keyed> matching, UpdaterSortType sort)
{
    std::stable_sort(matching.begin(), matching.end(), [sort](const Keyed &a, const Keyed &b) {
        switch (sort) {
        case UpdaterSortType::nameAZ: return a.key.compare(b.key) < 0;
        case UpdaterSortType::nameZA: return b.key.compare(a.key) < 0;
        case UpdaterSortType::sizeLargeToSmall: return a.size > b.size;
        case UpdaterSortType::sizeSmallToLarge: return a.size < b.size;
        case UpdaterSortType::updateDate:
            if (!a.date || !b.date)
                return a.date.has_value() && !b.date.has_value();
            return *a.date > *b.date;
        case UpdaterSortType::applicationsSource: return a.type < b.type;
        }
        return false;
    });
    std::vector<UpdaterItemPtr> sorted;
    sorted.reserve(matching.size());
    for (const Keyed &entry : matching)
        sorted.push_back(entry.item);
    switch (sort) {
    case UpdaterSortType::nameAZ:
    case UpdaterSortType::nameZA: return sorted.size();
    case UpdaterSortType::sizeLargeToSmall:
    case UpdaterSortType::sizeSmallToLarge: {
        std::map<SortBySizeRange, std::vector<UpdaterItemPtr>> buckets;
        bucketUpdatesBySize(sorted, 1000, 1'000'000, buckets);
        return buckets.size();
    }
    case UpdaterSortType::updateDate: return groupUpdatesByDate(sorted).size();
    case UpdaterSortType::applicationsSource: return groupUpdatesBySource(sorted).size();
    }
    return 0;
}

std::vector<Keyed> keyed(const std::vector<UpdaterItemPtr> &updates, const QString &query)
{
    QCollator collator{QLocale(QLocale::English)};
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<Keyed> out;
    for (const UpdaterItemPtr &item : updates) {
        if (!query.isEmpty() && !item->name().toLower().contains(query))
            continue;
        out.push_back({item, collator.sortKey(item->name()), item->updateSize(), item->updateDate(), int(item->type())});
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int rounds = 5;
    for (int i = 1; i + 1 < argc; ++i)
        if (QString::fromUtf8(argv[i]) == QStringLiteral("--rounds"))
            rounds = std::max(1, QString::fromUtf8(argv[i + 1]).toInt());
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("Users/bench")));
    platform::SystemRoot::set(dir.path(), dir.filePath(QStringLiteral("Users/bench")));
    platform::UserDefaults::setStandardSuiteName(QStringLiteral("com.example.bench-updates-screen"));

    const std::vector<UpdaterItemPtr> updates = makeUpdates();
    const auto list = UpdaterListStructure::make();
    list->setItems(updates);
    bool within = true;

    // 1. Each order.
    std::printf("Rebuild of %d updates (best of %d, ms): list / plain stable_sort + grouping\n", kUpdates, rounds);
    const std::vector<Keyed> all = keyed(updates, QString());
    for (const UpdaterSortType sort : allUpdaterSortTypes()) {
        list->setSortType(sort);
        const double rebuild = bench::bestOf([&] { list->setItems(updates); }, rounds);
        std::size_t plainRows = 0;
        const double plain = bench::bestOf([&] { plainRows = plainRebuild(all, sort); }, rounds);
        const double ratio = rebuild / std::max(plain, 1e-3);
        within = within && ratio <= 2.0;
        std::printf("  order %lld: %7.2f / %7.2f  = %.2fx  (%zu rows, plain %zu)\n", static_cast<long long>(rawValue(sort)), rebuild, plain,
                    ratio, list->displayItems().size(), plainRows);
    }

    // 2. Twenty keys of a search in the source order.
    list->setSortType(UpdaterSortType::applicationsSource);
    const QString typed = QStringLiteral("sketch pad 1");
    QStringList queries;
    for (int key = 0; key < 20; ++key) // types, deletes and types again
        queries << typed.left(key < 12 ? key + 1 : 24 - key);
    double searchTotal = 0;
    double plainTotal = 0;
    for (const QString &query : queries) {
        const QString lowered = query.toLower();
        searchTotal += bench::bestOf(
            [&] {
                list->setSearchQuery(QString());
                list->setSearchQuery(query);
            },
            rounds);
        // The list's run above is two rebuilds (clear, then the query): count one of each.
        const double empty = bench::bestOf([&] { (void)plainRebuild(keyed(updates, QString()), UpdaterSortType::applicationsSource); }, rounds);
        plainTotal += empty + bench::bestOf([&] { (void)plainRebuild(keyed(updates, lowered), UpdaterSortType::applicationsSource); }, rounds);
    }
    const double searchRatio = searchTotal / std::max(plainTotal, 1e-3);
    within = within && searchRatio <= 2.0;
    std::printf("  20 keys of a search: %7.2f / %7.2f ms  = %.2fx  (%.2f ms per rebuild)\n", searchTotal, plainTotal, searchRatio,
                searchTotal / 40.0);
    std::printf("  goal within 2x: %s\n", within ? "met" : "missed");
    return 0;
}
