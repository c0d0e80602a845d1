#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace purgo {

/// Whether the running program has full disk access, and the settings address of the
/// full-disk-access list. The probe is the suite's one probe (`SecurityAndPrivacyAccessManager`):
/// the program may list the protected folder of the user's home and finds something in it.
class TQFullDiskAccessManager final
{
public:
    TQFullDiskAccessManager() = delete;

    /// True when listing the probe folder succeeds and finds at least one entry; a refused or
    /// empty listing is false. Never reports an error.
    [[nodiscard]] static bool fullAccessGranted();
    /// The same probe for another home folder and system version ("" counts as a new system).
    [[nodiscard]] static bool fullAccessGranted(const QString &home, const QString &systemVersion);

    /// "x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles", made once.
    [[nodiscard]] static std::optional<QUrl> fullDiskAccessUrl();
};

} // namespace purgo
