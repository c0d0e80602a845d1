/*
 * Wraps model groups for the history and builds session login items that belong to such a wrapped
 * group. A caller first takes a group from the factory or wraps one of its own, then passes that
 * same wrapper back to make items. The wrapper keeps the model group alive and hands it out again
 * when an item has to be attached to it.
 */
#include "engine/extensions/scanners/StartupItemFactoryImpl.h"

#include "engine/extensions/scanners/StartupItems.h"

namespace purgo::extensions {

namespace {

/// A group as the history sees it: its items that the history can switch (startup items).
class HistoryGroup final : public ExtGroupInterface
{
public:
    explicit HistoryGroup(GenericExtGroupPtr group) : m_group(std::move(group)) {}

    GenericExtItemInterfacePtr findItemWithDisplayPath(const QString &path,
                                                       const std::optional<QString> &bundleID) const override
    {
        // Login items leave as `HRDetachedLoginItem` and launch agents as themselves. Another kind
        // of item, or no match, fails both casts and ends as null.
        const auto found = m_group->findItemWithDisplayPath(path, bundleID);
        if (const auto loginItem = std::dynamic_pointer_cast<LoginItemExtItem>(found))
            return std::static_pointer_cast<HRDetachedLoginItem>(loginItem);
        return std::dynamic_pointer_cast<LaunchAgentExtItem>(found);
    }

    [[nodiscard]] const GenericExtGroupPtr &group() const { return m_group; }

private:
    const GenericExtGroupPtr m_group;
};

class Factory final : public StartupItemFactory
{
public:
    ExtGroupInterfacePtr makeDetachedGroup() override
    {
        // With both paths empty, a scan of this group has no application or launch folder to
        // search.
        return makeExtGroupInterface(GenericExtGroup::create<StartupItemsExtGroup>(QString(), QString()));
    }

    HRDetachedLoginItemPtr makeNonSandboxedLoginItem(const ExtGroupInterfacePtr &group, bool enabled,
                                                     const QString &name) override
    {
        const auto face = std::dynamic_pointer_cast<HistoryGroup>(group);
        // A foreign or null interface has no model group to attach the item to.
        if (!face)
            return nullptr;
        auto item = std::make_shared<LoginItemExtItem>(face->group());
        item->initNonSandboxed(enabled, name);
        return item;
    }
};

} // namespace

ExtGroupInterfacePtr makeExtGroupInterface(const GenericExtGroupPtr &group)
{
    return group ? std::make_shared<HistoryGroup>(group) : nullptr;
}

GenericExtGroupPtr groupOfExtGroupInterface(const ExtGroupInterfacePtr &face)
{
    const auto history = std::dynamic_pointer_cast<HistoryGroup>(face);
    return history ? history->group() : nullptr;
}

std::shared_ptr<StartupItemFactory> makeStartupItemFactory()
{
    return std::make_shared<Factory>();
}

} // namespace purgo::extensions
