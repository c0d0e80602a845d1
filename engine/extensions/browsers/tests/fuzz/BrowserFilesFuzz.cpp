// Fuzz target: the browsers' own files as the extension scans and the clean-up read them —
// Chromium manifests, "Local State" and preference files, Firefox's "profiles.ini",
// "extensions.json" and "addons.json", Safari's "Extensions.plist". Every reader gets the same input; a path that any
// of them derives from it must stay inside the folder it was read for.
#include "engine/extensions/browsers/BrowserScanners.h"
#include "engine/extensions/browsers/ChromiumExtensions.h"
#include "platform/PropertyList.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

void requireInside(const QString &folder, const QString &path)
{
    if (!path.isEmpty() && !path.startsWith(folder + QLatin1Char('/')))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace purgo::extensions;
    static QTemporaryDir folder;
    if (!folder.isValid())
        std::abort();
    const QString root = QDir(folder.path()).canonicalPath();
    const QString version = root + QStringLiteral("/Extensions/id/1.0_0");
    QDir().mkpath(version + QStringLiteral("/_locales/en"));
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error == QJsonParseError::NoError && document.isObject()) {
        const QJsonObject object = document.object();
        for (const QString &profile : ChromeExtensionsUtils::profilesOfLocalState(object))
            if (!BrowserPaths::isSingleComponent(profile))
                std::abort();
        (void)ChromeExtensionsUtils::isExtensionSyncTurnOnInPreferences(object);
        (void)V8Scanner::getNameForItems(object, version);
        requireInside(version, V8Scanner::getIconFromItems(object, version));
        QJsonObject edited = object;
        ChromiumPreferencesCleaner::removeExtensionFromPreferences(edited, QStringLiteral("aaaabbbbccccddddeeeeffffgggghhhh"));
        ChromiumPreferencesCleaner::removeExtensionFromSecurePreferences(edited, QStringLiteral("aaaabbbbccccddddeeeeffffgggghhhh"));
    }

    const QString firefox = root + QStringLiteral("/Firefox");
    for (const QString &profile : FirefoxPluginScanner::profileFoldersOfIni(bytes, firefox))
        requireInside(firefox, profile);
    const QString profile = firefox + QStringLiteral("/p");
    for (const FirefoxAddonRecord &record : FirefoxPluginScanner::addonsOfProfile(bytes, profile)) {
        requireInside(profile + QStringLiteral("/extensions"), record.archivePath);
        requireInside(profile, record.icon);
    }
    // The same text as Firefox's database, and as its database and cache at once.
    for (const QByteArray &cache : {QByteArray(), bytes}) {
        const auto records = FirefoxPluginScanner::addonsOfDatabase(bytes, cache, profile);
        for (const FirefoxAddonRecord &record : records.value_or(std::vector<FirefoxAddonRecord>())) {
            requireInside(profile + QStringLiteral("/extensions"), record.archivePath);
            requireInside(profile, record.icon);
            if (record.name.isEmpty() || record.identifier.isEmpty())
                std::abort();
        }
    }

    if (const auto plist = purgo::platform::PropertyList::readDictionary(bytes))
        (void)SafariPluginScanner::extensionsOfPlist(*plist);
    return 0;
}
