#pragma once

// Entries of the applications list for the tests of its tree: each with a fixed total size,
// removal state, size state and date of last use.

#include "engine/apps-model/BaseAppDisplayInfo.h"
#include "engine/apps-model/BaseAppItem.h"
#include "engine/apps/protocols/DependenciesContainerProtocol.h"
#include "engine/kb/domains/DomainIdentifier.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace purgo::test {

/// A dependencies container that only knows its total size, its removal state (0 none, -1 some,
/// 1 all) and whether its sizes are known.
class ListTestContainer final : public DependenciesContainerProtocol
{
public:
    explicit ListTestContainer(std::int64_t size) : size(size) {}

    std::int64_t size;
    int removeState = 0;
    bool sizeCalculated = true;

    std::shared_ptr<AppItemListener> listener() const override { return nullptr; }
    void setListener(const std::shared_ptr<AppItemListener> &) override {}
    std::shared_ptr<AppItemUserListener> userListener() const override { return nullptr; }
    void setUserListener(const std::shared_ptr<AppItemUserListener> &) override {}
    std::int64_t getUniqueIdentifier() const override { return 0; }
    AppsContainerPtr getAppItem() const override { return nullptr; }
    std::shared_ptr<AppDependenciesList> dependenciesList() const override { return nullptr; }
    void performCompleteRemoveSelection() override {}
    void performResetSelectionWithResetPreviousState(bool, bool) override {}
    bool hasItemsForResetSelection() const override { return false; }
    void addAllItemsTo(const std::shared_ptr<DependenciesContainerProtocol> &, bool) override {}
    void addFileItem(const std::shared_ptr<DepFileItem> &) override {}
    void addAppDependencyItem(const std::shared_ptr<AppDependencyItem> &) override {}
    void removeAllItemsFrom(const std::shared_ptr<DependenciesContainerProtocol> &) override {}
    void removeAllItemsRemovedByUser() override {}
    bool isAllBinariesInTrash() const override { return false; }
    int getRemoveState() const override { return removeState; }
    void setSelection(bool) override {}
    void selectWithKeepCommonServiceFiles() override {}
    bool areAllSelected() const override { return removeState == 1; }
    bool hasAnySelected() const override { return removeState != 0; }
    bool hasAnyPossibleToSelect() const override { return false; }
    bool isAllServiceFilesSelected() const override { return false; }
    bool hasItemsThatCanBeRemoved() const override { return false; }
    bool isCanChangeSelection() const override { return true; }
    bool isSizeCalculated() const override { return sizeCalculated; }
    std::int64_t getTotalSize() const override { return size; }
    std::uint64_t getSizeOfDependenciesInRemoveList() const override { return 0; }
};

/// An entry with a `ListTestContainer` and a fixed date of last use; its name, developer and
/// permissions are those of a plain application item.
class ListTestEntry final : public BaseAppItem
{
public:
    ListTestEntry(Private p, DomainIdentifierPtr identifier) : BaseAppItem(p, std::move(identifier)) {}

    static std::shared_ptr<ListTestEntry> make(std::int64_t size, std::optional<QDateTime> lastUse = std::nullopt)
    {
        static int counter = 0;
        auto entry = create<ListTestEntry>(DomainBundleIdentifier::make(QStringLiteral("com.acme.listed%1").arg(++counter)));
        entry->container = std::make_shared<ListTestContainer>(size);
        entry->lastUse = std::move(lastUse);
        return entry;
    }
    /// A named entry, verified (a developer) or not (no signature).
    static std::shared_ptr<ListTestEntry> named(const QString &name, bool verified = true, std::int64_t size = 1)
    {
        auto entry = make(size);
        entry->displayInfo()->setDisplayName(name);
        entry->displayInfo()->setDeveloperName(verified ? QStringLiteral("Acme") : QString());
        return entry;
    }

    std::shared_ptr<ListTestContainer> container;
    std::optional<QDateTime> lastUse;

    std::shared_ptr<DependenciesContainerProtocol> dependenciesContainer() const override { return container; }
    std::optional<QDateTime> getLastAccessDate() const override { return lastUse; }
};

} // namespace purgo::test
