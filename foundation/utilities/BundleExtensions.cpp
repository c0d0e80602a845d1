/*
 * Reads names, versions and resource paths from a bundle's Info dictionary and decides whether a
 * path holds a real application bundle. The text readers build on one another: the raw value, then
 * text only, then non-empty text, from which resource paths are resolved. A missing value travels
 * up as an empty optional, so callers need no separate check for the key. Opening an application
 * bundle adds a time limit around the first read of the dictionary.
 */
#include "foundation/utilities/BundleExtensions.h"

#include "foundation/utilities/FileManagerUtils.h"
#include "foundation/utilities/LimitedTimePerformerBridge.h"
#include "foundation/utilities/SystemUtilities.h"

#include "foundation/base/LocalizationManager.h"

#include <QtCore/QFileInfo>

#include <atomic>
#include <memory>

namespace purgo::BundleExtensions {

namespace {

// The prefix alone does not match: "com.parallels.winapp" is refused, while
// "com.parallels.winapp.1" is accepted.
bool startsWithAndLonger(const QString &text, const QString &prefix)
{
    return text.size() > prefix.size() && text.startsWith(prefix);
}

/// The file the bundle's resources hold for `base` with type `type`, when it exists.
std::optional<QString> existingResource(const platform::Bundle &bundle, const QString &base, const QString &type)
{
    const QString path = bundle.pathForResource(base, type);
    if (path.isEmpty() || !FileManagerUtils::fileExistsWithoutTraversingSymbolicLinkAtPath(path))
        return std::nullopt;
    return path;
}

} // namespace

QVariant bundlePropertyWithName(const platform::Bundle &bundle, const QString &key)
{
    if (key.isEmpty())
        return {};
    const QVariant value = bundle.objectForInfoDictionaryKey(key);
    // A text may be localised in the bundle's "InfoPlist" strings table.
    if (value.metaType().id() == QMetaType::QString && !value.toString().isEmpty())
        return TQLocalizationManager::shared().systemLocalizedStringForKey(bundle, key, value.toString(),
                                                                           QStringLiteral("InfoPlist"));
    return value;
}

std::optional<QString> bundleStringPropertyWithName(const platform::Bundle &bundle, const QString &key)
{
    const QVariant value = bundlePropertyWithName(bundle, key);
    // Numbers are not turned into text: a build version stored as the integer 512 gives nothing,
    // while the string "512" is returned. An empty string still counts as a value here.
    if (value.metaType().id() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<QString> appName(const platform::Bundle &bundle)
{
    return bundleStringPropertyWithName(bundle, QStringLiteral("CFBundleName"));
}

std::optional<QString> appReleaseVersion(const platform::Bundle &bundle)
{
    return bundleStringPropertyWithName(bundle, QStringLiteral("CFBundleShortVersionString"));
}

std::optional<QString> appBuildVersion(const platform::Bundle &bundle)
{
    return bundleStringPropertyWithName(bundle, QStringLiteral("CFBundleVersion"));
}

std::optional<QString> appReleaseVersionWithBuildNumber(const platform::Bundle &bundle)
{
    const auto release = appReleaseVersion(bundle);
    const auto build = appBuildVersion(bundle);
    // Equal texts collapse, so release "2.1" with build "2.1" gives "2.1" and not "2.1 (2.1)".
    // Both arguments go into one `arg` call, which fills the places in a single pass; chained
    // calls would also replace a "%2" that happened to stand inside the release text.
    if (release && build && *release != *build)
        return QStringLiteral("%1 (%2)").arg(*release, *build);
    return release;
}

std::optional<QString> appNameWithReleaseAndBuildNumber(const platform::Bundle &bundle)
{
    const auto name = appName(bundle);
    const auto version = appReleaseVersionWithBuildNumber(bundle);
    if (name && version)
        return QStringLiteral("%1 v%2").arg(*name, *version);
    // Without a name the result is nothing, even when a version exists.
    return name;
}

std::optional<QString> stringObjectForInfoDictionaryKey(const platform::Bundle &bundle, const QString &key)
{
    auto value = bundleStringPropertyWithName(bundle, key);
    if (!value || value->isEmpty())
        return std::nullopt;
    return value;
}

std::optional<QString> getResourcePathFromBundleKey(const platform::Bundle &bundle, const QString &key,
                                                    const QString &withDefaultExtension)
{
    const auto name = stringObjectForInfoDictionaryKey(bundle, key);
    if (!name)
        return std::nullopt;
    const QFileInfo info(*name);
    // A name such as ".icon" counts as having no extension, since splitting it would leave an
    // empty base.
    const QString ext = info.fileName().startsWith(QLatin1Char('.')) ? QString() : info.suffix();
    // The extension and its dot are cut from the full name, so a folder part stays in the base:
    // "App.icns" has 8 characters, and 8 - 4 - 1 leaves the 3 of "App".
    const QString base = ext.isEmpty() ? *name : name->left(name->size() - ext.size() - 1);
    if (auto path = existingResource(bundle, base, ext))
        return path;
    // The name has already been tried as it stands, so a resource file that really has no
    // extension wins over one with the default extension.
    if (!withDefaultExtension.isEmpty() && ext.isEmpty())
        return existingResource(bundle, base, withDefaultExtension);
    return std::nullopt;
}

std::optional<QString> preferencesPaneIconPath(const platform::Bundle &bundle)
{
    // A missing key and a key whose file does not exist both fall through to the general icon key.
    if (auto path = getResourcePathFromBundleKey(bundle, QStringLiteral("NSPrefPaneIconFile")))
        return path;
    return getResourcePathFromBundleKey(bundle, QStringLiteral("CFBundleIconFile"), QStringLiteral("icns"));
}

bool isVMWareProxyApp(const platform::Bundle &bundle)
{
    // An absent key gives an empty optional, which compares unequal to the text, so the bundle is
    // then no proxy.
    return bundleStringPropertyWithName(bundle, QStringLiteral("DOHostAppBundleIdentifier"))
               == QStringLiteral("com.vmware.fusion")
        && startsWithAndLonger(bundle.bundleIdentifier(), QStringLiteral("com.vmware.proxyApp"));
}

bool isParallelsWinApp(const platform::Bundle &bundle)
{
    return startsWithAndLonger(bundle.bundleIdentifier(), QStringLiteral("com.parallels.winapp"));
}

platform::BundlePtr applicationBundleAtPath(const QString &path)
{
    platform::BundlePtr bundle = BundleUtils::safeCreateBundleWithPath(path);
    if (!bundle)
        return nullptr;
    // The Info dictionary is read under the scan watchdog: a hung file system must not hold
    // the scan. The block keeps the bundle alive if it overruns.
    const QString logMessage = QStringLiteral("%1; bundle infoDictionary; %2")
                                   .arg(QStringLiteral("+[NSBundle(ApplicationBundle) applicationBundleAtPath:]"), path);
    // Block and caller share ownership of the flag because the block may still be running after
    // this function has returned; a reference to a local would then dangle. It starts as true, so
    // a read that has not finished counts as empty.
    auto isEmpty = std::make_shared<std::atomic_bool>(true);
    // The block returns only 1, which keeps -1 free to mean that no answer came in time.
    const std::int32_t answer = LimitedTimePerformerBridge::calculateIntWithMaxTime(
        30.0, -1, logMessage, path, [bundle, isEmpty] {
            isEmpty->store(bundle->infoDictionary().isEmpty());
            return 1;
        });
    if (answer == -1 || isEmpty->load())
        return nullptr;
    // The proxy tests must stay behind the timed read: the first of them looks up an Info value
    // itself, and placed earlier it would do so outside the time limit.
    if (isVMWareProxyApp(*bundle) || isParallelsWinApp(*bundle))
        return nullptr;
    return bundle;
}

} // namespace purgo::BundleExtensions
