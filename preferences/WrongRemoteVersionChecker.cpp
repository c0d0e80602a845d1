#include "preferences/WrongRemoteVersionChecker.h"

#include "platform/UserDefaults.h"
#include "promotion/core/PlistSavable.h"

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
    if (!bundleIdentifier)
        return true;
    const std::optional<QString> recorded = PlistSavable<QString>::fromPlistObject(
        platform::UserDefaults::standard()->value(keyForBundleIdentifier(*bundleIdentifier)));
    if (!recorded)
        return true;
    return recorded->normalized(QString::NormalizationForm_D)
        != version.normalized(QString::NormalizationForm_D);
}

} // namespace purgo
