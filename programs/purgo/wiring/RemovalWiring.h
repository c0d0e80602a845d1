#pragma once

#include "engine/removal-engine/RemovalServices.h"

#include <memory>

namespace purgo {

/// The removal engine's view of the user's session login items.
class SharedSessionLoginItems final : public SessionLoginItemsStore
{
public:
    bool removeRecord(const std::shared_ptr<const SessionLoginItemRecord> &record, qint32 *errorNumber,
                      std::optional<platform::SessionLoginItemsFile::RemovedItem> *taken) override;
    bool addRecord(const std::shared_ptr<const SessionLoginItemRecord> &record) override;
};

/// Joins the removal engine and the review model to the libraries around them. The program
/// calls it once, after `wireScan`; a later call replaces what an earlier one set.
///
/// - The applications list manager, and every "ItemSelectionChangedNotificationName", mark the
///   selection manager's summaries as changed.
/// - Application rows ask the shared list manager's lists whether they still hold an entry.
/// - The removal log: a `QOLogAsync` per run; Dock backups in the log folder's "DockBackups".
/// - The session login items: removed and added through the shared `SessionLoginItems`, and
///   asked (refreshed) whether they still hold a record; the Dock is asked for its icons.
/// - The decoder of the shipped launch script that starts the run's shell tasks.
/// - The workers that remove files and session login items.
/// - The review rows' size requests ahead of others (`wireReviewSizeRequests`).
///
/// The Finder confirmation keeps its stand-in (answers yes), and the running applications come
/// from the process table (the default). The Trash monitor's commands are `wireShell`'s.
void wireRemoval();

} // namespace purgo
