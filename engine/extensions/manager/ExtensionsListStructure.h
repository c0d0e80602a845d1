#pragma once

#include "engine/extensions/model/ExtGroup.h"
#include "engine/extensions/model/ExtGroups.h"
#include "engine/extensions/model/ExtensionDependencyItem.h"
#include "platform/NotificationCenter.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace purgo::extensions {

/// Told after every rebuild of the list structure.
class ExtensionsListStructureDelegate
{
public:
    virtual ~ExtensionsListStructureDelegate() = default;
    virtual void categoriesListStructureDidChangeWithShouldClearSearch(bool shouldClearSearch) = 0;
};

/// The extension groups the groups list shows: every group but the startup programs, filtered by
/// the search text in the container's order, rebuilt on the main queue when a group changes. It
/// tells its delegate to clear a search that stopped matching anything without the user changing
/// it. Main thread only (group changes from other threads only queue a rebuild).
class ExtensionsListStructure final : public GenericExtGroupListener,
                                      public std::enable_shared_from_this<ExtensionsListStructure>
{
    struct Private
    {
    };

public:
    /// Observes the rescan preparation and rebuilds. `groups` is the container (tests); default:
    /// the shared manager's.
    [[nodiscard]] static std::shared_ptr<ExtensionsListStructure> make(std::function<ExtGroupsPtr()> groups = {});
    ExtensionsListStructure(Private, std::function<ExtGroupsPtr()> groups);
    ~ExtensionsListStructure() override;

    void setDelegate(std::weak_ptr<ExtensionsListStructureDelegate> delegate) { m_delegate = std::move(delegate); }
    [[nodiscard]] qint64 count() const { return qint64(m_extGroups.size()); }
    [[nodiscard]] GenericExtGroupPtr extGroupAtIndex(qint64 index) const;
    /// The position of that very group; -1 for none or a group not listed.
    [[nodiscard]] qint64 indexOfExtGroup(const GenericExtGroupPtr &group) const;
    [[nodiscard]] const std::optional<QString> &searchQuery() const { return m_searchQuery; }
    void setSearchQuery(std::optional<QString> query);
    void enumerateGroupsWithBlock(const std::function<void(const GenericExtGroupPtr &)> &block) const;
    /// Detaches from the groups until the next rebuild; the list is kept.
    void prepareForRescan();

    void onGroupDidChange(GenericExtGroup &group) override;

private:
    void rebuild();
    void detach();

    std::function<ExtGroupsPtr()> m_groups;
    std::weak_ptr<ExtensionsListStructureDelegate> m_delegate;
    std::vector<GenericExtGroupPtr> m_extGroups;
    qint64 m_prevCount = 0;
    std::optional<QString> m_prevSearchQuery;
    std::optional<QString> m_searchQuery;
    platform::ObserverToken m_rescanObserver;
};

/// Which path to reveal in the file manager or preview for an item or a dependency item.
class ExtensionItemPathFinder final
{
public:
    ExtensionItemPathFinder() = delete;
    /// A login item inside an application: the application, or with `diveIntoApplication` the
    /// login item's own bundle; a browser extension: its path to reveal; every other item: its
    /// executable path.
    [[nodiscard]] static std::optional<QString> pathForExtensionItem(const GenericExtItem &item, bool diveIntoApplication);
    [[nodiscard]] static std::optional<QString> pathForDependencyItem(const ExtensionDependencyItem &item);
};

} // namespace purgo::extensions
