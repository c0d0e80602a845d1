/*
 * Builds one group object per extension type, hands the groups out to the applications model and
 * the history through wrapper views, and keeps their contents current. The manager's constructor
 * fixes the folders, then the groups, then the views, and later calls work on that set. Safari app
 * extensions come in separately: an application's PlugIns folder is scanned, each matching bundle
 * is checked once, and a process-wide adder callback is run for it through the main thread. A
 * second class watches application activation and removed paths, and queues re-checks of the
 * groups on display. Mutexes guard the processed paths, the adder and the tab state, and are
 * released before calling into groups or callbacks.
 */
#include "engine/extensions/manager/ExtManager.h"

#include "engine/extensions/model/BrowserPluginsExtGroup.h"
#include "engine/extensions/model/ExtGroup.h"
#include "engine/extensions/model/ExtModelServices.h"
#include "engine/extensions/scanners/ContentPathGroups.h"
#include "engine/extensions/scanners/SpotlightGroups.h"
#include "engine/extensions/scanners/StartupItems.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "engine/status-history/AppReport.h"

#include <QtCore/QDir>

namespace purgo::extensions {

namespace {

// Separate from the manager's m_lock because the adder belongs to the process and is set through
// static methods, without an instance.
std::mutex g_adderLock;
ExtManager::SafariAppExtensionAdder g_safariAdder; // Guarded by g_adderLock.

} // namespace

/// One group as the applications model and the history see it.
class ExtGroupView final : public ExtGroupProtocol,
                           public ExtGroupInterface,
                           public std::enable_shared_from_this<ExtGroupView>
{
public:
    // The view owns its group but holds the container only weakly, so a view that a caller still
    // keeps does not prolong the container's life.
    ExtGroupView(GenericExtGroupPtr group, std::weak_ptr<ExtGroups> container)
        : m_group(std::move(group)), m_container(std::move(container)) {}

    [[nodiscard]] const GenericExtGroupPtr &group() const { return m_group; }

    [[nodiscard]] QString groupIdentifier() const override { return m_group->loggingName(); }
    [[nodiscard]] QList<ExtItemProtocolPtr> allItems() const override { return wrap(m_group->allItems()); }
    [[nodiscard]] QList<ExtItemProtocolPtr> filteredItems() const override { return wrap(m_group->filteredItems()); }
    // The container keeps the newest counts of all its groups together; asking it once per
    // group gives the same answer.
    void processNewestItems() override
    {
        // Once the container is gone there are no joint counts to update, and the call does
        // nothing.
        if (const auto container = m_container.lock())
            container->processNewestItems();
    }
    void processAllItemsAsNew() override
    {
        if (const auto container = m_container.lock())
            container->processAllItemsAsNew();
    }

    [[nodiscard]] GenericExtItemInterfacePtr findItemWithDisplayPath(const QString &path,
                                                                     const std::optional<QString> &bundleID) const override
    {
        // Null both when the group finds no item and when the item found does not implement
        // GenericExtItemInterface.
        return std::dynamic_pointer_cast<GenericExtItemInterface>(m_group->findItemWithDisplayPath(path, bundleID));
    }

    // A thin handle on one model item. A new one is made on every wrap(), so two handles for the
    // same item differ as pointers; compare item() instead. It holds the group view strongly, so
    // extGroup() stays valid for as long as a caller keeps the item.
    class ItemView final : public ExtItemProtocol
    {
    public:
        ItemView(GenericExtItemPtr item, std::shared_ptr<const ExtGroupView> group)
            : m_item(std::move(item)), m_group(std::move(group)) {}
        [[nodiscard]] const GenericExtItemPtr &item() const { return m_item; }
        [[nodiscard]] std::optional<QString> name() const override { return m_item->name(); }
        [[nodiscard]] std::optional<QString> bundleID() const override { return m_item->bundleID(); }
        [[nodiscard]] std::optional<QString> skipItemUniqueIdentifier() const override
        {
            return m_item->skipItemUniqueIdentifier();
        }
        [[nodiscard]] std::shared_ptr<ExtGroupProtocol> extGroup() const override
        {
            // The const comes only from wrap() being a const method. The view itself is created
            // non-const by the manager, so casting it away is well defined.
            return std::const_pointer_cast<ExtGroupView>(m_group);
        }
        void setIsNewest(bool newest) override { m_item->setIsNewest(newest); }

    private:
        const GenericExtItemPtr m_item;
        const std::shared_ptr<const ExtGroupView> m_group;
    };

private:
    [[nodiscard]] QList<ExtItemProtocolPtr> wrap(const std::vector<GenericExtItemPtr> &items) const
    {
        QList<ExtItemProtocolPtr> out;
        out.reserve(qsizetype(items.size()));
        // Requires the view to be owned by a shared_ptr already, otherwise shared_from_this()
        // throws. The manager meets this by creating views with make_shared.
        const auto self = shared_from_this();
        for (const auto &item : items)
            out.append(std::make_shared<ItemView>(item, self));
        return out;
    }

    const GenericExtGroupPtr m_group;
    const std::weak_ptr<ExtGroups> m_container;
};

GenericExtItemPtr ExtManager::modelItemOf(const ExtItemProtocolPtr &item)
{
    // A null item, or an ExtItemProtocol implemented by some other class, gives null rather than a
    // wrong cast.
    const auto *view = dynamic_cast<const ExtGroupView::ItemView *>(item.get());
    return view ? view->item() : nullptr;
}

std::shared_ptr<ExtManager> ExtManager::sharedManager()
{
    static const std::shared_ptr<ExtManager> manager = make();
    return manager;
}

std::shared_ptr<ExtManager> ExtManager::make()
{
    // Shared ownership is needed from the start: checkSafariExtensionsAtPath() relies on
    // weak_from_this(), which would be empty for a manager held in any other way.
    return std::make_shared<ExtManager>(Private{});
}

ExtManager::ExtManager(Private)
{
    // Must come before the loop below, since createGroupWithType() passes these folders to the
    // groups as they are constructed.
    initPathesForExtensions();
    m_userSkipList = ExtModelServices::userSkipList();
    std::vector<GenericExtGroupPtr> groups;
    // Walks the enum by value, so a new type must lie between these two ends and also have a case
    // in createGroupWithType(). Values without a case return null and are skipped.
    for (ExtGroupType type = ExtGroupStartupItems; type <= ExtGroupInstallations; ++type)
        if (auto group = createGroupWithType(type))
            groups.push_back(std::move(group));
    m_extGroups = ExtGroups::make(groups);
    // Views are keyed by the group's raw address. That address cannot be reused while the entry
    // exists, because the view itself owns the group.
    for (const auto &group : groups)
        m_views.emplace(group.get(), std::make_shared<ExtGroupView>(group, m_extGroups));
}

void ExtManager::initPathesForExtensions()
{
    const QString home = platform::SystemRoot::home();
    // Ends with a slash, so the names appended below have none.
    const QString library = home + QStringLiteral("/Library/");
    m_loginItemsHomeDir = platform::SystemRoot::resolve(QStringLiteral("/Applications"));
    m_launchAgentsHomeDir = library + QStringLiteral("LaunchAgents");
    m_internetPluginsHomeDir = library + QStringLiteral("Internet Plug-Ins");
    m_widgetsHomeDir = library + QStringLiteral("Widgets");
    m_screenSaversHomeDir = library + QStringLiteral("Screen Savers");
    m_preferancesPanesHomeDir = library + QStringLiteral("PreferencePanes");
    m_installationsHomeDir = home;
}

GenericExtGroupPtr ExtManager::createGroupWithType(ExtGroupType type) const
{
    switch (type) {
    case ExtGroupStartupItems:
        return GenericExtGroup::create<StartupItemsExtGroup>(m_loginItemsHomeDir, m_launchAgentsHomeDir);
    case ExtGroupInternetPlugins:
        return GenericExtGroup::create<InternetPluginsExtGroup>(m_internetPluginsHomeDir);
    case ExtGroupWidgets:
        return GenericExtGroup::create<WidgetsExtGroup>(m_widgetsHomeDir);
    case ExtGroupScreenSavers:
        return GenericExtGroup::create<ScreenSaversExtGroup>(m_screenSaversHomeDir);
    case ExtGroupBrowserPlugins:
        return GenericExtGroup::create<BrowserPluginsExtGroup>();
    case ExtGroupPreferencePanes:
        return GenericExtGroup::create<PreferencePanesExtGroup>(m_preferancesPanesHomeDir);
    case ExtGroupInstallations:
        return GenericExtGroup::create<InstallationsExtGroup>();
    default:
        return nullptr;
    }
}

QSet<QString> ExtManager::processedSafariExtensionPaths() const
{
    // The caller gets a copy taken under the lock, so it can go through the set while scans add to
    // it.
    std::lock_guard guard(m_lock);
    return m_processedSafariExtensionPaths;
}

void ExtManager::setProcessedSafariExtensionPaths(QSet<QString> paths)
{
    std::lock_guard guard(m_lock);
    m_processedSafariExtensionPaths = std::move(paths);
}

qint64 ExtManager::countOfExtensions() const
{
    qint64 count = 0;
    // Counts the full contents of the visible groups; neither filtering nor selection affects the
    // total.
    for (const auto &group : m_extGroups->allVisibleGroups())
        count += qint64(group->allItems().size());
    return count;
}

void ExtManager::prepareForFutureRefresh()
{
    m_extGroups->prepareForFutureRefresh();
    std::lock_guard guard(m_lock);
    // Without this, checkSafariExtensionsAtPath() would return early for each path seen before,
    // and the next refresh would add none of those extensions again.
    m_processedSafariExtensionPaths.clear();
}

void ExtManager::refreshGroupsWithCompletion(std::function<void()> completion)
{
    AppReport::shared()->updateStatus(QStringLiteral("Start refresh extensions..."));
    // The end status is posted before the caller's completion runs. An empty completion is
    // allowed.
    m_extGroups->refreshGroupsWithCompletion([completion = std::move(completion)] {
        AppReport::shared()->updateStatus(QStringLiteral("End refresh extensions..."));
        if (completion)
            completion();
    });
}

void ExtManager::searchDependenciesWithCompletion(std::function<void()> completion)
{
    m_extGroups->searchDependenciesWithCompletion(std::move(completion));
}

QList<::purgo::GenericExtItemPtr> ExtManager::buildRemoveList() const
{
    QList<::purgo::GenericExtItemPtr> out;
    // Duplicates are recognised by object identity and the first occurrence sets the order: groups
    // selecting {A, B} and {B, C} give A, B, C. Two different objects describing the same file
    // both remain.
    QSet<const GenericExtItem *> seen;
    for (qint64 i = 0; i < m_extGroups->count(); ++i) {
        const auto group = m_extGroups->groupAtIndex(i);
        if (!group)
            continue;
        for (const auto &item : group->selectedItems())
            if (!seen.contains(item.get())) {
                seen.insert(item.get());
                out.append(item);
            }
    }
    return out;
}

qint64 ExtManager::countOfSelectedItems() const
{
    // A plain sum over the groups, without the duplicate check of buildRemoveList(), so an item
    // selected in two groups counts twice here but is listed once there.
    qint64 count = 0;
    for (qint64 i = 0; i < m_extGroups->count(); ++i)
        if (const auto group = m_extGroups->groupAtIndex(i))
            count += group->countOfSelectedItems();
    return count;
}

void ExtManager::findSafariExtensionsForAppPath(const QString &appPath)
{
    const QDir plugIns(appPath + QStringLiteral("/Contents/PlugIns"));
    if (!plugIns.exists())
        return;
    // Looks only at direct children, hidden ones included. The suffix is case-sensitive:
    // "Tool.appex" is checked, "Tool.APPEX" is passed over.
    for (const QString &name : plugIns.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        if (name.endsWith(QStringLiteral(".appex"), Qt::CaseSensitive))
            checkSafariExtensionsAtPath(plugIns.filePath(name), appPath);
}

void ExtManager::checkSafariExtensionsAtPath(const QString &extensionPath, const QString &appPath)
{
    {
        // Test and insert share one lock, so of two threads arriving with the same path only one
        // goes on. The path is marked before the bundle is read, so a bundle rejected below is not
        // read again until the set is cleared or replaced.
        std::lock_guard guard(m_lock);
        if (m_processedSafariExtensionPaths.contains(extensionPath))
            return;
        m_processedSafariExtensionPaths.insert(extensionPath);
    }
    const auto info = platform::PropertyList::readDictionaryFile(extensionPath + QStringLiteral("/Contents/Info.plist"));
    if (!info)
        return;
    const QVariant extension = info->value(QStringLiteral("NSExtension"));
    if (extension.typeId() != QMetaType::QVariantMap)
        return;
    const QVariant point = extension.toMap().value(QStringLiteral("NSExtensionPointIdentifier"));
    // The final dot matters: "com.apple.Safari.web-extension" matches, while
    // "com.apple.SafariOther" does not. The type checks before it turn away property lists whose
    // values are of an unexpected kind.
    if (point.typeId() != QMetaType::QString || !point.toString().startsWith(QStringLiteral("com.apple.Safari.")))
        return;
    // The block holds the manager weakly, so if the manager is gone when the block runs, the
    // extension is simply dropped.
    std::weak_ptr<ExtManager> weak = weak_from_this();
    platform::onMain([weak, extensionPath, appPath] {
        if (const auto self = weak.lock())
            self->addSafariExtensionsAtPath(extensionPath, appPath);
    });
}

void ExtManager::addSafariExtensionsAtPath(const QString &extensionPath, const QString &appPath)
{
    // Hidden groups are included in the search, so extensions are still recorded while the browser
    // group is not shown.
    const auto group = std::dynamic_pointer_cast<BrowserPluginsExtGroup>(
        m_extGroups->findGroupWithType(ExtGroupBrowserPlugins, true));
    if (!group)
        return;
    // The adder is copied under the lock and called after it is released. An adder that itself
    // calls setSafariAppExtensionAdder() would otherwise deadlock, and replacing it meanwhile
    // cannot destroy the one running.
    SafariAppExtensionAdder adder;
    {
        std::lock_guard guard(g_adderLock);
        adder = g_safariAdder;
    }
    if (adder)
        adder(group, extensionPath, appPath);
}

void ExtManager::setSafariAppExtensionAdder(SafariAppExtensionAdder adder)
{
    // Passing an empty function removes the adder; extensions found after that are ignored.
    std::lock_guard guard(g_adderLock);
    g_safariAdder = std::move(adder);
}

bool ExtManager::hasSafariAppExtensionAdder()
{
    std::lock_guard guard(g_adderLock);
    return bool(g_safariAdder);
}

QList<ExtGroupProtocolPtr> ExtManager::extGroups() const
{
    QList<ExtGroupProtocolPtr> out;
    for (const auto &group : m_extGroups->items())
        if (auto view = protocolGroup(group.get()))
            out.append(std::move(view));
    return out;
}

QList<ExtGroupProtocolPtr> ExtManager::allGroupsIncludeHidden() const
{
    QList<ExtGroupProtocolPtr> out;
    for (const auto &group : m_extGroups->allGroupsIncludeHidden())
        if (auto view = protocolGroup(group.get()))
            out.append(std::move(view));
    return out;
}

ExtGroupProtocolPtr ExtManager::protocolGroup(const GenericExtGroup *group) const
{
    // A null or unknown group yields null, and the list methods above leave such groups out.
    const auto found = m_views.find(group);
    return found == m_views.end() ? nullptr : found->second;
}

ExtGroupInterfacePtr ExtManager::findGroupWithType(int type, bool includeHidden) const
{
    const auto group = m_extGroups->findGroupWithType(ExtGroupType(type), includeHidden);
    // Returns the same view object that protocolGroup() gives, only through its other interface.
    const auto found = group ? m_views.find(group.get()) : m_views.end();
    return found == m_views.end() ? nullptr : found->second;
}

// ---------------------------------------------------------------------------------------------

std::shared_ptr<ExtManagerUpdatableCover> ExtManagerUpdatableCover::shared()
{
    // The manager is passed as a function, so creating the cover does not build the shared
    // manager; that waits until an update first asks for it.
    static const std::shared_ptr<ExtManagerUpdatableCover> cover = make([] { return ExtManager::sharedManager(); });
    return cover;
}

std::shared_ptr<ExtManagerUpdatableCover> ExtManagerUpdatableCover::make(std::function<ExtManagerPtr()> manager)
{
    auto cover = std::make_shared<ExtManagerUpdatableCover>(Private{}, std::move(manager));
    std::weak_ptr<ExtManagerUpdatableCover> weak = cover;
    // Registered here and not in the constructor, where no weak pointer to the object exists yet.
    // The weak capture keeps the observer from holding the cover alive.
    cover->m_activationObserver = platform::NotificationCenter::defaultCenter().addObserver(
        becomeActiveNotification, {}, [weak](const platform::Notification &) {
            if (const auto self = weak.lock())
                self->applicationWillBecomeActive();
        });
    return cover;
}

ExtManagerUpdatableCover::ExtManagerUpdatableCover(Private, std::function<ExtManagerPtr()> manager)
    : m_manager(std::move(manager))
{
}

void ExtManagerUpdatableCover::setStartupProgramsTabGroup(GenericExtGroupPtr group)
{
    replaceTabGroup(m_startupProgramsTabGroup, std::move(group));
}

// The field is a reference to one of the two tab members, so it is compared and written only under
// m_lock. Setting the same group again does nothing, and null clears the tab. The check of a new
// group runs on the caller's thread after the lock is released.
void ExtManagerUpdatableCover::replaceTabGroup(GenericExtGroupPtr &field, GenericExtGroupPtr group)
{
    {
        std::lock_guard guard(m_lock);
        if (field == group)
            return;
        field = group;
    }
    if (group)
        group->checkRemovedItems();
}

void ExtManagerUpdatableCover::setExtensionsTabGroup(GenericExtGroupPtr group)
{
    replaceTabGroup(m_extensionsTabGroup, std::move(group));
}

bool ExtManagerUpdatableCover::startupProgramsWasChanged() const
{
    std::lock_guard guard(m_lock);
    return m_startupProgramsWasChanged;
}

void ExtManagerUpdatableCover::setStartupProgramsWasChanged(bool changed)
{
    std::lock_guard guard(m_lock);
    m_startupProgramsWasChanged = changed;
}

void ExtManagerUpdatableCover::onRemovedPaths(const QSet<QString> &)
{
    // The paths themselves are not used: any removal leads to the same check of the groups on
    // display.
    startUpdate();
}

void ExtManagerUpdatableCover::applicationWillBecomeActive()
{
    startUpdate();
}

void ExtManagerUpdatableCover::startUpdate()
{
    bool needed = false;
    {
        std::lock_guard guard(m_lock);
        // Decided when the update is requested, while the groups themselves are read again when
        // the block runs, so a tab switched in between is checked in its latest state.
        needed = m_startupProgramsTabGroup || m_extensionsTabGroup || m_startupProgramsWasChanged;
    }
    std::weak_ptr<ExtManagerUpdatableCover> weak = weak_from_this();
    m_updateQueue.async([weak, needed] {
        const auto self = weak.lock();
        if (!self || !needed)
            return;
        GenericExtGroupPtr startup;
        GenericExtGroupPtr extensions;
        {
            std::lock_guard guard(self->m_lock);
            // Cleared before the checks start, so a change reported while they run stays set and
            // counts for the next update.
            self->m_startupProgramsWasChanged = false;
            startup = self->m_startupProgramsTabGroup;
            extensions = self->m_extensionsTabGroup;
        }
        // Marking comes before the two checks below. It is skipped when there is no manager, but
        // the tab groups are still checked.
        if (const auto manager = self->m_manager ? self->m_manager() : nullptr)
            manager->groups()->markAllGroupsAsNeededToCheckRemovedItems();
        if (startup)
            startup->checkRemovedItems();
        if (extensions)
            extensions->checkRemovedItems();
    });
}

void ExtManagerUpdatableCover::waitForUpdates() const
{
    // An empty block run synchronously returns only after the updates queued before it, provided
    // the queue runs its blocks in order.
    m_updateQueue.sync([] {});
}

} // namespace purgo::extensions
