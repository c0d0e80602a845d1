#include "engine/apps/SteamManager.h"

#include "foundation/base/PathsManager.h"
#include "platform/Bundle.h"
#include "platform/FileSystem.h"
#include "platform/SystemRoot.h"
#include "foundation/keyvalue/SteamDictParser.h"
#include "foundation/utilities/ApplicationDirectoryUtils.h"
#include "foundation/utilities/SystemUtilities.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QVariantMap>

#include <algorithm>

namespace purgo {

namespace {

const QString kDsStore = QStringLiteral(".DS_Store");
const QString kRunPrefix = QStringLiteral("open steam://run/");

std::optional<QString> readSteamText(const QString &path)
{
    const auto bytes = platform::FileSystem::readFile(path, SteamManager::MaxFileSize);
    if (!bytes)
        return std::nullopt;
    return QString::fromUtf8(*bytes);
}

QVariantMap parsedSteamFile(const QString &text)
{
    return SteamDictParser::parse(text).plainValue().toMap();
}

/// The entries of a folder, ".DS_Store" left out; nothing when it cannot be listed.
std::optional<QStringList> folderEntries(const QString &folder)
{
    const QDir dir(folder);
    if (!QFileInfo(folder).isDir() || !dir.isReadable())
        return std::nullopt;
    QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    names.removeAll(kDsStore);
    return names;
}

/// True when `folder` lies strictly inside `common`, both taken after resolving links when they
/// exist, compared by whole components.
bool liesInsideCommon(const QString &folder, const QString &common)
{
    const QString cleanFolder = platform::SystemRoot::standardized(folder);
    const QString cleanCommon = platform::SystemRoot::standardized(common);
    if (!platform::SystemRoot::isStrictlyInside(cleanFolder, cleanCommon))
        return false;
    const QString realFolder = QFileInfo(cleanFolder).canonicalFilePath();
    const QString realCommon = QFileInfo(cleanCommon).canonicalFilePath();
    if (realFolder.isEmpty() || realCommon.isEmpty())
        return true; // nothing on disk to resolve
    return platform::SystemRoot::isStrictlyInside(realFolder, realCommon);
}

/// An "installdir" names one folder of "steamapps/common".
bool isSingleFolderName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QLatin1Char('/'))
           && !name.contains(QChar(u'\0'));
}

} // namespace

std::shared_ptr<SteamManager> SteamManager::shared()
{
    static const std::shared_ptr<SteamManager> instance = make(TQPathsManager::shared().homeURL());
    return instance;
}

std::shared_ptr<SteamManager> SteamManager::make(const QString &home, bool startScan)
{
    auto manager = std::make_shared<SteamManager>(Private{}, home);
    if (startScan)
        manager->rescan();
    return manager;
}

SteamManager::SteamManager(Private, QString home) : m_home(std::move(home)) {}

QString SteamManager::defaultSteamFolder() const
{
    return m_home + QStringLiteral("/Library/Application Support/Steam");
}

void SteamManager::rescan()
{
    {
        std::lock_guard guard(lock);
        paths.clear();
        appBundlePaths.clear();
    }
    platform::SerialQueue queue(QStringLiteral("SteamManagerObjc"));
    m_scans.async(queue, [self = shared_from_this()] { self->scanLibraries(); });
}

bool SteamManager::waitForScans(qint64 timeoutMs) const
{
    return m_scans.wait(timeoutMs);
}

void SteamManager::scanLibraries()
{
    const std::optional<QHash<QString, QString>> libraries = readLibraryFolders();
    QStringList roots{defaultSteamFolder()};
    if (libraries) {
        for (const QString &library : *libraries) {
            if (!roots.contains(library))
                roots.append(library);
        }
    }
    FolderMap map;
    for (const QString &root : std::as_const(roots))
        scanCommonFolders(root, map);
    if (libraries) {
        for (auto it = libraries->constBegin(); it != libraries->constEnd(); ++it)
            applyAppManifest(it.key(), it.value(), map);
    }
    std::lock_guard guard(lock);
    appDirURLs = std::move(map);
}

std::optional<QHash<QString, QString>> SteamManager::readLibraryFolders() const
{
    const auto text = readSteamText(defaultSteamFolder() + QStringLiteral("/steamapps/libraryfolders.vdf"));
    if (!text)
        return std::nullopt;
    const QVariantMap top = parsedSteamFile(*text);
    const QVariant folders = top.value(QStringLiteral("libraryfolders"));
    if (top.isEmpty() || folders.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    QHash<QString, QString> result;
    const QVariantMap entries = folders.toMap();
    for (auto entry = entries.constBegin(); entry != entries.constEnd(); ++entry) {
        if (entry.value().typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap library = entry.value().toMap();
        const QVariant path = library.value(QStringLiteral("path"));
        const QVariant apps = library.value(QStringLiteral("apps"));
        if (path.typeId() != QMetaType::QString || apps.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap appIds = apps.toMap();
        const bool allTexts = std::all_of(appIds.constBegin(), appIds.constEnd(),
                                          [](const QVariant &value) { return value.typeId() == QMetaType::QString; });
        if (!allTexts)
            continue;
        // The client writes the library's path as the system names it. A path that is not
        // absolute (another system's) names no folder here and would be read against our
        // working folder: the entry is ignored like one without a path.
        const QString physical = platform::SystemRoot::toPhysical(path.toString());
        if (!physical.startsWith(QLatin1Char('/')))
            continue;
        for (auto id = appIds.constBegin(); id != appIds.constEnd(); ++id)
            result.insert(id.key(), physical);
    }
    return result;
}

void SteamManager::scanCommonFolders(const QString &libraryRoot, FolderMap &map) const
{
    const QString common = libraryRoot + QStringLiteral("/steamapps/common");
    const std::optional<QStringList> entries = folderEntries(common);
    if (!entries)
        return;
    for (const QString &name : *entries) {
        const QString folder = common + QLatin1Char('/') + name;
        const auto text = readSteamText(folder + QStringLiteral("/steam_appid.txt"));
        if (!text || !liesInsideCommon(folder, common))
            continue;
        map.insert(appIdFromText(*text), folder);
    }
}

void SteamManager::applyAppManifest(const QString &appId, const QString &libraryPath, FolderMap &map) const
{
    const auto text = readSteamText(libraryPath + QStringLiteral("/steamapps/appmanifest_") + appId + QStringLiteral(".acf"));
    if (!text) {
        map.remove(appId);
        return;
    }
    const QVariant state = parsedSteamFile(*text).value(QStringLiteral("AppState"));
    if (state.typeId() != QMetaType::QVariantMap)
        return;
    const QVariant installDir = state.toMap().value(QStringLiteral("installdir"));
    if (!installDir.isValid())
        return;
    // A manifest naming anything but one folder of the library's "steamapps/common" is taken
    // for unreadable: its game folder could otherwise be any folder of the disk.
    const QString common = libraryPath + QStringLiteral("/steamapps/common");
    const QString folder = common + QLatin1Char('/') + installDir.toString();
    if (installDir.typeId() != QMetaType::QString || !isSingleFolderName(installDir.toString())
        || !liesInsideCommon(folder, common)) {
        map.remove(appId);
        return;
    }
    map.insert(appId, folder);
}

QString SteamManager::appIdFromText(const QString &text)
{
    QString appId;
    for (const char32_t c : text.toUcs4()) {
        if (QChar::isNumber(c))
            appId += QString::fromUcs4(&c, 1);
    }
    return appId;
}

std::optional<QString> SteamManager::appIdFromLauncher(const QString &bundlePath)
{
    const auto script = readSteamText(bundlePath + QStringLiteral("/Contents/MacOS/run.sh"));
    if (!script)
        return std::nullopt;
    const QStringList lines = script->split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.startsWith(kRunPrefix)) {
            QString appId = line;
            appId.remove(kRunPrefix);
            return appId;
        }
    }
    return std::nullopt;
}

std::optional<QHash<QString, std::optional<QString>>> SteamManager::appFolders() const
{
    std::lock_guard guard(lock);
    return appDirURLs;
}

std::optional<QString> SteamManager::bundleIdForAppAtPath(const QString &path)
{
    const std::optional<FolderMap> folders = appFolders();
    if (!folders)
        return std::nullopt;
    if (const platform::BundlePtr bundle = BundleUtils::safeCreateBundleWithPath(path)) {
        const QString own = bundle->bundleIdentifier();
        if (!own.isEmpty())
            return own;
    }
    const std::optional<QString> appId = appIdFromLauncher(path);
    if (!appId)
        return std::nullopt;
    if (!folders->contains(*appId))
        return QStringLiteral("steam_app_bundle_not_found_") + *appId;
    const std::optional<QString> gameFolder = folders->value(*appId);
    if (!gameFolder)
        return std::nullopt;
    const std::optional<QStringList> entries = folderEntries(*gameFolder);
    if (!entries)
        return std::nullopt;

    QSet<QString> files;
    std::optional<std::pair<QString, QString>> found; // identifier, path
    for (const QString &name : *entries) {
        const QString entry = *gameFolder + QLatin1Char('/') + name;
        files.insert(entry);
        if (!QFileInfo(entry).isDir() || !ApplicationDirectoryUtils::isApplicationAtPath(entry))
            continue;
        const platform::BundlePtr bundle = BundleUtils::safeCreateBundleWithPath(entry);
        if (!bundle || bundle->bundleIdentifier().isEmpty())
            continue;
        found = std::make_pair(bundle->bundleIdentifier(), entry); // the last one listed wins
    }
    if (found) {
        std::lock_guard guard(lock);
        paths[found->first].unite(files);
        appBundlePaths.insert(found->first.toLower(), found->second);
        return found->first;
    }
    const QString identifier = QStringLiteral("steam_app_") + *appId;
    std::lock_guard guard(lock);
    paths[identifier].insert(*gameFolder);
    return identifier;
}

std::optional<QString> SteamManager::realAppBundlePathForBundleId(const QString &bundleId) const
{
    std::lock_guard guard(lock);
    const auto it = appBundlePaths.constFind(bundleId.toLower());
    if (it == appBundlePaths.constEnd())
        return std::nullopt;
    return *it;
}

void SteamManager::enumerateIds(const IdsVisitor &visitor) const
{
    QHash<QString, QSet<QString>> copy;
    {
        std::lock_guard guard(lock);
        copy = paths;
    }
    if (!visitor)
        return;
    for (auto it = copy.constBegin(); it != copy.constEnd(); ++it)
        visitor(it.key(), it.value());
}

void SteamManagerObjc::rescan()
{
    SteamManager::shared()->rescan();
}

} // namespace purgo
