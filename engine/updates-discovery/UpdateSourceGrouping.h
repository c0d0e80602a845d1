#pragma once

#include "platform/Clock.h"
#include "engine/updates-core/UpdaterTypes.h"
#include "engine/updates-discovery/UpdatesSection.h"

#include <QtCore/QString>

#include <map>
#include <optional>
#include <vector>

namespace purgo {

/// The three source classes of the updates list, in section order.
enum class UpdateSourceType { appStore, internet, manualyInternet };

/// The section title of a source class.
[[nodiscard]] QString updateSourceTypeTitle(UpdateSourceType type);
/// The class an item type is listed under; TestFlight builds are listed under none.
[[nodiscard]] std::optional<UpdateSourceType> updateSourceTypeFor(UpdaterItemType type);

/// The updates in sections by source class, in class order; empty classes give no section.
/// Main thread (sections listen to their items).
[[nodiscard]] std::vector<UpdatesSectionPtr> groupUpdatesBySource(const std::vector<UpdaterItemPtr> &items);

/// The size classes of the updates list, smallest first.
enum class SortBySizeRange { less100KB, less1MB, less10MB, less100MB, less1GB, more1GB };
[[nodiscard]] QString sortBySizeRangeTitle(SortBySizeRange range);

/// Appends every item to the list of its size class in `buckets`, where `kilo` and `mega` are
/// the units the list counts in (1000 and 1 000 000): below 100 kilo, below 1 mega, … below
/// 1000 mega, else `more1GB`. A limit below 1 (a unit of 0) takes no item.
void bucketUpdatesBySize(const std::vector<UpdaterItemPtr> &items, qint64 kilo, qint64 mega,
                         std::map<SortBySizeRange, std::vector<UpdaterItemPtr>> &buckets);

/// The updates in sections by how long ago they were released, in the time-ago order of the
/// applications list ("Today" first, "Over a Year Ago" last); an item without a date counts as
/// released now; empty periods give no section; items keep their list order. Main thread.
[[nodiscard]] std::vector<UpdatesSectionPtr> groupUpdatesByDate(const std::vector<UpdaterItemPtr> &items,
                                                             const platform::ClockPtr &clock = platform::Clock::defaultClock());

} // namespace purgo
