#include "extensions/scanners/StartupItemFactoryImpl.h"

#include "apps/SessionLoginItems.h"
#include "extensions/scanners/StartupItems.h"

#include <QtCore/QMutex>

#include <mutex>

namespace purgo::extensions {

namespace {

/// A startup item as the history sees it. Holds the model's item and passes its switch changes
/// on to the history's listeners.
class HistoryLoginItem final : public HRDetachedLoginItem,
                               public GenericExtItemListener,
                               public std::enable_shared_from_this<HistoryLoginItem>
{
public:
    explicit HistoryLoginItem(std::shared_ptr<LoginItemExtItem> item) : m_item(std::move(item)) {}

    static std::shared_ptr<HistoryLoginItem> make(std::shared_ptr<LoginItemExtItem> item)
    {
        auto made = std::make_shared<HistoryLoginItem>(std::move(item));
        made->m_item->addListener(made);
        return made;
    }

    // GenericExtItemInterface
    Kind extItemKind() const override { return Kind::loginItem; }
    std::optional<QString> displayPath() const override { return m_item->displayPath(); }
    std::optional<QString> bundleID() const override { return m_item->bundleID(); }
    bool isSandboxedLoginItem() const override { return m_item->isSandboxedLoginItem(); }
    bool isEnabled() const override { return m_item->isEnabled(); }
    void addListener(const std::weak_ptr<GenericExtItemListenerInterface> &listener) override
    {
        std::lock_guard guard(m_mutex);
        m_listeners.push_back(listener);
    }
    void removeListener(const GenericExtItemListenerInterface *listener) override
    {
        std::lock_guard guard(m_mutex);
        std::erase_if(m_listeners, [&](const auto &entry) {
            const auto live = entry.lock();
            return !live || live.get() == listener;
        });
    }

    // LoginItemExtItemInterface
    std::shared_ptr<const SessionLoginItemRecord> loginItemRecord() const override
    {
        std::lock_guard guard(m_mutex);
        return m_record;
    }
    std::optional<QString> nonSandboxedLoginItemName() const override { return m_item->nonSandboxedLoginItemName(); }
    QString nonSandboxedLoginItemIconImage() const override { return {}; }
    std::optional<QString> executablePath() const override { return m_item->executablePath(); }
    QString name() const override { return m_item->name(); }
    std::int32_t removeDisplayItemType() const override { return 3; }
    bool isRemoved() const override { return m_item->isRemoved(); }
    void setIsEnabled(bool enabled) override { m_item->setIsEnabled(enabled); }
    void notifyListenersThatItemRemoved() override { m_item->notifyListenersThatItemRemoved(); }

    // HRDetachedLoginItem
    void setExecutablePath(const QString &path) override { m_item->setExecutablePath(path); }
    void setIconImage(const QImage &icon) override
    {
        std::lock_guard guard(m_mutex);
        m_icon = icon;
    }
    void setLoginItemRecord(std::shared_ptr<const SessionLoginItemRecord> record) override
    {
        std::lock_guard guard(m_mutex);
        m_record = std::move(record);
    }
    void setSandboxedLoginItem(bool sandboxed) override { m_item->setSandboxed(sandboxed); }
    void setCanBeDisabled(bool canBeDisabled) override { m_item->setCanBeDisabled(canBeDisabled); }

    // GenericExtItemListener
    void onExtItemChangedEnableState(extensions::GenericExtItem &) override
    {
        std::vector<std::weak_ptr<GenericExtItemListenerInterface>> listeners;
        {
            std::lock_guard guard(m_mutex);
            listeners = m_listeners;
        }
        for (const auto &entry : listeners)
            if (const auto listener = entry.lock())
                listener->onExtItemChangedEnableState();
    }

    [[nodiscard]] const std::shared_ptr<LoginItemExtItem> &item() const { return m_item; }

private:
    const std::shared_ptr<LoginItemExtItem> m_item;
    mutable std::mutex m_mutex;
    std::shared_ptr<const SessionLoginItemRecord> m_record;
    QImage m_icon;
    std::vector<std::weak_ptr<GenericExtItemListenerInterface>> m_listeners;
};

/// A startup-programs group as the history sees it.
class HistoryStartupGroup final : public ExtGroupInterface
{
public:
    explicit HistoryStartupGroup(std::shared_ptr<StartupItemsExtGroup> group) : m_group(std::move(group)) {}

    GenericExtItemInterfacePtr findItemWithDisplayPath(const QString &path,
                                                       const std::optional<QString> &bundleID) const override
    {
        const auto found = std::dynamic_pointer_cast<LoginItemExtItem>(m_group->findItemWithDisplayPath(path, bundleID));
        return found ? HistoryLoginItem::make(found) : nullptr;
    }

    [[nodiscard]] const std::shared_ptr<StartupItemsExtGroup> &group() const { return m_group; }

private:
    const std::shared_ptr<StartupItemsExtGroup> m_group;
};

class Factory final : public StartupItemFactory
{
public:
    ExtGroupInterfacePtr makeDetachedGroup() override
    {
        return std::make_shared<HistoryStartupGroup>(GenericExtGroup::create<StartupItemsExtGroup>(QString(), QString()));
    }

    HRDetachedLoginItemPtr makeNonSandboxedLoginItem(const ExtGroupInterfacePtr &group, bool enabled,
                                                     const QString &name) override
    {
        const auto face = std::dynamic_pointer_cast<HistoryStartupGroup>(group);
        if (!face)
            return nullptr;
        auto item = std::make_shared<LoginItemExtItem>(face->group());
        item->initNonSandboxed(enabled, name);
        return HistoryLoginItem::make(std::move(item));
    }
};

} // namespace

std::shared_ptr<StartupItemFactory> makeStartupItemFactory()
{
    return std::make_shared<Factory>();
}

} // namespace purgo::extensions
