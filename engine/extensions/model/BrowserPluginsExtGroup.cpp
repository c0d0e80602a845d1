/*
 * Computes the group's size totals afresh from a copy of the visible items on every call, instead
 * of reading the running totals of the base class.
 */
#include "engine/extensions/model/BrowserPluginsExtGroup.h"

#include "engine/extensions/model/ExtItem.h"
#include "engine/extensions/model/ExtGroup.h"
#include "engine/extensions/model/ExtModelServices.h"

#include <algorithm>

namespace purgo::extensions {

qint64 BrowserPluginsExtGroup::totalSize() const
{
    qint64 total = 0;
    for (const auto &item : allItems())
        if (item->totalSizeCalculated())
            total += item->totalSize();
    return total;
}

bool BrowserPluginsExtGroup::totalSizeCalculated() const
{
    const auto items = allItems();
    // An empty group counts as calculated.
    return std::all_of(items.begin(), items.end(), [](const auto &item) { return item->totalSizeCalculated(); });
}

std::shared_ptr<ExtScanner> BrowserPluginsExtGroup::buildScanner()
{
    // shared_from_this needs an owning shared_ptr, so this must not run from a constructor; create
    // calls clearContent after make_shared.
    return ExtModelServices::buildBrowserScanner(
        std::static_pointer_cast<BrowserPluginsExtGroup>(shared_from_this()));
}

} // namespace purgo::extensions
