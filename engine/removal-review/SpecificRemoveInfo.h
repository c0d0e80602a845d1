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
class SpecificRemoveInfoCustomSelection final
{
public:
    SpecificRemoveInfoCustomSelection(AppsContainerPtr item, QList<std::shared_ptr<AppDependencyItem>> dependencies)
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
using SpecificRemoveInfoCustomSelectionPtr = std::shared_ptr<SpecificRemoveInfoCustomSelection>;

/// How one application's files are chosen by an explicit request.
class SpecificRemoveInfoCustomSelectionDefinition final
{
public:
    explicit SpecificRemoveInfoCustomSelectionDefinition(AppsContainerPtr item) : item(std::move(item)) {}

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
enum SpecificRemoveInfoMode : std::int64_t {
    SpecificRemoveInfoModeAll = 0,
    SpecificRemoveInfoModeApplications = 1,
    SpecificRemoveInfoModeLeftovers = 2,
    SpecificRemoveInfoModeExtensions = 3,
};

/// What one removal request covers before the review turns it into rows: the selection of a
/// screen (`ignoringSelection` false, `mode`), or an explicit list of custom selections,
/// extensions, updates and folders that become empty.
///
///     auto request = SpecificRemoveInfo::buildFor(app, /*withoutCommonFiles*/ true);
///     const auto info = request->calculateDependencyInfo();
///
/// Main thread.
class SpecificRemoveInfo final
{
public:
    SpecificRemoveInfo() = default;

    [[nodiscard]] static std::shared_ptr<SpecificRemoveInfo> buildFor(const AppsContainerPtr &app, bool withoutCommonFiles);
    [[nodiscard]] static std::shared_ptr<SpecificRemoveInfo> buildFor(const AppsContainerPtr &app, const QString &deleteBinaryAtPath);

    /// Resolves the definitions into custom selections, in order (see the class comment).
    void addCustomSelectionsThatRepresentDefinitions(const QList<SpecificRemoveInfoCustomSelectionDefinition> &definitions);
    [[nodiscard]] const QList<SpecificRemoveInfoCustomSelectionPtr> &customSelections() const { return mutableCustomSelection; }
    void addCustomSelection(const SpecificRemoveInfoCustomSelectionPtr &selection);

    [[nodiscard]] QStringList emptyFolderPathsForRemove() const { return removePaths; }
    /// Appends the group's common folder when the group allows it and the folder exists.
    void addEmptyFolderPathForGroup(const AppsContainerPtr &group);

    [[nodiscard]] SpecificRemoveDependenciesInfo calculateDependencyInfo() const;

    void addExtensionItem(const GenericExtItemPtr &extension);
    [[nodiscard]] const QList<GenericExtItemPtr> &getExtensions() const { return extensions; }
    void addAppUpdates(const QList<std::shared_ptr<UpdaterItem>> &updates) { appUpdates.append(updates); }
    [[nodiscard]] const QList<std::shared_ptr<UpdaterItem>> &getAppUpdates() const { return appUpdates; }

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
    SpecificRemoveInfoMode mode = SpecificRemoveInfoModeAll;
    QStringList removePaths;
    QList<SpecificRemoveInfoCustomSelectionPtr> mutableCustomSelection;
    QList<GenericExtItemPtr> extensions;
    QList<std::shared_ptr<UpdaterItem>> appUpdates;

private:
    QList<AppsContainerPtr> m_appsSelected;
    std::shared_ptr<AppsListManager> m_listManager;
};
using SpecificRemoveInfoPtr = std::shared_ptr<SpecificRemoveInfo>;

} // namespace purgo
