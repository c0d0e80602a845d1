#include "engine/helper/model/NewItemsCountInfo.h"
#include "engine/helper/updates/HelperUpdaterScanner.h"

#include "foundation/base/DisplayNameCacher.h"
#include "platform/Dispatch.h"

#include <algorithm>
#include <tuple>

namespace purgo::helper {

// --- HelperUpdateItem ---

HelperUpdateItem::HelperUpdateItem(std::shared_ptr<ApplicationUpdate> originalItem,
                                   const std::weak_ptr<NewStateStorage> &storage)
    : m_originalItem(std::move(originalItem))
    , m_newStateStorage(storage)
    , m_trackingIdentifier(m_originalItem->path() + QLatin1Char('|') + versionChangeText(*m_originalItem).second)
{
}

QString HelperUpdateItem::trackingIdentifier() const
{
    return m_trackingIdentifier;
}

bool HelperUpdateItem::isNew() const
{
    const auto storage = newStateStorage();
    return storage && storage->hasLabel(m_trackingIdentifier);
}

void HelperUpdateItem::markAsSeen()
{
    if (const auto storage = newStateStorage())
        storage->removeLabel(m_trackingIdentifier);
}

// --- HelperUpdaterInfo ---

std::shared_ptr<HelperUpdaterInfo> HelperUpdaterInfo::make(platform::UserDefaultsPtr suite)
{
    return std::make_shared<HelperUpdaterInfo>(Private{}, std::move(suite));
}

HelperUpdaterInfo::HelperUpdaterInfo(Private, platform::UserDefaultsPtr suite)
    : m_state(NewItemsCountInfo::make(trackerPrefix, false, std::move(suite)))
{
}

std::vector<HelperListItemPtr> HelperUpdaterInfo::items() const
{
    return {m_items.begin(), m_items.end()};
}

std::vector<HelperUpdateItemPtr> HelperUpdaterInfo::updateItems() const
{
    return m_items;
}

void HelperUpdaterInfo::resort()
{
    std::vector<HelperUpdateItemPtr> sorted = m_items;
    sortForDisplay(sorted);
    m_items = std::move(sorted);
    if (scanningState() == ScanningState::none)
        notifyListeners();
}

std::vector<HelperUpdateItemPtr> HelperUpdaterInfo::wrapUpdates(const HelperUpdatesManager::Updates &updates) const
{
    std::vector<HelperUpdateItemPtr> items;
    items.reserve(updates.size());
    for (const auto &update : updates) {
        if (update)
            items.push_back(std::make_shared<HelperUpdateItem>(update, m_state));
    }
    // An update refused for this Mac (built for another processor, offered over plain http, a
    // release note only) is listed, never announced as new: nothing new can be installed.
    std::vector<HelperUpdateItemPtr> announced;
    for (const HelperUpdateItemPtr &item : items)
        if (!item->originalItem()->installRefusal())
            announced.push_back(item);
    m_state->updateWithItems(announced);
    return items;
}

void HelperUpdaterInfo::finishScan(std::vector<HelperUpdateItemPtr> items)
{
    sortForDisplay(items);
    m_items = std::move(items);
    endScanState();
    notifyListeners();
}

void HelperUpdaterInfo::setUpdates(const HelperUpdatesManager::Updates &updates)
{
    finishScan(wrapUpdates(updates));
}

void HelperUpdaterInfo::sortForDisplay(std::vector<HelperUpdateItemPtr> &items)
{
    std::vector<std::tuple<bool, QString, HelperUpdateItemPtr>> keys;
    keys.reserve(items.size());
    for (auto &item : items) {
        const bool isNew = item->isNew();
        const QString name = tq_displayNameAtPath(item->originalItem()->path()).toLower();
        keys.emplace_back(isNew, name, std::move(item));
    }
    std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) {
        if (std::get<0>(a) != std::get<0>(b))
            return std::get<0>(a);
        return std::get<1>(a) < std::get<1>(b);
    });
    items.clear();
    for (auto &key : keys)
        items.push_back(std::move(std::get<2>(key)));
}

// --- HelperUpdaterScanner ---

std::shared_ptr<HelperUpdaterScanner> HelperUpdaterScanner::make()
{
    return make(Environment{});
}

std::shared_ptr<HelperUpdaterScanner> HelperUpdaterScanner::make(Environment environment)
{
    return std::make_shared<HelperUpdaterScanner>(Private{}, std::move(environment));
}

HelperUpdaterScanner::HelperUpdaterScanner(Private, Environment environment)
    : m_updatesManager(HelperUpdatesManager::make(std::move(environment.manager)))
    , m_info(HelperUpdaterInfo::make(std::move(environment.trackerSuite)))
{
}

void HelperUpdaterScanner::scan(bool silent, Completion completion)
{
    if (!m_info->beginScan(silent)) {
        if (completion)
            completion();
        return;
    }
    m_updatesManager->update([info = m_info, completion](const HelperUpdatesManager::Updates &updates) {
        // The tracker learns the keys here; the list is stored where the block reads it.
        std::vector<HelperUpdateItemPtr> items = info->wrapUpdates(updates);
        platform::onMain([info, items = std::move(items), completion]() mutable {
            info->finishScan(std::move(items));
            if (completion)
                completion();
        });
    });
}

void HelperUpdaterScanner::stop()
{
    m_updatesManager->cancel();
}

} // namespace purgo::helper
