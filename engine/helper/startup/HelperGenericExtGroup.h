#pragma once

#include "engine/extensions/model/ExtGroup.h"
#include "platform/Dispatch.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace purgo::helper {

/// The helper's small extension group: runs one scanner of the extension code per refresh and
/// collects what that scanner reports, nothing more (no skipping, sizes, selection or order).
///
/// Every change of the content and of the scanner runs on the group's private serial operation
/// queue, in the order queued: a refresh empties the content and builds a new scanner, then
/// starts it; the items it reports are added one operation each; its completion is queued
/// behind them. Items of an earlier refresh's scanner are dropped, and so are items that are
/// null or already removed. Make groups with `create`.
///
///     auto group = HelperGenericExtGroup::create<HelperStartupItemsExtGroup>(0, loginItems, launchAgents);
///     group->refreshWithCompletion([group] { use(group->allItems()); }); // on the group's queue
class HelperGenericExtGroup : public std::enable_shared_from_this<HelperGenericExtGroup>
{
public:
    using Completion = std::function<void()>;

    HelperGenericExtGroup(ExtGroupType type, QString contentPath);
    virtual ~HelperGenericExtGroup();
    HelperGenericExtGroup(const HelperGenericExtGroup &) = delete;
    HelperGenericExtGroup &operator=(const HelperGenericExtGroup &) = delete;

    /// Makes the group, then queues the first clearing (which builds the first scanner).
    template<typename Group = HelperGenericExtGroup, typename... Args>
    [[nodiscard]] static std::shared_ptr<Group> create(Args &&...args)
    {
        auto group = std::make_shared<Group>(std::forward<Args>(args)...);
        const std::shared_ptr<HelperGenericExtGroup> base = group;
        base->attachDelegate();
        base->clearContent();
        return group;
    }

    [[nodiscard]] ExtGroupType type() const { return m_type; }
    [[nodiscard]] const QString &contentPath() const { return m_contentPath; }

    /// Queues: empty the content, then take a new scanner from `buildScanner`.
    void clearContent();
    /// Clears, starts the new scanner, and queues `completion` behind the items it reported. The
    /// completion runs on the group's queue; it is dropped when the group is gone by then.
    void refreshWithCompletion(Completion completion);
    /// The items of the current refresh. Read it from an operation of the group's queue (a
    /// refresh's completion) to see a finished refresh.
    [[nodiscard]] std::vector<extensions::GenericExtItemPtr> allItems() const;
    [[nodiscard]] std::shared_ptr<extensions::ExtScanner> scanner() const;

    /// Adds the item unless it is null or removed; runs on the calling thread.
    void addItem(const extensions::GenericExtItemPtr &item);
    /// Queues `addItem`, then the completion.
    void addItem(const extensions::GenericExtItemPtr &item, Completion completion);
    /// Queues one operation that adds the items in order, then runs the completion.
    void addItems(const std::vector<extensions::GenericExtItemPtr> &items, Completion completion);
    /// A scanner's report: queued when `scanner` is the group's current scanner, else dropped.
    void addItemFromScanner(const extensions::GenericExtItemPtr &item, const extensions::ExtScanner *scanner);

    /// Waits until the operations queued so far have run (tests).
    void waitUntilIdle();

protected:
    /// The scanner of a new refresh; none in the base class.
    [[nodiscard]] virtual std::shared_ptr<extensions::ExtScanner> buildScanner() { return nullptr; }

private:
    void attachDelegate();
    void enqueue(std::function<void()> operation);

    const ExtGroupType m_type;
    const QString m_contentPath;
    std::unique_ptr<platform::OperationQueue> m_internalSerialQ;
    mutable std::mutex m_lock;
    std::vector<extensions::GenericExtItemPtr> m_content;     // guarded by m_lock; changed on the queue
    std::shared_ptr<extensions::ExtScanner> m_scanner;         // guarded by m_lock; changed on the queue
    std::shared_ptr<extensions::GenericExtGroup> m_delegate;   // set once by create
};

/// The group of the startup programs: the combined startup scanner over a folder searched for
/// applications with login items and the user's launch-agents folder. Its scanner is made without
/// a group, so the state refresh on activation finds nothing of it to refresh.
class HelperStartupItemsExtGroup final : public HelperGenericExtGroup
{
public:
    HelperStartupItemsExtGroup(ExtGroupType type, QString loginItemsPath, QString lauchItemsPath);

    [[nodiscard]] const QString &loginItemsPath() const { return m_loginItemsPath; }
    [[nodiscard]] const QString &launchItemsPath() const { return m_launchItemsPath; }

protected:
    [[nodiscard]] std::shared_ptr<extensions::ExtScanner> buildScanner() override;

private:
    const QString m_loginItemsPath;
    const QString m_launchItemsPath;
};

} // namespace purgo::helper
