#pragma once

#include "engine/apps/InstalledAppsStorage.h"
#include "platform/Bundle.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace purgo {

/// How an installed application updates itself and from where, as the installed-applications
/// report gives it.
struct InstalledAppUpdateKind
{
    UpdateMode mode = UpdateMode::other;
    /// The feed's address as absolute text for `sparkle` and `electron` ("none" when the bundle
    /// gives no usable one); nothing for the other modes.
    std::optional<QString> address;

    friend bool operator==(const InstalledAppUpdateKind &, const InstalledAppUpdateKind &) = default;
};

/// The update kind of a bundle, the first rule that applies: no bundle: `other`; an App Store
/// receipt: `appStore`; Sparkle: `sparkle` with "SUFeedURL" of the Info dictionary when it is a
/// non-empty text holding a web address; no Electron update configuration: `squirrel` when the
/// bundle carries Squirrel, else `other`; otherwise `electron` with the configuration's address.
[[nodiscard]] InstalledAppUpdateKind updateKindOfBundle(const platform::BundlePtr &bundle);

/// The address in the text of an Electron update configuration ("app-update.yml"): the first
/// line that, trimmed of blanks and tabs, begins with "url:", with every "url:" removed, trimmed,
/// and every apostrophe removed. Nothing without such a line or when the rest is no address.
[[nodiscard]] std::optional<QUrl> electronUpdateAddressFromText(const QString &text);

/// The address of the bundle's "Contents/Resources/app-update.yml": nothing when the file is
/// missing, no regular file, larger than `MaxElectronConfigBytes` or not UTF-8.
[[nodiscard]] std::optional<QUrl> electronUpdateAddress(const platform::Bundle &bundle);

inline constexpr qint64 MaxElectronConfigBytes = 1024 * 1024;

} // namespace purgo
