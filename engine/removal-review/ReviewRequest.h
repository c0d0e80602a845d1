#pragma once

#include "engine/apps/protocols/AppsContainer.h"
#include "engine/removal-protocols/ExtensionItems.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace purgo {

class AppDependencyItem;
class AppsListManager;
class UpdaterItem;

/// One application and exactly the related files chosen for it.
class ReviewRequestCustomSelection final
{
public:
    ReviewRequestCustomSelection(AppsContainerPtr item, QList<std::shared_ptr<AppDependencyItem>> dependencies)
        : m_item(std::move(item)), m_dependencies(std::move(dependencies))
    {
    }

    [[nodiscard]] const AppsContainerPtr &item() const { return m_item; }
    void setItem(AppsContainerPtr item) { m_item = std::move(item); }
    [[nodiscard]] const QList<std::shared_ptr<AppDependencyItem>> &dependencies() const { return m_dependencies; }
    void setDependencies(QList<std::shared_ptr<AppDependencyItem>> dependencies) { m_dependencies = std::move(dependencies); }

private:
    AppsContainerPtr m_item;
    QList<std::shared_ptr<AppDependencyItem>> m_dependencies;
};
using ReviewRequestCustomSelectionPtr = std::shared_ptr<ReviewRequestCustomSelection>;

/// How one application's files are chosen by an explicit request.
class ReviewRequestCustomSelectionDefinition final
{
public:
    explicit ReviewRequestCustomSelectionDefinition(AppsContainerPtr item) : item(std::move(item)) {}

    AppsContainerPtr item;
    /// Leave out the files other applications share.
    bool withoutCommonFiles = false;
    /// Reset: leave out the groups the application needs to run.
    bool selectForReset = false;
    /// Remove only the file at this path (of a group of executables).
    std::optional<QString> deleteBinaryPath;
};

/// How many files a request's custom selections hold and how large they are.
struct SpecificRemoveDependenciesInfo
{
    std::int64_t count = 0;
    std::int64_t size = 0;
    bool isSizeCalculated = true;
};

/// Which screen's selection a selection request covers.
enum ReviewRequestMode : std::int64_t {
    ReviewRequestModeAll = 0,
    ReviewRequestModeApplications = 1,
    ReviewRequestModeLeftovers = 2,
    ReviewRequestModeExtensions = 3,
};

/// What the review does with a request: remove what it covers, or update the applications it
/// names.
enum class ReviewRequestKind { remove, update };

/// What one request of the review covers before the review turns it into rows: for a removal,
/// the selection of a screen (`ignoringSelection` false, `mode`), or an explicit list of custom
/// selections, extensions and folders that become empty; for an update, the updates to install.
///
///     auto request = ReviewRequest::buildFor(app, /*withoutCommonFiles*/ true);
///     const auto info = request->calculateDependencyInfo();
///     auto update = ReviewRequest::forUpdates(ticked);   // kind() == ReviewRequestKind::update
///
/// Main thread.
class ReviewRequest final
{
public:
    ReviewRequest() = default;

    [[nodiscard]] static std::shared_ptr<ReviewRequest> buildFor(const AppsContainerPtr &app, bool withoutCommonFiles);
    [[nodiscard]] static std::shared_ptr<ReviewRequest> buildFor(const AppsContainerPtr &app, const QString &deleteBinaryAtPath);
    /// The request to update `updates`, whatever any screen has selected.
    [[nodiscard]] static std::shared_ptr<ReviewRequest> forUpdates(const QList<std::shared_ptr<UpdaterItem>> &updates);

    [[nodiscard]] ReviewRequestKind kind() const { return m_kind; }

    /// Resolves the definitions into custom selections, in order (see the class comment).
    void addCustomSelectionsThatRepresentDefinitions(const QList<ReviewRequestCustomSelectionDefinition> &definitions);
    [[nodiscard]] const QList<ReviewRequestCustomSelectionPtr> &customSelections() const { return mutableCustomSelection; }
    void addCustomSelection(const ReviewRequestCustomSelectionPtr &selection);

    [[nodiscard]] QStringList emptyFolderPathsForRemove() const { return removePaths; }
    /// Appends the group's common folder when the group allows it and the folder exists.
    void addEmptyFolderPathForGroup(const AppsContainerPtr &group);

    [[nodiscard]] SpecificRemoveDependenciesInfo calculateDependencyInfo() const;

    void addExtensionItem(const GenericExtItemPtr &extension);
    [[nodiscard]] const QList<GenericExtItemPtr> &getExtensions() const { return extensions; }
    /// The updates of an update request (empty for a removal).
    [[nodiscard]] const QList<std::shared_ptr<UpdaterItem>> &getAppUpdates() const { return m_appUpdates; }

    /// With no file found and exactly one application named, calls `didFindApp` with its name.
    void checkOnResetForSingleAppWithInfo(const SpecificRemoveDependenciesInfo &info,
                                          const std::function<void(const QString &name)> &didFindApp) const;

    [[nodiscard]] const QList<AppsContainerPtr> &appsSelected() const { return m_appsSelected; }

    /// Where definitions find applications again by identifier (the shared list manager when
    /// null).
    void setListManager(const std::shared_ptr<AppsListManager> &manager) { m_listManager = manager; }

    bool dragAndDrop = false;
    bool triedToAddItself = false;
    bool ignoringSelection = false;
    bool displayRemoveDialogAnimated = true;
    bool hasSelectionForReset = false;
    ReviewRequestMode mode = ReviewRequestModeAll;
    QStringList removePaths;
    QList<ReviewRequestCustomSelectionPtr> mutableCustomSelection;
    QList<GenericExtItemPtr> extensions;

private:
    ReviewRequestKind m_kind = ReviewRequestKind::remove;
    QList<std::shared_ptr<UpdaterItem>> m_appUpdates;
    QList<AppsContainerPtr> m_appsSelected;
    std::shared_ptr<AppsListManager> m_listManager;
};
using ReviewRequestPtr = std::shared_ptr<ReviewRequest>;

} // namespace purgo
