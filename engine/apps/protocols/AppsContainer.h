#pragma once

#include "engine/kb/domains/DomainIdentifier.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtGui/QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

/// The protocols of the applications list's entries: what screens, sorters, lists, the
/// dependency model and removal ask of an application entry, whatever its class (one installed
/// application, a group of applications, the main window's placeholder).
///
/// Header only, so that the dependency model below the application model can use entries
/// without linking it.
namespace purgo {

template<typename T>
class Listeners;

class AppDependenciesList;
class AppDependencyItem;
class AppPermissionsItem;
class AppsList;
class AppsListSorter;
class BaseAppDisplayInfo;
class DefaultApplicationItem;
class DependenciesContainerProtocol;
class NotarizationStateWrapper;
class SupportedFileTypesGroup;

class AppsListItem;
class AppsContainer;
using AppsListItemPtr = std::shared_ptr<AppsListItem>;
using AppsContainerPtr = std::shared_ptr<AppsContainer>;

/// The views of a row: told when what they show of the item changed.
class AppsListItemViewListener
{
public:
    virtual ~AppsListItemViewListener() = default;
    virtual void applistItemParametersChanged() = 0;
};

/// One row of the applications list (an entry, or the list's root item).
class AppsListItem
{
public:
    virtual ~AppsListItem() = default;

    [[nodiscard]] virtual bool isSelectableObject() const = 0;
    [[nodiscard]] virtual bool isExpanded() const = 0;
    virtual void setIsExpanded(bool expanded) = 0;
    [[nodiscard]] virtual std::int64_t displayCountOfChildren() const = 0;
    /// Null outside the children.
    [[nodiscard]] virtual AppsListItemPtr displayChildAtIndex(std::int64_t index) const = 0;
    [[nodiscard]] virtual bool containsItem(const AppsListItemPtr &item) const = 0;

    using ViewListeners = Listeners<AppsListItemViewListener>;
    [[nodiscard]] virtual std::shared_ptr<ViewListeners> viewListeners() const = 0;
    virtual void setViewListeners(std::shared_ptr<ViewListeners> listeners) = 0;
    virtual void addViewListener(const std::shared_ptr<AppsListItemViewListener> &listener) = 0;
    virtual void removeViewListener(const std::shared_ptr<AppsListItemViewListener> &listener) = 0;
};

/// The model listener of an entry (the applications list that holds it).
class AppItemDataListener
{
public:
    virtual ~AppItemDataListener() = default;
    virtual void onAppItemWillChange(const AppsContainerPtr &item) = 0;
    virtual void onAppItemDidChange(const AppsContainerPtr &item) = 0;
    virtual void onAppItemWillChangeParent(const AppsContainerPtr &item, const AppsContainerPtr &parent) = 0;
    virtual void onAppItemDidChangeParent(const AppsContainerPtr &item, const AppsContainerPtr &parent) = 0;
};

/// An application entry of the applications list. Every member is required of an implementer;
/// the application model's `BaseAppItem` gives the base behaviour of each.
///
/// Entries are shared objects created and changed on the main thread.
class AppsContainer : public AppsListItem
{
public:
    using NameCompletion = std::function<void(const std::optional<QString> &name)>;
    using NotarizationCompletion = std::function<void(const std::shared_ptr<NotarizationStateWrapper> &state)>;
    using DescriptionCompletion = std::function<void(const std::optional<QString> &description)>;
    using DataListeners = Listeners<AppItemDataListener>;

    /// The group that shows this entry as a child (not owned).
    [[nodiscard]] virtual AppsContainerPtr parent() const = 0;
    virtual void setParent(const AppsContainerPtr &parent) = 0;
    [[nodiscard]] virtual DomainGroupIdentifierPtr preferedGroupIdentifier() const = 0;
    virtual void setPreferedGroupIdentifier(const DomainGroupIdentifierPtr &identifier) = 0;
    /// The identifier under which the entry's files are matched; never null.
    [[nodiscard]] virtual const DomainIdentifierPtr &domainIdentifier() const = 0;
    [[nodiscard]] virtual std::shared_ptr<DependenciesContainerProtocol> dependenciesContainer() const = 0;
    [[nodiscard]] virtual DataListeners &listeners() = 0;
    [[nodiscard]] virtual std::shared_ptr<BaseAppDisplayInfo> displayInfo() const = 0;
    [[nodiscard]] virtual QString displayName() const = 0;
    /// Each calls its completion exactly once (the description query only when one is given).
    virtual void getCompanyNameWithCompletion(NameCompletion completion) = 0;
    virtual void getNotarizationStateWithCompletion(NotarizationCompletion completion) = 0;
    virtual void getAppAIDescriptionWithCompletion(DescriptionCompletion completion) = 0;
    [[nodiscard]] virtual std::shared_ptr<AppsList> getList() const = 0;
    virtual void markThatHasElementInSkipList() = 0;
    [[nodiscard]] virtual AppsContainerPtr higherLevelRepresentation() const = 0;
    /// The entry stands for the remains of a deleted application.
    [[nodiscard]] virtual bool isLeftover() const = 0;
    virtual void prepareForSortWithSorter(const AppsListSorter &sorter, std::int64_t sortType) = 0;
    /// A file URL of the main bundle; empty when there is none.
    [[nodiscard]] virtual QUrl getInteractiveURL() const = 0;
    [[nodiscard]] virtual std::shared_ptr<AppDependencyItem> getMainBundleDependencyItem() const = 0;
    /// The bundle identifier, case kept; empty when the entry has none.
    [[nodiscard]] virtual QString getBundleID() const = 0;
    [[nodiscard]] virtual QString getBinaryName() const = 0;
    [[nodiscard]] virtual std::optional<QDateTime> getCreationDate() const = 0;
    [[nodiscard]] virtual std::optional<QDateTime> getModifDate() const = 0;
    [[nodiscard]] virtual std::optional<QDateTime> getLastAccessDate() const = 0;
    [[nodiscard]] virtual QImage getIcon() const = 0;
    [[nodiscard]] virtual std::shared_ptr<SupportedFileTypesGroup> getSupportedFileTypesGroup() const = 0;
    [[nodiscard]] virtual QList<std::shared_ptr<DefaultApplicationItem>> getExtensions() const = 0;
    [[nodiscard]] virtual std::optional<QString> getVersion() const = 0;
    [[nodiscard]] virtual std::shared_ptr<AppDependenciesList> getDependencies() const = 0;
    [[nodiscard]] virtual QString getDisplaySize() const = 0;
    [[nodiscard]] virtual QString getDisplaySizeOrEmptyStringIfZero() const = 0;
    [[nodiscard]] virtual std::int64_t countOfDependenciesInRemove() const = 0;
    [[nodiscard]] virtual bool isNewest() const = 0;
    virtual void setIsNewest(bool newest) = 0;
    [[nodiscard]] virtual bool relatedToDomainIdentifier(const DomainIdentifierPtr &identifier) const = 0;
    virtual void updateLeftoverInfoBecauseItemsChanged() = 0;
    virtual void updateInfoBecausePathsChanged() = 0;
    [[nodiscard]] virtual bool isGroupContainer() const = 0;
    /// 0: not a group; a group answers 1 with a common folder path, else 2.
    [[nodiscard]] virtual std::int64_t containerType() const = 0;
    [[nodiscard]] virtual bool isGroupContainerItem() const = 0;
    [[nodiscard]] virtual bool isLastInGroupContainer() const = 0;
    [[nodiscard]] virtual bool hasAppNotInTrash() const = 0;
    [[nodiscard]] virtual bool hasAppWith32bitOnlyArchitecture() const = 0;
    /// The entry is the running program itself.
    [[nodiscard]] virtual bool isTheAppItself() const = 0;
    [[nodiscard]] virtual QString dndParametersString() const = 0;
    [[nodiscard]] virtual bool isConfigurationFinished() const = 0;
    virtual void onConfigurationFinished() = 0;
    [[nodiscard]] virtual std::shared_ptr<AppPermissionsItem> permissionsItem() const = 0;

    /// True for the entry class of one application (installed, or the remains of one); false
    /// for groups of applications and the placeholder. The dependency model's owner tests use it.
    [[nodiscard]] virtual bool isSingleAppItem() const = 0;
};

/// An entry with the name of one of its dependency groups.
struct AppWithGroup
{
    AppsContainerPtr app;
    QString groupName;
};

/// What the dependency model asks of an applications list (the list's own class implements it).
class AppsListContents
{
public:
    virtual ~AppsListContents() = default;
    /// Calls `action` with every entry of the list, group members included.
    virtual void iterateAllItemsWithAction(const std::function<void(const AppsContainerPtr &item)> &action) const = 0;
    /// The entry with that identifier, or null.
    [[nodiscard]] virtual AppsContainerPtr getAppWithIdentifier(const DomainIdentifierPtr &identifier) const = 0;
};

} // namespace purgo
