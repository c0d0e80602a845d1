#include "extensions/model/ExtModelServices.h"

#include "extensions/model/ExtGroup.h"
#include "extensions/model/ExtItem.h"
#include "extensions/model/UserExtSkipList.h"
#include "kb/core/ExtensionsSkipList.h"
#include "kb/core/KnowledgeBase.h"
#include "kb/domains/SkipListManager.h"
#include "leftovers/engine/DependencyModelServices.h"
#include "platform/NotificationCenter.h"
#include "utilities/DelayedTask.h"

#include <mutex>

namespace purgo::extensions {

namespace {

struct Hooks
{
    std::mutex mutex;
    std::shared_ptr<ExtUserSkipListAccess> userSkipList;
    ExtModelServices::KnowledgeBaseSkipTest knowledgeBaseTest;
    ExtModelServices::SkipTreeSource skipTreeSource;
    std::shared_ptr<DelayedTask> groupNotice;
    std::function<bool()> folderAccess;
};

Hooks &hooks()
{
    static Hooks instance;
    return instance;
}

} // namespace

std::shared_ptr<ExtUserSkipListAccess> ExtModelServices::userSkipList()
{
    Hooks &h = hooks();
    std::lock_guard guard(h.mutex);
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
    if (test)
        return test(item);
    const auto base = KnowledgeBase::sharedInstance();
    const auto list = base ? base->extensionsSkipList() : nullptr;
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
    return !test || test();
}

void ExtModelServices::setUserFolderAccessTest(std::function<bool()> test)
{
    Hooks &h = hooks();
    std::lock_guard guard(h.mutex);
    h.folderAccess = std::move(test);
}

void ExtModelServices::postItemSelectionChanged()
{
    DependencyModelServices::postItemSelectionChanged();
}

void ExtModelServices::requestGroupDidChangeNotice()
{
    std::shared_ptr<DelayedTask> task;
    {
        Hooks &h = hooks();
        std::lock_guard guard(h.mutex);
        if (!h.groupNotice)
            h.groupNotice = DelayedTask::make(0.1, [] {
                platform::NotificationCenter::defaultCenter().post(GenericExtGroup::groupDidChangedNotificationName);
            });
        task = h.groupNotice;
    }
    task->doTask();
}

void ExtModelServices::resetForTesting()
{
    Hooks &h = hooks();
    std::lock_guard guard(h.mutex);
    h.userSkipList.reset();
    h.knowledgeBaseTest = nullptr;
    h.skipTreeSource = nullptr;
    h.folderAccess = nullptr;
}

} // namespace purgo::extensions
