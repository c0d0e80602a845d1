/*
 * Builds an entry of the applications list in two stages and answers questions about it from two
 * stores: the display information, made in the constructor, and the dependencies container, made
 * once the object is owned by a shared pointer. Name, version, date and icon queries read the
 * first; size, list and file queries go through the second without a null check, so they need a
 * fully created entry. Changes reach two separate sets of listeners: row views hear about
 * expansion, data listeners about the newest flag. A process-wide permissions factory is consulted
 * once for each entry, at creation.
 */
#include "engine/apps-model/BaseAppItem.h"

#include "engine/apps-model/BaseAppDisplayInfo.h"
#include "engine/apps-model/DependenciesContainer.h"
#include "engine/leftovers-engine/AppDependenciesList.h"
#include "engine/leftovers-engine/AppDependencyGroup.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/files/PathsGenerator.h"
#include "platform/Bundle.h"
#include "foundation/utilities/StringExtensions.h"

#include <mutex>

namespace purgo {

namespace {

// Guards the pointer below, not the factory's own work: callers use the factory after the lock is
// released.
std::mutex g_permissionsFactoryLock;
std::shared_ptr<const AppPermissionsItemFactory> g_permissionsFactory;

// A bundle identifier of the identifier itself, or of the independent identifier of a child.
std::optional<QString> bundleIdOfIdentifier(const DomainIdentifierPtr &identifier)
{
    // A null identifier needs no check of its own, because dynamic_cast of a null pointer gives
    // null and the function ends in "none".
    if (const auto *bundle = dynamic_cast<const DomainBundleIdentifier *>(identifier.get()))
        return bundle->bundleIdentifier();
    if (const auto *child = dynamic_cast<const DomainChildIdentifier *>(identifier.get())) {
        // Only one level is unwrapped: a child whose independent identifier is null or not a
        // bundle identifier yields none.
        if (const auto *independent = dynamic_cast<const DomainBundleIdentifier *>(child->independentDomainIdentifier().get()))
            return independent->bundleIdentifier();
    }
    return std::nullopt;
}

// Equal to the running program's own bundle identifier, ignoring letter case; two absent
// identifiers count as equal.
bool isRunningProgramsIdentifier(const std::optional<QString> &bundleId)
{
    const platform::BundlePtr own = platform::Bundle::mainBundle();
    std::optional<QString> ownId;
    // An empty identifier is treated as absent, so it can match only an entry that has no bundle
    // identifier either.
    if (own && !own->bundleIdentifier().isEmpty())
        ownId = own->bundleIdentifier();
    if (bundleId && ownId)
        return bundleId->toLower() == ownId->toLower();
    return !bundleId && !ownId;
}

} // namespace

std::shared_ptr<const AppPermissionsItemFactory> AppPermissionsItemFactory::shared()
{
    std::lock_guard guard(g_permissionsFactoryLock);
    // The pointer is copied under the lock, so the caller's factory stays alive even if another
    // one is installed meanwhile.
    return g_permissionsFactory;
}

void AppPermissionsItemFactory::setShared(std::shared_ptr<const AppPermissionsItemFactory> factory)
{
    std::lock_guard guard(g_permissionsFactoryLock);
    // Null uninstalls the factory. The replaced one may be destroyed here with the lock still
    // held, so a factory's destructor must not call `shared` or `setShared`.
    g_permissionsFactory = std::move(factory);
}

std::shared_ptr<BaseAppItem> BaseAppItem::make(const DomainIdentifierPtr &identifier)
{
    // Later methods such as `relatedToDomainIdentifier` and `dndParametersString` dereference the
    // identifier unchecked. Subclasses that call `create` directly do not pass through this test.
    if (!identifier)
        return nullptr;
    return create<BaseAppItem>(identifier);
}

// Each initialiser reads the member set before it, so the declaration order in the class matters:
// display information, identifier, bundle identifier, own-program flag. `identifier` is moved
// from, which is why the later ones read `m_domainIdentifier`. The last two are const and stay
// fixed for the entry's life.
BaseAppItem::BaseAppItem(Private, DomainIdentifierPtr identifier)
    : m_displayInfo(std::make_shared<BaseAppDisplayInfo>())
    , m_domainIdentifier(std::move(identifier))
    , m_bundleId(bundleIdOfIdentifier(m_domainIdentifier))
    , m_isTheAppItself(isRunningProgramsIdentifier(m_bundleId))
{
}

bool BaseAppItem::isLeftover() const
{
    return m_displayInfo->isLeftover();
}

std::optional<QDateTime> BaseAppItem::getCreationDate() const
{
    return m_displayInfo->creationDate();
}

std::optional<QDateTime> BaseAppItem::getModifDate() const
{
    return m_displayInfo->lastModifDate();
}

std::optional<QDateTime> BaseAppItem::getLastAccessDate() const
{
    return m_displayInfo->lastAccessDate();
}

QImage BaseAppItem::getIcon() const
{
    return m_displayInfo->displayIcon();
}

std::optional<QString> BaseAppItem::getVersion() const
{
    return m_displayInfo->version();
}

bool BaseAppItem::hasAppWith32bitOnlyArchitecture() const
{
    return m_displayInfo->hasAppWith32bitOnlyArchitecture();
}

void BaseAppItem::finishCreation()
{
    // `shared_from_this` works only once a shared pointer owns the object, so this cannot move
    // into the constructor. It runs after `setUp`, which therefore must not call anything that
    // uses the container.
    m_dependenciesContainer = DependenciesContainer::make(shared_from_this());
    // Without a factory the permissions item stays null; installing one later does not fill
    // entries that already exist.
    if (const std::shared_ptr<const AppPermissionsItemFactory> factory = AppPermissionsItemFactory::shared())
        m_permissionsItem = factory->makeEmptyPermissionsItem();
}

void BaseAppItem::setIsExpanded(bool expanded)
{
    if (m_isExpanded == expanded)
        return;
    m_isExpanded = expanded;
    // The listener set can be replaced by null through `setViewListeners`; the new state is then
    // kept without a notice.
    if (m_viewListeners)
        m_viewListeners->notify([](const std::shared_ptr<AppsListItemViewListener> &listener) {
            listener->applistItemParametersChanged();
        });
}

void BaseAppItem::setViewListeners(std::shared_ptr<ViewListeners> listeners)
{
    m_viewListeners = std::move(listeners);
}

void BaseAppItem::addViewListener(const std::shared_ptr<AppsListItemViewListener> &listener)
{
    if (m_viewListeners)
        m_viewListeners->add(listener);
}

void BaseAppItem::removeViewListener(const std::shared_ptr<AppsListItemViewListener> &listener)
{
    if (m_viewListeners)
        m_viewListeners->remove(listener);
}

QString BaseAppItem::displayName() const
{
    // Start of the fallback chain: display name, binary name, leftover name, bundle identifier.
    // Only an absent value moves on to the next step; a present but empty string is returned as it
    // is.
    if (const std::optional<QString> &name = m_displayInfo->displayName())
        return *name;
    return getBinaryName();
}

QString BaseAppItem::getBinaryName() const
{
    if (const std::optional<QString> &name = m_displayInfo->binaryName())
        return *name;
    return getAlternativeDisplayName();
}

QString BaseAppItem::getAlternativeDisplayName() const
{
    // The call is not const on the display information, so asking for a name may also update the
    // leftover name cached there.
    if (const std::optional<QString> name = m_displayInfo->displayBundleIdentifier(*this, getBundleID()))
        return *name;
    // End of the chain: the result is "" when the entry has no bundle identifier.
    return getBundleID();
}

void BaseAppItem::getCompanyNameWithCompletion(NameCompletion completion)
{
    // The base has no company name to look up, so it answers "none" before returning; callers must
    // be ready for the completion to run inside this call.
    if (completion)
        completion(std::nullopt);
}

void BaseAppItem::getNotarizationStateWithCompletion(NotarizationCompletion completion)
{
    // Answers with a newly made default state, not with the one stored in the display information.
    if (completion)
        completion(std::make_shared<NotarizationStateWrapper>());
}

void BaseAppItem::getAppAIDescriptionWithCompletion(DescriptionCompletion completion)
{
    if (completion)
        completion(std::nullopt);
}

std::shared_ptr<AppsList> BaseAppItem::getList() const
{
    // An entry whose container has no listener belongs to no list, and the result is null.
    const std::shared_ptr<AppItemListener> listener = m_dependenciesContainer->listener();
    return listener ? listener->getParentList() : nullptr;
}

QUrl BaseAppItem::getInteractiveURL() const
{
    const std::shared_ptr<AppDependencyItem> main = getMainBundleDependencyItem();
    if (!main || main->getPathOfItem().isEmpty())
        return {};
    return QUrl::fromLocalFile(main->getPathOfItem());
}

std::shared_ptr<AppDependencyItem> BaseAppItem::getMainBundleDependencyItem() const
{
    return m_displayInfo->mainBundleDependencyItem();
}

std::shared_ptr<AppDependenciesList> BaseAppItem::getDependencies() const
{
    return m_dependenciesContainer->dependenciesList();
}

QString BaseAppItem::getDisplaySize() const
{
    const std::int64_t size = m_dependenciesContainer->getTotalSize();
    // Negative totals are clamped before the cast, since -1 would otherwise become
    // 18446744073709551615 bytes.
    return StringFileSize::convertToStringFromFileSize(size < 0 ? 0 : std::uint64_t(size));
}

QString BaseAppItem::getDisplaySizeOrEmptyStringIfZero() const
{
    // Only exactly 0 gives "": a total of -1 passes this test and is shown as the text for size 0.
    if (m_dependenciesContainer->getTotalSize() == 0)
        return {};
    return getDisplaySize();
}

std::int64_t BaseAppItem::countOfDependenciesInRemove() const
{
    return getDependencies()->getCountOfDependenciesInRemoveList();
}

void BaseAppItem::setIsNewest(bool newest)
{
    // Holds the entry alive until both notices are delivered, even if a listener drops its own
    // reference.
    const AppsContainerPtr self = std::const_pointer_cast<BaseAppItem>(shared_from_this());
    // Listeners still read the old flag during this notice and the new one during the second.
    // Unlike `setIsExpanded`, writing an equal value notifies too.
    m_listeners.notify([&self](const std::shared_ptr<AppItemDataListener> &listener) { listener->onAppItemWillChange(self); });
    m_isNewest = newest;
    m_listeners.notify([&self](const std::shared_ptr<AppItemDataListener> &listener) { listener->onAppItemDidChange(self); });
}

bool BaseAppItem::relatedToDomainIdentifier(const DomainIdentifierPtr &identifier) const
{
    if (!identifier)
        return false;
    if (const auto *child = dynamic_cast<const DomainChildIdentifier *>(m_domainIdentifier.get())) {
        const DomainIdentifierPtr &independent = child->independentDomainIdentifier();
        // The child's own unique identifier is not tried, and a child without an independent
        // identifier relates to nothing. The argument is compared as given, without unwrapping.
        return independent && independent->uniqueIdentifier() == identifier->uniqueIdentifier();
    }
    return m_domainIdentifier->uniqueIdentifier() == identifier->uniqueIdentifier();
}

bool BaseAppItem::isLastInGroupContainer() const
{
    // Only a group of applications answers as a group container.
    const AppsContainerPtr group = parent();
    if (!group || !group->isGroupContainer())
        return false;
    const std::int64_t count = group->displayCountOfChildren();
    if (count <= 0)
        return false;
    // With 3 displayed children, index 2 is compared. The cast brings both sides to the same base
    // type, so the test is object identity, not equal identifiers; a null child gives false.
    return group->displayChildAtIndex(count - 1).get() == static_cast<const AppsListItem *>(this);
}

bool BaseAppItem::hasAppNotInTrash() const
{
    const AppDependencyGroupPtr executables = getDependencies()->getGroupWithType(0);
    if (!executables)
        return false;
    const PathsGenerator &paths = PathsGenerator::GetInstance();
    const std::int64_t count = executables->getCountOfItems();
    for (std::int64_t index = 0; index < count; ++index) {
        const AppDependencyItemPtr item = executables->getItemWithIndex(index);
        // The first item outside the Trash settles the answer. A missing or empty group, or one
        // with every item in the Trash, gives false.
        if (item && !paths.pathInTrash(item->getPath()))
            return true;
    }
    return false;
}

QString BaseAppItem::dndParametersString() const
{
    const QString unique = m_domainIdentifier->uniqueIdentifier();
    const std::shared_ptr<AppDependencyItem> main = getMainBundleDependencyItem();
    // Without a usable path the separator is left out too, so "|" is added only together with a
    // path.
    if (main && !main->getPathOfItem().isEmpty())
        return unique + QLatin1Char('|') + main->getPathOfItem();
    return unique;
}

bool BaseAppItem::hasAppInfoDependency() const
{
    const std::shared_ptr<AppDependenciesList> list = getDependencies();
    for (const QString &name : list->getFastNamesOfGroups()) {
        const AppDependencyGroupPtr group = list->getGroupWithName(name);
        // An empty group does not count, even if its kind carries application information.
        if (group && group->isContainsAppInfos() && group->getCountOfItems() > 0)
            return true;
    }
    return false;
}

AppsContainerPtr AppsListManagerProtocol::findAppByTaskID(const AddAppTaskID &taskID) const
{
    // An identifier that finds nothing is not final: the search goes on to the path when the task
    // has one. When both would match, the identifier wins.
    if (taskID.domainIdentifier()) {
        if (AppsContainerPtr found = appByIdentifier(taskID.domainIdentifier()))
            return found;
    }
    if (taskID.path())
        return findAppItemByAppPath(*taskID.path());
    return nullptr;
}

} // namespace purgo
