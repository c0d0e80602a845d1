/*
 * Routes the extension model's outside needs (skip lists, size measurement, dependency files,
 * browser scanning, change notices) through replaceable hooks kept in one process-wide record. A
 * setter stores a hook under the record's mutex. The matching query copies it out under the same
 * mutex, releases the lock and then calls the copy, or takes a built-in fallback when none is
 * installed. Hooks may be installed or cleared at run time, and a call already under way finishes
 * with the copy it took.
 */
#include "engine/extensions/model/ExtModelServices.h"

#include "engine/extensions/model/ExtDependencySource.h"
#include "engine/extensions/model/ExtGroup.h"
#include "engine/extensions/model/ExtItem.h"
#include "engine/extensions/model/UserExtSkipList.h"
#include "engine/kb/core/ExtensionsSkipList.h"
#include "engine/kb/core/KnowledgeBase.h"
#include "engine/kb/domains/SkipListManager.h"
#include "engine/leftovers-engine/DependencyModelServices.h"
#include "engine/files/SimpleSizeCalculation.h"
#include "platform/NotificationCenter.h"
#include "foundation/utilities/DelayedTask.h"

#include <atomic>
#include <mutex>

namespace purgo::extensions {

namespace {

// An empty function here means "use the fallback", so clearing a hook restores the default
// behaviour. Every field is read and written with `mutex` held.
struct Hooks
{
    std::mutex mutex;
    std::shared_ptr<ExtUserSkipListAccess> userSkipList;
    ExtModelServices::KnowledgeBaseSkipTest knowledgeBaseTest;
    ExtModelServices::SkipTreeSource skipTreeSource;
    std::shared_ptr<DelayedTask> groupNotice;
    std::function<bool()> folderAccess;
    std::function<qint64()> countOfExtensions;
    ExtModelServices::BrowserScannerFactory browserScanners;
    ExtModelServices::SizeCalculator sizeCalculator;
    ExtModelServices::DependencySource dependencySource;
};

/// The browser group's scanner until the manager installs the real one: nothing to find.
Hooks &hooks()
{
    // A function-local static is built on first use, with thread-safe initialisation, so static
    // initialisers elsewhere can call the services too.
    static Hooks instance;
    return instance;
}

class EmptyScanner final : public ExtScanner
{
public:
    void startScanWithDelegate(const std::shared_ptr<GenericExtGroup> &, Completion completion) override
    {
        // Completes before `startScanWithDelegate` returns, so a caller waiting for the completion
        // is not left waiting; it must be ready for it before starting the scan.
        if (completion)
            completion();
    }
};

// Returns a copy so that the hook runs unlocked. `std::mutex` is not recursive: a hook that used
// another service while the lock was held would deadlock.
template<typename T>
T copyHook(T Hooks::*member)
{
    Hooks &h = hooks();
    std::lock_guard guard(h.mutex);
    return h.*member;
}

template<typename T>
void setHook(T Hooks::*member, T value)
{
    Hooks &h = hooks();
    std::lock_guard guard(h.mutex);
    h.*member = std::move(value);
}

} // namespace

std::shared_ptr<ExtUserSkipListAccess> ExtModelServices::userSkipList()
{
    Hooks &h = hooks();
    std::lock_guard guard(h.mutex);
    // Creation happens under the lock, so concurrent first callers get the same list. After
    // `setUserSkipList(nullptr)` the next call builds a new default.
    if (!h.userSkipList)
        h.userSkipList = std::make_shared<UserExtSkipList>();
    return h.userSkipList;
}

void ExtModelServices::setUserSkipList(std::shared_ptr<ExtUserSkipListAccess> list)
{
    Hooks &h = hooks();
    std::lock_guard guard(h.mutex);
    h.userSkipList = std::move(list);
}

bool ExtModelServices::knowledgeBaseSkips(const KBExtensionsSkipListItemParameters &item)
{
    KnowledgeBaseSkipTest test;
    {
        Hooks &h = hooks();
        std::lock_guard guard(h.mutex);
        test = h.knowledgeBaseTest;
    }
    // An installed test decides alone; the knowledge base is not asked even when the test answers
    // false.
    if (test)
        return test(item);
    const auto base = KnowledgeBase::sharedInstance();
    const auto list = base ? base->extensionsSkipList() : nullptr;
    // Without a knowledge base or its list nothing is skipped.
    return list && list->contains(item);
}

void ExtModelServices::setKnowledgeBaseSkipTest(KnowledgeBaseSkipTest test)
{
    Hooks &h = hooks();
    std::lock_guard guard(h.mutex);
    h.knowledgeBaseTest = std::move(test);
}

std::shared_ptr<const BundleFilePathPrefixTree> ExtModelServices::buildSkipTree()
{
    SkipTreeSource source;
    {
        Hooks &h = hooks();
        std::lock_guard guard(h.mutex);
        source = h.skipTreeSource;
    }
    if (source)
        return source();
    const auto manager = SkipListManager::shared();
    // The result may be null when there is no manager, which differs from a tree without entries.
    return manager ? manager->buildSkipTree() : nullptr;
}

void ExtModelServices::setSkipTreeSource(SkipTreeSource source)
{
    Hooks &h = hooks();
    std::lock_guard guard(h.mutex);
    h.skipTreeSource = std::move(source);
}

bool ExtModelServices::isUserFolderAccessible()
{
    std::function<bool()> test;
    {
        Hooks &h = hooks();
        std::lock_guard guard(h.mutex);
        test = h.folderAccess;
    }
    // With no test installed the folder counts as accessible; `hasUserFolderAccessTest` tells that
    // default from a real yes.
    return !test || test();
}

void ExtModelServices::setUserFolderAccessTest(std::function<bool()> test)
{
    Hooks &h = hooks();
    std::lock_guard guard(h.mutex);
    h.folderAccess = std::move(test);
}

bool ExtModelServices::hasUserFolderAccessTest()
{
    Hooks &h = hooks();
    std::lock_guard guard(h.mutex);
    return bool(h.folderAccess);
}

std::optional<qint64> ExtModelServices::countOfExtensions()
{
    const auto source = copyHook(&Hooks::countOfExtensions);
    // No source gives `nullopt`, while a source that counts nothing gives 0.
    return source ? std::optional<qint64>(source()) : std::nullopt;
}

void ExtModelServices::setCountOfExtensionsSource(std::function<qint64()> source)
{
    setHook(&Hooks::countOfExtensions, std::move(source));
}

std::shared_ptr<ExtScanner> ExtModelServices::buildBrowserScanner(const std::shared_ptr<BrowserPluginsExtGroup> &group)
{
    const auto factory = copyHook(&Hooks::browserScanners);
    // A factory may return null for a group; the empty scanner then steps in, so callers get a
    // non-null scanner either way.
    if (factory)
        if (auto scanner = factory(group))
            return scanner;
    return std::make_shared<EmptyScanner>();
}

void ExtModelServices::setBrowserScannerFactory(BrowserScannerFactory factory)
{
    setHook(&Hooks::browserScanners, std::move(factory));
}

bool ExtModelServices::hasBrowserScannerFactory()
{
    return bool(copyHook(&Hooks::browserScanners));
}

void ExtModelServices::calculateSize(const std::shared_ptr<SimpleSizeCalculationTask> &task)
{
    const auto calculator = copyHook(&Hooks::sizeCalculator);
    if (calculator)
        calculator(task);
    else
        SimpleSizeCalculation::GetInstance()->addTask(task);
}

void ExtModelServices::setSizeCalculator(SizeCalculator calculator)
{
    setHook(&Hooks::sizeCalculator, std::move(calculator));
}

std::optional<std::vector<DepFileItemPtr>> ExtModelServices::dependencyFiles(const GenericExtItem &item)
{
    const auto source = copyHook(&Hooks::dependencySource);
    // An installed source's `nullopt` is passed on without trying the separation engine. Keep it
    // distinct from an empty vector, which means that no files belong to the item.
    return source ? source(item) : separatedDependencyFiles(item);
}

void ExtModelServices::setDependencySource(DependencySource source)
{
    setHook(&Hooks::dependencySource, std::move(source));
}

void ExtModelServices::postItemSelectionChanged()
{
    DependencyModelServices::postItemSelectionChanged();
}

void ExtModelServices::requestGroupDidChangeNotice()
{
    // The first request of a burst starts the 0.1 s delay; the later ones would only move the
    // post to the same deadline, so they return at once (a scan asks once per item).
    static std::atomic<bool> pending{false};
    // `exchange` lets exactly one of several simultaneous callers through. For example, requests
    // at 0, 0.03 and 0.09 s share one post, due at about 0.1 s.
    if (pending.exchange(true))
        return;
    std::shared_ptr<DelayedTask> task;
    {
        Hooks &h = hooks();
        std::lock_guard guard(h.mutex);
        if (!h.groupNotice)
            h.groupNotice = DelayedTask::make(0.1, [] {
                // Cleared before posting, so a request made by an observer during the post starts
                // a new delay instead of being dropped.
                pending = false;
                platform::NotificationCenter::defaultCenter().post(GenericExtGroup::groupDidChangedNotificationName);
            });
        task = h.groupNotice;
    }
    // Runs on the local copy after the mutex is released, keeping the task's work outside the
    // lock.
    task->doTask();
}

// Leaves `groupNotice` and the pending flag alone, so a notice already requested can still be
// posted after the reset. The two belong together: a flag left set without a task to clear it
// would swallow later requests.
void ExtModelServices::resetForTesting()
{
    Hooks &h = hooks();
    std::lock_guard guard(h.mutex);
    h.userSkipList.reset();
    h.knowledgeBaseTest = nullptr;
    h.skipTreeSource = nullptr;
    h.folderAccess = nullptr;
    h.countOfExtensions = nullptr;
    h.browserScanners = nullptr;
    h.sizeCalculator = nullptr;
    h.dependencySource = nullptr;
}

} // namespace purgo::extensions
