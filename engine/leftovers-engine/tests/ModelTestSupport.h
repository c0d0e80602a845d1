#pragma once

// Fixtures of the dependency-model tests: one temporary macOS-like tree per test binary (the
// standard paths are fixed once per process), entries and containers that implement the
// application protocols, and recording fakes of the removal workers.

#include "engine/apps/protocols/DependenciesContainerProtocol.h"
#include "engine/leftovers-engine/AppDependenciesList.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/leftovers-engine/BundleTreeNode.h"
#include "engine/files/BundleDepFileItem.h"
#include "engine/files/DepFileItem.h"
#include "engine/removal-protocols/RemoveAccumulator.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace purgo::test {

// Group types the model tests list items under.
constexpr std::int32_t kExecutables = 0;
constexpr std::int32_t kSupport = 3;
constexpr std::int32_t kCaches = 8;
constexpr std::int32_t kPreferences = 10;
constexpr std::int32_t kLogs = 11;

/// The process's tree: "<root>/Users/tester" is the home folder, its ".Trash" the Trash.
QString modelRoot();
QString modelHome();
QString modelTrash();

/// An application entry with the flags the dependency model asks; everything else answers the
/// base defaults.
class FakeEntry final : public AppsContainer, public std::enable_shared_from_this<FakeEntry>
{
public:
    explicit FakeEntry(DomainIdentifierPtr identifier) : m_identifier(std::move(identifier)) {}

    /// An entry with its own container and list.
    static std::shared_ptr<FakeEntry> make(const QString &bundleId, bool leftover = false, bool single = true);

    bool leftover = false;
    bool single = true;
    bool theAppItself = false;
    /// Shown in place of the identifier when set.
    QString name;
    std::shared_ptr<class FakeContainer> container;
    /// The document types; none unless a test gives some.
    std::shared_ptr<SupportedFileTypesGroup> supportedTypes;
    /// The privacy permissions; none unless a test gives some.
    std::shared_ptr<AppPermissionsItem> permissions;
    /// How often `dependenciesContainer` was asked.
    mutable int containerAsked = 0;

    // AppsListItem
    bool isSelectableObject() const override { return true; }
    bool isExpanded() const override { return false; }
    void setIsExpanded(bool) override {}
    std::int64_t displayCountOfChildren() const override { return 0; }
    AppsListItemPtr displayChildAtIndex(std::int64_t) const override { return nullptr; }
    bool containsItem(const AppsListItemPtr &) const override { return false; }
    std::shared_ptr<ViewListeners> viewListeners() const override { return m_viewListeners; }
    void setViewListeners(std::shared_ptr<ViewListeners> listeners) override { m_viewListeners = std::move(listeners); }
    void addViewListener(const std::shared_ptr<AppsListItemViewListener> &) override {}
    void removeViewListener(const std::shared_ptr<AppsListItemViewListener> &) override {}

    // AppsContainer
    AppsContainerPtr parent() const override { return nullptr; }
    void setParent(const AppsContainerPtr &) override {}
    DomainGroupIdentifierPtr preferedGroupIdentifier() const override { return nullptr; }
    void setPreferedGroupIdentifier(const DomainGroupIdentifierPtr &) override {}
    const DomainIdentifierPtr &domainIdentifier() const override { return m_identifier; }
    std::shared_ptr<DependenciesContainerProtocol> dependenciesContainer() const override;
    DataListeners &listeners() override { return m_listeners; }
    std::shared_ptr<BaseAppDisplayInfo> displayInfo() const override { return nullptr; }
    QString displayName() const override { return name.isEmpty() ? m_identifier->uniqueIdentifier() : name; }
    void getCompanyNameWithCompletion(NameCompletion completion) override { completion(std::nullopt); }
    void getNotarizationStateWithCompletion(NotarizationCompletion completion) override { completion(nullptr); }
    void getAppAIDescriptionWithCompletion(DescriptionCompletion completion) override
    {
        if (completion)
            completion(std::nullopt);
    }
    std::shared_ptr<AppsList> getList() const override { return nullptr; }
    void markThatHasElementInSkipList() override {}
    AppsContainerPtr higherLevelRepresentation() const override { return nullptr; }
    bool isLeftover() const override { return leftover; }
    void prepareForSortWithSorter(const AppsListSorter &, std::int64_t) override {}
    QUrl getInteractiveURL() const override { return {}; }
    std::shared_ptr<AppDependencyItem> getMainBundleDependencyItem() const override { return nullptr; }
    QString getBundleID() const override { return {}; }
    QString getBinaryName() const override { return {}; }
    std::optional<QDateTime> getCreationDate() const override { return std::nullopt; }
    std::optional<QDateTime> getModifDate() const override { return std::nullopt; }
    std::optional<QDateTime> getLastAccessDate() const override { return std::nullopt; }
    QImage getIcon() const override { return {}; }
    std::shared_ptr<SupportedFileTypesGroup> getSupportedFileTypesGroup() const override { return supportedTypes; }
    QList<std::shared_ptr<DefaultApplicationItem>> getExtensions() const override { return {}; }
    std::optional<QString> getVersion() const override { return std::nullopt; }
    std::shared_ptr<AppDependenciesList> getDependencies() const override;
    QString getDisplaySize() const override { return {}; }
    QString getDisplaySizeOrEmptyStringIfZero() const override { return {}; }
    std::int64_t countOfDependenciesInRemove() const override { return 0; }
    bool isNewest() const override { return false; }
    void setIsNewest(bool) override {}
    bool relatedToDomainIdentifier(const DomainIdentifierPtr &identifier) const override { return m_identifier->isSame(identifier); }
    void updateLeftoverInfoBecauseItemsChanged() override {}
    void updateInfoBecausePathsChanged() override {}
    bool isGroupContainer() const override { return !single; }
    std::int64_t containerType() const override { return single ? 0 : 2; }
    bool isGroupContainerItem() const override { return false; }
    bool isLastInGroupContainer() const override { return false; }
    bool hasAppNotInTrash() const override { return true; }
    bool hasAppWith32bitOnlyArchitecture() const override { return false; }
    bool isTheAppItself() const override { return theAppItself; }
    QString dndParametersString() const override { return m_identifier->uniqueIdentifier(); }
    bool isConfigurationFinished() const override { return true; }
    void onConfigurationFinished() override {}
    std::shared_ptr<AppPermissionsItem> permissionsItem() const override { return permissions; }
    bool isSingleAppItem() const override { return single; }

private:
    DomainIdentifierPtr m_identifier;
    DataListeners m_listeners;
    std::shared_ptr<ViewListeners> m_viewListeners = std::make_shared<ViewListeners>();
};
using FakeEntryPtr = std::shared_ptr<FakeEntry>;

/// A dependencies container with a counter of its own, the switch of the scan lock and the
/// events its list sent.
class FakeContainer final : public DependenciesContainerProtocol,
                            public AppDependenciesListListener,
                            public std::enable_shared_from_this<FakeContainer>
{
public:
    static std::shared_ptr<FakeContainer> make(const AppsContainerPtr &owner);

    bool canChangeSelection = true;
    bool sizeFromList = false;
    bool allBinariesInTrash = false;
    /// Answered by `getTotalSize` in place of the list's sum when set.
    std::optional<std::int64_t> totalSize;
    int listChanges = 0;
    int removeListChanges = 0;
    QStringList events;
    /// The thread of the last removal event.
    const void *removalThread = nullptr;

    std::shared_ptr<AppItemListener> listener() const override { return nullptr; }
    void setListener(const std::shared_ptr<AppItemListener> &) override {}
    std::shared_ptr<AppItemUserListener> userListener() const override { return nullptr; }
    void setUserListener(const std::shared_ptr<AppItemUserListener> &) override {}
    std::int64_t getUniqueIdentifier() const override { return m_uid; }
    AppsContainerPtr getAppItem() const override { return m_owner.lock(); }
    std::shared_ptr<AppDependenciesList> dependenciesList() const override { return m_list; }
    void performCompleteRemoveSelection() override {}
    void performResetSelectionWithResetPreviousState(bool, bool) override {}
    bool hasItemsForResetSelection() const override { return false; }
    void addAllItemsTo(const std::shared_ptr<DependenciesContainerProtocol> &, bool) override {}
    void addFileItem(const std::shared_ptr<DepFileItem> &) override {}
    void addAppDependencyItem(const std::shared_ptr<AppDependencyItem> &item) override { m_list->addDependencyItem(item); }
    void removeAllItemsFrom(const std::shared_ptr<DependenciesContainerProtocol> &) override {}
    void removeAllItemsRemovedByUser() override { m_list->removeAllItemsRemovedByUser(); }
    bool isAllBinariesInTrash() const override { return allBinariesInTrash; }
    int getRemoveState() const override { return m_list->getRemoveState(); }
    void setSelection(bool selected) override { m_list->setSelection(selected); }
    void selectWithKeepCommonServiceFiles() override {}
    bool areAllSelected() const override { return false; }
    bool hasAnySelected() const override { return false; }
    bool hasAnyPossibleToSelect() const override { return false; }
    bool isAllServiceFilesSelected() const override { return false; }
    bool hasItemsThatCanBeRemoved() const override { return true; }
    bool isCanChangeSelection() const override { return canChangeSelection; }
    /// True unless `sizeFromList` is set; then whether the list's sizes are all known.
    bool isSizeCalculated() const override { return !sizeFromList || m_list->isAllDependenciesCalculated(); }
    std::int64_t getTotalSize() const override { return totalSize.value_or(m_list->getTotalSize()); }
    std::uint64_t getSizeOfDependenciesInRemoveList() const override { return m_list->getSizeOfDependenciesInRemoveList(); }

    void onDepencyItemAdded(const AppDependencyItemPtr &item, const AppDependencyGroupPtr &group) override;
    void onDepencyItemRemoved(const AppDependencyItemPtr &item, const AppDependencyGroupPtr &group) override;
    void onDependencyRemoveListChangedIn(const std::shared_ptr<AppDependenciesList> &) override { ++removeListChanges; }
    void onDependenciesListChanged(const std::shared_ptr<AppDependenciesList> &) override { ++listChanges; }

private:
    std::int64_t m_uid = 0;
    std::weak_ptr<AppsContainer> m_owner;
    std::shared_ptr<AppDependenciesList> m_list;
};

/// Runs the main thread's queued work (group registrations, removal completions).
void drainMainQueue();

/// The sums of a list must equal the sums over its groups (the uncertain one left out).
void expectSumsMatchGroups(const AppDependenciesList &list);

/// A temporary folder inside the process's tree per test, the generator emptied, the model's
/// services reset to test fakes (no scan, no size calculation, an empty skip list) and force
/// selection enabled.
class ModelFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// A path inside this test's folder.
    [[nodiscard]] QString path(const QString &relative) const;
    QString file(const QString &relative, const QByteArray &data = "x");
    QString folder(const QString &relative);
    /// An application (or other) bundle with an Info.plist naming `bundleId` (none when empty).
    QString bundle(const QString &relative, const QString &bundleId);
    /// A bundle folder that has no identifier and never gets one (a script droplet).
    QString droplet(const QString &relative);
    /// A dependency file item of the existing path (its tree read to `deep` levels).
    DepFileItemPtr depItem(const QString &path, std::int32_t group, int deep = 0);
    /// A bundle item of an existing bundle; `group` when the name does not give one.
    BundleDepFileItemPtr bundleItem(const QString &path, std::int32_t group = -1);
    /// The cached dependency item of a new dependency file item of the path, its size set when
    /// `size` is not negative.
    AppDependencyItemPtr item(const QString &path, std::int32_t group, qint64 size = -1);

    int m_selectionNotices = 0;
    std::atomic<int> m_sizeCalculationStarts{0};
    bool m_scanning = false;

private:
    QString m_dir;
};

/// Records what a removal run's collectors were given.
class RecordingAccumulator final : public RemoveAccumulator,
                                   public PreremovalAlertRegistry,
                                   public LockedFilesRegistry,
                                   public VolumesRegistry
{
public:
    PreremovalAlertRegistry &preremoveAlertManager() override { return *this; }
    LockedFilesRegistry &lockedFilesManager() override { return *this; }
    VolumesRegistry &volumesCollector() override { return *this; }
    void addApplicationToRemove(const std::shared_ptr<BundleDepFileItem> &bundle) override { applications.append(bundle->getPath()); }
    void addPath(const QString &path) override { paths.append(path); }
    void addInfoAboutExtension(const BrowserPluginExtItemInterfacePtr &) override {}
    void addAppDependencyItem(const UnifiedRemoveFileItem &item) override { locked.append(item.getUnifiedRemoveFileItemPath()); }
    void addItem(const UnifiedRemoveFileItem &item) override { volumes.append(item.getUnifiedRemoveFileItemPath()); }

    QStringList applications;
    QStringList paths;
    QStringList locked;
    QStringList volumes;
};

} // namespace purgo::test
