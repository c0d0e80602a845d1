#pragma once

#include "toolkit/common-controls/diskaccess/DiskAccessAlert.h"
#include "toolkit/common-controls/diskaccess/GuidanceEnvironment.h"
#include "toolkit/common-controls/diskaccess/InstructionPopup.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

namespace purgo {

/// The program's look of the "Full Disk Access not provided" alert. A new value on every call.
class DiskAccessAlertFactory final
{
public:
    DiskAccessAlertFactory() = delete;
    [[nodiscard]] static TQDiskAccessAlertWC::Configurator makeConfigurator();
};

/// The program's look of the drag-the-icon instruction popup, used by the start-up sequence,
/// the extensions view, the removal-failure information and the restore history. A new value on
/// every call (images are looked up by name each time).
class DiskAccessInstructionPopupFactory final
{
public:
    DiskAccessInstructionPopupFactory() = delete;
    [[nodiscard]] static TQDiskAccessInstructionPopupWC::Configurator makeConfigurator();
    /// The style of the step texts (both step fields get an equal value).
    [[nodiscard]] static TQDiskAccessInstructionPopupWC::InstructionStyle makeInstructionStyle();
};

/// Shows the instruction popup as a sheet of a window. The owner keeps it at least until the
/// completion has run.
class DiskAccessInstructionPopupPresenterImpl final
{
public:
    explicit DiskAccessInstructionPopupPresenterImpl(const TQDiskAccessGuidanceEnvironment &environment = {});

    /// Source `application`; `completion` runs when the popup closes, or at once when its window
    /// cannot be made.
    void showAsSheetIn(QWidget *window, std::function<void()> completion);

    [[nodiscard]] const std::shared_ptr<TQDiskAccessInstructionPopupPresenterImpl> &fdaPopupPresenter() const
    {
        return m_fdaPopupPresenter;
    }

private:
    std::shared_ptr<TQDiskAccessInstructionPopupPresenterImpl> m_fdaPopupPresenter;
};

} // namespace purgo
