#pragma once

#include "engine/extensions/model/ExtGroup.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

#include <memory>
#include <mutex>
#include <optional>

namespace purgo::extensions {

/// A group filled by a quick listing of a few folders and then a Spotlight query over the disk
/// (installation files). A path found both ways is one item: the group keeps the items it made
/// in this scan by path, and adds each on the main queue.
class ExtGroupWithSpotlightSearch : public GenericExtGroup
{
public:
    using GenericExtGroup::GenericExtGroup;

    /// Also forgets the items made in the last scan.
    void clearContent() override;

    /// The item made in this scan for the path, or none.
    [[nodiscard]] GenericExtItemPtr findCreatedItemByPath(const std::optional<QString> &path) const;
    /// The item made earlier in this scan for the path; else a new one (not switchable), kept
    /// and added to the group on the main queue, returned at once. None for no path.
    GenericExtItemPtr addItemWithContentPath(const std::optional<QString> &path);
    /// For a path the fast scan would take: its item goes on the user's skip list. Answers the
    /// file-name test.
    bool addToSkipListItemWithPath(const QString &path);

    /// The group's item for a path; none in this class.
    [[nodiscard]] virtual GenericExtItemPtr buildItemWithContentPath(const QString &) { return nullptr; }
    /// The Spotlight predicate; none skips the query.
    [[nodiscard]] virtual std::optional<QString> spotlightQueryString() const { return std::nullopt; }
    /// The folders listed (not walked) before the query.
    [[nodiscard]] virtual QStringList pathsOfFoldersForFastScan() const { return {}; }
    [[nodiscard]] virtual bool isCanBuildItemWithFileNameDuringFastScan(const QString &) const { return false; }
    /// A query result outside the system's folders ("/bin/", "/Library/", "/private/", ...) and
    /// outside the user's Library folder.
    [[nodiscard]] bool isCanBuildItemWithPathDuringSpotlightScan(const QString &path) const;

protected:
    [[nodiscard]] std::shared_ptr<ExtScanner> buildScanner() override;
    /// Found files have no dependency items.
    void updateDependenciesOfAllItems() override {}

private:
    mutable std::mutex m_createdMutex;
    QHash<QString, GenericExtItemPtr> m_createdItemsByPaths;
};

/// Installation files: disk images, installer packages and iOS applications.
class InstallationsExtGroup final : public ExtGroupWithSpotlightSearch
{
public:
    InstallationsExtGroup() : ExtGroupWithSpotlightSearch(ExtGroupInstallations, std::nullopt) {}

    [[nodiscard]] GenericExtItemPtr buildItemWithContentPath(const QString &path) override;
    /// "(kMDItemFSName ENDSWITH[c] '.pkg') OR (kMDItemFSName ENDSWITH[c] '.dmg')".
    [[nodiscard]] std::optional<QString> spotlightQueryString() const override;
    /// The user's Downloads folder and the two iTunes download folders of the home folder.
    [[nodiscard]] QStringList pathsOfFoldersForFastScan() const override;
    /// ".dmg", ".pkg" or ".ipa", in any letter case.
    [[nodiscard]] bool isCanBuildItemWithFileNameDuringFastScan(const QString &path) const override;
};

/// Lists the fast-scan folders on the global queue, then starts the Spotlight query on the main
/// queue and completes; the query's items arrive later, on the main queue.
class ExtScannerBySpotlight final : public ExtScanner, public std::enable_shared_from_this<ExtScannerBySpotlight>
{
public:
    explicit ExtScannerBySpotlight(std::weak_ptr<ExtGroupWithSpotlightSearch> group) : m_group(std::move(group)) {}

    void startScanWithDelegate(const std::shared_ptr<GenericExtGroup> &delegate, Completion completion) override;
    /// The query's scope: the root folder.
    [[nodiscard]] static QStringList buildSearchFolders();

private:
    void findItemsInFolders(const std::shared_ptr<ExtGroupWithSpotlightSearch> &group);
    void findItemsUsingSpotlight();

    std::weak_ptr<ExtGroupWithSpotlightSearch> m_group;
};

} // namespace purgo::extensions
