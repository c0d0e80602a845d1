#pragma once

#include "engine/apps-list/AppsList.h"
#include "engine/apps-model/BaseAppItem.h"
#include "platform/Bundle.h"

#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <memory>

namespace purgo {

class ApplicationsDirectoryLightScanner;

/// An entry of the provisional list: an application bundle the light scan found, with only what
/// its bundle tells cheaply (identifier, name, icon path, modification date).
class FakeAppItem final : public BaseAppItem
{
public:
    FakeAppItem(Private p, DomainIdentifierPtr identifier, QString path);

    /// The item of the bundle at the local `path`; null for a null identifier.
    [[nodiscard]] static std::shared_ptr<FakeAppItem> make(const DomainIdentifierPtr &identifier, const QString &path);

    /// The bundle's file URL (made when asked: the list is built while the scan starts).
    [[nodiscard]] QUrl url() const { return QUrl::fromLocalFile(m_path); }
    /// The unique identifier, "|", then the bundle's path: what a dragged row carries.
    [[nodiscard]] QString dndParametersString() const override;

private:
    QString m_path;
};

/// The applications list shown before the full scan has finished: one `FakeAppItem` per
/// bundle the light scanner reported, in its order. Sort settings are read from and written to
/// the real list given at creation, so both share them. Built once, never changed.
///
///     auto fake = FakeAppsList::make(AppsListManager::sharedManager()->installedList());
///     delegate->onLightScanFound(fake->countOfApps());
class FakeAppsList final : public ApplicationsListProtocol
{
    struct Private
    {
    };

public:
    FakeAppsList(Private, AppsListPtr list, QList<AppsContainerPtr> applications);

    /// The items of the shared light scanner's paths; null for a null list.
    [[nodiscard]] static std::shared_ptr<FakeAppsList> make(const AppsListPtr &list);
    /// The items of the scanner's paths, made from the bundles it already read. While the
    /// scanner's collection has not changed, the list made last for `list` is handed again.
    [[nodiscard]] static std::shared_ptr<FakeAppsList> make(const AppsListPtr &list, const ApplicationsDirectoryLightScanner &scanner);
    /// The items of `paths`, in their order (tests, benchmarks).
    [[nodiscard]] static std::shared_ptr<FakeAppsList> make(const AppsListPtr &list, const QStringList &paths);
    /// The item of one bundle path; null when it is no folder, has no bundle identifier or the
    /// identifier is refused.
    [[nodiscard]] static std::shared_ptr<FakeAppItem> makeFakeAppItem(const QString &path);
    /// The same, from `bundle` (the bundle at `path`, already opened); null as well when `path`
    /// is no longer a folder.
    [[nodiscard]] static std::shared_ptr<FakeAppItem> makeFakeAppItem(const QString &path, const platform::BundlePtr &bundle);

    [[nodiscard]] const AppsListPtr &list() const { return m_list; }
    [[nodiscard]] const QList<AppsContainerPtr> &applications() const { return m_applications; }

    // ApplicationsListProtocol
    [[nodiscard]] SORT_TYPE displaySortType() const override { return m_list->displaySortType(); }
    void setDisplaySortType(SORT_TYPE sort) override { m_list->setDisplaySortType(sort); }
    /// The items as they are, whatever the sort.
    [[nodiscard]] QList<AppsContainerPtr> getAppsWithSort(SORT_TYPE) override { return m_applications; }
    [[nodiscard]] const AppsListSorter &sorter() const override { return m_list->sorter(); }
    [[nodiscard]] bool sortBySelected() const override { return m_list->sortBySelected(); }
    void setSortBySelected(bool selected) override { m_list->setSortBySelected(selected); }
    [[nodiscard]] bool sortByUnused() const override { return m_list->sortByUnused(); }
    void setSortByUnused(bool unused) override { m_list->setSortByUnused(unused); }
    [[nodiscard]] std::int32_t type() const override { return m_list->type(); }
    [[nodiscard]] std::int64_t countOfApps() const override { return m_applications.size(); }
    [[nodiscard]] bool isHasAppsThatSearchDependencies() override { return true; }

private:
    AppsListPtr m_list;
    QList<AppsContainerPtr> m_applications;
};

} // namespace purgo
