#pragma once

#include "engine/history/model/HRCustomLogs.h"
#include "engine/history/model/HRViewModels.h"

#include <memory>
#include <optional>

namespace purgo {

class DockChanger;

/// A logged Dock state: "Restore" puts the Dock back into the state saved in the log's backup.
/// The present state is saved first and, once the Dock was restored and relaunched, logged as
/// a Dock state of its own, so that undoing twice returns to the state before the first undo.
/// Nothing is imported (and nothing logged) when the present state could not be saved as a
/// dictionary property list: the undo itself could not be undone.
///
///     auto performer = std::make_shared<HRDockBarActionPerformer>(dockStateLog);
///     performer->menu()->action();   // "Restore"
class HRDockBarActionPerformer final : public HRCustomActionPerformer,
                                       public std::enable_shared_from_this<HRDockBarActionPerformer>
{
public:
    explicit HRDockBarActionPerformer(HRCustomLogPtr log) : m_log(std::move(log)) {}

    /// Always "Restore".
    [[nodiscard]] std::optional<HRContextMenuItem> menu() override;
    /// Saves the present Dock, imports the logged backup, relaunches the Dock and logs the save.
    /// Returns at once; without a logged backup it does nothing.
    void restore();

    [[nodiscard]] const HRCustomLogPtr &log() const { return m_log; }
    /// The Dock editor of the last restore; null before the first.
    [[nodiscard]] const std::shared_ptr<DockChanger> &dockChanger() const { return m_dockChanger; }

private:
    const HRCustomLogPtr m_log;
    std::shared_ptr<DockChanger> m_dockChanger;
};

} // namespace purgo
