/*
 * Stores one version string per bundle identifier in the user defaults and compares a candidate
 * version with it. With nothing to compare against, the check allows the version.
 */
#include "foundation/preferences/WrongRemoteVersionChecker.h"

#include "platform/UserDefaults.h"
#include "foundation/promotion-core/PlistSavable.h"

namespace purgo {

QString WrongRemoteVersionChecker::keyForBundleIdentifier(const QString &bundleIdentifier)
{
    return QStringLiteral("WrongRemoteVersion.") + bundleIdentifier;
}

void WrongRemoteVersionChecker::recordWrongVersion(const QString &bundleIdentifier, const QString &version)
{
    platform::UserDefaults::standard()->set(keyForBundleIdentifier(bundleIdentifier), version);
}

bool WrongRemoteVersionChecker::isAllowedVersion(const std::optional<QString> &bundleIdentifier,
                                                 const QString &version)
{
    return isAllowedVersion(platform::UserDefaults::standard(), bundleIdentifier, version);
}

bool WrongRemoteVersionChecker::isAllowedVersion(const std::shared_ptr<platform::UserDefaults> &suite,
                                                 const std::optional<QString> &bundleIdentifier,
                                                 const QString &version)
{
    if (!bundleIdentifier || !suite)
        return true;
    const std::optional<QString> recorded = PlistSavable<QString>::fromPlistObject(
        suite->value(keyForBundleIdentifier(*bundleIdentifier)));
    if (!recorded)
        return true;
    // Both sides are decomposed first, so an accented letter stored as one code point equals the
    // letter followed by a combining accent. Otherwise the texts must match exactly and no version
    // order is applied: with "2.0" recorded, "2.0" is refused while "2.0.0", "1.9" and "2.1" are
    // allowed.
    return recorded->normalized(QString::NormalizationForm_D)
        != version.normalized(QString::NormalizationForm_D);
}

} // namespace purgo
