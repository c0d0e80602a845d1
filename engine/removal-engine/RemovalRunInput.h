#pragma once

#include "engine/removal-engine/LockedFiles.h"
#include "engine/removal-engine/PreOperationsCloseAlertManager.h"
#include "engine/removal-engine/TrashFolders.h"
#include "engine/removal-protocols/RemoveAccumulator.h"
#include "engine/removal-protocols/UnifiedRemoveProtocols.h"
#include "engine/removal-tasks/AlertSheetHost.h"
#include "engine/removal-tasks/ScriptObjects.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

#include <memory>
#include <optional>

namespace purgo {

/// The collectors of one removal run: the close-applications manager (for a removal), the
/// locked-files manager and the volumes collector, all made with the accumulator. The items get
/// it in the pipeline's prepare step; the pipeline reads the concrete managers afterwards.
class RemovalRunAccumulator final : public RemoveAccumulator
{
public:
    RemovalRunAccumulator();

    [[nodiscard]] PreOperationsCloseAlertManager &preremoveAlertManager() override { return *m_preremoveAlertManager; }
    [[nodiscard]] LockedFilesRemoveAlertManager &lockedFilesManager() override { return m_lockedFilesManager; }
    [[nodiscard]] VolumesCollector &volumesCollector() override { return m_volumesCollector; }
    [[nodiscard]] const std::shared_ptr<PreOperationsCloseAlertManager> &preremoveAlertManagerPtr() const
    {
        return m_preremoveAlertManager;
    }

private:
    const std::shared_ptr<PreOperationsCloseAlertManager> m_preremoveAlertManager;
    LockedFilesRemoveAlertManager m_lockedFilesManager;
    VolumesCollector m_volumesCollector;
};

/// The input of one removal run, filled by the review model and handed to the pipeline. The
/// lists are values: set and read as copies.
class MultiStepRemoverData final
{
public:
    /// Where the run's sheets are shown: the close-applications alert, the folder-access panel,
    /// the Finder alerts of the file remover.
    std::weak_ptr<AlertSheetHost> windowForFinderAlert;
    /// True: files and empty folders are deleted; false: they go to the Trash. One value a run.
    bool unifiedRemoverUsePermanentRemoveForFiles = false;
    std::optional<QList<UnifiedRemoveItemPtr>> unifiedRemoverItems;
    std::optional<QList<UnifiedRemoveDocIconItemPtr>> unifiedDockItems;
    /// Folders removed at the end when they hold nothing then.
    std::optional<QStringList> emptyFoldersForRemove;
    /// Run before the files are removed; the pipeline appends to it.
    std::shared_ptr<CompoundBashScript> compoundBashScriptBeforeRemove = std::make_shared<CompoundBashScript>();
    /// Run after the removal.
    std::shared_ptr<CompoundBashScript> compoundBashScriptAfterRemove = std::make_shared<CompoundBashScript>();
    std::weak_ptr<UnifiedRemoverProgressListener> unifiedRemoverProgressListener;
};

} // namespace purgo
