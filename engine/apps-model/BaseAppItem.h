#pragma once

#include "engine/apps-model/AppsListManagerProtocol.h"
#include "engine/apps/protocols/AppsContainer.h"
#include "engine/apps/protocols/DependenciesContainerProtocol.h"
#include "foundation/utilities/WeakListeners.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// Makes the empty privacy-permissions item that every application entry holds. The
/// permissions models install the factory at start-up; without one entries hold none.
class AppPermissionsItemFactory
{
public:
    virtual ~AppPermissionsItemFactory() = default;
    [[nodiscard]] virtual std::shared_ptr<AppPermissionsItem> makeEmptyPermissionsItem() const = 0;

    [[nodiscard]] static std::shared_ptr<const AppPermissionsItemFactory> shared();
    static void setShared(std::shared_ptr<const AppPermissionsItemFactory> factory);
};

/// The base of every entry of the applications list (one installed application, a group of
/// applications, the main window's placeholder): its identity, bundle identifier, place in the
/// list, display information, found files (its dependencies container), privacy-permissions
/// item, flags and listeners. It implements every member of `AppsContainer` with the base
/// behaviour; most answers are read from the display information or from the container, which
/// other parts fill.
///
/// A plain model object, created and changed on the main thread; listener notices are sent
/// synchronously. The parent is held weakly: the group owns its children.
///
///     const auto item = BaseAppItem::make(DomainBundleIdentifier::make(u"com.acme.editor"_s));
///     item->dependenciesContainer()->addFileItem(depFileItem);
///     qDebug() << item->displayName() << item->getDisplaySize();
class BaseAppItem : public AppsContainer, public std::enable_shared_from_this<BaseAppItem>
{
protected:
    struct Private
    {
    };

public:
    /// An item of `identifier`; null for a null identifier (an item needs one).
    [[nodiscard]] static std::shared_ptr<BaseAppItem> make(const DomainIdentifierPtr &identifier);

    BaseAppItem(Private, DomainIdentifierPtr identifier);
    BaseAppItem(const BaseAppItem &) = delete;
    BaseAppItem &operator=(const BaseAppItem &) = delete;

    // AppsListItem.
    [[nodiscard]] bool isSelectableObject() const override { return true; }
    [[nodiscard]] bool isExpanded() const override { return m_isExpanded; }
    /// A change (only) tells the row-view listeners.
    void setIsExpanded(bool expanded) override;
    [[nodiscard]] std::int64_t displayCountOfChildren() const override { return 0; }
    [[nodiscard]] AppsListItemPtr displayChildAtIndex(std::int64_t) const override { return nullptr; }
    [[nodiscard]] bool containsItem(const AppsListItemPtr &) const override { return false; }
    [[nodiscard]] std::shared_ptr<ViewListeners> viewListeners() const override { return m_viewListeners; }
    void setViewListeners(std::shared_ptr<ViewListeners> listeners) override;
    void addViewListener(const std::shared_ptr<AppsListItemViewListener> &listener) override;
    void removeViewListener(const std::shared_ptr<AppsListItemViewListener> &listener) override;

    // AppsContainer.
    [[nodiscard]] AppsContainerPtr parent() const override { return m_parent.lock(); }
    void setParent(const AppsContainerPtr &parent) override { m_parent = parent; }
    [[nodiscard]] DomainGroupIdentifierPtr preferedGroupIdentifier() const override { return m_preferedGroupIdentifier; }
    void setPreferedGroupIdentifier(const DomainGroupIdentifierPtr &identifier) override { m_preferedGroupIdentifier = identifier; }
    [[nodiscard]] const DomainIdentifierPtr &domainIdentifier() const final { return m_domainIdentifier; }
    [[nodiscard]] std::shared_ptr<DependenciesContainerProtocol> dependenciesContainer() const override { return m_dependenciesContainer; }
    [[nodiscard]] DataListeners &listeners() final { return m_listeners; }
    [[nodiscard]] std::shared_ptr<BaseAppDisplayInfo> displayInfo() const override { return m_displayInfo; }
    /// The display information's display name, else `getBinaryName`.
    [[nodiscard]] QString displayName() const override;
    void getCompanyNameWithCompletion(NameCompletion completion) override;
    void getNotarizationStateWithCompletion(NotarizationCompletion completion) override;
    void getAppAIDescriptionWithCompletion(DescriptionCompletion completion) override;
    /// The applications list that holds the item, as its container's listener tells.
    [[nodiscard]] std::shared_ptr<AppsList> getList() const override;
    void markThatHasElementInSkipList() override { m_hasElementInSkipList = true; }
    [[nodiscard]] AppsContainerPtr higherLevelRepresentation() const override { return nullptr; }
    [[nodiscard]] bool isLeftover() const override;
    void prepareForSortWithSorter(const AppsListSorter &, std::int64_t) override {}
    [[nodiscard]] QUrl getInteractiveURL() const override;
    [[nodiscard]] std::shared_ptr<AppDependencyItem> getMainBundleDependencyItem() const override;
    [[nodiscard]] QString getBundleID() const override { return m_bundleId.value_or(QString()); }
    /// The display information's binary name, else `getAlternativeDisplayName`.
    [[nodiscard]] QString getBinaryName() const override;
    [[nodiscard]] std::optional<QDateTime> getCreationDate() const override;
    [[nodiscard]] std::optional<QDateTime> getModifDate() const override;
    [[nodiscard]] std::optional<QDateTime> getLastAccessDate() const override;
    [[nodiscard]] QImage getIcon() const override;
    [[nodiscard]] std::shared_ptr<SupportedFileTypesGroup> getSupportedFileTypesGroup() const override { return nullptr; }
    [[nodiscard]] QList<std::shared_ptr<DefaultApplicationItem>> getExtensions() const override { return {}; }
    [[nodiscard]] std::optional<QString> getVersion() const override;
    [[nodiscard]] std::shared_ptr<AppDependenciesList> getDependencies() const override;
    /// The container's total size (negative as 0) as text.
    [[nodiscard]] QString getDisplaySize() const override;
    /// "" for a total size of exactly 0, else `getDisplaySize`.
    [[nodiscard]] QString getDisplaySizeOrEmptyStringIfZero() const override;
    [[nodiscard]] std::int64_t countOfDependenciesInRemove() const override;
    [[nodiscard]] bool isNewest() const override { return m_isNewest; }
    /// Tells the model listeners before and after, on every write.
    void setIsNewest(bool newest) override;
    /// For a child identifier its independent identifier is compared, else the own one (exact
    /// unique identifiers).
    [[nodiscard]] bool relatedToDomainIdentifier(const DomainIdentifierPtr &identifier) const override;
    void updateLeftoverInfoBecauseItemsChanged() override {}
    void updateInfoBecausePathsChanged() override {}
    [[nodiscard]] bool isGroupContainer() const override { return false; }
    [[nodiscard]] std::int64_t containerType() const override { return 0; }
    [[nodiscard]] bool isGroupContainerItem() const override { return parent() != nullptr; }
    /// The parent is a group of applications that displays this very object last.
    [[nodiscard]] bool isLastInGroupContainer() const override;
    /// An executable of the item lies outside the Trash.
    [[nodiscard]] bool hasAppNotInTrash() const override;
    [[nodiscard]] bool hasAppWith32bitOnlyArchitecture() const override;
    [[nodiscard]] bool isTheAppItself() const final { return m_isTheAppItself; }
    /// The unique identifier, then "|" and the main bundle's path when there is one.
    [[nodiscard]] QString dndParametersString() const override;
    [[nodiscard]] bool isConfigurationFinished() const override { return m_isConfigurationFinished; }
    void setIsConfigurationFinished(bool finished) { m_isConfigurationFinished = finished; }
    void onConfigurationFinished() override { m_isConfigurationFinished = true; }
    [[nodiscard]] std::shared_ptr<AppPermissionsItem> permissionsItem() const override { return m_permissionsItem; }
    void setPermissionsItem(const std::shared_ptr<AppPermissionsItem> &item) { m_permissionsItem = item; }
    [[nodiscard]] bool isSingleAppItem() const override { return false; }

    // The base's own members.
    [[nodiscard]] bool hasElementInSkipList() const { return m_hasElementInSkipList; }
    void setHasElementInSkipList(bool value) { m_hasElementInSkipList = value; }
    [[nodiscard]] const std::optional<QString> &bundleId() const { return m_bundleId; }
    /// Some group that carries application information holds an item.
    [[nodiscard]] bool hasAppInfoDependency() const;
    /// The display information's name for this item and its bundle identifier, else the bundle
    /// identifier.
    [[nodiscard]] QString getAlternativeDisplayName() const;

protected:
    /// Creates an item of a subclass: construction, the subclass's `setUp`, then the
    /// dependencies container and the permissions item.
    template<typename Item, typename... Args>
    [[nodiscard]] static std::shared_ptr<Item> create(Args &&...args)
    {
        auto item = std::make_shared<Item>(Private{}, std::forward<Args>(args)...);
        BaseAppItem &base = *item;
        base.setUp();
        base.finishCreation();
        return item;
    }
    /// The subclass's own set-up, before the container exists.
    virtual void setUp() {}

private:
    void finishCreation();

    std::weak_ptr<AppsContainer> m_parent;
    bool m_hasElementInSkipList = false;
    std::shared_ptr<BaseAppDisplayInfo> m_displayInfo;
    const DomainIdentifierPtr m_domainIdentifier;
    DomainGroupIdentifierPtr m_preferedGroupIdentifier;
    const std::optional<QString> m_bundleId;
    const bool m_isTheAppItself;
    DataListeners m_listeners;
    std::shared_ptr<DependenciesContainerProtocol> m_dependenciesContainer;
    std::shared_ptr<AppPermissionsItem> m_permissionsItem;
    bool m_isNewest = false;
    bool m_isConfigurationFinished = false;
    bool m_isExpanded = false;
    std::shared_ptr<ViewListeners> m_viewListeners = std::make_shared<ViewListeners>();
};

using BaseAppItemPtr = std::shared_ptr<BaseAppItem>;



} // namespace purgo
