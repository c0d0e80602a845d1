#include "toolkit/common-controls/diskaccess/GuidanceEnvironment.h"

#include <QtCore/QVersionNumber>

namespace purgo {

FullDiskAccessProbe TQDiskAccessGuidanceEnvironment::effectiveProbe() const
{
    return probe ? probe : defaultFullDiskAccessProbe();
}

bool TQDiskAccessGuidanceEnvironment::isNewSystem() const
{
    return isAtLeast(QVersionNumber(13));
}

bool TQDiskAccessGuidanceEnvironment::isAtLeast(const QVersionNumber &wanted) const
{
    const MacOSVersion &version = systemVersion ? *systemVersion : MacOSVersion::GetInstance();
    // Compared as version numbers: the system calls itself "13.0", which is 13.0.0. An unknown
    // version counts as new, as the other version tests of the suite take it.
    if (!version.version())
        return true;
    return QVersionNumber::fromString(*version.version()).normalized() >= wanted.normalized();
}

} // namespace purgo
