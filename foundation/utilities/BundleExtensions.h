#pragma once

#include "platform/Bundle.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>

/// Readers of a bundle's information that the model and screens share. They only read, so they
/// may run on any thread (`applicationBundleAtPath` blocks its caller for up to 30 seconds).
namespace purgo::BundleExtensions {

/// The Info dictionary's value for `key` (a text localised by the bundle's "InfoPlist" table when
/// it has one); invalid for an empty key or a missing value.
[[nodiscard]] QVariant bundlePropertyWithName(const platform::Bundle &bundle, const QString &key);
/// That value when it is a string.
[[nodiscard]] std::optional<QString> bundleStringPropertyWithName(const platform::Bundle &bundle, const QString &key);

[[nodiscard]] std::optional<QString> appName(const platform::Bundle &bundle);           // CFBundleName
[[nodiscard]] std::optional<QString> appReleaseVersion(const platform::Bundle &bundle); // CFBundleShortVersionString
[[nodiscard]] std::optional<QString> appBuildVersion(const platform::Bundle &bundle);   // CFBundleVersion

/// "2.1 (512)" when release and build both exist and differ; the release alone otherwise;
/// nothing without a release.
[[nodiscard]] std::optional<QString> appReleaseVersionWithBuildNumber(const platform::Bundle &bundle);
/// "Tool v2.1 (512)" when name and version exist; the name alone otherwise.
[[nodiscard]] std::optional<QString> appNameWithReleaseAndBuildNumber(const platform::Bundle &bundle);

/// The value for `key` when it is a non-empty string.
[[nodiscard]] std::optional<QString> stringObjectForInfoDictionaryKey(const platform::Bundle &bundle, const QString &key);

/// The path of the resource file that the Info value of `key` names. `withDefaultExtension` is
/// tried only for a name without an extension. Nothing when no such file exists.
[[nodiscard]] std::optional<QString> getResourcePathFromBundleKey(const platform::Bundle &bundle, const QString &key,
                                                                  const QString &withDefaultExtension = {});

/// The icon of a preference pane: "NSPrefPaneIconFile", else "CFBundleIconFile" (default "icns").
[[nodiscard]] std::optional<QString> preferencesPaneIconPath(const platform::Bundle &bundle);

/// Proxy bundles that virtual-machine software makes for guest applications.
[[nodiscard]] bool isVMWareProxyApp(const platform::Bundle &bundle);
[[nodiscard]] bool isParallelsWinApp(const platform::Bundle &bundle);

/// The bundle at `path` when it is a real application bundle: it can be made, its Info
/// dictionary is read within 30 seconds and is not empty, and it is no virtual-machine proxy.
[[nodiscard]] platform::BundlePtr applicationBundleAtPath(const QString &path);

} // namespace purgo::BundleExtensions
