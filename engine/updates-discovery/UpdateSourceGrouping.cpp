/*
 * Sorts found updates into the groups of the updates list, by source, by size or by release
 * period. Each grouping works in two passes or less: items are first dropped into buckets, then
 * the source and date groupings turn non-empty buckets into titled sections in a fixed order. The
 * size grouping stops at the buckets and leaves the sections to its caller. Within a bucket, items
 * keep the order in which they came in.
 */
#include "platform/Clock.h"
#include "engine/removal-protocols/DisplayItemSources.h"
#include "engine/updates-core/FeedResolvers.h"
#include "engine/updates-discovery/UpdateSourceGrouping.h"

#include "engine/texts/ExtensionsLocalizable.h"
#include "engine/texts/UpdaterLocalizable.h"
#include "engine/apps-list/TimeAgoAnalyzer.h"
#include "engine/updates-core/UpdaterItem.h"

#include <array>

namespace purgo {

QString updateSourceTypeTitle(UpdateSourceType type)
{
    switch (type) {
    case UpdateSourceType::appStore: return UpdaterLocalizable::appStoreUpdatesSectionTitle();
    case UpdateSourceType::internet: return UpdaterLocalizable::automaticInternetUpdatesSectionTitle();
    case UpdateSourceType::manualyInternet: return UpdaterLocalizable::manualUpdatesSectionTitle();
    }
    return {};
}

// Drives `groupUpdatesBySource`: an item type that maps to nothing is left out of its sections.
// The switch has no default, so a compiler can warn when a new item type is not handled.
std::optional<UpdateSourceType> updateSourceTypeFor(UpdaterItemType type)
{
    switch (type) {
    case UpdaterItemType::testFlight: return std::nullopt;
    case UpdaterItemType::appStore:
    case UpdaterItemType::iOS: return UpdateSourceType::appStore;
    case UpdaterItemType::sparkle:
    case UpdaterItemType::electron:
    case UpdaterItemType::squirrel:
    case UpdaterItemType::homebrew:
    case UpdaterItemType::custom: return UpdateSourceType::internet;
    }
    return std::nullopt;
}

std::vector<UpdatesSectionPtr> groupUpdatesBySource(const std::vector<UpdaterItemPtr> &items)
{
    // This array sets the section order, whatever order the items arrive in. Items of type
    // `sparkle`, `testFlight` and `appStore` give the App Store section first, then the internet
    // section, and the TestFlight item is dropped.
    constexpr std::array order{UpdateSourceType::appStore, UpdateSourceType::internet, UpdateSourceType::manualyInternet};
    std::map<UpdateSourceType, std::vector<UpdaterItemPtr>> buckets;
    // Items must not be null here, as each is dereferenced without a check.
    for (const auto &item : items) {
        if (const auto source = updateSourceTypeFor(item->type()))
            buckets[*source].push_back(item);
    }
    std::vector<UpdatesSectionPtr> sections;
    for (const auto source : order) {
        const auto it = buckets.find(source);
        if (it == buckets.end() || it->second.empty())
            continue;
        sections.push_back(UpdatesSection::make(updateSourceTypeTitle(source), it->second, source != UpdateSourceType::manualyInternet));
    }
    return sections;
}

QString sortBySizeRangeTitle(SortBySizeRange range)
{
    switch (range) {
    case SortBySizeRange::less100KB: return ExtensionsLocalizable::sectionLess100KB();
    case SortBySizeRange::less1MB: return ExtensionsLocalizable::sectionLess1MB();
    case SortBySizeRange::less10MB: return ExtensionsLocalizable::sectionLess10MB();
    case SortBySizeRange::less100MB: return ExtensionsLocalizable::sectionLess100MB();
    case SortBySizeRange::less1GB: return ExtensionsLocalizable::sectionLess1GB();
    case SortBySizeRange::more1GB: return ExtensionsLocalizable::sectionMore1GB();
    }
    return {};
}

// Appends to whatever `buckets` already holds, so a caller that wants a fresh grouping passes an
// empty map. Items must not be null.
void bucketUpdatesBySize(const std::vector<UpdaterItemPtr> &items, qint64 kilo, qint64 mega,
                         std::map<SortBySizeRange, std::vector<UpdaterItemPtr>> &buckets)
{
    // The limits must ascend, because the first one above the size wins. With units of 1000 and 1
    // 000 000, a size of 99 999 is `less100KB`, while 100 000 is not below the first limit and
    // lands in `less1MB`.
    const std::array<std::pair<SortBySizeRange, qint64>, 5> limits{{
        {SortBySizeRange::less100KB, 100 * kilo},
        {SortBySizeRange::less1MB, mega},
        {SortBySizeRange::less10MB, 10 * mega},
        {SortBySizeRange::less100MB, 100 * mega},
        {SortBySizeRange::less1GB, 1000 * mega},
    }};
    for (const auto &item : items) {
        const quint64 size = item->updateSize();
        // The starting value serves as the fallback: a size of 1000 mega or more passes every
        // limit and stays in `more1GB`.
        SortBySizeRange range = SortBySizeRange::more1GB;
        for (const auto &[candidate, limit] : limits) {
            // Testing the signed limit first matters, since a negative one cast to unsigned would
            // become huge and take every item.
            if (limit >= 1 && static_cast<quint64>(limit) > size) {
                range = candidate;
                break;
            }
        }
        buckets[range].push_back(item);
    }
}

std::vector<UpdatesSectionPtr> groupUpdatesByDate(const std::vector<UpdaterItemPtr> &items, const platform::ClockPtr &clock)
{
    const TimeAgoAnalyzer analyzer(clock);
    const QList<TimeAgoAnalyzer::Section> periods = analyzer.sectionList();
    // Maps each period to its position in the analyzer's list, so that buckets and titles share
    // one index and sections come out in the analyzer's order.
    QHash<TimeAgoAnalyzerResult, qsizetype> periodIndex;
    for (qsizetype i = 0; i < periods.size(); ++i)
        periodIndex.insert(periods[i].first, i);
    const qsizetype eldest = periodIndex.value(TimeAgoAnalyzerResult::of(TimeAgoAnalyzerResult::Case::eldest));

    std::vector<std::vector<UpdaterItemPtr>> buckets(std::size_t(periods.size()));
    // Read once before the loop, so that all undated items are placed by the same instant and
    // cannot be split when midnight passes midway.
    const QDateTime now = clock ? clock->now() : platform::Clock::system()->now();
    for (const auto &item : items) {
        if (!item)
            continue;
        // A missing date becomes now here, and a date that is present but invalid is replaced in
        // the lookup below, so both end up in the same period.
        const QDateTime date = item->updateDate().value_or(now);
        // A period without a section of its own shares the section of the oldest ones.
        const qsizetype index = periodIndex.value(analyzer.resultForDate(date.isValid() ? date : now), eldest);
        buckets[std::size_t(index)].push_back(item);
    }

    std::vector<UpdatesSectionPtr> sections;
    for (qsizetype i = 0; i < periods.size(); ++i) {
        if (buckets[std::size_t(i)].empty())
            continue;
        // The bucket can be moved out because each index is visited once and not read again.
        sections.push_back(UpdatesSection::make(periods[i].second, std::move(buckets[std::size_t(i)]), true));
    }
    return sections;
}

} // namespace purgo
