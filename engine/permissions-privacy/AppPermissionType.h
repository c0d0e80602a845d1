#pragma once

#include <QtCore/QHashFunctions>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtGui/QImage>

#include <array>
#include <optional>

namespace purgo {

/// The privacy-permission kinds the program shows. The raw value is also the display order of
/// the permission cards.
enum class AppPermissionType : int {
    camera = 0,
    microphone = 1,
    screenRecording = 2,
    location = 3,
    photos = 4,
    contacts = 5,
    calendar = 6,
    reminders = 7,
    fullDiskAccess = 8,
    accessibility = 9,
    automation = 10,
    inputMonitoring = 11,
    downloads = 12,
    documents = 13,
    desktop = 14,
    mediaLibrary = 15,
    speechRecognition = 16,
    bluetooth = 17,
    focusStatus = 18,
    motionAndFitness = 19,
    homeData = 20,
    audioCapture = 21,
    developerTools = 22,
    endpointSecurity = 23,
    networkVolumes = 24,
    removableVolumes = 25,
    sysAdminFiles = 26,
    appManagement = 27,
    passkeys = 28,
};

[[nodiscard]] inline size_t qHash(AppPermissionType type, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(type), seed);
}

/// The operations of a permission kind.
///
///     if (auto kind = AppPermissionTypes::fromService(u"kTCCServicePostEvent"_s)) // inputMonitoring
///         label->setText(AppPermissionTypes::title(*kind));
namespace AppPermissionTypes {

inline constexpr int count = 29;

/// Every kind in raw-value order.
[[nodiscard]] const std::array<AppPermissionType, count> &allCases();
/// The kind of a raw value; nothing outside 0 to 28.
[[nodiscard]] std::optional<AppPermissionType> fromRawValue(qint64 rawValue);
/// The kind a privacy-service identifier maps to (exact, case-sensitive), or nothing.
[[nodiscard]] std::optional<AppPermissionType> fromService(const QString &service);
/// The kind's own privacy-service identifier.
[[nodiscard]] QString tccService(AppPermissionType type);
/// True for the seven kinds of folder access.
[[nodiscard]] bool isFolderAccess(AppPermissionType type);
/// The localised display name, looked up afresh.
[[nodiscard]] QString title(AppPermissionType type);
/// The name of the kind's image: a system symbol name, or the name of one of our own images
/// (`isOwnImage`) for the four kinds the system has no symbol for.
[[nodiscard]] QString iconName(AppPermissionType type);
[[nodiscard]] bool isOwnImage(AppPermissionType type);
/// The kind's image, drawn by us (48 × 48 pixels).
[[nodiscard]] QImage icon(AppPermissionType type);
/// The System Settings link of the kind on the given major system version.
[[nodiscard]] std::optional<QUrl> settingsURL(AppPermissionType type, int majorVersion);
/// The link on the running system.
[[nodiscard]] std::optional<QUrl> settingsURL(AppPermissionType type);

} // namespace AppPermissionTypes

} // namespace purgo
