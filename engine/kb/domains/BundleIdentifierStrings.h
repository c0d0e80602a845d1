#pragma once

#include <QtCore/QString>

#include <functional>

namespace purgo {

/// Reducing bundle identifiers read from the disk to the plain identifier: a leading developer
/// team identifier (ten upper-case letters and digits) or the unexpanded build variable
/// "$(teamidentifierprefix)", and one leading "group." or "GROUP.".
namespace BundleIdentifierStrings {

/// The string without a leading team identifier or build variable. A team identifier needs at
/// least three components unless `allowShortIdentifiers`, and the whole string must hold a
/// decimal digit and an upper-case letter.
[[nodiscard]] QString strippingTeamIdentifierPrefix(const QString &string, bool allowShortIdentifiers);

/// The string without one leading "group." (exact case) or "GROUP.".
[[nodiscard]] QString removingGroupPrefix(const QString &string);

/// Both steps (team identifier first); a changed result is recorded in ChangedBundleIds and,
/// where a status reporter is installed, reported as "Change bundle. Old: …, new: …".
[[nodiscard]] QString appropriateBundleIdentifierByHandlingGroupPrefix(const QString &string);

/// The comparison form of application identifiers on application items: group prefix, team
/// identifier (short identifiers allowed), group prefix again, lower case. Records nothing.
[[nodiscard]] QString comparableApplicationIdentifier(const QString &string);

/// Where the report line goes (the application's status history); none in the helper programs.
void setStatusReporter(std::function<void(const QString &line)> reporter);

} // namespace BundleIdentifierStrings

} // namespace purgo
