#pragma once

#include "screens/history/HRHistoryHooks.h"

namespace purgo {

/// The history's gate: the program's one answer, and the program's popup.
class ProgramAccessGate final : public HRFullDiskAccessGate
{
public:
    [[nodiscard]] bool fullAccessGranted() override;
    [[nodiscard]] std::shared_ptr<TQDiskAccessInstructionPopupPresenter> makeInstructionPopup() override;
};

/// Joins the full-disk-access answer and the program's instruction popup to the screens below
/// the shell: the restore history's access gate and the unremoved-file explanations' popup; gives
/// the package's pages the program's campaign marks and registers the forms of the About window
/// and the no-access-needed page. The program calls it once after the application object exists.
void wireAccessStart();

} // namespace purgo
