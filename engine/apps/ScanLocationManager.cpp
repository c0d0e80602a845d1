/*
 * Keeps the ordered list of folders to scan for applications, with a text per folder telling where
 * it came from, and mirrors both to the user defaults. make builds the object, then start loads
 * the stored state or falls back to the default folders. User additions, folders found during a
 * scan and folders of running applications all end in insertLocation, which records the source,
 * saves and has the listeners told. One lock guards the list and the sources; helpers such as
 * insertLocation, saveLocations and those ending in Locked rely on the caller holding it.
 */
#include "engine/apps/ScanLocationManager.h"

#include "foundation/utilities/ApplicationDirectoryUtils.h"
#include "foundation/utilities/LaunchedVersionsStore.h"
#include "engine/kb/domains/BundleFilePathPrefixTree.h"
#include "engine/kb/domains/SkipListManager.h"
#include "engine/files/FileLayerServices.h"
#include "engine/files/PathsGenerator.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/ProcessTable.h"
#include "platform/SystemRoot.h"

#include <QtCore/QSet>

namespace purgo {

namespace {

using platform::SystemRoot;

QString withTrailingSlash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QStringList defaultRunningApplicationBundles()
{
    QStringList bundles;
    for (const platform::RunningApplicationInfo &application : platform::ProcessTable::runningApplications()) {
        const QString &bundle = application.bundlePath;
        // The suffix test ignores case, so "Tool.APP" passes. The second test keeps one entry when
        // several processes run from the same bundle.
        if (bundle.endsWith(QLatin1String(".app"), Qt::CaseInsensitive) && !bundles.contains(bundle))
            bundles.append(bundle);
    }
    return bundles;
}

QStringList defaultSkippedFolders()
{
    QStringList folders;
    for (const auto &item : SkipListManager::shared()->cachedFolders())
        folders.append(item->path());
    return folders;
}

/// The text form of a set of paths, as the activeApp parameters list them.
QString describeSet(const QStringList &paths)
{
    QString text = QStringLiteral("{(");
    // Only the second and later paths put a comma before their line break; an empty list gives
    // just the opening and closing marks.
    for (qsizetype i = 0; i < paths.size(); ++i)
        text += (i ? QStringLiteral(",\n    \"") : QStringLiteral("\n    \"")) + paths.at(i) + QLatin1Char('"');
    return text + QStringLiteral("\n)}");
}

} // namespace

const QList<ScanLocationSource> &allScanLocationSources()
{
    static const QList<ScanLocationSource> all{ScanLocationSource::defaultPath, ScanLocationSource::user,
                                               ScanLocationSource::activeApp, ScanLocationSource::searchInPath};
    return all;
}

// These texts are stored in the user defaults and read back by scanLocationSourceFromString, so
// changing one would make entries saved earlier unrecognisable.
QString scanLocationSourceString(ScanLocationSource source)
{
    switch (source) {
    case ScanLocationSource::defaultPath:
        return QStringLiteral("defaultPath");
    case ScanLocationSource::user:
        return QStringLiteral("user");
    case ScanLocationSource::activeApp:
        return QStringLiteral("activeApp");
    case ScanLocationSource::searchInPath:
        return QStringLiteral("Search in path");
    }
    return {};
}

std::optional<ScanLocationSource> scanLocationSourceFromString(const QString &text)
{
    for (const ScanLocationSource source : allScanLocationSources()) {
        // A prefix test, because insertLocation may append parameters: "activeApp: {(" and what
        // follows still gives activeApp.
        if (text.startsWith(scanLocationSourceString(source)))
            return source;
    }
    return std::nullopt;
}

// Fills in the hooks the caller left empty and computes the fixed path lists, but loads nothing;
// that is left to start. saveAccess and removeAccess get no default and are tested before each
// call.
ScanLocationManager::ScanLocationManager(Private, Environment environment) : m_env(std::move(environment))
{
    if (!m_env.defaults)
        m_env.defaults = platform::UserDefaults::standard();
    if (!m_env.previousLaunchedVersion)
        m_env.previousLaunchedVersion = [] { return LaunchedVersionsStore::shared().previousLaunchedVersion(); };
    if (!m_env.runningApplicationBundles)
        m_env.runningApplicationBundles = defaultRunningApplicationBundles;
    if (!m_env.skippedFolders)
        m_env.skippedFolders = defaultSkippedFolders;

    const PathsGenerator paths;
    // The closing slash makes a prefix cover whole folder names: "/Library/" matches
    // "/Library/Fonts/" but not "/LibraryOld/".
    forbiddenPrefixes = {withTrailingSlash(SystemRoot::resolve(QStringLiteral("/System"))),
                         withTrailingSlash(SystemRoot::resolve(QStringLiteral("/Library"))),
                         withTrailingSlash(paths.buildUserLibraryDirectory())};
    // /System/Applications lies below a forbidden prefix; it still gets listed because
    // addDefaultLocations goes straight to insertLocation without asking isForbiddenPath.
    m_defaultLocations = {SystemRoot::resolve(QStringLiteral("/Applications")), paths.buildUserApplicationsDirectory(),
                          SystemRoot::resolve(QStringLiteral("/System/Applications"))};
    // Compared as exact paths, so a folder below the home directory can still be added by a scan.
    m_excludedFoundLocations = {paths.getHomeDirectory(), SystemRoot::root()};
}

std::shared_ptr<ScanLocationManager> ScanLocationManager::make(Environment environment)
{
    auto manager = std::make_shared<ScanLocationManager>(Private{}, std::move(environment));
    // start must wait until the shared pointer exists: it can lead to notifyLocationsChanged,
    // whose weak_from_this would be empty inside the constructor, and the notification would be
    // lost.
    manager->start();
    return manager;
}

std::shared_ptr<ScanLocationManager> ScanLocationManager::shared()
{
    static const std::shared_ptr<ScanLocationManager> instance = [] {
        auto manager = make({});
        // The test holds the manager weakly, so it does not extend its life; once the manager is
        // gone, it answers false.
        FileLayerServices::setAdditionalScanLocationTest([weak = std::weak_ptr<ScanLocationManager>(manager)](const QString &path) {
            const auto self = weak.lock();
            return self && self->containsPath(path);
        });
        return manager;
    }();
    return instance;
}

void ScanLocationManager::start()
{
    std::lock_guard guard(m_lock);
    const QStringList stored = m_env.defaults->stringArray(foldersKey);
    // A missing list and an empty one are treated alike. Each default inserted here is also saved,
    // so the next start finds a stored list.
    if (stored.isEmpty()) {
        addDefaultLocations();
        return;
    }
    QHash<QString, QString> sources;
    if (const auto dictionary = m_env.defaults->dictionary(sourcesKey)) {
        for (auto it = dictionary->constBegin(); it != dictionary->constEnd(); ++it) {
            if (it.value().metaType().id() != QMetaType::QString) {
                // One value that is not a text discards the whole dictionary, and every location
                // then counts as having no recorded source.
                sources.clear();
                break;
            }
            sources.insert(it.key(), it.value().toString());
        }
    }

    QStringList locations = stored;
    bool dropped = false;
    // Earlier versions kept automatically found locations that are not wanted any more. The
    // versions compare as versions: as plain text "10.0" would sort before "8.3.1".
    const std::optional<QString> previous = m_env.previousLaunchedVersion();
    if (previous && *previous != cleanUpBeforeVersion
        && LaunchedVersionsStore::compareVersionStrings(*previous, cleanUpBeforeVersion) > 0) {
        // Walks the stored list while removals go to the copy, so the loop is not disturbed. A
        // location without a recognised source stays only if it is a default one.
        for (const QString &location : stored) {
            const auto source = sources.contains(location) ? scanLocationSourceFromString(sources.value(location))
                                                           : std::nullopt;
            bool keep = false;
            if (!source) {
                keep = isDefaultLocation(location);
            } else {
                switch (*source) {
                case ScanLocationSource::defaultPath:
                case ScanLocationSource::user:
                    keep = true;
                    break;
                case ScanLocationSource::activeApp:
                case ScanLocationSource::searchInPath:
                    keep = false;
                    break;
                }
            }
            if (!keep) {
                sources.remove(location);
                locations.removeAll(location);
                dropped = true;
            }
        }
    }
    // The members are set before saving because saveLocations writes them, not the local copies.
    cachedUserLocations = locations;
    m_locationsSources = sources;
    if (dropped)
        saveLocations();
}

QStringList ScanLocationManager::getLocations() const
{
    std::lock_guard guard(m_lock);
    return cachedUserLocations;
}

QHash<QString, QString> ScanLocationManager::locationsSources() const
{
    std::lock_guard guard(m_lock);
    return m_locationsSources;
}

void ScanLocationManager::setLocationsSources(const QHash<QString, QString> &sources)
{
    std::lock_guard guard(m_lock);
    m_locationsSources = sources;
}

ScanLocationSource ScanLocationManager::sourceForLocation(const QString &path) const
{
    std::lock_guard guard(m_lock);
    return sourceForLocationLocked(path);
}

// A recognised recorded text wins; otherwise the path decides between defaultPath and
// searchInPath. The answer does not tell whether the path is listed at all: an unknown folder also
// gives searchInPath.
ScanLocationSource ScanLocationManager::sourceForLocationLocked(const QString &path) const
{
    if (m_locationsSources.contains(path)) {
        if (const auto source = scanLocationSourceFromString(m_locationsSources.value(path)))
            return *source;
    }
    return isDefaultLocation(path) ? ScanLocationSource::defaultPath : ScanLocationSource::searchInPath;
}

bool ScanLocationManager::isInside(const QString &path, const QString &folder)
{
    // The root already ends in a slash, so the general test below would look for a second one and
    // reject "/Applications".
    if (folder == QLatin1String("/"))
        return path.size() > 1 && path.startsWith(QLatin1Char('/'));
    // The character after the folder must be a slash: "/ApplicationsOld/A.app" starts with
    // "/Applications", but has "O" at index 13 and is not inside. The folder itself is not inside
    // either, which is why containsPathLocked compares for equality too.
    return path.size() > folder.size() && path.startsWith(folder) && path.at(folder.size()) == QLatin1Char('/');
}

bool ScanLocationManager::containsPath(const QString &path) const
{
    std::lock_guard guard(m_lock);
    return containsPathLocked(path);
}

bool ScanLocationManager::containsPathLocked(const QString &path) const
{
    for (const QString &location : cachedUserLocations) {
        if (location == path || isInside(path, location))
            return true;
    }
    return false;
}

bool ScanLocationManager::isForbiddenPath(const QString &path) const
{
    // With the slash added, a forbidden folder matches its own prefix as well as everything below
    // it.
    const QString probe = withTrailingSlash(path);
    for (const QString &prefix : forbiddenPrefixes) {
        if (probe.startsWith(prefix))
            return true;
    }
    return false;
}

bool ScanLocationManager::addUserLocation(const QString &path)
{
    return addLocation(path, ScanLocationSource::user, QString());
}

bool ScanLocationManager::addFoundDuringScanLocation(const QString &path, ScanLocationSource source,
                                                     const QString &parameters)
{
    // Only automatic finds pass this test; addUserLocation skips it, so a user may add a folder
    // that a scan may not.
    if (isForbiddenPath(path) || m_excludedFoundLocations.contains(path))
        return false;
    return addLocation(path, source, parameters);
}

bool ScanLocationManager::addLocation(const QString &path, ScanLocationSource source, const QString &parameters)
{
    std::lock_guard guard(m_lock);
    if (!containsPathLocked(path)) {
        insertLocation(path, source, parameters);
        return true;
    }
    // The path is already covered. Only a user's request can still change something, by turning an
    // automatically found location into a user one.
    if (source != ScanLocationSource::user)
        return false;
    switch (sourceForLocationLocked(path)) {
    case ScanLocationSource::defaultPath:
    case ScanLocationSource::user:
        return false;
    case ScanLocationSource::activeApp:
    case ScanLocationSource::searchInPath:
        break;
    }
    // The path may be covered merely by a listed parent. With "/Volumes/D" listed,
    // "/Volumes/D/Apps" has no source of its own and gets here as searchInPath, but there is no
    // entry to convert.
    if (!cachedUserLocations.contains(path))
        return false;
    // The old entry must go first, as insertLocation appends without looking for duplicates. The
    // converted location therefore moves to the end of the list, and two notifications are posted.
    cachedUserLocations.removeAll(path);
    notifyLocationsChanged();
    insertLocation(path, source, parameters);
    return true;
}

void ScanLocationManager::insertLocation(const QString &path, ScanLocationSource source, const QString &parameters)
{
    cachedUserLocations.append(path);
    notifyLocationsChanged();
    // Overwrites an earlier source of the same path, which is how a converted location becomes a
    // user one.
    m_locationsSources.insert(path, parameters.isEmpty() ? scanLocationSourceString(source)
                                                         : scanLocationSourceString(source) + QStringLiteral(": ") + parameters);
    // The hook runs while m_lock is held, as does removeAccess in removeLocation.
    if (m_env.saveAccess)
        m_env.saveAccess(path);
    saveLocations();
}

void ScanLocationManager::removeLocation(const QString &path)
{
    std::lock_guard guard(m_lock);
    // Default locations cannot be removed singly, nor can a path that is covered only by a listed
    // parent.
    if (sourceForLocationLocked(path) == ScanLocationSource::defaultPath || !cachedUserLocations.contains(path))
        return;
    cachedUserLocations.removeOne(path);
    notifyLocationsChanged();
    m_locationsSources.remove(path);
    if (m_env.removeAccess)
        m_env.removeAccess(path);
    saveLocations();
}

std::optional<qsizetype> ScanLocationManager::indexOfLocation(const QString &path, bool includingParents) const
{
    std::lock_guard guard(m_lock);
    const qsizetype exact = cachedUserLocations.indexOf(path);
    if (exact >= 0)
        return exact;
    if (includingParents) {
        // The first parent in list order wins, not the closest: with "/A" before "/A/B", the path
        // "/A/B/C" gives 0.
        for (qsizetype i = 0; i < cachedUserLocations.size(); ++i) {
            if (isInside(path, cachedUserLocations.at(i)))
                return i;
        }
    }
    return std::nullopt;
}

void ScanLocationManager::resetLocations()
{
    // One lock spans clearing and refilling, so another thread asking for the locations never gets
    // the empty list in between.
    std::lock_guard guard(m_lock);
    cachedUserLocations.clear();
    notifyLocationsChanged();
    m_locationsSources.clear();
    addDefaultLocations();
    saveLocations();
}

void ScanLocationManager::addDefaultLocations()
{
    for (const QString &location : std::as_const(m_defaultLocations)) {
        // A default folder that equals or lies inside a listed location is left out, so it is not
        // covered twice.
        if (!containsPathLocked(location))
            insertLocation(location, ScanLocationSource::defaultPath, QString());
    }
}

void ScanLocationManager::saveLocations()
{
    QVariantMap sources;
    for (auto it = m_locationsSources.constBegin(); it != m_locationsSources.constEnd(); ++it)
        sources.insert(it.key(), it.value());
    // Both keys are written together, since start matches the sources to the folders by path.
    m_env.defaults->set(foldersKey, cachedUserLocations);
    m_env.defaults->set(sourcesKey, sources);
}

void ScanLocationManager::notifyLocationsChanged()
{
    // The task holds the manager weakly: if the manager is destroyed before the task runs, the
    // listeners are simply not called.
    platform::onMain([weak = weak_from_this()] {
        if (const auto self = weak.lock())
            self->listeners.invoke([&](ScanLocationManagerListener &listener) { listener.locationManagerChanged(*self); });
    });
}

void ScanLocationManager::addListener(const std::shared_ptr<ScanLocationManagerListener> &listener)
{
    listeners.addListener(listener);
}

void ScanLocationManager::removeListener(const std::shared_ptr<ScanLocationManagerListener> &listener)
{
    listeners.removeListener(listener);
}

bool ScanLocationManager::isVisiblePath(const QString &folder) const
{
    // The folders on the way as macOS names them, from "/" down; each must be readable and not
    // hidden ("/Volumes" itself is hidden on a Mac and is let through).
    const QString logical = SystemRoot::toLogical(folder);
    const QStringList components = logical.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString prefix;
    // Index -1 stands for the root, which only has to exist. For "/Volumes/D/Apps" the prefixes
    // are "/", "/Volumes", "/Volumes/D" and "/Volumes/D/Apps".
    for (qsizetype i = -1; i < components.size(); ++i) {
        prefix = i < 0 ? QStringLiteral("/") : (prefix == QLatin1String("/") ? prefix : prefix + QLatin1Char('/')) + components.at(i);
        // Only the check is skipped; the prefix keeps its value, so the next folder is still built
        // on "/Volumes".
        if (i >= 0 && prefix == QLatin1String("/Volumes"))
            continue;
        const QString physical = SystemRoot::toPhysical(prefix);
        if (!platform::FileSystem::exists(physical) || (i >= 0 && platform::FileSystem::isHidden(physical)))
            return false;
    }
    return true;
}

void ScanLocationManager::requestRescan()
{
    // Collects the parent folders of running applications, reduces them to the tree's top-level
    // paths and adds those not yet covered as activeApp locations.
    QStringList applications;
    QStringList parents;
    for (const QString &bundle : m_env.runningApplicationBundles()) {
        if (!FileLayerServices::isApplicationAtPath(bundle))
            continue;
        if (!applications.contains(bundle))
            applications.append(bundle);
        // "/Volumes/D/A.app" gives "/Volumes/D"; a bundle directly in the root gives an empty
        // parent, which is dropped.
        const QString parent = bundle.left(bundle.lastIndexOf(QLatin1Char('/')));
        if (!parent.isEmpty() && !parents.contains(parent))
            parents.append(parent);
    }

    UserBundleFilePathPrefixTree tree;
    bool any = false;
    for (const QString &parent : std::as_const(parents)) {
        // Leaves out parents within frameworks, listed locations or other applications.
        // isVisiblePath comes last because it queries the file system for every folder on the way,
        // which the earlier tests can spare.
        if (parent.contains(QLatin1String(".framework/")) || containsPath(parent)
            || ApplicationDirectoryUtils::parentAppPathForPath(parent, FileLayerServices::isApplicationAtPath)
            || !isVisiblePath(parent))
            continue;
        tree.addPath(parent);
        any = true;
    }
    if (!any)
        return;

    const QStringList current = getLocations();
    const QStringList skipped = m_env.skippedFolders();
    for (const QString &folder : tree.getTopLevelPaths()) {
        // Tests the folders the tree returns, not the parents put in. addFoundDuringScanLocation
        // is not used here, so its two exclusions have to be repeated.
        if (isForbiddenPath(folder) || current.contains(folder) || skipped.contains(folder)
            || m_excludedFoundLocations.contains(folder))
            continue;
        // These bundles become the parameters of the source text, recording which running
        // applications led to the folder.
        QStringList inside;
        for (const QString &application : std::as_const(applications)) {
            if (isInside(application, folder))
                inside.append(application);
        }
        // The lock is taken for each folder only now, after the slow checks. The list may have
        // changed since the copy in current, also through an earlier round of this loop, so
        // coverage is tested again under the lock that protects the insertion.
        std::lock_guard guard(m_lock);
        if (!containsPathLocked(folder))
            insertLocation(folder, ScanLocationSource::activeApp, describeSet(inside));
    }
}

} // namespace purgo
