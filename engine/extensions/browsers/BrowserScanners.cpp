/*
 * Finds Firefox add-ons and legacy Safari extensions on disk and runs both scans, with the Chrome
 * and Opera scanners, as one combined scan. Files are read on the calling thread, while items are
 * built in blocks posted to the main queue that give up once the group is gone. Firefox data goes
 * from profiles.ini to profile folders, to each one's JSON files, to records, to items. Safari
 * archives found by a folder walk are matched against Extensions.plist. The combined scan counts
 * completions in a dispatch group, so a scanner has to call its completion exactly once.
 */
#include "engine/extensions/browsers/BrowserScanners.h"

#include "engine/extensions/browsers/ChromiumExtensions.h"
#include "engine/leftovers-engine/AppDependencyGroupName.h"
#include "engine/leftovers-engine/DependencyModelServices.h"
#include "engine/files/FileItem.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "engine/status-history/AppReport.h"
#include "engine/removal-engine/FirefoxPluginsCleaner.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>
#include <QtCore/QUrl>
#include <QtGui/QImageReader>

namespace purgo::extensions {

namespace {

// Reached from the scanning thread (Firefox items, start of a browser's search) as well as from
// main-queue blocks (Safari items).
void browserStatus(const QString &line)
{
    AppReport::shared()->updateStatus(line);
}

// Builds the file tree of one path as a dependency of the given group; null when nothing lies
// there or no tree could be made, so callers may pass paths that are merely possible.
DepFileItemPtr browserDependency(const QString &path, std::int32_t groupType)
{
    const QFileInfo info(path);
    // exists() follows links and is false for a link whose target is gone; the second test keeps
    // such a link, which is itself still a file on disk.
    if (!info.exists() && !info.isSymLink())
        return nullptr;
    // The shared pointer stays in a local because the tree builder gets only the raw pointer and
    // the list has to outlive that call.
    const std::shared_ptr<const SystemSkipList> skipList = DependencyModelServices::systemSkipList();
    const FileItemPtr tree = FileItem::createTreeForPath(path, 0, skipList.get());
    return tree ? DepFileItem::make(tree, groupType) : nullptr;
}

/// An add-on identifier that can name a file of the profile's folders.
bool isUsableAddonId(const QString &identifier)
{
    // Identifiers are pasted into paths such as "extensions/<id>.xpi", so a separator or ".."
    // could lead to another folder, and a null character could cut the path short in system calls.
    // The ".." test is broad: "a..b" is refused too.
    return !identifier.isEmpty() && !identifier.contains(QLatin1Char('/')) && !identifier.contains(QLatin1Char('\\'))
           && !identifier.contains(QLatin1String("..")) && !identifier.contains(QChar(0));
}

/// The file a Firefox icon address names, when it is a "file:" address of a file inside the
/// profile; other addresses are never fetched.
QString localIconInside(const QString &profileFolder, const QString &address)
{
    const QUrl url(address);
    if (!url.isValid() || !url.isLocalFile())
        return {};
    // Both sides are cleaned before they are compared, so "." and ".." segments are folded away
    // first and the relative path below reflects where the file really lies.
    const QString physical = QDir::cleanPath(platform::SystemRoot::toPhysical(url.toLocalFile()));
    const QString base = QDir::cleanPath(profileFolder);
    const auto inside = BrowserPaths::childInside(base, QDir(base).relativeFilePath(physical));
    // A missing file or a folder counts as no icon, which lets callers go on to their next icon
    // source.
    if (!inside || !QFileInfo(*inside).isFile())
        return {};
    return *inside;
}

// The index is the position in the scanner array of
// GlobalBrowserPluginScanner::startScanWithDelegate, so both lists must keep the same order: 2 is
// Firefox in each. Other indexes give "Unknown".
QString nameOfBrowser(int index)
{
    static const char *const names[] = {"Safari", "Chrome", "Firefox", "Opera"};
    return index >= 0 && index < 4 ? QString::fromLatin1(names[index]) : QStringLiteral("Unknown");
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Firefox

FirefoxPluginScanner::FirefoxPluginScanner(std::weak_ptr<GenericExtGroup> group, const ExtScanner *parent)
    : m_group(std::move(group))
    , m_parent(parent ? parent : this)
    , m_appsPath(platform::SystemRoot::home() + QStringLiteral("/Library/Application Support/Firefox"))
{
}

// Works line by line and ignores section headers and other keys. "Path=Profiles/ab.default" loses
// its first five characters and becomes <folder>/Profiles/ab.default; the folder's existence is
// not checked here.
QStringList FirefoxPluginScanner::profileFoldersOfIni(const QByteArray &ini, const QString &folder)
{
    QStringList folders;
    for (QString line : QString::fromUtf8(ini).split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1String("Path=")))
            continue;
        // Splitting at the newline leaves a carriage return on lines of a CRLF file; kept, it
        // would become part of the folder name and the profile would not be found.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Only a relative path that stays inside the Firefox folder names a profile here.
        if (const auto profile = BrowserPaths::childInside(folder, line.mid(5)))
            folders.append(*profile);
    }
    return folders;
}

namespace {

/// What the add-on site's metadata cache ("addons.json") says of one add-on: its name when it
/// gives one, and its icon when that is a file inside the profile.
struct CachedAddon
{
    QString identifier;
    // Unset means the cache gave no string, which differs from an empty one: addonsOfProfile skips
    // an entry without a name, while addonsOfDatabase falls back to the identifier.
    std::optional<QString> name;
    std::optional<QString> version;
    QString icon;
};

/// The cache's entries with a usable identifier, in order; none when it is no such document.
std::vector<CachedAddon> cachedAddons(const QByteArray &addonsJson, const QString &profileFolder)
{
    std::vector<CachedAddon> entries;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(addonsJson, &error);
    // Empty input fails to parse and ends here too, which is why addonsOfDatabase can be given an
    // empty byte array when a profile has no cache.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return entries;
    const QJsonValue addons = document.object().value(QStringLiteral("addons"));
    if (!addons.isArray())
        return entries;
    for (const QJsonValue &entry : addons.toArray()) {
        if (!entry.isObject())
            continue;
        const QJsonObject addon = entry.toObject();
        const QJsonValue identifier = addon.value(QStringLiteral("id"));
        if (!identifier.isString() || !isUsableAddonId(identifier.toString()))
            continue;
        CachedAddon cached;
        cached.identifier = identifier.toString();
        if (const QJsonValue name = addon.value(QStringLiteral("name")); name.isString())
            cached.name = name.toString();
        if (const QJsonValue version = addon.value(QStringLiteral("version")); version.isString())
            cached.version = version.toString();
        const QJsonValue icons = addon.value(QStringLiteral("icons"));
        // The emptiness test guards the dereference of begin() below. Qt keeps object keys sorted
        // as strings, so the first icon is not the largest or the smallest by rule: of "128" and
        // "32" it is "128", of "32" and "64" it is "32".
        if (icons.isObject() && !icons.toObject().isEmpty()) {
            const QJsonValue first = *icons.toObject().begin();
            if (first.isString())
                cached.icon = localIconInside(profileFolder, first.toString());
        }
        entries.push_back(std::move(cached));
    }
    return entries;
}

/// Where the add-on's file lies: the database's "path" when it names one below the profile's
/// "extensions" folder, else the file Firefox names after the identifier there (an ".xpi", or
/// a folder of an unpacked add-on). Never a path outside that folder.
QString addonFileInProfile(const QJsonObject &entry, const QString &identifier, const QString &profileFolder)
{
    const QString extensions = profileFolder + QStringLiteral("/extensions");
    const QJsonValue path = entry.value(QStringLiteral("path"));
    // A relative or missing "path" is ignored and the file name is derived from the identifier
    // instead.
    if (path.isString() && QDir::isAbsolutePath(path.toString())) {
        const QString physical = QDir::cleanPath(platform::SystemRoot::toPhysical(path.toString()));
        const QString base = QDir::cleanPath(extensions);
        // The added slash keeps a sibling such as "/p/extensions-old/a.xpi" from passing as a
        // child of "/p/extensions". With that 13-character base, mid(14) turns
        // "/p/extensions/a.xpi" into "a.xpi".
        if (physical.startsWith(base + QLatin1Char('/'))) {
            if (const auto inside = BrowserPaths::childInside(base, physical.mid(base.size() + 1)))
                return *inside;
        }
    }
    const QString packed = extensions + QLatin1Char('/') + identifier + QStringLiteral(".xpi");
    const QString unpacked = extensions + QLatin1Char('/') + identifier;
    // The archive wins when both forms exist. When neither does, the ".xpi" path is still
    // returned, and browserDependency later yields null for it.
    return !QFileInfo::exists(packed) && QFileInfo(unpacked).isDir() ? unpacked : packed;
}

/// The icon an unpacked add-on names inside its own folder (the largest of "icons"); empty
/// otherwise: a packed one's icons lie inside its archive.
QString iconOfUnpackedAddon(const QJsonObject &entry, const QString &addonFile)
{
    if (!QFileInfo(addonFile).isDir())
        return {};
    const QJsonObject icons = entry.value(QStringLiteral("icons")).toObject();
    // Starts below zero so that any size from 0 up can win; a key that is no number is skipped.
    int largest = -1;
    QString icon;
    for (auto it = icons.begin(); it != icons.end(); ++it) {
        bool isNumber = false;
        const int size = it.key().toInt(&isNumber);
        if (!isNumber || size <= largest || !it.value().isString())
            continue;
        // The size is raised only once the file is known to exist, so a missing large icon does
        // not block smaller ones. With "128" missing and "48" and "96" present, 48 is taken first
        // and then replaced by 96.
        if (const auto inside = BrowserPaths::childInside(addonFile, it.value().toString()); inside && QFileInfo(*inside).isFile()) {
            largest = size;
            icon = *inside;
        }
    }
    return icon;
}

} // namespace

// Fallback for a profile without a usable database. The cache entries are not checked for an
// install location, and the archive is assumed to be "<id>.xpi" without looking on disk.
std::vector<FirefoxAddonRecord> FirefoxPluginScanner::addonsOfProfile(const QByteArray &addonsJson, const QString &profileFolder)
{
    std::vector<FirefoxAddonRecord> records;
    for (CachedAddon &cached : cachedAddons(addonsJson, profileFolder)) {
        if (!cached.name)
            continue;
        FirefoxAddonRecord record;
        record.profileFolder = profileFolder;
        record.identifier = cached.identifier;
        record.archivePath = profileFolder + QStringLiteral("/extensions/") + record.identifier + QStringLiteral(".xpi");
        record.name = *cached.name;
        record.version = cached.version;
        record.icon = cached.icon;
        records.push_back(std::move(record));
    }
    return records;
}

// No value and an empty list mean different things to parseExtensionsInFolder: no value makes it
// fall back to the cache, while a valid database with no user add-ons gives an empty list and the
// cache is left alone.
std::optional<std::vector<FirefoxAddonRecord>> FirefoxPluginScanner::addonsOfDatabase(const QByteArray &extensionsJson,
                                                                                      const QByteArray &addonsJson,
                                                                                      const QString &profileFolder)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(extensionsJson, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue addons = document.object().value(QStringLiteral("addons"));
    if (!addons.isArray())
        return std::nullopt;
    // Indexed by identifier for the lookups below; a later cache entry with the same identifier
    // replaces an earlier one.
    QHash<QString, CachedAddon> cache;
    for (CachedAddon &cached : cachedAddons(addonsJson, profileFolder))
        cache.insert(cached.identifier, std::move(cached));
    std::vector<FirefoxAddonRecord> records;
    QSet<QString> seen;
    for (const QJsonValue &value : addons.toArray()) {
        // A value that is no object turns into an empty one, whose missing "id" makes the filter
        // below drop it.
        const QJsonObject entry = value.toObject();
        const QJsonValue identifier = entry.value(QStringLiteral("id"));
        // Only what the user installed into this profile; the built-in, system-wide and system
        // add-ons live elsewhere and are Firefox's own.
        if (entry.value(QStringLiteral("location")).toString() != QLatin1String(FirefoxPluginsCleaner::userLocation) || !identifier.isString()
            || !isUsableAddonId(identifier.toString()) || seen.contains(identifier.toString()))
            continue;
        // Marked only after the filter, so an entry with the same identifier in another location,
        // listed earlier, does not hide the user's own copy.
        seen.insert(identifier.toString());
        // An identifier the cache lacks gives a default entry with no name, no version and an
        // empty icon, so the fallbacks below need no separate check for it.
        const CachedAddon cached = cache.value(identifier.toString());
        FirefoxAddonRecord record;
        record.profileFolder = profileFolder;
        record.identifier = identifier.toString();
        record.archivePath = addonFileInProfile(entry, record.identifier, profileFolder);
        const QJsonValue name = entry.value(QStringLiteral("defaultLocale")).toObject().value(QStringLiteral("name"));
        // Trimming serves only the test for a blank name; the stored name keeps its spaces.
        if (name.isString() && !name.toString().trimmed().isEmpty())
            record.name = name.toString();
        else
            record.name = cached.name.value_or(record.identifier);
        if (const QJsonValue version = entry.value(QStringLiteral("version")); version.isString())
            record.version = version.toString();
        else
            record.version = cached.version;
        // Icon sources are tried in order until one yields a file: the database's address, the
        // icons of an unpacked add-on, then the cache. A web address gives an empty result and so
        // moves on to the next.
        if (const QJsonValue address = entry.value(QStringLiteral("iconURL")); address.isString())
            record.icon = localIconInside(profileFolder, address.toString());
        // Needs archivePath to be set already, since the icons are looked up inside that folder.
        if (record.icon.isEmpty())
            record.icon = iconOfUnpackedAddon(entry, record.archivePath);
        if (record.icon.isEmpty())
            record.icon = cached.icon;
        records.push_back(std::move(record));
    }
    return records;
}

// Joins the records of all listed profiles in file order. Without a readable profiles.ini the
// result is empty, not an error, and a profile that has neither JSON file is passed over.
std::vector<FirefoxAddonRecord> FirefoxPluginScanner::parseExtensionsInFolder(const QString &folder)
{
    std::vector<FirefoxAddonRecord> records;
    // macOS's default file system ignores case; here the file may be named either way.
    auto ini = platform::FileSystem::readFile(folder + QStringLiteral("/profiles.ini"), MaxProfilesSize);
    if (!ini)
        ini = platform::FileSystem::readFile(folder + QStringLiteral("/Profiles.ini"), MaxProfilesSize);
    if (!ini)
        return records;
    for (const QString &profile : profileFoldersOfIni(*ini, folder)) {
        const auto database = platform::FileSystem::readFile(profile + QStringLiteral("/extensions.json"), MaxAddonsSize);
        const auto cache = platform::FileSystem::readFile(profile + QStringLiteral("/addons.json"), MaxAddonsSize);
        // Firefox's own list of what is installed; a profile without a readable one is read from
        // the metadata cache alone, as before.
        std::optional<std::vector<FirefoxAddonRecord>> found;
        if (database)
            found = addonsOfDatabase(*database, cache ? *cache : QByteArray(), profile);
        // Tests whether a database was understood, not whether it held add-ons: both a missing and
        // a malformed one lead here.
        if (!found && cache)
            found = addonsOfProfile(*cache, profile);
        if (!found)
            continue;
        for (FirefoxAddonRecord &record : *found)
            records.push_back(std::move(record));
    }
    return records;
}

// Parses and builds the file trees on the calling thread and posts one main-queue block per
// add-on. An empty scan still completes.
void FirefoxPluginScanner::startScanWithDelegate(const std::shared_ptr<GenericExtGroup> &delegate, Completion completion)
{
    // Held weakly so that blocks still waiting on the main queue do not keep the group alive.
    std::weak_ptr<GenericExtGroup> target = delegate;
    for (const FirefoxAddonRecord &record : parseExtensionsInFolder(m_appsPath)) {
        browserStatus(QStringLiteral("Add Firefox extension \"%1\" (%2)").arg(record.name, record.identifier));
        DepFileItemPtr data = browserDependency(record.profileFolder + QStringLiteral("/browser-extension-data/") + record.identifier,
                                           AppDependencyGroupName::Caches);
        DepFileItemPtr archive = browserDependency(record.archivePath, AppDependencyGroupName::AppSupport);
        // Captures copies and not the scanner itself, so a block does not depend on the scanner
        // still existing for its group, record or trees.
        platform::onMain([group = m_group, target, parent = m_parent, record, data, archive] {
            const auto owner = group.lock();
            const auto delegate = target.lock();
            if (!owner || !delegate)
                return;
            auto item = BrowserPluginExtItem::makeItem<FirefoxPluginExtItem>(owner, record.icon, record.identifier,
                                                                              record.version, record.name, record.profileFolder);
            item->addDepItem(archive);
            item->addDepItem(data);
            delegate->addItemFromScanner(item, parent);
        });
    }
    // Called directly on the scanning thread, when the item blocks have been posted but may not
    // have run yet. A caller that needs the items must itself go through the main queue, as the
    // combined scan does.
    if (completion)
        completion();
}

// ---------------------------------------------------------------------------------------------
// Safari

SafariPluginScanner::SafariPluginScanner(std::weak_ptr<GenericExtGroup> group, const ExtScanner *parent)
    : m_group(std::move(group))
    , m_parent(parent)
    , m_appsPath(platform::SystemRoot::home() + QStringLiteral("/Library/Safari/Extensions"))
    , m_cachesPath(platform::SystemRoot::home() + QStringLiteral("/Library/Caches/com.apple.Safari/Extensions"))
{
}

// Types are checked strictly, without conversion, so malformed entries are dropped one by one. If
// two entries share an archive file name, the later one wins.
QHash<QString, QVariantMap> SafariPluginScanner::extensionsOfPlist(const QVariantMap &plist)
{
    QHash<QString, QVariantMap> byName;
    const QVariant installed = plist.value(QStringLiteral("Installed Extensions"));
    if (installed.typeId() != QMetaType::QVariantList)
        return byName;
    for (const QVariant &entry : installed.toList()) {
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariant name = entry.toMap().value(QStringLiteral("Archive File Name"));
        if (name.typeId() == QMetaType::QString)
            byName.insert(name.toString(), entry.toMap());
    }
    return byName;
}

// The plist is read on first use and then kept for this scanner's lifetime, with the lock held
// during both load and lookup so that concurrent callers cannot load or read the map halfway.
std::optional<QString> SafariPluginScanner::getBundleIdForSafariExtensionWithName(const QString &name)
{
    std::lock_guard guard(m_lock);
    if (!m_extensionForName) {
        const auto plist = platform::PropertyList::readDictionaryFile(m_appsPath + QStringLiteral("/Extensions.plist"));
        if (!plist)
            return std::nullopt; // tried again on the next call
        // A readable plist without extensions stores an empty map, which counts as loaded and is
        // not read again.
        m_extensionForName = extensionsOfPlist(*plist);
    }
    // An unknown archive name yields an empty entry and thus an invalid value, which the type
    // check turns into no identifier.
    const QVariant identifier = m_extensionForName->value(name).value(QStringLiteral("Bundle Identifier"));
    if (identifier.typeId() != QMetaType::QString)
        return std::nullopt;
    return identifier.toString();
}

void SafariPluginScanner::scanWithItemHandler(ItemHandler handler, Completion completion)
{
    // Order of preference, not of size: the plain icon comes first, then 48, then 64.
    static const char *const iconNames[] = {"/Icon.png", "/Icon-48.png", "/Icon-64.png", "/Icon-32.png",
                                            "/Icon-96.png", "/Icon-128.png", "/Icon-256.png"};
    // Links are not followed: the walk stays inside the extensions folder.
    QDirIterator it(m_appsPath, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString fileName = it.fileName();
        // Looks at the name alone and compares case-sensitively, so "A.SAFARIEXTZ" is not taken.
        if (QFileInfo(fileName).suffix() != QLatin1String("safariextz"))
            continue;
        QString cacheName = fileName;
        // Cuts the suffix but leaves the dot, so "Foo.safariextz" becomes "Foo." and then the
        // cache folder "Foo.safariextension".
        cacheName.chop(QStringLiteral("safariextz").size());
        const QString cacheFolder = m_cachesPath + QLatin1Char('/') + cacheName + QStringLiteral("safariextension");
        DepFileItemPtr cache = browserDependency(cacheFolder, AppDependencyGroupName::Caches);
        QString icon;
        if (cache) {
            for (const char *iconName : iconNames) {
                const QString candidate = cacheFolder + QString::fromLatin1(iconName);
                // canRead() looks at the image data, so a damaged or empty file is passed over for
                // the next name.
                if (QFileInfo(candidate).isFile() && QImageReader(candidate).canRead()) {
                    icon = candidate;
                    break;
                }
            }
        }
        // Archives the plist does not list are skipped here, before any tree is built for them.
        // While the plist cannot be read, this skips all archives, with a new attempt at each.
        const std::optional<QString> bundleId = getBundleIdForSafariExtensionWithName(fileName);
        if (!bundleId)
            continue;
        DepFileItemPtr archive = browserDependency(path, AppDependencyGroupName::AppSupport);
        // Drops only the last suffix: "My.Ext.safariextz" is shown as "My.Ext".
        const QString name = QFileInfo(fileName).completeBaseName();
        platform::onMain([group = m_group, handler, path, name, icon, bundleId = *bundleId, archive, cache] {
            const auto owner = group.lock();
            if (!owner)
                return;
            browserStatus(QStringLiteral("Add Safari extension \"%1\" (%2)").arg(name, bundleId));
            auto item = BrowserPluginExtItem::makeItem<SafariPluginExtItem>(owner, icon, bundleId, name);
            item->addDepItem(archive);
            item->addDepItem(cache);
            handler(item);
        });
    }
    // Posted to the main queue behind the item blocks, so it runs after them; the Firefox scanner
    // instead calls its completion on the scanning thread.
    if (completion)
        platform::onMain(std::move(completion));
}

void SafariPluginScanner::startScanWithDelegate(const std::shared_ptr<GenericExtGroup> &delegate, Completion completion)
{
    std::weak_ptr<GenericExtGroup> target = delegate;
    // Within the combined scan items name that scanner as their source; on its own this scanner
    // names itself.
    const ExtScanner *source = m_parent ? m_parent : this;
    scanWithItemHandler(
        [target, source](const GenericExtItemPtr &item) {
            if (const auto group = target.lock())
                group->addItemFromScanner(item, source);
        },
        std::move(completion));
}

// The object must be owned by a shared pointer, or shared_from_this() throws. The closures hold it
// until the completion has run, so the caller may let go of it at once. Items are not cleared at
// the start: a second call would add to the first call's list.
void SafariExtensionsScanFinisher::scanWithCompletion(std::function<void(const std::vector<GenericExtItemPtr> &)> completion)
{
    m_scanner = std::make_shared<SafariPluginScanner>(m_group, nullptr);
    auto self = shared_from_this();
    auto scanner = m_scanner;
    platform::DispatchQueue::global().async([self, scanner, completion = std::move(completion)] {
        scanner->scanWithItemHandler([self](const GenericExtItemPtr &item) { self->addItem(item); },
                                     [self, completion] {
                                         // The list is read on the main queue, where the scan's
                                         // addItem calls also run, so it needs no lock.
                                         if (completion)
                                             completion(self->m_items);
                                     });
    });
}

// Adds the item to the group as soon as it is found and also keeps it for the list given to the
// completion.
void SafariExtensionsScanFinisher::addItem(const GenericExtItemPtr &item)
{
    m_items.push_back(item);
    if (m_group)
        m_group->addItem(item);
}

// ---------------------------------------------------------------------------------------------
// The combined scan

GlobalBrowserPluginScanner::GlobalBrowserPluginScanner(const std::shared_ptr<GenericExtGroup> &group)
    : m_group(group)
    , m_safari(std::make_shared<SafariPluginScanner>(group, this))
    , m_chrome(std::make_shared<ChromePluginScanner>(group, this))
    , m_firefox(std::make_shared<FirefoxPluginScanner>(group, this))
    , m_opera(std::make_shared<OperaPluginScanner>(group, this))
{
}

void GlobalBrowserPluginScanner::startScanWithDelegate(const std::shared_ptr<GenericExtGroup> &delegate, Completion completion)
{
    // Posted before the worker is started, and so ahead of the blocks that add items.
    platform::onMain([] { BrowsersInfo::shared()->checkIsBrowsersInstalled(); });
    auto self = shared_from_this();
    // The worker holds the delegate strongly while it starts the scanners, which themselves turn
    // it into weak references in the Safari and Firefox cases.
    platform::DispatchQueue::global().async([self, delegate, completion = std::move(completion)] {
        const platform::DispatchGroup group;
        // An extra entry held by the worker itself keeps the count above zero until the last line
        // of this block, so the group cannot finish between two scanners or before notify is set
        // up.
        group.enter();
        const std::shared_ptr<ExtScanner> scanners[] = {self->m_safari, self->m_chrome, self->m_firefox, self->m_opera};
        for (int i = 0; i < 4; ++i) {
            // Has to come before the scanner starts: Firefox calls its completion, and with it
            // leave(), before startScanWithDelegate returns. With only the worker's own entry open
            // the count goes 1, 2 and back to 1.
            group.enter();
            const QString name = nameOfBrowser(i);
            browserStatus(QStringLiteral("Start search extensions of %1...").arg(name));
            // Each completion pays back one enter(). One that never runs would keep the caller's
            // completion from running, and one that runs twice would unbalance the group.
            scanners[i]->startScanWithDelegate(delegate, [group, name] {
                browserStatus(QStringLiteral("End search extensions of %1...").arg(name));
                group.leave();
            });
        }
        // Delivered through the main queue, where Safari and Firefox posted their items before
        // leaving the group, so those items are handled first.
        group.notify(platform::DispatchQueue::main(), [completion] {
            if (completion)
                completion();
        });
        // Gives back the worker's own entry; from here the last scanner to finish releases the
        // notification, or this call does if all four have ended.
        group.leave();
    });
}

} // namespace purgo::extensions
