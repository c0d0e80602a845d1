/*
 * Gives the screens below the shell the program's answer about full disk access and its
 * instruction popup. The gate class keeps no state: it passes the question and the popup request
 * on to the permission classes, and the wiring function hands one shared gate to the restore
 * history.
 */
#include "programs/purgo/wiring/AccessStartWiring.h"

#include "screens/extensions/UnremovedInfo.h"
#include "screens/history/HRHistoryHooks.h"
#include "toolkit/common-controls/DecorativeTextViewContainer.h"
#include "toolkit/common-controls/diskaccess/InstructionPopup.h"
#include "engine/permissions-access/FullDiskAccessManager.h"
#include "screens/permissions/DiskAccessConfig.h"
#include "screens/permissions/DiskAccessConfigurators.h"

#include "foundation/cocoa-core/UtmMarks.h"
#include "toolkit/common-controls/PackageLinks.h"
#include "toolkit/common-controls/windows/AboutWindow.h"

namespace purgo {

bool ProgramAccessGate::fullAccessGranted()
{
    // Asked afresh on each call; the gate itself stores no earlier answer.
    return FullDiskAccessManager::fullAccessGranted();
}

std::shared_ptr<TQDiskAccessInstructionPopupPresenter> ProgramAccessGate::makeInstructionPopup()
{
    return TQDiskAccessInstructionPopupPresenterImpl::create(DiskAccessInstructionPopupFactory::makeConfigurator());
}

void wireAccessStart()
{
    HRFullDiskAccessGate::setShared(std::make_shared<ProgramAccessGate>());
    // A callable, not a finished configurator, so one is requested each time the explanation needs
    // it.
    UnremovedInfoBuilder::hooks().diskAccessInstructionPopupConfigurator = [] {
        return DiskAccessInstructionPopupFactory::makeConfigurator();
    };
    // The package's pages (the About window's) carry the program's campaign source.
    setUtmMarker(&UtmMarks::withUtmMarks);
    TQAboutWC::registerForm();
    PreferencesNoNeedDiskAccessView::registerForm();
}

} // namespace purgo
