/*
 * Holds a process-wide set of replaceable callbacks and routes requests to the installed one, or
 * to a default when there is none. Setters and callers meet in one shared struct guarded by one
 * mutex: a setter stores a function there, and a request first takes a shared pointer to it, then
 * runs it with the lock released. Installation can therefore come before or after other code
 * starts asking, and a request made too early simply gets the default.
 */
#include "engine/leftovers-engine/DependencyModelServices.h"

#include "foundation/utilities/AppNotification.h"

#include "engine/kb/core/KnowledgeBase.h"
#include "platform/NotificationCenter.h"

#include <mutex>

namespace purgo {

namespace {

// A null pointer in a slot means nothing is installed, so the default applies. Functions are held
// by shared pointer so that a reader can keep one alive after it has been replaced.
struct InstalledModelServices
{
    std::mutex lock;
    std::shared_ptr<const DependencyModelServices::Test> scanning;
    std::shared_ptr<const DependencyModelServices::Action> sizeCalculation;
    std::shared_ptr<const DependencyModelServices::Action> selectionPoster;
    std::shared_ptr<const DependencyModelServices::PathTest> dock;
    std::shared_ptr<const DependencyModelServices::FlagAction> startupPrograms;
    std::shared_ptr<const DependencyModelServices::LoginItemTest> loginItems;
    std::shared_ptr<const DependencyModelServices::SkipListProvider> skipList;
};

// The function-local static is built on first use, in a thread-safe way, so a call during static
// initialisation of another source file finds it ready.
InstalledModelServices &installedModelServices()
{
    static InstalledModelServices services;
    return services;
}

// The returned pointer shares ownership, so a function swapped out by another thread stays alive
// until the running call ends. Calling it after the guard is gone lets the function itself use
// these services without locking the same non-recursive mutex twice.
template<typename F>
std::shared_ptr<const F> currentService(std::shared_ptr<const F> InstalledModelServices::*member)
{
    InstalledModelServices &s = installedModelServices();
    std::lock_guard guard(s.lock);
    return s.*member;
}

// An empty `std::function` is stored as null rather than wrapped, since readers test just the
// pointer and calling an empty function would throw `std::bad_function_call`.
template<typename F>
void installService(std::shared_ptr<const F> InstalledModelServices::*member, F fn)
{
    InstalledModelServices &s = installedModelServices();
    std::lock_guard guard(s.lock);
    s.*member = fn ? std::make_shared<const F>(std::move(fn)) : nullptr;
}

} // namespace

bool DependencyModelServices::isAppsListScanning()
{
    const auto test = currentService(&InstalledModelServices::scanning);
    return test && (*test)();
}

void DependencyModelServices::setAppsListScanningTest(Test test)
{
    installService(&InstalledModelServices::scanning, std::move(test));
}

bool DependencyModelServices::hasAppsListScanningTest()
{
    return currentService(&InstalledModelServices::scanning) != nullptr;
}

void DependencyModelServices::startSizeCalculation()
{
    if (const auto starter = currentService(&InstalledModelServices::sizeCalculation))
        (*starter)();
}

void DependencyModelServices::setSizeCalculationStarter(Action starter)
{
    installService(&InstalledModelServices::sizeCalculation, std::move(starter));
}

bool DependencyModelServices::hasSizeCalculationStarter()
{
    return currentService(&InstalledModelServices::sizeCalculation) != nullptr;
}

void DependencyModelServices::postItemSelectionChanged()
{
    // An installed poster replaces the default notification; the early return keeps the change
    // from being announced twice.
    if (const auto poster = currentService(&InstalledModelServices::selectionPoster)) {
        (*poster)();
        return;
    }
    platform::NotificationCenter::defaultCenter().post(AppNotification::ItemSelectionChangedNotificationName());
}

void DependencyModelServices::setItemSelectionChangedPoster(Action poster)
{
    installService(&InstalledModelServices::selectionPoster, std::move(poster));
}

bool DependencyModelServices::hasItemSelectionChangedPoster()
{
    return currentService(&InstalledModelServices::selectionPoster) != nullptr;
}

bool DependencyModelServices::isHasInDockApplicationWithPath(const QString &path)
{
    const auto test = currentService(&InstalledModelServices::dock);
    return test && (*test)(path);
}

void DependencyModelServices::setDockTest(PathTest test)
{
    installService(&InstalledModelServices::dock, std::move(test));
}

bool DependencyModelServices::hasDockTest()
{
    return currentService(&InstalledModelServices::dock) != nullptr;
}

void DependencyModelServices::setStartupProgramsWasChanged(bool changed)
{
    if (const auto handler = currentService(&InstalledModelServices::startupPrograms))
        (*handler)(changed);
}

void DependencyModelServices::setStartupProgramsChangeHandler(FlagAction handler)
{
    installService(&InstalledModelServices::startupPrograms, std::move(handler));
}

bool DependencyModelServices::hasStartupProgramsChangeHandler()
{
    return currentService(&InstalledModelServices::startupPrograms) != nullptr;
}

bool DependencyModelServices::sessionLoginItemsHaveRecord(const std::shared_ptr<const SessionLoginItemRecord> &record)
{
    const auto test = currentService(&InstalledModelServices::loginItems);
    return test && (*test)(record);
}

void DependencyModelServices::setSessionLoginItemsTest(LoginItemTest test)
{
    installService(&InstalledModelServices::loginItems, std::move(test));
}

bool DependencyModelServices::hasSessionLoginItemsTest()
{
    return currentService(&InstalledModelServices::loginItems) != nullptr;
}

std::shared_ptr<const SystemSkipList> DependencyModelServices::systemSkipList()
{
    // A provider's answer is final even when it is null: the shared knowledge base is asked just
    // when no provider is installed.
    if (const auto provider = currentService(&InstalledModelServices::skipList))
        return (*provider)();
    return KnowledgeBase::sharedInstance()->systemSkipList();
}

void DependencyModelServices::setSystemSkipListProvider(SkipListProvider provider)
{
    installService(&InstalledModelServices::skipList, std::move(provider));
}

} // namespace purgo
