/*
 * Builds and maintains one list entry that stands for a group of applications and answers for them
 * with combined files, permissions, notarization state and dates. Creation turns the separated
 * bundles into child entries; later changes go through add and remove, which call the listeners
 * around each change. Three lists must be kept apart: m_children is the real membership,
 * m_filteredChildren holds the rows shown, and m_savedChildren remembers the members from
 * creation, so that the group can be put together again after it moves to another list. The
 * manager is held weakly, so each use has to lock it and cope with its absence. Developer names
 * are gathered on a background queue that asks the members on the main thread, one by one.
 */
#include "engine/apps-list/AppsGroupItem.h"

#include "engine/apps-model/BaseAppDisplayInfo.h"
#include "engine/apps/NotarizationState.h"
#include "engine/apps-list/AppsList.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/apps-list/AppsListSorter.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/files/BundleDepFileItem.h"
#include "engine/permissions-privacy/AppPermissionsInfo.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/SystemRoot.h"
#include "foundation/utilities/FileManagerUtils.h"
#include "foundation/utilities/SystemUtilities.h"
#include "foundation/utilities/WorkspaceIcons.h"

#include <QtCore/QDirIterator>
#include <QtCore/QHash>
#include <QtCore/QSet>

#include <atomic>
#include <mutex>
#include <unordered_set>
#include <vector>

namespace purgo {

namespace {

// The limit for one member, not for the whole request: three silent members can delay the answer
// by 90 seconds. It is shared by all groups and read once per request, so a change does not affect
// a request already running.
std::atomic<std::int64_t> g_developerNameWaitMs{30'000};

/// The answers of the members to one developer-name collection. Each member gets a round of
/// its own; an answer that comes after its round was given up is ignored.
struct GroupDeveloperNames
{
    // Guards the fields below, which the background loop and the members' callbacks both use.
    std::mutex lock;
    QSet<QString> names;
    // The index of the member being asked. -1 matches no member, so it stands for "no round open"
    // before the first and after the last.
    int round = -1;
    bool answered = false;
};

/// The earliest of the members' dates, and none as soon as one member has none (an equal date
/// keeps the earlier member).
std::optional<QDateTime> groupEarliestDate(const QList<AppsContainerPtr> &children,
                                           const std::function<std::optional<QDateTime>(const AppsContainerPtr &)> &dateOf)
{
    if (children.isEmpty())
        return std::nullopt;
    AppsContainerPtr best = children.constFirst();
    for (qsizetype i = 1; i < children.size(); ++i) {
        const std::optional<QDateTime> bestDate = dateOf(best);
        if (!bestDate)
            continue;
        const std::optional<QDateTime> date = dateOf(children[i]);
        // With day 5, day 3, none and day 1, `best` moves to the second member and then to the
        // third. There it stays, because the test above skips the rest once `best` has no date,
        // and the result is none.
        if (!date || *bestDate > *date)
            best = children[i];
    }
    return dateOf(best);
}

} // namespace

AppsGroupItem::AppsGroupItem(Private p, DomainGroupIdentifierPtr identifier, AppsGroupInfoPtr info, std::weak_ptr<AppsListManager> manager)
    : BaseAppItem(p, std::move(identifier))
    , m_creationInfo(std::move(info))
    , m_manager(std::move(manager))
{
}

AppsGroupItemPtr AppsGroupItem::make(const AppsGroupInfoPtr &info)
{
    return make(info, AppsListManager::sharedManager());
}

AppsGroupItemPtr AppsGroupItem::make(const AppsGroupInfoPtr &info, const std::shared_ptr<AppsListManager> &manager)
{
    if (!info)
        return nullptr;
    const DomainGroupIdentifierPtr identifier = DomainGroupIdentifier::make(info->uniqueIdentifier());
    const AppsGroupItemPtr group = create<AppsGroupItem>(identifier, info, std::weak_ptr<AppsListManager>(manager));
    // Must follow the construction: self() relies on shared_from_this, which works only once a
    // shared_ptr owns the object.
    group->createFromInfo();
    return group;
}

std::chrono::milliseconds AppsGroupItem::developerNameWait()
{
    return std::chrono::milliseconds(g_developerNameWaitMs.load());
}

void AppsGroupItem::setDeveloperNameWait(std::chrono::milliseconds wait)
{
    g_developerNameWaitMs.store(wait.count());
}

AppsContainerPtr AppsGroupItem::self() const
{
    // In a const method shared_from_this yields a pointer to const, while listeners, children and
    // the manager are given a mutable entry.
    return std::const_pointer_cast<BaseAppItem>(shared_from_this());
}

void AppsGroupItem::createFromInfo()
{
    const std::shared_ptr<AppsListManager> manager = m_manager.lock();
    // The cast is unchecked and relies on make(), which creates the group with a
    // DomainGroupIdentifier.
    const DomainGroupIdentifierPtr groupIdentifier = std::static_pointer_cast<const DomainGroupIdentifier>(domainIdentifier());

    // The members: the separated bundles by the unique identifier of their domain.
    QHash<QString, std::vector<SeparatedBundleItemPtr>> bundlesByMember;
    // A QHash has no dependable order, so the keys are also listed by first appearance. Bundles of
    // b, a and b give the members b and a, with two bundles for b.
    QStringList memberOrder;
    for (const SeparatedBundleItemPtr &bundle : m_creationInfo->separatedBundles()) {
        if (!bundle || !bundle->domainIdentifier())
            continue;
        const QString key = bundle->domainIdentifier()->uniqueIdentifier();
        if (!bundlesByMember.contains(key))
            memberOrder.append(key);
        bundlesByMember[key].push_back(bundle);
    }

    QList<AppsContainerPtr> newChildren;
    // Without a manager there is no list, every key below is passed over, and the group starts
    // with no members.
    const std::shared_ptr<AppsList> list = manager ? manager->getList() : nullptr;
    for (const QString &key : memberOrder) {
        const DomainIdentifierPtr memberIdentifier = DomainIdentifierBuilder::shared()->restoreDomainIdentifierByUniqueIdentifier(key);
        if (!memberIdentifier || !list)
            continue;
        // The entry the manager already has for the application. The group does not take it as its
        // own child but asks the list for an entry whose identifier joins the member's with the
        // group's.
        const AppsContainerPtr member = manager->appByIdentifier(memberIdentifier);
        if (!member)
            continue;
        const AppsContainerPtr child = list->addAppWithIdentifier(DomainChildIdentifier::make(memberIdentifier, groupIdentifier));
        if (!child)
            continue;
        const auto memberContainer = member->dependenciesContainer();
        const auto childContainer = child->dependenciesContainer();
        if (memberContainer && childContainer)
            memberContainer->addAllItemsTo(childContainer, false);
        // Independent of the member's container, so the child receives its separated bundles even
        // when the member has no items to pass on.
        if (childContainer) {
            for (const SeparatedBundleItemPtr &bundle : bundlesByMember.value(key))
                childContainer->addFileItem(bundle->bundle());
        }
        newChildren.append(child);
    }

    displayInfo()->setDisplayName(m_creationInfo->name());
    // m_commonPath stays empty if there is no path or nothing exists there. The icon, the URL and
    // the search for the main bundle all depend on it.
    if (const std::optional<QString> path = m_creationInfo->groupPath()) {
        // A broken symbolic link still names the group's folder.
        if (FileManagerUtils::fileExistsWithoutTraversingSymbolicLinkAtPath(*path))
            m_commonPath = path;
    }
    setIsExpanded(true);
    // Both lists are set here because add() fills only m_children.
    m_filteredChildren = newChildren;
    m_savedChildren = newChildren;
    for (const AppsContainerPtr &child : newChildren)
        add(child);
    // preferredList gives the earliest of the manager's lists that holds a member, so the group is
    // a leftover only if no member sits in a list before the leftovers.
    const std::shared_ptr<AppsList> preferred = preferredList(newChildren);
    displayInfo()->setIsLeftover(preferred && manager && preferred == manager->getLeftovers());

    // The group's own files: folder entries that none of the group's members already own.
    const AppsContainerPtr me = self();
    const auto container = dependenciesContainer();
    for (const AppDependencyItemPtr &item : m_creationInfo->filesFromFolderCombining()) {
        std::unordered_set<AppsContainerPtr> owners;
        item->addAppItemsToSet(owners);
        // The test asks whether the group itself is already an owner, so it has to come after the
        // add() calls, which pass the members' items on to the group's container.
        if (!owners.contains(me) && container)
            container->addAppDependencyItem(item);
    }
}

// ---------------------------------------------------------------------------------------------
// Members

void AppsGroupItem::applyFilter(const std::optional<QString> &text)
{
    // A match on the group's own name shows all members. In a group "Sample Suite" with "Sample
    // Editor" and "Viewer", the text "suite" shows both, "view" only "Viewer" and "xyz" none.
    // m_children is left as it is, so a later call can show more again.
    if (!text || text->isEmpty() || displayName().contains(*text, Qt::CaseInsensitive)) {
        m_filteredChildren = m_children;
        return;
    }
    m_filteredChildren.clear();
    for (const AppsContainerPtr &child : m_children) {
        if (child->displayName().contains(*text, Qt::CaseInsensitive))
            m_filteredChildren.append(child);
    }
}

void AppsGroupItem::add(const AppsContainerPtr &child)
{
    if (!child)
        return;
    const QString &key = child->domainIdentifier()->uniqueIdentifier();
    // A member whose identifier is already present is ignored before any listener is called.
    // restoreSavedChildrenInCurrentList relies on this, since it may offer members that never
    // left.
    for (const AppsContainerPtr &existing : m_children) {
        if (existing->domainIdentifier()->uniqueIdentifier() == key)
            return;
    }
    const AppsContainerPtr me = self();
    // The two "will" calls come before the first change and the two "did" calls after the last,
    // with the change of parent nested inside the change of the group. Listeners thus see the old
    // state first and the finished state at the end, and remove() keeps the same order.
    listeners().notify([&](const std::shared_ptr<AppItemDataListener> &listener) { listener->onAppItemWillChange(me); });
    listeners().notify([&](const std::shared_ptr<AppItemDataListener> &listener) { listener->onAppItemWillChangeParent(child, me); });
    child->setParent(me);
    m_children.append(child);
    updateGroupInfoFromChildren();
    const auto from = child->dependenciesContainer();
    const auto to = dependenciesContainer();
    if (from && to)
        from->addAllItemsTo(to, true);
    listeners().notify([&](const std::shared_ptr<AppItemDataListener> &listener) { listener->onAppItemDidChangeParent(child, me); });
    listeners().notify([&](const std::shared_ptr<AppItemDataListener> &listener) { listener->onAppItemDidChange(me); });
}

void AppsGroupItem::remove(const AppsContainerPtr &child)
{
    // The child's parent decides, not a search in m_children: an entry of another group, or of
    // none, changes nothing here and triggers no listener.
    if (!child || child->parent().get() != static_cast<const AppsContainer *>(this))
        return;
    const AppsContainerPtr me = self();
    listeners().notify([&](const std::shared_ptr<AppItemDataListener> &listener) { listener->onAppItemWillChange(me); });
    listeners().notify([&](const std::shared_ptr<AppItemDataListener> &listener) { listener->onAppItemWillChangeParent(child, me); });
    const QString key = child->domainIdentifier()->uniqueIdentifier();
    m_children.removeIf([&](const AppsContainerPtr &existing) { return existing->domainIdentifier()->uniqueIdentifier() == key; });
    child->setParent(nullptr);
    const auto from = child->dependenciesContainer();
    const auto to = dependenciesContainer();
    if (from && to)
        to->removeAllItemsFrom(from);
    // Has to run after the child has left m_children, so that its permissions and an insecure
    // state no longer count for the group.
    updateGroupInfoFromChildren();
    listeners().notify([&](const std::shared_ptr<AppItemDataListener> &listener) { listener->onAppItemDidChangeParent(child, me); });
    listeners().notify([&](const std::shared_ptr<AppItemDataListener> &listener) { listener->onAppItemDidChange(me); });
}

AppsContainerPtr AppsGroupItem::getChildWithDomainIdentifier(const DomainIdentifierPtr &identifier) const
{
    if (!identifier)
        return nullptr;
    // Exact comparison of the member's own identifier: a substring test would answer with
    // another member whose identifier merely begins with the one asked for.
    for (const AppsContainerPtr &child : m_children) {
        const DomainIdentifierPtr &childIdentifier = child->domainIdentifier();
        if (childIdentifier->isSame(identifier))
            return child;
        // A member can be found in two ways: by its identifier within the group, tested above, or
        // by the independent identifier of the application behind it.
        if (const auto asChild = std::dynamic_pointer_cast<const DomainChildIdentifier>(childIdentifier)) {
            if (asChild->independentDomainIdentifier() && asChild->independentDomainIdentifier()->isSame(identifier))
                return child;
        }
    }
    return nullptr;
}

std::shared_ptr<AppsList> AppsGroupItem::preferredList(const QList<AppsContainerPtr> &members) const
{
    const std::shared_ptr<AppsListManager> manager = m_manager.lock();
    if (!manager || members.isEmpty())
        return nullptr;
    const QList<std::shared_ptr<AppsList>> lists = manager->getAllLists();
    // The size of the list stands for "none found". With the lists A, B, C and members in C, in B
    // and in an unknown list, `best` goes from 3 to 2 to 1 and stays there, since indexOf gives -1
    // for the last, so B is the answer.
    qsizetype best = lists.size();
    for (const AppsContainerPtr &member : members) {
        if (const std::shared_ptr<AppsList> list = member->getList()) {
            const qsizetype position = lists.indexOf(list);
            if (position >= 0 && position < best)
                best = position;
        }
    }
    return best < lists.size() ? lists[best] : nullptr;
}

void AppsGroupItem::moveToPreferedList()
{
    const std::shared_ptr<AppsListManager> manager = m_manager.lock();
    if (!manager)
        return;
    // The saved members decide and not the present ones, so members that have left the group in
    // the meantime still count.
    const std::shared_ptr<AppsList> preferred = preferredList(m_savedChildren);
    const std::shared_ptr<AppsList> current = getList();
    if (preferred == current)
        return;
    manager->moveAppItem(self(), preferred);
    displayInfo()->setIsLeftover(preferred && preferred == manager->getLeftovers());
    // Has to follow the move, because it takes back only members whose list is the group's present
    // one.
    restoreSavedChildrenInCurrentList();
}

void AppsGroupItem::restoreSavedChildrenInCurrentList()
{
    const std::shared_ptr<AppsList> current = getList();
    const DomainGroupIdentifierPtr groupIdentifier = std::static_pointer_cast<const DomainGroupIdentifier>(domainIdentifier());
    for (const AppsContainerPtr &child : m_savedChildren) {
        // Every saved member is given the group's identifier as its preferred one, also when its
        // list differs and it is not added now.
        child->setPreferedGroupIdentifier(groupIdentifier);
        if (child->getList() == current)
            add(child);
    }
}

void AppsGroupItem::updateGroupInfoFromChildren()
{
    // The permissions and the state are gathered from scratch and set at the end, so nothing of a
    // removed member lingers in them.
    auto permissions = std::make_shared<AppPermissionsItem>();
    NotarizationState state = NotarizationState::unknown;
    for (const AppsContainerPtr &child : m_children) {
        if (const std::shared_ptr<BaseAppDisplayInfo> info = child->displayInfo()) {
            // One insecure member marks the whole group insecure; without one the state stays
            // unknown.
            if (info->notarizationState() && info->notarizationState()->isInsecure())
                state = NotarizationState::insecure;
            // A missing name and an empty name differ here: only the empty one is carried over to
            // the group.
            if (info->developerName() && info->developerName()->isEmpty())
                displayInfo()->setDeveloperName(QString());
        }
        const std::shared_ptr<AppPermissionsItem> childPermissions = child->permissionsItem();
        const std::shared_ptr<AppPermissionsInfo> info = childPermissions ? childPermissions->permissions() : nullptr;
        if (!info)
            continue;
        const qint64 count = info->permissionsAmount();
        const std::shared_ptr<AppPermissionsInfo> held = permissions->permissions();
        // Permissions are not merged: the group takes those of the member with the largest amount.
        // With the amounts 2, 5 and 5 the second member wins, as a tie does not replace it, and an
        // amount of 0 is not taken at all.
        if ((!held && count > 0) || (held && held->permissionsAmount() < count))
            permissions->setPermissions(info);
    }
    displayInfo()->notarizationState()->state = state;
    setPermissionsItem(permissions);
}

void AppsGroupItem::addSkipPath(const QString &path)
{
    m_creationInfo->addSkipPath(path);
}

bool AppsGroupItem::isGroupContainsSkipOrSystemBundles() const
{
    return !m_creationInfo->skipBundles().isEmpty() || !m_creationInfo->systemBundles().isEmpty();
}

bool AppsGroupItem::canRemoveCombinedPath() const
{
    // The quick look at the two bundle lists comes first, because the second test may walk the
    // whole folder.
    return !isGroupContainsSkipOrSystemBundles() && !isGroupContainsMainBundle();
}

bool AppsGroupItem::isGroupContainsMainBundle() const
{
    // Worked out on the first call and then kept, since the search can be long. Later calls give
    // the kept answer even if the folder has changed on disk.
    if (!m_isGroupContainsMainBundleCachedValue)
        m_isGroupContainsMainBundleCachedValue = calculateIsGroupContainsMainBundle();
    return *m_isGroupContainsMainBundleCachedValue;
}

bool AppsGroupItem::calculateIsGroupContainsMainBundle() const
{
    const platform::BundlePtr mainBundle = platform::Bundle::mainBundle();
    const QString ownIdentifier = mainBundle ? mainBundle->bundleIdentifier() : QString();
    // An empty identifier must stop here, because it would equal that of any bundle below the
    // folder that has none. Passing this test also means that mainBundle is not null further down.
    if (ownIdentifier.isEmpty() || !m_commonPath)
        return false;
    // The running program inside the folder, at any depth.
    if (platform::SystemRoot::isInside(mainBundle->bundlePath(), *m_commonPath))
        return true;
    // A copy of the program anywhere below the folder (links are not followed, so the walk
    // cannot loop).
    QDirIterator walk(*m_commonPath, QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                      QDirIterator::Subdirectories);
    // The walk also goes into bundles, so a copy nested inside another application is found.
    // Folders that give no bundle are simply passed over.
    while (walk.hasNext()) {
        const QString folder = walk.next();
        if (const platform::BundlePtr bundle = BundleUtils::safeCreateBundleWithPath(folder)) {
            if (bundle->bundleIdentifier() == ownIdentifier)
                return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Rows and the entry's answers

AppsListItemPtr AppsGroupItem::displayChildAtIndex(std::int64_t index) const
{
    // The index counts the rows shown: under a filter, 0 is the first matching member and not the
    // first of the group.
    if (index < 0 || index >= m_filteredChildren.size())
        return nullptr;
    return m_filteredChildren[qsizetype(index)];
}

bool AppsGroupItem::containsItem(const AppsListItemPtr &item) const
{
    if (!item)
        return false;
    // Compares objects, not identifiers, and only among the rows shown, so a member hidden by the
    // filter is not contained.
    for (const AppsContainerPtr &child : m_filteredChildren) {
        if (static_cast<const AppsListItem *>(child.get()) == item.get())
            return true;
    }
    return false;
}

void AppsGroupItem::getCompanyNameWithCompletion(NameCompletion completion)
{
    // A known name is answered at once, inside this call, while the path below answers later.
    // Callers must be ready for both.
    if (const std::optional<QString> &known = displayInfo()->developerName()) {
        if (completion)
            completion(known);
        return;
    }
    // Members and group are held weakly, so a long wait does not keep a removed entry alive. The
    // members are those shown at the time of the call; a later filter does not change the request.
    std::vector<std::weak_ptr<AppsContainer>> members;
    for (const AppsContainerPtr &child : m_filteredChildren)
        members.push_back(child);
    const std::weak_ptr<BaseAppItem> weakGroup = weak_from_this();
    const qint64 waitMs = developerNameWait().count();
    platform::DispatchQueue::global().async([weakGroup, members = std::move(members), waitMs, completion = std::move(completion)] {
        // Hands the result to the completion on the main thread, whichever way the background work
        // ends.
        const auto deliver = [completion](const std::optional<QString> &name) {
            platform::onMain([completion, name] {
                if (completion)
                    completion(name);
            });
        };
        if (weakGroup.expired()) {
            deliver(std::nullopt);
            return;
        }
        auto collected = std::make_shared<GroupDeveloperNames>();
        for (std::size_t index = 0; index < members.size(); ++index) {
            // Each member gets a semaphore of its own. With a shared one, a late signal from a
            // member already given up would end the wait for the next member too early.
            const platform::DispatchSemaphore answered;
            {
                // The round is opened before the question is posted, because the answer may come
                // at any moment after that.
                std::lock_guard guard(collected->lock);
                collected->round = int(index);
                collected->answered = false;
            }
            // Members are main-thread objects: each is asked there, one after another.
            platform::onMain([member = members[index], collected, answered, round = int(index)] {
                const AppsContainerPtr strong = member.lock();
                // A member that no longer exists signals at once, which spares the loop the full
                // waiting time, and adds no name.
                if (!strong) {
                    answered.signal();
                    return;
                }
                strong->getCompanyNameWithCompletion([collected, answered, round](const std::optional<QString> &name) {
                    std::lock_guard guard(collected->lock);
                    if (collected->round != round || collected->answered)
                        return; // too late, or a second answer
                    collected->answered = true;
                    if (name)
                        collected->names.insert(*name);
                    answered.signal();
                });
            });
            // This blocks the background thread only. The main thread has to stay free, since the
            // question and the member's code run there.
            if (!answered.wait(waitMs)) {
                std::lock_guard guard(collected->lock);
                collected->answered = true; // a silent member counts as no name
            }
        }
        QSet<QString> names;
        {
            // A member given up earlier may still call back now, so the names are copied under the
            // lock, and the closed round makes later answers go unused.
            std::lock_guard guard(collected->lock);
            collected->round = -1;
            names = collected->names;
        }
        // Equal names count once in the set: "A", "A" and no answer give "A". Two different names
        // give the empty text, and so does no name at all.
        deliver(names.size() == 1 ? *names.cbegin() : QString());
    });
}

void AppsGroupItem::getNotarizationStateWithCompletion(NotarizationCompletion completion)
{
    if (completion)
        completion(displayInfo()->notarizationState());
}

void AppsGroupItem::prepareForSortWithSorter(const AppsListSorter &sorter, std::int64_t sortType)
{
    // If the sorter returns nothing, the order stays. Only m_children is reordered; the rows
    // follow when applyFilter next rebuilds them from it.
    if (const std::optional<QList<AppsContainerPtr>> sorted = sorter.sortApps(m_children, AppsPresort(std::int32_t(sortType))))
        m_children = *sorted;
}

QUrl AppsGroupItem::getInteractiveURL() const
{
    return m_commonPath ? QUrl::fromLocalFile(*m_commonPath) : QUrl();
}

std::optional<QDateTime> AppsGroupItem::getCreationDate() const
{
    return groupEarliestDate(m_children, [](const AppsContainerPtr &child) { return child->getCreationDate(); });
}

std::optional<QDateTime> AppsGroupItem::getModifDate() const
{
    return groupEarliestDate(m_children, [](const AppsContainerPtr &child) { return child->getModifDate(); });
}

std::optional<QDateTime> AppsGroupItem::getLastAccessDate() const
{
    if (m_children.isEmpty())
        return std::nullopt;
    AppsContainerPtr best = m_children.constFirst();
    for (qsizetype i = 1; i < m_children.size(); ++i) {
        // Unlike for the creation date, a member without a date is passed over instead of settling
        // the answer: none, day 3, day 7 and none give day 7.
        const std::optional<QDateTime> date = m_children[i]->getLastAccessDate();
        if (!date)
            continue;
        const std::optional<QDateTime> bestDate = best->getLastAccessDate();
        if (!bestDate || *date > *bestDate)
            best = m_children[i];
    }
    return best->getLastAccessDate();
}

QImage AppsGroupItem::getIcon() const
{
    return m_commonPath ? WorkspaceIcons::iconForFile(*m_commonPath) : WorkspaceIcons::genericFolderIcon();
}

QList<std::shared_ptr<DefaultApplicationItem>> AppsGroupItem::getExtensions() const
{
    QList<std::shared_ptr<DefaultApplicationItem>> extensions;
    // The lists are joined in the order of the members, without removing duplicates.
    for (const AppsContainerPtr &child : m_children)
        extensions += child->getExtensions();
    return extensions;
}

void AppsGroupItem::updateInfoBecausePathsChanged()
{
    if (hasAppInfoDependency())
        return;
    // The pointer from self() lives until the call returns, so the group is not destroyed in the
    // middle of its own removal.
    if (const std::shared_ptr<AppsListManager> manager = m_manager.lock())
        manager->removeFromModelAppItem(self());
}

} // namespace purgo
