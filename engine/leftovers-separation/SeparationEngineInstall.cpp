/*
 * Connects the applications list manager's environment to the shared separation engine by filling
 * its hooks with closures. A scan hook wraps the manager behind its delegate in a model, gives
 * that to the engine with the queue and the skip list, and only then starts the search. It also
 * records the manager in a run record shared by the closures, because the later report and
 * validation hooks receive no delegate. The model and the record hold the manager weakly, so a
 * later step must expect to find none.
 */
#include "engine/leftovers-separation/SeparationEngineInstall.h"

#include "engine/apps-list/AppsSearch.h"
#include "engine/apps-model/BaseAppItem.h"
#include "engine/leftovers-engine/AppsGroupInfo.h"
#include "engine/leftovers-separation/DependenciesTreeSeparator.h"
#include "engine/leftovers-separation/DuplicateRemainsFilter.h"
#include "engine/leftovers-separation/LeftOversValidator.h"
#include "engine/leftovers-separation/SupportReport.h"

#include <mutex>

namespace purgo {

namespace {

/// The applications model of one list manager, as the engine's group creation asks it.
class ManagerSeparationModel final : public SeparationAppsModel
{
public:
    explicit ManagerSeparationModel(std::weak_ptr<AppsListManager> manager) : m_manager(std::move(manager)) {}

    void finishConfigurationOfAllItems() override
    {
        // The strong pointer keeps the manager in place until both passes end.
        const auto manager = m_manager.lock();
        if (!manager)
            return;
        const auto finish = [](const AppsContainerPtr &item) {
            if (item)
                item->onConfigurationFinished();
        };
        manager->getLeftovers()->iterateAllItemsWithAction(finish);
        manager->getList()->iterateAllItemsWithAction(finish);
    }

    AppsContainerPtr addGroupWithInfo(const std::shared_ptr<AppsGroupInfo> &info) override
    {
        const auto manager = m_manager.lock();
        // The condition groups as (manager && info), so a null information gives null without
        // reaching the list.
        return manager && info ? manager->getList()->addGroupWithInfo(info) : nullptr;
    }

    AppsContainerPtr appByIdentifier(const DomainIdentifierPtr &identifier) const override
    {
        const auto manager = m_manager.lock();
        return manager ? manager->appByIdentifier(identifier) : nullptr;
    }

    bool isInApplicationsList(const AppsContainerPtr &item) const override
    {
        const auto manager = m_manager.lock();
        // Compares list identity: an entry of the leftovers list gives false, as do a null entry
        // and a manager that is gone.
        return manager && item && item->getList() == manager->getList();
    }

    bool hasAppInfoDependency(const AppsContainerPtr &item) const override
    {
        // Needs no manager, as the entry itself is asked. A null entry, or one that is not a
        // BaseAppItem, counts as having no dependency.
        const auto base = std::dynamic_pointer_cast<BaseAppItem>(item);
        return base && base->hasAppInfoDependency();
    }

    void forceRemoveFromModelAppItem(const AppsContainerPtr &item) override
    {
        if (const auto manager = m_manager.lock())
            manager->forceRemoveFromModelAppItem(item);
    }

    void removeFromModelAppItem(const AppsContainerPtr &item) override
    {
        if (const auto manager = m_manager.lock())
            manager->removeFromModelAppItem(item);
    }

    void removeDuplicateRemains() override
    {
        if (const auto manager = m_manager.lock())
            DuplicateRemainsFilter::removeDuplicates(manager->getLeftovers());
    }

private:
    std::weak_ptr<AppsListManager> m_manager;
};

/// The manager of the scan that runs (or ran last), for the steps that receive no delegate.
struct InstalledRun
{
    // Held only while the fields are read or replaced, and released before the engine or the
    // manager is called.
    std::mutex lock;
    std::weak_ptr<AppsListManager> manager;
    std::shared_ptr<ManagerSeparationModel> model;
};

// Only an AppsSearch delegate leads to a manager. Another kind, or null, gives null, and the model
// built on it then finds no manager.
std::shared_ptr<AppsListManager> managerOfDelegate(const std::shared_ptr<DependenciesTreeSeparatorDelegate> &delegate)
{
    const auto search = std::dynamic_pointer_cast<AppsSearch>(delegate);
    return search ? search->manager() : nullptr;
}

/// Points the engine at the delegate's manager and remembers it for the validation step.
void attachModel(InstalledRun &run, DependenciesTreeSeparator &engine,
                 const std::shared_ptr<DependenciesTreeSeparatorDelegate> &delegate)
{
    const auto manager = managerOfDelegate(delegate);
    auto model = std::make_shared<ManagerSeparationModel>(manager);
    {
        // Replaces the earlier record even when this delegate has no manager, so validation cannot
        // reach the manager of a previous scan.
        const std::lock_guard lock(run.lock);
        run.manager = manager;
        run.model = model;
    }
    engine.setAppsModel(model);
}

} // namespace

void installSeparationEngine(AppsListManager::Environment &environment)
{
    // Captured by value in the hooks that need it, so the record outlives this function.
    auto run = std::make_shared<InstalledRun>();

    environment.startSeparation = [run](const QStringList &skipUniqueIdentifiers,
                                        const std::shared_ptr<DependenciesTreeSeparatorDelegate> &delegate,
                                        const platform::DispatchQueue &queue) {
        // A full scan begins with RecreateInstance, the partial one below with GetInstance. The
        // queue, model and skip list must be set before the last call, which starts the search.
        const auto engine = DependenciesTreeSeparator::RecreateInstance();
        engine->setWorkingQueue(queue);
        attachModel(*run, *engine, delegate);
        engine->prepareForScan();
        engine->changeSkipUniqueIdentifiers(skipUniqueIdentifiers);
        engine->tryToFindDependenciesUsingDelegate(delegate);
    };

    environment.startPartialSeparation = [run](const QStringList &appPaths,
                                               const std::shared_ptr<DependenciesTreeSeparatorDelegate> &delegate,
                                               const platform::DispatchQueue &queue) {
        const auto engine = DependenciesTreeSeparator::GetInstance();
        engine->setWorkingQueue(queue);
        attachModel(*run, *engine, delegate);
        engine->prepareForScan();
        const auto manager = managerOfDelegate(delegate);
        // This hook receives no skip list, so the manager's own environment is asked for it;
        // without a manager the list is empty.
        engine->changeSkipUniqueIdentifiers(manager ? manager->environment().skipUniqueIdentifiers() : QStringList());
        engine->addUserSelectedApps(appPaths, delegate);
    };

    environment.markSeparatorAsCannotBeUsed = [] {
        if (const auto engine = DependenciesTreeSeparator::currentInstance())
            engine->markAsCannotBeUsed();
    };

    environment.saveSeparatorReport = [run](const QString &path) {
        // The report reads the shared engine's last separation by default.
        SupportReport::Environment report;
        std::shared_ptr<AppsListManager> manager;
        {
            const std::lock_guard lock(run->lock);
            manager = run->manager.lock();
        }
        if (manager) {
            // These closures own the manager, so it stays until the report is written. When it is
            // already gone, both members stay empty and SupportReport falls back to the lists of
            // the shared manager.
            report.applications = [manager] { return manager->getList(); };
            report.leftovers = [manager] { return manager->getLeftovers(); };
        }
        SupportReport(report).saveUnarchivedReportToPath(path);
    };

    environment.validateLeftovers = [run] {
        std::shared_ptr<AppsListManager> manager;
        {
            const std::lock_guard lock(run->lock);
            manager = run->manager.lock();
        }
        // Either no scan has run yet or its manager is gone, so there is no list to validate.
        if (!manager)
            return;
        LeftOversValidator::validateContent(manager->getLeftovers());
        LeftOversValidator::validateNames(manager->getLeftovers());
    };
}

} // namespace purgo
