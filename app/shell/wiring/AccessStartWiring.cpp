#include "app/shell/wiring/AccessStartWiring.h"

#include "extensions/ui/UnremovedInfo.h"
#include "history/ui/HRHistoryHooks.h"
#include "packages/common-controls/diskaccess/InstructionPopup.h"
#include "permissions/access/FullDiskAccessManager.h"
#include "permissions/ui/DiskAccessConfig.h"
#include "permissions/ui/DiskAccessConfigurators.h"

#include "packages/cocoa/core/UtmMarks.h"
#include "packages/common-controls/PackageLinks.h"
#include "packages/common-controls/windows/AboutWindow.h"

namespace purgo {

namespace {

/// The history's gate: the program's one answer, and the program's popup.
class ProgramAccessGate final : public HRFullDiskAccessGate
{
public:
    [[nodiscard]] bool fullAccessGranted() override { return FullDiskAccessManager::fullAccessGranted(); }
    [[nodiscard]] std::shared_ptr<TQDiskAccessInstructionPopupPresenter> makeInstructionPopup() override
    {
        return TQDiskAccessInstructionPopupPresenterImpl::create(DiskAccessInstructionPopupFactory::makeConfigurator());
    }
};

} // namespace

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
