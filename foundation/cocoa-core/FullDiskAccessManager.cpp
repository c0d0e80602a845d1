/*
 * Answers whether the program has full disk access, and which settings address shows the list, by
 * asking SecurityAndPrivacyAccessManager. The class stores no grant, so a permission changed while
 * the program runs is asked for anew, whereas the address is worked out on first use and kept.
 */
#include "foundation/cocoa-core/FullDiskAccessManager.h"

#include "foundation/guard/SecurityAndPrivacyAccessManager.h"

#include <QtCore/QVersionNumber>

namespace purgo {

bool TQFullDiskAccessManager::fullAccessGranted()
{
    return SecurityAndPrivacyAccessManager::isFullDiskAccessGranted();
}

bool TQFullDiskAccessManager::fullAccessGranted(const QString &home, const QString &systemVersion)
{
    const QVersionNumber version = QVersionNumber::fromString(systemVersion);
    return SecurityAndPrivacyAccessManager::isFullDiskAccessGranted(
        SecurityAndPrivacyAccessManager::probeFolderFor(home, version), version);
}

std::optional<QUrl> TQFullDiskAccessManager::fullDiskAccessUrl()
{
    // A function-local static is made exactly once, also when threads ask at the same moment.
    static const std::optional<QUrl> url = []() -> std::optional<QUrl> {
        // An invalid address is kept as nothing, so later calls do not try again.
        const QUrl pane = SecurityAndPrivacyAccessManager::privacyPaneURL(SecuryAndPrivacyPermissionType::fullDisk);
        return pane.isValid() ? std::optional<QUrl>(pane) : std::nullopt;
    }();
    return url;
}

} // namespace purgo
