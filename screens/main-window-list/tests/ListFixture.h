/*
 * Gives each test a fresh applications model whose entries have sizes, ticks and last-use dates
 * set by hand. SetUp installs one manager both in the fixture and as the shared instance, so that
 * code reaching it either way sees the same lists, and TearDown takes it out again. An entry
 * leaves its file state to its container and finds its list through the listener held there, so it
 * has no list until a listener is set. Derived fixtures have to run this SetUp before their own
 * work and this TearDown after it.
 */
#pragma once

// A model of the applications screen for the list's tests: a manager of its own whose lists the
// test fills with entries of fixed names, sizes and ticks, and groups of them.

#include "engine/apps-list/AppsList.h"
#include "engine/main-window-core/AppsListSection.h"
#include "engine/main-window-core/CategoryActiveItemManager.h"
#include "engine/main-window-core/tests/ListTestEntries.h"
#include "engine/apps/AppSecurityInfoManager.h"
#include "engine/apps/NotarizationState.h"
#include "engine/apps-list/AppsGroupItem.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/leftovers-engine/SizeCalculation.h"
#include "engine/leftovers-engine/tests/ModelTestSupport.h"
#include "foundation/preferences/ApplicationSettings.h"
#include "engine/removal-review/RemoveRequests.h"

#include <gtest/gtest.h>

namespace purgo::test {

/// The files of an entry: a fixed size and a tick state (0 none, -1 some, 1 all) that the
/// selection commands change; the commands run are recorded.
class EntryContainer final : public DependenciesContainerProtocol
{
public:
    explicit EntryContainer(std::int64_t size) : size(size) {}

    std::int64_t size;
    // The tick queries below are derived from this value, so a test can set it directly without
    // leaving a record in `calls`.
    int removeState = 0;
    bool sizeCalculated = true;
    bool canChange = true;
    bool resettable = true;
    QStringList calls;

    std::shared_ptr<AppItemListener> listener() const override { return m_listener.lock(); }
    // Held weakly, so the container does not keep its listener alive, and listener() returns null
    // once the listener is gone.
    void setListener(const std::shared_ptr<AppItemListener> &listener) override { m_listener = listener; }
    std::shared_ptr<AppItemUserListener> userListener() const override { return nullptr; }
    void setUserListener(const std::shared_ptr<AppItemUserListener> &) override {}
    std::int64_t getUniqueIdentifier() const override { return 0; }
    AppsContainerPtr getAppItem() const override { return nullptr; }
    std::shared_ptr<AppDependenciesList> dependenciesList() const override { return nullptr; }
    void performCompleteRemoveSelection() override {}
    // Ends in the partial state whatever was ticked before. The first flag is ignored; only
    // keepCommon is recorded.
    void performResetSelectionWithResetPreviousState(bool, bool keepCommon) override
    {
        calls.append(QStringLiteral("reset keep=%1").arg(keepCommon));
        removeState = -1;
    }
    bool hasItemsForResetSelection() const override { return resettable; }
    void addAllItemsTo(const std::shared_ptr<DependenciesContainerProtocol> &, bool) override {}
    void addFileItem(const std::shared_ptr<DepFileItem> &) override {}
    void addAppDependencyItem(const std::shared_ptr<AppDependencyItem> &) override {}
    void removeAllItemsFrom(const std::shared_ptr<DependenciesContainerProtocol> &) override {}
    void removeAllItemsRemovedByUser() override {}
    bool isAllBinariesInTrash() const override { return false; }
    int getRemoveState() const override { return removeState; }
    // `canChange` is not consulted, so a caller that ignores isCanChangeSelection() shows up in
    // `calls`.
    void setSelection(bool select) override
    {
        calls.append(select ? QStringLiteral("select") : QStringLiteral("deselect"));
        removeState = select ? 1 : 0;
    }
    void selectWithKeepCommonServiceFiles() override
    {
        calls.append(QStringLiteral("keepCommon"));
        removeState = -1;
    }
    // The three answers overlap for a partial selection: -1 means not all selected, some selected
    // and more to select. 0 gives no, no, yes and 1 gives yes, yes, no.
    bool areAllSelected() const override { return removeState == 1; }
    bool hasAnySelected() const override { return removeState != 0; }
    bool hasAnyPossibleToSelect() const override { return removeState != 1; }
    bool isAllServiceFilesSelected() const override { return false; }
    bool hasItemsThatCanBeRemoved() const override { return false; }
    bool isCanChangeSelection() const override { return canChange; }
    bool isSizeCalculated() const override { return sizeCalculated; }
    std::int64_t getTotalSize() const override { return size; }
    // Stays 0 even when everything is ticked; the fixed size is reported by getTotalSize() alone.
    std::uint64_t getSizeOfDependenciesInRemoveList() const override { return 0; }

private:
    std::weak_ptr<AppItemListener> m_listener;
};

/// An entry with a bundle identifier of the test's choice, a fixed size, ticks and last use.
class ListEntry final : public BaseAppItem
{
public:
    ListEntry(Private p, DomainIdentifierPtr identifier) : BaseAppItem(p, std::move(identifier)) {}
    static std::shared_ptr<ListEntry> make(const QString &bundleId, const QString &name, std::int64_t size, bool leftover)
    {
        auto item = create<ListEntry>(DomainBundleIdentifier::make(bundleId));
        // Has to be set before the entry is used, because getList() goes through `container`
        // without a null check.
        item->container = std::make_shared<EntryContainer>(size);
        item->displayInfo()->setDisplayName(name);
        // Every entry starts with a developer name; tests that need one without it blank it
        // afterwards.
        item->displayInfo()->setDeveloperName(QStringLiteral("Acme"));
        item->displayInfo()->setIsLeftover(leftover);
        return item;
    }
    std::shared_ptr<EntryContainer> container;
    std::optional<QDateTime> lastUse;
    std::shared_ptr<AppDependencyItem> mainBundle;
    std::shared_ptr<DependenciesContainerProtocol> dependenciesContainer() const override { return container; }
    std::optional<QDateTime> getLastAccessDate() const override { return lastUse; }
    std::shared_ptr<AppDependencyItem> getMainBundleDependencyItem() const override { return mainBundle; }
    // Goes from the container to its listener and on to the listener's parent list. The result is
    // null while no listener is set or after it has been destroyed.
    std::shared_ptr<AppsList> getList() const override
    {
        const auto listener = container->listener();
        return listener ? listener->getParentList() : nullptr;
    }

};

class ListFixture : public ModelFixture
{
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        // The expanded states outlive a single fixture, so they are reset here and again in
        // TearDown to keep tests independent of their order.
        AppsListSection::resetExpandedStatesForTesting();
        AppsListManager::Environment env;
        env.sizeCalculation = SizeCalculation::make();
        // The check given to the notarization manager answers false for whatever it is asked, so
        // results do not depend on the machine running the tests.
        env.securityInfo = std::make_shared<AppSecurityInfoManager>(
            nullptr, std::make_shared<AppsNotarizationStateManager>([](const QStringList &, const QString &) { return false; }));
        env.steamRealAppBundlePath = [](const QString &) { return std::optional<QString>(); };
        manager = AppsListManager::make(env);
        AppsListManager::setShared(manager);
        AppsRemoveModeManager::setShared(nullptr);
        UserDefaultsSettings::setUnsafeUninstallMode(false);
        // With both lists sorted by name, the order seen by a test follows the names it chose and
        // not the order of adding.
        apps()->setDisplaySortType(DisplaySort::nameAZ);
        remains()->setDisplaySortType(DisplaySort::nameAZ);
        // The active items belong to a shared object and could still point at entries of an
        // earlier test.
        CategoryActiveItemManager::shared().setApplication(nullptr);
        CategoryActiveItemManager::shared().setRemains(nullptr);
    }
    void TearDown() override
    {
        // Work still queued runs first, while the manager and the shared settings it may use are
        // in place.
        drainMainQueue();
        UserDefaultsSettings::setUnsafeUninstallMode(false);
        platform::UserDefaults::standard()->set(QStringLiteral("expertModeKey"), QVariant());
        AppsRemoveModeManager::setShared(nullptr);
        AppsListManager::setShared(nullptr);
        AppsListSection::resetExpandedStatesForTesting();
        // The shared pointer was cleared above, so the fixture now gives up its own reference
        // before the base class is torn down.
        manager.reset();
        ModelFixture::TearDown();
    }

    [[nodiscard]] AppsListPtr apps() const { return manager->getList(); }
    [[nodiscard]] AppsListPtr remains() const { return manager->getLeftovers(); }

    /// A named entry of fixed size; an application unless `leftover`.
    std::shared_ptr<ListEntry> entry(const QString &name, std::int64_t size = 1000, bool leftover = false)
    {
        // Static, so identifiers keep counting across the tests of a process: two entries may
        // share a name and still differ by identifier. Tests that need a known identifier use
        // entryWithId().
        static int counter = 0;
        return ListEntry::make(QStringLiteral("com.acme.entry%1").arg(++counter), name, size, leftover);
    }
    /// An entry of that bundle identifier.
    std::shared_ptr<ListEntry> entryWithId(const QString &bundleId, const QString &name, bool leftover = false)
    {
        return ListEntry::make(bundleId, name, 1000, leftover);
    }
    /// Adds entries to the applications list (or the remains list).
    void add(const QList<AppsContainerPtr> &items, bool toRemains = false)
    {
        // `toRemains` alone chooses the list; the entry's leftover flag is not looked at. A
        // remaining file therefore needs both, as in add({entry(name, 10, true)}, true).
        for (const AppsContainerPtr &item : items)
            (toRemains ? remains() : apps())->addAppItem(item);
    }
    /// A group of the members, named `name`.
    AppsGroupItemPtr group(const QString &name, const QList<AppsContainerPtr> &members)
    {
        // The group's path is made up from its name: "Suite" becomes "/Applications/Suite".
        const AppsGroupInfoPtr info = AppsGroupInfo::make(QStringLiteral("/Applications/") + name, name);
        const AppsGroupItemPtr made = AppsGroupItem::make(info, manager);
        made->displayInfo()->setIsLeftover(false);
        made->displayInfo()->setDisplayName(name);
        for (const AppsContainerPtr &member : members) {
            // Members are forced to count as applications, even if they were made as leftovers. A
            // member that is not a BaseAppItem keeps its flag but still joins the group.
            if (auto *base = dynamic_cast<BaseAppItem *>(member.get()))
                base->displayInfo()->setIsLeftover(false);
            made->add(member);
        }
        // Applied after the loop, so that the complete membership is covered.
        made->applyFilter(std::nullopt);
        return made;
    }

    std::shared_ptr<AppsListManager> manager;
};

/// The names of entries.
inline QStringList namesOf(const QList<AppsContainerPtr> &items)
{
    QStringList names;
    // A null item becomes "-" instead of being skipped, so positions in the result match those in
    // the input.
    for (const AppsContainerPtr &item : items)
        names.append(item ? item->displayName() : QStringLiteral("-"));
    return names;
}

} // namespace purgo::test
