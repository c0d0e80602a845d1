#pragma once

#include "platform/Bundle.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <optional>

/// Read-only tests on an installed application bundle that tell which update mechanism it
/// carries and where its update feed lies. Every call reads the bundle's files afresh; a file
/// that cannot be listed, opened or read gives false or nothing. "Exists" means any file-system
/// entry (a dangling link included).
namespace purgo::BundleUpdateProbes {

/// The Info.plist key of an application's appcast feed.
inline const QString SUFeedURLKey = QStringLiteral("SUFeedURL");

/// "CFBundleShortVersionString" of "Contents/Frameworks/Sparkle.framework" when it is a folder.
[[nodiscard]] std::optional<QString> sparkleFrameworkVersion(const platform::Bundle &bundle);
/// True when an entry of "Contents/Frameworks" contains `name` + ".framework", in any letter case.
[[nodiscard]] bool frameworkExists(const platform::Bundle &bundle, const QString &name);
/// The Sparkle framework is embedded, or "SUFeedURL" gives an address.
[[nodiscard]] bool usesSparkle(const platform::Bundle &bundle);
[[nodiscard]] bool usesSquirrel(const platform::Bundle &bundle);
/// "Contents/Resources/app-update.yml" when it exists.
[[nodiscard]] std::optional<QUrl> electronUpdateConfigURL(const platform::Bundle &bundle);
[[nodiscard]] bool hasElectronUpdateConfig(const platform::Bundle &bundle);
/// The App Store receipt "Contents/_MASReceipt/receipt" exists.
[[nodiscard]] bool hasAppStoreReceipt(const platform::Bundle &bundle);
/// An entry "Wrapper" exists directly in the bundle (an iPhone or iPad application for the Mac).
[[nodiscard]] bool isWrappedIOSApp(const platform::Bundle &bundle);
/// True when the kind the file manager shows for the bundle and its content type's description
/// differ (case-insensitively), or exactly one of them is known: a TestFlight build.
[[nodiscard]] bool kindDiffersFromContentType(const platform::Bundle &bundle);
/// The address under an Info.plist key (`urlFromLooseString` of a non-empty text). Two
/// applications that keep their feed in their own preferences are asked there first; their
/// preferences are read, never written.
[[nodiscard]] std::optional<QUrl> urlFromInfoKey(const platform::Bundle &bundle, const QString &key);

/// The two descriptions that `kindDiffersFromContentType` compares. `readable` false: they could
/// not be read, or the content type is unknown.
struct KindDescriptions
{
    bool readable = false;
    std::optional<QString> kind;
    std::optional<QString> contentTypeDescription;
};
using KindDescriptionsSource = std::function<KindDescriptions(const QString &bundlePath)>;
/// Replaces the source of the descriptions (tests); an empty function restores the system's. This
/// system has no separate kind and content-type names: both are "Application".
void setKindDescriptionsSource(KindDescriptionsSource source);

} // namespace purgo::BundleUpdateProbes
