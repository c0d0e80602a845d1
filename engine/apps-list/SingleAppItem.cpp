/*
 * Derives what an application entry shows from its dependency groups and decides which list the
 * entry belongs in. A path change runs a collector over the groups, writes the result into the
 * display info and compares the leftover state before and after: a lost bundle removes the entry
 * or moves it to the leftovers, a returned bundle moves it back. A cached leftover flag detects
 * the moment an entry becomes a leftover, when files hidden among remains are dropped. Developer
 * and notarization lookups hold the entry weakly and store their answer before running the
 * caller's completion.
 */
#include "engine/apps-list/SingleAppItem.h"

#include "engine/apps-list/AppsList.h"
#include "engine/apps/AppSecurityInfoManager.h"
#include "engine/apps-list/AppItemInfo.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/apps-model/BaseAppDisplayInfo.h"
#include "engine/files/DepFileItem.h"
#include "engine/apps/protocols/AppsGroupContainer.h"
#include "engine/leftovers-engine/AppDependenciesList.h"
#include "engine/leftovers-engine/AppDependencyGroup.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/permissions-privacy/AppPermissionType.h"
#include "engine/permissions-privacy/AppPermissionsInfo.h"
#include "engine/permissions-privacy/PermissionsManager.h"
#include "foundation/utilities/AppNotification.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"

#include <QtCore/QVariant>

namespace purgo {

namespace {

// The dependency group types whose entries carry application information.
constexpr std::int32_t kExecutablesGroup = 0;
constexpr std::int32_t kPreferencePanesGroup = 1;
constexpr std::int32_t kKernelExtensionsGroup = 2;

// The item must already be owned by a shared pointer, because shared_from_this throws otherwise;
// this rules out calls from a constructor. The static cast holds because the argument is a
// SingleAppItem already.
std::shared_ptr<SingleAppItem> selfOf(SingleAppItem *item)
{
    return std::static_pointer_cast<SingleAppItem>(item->shared_from_this());
}

} // namespace

std::shared_ptr<SingleAppItem> SingleAppItem::make(const DomainIdentifierPtr &identifier)
{
    if (!identifier)
        return nullptr;
    auto item = create<SingleAppItem>(identifier);
    item->loadPermissions();
    return item;
}

// ---------------------------------------------------------------------------------------------
// Model

void SingleAppItem::loadPermissions()
{
    // Without a bundle identifier or a permissions item nothing is written, so earlier permissions
    // stay as they were.
    const QString bundleId = getBundleID();
    const auto item = permissionsItem();
    if (bundleId.isEmpty() || !item)
        return;
    // The granted kinds are split into two sets. With full disk access the folder set is replaced,
    // not extended: two granted folders plus full disk access end as a folder set of one.
    const AppPermissionTypeSet granted = PermissionsManager::shared().permissionsForBundleID(bundleId);
    AppPermissionTypeSet general;
    AppPermissionTypeSet folders;
    for (const AppPermissionType kind : granted) {
        if (AppPermissionTypes::isFolderAccess(kind))
            folders.insert(kind);
        else
            general.insert(kind);
    }
    // Full disk access covers every folder.
    if (granted.contains(AppPermissionType::fullDiskAccess))
        folders = AppPermissionTypeSet{AppPermissionType::fullDiskAccess};
    item->setPermissions(std::make_shared<AppPermissionsInfo>(general, folders));
}

// The cache is written before the refresh because refreshLeftoverContent and
// removeFromModelIfHidden read the cached flag; in the other order they would still treat the
// entry as installed.
void SingleAppItem::syncLeftoverState()
{
    const bool leftover = isLeftover();
    const bool wasLeftover = m_isLeftoverCached;
    m_isLeftoverCached = leftover;
    if (leftover && !wasLeftover)
        refreshLeftoverContent();
}

// The base call comes first because the refresh steps return early until the configuration counts
// as finished. The refresh is called again after the sync because the sync refreshes only on a
// change to leftover, while an installed entry may have to be hidden too.
void SingleAppItem::onConfigurationFinished()
{
    BaseAppItem::onConfigurationFinished();
    syncLeftoverState();
    refreshLeftoverContent();
}

void SingleAppItem::removeFromModel()
{
    if (const std::shared_ptr<AppsList> list = getList())
        list->removeFromModelAppItem(selfOf(this));
}

// The first rule hides an entry whether it is installed or not; the second applies to leftovers
// only and relies on the cached flag being current.
void SingleAppItem::removeFromModelIfHidden()
{
    if (!isConfigurationFinished())
        return;
    const AppsListManager::Environment &env = AppsListManager::sharedManager()->environment();
    if (env.hideDomainIdentifier(domainIdentifier())) {
        removeFromModel();
        return;
    }
    if (m_isLeftoverCached && env.hideInRemainsDomainIdentifier(domainIdentifier()))
        removeFromModel();
}

void SingleAppItem::refreshLeftoverContent()
{
    removeFromModelIfHidden();
    if (!isConfigurationFinished() || !m_isLeftoverCached)
        return;
    const auto list = getDependencies();
    if (!list)
        return;
    // Matches are gathered first and removed after the walk, so the groups do not change while
    // they are being iterated. The group name is kept with each item because removeItem needs it.
    std::vector<std::pair<AppDependencyItemPtr, QString>> hidden;
    list->iterateAllDependencyItemsWithNamedBlock([&](const AppDependencyItemPtr &item, const QString &group) {
        const auto file = item->getDepFileItem();
        if (file && file->hideInRemains())
            hidden.emplace_back(item, group);
    });
    for (const auto &[item, group] : hidden)
        list->removeItem(item, group);
}

// Only a child identifier has a higher entry. The parent is looked up in the applications list and
// not in the leftovers, so null can also mean that the parent is not listed as an application.
AppsContainerPtr SingleAppItem::higherLevelRepresentation() const
{
    const auto child = std::dynamic_pointer_cast<const DomainChildIdentifier>(domainIdentifier());
    if (!child)
        return nullptr;
    return AppsListManager::sharedManager()->getList()->getAppWithIdentifier(child->independentDomainIdentifier());
}

// ---------------------------------------------------------------------------------------------
// Information refresh

std::int64_t SingleAppItem::collectInfoFromGroup(AppItemInfoCollector &collector, std::int32_t groupType) const
{
    const auto list = getDependencies();
    const AppDependencyGroupPtr group = list ? list->getGroupWithName(AppDependencyGroup::GetGroupNameByType(groupType)) : nullptr;
    if (!group)
        return 0;
    std::int64_t counted = 0;
    for (std::int64_t i = 0; i < group->getCountOfItems(); ++i) {
        const AppDependencyItemPtr item = group->getItemWithIndex(i);
        // A plain file among the executables (a privileged helper tool) is no application: it
        // stays behind when its application is deleted, and never makes an entry installed.
        if (!item || (groupType == kExecutablesGroup && !(item->getDepFileItem() && item->getDepFileItem()->isBundleDepItem())))
            continue;
        collector.updateUsingAppDepItem(item);
        ++counted;
    }
    // This is the number of items fed to the collector, not the size of the group. Three
    // executables of which one is a plain file give 2; a group of plain files gives 0, which makes
    // the caller fall back to panes and extensions.
    return counted;
}

void SingleAppItem::updateInfoBecausePathsChanged()
{
    syncLeftoverState();
    AppItemInfoCollector collector;
    // An application's own executables win; panes and extensions count only without them.
    if (collectInfoFromGroup(collector, kExecutablesGroup) <= 0) {
        collectInfoFromGroup(collector, kPreferencePanesGroup);
        collectInfoFromGroup(collector, kKernelExtensionsGroup);
    }

    // The binary name has three sources, tried in order: the collector's binary name, its real
    // binary name, then the bundle identifier.
    std::optional<QString> binaryName = collector.sBinaryName;
    if (!binaryName)
        binaryName = collector.sRealBinaryName;
    if (!binaryName) {
        // From a bundle identifier with exactly one dot: the text after it.
        const QString bundleId = getBundleID();
        // "com.editor" gives "editor". "com.acme.editor" has two dots and "com." has nothing after
        // its dot, so both leave the name unset.
        const qsizetype dot = bundleId.indexOf(QLatin1Char('.'));
        if (dot >= 0 && dot == bundleId.lastIndexOf(QLatin1Char('.')) && dot + 1 < bundleId.size())
            binaryName = bundleId.mid(dot + 1);
    }
    // Unlike the binary name, the display name never falls back to the bundle identifier, so it
    // can remain unset.
    const std::optional<QString> name = collector.sDisplayName ? collector.sDisplayName : collector.sRealBinaryName;

    const auto info = displayInfo();
    // Must be read before setIsLeftover below overwrites it; the transition check at the end
    // depends on the old value.
    const bool wasLeftover = info->isLeftover();
    // Whether files are shared is asked while the entry still counts as an installed
    // application: once it is marked a leftover, its own claim on them no longer counts.
    const auto dependencies = getDependencies();
    const bool hadSharedItems = !wasLeftover && !collector.bHasPath && dependencies && dependencies->hasSharedItems();
    info->setMainBundleDependencyItem(collector.mainBundleDepItem());
    info->setIsLeftover(!collector.bHasPath);
    info->setPathToIcon(collector.pathToIcon());
    info->setDisplayName(name);
    info->setBinaryName(binaryName);
    info->setCreationDate(collector.pCreationDate);
    info->setLastAccessDate(collector.pLastAcessDate);
    info->setLastModifDate(collector.lastModificationDate);
    info->setVersion(collector.version);
    refreshSecurityInfo();
    m_supportedFileTypesGroup = std::make_shared<SupportedFileTypesGroup>(
        collector.arrSupportedFileTypes.value_or(QList<AppItemSupportedFileTypePtr>()));
    info->setHasAppWith32bitOnlyArchitecture(collector.hasAppWith32bitOnlyArchitecture);
    m_extensions = collector.extensions;

    // Only a change of state moves the entry. A returned bundle brings it back to the applications
    // only if it currently sits in the leftovers list.
    if (!wasLeftover && !collector.bHasPath) {
        applicationLostItsBundle(hadSharedItems);
    } else if (wasLeftover && collector.bHasPath) {
        const auto manager = AppsListManager::sharedManager();
        if (getList() == manager->getLeftovers())
            manager->moveAppItem(selfOf(this), manager->getList());
    }
}

void SingleAppItem::applicationLostItsBundle(bool hasSharedItems)
{
    // The cases below are tried in order and the first match ends the work, so an entry with an
    // element in the skip list is removed before its shared files or its parent are considered.
    if (hasElementInSkipList()) {
        removeFromModel();
        return;
    }
    const auto manager = AppsListManager::sharedManager();
    const auto list = getDependencies();
    // This case is left out during a scan, and the entry then goes on to the checks below.
    if (!manager->isScanning() && list && hasSharedItems) {
        // The shared files forget this application as an owner.
        const auto self = selfOf(this);
        // The strong reference in self keeps the entry alive until this branch returns, even if
        // the list held the last other one.
        list->iterateAllDependencyItemsWithBlock([&](const AppDependencyItemPtr &item) { item->removeDelegatesRelatedWithAppItem(self); });
        removeFromModel();
        return;
    }
    // Only an entry of the applications list can become a leftover here; one in another list, or
    // in none, stays where it is.
    if (getList() != manager->getList())
        return;
    // A child entry whose parent application is still listed is not shown as a leftover of its
    // own.
    if (higherLevelRepresentation()) {
        removeFromModel();
        return;
    }
    // Dates and name are recomputed from the remaining files before the move, so the leftovers
    // list receives an entry that is already up to date.
    updateLeftoverInfoBecauseItemsChanged();
    if (!manager->environment().hideInRemainsDomainIdentifier(domainIdentifier()))
        manager->moveAppItem(selfOf(this), manager->getLeftovers());
}

void SingleAppItem::updateLeftoverInfoBecauseItemsChanged()
{
    syncLeftoverState();
    // Keeps the earliest creation and the latest access and modification over the items of the
    // groups. Files created on days 3 and 7 and modified on days 9 and 12 give creation day 3 and
    // modification day 12. Items without a date are passed over; if none has one, or there is no
    // dependency list, the field is cleared.
    std::optional<QDateTime> created, accessed, modified;
    const auto list = getDependencies();
    if (list) {
        for (const QString &name : list->getFastNamesOfGroups()) {
            const AppDependencyGroupPtr group = list->getGroupWithName(name);
            if (!group)
                continue;
            // When this is reached from applicationLostItsBundle, the display info has already
            // been marked a leftover, so the nested refresh does not enter the lost-bundle branch
            // again.
            if (group->isContainsAppInfos() && group->getCountOfItems() > 0) {
                // An application after all.
                updateInfoBecausePathsChanged();
                return;
            }
            for (std::int64_t i = 0; i < group->getCountOfItems(); ++i) {
                const AppDependencyItemPtr item = group->getItemWithIndex(i);
                if (!item)
                    continue;
                if (const auto date = item->getCreationDate(); date && (!created || *date < *created))
                    created = date;
                if (const auto date = item->getLastAccessDate(); date && (!accessed || *date > *accessed))
                    accessed = date;
                if (const auto date = item->getLastModificationDate(); date && (!modified || *date > *modified))
                    modified = date;
            }
        }
    }
    const auto info = displayInfo();
    info->setCreationDate(created);
    info->setLastAccessDate(accessed);
    info->setLastModifDate(modified);
    // Last: the name of a leftover, which may come from its files' names and dates.
    info->resolveAlternativeDisplayName(*this);
}

// ---------------------------------------------------------------------------------------------
// Security and summary

std::optional<QString> SingleAppItem::securityCheckPath() const
{
    // A game launcher is checked at the game's own bundle.
    if (const std::optional<QString> game = AppsListManager::sharedManager()->environment().steamRealAppBundlePath(getBundleID()))
        return game;
    // No value means there is nothing to check, and the lookups below then answer without asking
    // the security service.
    const QUrl url = getInteractiveURL();
    if (url.isEmpty())
        return std::nullopt;
    return url.toLocalFile();
}

void SingleAppItem::refreshSecurityInfo()
{
    // The developer name is requested only while none is stored, so repeated path changes do not
    // repeat a successful lookup.
    if (const std::optional<QString> path = securityCheckPath(); path && !displayInfo()->developerName()) {
        AppsListManager::sharedManager()->environment().securityInfo->getCompanyName(*path, AppSecurityOperationPriority::background,
                                                         [weak = weak_from_this()](const std::optional<QString> &name) {
                                                             // The weak reference lets the entry be destroyed
                                                             // while a lookup is pending; a late answer is then
                                                             // dropped.
                                                             if (const auto self = std::static_pointer_cast<SingleAppItem>(weak.lock()))
                                                                 self->onDeveloperNameDelivered(name);
                                                         });
    }
    requestNotarizationState(AppSecurityOperationPriority::background, {});
}

void SingleAppItem::getCompanyNameWithCompletion(NameCompletion completion)
{
    const std::optional<QString> path = securityCheckPath();
    if (!path) {
        if (completion)
            completion(std::nullopt);
        return;
    }
    // A stored name is answered at once, so the completion can run before this method returns.
    // Callers must cope with both an immediate and a later answer.
    if (const std::optional<QString> &known = displayInfo()->developerName()) {
        if (completion)
            completion(known);
        return;
    }
    AppsListManager::sharedManager()->environment().securityInfo->getCompanyName(
        *path, AppSecurityOperationPriority::urgent,
        [weak = weak_from_this(), completion = std::move(completion)](const std::optional<QString> &name) {
            // The entry stores the name first, so the completion sees updated display info. The
            // completion runs even if the entry no longer exists.
            if (const auto self = std::static_pointer_cast<SingleAppItem>(weak.lock()))
                self->onDeveloperNameDelivered(name);
            if (completion)
                completion(name);
        });
}

void SingleAppItem::getNotarizationStateWithCompletion(NotarizationCompletion completion)
{
    requestNotarizationState(AppSecurityOperationPriority::urgent, std::move(completion));
}

void SingleAppItem::requestNotarizationState(AppSecurityOperationPriority priority, NotarizationCompletion completion)
{
    // Shared by the background refresh, which passes an empty completion, and by the urgent
    // request; hence the check before each completion call.
    const std::optional<QString> path = securityCheckPath();
    if (!path) {
        if (completion)
            completion(std::make_shared<NotarizationStateWrapper>());
        return;
    }
    // The display info must hold a state object at this point, since the pointer is read without a
    // null check. Only the unknown state leads to a lookup.
    const NotarizationStateWrapperPtr stored = displayInfo()->notarizationState();
    if (stored->state != NotarizationState::unknown) {
        // A known state is never looked up again.
        if (completion)
            completion(stored);
        return;
    }
    AppsListManager::sharedManager()->environment().securityInfo->getNotarizationState(
        *path, priority, [weak = weak_from_this(), completion = std::move(completion)](const NotarizationStateWrapperPtr &state) {
            if (const auto self = std::static_pointer_cast<SingleAppItem>(weak.lock()))
                self->onNotarizationStateDelivered(state);
            if (completion)
                completion(state);
        });
}

// Listeners of this entry hear of the change first; then a parent that is a group container
// recomputes the summary it builds from its children.
void SingleAppItem::notifyThatSecurityChanged()
{
    if (const auto listeners = viewListeners())
        listeners->notify([](const std::shared_ptr<AppsListItemViewListener> &listener) { listener->applistItemParametersChanged(); });
    if (const auto group = asGroupContainer(parent()))
        group->updateChildrenSecurityAndPermissionsSummary();
}

void SingleAppItem::onDeveloperNameDelivered(const std::optional<QString> &name)
{
    // A background and an urgent lookup may both deliver the same name; the second delivery ends
    // here and notifies nobody.
    const std::optional<QString> &stored = displayInfo()->developerName();
    if (stored && stored == name)
        return;
    displayInfo()->setDeveloperName(name);
    notifyThatSecurityChanged();
}

void SingleAppItem::onNotarizationStateDelivered(const NotarizationStateWrapperPtr &state)
{
    // States are compared by value, not by pointer, so a new wrapper with the same state changes
    // nothing. A null answer leaves the stored state in place.
    if (!state || state->state == displayInfo()->notarizationState()->state)
        return;
    displayInfo()->setNotarizationState(state);
    notifyThatSecurityChanged();
    // Unlike a new developer name, a new notarization state is also announced through an
    // application notification that carries the entry.
    AppNotification::CreateSecurityStateChangedNotificationWithItem(QVariant::fromValue(selfOf(this)));
}

void SingleAppItem::getAppAIDescriptionWithCompletion(DescriptionCompletion completion)
{
    const QUrl url = getInteractiveURL();
    const std::optional<QString> name = displayInfo()->displayName();
    // The request needs both a location and a display name; if either is missing, or summaries are
    // not supported, the completion gets no value at once.
    if (url.isEmpty() || !name) {
        if (completion)
            completion(std::nullopt);
        return;
    }
    const AppsListManager::Environment &env = AppsListManager::sharedManager()->environment();
    if (!env.isAISummarySupported()) {
        if (completion)
            completion(std::nullopt);
        return;
    }
    env.appAIDescription(getBundleID(), url.toLocalFile(), *name, completion);
}

} // namespace purgo
