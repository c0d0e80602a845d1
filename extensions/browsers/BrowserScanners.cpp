/*
 * Finds installed browser add-ons and hands them to an extension group as items, with their
 * archive and data folders attached. The Firefox scan reads profiles.ini, then addons.json of the
 * profiles named there; the Safari scan walks its extensions folder and joins the archives found
 * with Extensions.plist. Both do their disk work on the calling thread and build the items in
 * tasks posted to the main thread. The combined scan starts four browser scanners from one
 * background task and counts their completions in a dispatch group before it reports the end.
 */
#include "extensions/browsers/BrowserScanners.h"

#include "extensions/browsers/ChromiumExtensions.h"
#include "leftovers/engine/AppDependencyGroupName.h"
#include "leftovers/engine/DependencyModelServices.h"
#include "leftovers/files/FileItem.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "promotion/AppReport.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QUrl>
#include <QtGui/QImageReader>

namespace purgo::extensions {

namespace {

void browserStatus(const QString &line)
{
    AppReport::shared()->updateStatus(line);
}

DepFileItemPtr browserDependency(const QString &path, std::int32_t groupType)
{
    const QFileInfo info(path);
    // exists() follows links, so a link whose target is gone would count as missing; the second
    // test keeps it, since the link itself is still on disk.
    if (!info.exists() && !info.isSymLink())
        return nullptr;
    const std::shared_ptr<const SystemSkipList> skipList = DependencyModelServices::systemSkipList();
    const FileItemPtr tree = FileItem::createTreeForPath(path, 0, skipList.get());
    return tree ? DepFileItem::make(tree, groupType) : nullptr;
}

/// An add-on identifier that can name a file of the profile's folders.
bool isUsableAddonId(const QString &identifier)
{
    // The identifier comes from addons.json and is joined into paths under the profile, so
    // separators, a NUL and ".." are refused. The test for ".." is a plain substring search:
    // "a..b" is dropped too.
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
    const QString physical = QDir::cleanPath(platform::SystemRoot::toPhysical(url.toLocalFile()));
    const QString base = QDir::cleanPath(profileFolder);
    // Both sides are cleaned first. For a profile /p/a, the icon /p/a/img/i.png becomes img/i.png,
    // while /p/b/i.png becomes ../b/i.png, a path that leaves the profile and must not pass.
    const auto inside = BrowserPaths::childInside(base, QDir(base).relativeFilePath(physical));
    if (!inside || !QFileInfo(*inside).isFile())
        return {};
    return *inside;
}

// The index is the position in the scanners array of
// GlobalBrowserPluginScanner::startScanWithDelegate; both lists must keep the same order, or the
// status lines name the wrong browser. An index outside 0 to 3 gives "Unknown".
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

QStringList FirefoxPluginScanner::profileFoldersOfIni(const QByteArray &ini, const QString &folder)
{
    QStringList folders;
    for (QString line : QString::fromUtf8(ini).split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1String("Path=")))
            continue;
        // Splitting at the line feed leaves the carriage return of a CRLF file, which would become
        // part of the folder name: "Path=Profiles/x" has to yield "Profiles/x", the text after the
        // five characters of "Path=".
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Only a relative path that stays inside the Firefox folder names a profile here.
        if (const auto profile = BrowserPaths::childInside(folder, line.mid(5)))
            folders.append(*profile);
    }
    return folders;
}

// Turns the "addons" array into records. Broken JSON or a missing array gives an empty list, and
// an entry without a usable identifier or a name is skipped without losing its neighbours.
std::vector<FirefoxAddonRecord> FirefoxPluginScanner::addonsOfProfile(const QByteArray &addonsJson, const QString &profileFolder)
{
    std::vector<FirefoxAddonRecord> records;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(addonsJson, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return records;
    const QJsonValue addons = document.object().value(QStringLiteral("addons"));
    if (!addons.isArray())
        return records;
    for (const QJsonValue &entry : addons.toArray()) {
        if (!entry.isObject())
            continue;
        const QJsonObject addon = entry.toObject();
        const QJsonValue identifier = addon.value(QStringLiteral("id"));
        const QJsonValue name = addon.value(QStringLiteral("name"));
        if (!identifier.isString() || !isUsableAddonId(identifier.toString()) || !name.isString())
            continue;
        FirefoxAddonRecord record;
        record.profileFolder = profileFolder;
        record.identifier = identifier.toString();
        record.archivePath = profileFolder + QStringLiteral("/extensions/") + record.identifier + QStringLiteral(".xpi");
        record.name = name.toString();
        const QJsonValue version = addon.value(QStringLiteral("version"));
        if (version.isString())
            record.version = version.toString();
        const QJsonValue icons = addon.value(QStringLiteral("icons"));
        if (icons.isObject() && !icons.toObject().isEmpty()) {
            // A JSON object iterates in key order, compared as text, so this is not the smallest
            // size: of the keys "32" and "128" it takes "128".
            const QJsonValue first = *icons.toObject().begin();
            if (first.isString())
                record.icon = localIconInside(profileFolder, first.toString());
        }
        records.push_back(std::move(record));
    }
    return records;
}

// A profile whose addons.json can't be read is passed over, so that it does not hide the add-ons
// of the others.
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
        const auto addons = platform::FileSystem::readFile(profile + QStringLiteral("/addons.json"), MaxAddonsSize);
        if (!addons)
            continue;
        for (FirefoxAddonRecord &record : addonsOfProfile(*addons, profile))
            records.push_back(std::move(record));
    }
    return records;
}

// Reads the profiles on the calling thread and posts one main-thread task per add-on. The
// completion runs on the calling thread before this method returns, also when nothing was found;
// the tasks may still be waiting then.
void FirefoxPluginScanner::startScanWithDelegate(const std::shared_ptr<GenericExtGroup> &delegate, Completion completion)
{
    std::weak_ptr<GenericExtGroup> target = delegate;
    for (const FirefoxAddonRecord &record : parseExtensionsInFolder(m_appsPath)) {
        browserStatus(QStringLiteral("Add Firefox extension \"%1\" (%2)").arg(record.name, record.identifier));
        DepFileItemPtr data = browserDependency(record.profileFolder + QStringLiteral("/browser-extension-data/") + record.identifier,
                                           AppDependencyGroupName::Caches);
        DepFileItemPtr archive = browserDependency(record.archivePath, AppDependencyGroupName::AppSupport);
        // The task holds the groups weakly: if either is gone by the time it runs, the add-on is
        // dropped. data and archive are null when their path does not exist.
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

// Indexes the installed extensions by archive file name, such as "Foo.safariextz", the same key
// the folder walk has at hand. If two entries share a name, insert replaces the earlier one.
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

// Keeps the index once it is loaded, so later changes to the file are not seen. An unknown name
// finds an empty map, whose missing identifier fails the type test and gives nullopt.
std::optional<QString> SafariPluginScanner::getBundleIdForSafariExtensionWithName(const QString &name)
{
    // Held across the file read as well, so that two threads can't both build the index.
    std::lock_guard guard(m_lock);
    if (!m_extensionForName) {
        const auto plist = platform::PropertyList::readDictionaryFile(m_appsPath + QStringLiteral("/Extensions.plist"));
        if (!plist)
            return std::nullopt; // tried again on the next call
        m_extensionForName = extensionsOfPlist(*plist);
    }
    const QVariant identifier = m_extensionForName->value(name).value(QStringLiteral("Bundle Identifier"));
    if (identifier.typeId() != QMetaType::QString)
        return std::nullopt;
    return identifier.toString();
}

// Walks the folder on the calling thread; handler and completion are called in tasks posted to
// main. An archive is reported when Extensions.plist knows its bundle identifier, so an unreadable
// plist leads to a completion with no items.
void SafariPluginScanner::scanWithItemHandler(ItemHandler handler, Completion completion)
{
    // Order is preference: the first readable image wins, so a folder with Icon-32.png and
    // Icon-64.png gives Icon-64.png.
    static const char *const iconNames[] = {"/Icon.png", "/Icon-48.png", "/Icon-64.png", "/Icon-32.png",
                                            "/Icon-96.png", "/Icon-128.png", "/Icon-256.png"};
    // Links are not followed: the walk stays inside the extensions folder.
    QDirIterator it(m_appsPath, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString fileName = it.fileName();
        if (QFileInfo(fileName).suffix() != QLatin1String("safariextz"))
            continue;
        QString cacheName = fileName;
        // Ten characters go and the dot stays: "Foo.safariextz" becomes "Foo.", and with the new
        // ending "Foo.safariextension".
        cacheName.chop(QStringLiteral("safariextz").size());
        const QString cacheFolder = m_cachesPath + QLatin1Char('/') + cacheName + QStringLiteral("safariextension");
        DepFileItemPtr cache = browserDependency(cacheFolder, AppDependencyGroupName::Caches);
        QString icon;
        if (cache) {
            for (const char *iconName : iconNames) {
                const QString candidate = cacheFolder + QString::fromLatin1(iconName);
                if (QFileInfo(candidate).isFile() && QImageReader(candidate).canRead()) {
                    icon = candidate;
                    break;
                }
            }
        }
        const std::optional<QString> bundleId = getBundleIdForSafariExtensionWithName(fileName);
        if (!bundleId)
            continue;
        DepFileItemPtr archive = browserDependency(path, AppDependencyGroupName::AppSupport);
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
    // Posted after the item tasks, so that on a main queue run in order the handler has received
    // the items by the time this runs.
    if (completion)
        platform::onMain(std::move(completion));
}

// The source passed along with an item is the parent scanner if one was given at construction,
// otherwise this scanner itself.
void SafariPluginScanner::startScanWithDelegate(const std::shared_ptr<GenericExtGroup> &delegate, Completion completion)
{
    std::weak_ptr<GenericExtGroup> target = delegate;
    const ExtScanner *source = m_parent ? m_parent : this;
    scanWithItemHandler(
        [target, source](const GenericExtItemPtr &item) {
            if (const auto group = target.lock())
                group->addItemFromScanner(item, source);
        },
        std::move(completion));
}

// Runs the folder walk on a global queue, since scanWithItemHandler blocks its caller. The
// captured self keeps this object alive until the completion has run, so the object must be owned
// by a shared_ptr when this is called.
void SafariExtensionsScanFinisher::scanWithCompletion(std::function<void(const std::vector<GenericExtItemPtr> &)> completion)
{
    m_scanner = std::make_shared<SafariPluginScanner>(m_group, nullptr);
    auto self = shared_from_this();
    auto scanner = m_scanner;
    platform::DispatchQueue::global().async([self, scanner, completion = std::move(completion)] {
        scanner->scanWithItemHandler([self](const GenericExtItemPtr &item) { self->addItem(item); },
                                     [self, completion] {
                                         // addItem and this call both run in main-thread tasks,
                                         // which is why m_items needs no lock here.
                                         if (completion)
                                             completion(self->m_items);
                                     });
    });
}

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
    platform::onMain([] { BrowsersInfo::shared()->checkIsBrowsersInstalled(); });
    auto self = shared_from_this();
    platform::DispatchQueue::global().async([self, delegate, completion = std::move(completion)] {
        const platform::DispatchGroup group;
        // This extra enter keeps the count above zero until notify is registered, although the
        // Firefox scanner, for one, reports back before its start method returns.
        group.enter();
        const std::shared_ptr<ExtScanner> scanners[] = {self->m_safari, self->m_chrome, self->m_firefox, self->m_opera};
        for (int i = 0; i < 4; ++i) {
            // Each enter needs exactly one leave from the scanner's completion. A scanner that
            // never calls it would hold back the final completion for good, so it must be called
            // for a failed or empty scan too.
            group.enter();
            const QString name = nameOfBrowser(i);
            browserStatus(QStringLiteral("Start search extensions of %1...").arg(name));
            scanners[i]->startScanWithDelegate(delegate, [group, name] {
                browserStatus(QStringLiteral("End search extensions of %1...").arg(name));
                group.leave();
            });
        }
        group.notify(platform::DispatchQueue::main(), [completion] {
            if (completion)
                completion();
        });
        group.leave();
    });
}

} // namespace purgo::extensions
