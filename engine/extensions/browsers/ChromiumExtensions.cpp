/*
 * Finds the extensions of Chrome profiles and of Opera, and takes removed ones out of those
 * browsers' preference files. For a scan, a browser scanner runs one V8Scanner per profile folder
 * on a background queue; each record found is turned into an item on the main queue and handed to
 * the delegate. For a removal, the cleaners at the end check the identifier, build the paths and
 * call the shared V8Cleaner, whose implementation here edits cached JSON trees under one lock.
 * Names and paths read from browser files pass the BrowserPaths checks before they become part of
 * a path. Missing or malformed input mostly yields an empty result or no action rather than an
 * error.
 */
#include "engine/extensions/browsers/ChromiumExtensions.h"

#include "engine/removal-engine/SharedDocumentEdits.h"

#include "engine/leftovers-engine/AppDependencyGroupName.h"
#include "engine/leftovers-engine/DependencyModelServices.h"
#include "engine/files/FileItem.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/SystemRoot.h"
#include "engine/status-history/AppReport.h"
#include "foundation/utilities/ApplicationDirectoryUtils.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSaveFile>
#include <QtCore/QUrl>
#include <QtGui/QImageReader>

#include <sys/stat.h>

namespace purgo::extensions {

namespace {
Q_LOGGING_CATEGORY(lcChromium, "purgo.extensions.chromium")

/// Manifests and message catalogues are small; anything far larger is not an extension's.
constexpr qint64 kMaxManifestSize = qint64(8) * 1024 * 1024;

void chromiumStatus(const QString &line)
{
    AppReport::shared()->updateStatus(line);
}

/// Whether `path` is `folder` itself or lies below it, by whole components.
bool isInside(const QString &folder, const QString &path)
{
    // An empty folder would otherwise become the base "/" and contain every absolute path.
    if (folder.isEmpty() || path.isEmpty())
        return false;
    // The slash makes the prefix end at a component: "/a/b" contains "/a/b/c" but not "/a/bc". The
    // comparison is purely textual, so both paths must already be cleaned or canonical.
    const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path == folder || path.startsWith(base);
}

/// The entries of a folder, one level, hidden ones included, by name.
QStringList entriesOf(const QString &folder)
{
    // QDir::System also lists links whose target is missing. Hidden entries include Finder's
    // ".DS_Store", so callers that expect only real content must skip it. A folder that does not
    // exist gives an empty list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

/// A file or folder that exists, without following a final link; a link counts.
bool existsWithoutTraversingLink(const QString &path)
{
    // With lstat a link whose target is gone still counts as present, so it can still be listed as
    // a leftover.
    struct stat st{};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Builds the file tree for `path` and wraps it as a dependency of the given group. The result is
// null when no tree could be made, so callers test it before adding it.
DepFileItemPtr chromiumDependency(const QString &path, std::int32_t groupType)
{
    // The local shared pointer keeps the list alive while createTreeForPath works with the raw
    // pointer taken from it.
    const std::shared_ptr<const SystemSkipList> skipList = DependencyModelServices::systemSkipList();
    const FileItemPtr tree = FileItem::createTreeForPath(path, 0, skipList.get());
    return tree ? DepFileItem::make(tree, groupType) : nullptr;
}

/// The identity of the file at `path` as it is now (empty when nothing is there).
QByteArray fileStamp(const QString &path)
{
    // Unlike the lstat checks above, this follows links, so the stamp describes the file whose
    // content is read.
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    // Device and inode reveal a file replaced by rename, size and modification time one rewritten
    // in place. The parts are joined as device:inode:size:seconds.nanoseconds and are only
    // compared for equality, never parsed.
    return QByteArray::number(quint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino)) + ':'
           + QByteArray::number(qint64(st.st_size)) + ':' + QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.'
           + QByteArray::number(qint64(st.st_mtim.tv_nsec));
}

/// Runs `edit` on the object at `keys` below `root` (each step only through an object) and
/// stores it back; nothing when a step is missing.
void editObjectAt(QJsonObject &root, const QStringList &keys, const std::function<void(QJsonObject &)> &edit)
{
    // The end of the path: `root` is now the object that was asked for.
    if (keys.isEmpty()) {
        edit(root);
        return;
    }
    // A missing or non-object step ends the walk here, so an edit never creates tables the browser
    // did not write.
    const QJsonValue value = root.value(keys.first());
    if (!value.isObject())
        return;
    // QJsonValue hands out copies, so changing `child` does not touch `root`. Each level puts its
    // child back after the deeper call returns; without the insert below the edit would be lost.
    QJsonObject child = value.toObject();
    editObjectAt(child, keys.mid(1), edit);
    root.insert(keys.first(), child);
}

// Removes every string equal to `text` from the array at `key`, duplicates included, and leaves
// elements of other types alone. A missing or non-array value is left as it is.
void removeStringFromArray(QJsonObject &object, const QString &key, const QString &text)
{
    const QJsonValue value = object.value(key);
    if (!value.isArray())
        return;
    QJsonArray array = value.toArray();
    // Walking backwards keeps the indexes still to be visited valid: in [x, a, x], removing index
    // 2 and then index 0 leaves [a], with nothing skipped.
    for (qsizetype i = array.size() - 1; i >= 0; --i)
        if (array.at(i).isString() && array.at(i).toString() == text)
            array.removeAt(i);
    object.insert(key, array);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Path checks

bool BrowserPaths::isChromiumExtensionId(const QString &text)
{
    // Text that passes holds only letters, so it can be put into folder names and patterns without
    // adding a separator or a "..".
    if (text.size() != 32)
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('a') || c > QLatin1Char('p'))
            return false;
    return true;
}

bool BrowserPaths::isSingleComponent(const QString &text)
{
    // NUL is refused because file system calls take C strings and would see the path cut off at
    // that point.
    return !text.isEmpty() && text != QLatin1String(".") && text != QLatin1String("..") && !text.contains(QLatin1Char('/'))
           && !text.contains(QLatin1Char('\\')) && !text.contains(QChar(0));
}

std::optional<QString> BrowserPaths::childInside(const QString &folder, const QString &relative)
{
    // An absolute path is refused outright, because gluing it below the folder would quietly give
    // it another meaning.
    if (relative.isEmpty() || relative.contains(QChar(0)) || QDir::isAbsolutePath(relative))
        return std::nullopt;
    const QString base = QDir::cleanPath(folder);
    // Cleaning resolves ".." in the text before the check. With folder "/p/v", "img/../a.png"
    // becomes "/p/v/a.png" and passes, while "img/../../x" becomes "/p/x" and is refused.
    const QString joined = QDir::cleanPath(base + QLatin1Char('/') + relative);
    // Relative text such as "." cleans to the folder itself, which is not a child of it.
    if (joined == base || !isInside(base, joined))
        return std::nullopt;
    // A link inside the folder may still lead out of it: the components below the folder are
    // looked at without following them, and only a path with a link is resolved whole.
    QString walked = base;
    for (const QString &component : joined.mid(base.size() + 1).split(QLatin1Char('/'))) {
        walked += QLatin1Char('/') + component;
        struct stat st{};
        if (::lstat(QFile::encodeName(walked).constData(), &st) != 0)
            return joined; // nothing further exists to lead anywhere
        if (S_ISLNK(st.st_mode)) {
            // Both sides are made canonical before they are compared, because the folder's own
            // path may run through a link as well; comparing a resolved path with an unresolved
            // base would refuse valid children.
            const QString real = QFileInfo(joined).canonicalFilePath();
            if (!real.isEmpty() && !isInside(QFileInfo(base).canonicalFilePath(), real))
                return std::nullopt;
            return joined;
        }
    }
    return joined;
}

std::optional<QJsonObject> readBrowserJsonObject(const QString &path, qint64 maxBytes)
{
    // A file that cannot be read and one that is not a JSON object give the same empty result, so
    // callers treat both as having no data.
    const auto data = platform::FileSystem::readFile(path, maxBytes);
    if (!data)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*data, &error);
    // A valid document whose top level is an array is refused too, since callers look values up by
    // key.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// ---------------------------------------------------------------------------------------------
// Chrome's profiles

QString ChromeExtensionsUtils::chromeAppSupportFolderPath()
{
    return platform::SystemRoot::home() + QStringLiteral("/Library/Application Support/Google/Chrome");
}

QString ChromeExtensionsUtils::folderForProfile(const QString &name)
{
    // The name is appended unchecked. The callers here filter it through isSingleComponent first,
    // and new callers must do so too.
    return chromeAppSupportFolderPath() + QLatin1Char('/') + name;
}

QStringList ChromeExtensionsUtils::getProfiles()
{
    // Without a readable "Local State" the list is empty, and ChromePluginScanner then has no
    // profile to scan.
    const auto localState = readBrowserJsonObject(chromeAppSupportFolderPath() + QStringLiteral("/Local State"),
                                                  ChromiumPreferencesCleaner::MaxPreferencesSize);
    return localState ? profilesOfLocalState(*localState) : QStringList();
}

QStringList ChromeExtensionsUtils::profilesOfLocalState(const QJsonObject &localState)
{
    // The keys of "info_cache" serve as profile folder names. An "info_cache" of {"Default": {},
    // "../x": {}} yields only "Default", because "../x" is not a single component.
    const QJsonValue profile = localState.value(QStringLiteral("profile"));
    const QJsonValue cache = profile.isObject() ? profile.toObject().value(QStringLiteral("info_cache")) : QJsonValue();
    QStringList names;
    if (!cache.isObject())
        return names;
    for (const QString &name : cache.toObject().keys())
        if (BrowserPaths::isSingleComponent(name))
            names.append(name);
    return names;
}

bool ChromeExtensionsUtils::isExtensionSyncTurnOnForProfile(const std::optional<QString> &name)
{
    // The name becomes part of a path on disk, so it is checked even when the default was
    // substituted. An unreadable "Preferences" counts as sync being off.
    const QString profile = name.value_or(QStringLiteral("Default"));
    if (!BrowserPaths::isSingleComponent(profile))
        return false;
    const auto preferences = readBrowserJsonObject(folderForProfile(profile) + QStringLiteral("/Preferences"),
                                                   ChromiumPreferencesCleaner::MaxPreferencesSize);
    return preferences && isExtensionSyncTurnOnInPreferences(*preferences);
}

bool ChromeExtensionsUtils::isExtensionSyncTurnOnInPreferences(const QJsonObject &preferences)
{
    const QJsonValue accounts = preferences.value(QStringLiteral("account_info"));
    // Only the first account is looked at; no account, or one without "account_id", means not
    // signed in and so no sync.
    if (!accounts.isArray() || accounts.toArray().isEmpty())
        return false;
    const QJsonValue first = accounts.toArray().first();
    if (!first.isObject() || !first.toObject().contains(QStringLiteral("account_id")))
        return false;
    const QJsonValue sync = preferences.value(QStringLiteral("sync"));
    if (!sync.isObject())
        return false;
    const QJsonValue extensions = sync.toObject().value(QStringLiteral("extensions"));
    // The flag may be a number or a boolean: 0 and false mean off, any other number and true mean
    // on.
    if (extensions.isDouble())
        return extensions.toDouble() != 0;
    if (extensions.isBool())
        return extensions.toBool();
    // Reached when the flag is absent or of another type, once an account and a "sync" object were
    // found; both cases count as on.
    return true;
}

// ---------------------------------------------------------------------------------------------
// One profile's scan

V8Scanner::V8Scanner(const QString &cachesPath, const std::optional<QString> &applicationsPath, const QString &extensionsPath)
    : m_cachesPath(QDir::cleanPath(cachesPath))
    , m_applicationsPath(applicationsPath ? std::optional<QString>(QDir::cleanPath(*applicationsPath)) : std::nullopt)
    , m_extensionsPath(QDir::cleanPath(extensionsPath))
{
}

void V8Scanner::scanWithActionOnFoundItem(const Action &action)
{
    // The app pass must come first: it fills m_appsIds, which the extension pass uses to avoid
    // reporting the same identifier twice. Scanners without an applications folder, such as
    // Opera's, go straight to the second pass.
    if (m_applicationsPath)
        enumerateAppDirectory(action);
    enumerateExtensionDirectory(action);
}

void V8Scanner::enumerateAppDirectory(const Action &action)
{
    chromiumStatus(QStringLiteral("Start enumeration %1 ...").arg(*m_applicationsPath));
    // The applications folder is shared by the profiles, so the bundle's name tells whose it is.
    // The trailing space matters: "Profile 1 " does not match a bundle that starts with "Profile
    // 10 ".
    const QString prefix = m_chromeProfileName.value_or(QString()) + QLatin1Char(' ');
    for (const QString &entry : entriesOf(*m_applicationsPath)) {
        const QString bundle = *m_applicationsPath + QLatin1Char('/') + entry;
        if (!ApplicationDirectoryUtils::isApplicationAtURL(QUrl::fromLocalFile(bundle)))
            continue;
        // Only the last suffix is dropped. For profile "Default", a bundle named "Default ", 32
        // letters and ".app" leaves those 32 letters as the identifier.
        const QString base = QFileInfo(entry).completeBaseName();
        // Without a profile name the prefix would be a lone space, so nothing is matched then.
        if (!m_chromeProfileName || !base.startsWith(prefix))
            continue;
        const QString identifier = base.mid(prefix.size());
        if (!BrowserPaths::isChromiumExtensionId(identifier))
            continue;
        // Recorded before the search, so enumerateExtensionDirectory passes over this identifier.
        m_appsIds.insert(identifier);
        findCachesOfAppAtPath(bundle, identifier, action);
    }
    chromiumStatus(QStringLiteral("End enumeration %1 ...").arg(*m_applicationsPath));
}

void V8Scanner::findCachesOfAppAtPath(const QString &bundlePath, const QString &identifier, const Action &action)
{
    chromiumStatus(QStringLiteral("Start search deps of app extension at \"%1\" [%2]...").arg(bundlePath, identifier));
    // If the extension folder has an entry, the extension is searched in the ordinary way, with
    // its manifest and caches. Otherwise the bundle is all that is left and gets a record of its
    // own, where it serves as icon, executable and single dependency.
    if (getExtensionsURLWithExtensionID(identifier)) {
        findCachesOfTheExtension(identifier, action);
    } else {
        V8ScanResultExtras record;
        record.icon = bundlePath;
        record.executablePath = bundlePath;
        record.extensionId = identifier;
        record.syncState = m_syncState;
        record.chromeProfileName = m_chromeProfileName;
        record.name = QFileInfo(bundlePath).completeBaseName();
        if (auto bundle = chromiumDependency(bundlePath, AppDependencyGroupName::Binaries))
            record.dependencies.push_back(std::move(bundle));
        action(record);
    }
    chromiumStatus(QStringLiteral("End search deps of app extension at \"%1\" [%2]...").arg(bundlePath, identifier));
}

void V8Scanner::enumerateExtensionDirectory(const Action &action)
{
    chromiumStatus(QStringLiteral("Start enumeration %1 ...").arg(m_extensionsPath));
    for (const QString &entry : entriesOf(m_extensionsPath)) {
        // Identifiers found through an app bundle were already handled by the first pass.
        if (entry == QLatin1String(".DS_Store") || m_appsIds.contains(entry))
            continue;
        // Only an identifier of Chromium's form names the folders the templates build.
        if (!BrowserPaths::isChromiumExtensionId(entry))
            continue;
        findCachesOfTheExtension(entry, action);
    }
    chromiumStatus(QStringLiteral("End enumeration %1 ...").arg(m_extensionsPath));
}

// Finds the version folder below an extension's folder, or none if that folder is missing or
// empty. Entries come in name order, so with several versions the first by name is taken, not the
// highest number: "10.0_0" comes before "9.0_0".
std::optional<QString> V8Scanner::getExtensionsURLWithExtensionID(const QString &identifier) const
{
    const QString folder = m_extensionsPath + QLatin1Char('/') + identifier;
    for (const QString &entry : entriesOf(folder))
        if (entry != QLatin1String(".DS_Store"))
            return folder + QLatin1Char('/') + entry;
    return std::nullopt;
}

// Reports one extension, provided its version folder holds a "manifest.json"; without one the
// action is not called. A manifest that is present but unreadable still gives a record with its
// dependencies, only without icon, name and version.
void V8Scanner::findCachesOfTheExtension(const QString &identifier, const Action &action)
{
    const QString extensionPath = m_extensionsPath + QLatin1Char('/') + identifier;
    chromiumStatus(QStringLiteral("Start search caches of extension at \"%1\" [%2]...").arg(extensionPath, identifier));
    const auto version = getExtensionsURLWithExtensionID(identifier);
    const QString manifestPath = version ? *version + QStringLiteral("/manifest.json") : QString();
    // A link counts as present here, so an extension with a linked manifest is still reported,
    // though its content is not read.
    if (version && existsWithoutTraversingLink(manifestPath)) {
        V8ScanResultExtras record;
        // A manifest that is a link is not followed: it reads as one that does not parse.
        const auto manifest = QFileInfo(manifestPath).isSymLink() ? std::nullopt
                                                                  : readBrowserJsonObject(manifestPath, kMaxManifestSize);
        if (manifest) {
            record.icon = getIconFromItems(*manifest, *version);
            record.name = getNameForItems(*manifest, *version);
            const QJsonValue number = manifest->value(QStringLiteral("version"));
            if (number.isString())
                record.version = number.toString();
        }
        addDependensiesOfExtensionWithID(identifier, record.dependencies);
        record.extensionId = identifier;
        record.executablePath = *version;
        record.chromeProfileName = m_chromeProfileName;
        record.syncState = m_syncState;
        action(record);
    }
    chromiumStatus(QStringLiteral("End search caches of extension at \"%1\" [%2]...").arg(extensionPath, identifier));
}

// Collects what the extension keeps on disk: its own folder and its settings and database stores.
// The patterns are relative to m_cachesPath, which therefore has to be the profile folder.
void V8Scanner::addDependensiesOfExtensionWithID(const QString &identifier, std::vector<DepFileItemPtr> &into) const
{
    static const char *const templates[] = {"Extensions/#ID#",
                                            "Local Extension Settings/#ID#",
                                            "Sync Extension Settings/#ID#",
                                            "Managed Extension Settings/#ID#",
                                            "databases/chrome-extension_#ID#_0",
                                            "IndexedDB/chrome-extension_#ID#_0.indexeddb.leveldb",
                                            "IndexedDB/chrome-extension_#ID#_0.indexeddb.blob"};
    chromiumStatus(QStringLiteral("Start collect deps of extension %1...").arg(identifier));
    for (const char *pattern : templates) {
        // The identifier must have passed isChromiumExtensionId, since it is inserted as it
        // stands. It replaces "#ID#", so the second pattern gives "Local Extension Settings/"
        // followed by the identifier.
        const QString path = m_cachesPath + QLatin1Char('/') + QString::fromLatin1(pattern).replace(QStringLiteral("#ID#"), identifier);
        // Most extensions use only some of these stores, so absent ones are passed over.
        if (!existsWithoutTraversingLink(path))
            continue;
        if (auto dependency = chromiumDependency(path, AppDependencyGroupName::Caches))
            into.push_back(std::move(dependency));
    }
    chromiumStatus(QStringLiteral("End collect deps of extension %1...").arg(identifier));
}

QString V8Scanner::getIconFromItems(const QJsonObject &manifest, const QString &versionFolder)
{
    const QJsonValue icons = manifest.value(QStringLiteral("icons"));
    if (!icons.isObject())
        return {};
    const QJsonObject table = icons.toObject();
    // Kept optional so that the first string entry is taken even if its key is not a number and
    // reads as size 0.
    std::optional<QString> chosen;
    int chosenSize = 0;
    // QJsonObject iterates its keys in text order, not by number. With "16", "48" and "128" the
    // order is "128", "16", "48", so 128 is chosen first and ends the loop. With "16", "32" and
    // "48" the loop runs through and 48 remains.
    for (auto it = table.begin(); it != table.end(); ++it) {
        if (!it.value().isString())
            continue;
        const int size = it.key().toInt();
        if (!chosen || size > chosenSize) {
            chosen = it.value().toString();
            chosenSize = size;
        }
        if (chosenSize >= 101)
            break;
    }
    if (!chosen)
        return {};
    // The icon path is text from the manifest, so it must stay inside the version folder. A
    // refused path, a missing file or one that is not a readable image all give an empty icon.
    const auto path = BrowserPaths::childInside(versionFolder, *chosen);
    if (!path || !QFileInfo(*path).isFile() || !QImageReader(*path).canRead())
        return {};
    return *path;
}

QString V8Scanner::getNameForItems(const QJsonObject &manifest, const QString &versionFolder)
{
    const QString broken = QStringLiteral("Broken Extension");
    const QJsonValue value = manifest.value(QStringLiteral("name"));
    if (!value.isString())
        return broken;
    QString name = value.toString();
    // A localised name is a placeholder for a message. "__MSG_appName__" loses the marker to
    // become "__appName__", and stripping the underscores at both ends leaves the key "appName". A
    // name without the marker is returned as it is.
    const qsizetype marker = name.indexOf(QLatin1String("MSG_"));
    if (marker < 0)
        return name;
    name.remove(marker, 4);
    while (name.startsWith(QLatin1Char('_')))
        name.remove(0, 1);
    while (name.endsWith(QLatin1Char('_')))
        name.chop(1);
    const QJsonValue locale = manifest.value(QStringLiteral("default_locale"));
    // The locale names one folder of "_locales"; it never leads elsewhere.
    if (!locale.isString() || !BrowserPaths::isSingleComponent(locale.toString()))
        return broken;
    // childInside also covers links, so a "_locales" folder that links out of the extension is not
    // read.
    const auto catalogue = BrowserPaths::childInside(versionFolder, QStringLiteral("_locales/") + locale.toString()
                                                                         + QStringLiteral("/messages.json"));
    const auto messages = catalogue ? readBrowserJsonObject(*catalogue, kMaxManifestSize) : std::nullopt;
    if (!messages)
        return broken;
    // Chromium treats message names without regard to case, so a placeholder "appName" may belong
    // to a catalogue entry "appname". The exact spelling is tried first.
    for (const QString &key : {name, name.toLower()}) {
        const QJsonValue entry = messages->value(key);
        if (entry.isObject() && entry.toObject().value(QStringLiteral("message")).isString())
            return entry.toObject().value(QStringLiteral("message")).toString();
    }
    return broken;
}

// ---------------------------------------------------------------------------------------------
// The two browsers' scanners

namespace {

/// Queues the item of an accepted record to the delegate on the main queue.
template<typename Item>
void deliverRecord(const std::weak_ptr<GenericExtGroup> &group, const std::weak_ptr<GenericExtGroup> &delegate,
                   const ExtScanner *parent, const V8ScanResultExtras &record)
{
    // The record is captured by value, because the scanner's own one is gone by the time the main
    // queue runs this. Both groups are held weakly: if either has been destroyed by then, the
    // record is dropped.
    platform::onMain([group, delegate, parent, record] {
        const auto owner = group.lock();
        const auto target = delegate.lock();
        if (!owner || !target)
            return;
        auto item = BrowserPluginExtItem::makeItem<Item>(owner, record);
        // Dependencies are attached before the item is handed over, so the delegate receives it
        // complete.
        for (const DepFileItemPtr &dependency : record.dependencies)
            item->addDepItem(dependency);
        target->addItemFromScanner(item, parent);
    });
}

} // namespace

ChromePluginScanner::ChromePluginScanner(std::weak_ptr<GenericExtGroup> group, const ExtScanner *parent)
    : m_group(std::move(group)), m_parent(parent ? parent : this)
{
    const QString applications = platform::SystemRoot::home() + QStringLiteral("/Applications/Chrome Apps.localized");
    for (const QString &name : ChromeExtensionsUtils::getProfiles()) {
        const QString folder = ChromeExtensionsUtils::folderForProfile(name);
        // The profile folder serves as the root of the cache patterns, and its "Extensions" folder
        // as the place to enumerate.
        auto scanner = std::make_shared<V8Scanner>(folder, applications, folder + QStringLiteral("/Extensions"));
        // The name has to be set before scanning: without it no app bundle matches, and
        // startScanWithDelegate discards records that have no profile.
        scanner->setChromeProfileName(name);
        // 1 stands for sync on and 2 for off; a scanner that is never told keeps 0.
        scanner->setSyncState(ChromeExtensionsUtils::isExtensionSyncTurnOnForProfile(name) ? 1 : 2);
        m_v8Scanners.push_back(std::move(scanner));
    }
}

void ChromePluginScanner::startScanWithDelegate(const std::shared_ptr<GenericExtGroup> &delegate, Completion completion)
{
    const platform::SerialQueue queue(QStringLiteral("com.quillory.browser-extensions-search.background"));
    std::weak_ptr<GenericExtGroup> target = delegate;
    // Holding a shared pointer to itself keeps the scanner alive until the queue is done. It
    // requires the object to be owned by a shared_ptr already, otherwise shared_from_this throws.
    queue.async([self = shared_from_this(), target, completion = std::move(completion)] {
        for (const auto &scanner : self->m_v8Scanners) {
            const QString profile = scanner->chromeProfileName().value_or(QString());
            chromiumStatus(QStringLiteral("Start scan chrome profile %1...").arg(profile));
            // Capturing by reference is fine here because the scan is synchronous and calls the
            // action only before it returns.
            scanner->scanWithActionOnFoundItem([&](const V8ScanResultExtras &record) {
                if (record.extensionId.isEmpty() || !record.chromeProfileName)
                    return;
                chromiumStatus(QStringLiteral("Add Chrome extension \"%1\" (%2)").arg(record.name, record.extensionId));
                deliverRecord<ChromePluginExtItem>(self->m_group, target, self->m_parent, record);
            });
            chromiumStatus(QStringLiteral("End scan chrome profile %1...").arg(profile));
        }
        // Runs on the background queue, also when there are no profiles. The items were only
        // queued to the main queue, so some may not have reached the delegate yet.
        if (completion)
            completion();
    });
}

OperaPluginScanner::OperaPluginScanner(std::weak_ptr<GenericExtGroup> group, const ExtScanner *parent)
    : m_group(std::move(group)), m_parent(parent ? parent : this)
{
    const QString folder = OperaPluginsCleaner::operaFolderPath();
    // Opera's folder is itself treated as the profile. No applications folder, profile name or
    // sync state is given, so there is no app pass and the records keep sync state 0.
    m_v8Scanner = std::make_shared<V8Scanner>(folder, folder + QStringLiteral("/Extensions"));
}

void OperaPluginScanner::startScanWithDelegate(const std::shared_ptr<GenericExtGroup> &delegate, Completion completion)
{
    const platform::SerialQueue queue(QStringLiteral("com.quillory.browser-extensions-search.background2"));
    std::weak_ptr<GenericExtGroup> target = delegate;
    queue.async([self = shared_from_this(), target, completion = std::move(completion)] {
        self->m_v8Scanner->scanWithActionOnFoundItem([&](const V8ScanResultExtras &record) {
            // Unlike the Chrome scan, this one does not ask for a profile name, because Opera's
            // records have none.
            if (record.extensionId.isEmpty())
                return;
            chromiumStatus(QStringLiteral("Add Opera extension \"%1\" (%2)").arg(record.name, record.extensionId));
            deliverRecord<OperaPluginExtItem>(self->m_group, target, self->m_parent, record);
        });
        if (completion)
            completion();
    });
}

// ---------------------------------------------------------------------------------------------
// Forgetting an extension in the preference files

void ChromiumPreferencesCleaner::removeExtensionFromPreferences(QJsonObject &root, const QString &extensionId)
{
    editObjectAt(root, {QStringLiteral("extensions")}, [&](QJsonObject &extensions) {
        editObjectAt(extensions, {QStringLiteral("commands")}, [&](QJsonObject &commands) {
            // keys() returns a separate list, so entries can be removed from `commands` during the
            // loop.
            const QStringList keys = commands.keys();
            for (auto it = keys.crbegin(); it != keys.crend(); ++it) {
                const QJsonValue command = commands.value(*it);
                const QJsonValue owner = command.isObject() ? command.toObject().value(QStringLiteral("extension")) : QJsonValue();
                // A shortcut belongs to the extension if its key ends with the identifier or its
                // "extension" value names it; either is enough.
                if (it->endsWith(extensionId) || (owner.isString() && owner.toString() == extensionId))
                    commands.remove(*it);
            }
        });
        removeStringFromArray(extensions, QStringLiteral("toolbar"), extensionId);
        removeStringFromArray(extensions, QStringLiteral("sidebar"), extensionId);
        // "settings" is preferred when the file has it. If neither table exists, editObjectAt
        // finds no step to follow and does nothing.
        const QString settings = extensions.contains(QStringLiteral("settings")) ? QStringLiteral("settings")
                                                                                 : QStringLiteral("opsettings");
        editObjectAt(extensions, {settings}, [&](QJsonObject &table) { table.remove(extensionId); });
    });
    // Media engagement is kept per origin, so the key is the extension's origin followed by "/,*"
    // rather than the bare identifier.
    editObjectAt(root,
                 {QStringLiteral("profile"), QStringLiteral("content_settings"), QStringLiteral("exceptions"),
                  QStringLiteral("media_engagement")},
                 [&](QJsonObject &table) { table.remove(QStringLiteral("chrome-extension://%1/,*").arg(extensionId)); });
    // This state is removed whole, whichever extension is being forgotten, so a file that never
    // mentions the extension may still change.
    editObjectAt(root, {QStringLiteral("ui")}, [](QJsonObject &ui) { ui.remove(QStringLiteral("sidebar_state")); });
}

void ChromiumPreferencesCleaner::removeExtensionFromSecurePreferences(QJsonObject &root, const QString &extensionId)
{
    // An extension's integrity values go with its entries: one kept for a removed entry reads as
    // tampering.
    const auto drop = [&](QJsonObject &table) { table.remove(extensionId); };
    // Both table names are tried, each for the integrity values and for the entries themselves; a
    // table that is absent is left absent.
    for (const QString &table : {QStringLiteral("settings"), QStringLiteral("opsettings")}) {
        editObjectAt(root, {QStringLiteral("protection"), QStringLiteral("macs"), QStringLiteral("extensions"), table}, drop);
        editObjectAt(root, {QStringLiteral("extensions"), table}, drop);
    }
}

void ChromiumPreferencesCleaner::cleanPreferencesForExtensionWithId(const QString &extensionId, const QString &preferencesPath)
{
    // The lock is held across the whole read, edit and write, so two removals cannot start from
    // the same tree and undo each other.
    std::lock_guard guard(m_lock);
    clean(m_preferencesForPath, extensionId, preferencesPath, &removeExtensionFromPreferences);
}

void ChromiumPreferencesCleaner::cleanSecurePreferencesForExtensionWithId(const QString &extensionId,
                                                                          const QString &securePreferencesPath)
{
    std::lock_guard guard(m_lock);
    clean(m_securePreferencesForPath, extensionId, securePreferencesPath, &removeExtensionFromSecurePreferences);
}

// Brings the cached tree for `path` up to date, applies `edit` to a copy and writes the file only
// if something changed. The caller must hold m_lock; the mutex is not recursive, so nothing called
// from here may take it again.
void ChromiumPreferencesCleaner::clean(std::map<QString, V8PreferencesFile> &cache, const QString &extensionId,
                                       const QString &path, Edit edit)
{
    if (extensionId.isEmpty())
        return;
    // Taken before the file is read. If the browser writes in between, the stored stamp is the
    // older one, so unless this call rewrites the file, the next one sees a mismatch and reads
    // again.
    const QByteArray stamp = fileStamp(path);
    auto found = cache.find(path);
    // The browser may have written the file since it was read: never write a stale tree back.
    if (found != cache.end() && found->second.stamp != stamp) {
        cache.erase(found);
        found = cache.end();
    }
    // Checked after the erase above, so a file that has disappeared also loses its cached tree.
    if (stamp.isEmpty())
        return;
    if (found == cache.end()) {
        auto root = readBrowserJsonObject(path, MaxPreferencesSize);
        // A file that cannot be parsed is neither cached nor written.
        if (!root)
            return;
        found = cache.emplace(path, V8PreferencesFile{path, std::move(*root), stamp}).first;
    }
    // Set as soon as a tree is cached, even if the edit changes nothing, so that resetIfNeeded
    // knows there is something to release.
    m_needToReset = true;
    // The edit works on a copy because the old tree is needed twice more: to tell whether anything
    // changed, and as the earlier state in the recorded edit.
    QJsonObject edited = found->second.root;
    edit(edited, extensionId);
    // With nothing to remove the file is not touched, and no edit is recorded.
    if (edited == found->second.root)
        return;
    // QSaveFile writes to a temporary file and puts it in place only on commit, so a failure part
    // way leaves the browser's file whole.
    QSaveFile file(path);
    const QByteArray data = QJsonDocument(edited).toJson(QJsonDocument::Compact);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        // The file keeps its old content, and so does the next read of it.
        qCWarning(lcChromium).noquote() << "cannot write" << path << file.errorString();
        // The cached tree is dropped, so a later attempt starts from what is on disk.
        cache.erase(found);
        return;
    }
    // Recorded only after the commit succeeded, and before the next line overwrites the old tree.
    SharedDocumentEdits::record(path, SharedDocumentEdits::Format::json, found->second.root.toVariantMap(), edited.toVariantMap());
    found->second.root = std::move(edited);
    // The commit changed the file's identity. Without a new stamp the next extension of this
    // profile would take our own write for a foreign one and parse the file again.
    found->second.stamp = fileStamp(path);
}

void ChromiumPreferencesCleaner::resetIfNeeded()
{
    std::lock_guard guard(m_lock);
    // `clean` raises the flag whenever it keeps a tree, so a lowered flag means both caches are
    // already empty.
    if (!m_needToReset)
        return;
    m_preferencesForPath.clear();
    m_securePreferencesForPath.clear();
    m_needToReset = false;
}

// Empties both caches without asking the flag; the next edit of any file reads it from disk again.
void ChromiumPreferencesCleaner::resetFields()
{
    std::lock_guard guard(m_lock);
    m_preferencesForPath.clear();
    m_securePreferencesForPath.clear();
    m_needToReset = false;
}

void ChromePluginsCleaner::cleanExtensionWithId(const QString &extensionId, const QString &profileName)
{
    // Both values become part of what is edited: the identifier selects the entries, and the
    // profile name selects the folder, where ".." would lead out of Chrome's.
    if (!BrowserPaths::isChromiumExtensionId(extensionId) || !BrowserPaths::isSingleComponent(profileName))
        return;
    const QString folder = ChromeExtensionsUtils::folderForProfile(profileName);
    // The two files go through separate calls because each has its own layout and its own cache;
    // one being missing does not stop the other from being edited.
    const auto cleaner = V8Cleaner::shared();
    cleaner->cleanPreferencesForExtensionWithId(extensionId, folder + QStringLiteral("/Preferences"));
    cleaner->cleanSecurePreferencesForExtensionWithId(extensionId, folder + QStringLiteral("/Secure Preferences"));
}

QString OperaPluginsCleaner::operaFolderPath()
{
    return platform::SystemRoot::home() + QStringLiteral("/Library/Application Support/com.operasoftware.Opera");
}

void OperaPluginsCleaner::cleanExtensionWithId(const QString &extensionId)
{
    // Checked before anything is deleted, so a malformed identifier leaves the backups in place as
    // well.
    if (!BrowserPaths::isChromiumExtensionId(extensionId))
        return;
    const QString folder = operaFolderPath();
    // A backup that still lists the extension would bring it back.
    QFile::remove(folder + QStringLiteral("/Preferences.backup"));
    // The results of both removals are ignored; a backup that does not exist is no obstacle to the
    // edits below.
    QFile::remove(folder + QStringLiteral("/Secure Preferences.backup"));
    const auto cleaner = V8Cleaner::shared();
    cleaner->cleanPreferencesForExtensionWithId(extensionId, folder + QStringLiteral("/Preferences"));
    cleaner->cleanSecurePreferencesForExtensionWithId(extensionId, folder + QStringLiteral("/Secure Preferences"));
}

} // namespace purgo::extensions
