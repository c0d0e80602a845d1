#pragma once

#include "engine/apps-model/BaseAppItem.h"
#include "engine/apps/protocols/AppsGroupContainer.h"
#include "engine/leftovers-engine/AppsGroupInfo.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace purgo {

class AppsList;
class AppsListManager;
class AppsGroupItem;
using AppsGroupItemPtr = std::shared_ptr<AppsGroupItem>;

/// The entry of the applications list that stands for several applications at once: those of
/// one suite folder, or those the knowledge base puts into one domain group. It shows its
/// members as child rows; its dependencies container holds the files of all members plus the
/// group's own folder files, and its dates, icon, developer name, notarisation and permissions
/// are derived from its members.
///
/// Its children are ordinary single-application entries with child identifiers
/// ("ch:<member><<<g:<group>"), which the applications list holds as well. `children` are the
/// current members; `filteredChildren` the rows shown under the current search text (changed
/// only at creation and by `applyFilter`); `savedChildren` the members made at creation, by
/// which the group finds its list again.
///
/// A model object of the main thread; notifications go synchronously to its listeners. The
/// only background work is the developer-name collection, which asks the members on the main
/// thread one after another and waits at most `developerNameWait()` for each.
///
///     const AppsGroupItemPtr group = AppsGroupItem::make(info);   // the applications list does this
///     group->applyFilter(searchText);
///     if (group->canRemoveCombinedPath()) removal.addPath(*group->commonPath());
class AppsGroupItem final : public BaseAppItem, public AppsGroupContainer
{
public:
    AppsGroupItem(Private p, DomainGroupIdentifierPtr identifier, AppsGroupInfoPtr info, std::weak_ptr<AppsListManager> manager);

    /// `initWithInfo:` with the shared applications-list manager; null for null information.
    [[nodiscard]] static AppsGroupItemPtr make(const AppsGroupInfoPtr &info);
    /// The same with a given manager (its lists hold the children).
    [[nodiscard]] static AppsGroupItemPtr make(const AppsGroupInfoPtr &info, const std::shared_ptr<AppsListManager> &manager);

    /// How long the developer-name collection waits for one member (30 s; tests shorten it).
    [[nodiscard]] static std::chrono::milliseconds developerNameWait();
    static void setDeveloperNameWait(std::chrono::milliseconds wait);

    // The group's own members.
    [[nodiscard]] std::optional<QString> commonPath() const override { return m_commonPath; }
    void setCommonPath(const std::optional<QString> &path) { m_commonPath = path; }
    [[nodiscard]] const AppsGroupInfoPtr &creationInfo() const { return m_creationInfo; }
    /// Shows every member for an empty text or one the group's name contains (letter case
    /// ignored), else the members whose names contain it.
    void applyFilter(const std::optional<QString> &text);
    [[nodiscard]] const QList<AppsContainerPtr> &filteredChildren() const { return m_filteredChildren; }
    [[nodiscard]] const QList<AppsContainerPtr> &savedChildren() const { return m_savedChildren; }
    [[nodiscard]] QList<AppsContainerPtr> childrenCopy() const { return m_children; }
    /// Recomputes notarisation, developer name and permissions from the members.
    void updateGroupInfoFromChildren();
    /// Re-adds the saved members that live in the group's list.
    void restoreSavedChildrenInCurrentList();
    [[nodiscard]] bool isGroupContainsSkipOrSystemBundles() const;
    /// Whether the group's folder holds this program (worked out once, then cached).
    [[nodiscard]] bool isGroupContainsMainBundle() const;
    [[nodiscard]] bool calculateIsGroupContainsMainBundle() const;

    // AppsGroupContainer.
    void add(const AppsContainerPtr &child) override;
    void remove(const AppsContainerPtr &child) override;
    /// The first member whose own identifier equals `identifier` exactly (or whose child
    /// identifier does).
    [[nodiscard]] AppsContainerPtr getChildWithDomainIdentifier(const DomainIdentifierPtr &identifier) const override;
    void moveToPreferedList() override;
    void updateChildrenSecurityAndPermissionsSummary() override { updateGroupInfoFromChildren(); }
    void addSkipPath(const QString &path) override;
    /// The folder may go with the group only when it holds neither this program nor a
    /// skip-listed or system bundle.
    [[nodiscard]] bool canRemoveCombinedPath() const override;

    // AppsListItem and AppsContainer.
    [[nodiscard]] std::int64_t displayCountOfChildren() const override { return m_filteredChildren.size(); }
    [[nodiscard]] AppsListItemPtr displayChildAtIndex(std::int64_t index) const override;
    [[nodiscard]] bool containsItem(const AppsListItemPtr &item) const override;
    void getCompanyNameWithCompletion(NameCompletion completion) override;
    void getNotarizationStateWithCompletion(NotarizationCompletion completion) override;
    void prepareForSortWithSorter(const AppsListSorter &sorter, std::int64_t sortType) override;
    [[nodiscard]] QUrl getInteractiveURL() const override;
    [[nodiscard]] std::optional<QDateTime> getCreationDate() const override;
    [[nodiscard]] std::optional<QDateTime> getModifDate() const override;
    [[nodiscard]] std::optional<QDateTime> getLastAccessDate() const override;
    [[nodiscard]] QImage getIcon() const override;
    [[nodiscard]] QList<std::shared_ptr<DefaultApplicationItem>> getExtensions() const override;
    void updateInfoBecausePathsChanged() override;
    [[nodiscard]] bool isGroupContainer() const override { return true; }
    [[nodiscard]] std::int64_t containerType() const override { return m_commonPath ? 1 : 2; }

private:
    void createFromInfo();
    [[nodiscard]] AppsContainerPtr self() const;
    [[nodiscard]] std::shared_ptr<AppsList> preferredList(const QList<AppsContainerPtr> &members) const;

    std::optional<QString> m_commonPath;
    const AppsGroupInfoPtr m_creationInfo;
    const std::weak_ptr<AppsListManager> m_manager;
    QList<AppsContainerPtr> m_filteredChildren;
    QList<AppsContainerPtr> m_savedChildren;
    QList<AppsContainerPtr> m_children;
    mutable std::optional<bool> m_isGroupContainsMainBundleCachedValue;
};

} // namespace purgo
