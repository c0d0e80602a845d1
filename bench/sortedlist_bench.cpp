// The applications list's sectioned tree: 100 rebuilds of 2,000 entries by the sorted list
// builder for every display sort (0 to 11) under the four combinations of the two separation
// switches, against the floor of the same work done by hand in the same run: grouping the same
// entries, in order, in a hash map by a section title computed beforehand, then walking the titles
// in the divider's order (and, with separation by selection, sorting each group the same way);
// without a divider, the entries as rows.
// Goal: at most 3x the baseline over all configurations. The date and unused groupings run above
// it on their own: their dividers classify every entry's date of last use on each build, which the
// baseline has precomputed.
//
//   purgo_bench_sortedlist [--apps N] [--rebuilds N]     (PURGO_BENCH_VERBOSE=1: every configuration)

#include "engine/main-window-core/DividerFactory.h"
#include "engine/main-window-core/SortedAppsListBuilder.h"
#include "engine/apps-model/BaseAppDisplayInfo.h"
#include "engine/apps-model/BaseAppItem.h"
#include "bench/BenchTiming.h"
#include "engine/kb/domains/DomainIdentifier.h"
#include "engine/permissions-privacy/AppPermissionsInfo.h"

#include <QtCore/QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    using namespace purgo;
    int appCount = 2000;
    int rebuilds = 100;
    const QStringList args = app.arguments();
    if (const qsizetype at = args.indexOf(QStringLiteral("--apps")); at >= 0 && at + 1 < args.size())
        appCount = args.at(at + 1).toInt();
    if (const qsizetype at = args.indexOf(QStringLiteral("--rebuilds")); at >= 0 && at + 1 < args.size())
        rebuilds = args.at(at + 1).toInt();

    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<AppsContainerPtr> entries;
    entries.reserve(appCount);
    for (int i = 0; i < appCount; ++i) {
        const auto entry = BaseAppItem::make(DomainBundleIdentifier::make(QStringLiteral("com.bench.app%1").arg(i)));
        const auto info = entry->displayInfo();
        info->setDisplayName(QStringLiteral("App %1").arg((i * 7919) % appCount));
        info->setDeveloperName(i % 5 == 0 ? QString() : QStringLiteral("Bench"));
        if (i % 7 != 0)
            info->setLastAccessDate(now.addSecs(-qint64(i) * 15100));
        entry->setIsNewest(i % 50 == 0);
        auto permissions = std::make_shared<AppPermissionsItem>();
        if (i % 3 == 0)
            permissions->setPermissions(AppPermissionsInfo::fromPermissionTypes(AppPermissionTypeSet{AppPermissionType::camera}));
        entry->setPermissionsItem(permissions);
        entries.append(entry);
    }

    struct Config
    {
        std::int32_t sort;
        bool selected;
        bool unused;
    };
    QList<Config> configs;
    for (std::int32_t sort = 0; sort <= 11; ++sort)
        for (const bool selected : {false, true})
            for (const bool unused : {false, true})
                configs.append({sort, selected, unused});

    volatile qint64 sink = 0;
    double builtTotal = 0;
    double baselineTotal = 0;
    double worst = 0;
    Config worstConfig{};
    const AppsListSorter sorter;
    for (const Config &config : configs) {
        SortedAppsListBuilder builder;
        const double built = bench::bestOf(
            [&] {
                for (int i = 0; i < rebuilds; ++i)
                    sink = sink + builder.build(entries, config.selected, config.unused, config.sort)->displayCountOfChildren();
            },
            3);

        // The titles, computed outside the timing.
        const std::unique_ptr<SectionsDivider> divider = DividerFactory::divider(config.sort, config.selected, config.unused);
        QList<QString> keys;
        QStringList order;
        if (divider) {
            keys.reserve(entries.size());
            for (const AppsContainerPtr &entry : entries)
                keys.append(divider->sectionTitleFor(entry));
            divider->enumerateSectionTitles([&](const QString &title) { order.append(title); });
        }
        const double baseline = bench::bestOf(
            [&] {
                for (int i = 0; i < rebuilds; ++i) {
                    if (!divider) {
                        const QList<AppsListItemPtr> flat(entries.cbegin(), entries.cend());
                        sink = sink + flat.size();
                        continue;
                    }
                    QHash<QString, QList<AppsContainerPtr>> grouped;
                    for (qsizetype at = 0; at < entries.size(); ++at)
                        grouped[keys.at(at)].append(entries.at(at));
                    for (const QString &title : order) {
                        const auto found = grouped.constFind(title);
                        if (found == grouped.constEnd())
                            continue;
                        if (config.selected)
                            sink = sink + sorter.sortApps(found.value(), config.sort)->size();
                        else
                            sink = sink + found.value().size();
                    }
                }
            },
            3);
        builtTotal += built;
        baselineTotal += baseline;
        const double ratio = built / std::max(baseline, 1e-6);
        if (qEnvironmentVariableIsSet("PURGO_BENCH_VERBOSE"))
            std::printf("  sort %2d, by selection %d, by unused %d: %8.2f ms, baseline %8.2f ms\n", config.sort,
                        int(config.selected), int(config.unused), built, baseline);
        if (ratio > worst) {
            worst = ratio;
            worstConfig = config;
        }
    }
    const double ratio = builtTotal / std::max(baselineTotal, 1e-6);
    std::printf("sorted list: %d entries x %d rebuilds x %lld configurations in %.1f ms; grouping by precomputed "
                "title: %.1f ms; ratio %.2f (goal <= 3)\n",
                appCount, rebuilds, static_cast<long long>(configs.size()), builtTotal, baselineTotal, ratio);
    std::printf("worst configuration: sort %d, by selection %d, by unused %d, ratio %.2f\n", worstConfig.sort,
                int(worstConfig.selected), int(worstConfig.unused), worst);
    return ratio <= 3.0 ? 0 : 1;
}
