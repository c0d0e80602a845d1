#pragma once

#include "toolkit/common-controls/diskaccess/DiskAccessTab.h"
#include "toolkit/common-controls/diskaccess/GuidanceEnvironment.h"

#include <QtGui/QImage>

#include <memory>

namespace purgo {

/// The program's Disk Access tab of the preferences window: the package's tab controller with
/// the program's texts, styles, images, numbers and open-settings action. A new value on every
/// call.
class TQDiskAccessTabFactory final
{
public:
    TQDiskAccessTabFactory() = delete;

    /// The tab with `environment` (probe, clock, system version; empty members: the program's)
    /// and the configurator of `makeConfigurator`.
    [[nodiscard]] static std::shared_ptr<TQDiskAccessTabVC> makeDiskAccessTab(const TQDiskAccessGuidanceEnvironment &environment = {});
    [[nodiscard]] static TQDiskAccessTabVC::Configurator makeConfigurator();
    /// The step texts' style; the tab's two differ only in `lineSpacing` (7 and 9).
    [[nodiscard]] static TQDiskAccessTabVC::InstructionStyle makeTabInstructionStyle(double lineSpacing);
    /// The settings screenshot for (new settings application, access granted).
    [[nodiscard]] static QImage tabScreenshot(bool isNewSystem, bool granted);
};

} // namespace purgo
