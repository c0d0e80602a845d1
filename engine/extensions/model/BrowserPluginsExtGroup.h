#pragma once

#include "engine/extensions/model/ExtGroup.h"

#include <atomic>

namespace purgo::extensions {

/// The web-browser extensions group. Its scanner comes from `ExtModelServices`'s browser scanner
/// factory (the combined scan of every browser); its totals are summed from its items on demand,
/// its items have no dependency update, and it needs full disk access to see every browser.
class BrowserPluginsExtGroup : public GenericExtGroup
{
public:
    BrowserPluginsExtGroup() : GenericExtGroup(ExtGroupBrowserPlugins, std::nullopt) {}

    /// Set by the sorted-list calculator for every order but by kind: the items then show their
    /// browser's name before their own.
    [[nodiscard]] bool sortMixesKinds() const { return m_sortMixesKinds.load(); }
    void setSortMixesKinds(bool value) { m_sortMixesKinds = value; }

    /// The sum of the known total sizes of the visible items.
    [[nodiscard]] qint64 totalSize() const override;
    /// Every visible item has its total size.
    [[nodiscard]] bool totalSizeCalculated() const override;
    [[nodiscard]] bool needsFullDiskAccess() const override { return true; }

protected:
    [[nodiscard]] std::shared_ptr<ExtScanner> buildScanner() override;
    void updateDependenciesOfAllItems() override {}

private:
    std::atomic<bool> m_sortMixesKinds{false};
};

} // namespace purgo::extensions
