#pragma once

#include "engine/helper/model/HelperCategoryInfoBase.h"
#include "engine/helper/model/NewItemsCountInfo.h"
#include "engine/helper/updates/HelperUpdatesManager.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace purgo::helper {

/// One found update in the updates list. Its key in the tracker is the application's path, "|"
/// and the declared version, so a newer declared version is new again.
class HelperUpdateItem final : public HelperListItem, public NewItemsTrackable
{
public:
    HelperUpdateItem(std::shared_ptr<ApplicationUpdate> originalItem, const std::weak_ptr<NewStateStorage> &storage);

    [[nodiscard]] const std::shared_ptr<ApplicationUpdate> &originalItem() const { return m_originalItem; }
    [[nodiscard]] std::shared_ptr<NewStateStorage> newStateStorage() const { return m_newStateStorage.lock(); }

    [[nodiscard]] QString trackingIdentifier() const override;
    [[nodiscard]] bool isNew() const override;
    void markAsSeen() override;

private:
    const std::shared_ptr<ApplicationUpdate> m_originalItem;
    const std::weak_ptr<NewStateStorage> m_newStateStorage;
    const QString m_trackingIdentifier;
};
using HelperUpdateItemPtr = std::shared_ptr<HelperUpdateItem>;

/// The updates feature's category info: the found updates in display order (new first, each
/// group by display name without letter case), the scan state and the feature's new-items
/// tracker ("updater", every update of the first check new). The list is stored and read on the
/// main thread; listeners are told there.
class HelperUpdaterInfo final : public HelperCategoryInfoBase
{
    struct Private
    {
    };

public:
    static inline const QString trackerPrefix = QStringLiteral("updater");

    /// `suite`: where the tracker keeps its sets (null: the standard suite).
    [[nodiscard]] static std::shared_ptr<HelperUpdaterInfo> make(platform::UserDefaultsPtr suite = {});
    HelperUpdaterInfo(Private, platform::UserDefaultsPtr suite);

    [[nodiscard]] std::vector<HelperListItemPtr> items() const override;
    [[nodiscard]] std::shared_ptr<NewStateStorage> newLabelsStorage() const override { return m_state; }
    void resort() override;

    [[nodiscard]] const NewItemsCountInfoPtr &state() const { return m_state; }
    /// The update items in display order. Main thread.
    [[nodiscard]] std::vector<HelperUpdateItemPtr> updateItems() const;

    /// Wraps a check's result and hands its keys to the tracker. Any thread (the check's).
    [[nodiscard]] std::vector<HelperUpdateItemPtr> wrapUpdates(const HelperUpdatesManager::Updates &updates) const;
    /// Orders and stores wrapped items, then back to `none` with the listeners told. Main thread.
    void finishScan(std::vector<HelperUpdateItemPtr> items);
    /// `wrapUpdates` and `finishScan` in one (main thread).
    void setUpdates(const HelperUpdatesManager::Updates &updates);

    /// The display order over each item's (new, lower-cased display name), taken once before
    /// sorting; stable.
    static void sortForDisplay(std::vector<HelperUpdateItemPtr> &items);

private:
    const NewItemsCountInfoPtr m_state;
    std::vector<HelperUpdateItemPtr> m_items; // main thread
};
using HelperUpdaterInfoPtr = std::shared_ptr<HelperUpdaterInfo>;

/// The updates feature's scanner: one check of its updates manager per scan; the result is
/// stored in the info on the main thread, then the completion runs. A request while a check
/// runs is turned down.
class HelperUpdaterScanner final : public HelperModelScanner, public std::enable_shared_from_this<HelperUpdaterScanner>
{
    struct Private
    {
    };

public:
    struct Environment
    {
        HelperUpdatesManager::Environment manager;
        /// Where the tracker keeps its sets (null: the standard suite).
        platform::UserDefaultsPtr trackerSuite;
    };

    [[nodiscard]] static std::shared_ptr<HelperUpdaterScanner> make();
    [[nodiscard]] static std::shared_ptr<HelperUpdaterScanner> make(Environment environment);
    HelperUpdaterScanner(Private, Environment environment);

    [[nodiscard]] HelperAppModelCategoryInfoPtr info() const override { return m_info; }
    void scan(bool silent, Completion completion) override;
    void stop() override;

    [[nodiscard]] const HelperUpdaterInfoPtr &updaterInfo() const { return m_info; }
    [[nodiscard]] const HelperUpdatesManagerPtr &updatesManager() const { return m_updatesManager; }

private:
    const HelperUpdatesManagerPtr m_updatesManager;
    const HelperUpdaterInfoPtr m_info;
};

} // namespace purgo::helper
