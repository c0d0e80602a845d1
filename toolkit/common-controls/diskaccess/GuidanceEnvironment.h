#pragma once

#include "toolkit/common-controls/diskaccess/DiskAccessTimer.h"

#include "foundation/base/MacOSVersion.h"

#include "platform/Clock.h"

#include <QtCore/QVersionNumber>

#include <memory>

namespace purgo {

/// What the guidance windows ask of the system: whether access was granted, the clock their
/// timer runs on, and the system version that picks the wording. Empty members take the
/// defaults; tests give their own.
struct TQDiskAccessGuidanceEnvironment
{
    /// Null: `defaultFullDiskAccessProbe()`.
    FullDiskAccessProbe probe;
    /// Null: the default clock.
    platform::ClockPtr clock;
    /// Null: the running system's (`MacOSVersion::GetInstance()`).
    std::shared_ptr<const MacOSVersion> systemVersion;

    /// The probe to ask.
    [[nodiscard]] FullDiskAccessProbe effectiveProbe() const;
    /// macOS 13.0.0 or later: the "System Settings" wording, screenshots and steps.
    [[nodiscard]] bool isNewSystem() const;
    /// The system version is `version` or later (numbers compared; an unknown version is new).
    [[nodiscard]] bool isAtLeast(const QVersionNumber &version) const;
};

} // namespace purgo
