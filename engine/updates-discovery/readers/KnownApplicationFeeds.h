#pragma once

#include "engine/updates-core/FeedResolvers.h"
#include "engine/updates-core/UpdaterTypes.h"

#include "platform/Bundle.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <memory>
#include <optional>

namespace purgo {

/// The built-in list of applications whose appcast feed the program composes itself (from the
/// installed version, the running system, the processor, or the application's own preferences),
/// moves to another feed file, or reads with a special version comparison or item conditions.
/// Installed as the feed selection's list of known applications at start-up.
///
/// The vendors' hosts are `VendorEndpoints` settings. Values taken from the installed
/// application go into the addresses percent-encoded. Other applications' preferences are read
/// from their files, never written.
namespace KnownApplicationFeeds {

/// The resolver for a known application, or null: not in the list (identifiers compare exactly),
/// or its rule gives no address.
[[nodiscard]] SparkleSUFeedURLResolverPtr knownAppResolver(const QString &bundleIdentifier, const platform::Bundle &bundle,
                                                           const AppVersion &currentVersion);

/// A resolver for the address with no comparator, the build compared and no conditions; null
/// when the address is not a valid absolute one.
[[nodiscard]] std::shared_ptr<SUFeedURLResolver> defaultResolver(const std::optional<QUrl> &address);

/// The comparators of the list: each orders `a` against `b` (1: `a` is the later one).
/// The last "."-separated pieces ("4.8.1.1250" against "1234" compares 1250 with 1234).
[[nodiscard]] int lastComponentComparator(const QString &a, const QString &b);
/// A leading "100" dropped from each; one piece each: compared whole; else the digits of the
/// last pieces.
[[nodiscard]] int prefixStrippingComparator(const QString &a, const QString &b);
/// A final "-rc", "-rcN" or "-rc.N" (any letter case) dropped from each.
[[nodiscard]] int releaseCandidateComparator(const QString &a, const QString &b);
/// Every "-rc" dropped and every "+" read as "." ("2.7-rc.3" is 2.7.3, "1.0+5" is 1.0.5).
[[nodiscard]] int plusAndRcComparator(const QString &a, const QString &b);

/// A boolean of another application's preferences ("~/Library/Preferences/<suite>.plist"),
/// false when the file, the key or a boolean value is missing.
[[nodiscard]] bool otherApplicationFlag(const QString &suite, const QString &key);
/// A text of another application's preferences; empty when missing.
[[nodiscard]] QString otherApplicationText(const QString &suite, const QString &key);
/// The remote-control client's identifier from its machine preferences file, or nothing.
[[nodiscard]] std::optional<QString> teamViewerClientID();

} // namespace KnownApplicationFeeds

} // namespace purgo
