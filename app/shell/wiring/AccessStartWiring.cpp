#include "app/shell/wiring/AccessStartWiring.h"

#include "extensions/ui/UnremovedInfo.h"
#include "history/ui/HRHistoryHooks.h"
#include "packages/common-controls/DecorativeTextViewContainer.h"
#include "packages/common-controls/diskaccess/InstructionPopup.h"
#include "permissions/access/FullDiskAccessManager.h"
#include "permissions/ui/DiskAccessConfig.h"
#include "permissions/ui/DiskAccessConfigurators.h"

#include "packages/cocoa/core/UtmMarks.h"
#include "packages/common-controls/PackageLinks.h"
#include "packages/common-controls/windows/AboutWindow.h"

namespace purgo {

bool ProgramAccessGate::fullAccessGranted()
{
    return FullDiskAccessManager::fullAccessGranted();
}

std::shared_ptr<TQDiskAccessInstructionPopupPresenter> ProgramAccessGate::makeInstructionPopup()
{
    return TQDiskAccessInstructionPopupPresenterImpl::create(DiskAccessInstructionPopupFactory::makeConfigurator());
}

void wireAccessStart()
{
    HRFullDiskAccessGate::setShared(std::make_shared<ProgramAccessGate>());
    UnremovedInfoBuilder::hooks().diskAccessInstructionPopupConfigurator = [] {
        return DiskAccessInstructionPopupFactory::makeConfigurator();
    };
    // The package's pages (the About window's) carry the program's campaign source.
    setUtmMarker(&UtmMarks::withUtmMarks);
    TQAboutWC::registerForm();
    PreferencesNoNeedDiskAccessView::registerForm();
}

} // namespace purgo
