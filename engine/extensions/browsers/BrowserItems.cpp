/*
 * Keeps a shared table of browsers and implements the extension items that show and remove what
 * those browsers have installed. An item is created through `makeItem`, receives its files as
 * dependencies, and answers the list views from them. On removal, `removeItemWithListener`
 * prepares a report record and gives the files to a remover. The remover's completion callback
 * then calls `removeConnectionWithBrowser`, which subclasses override to edit the browser's own
 * data, and finally notifies listeners on the main thread. `m_removalLock` guards the state shared
 * between starting a removal and its completion, while `g_browsersLock` guards the pointer to the
 * table.
 */
#include "engine/extensions/browsers/BrowserItems.h"

#include "engine/removal-engine/SharedDocumentEdits.h"

#include "engine/extensions/model/ExtensionDependencyItem.h"
#include "engine/texts/ExtensionsLocalizable.h"
#include "engine/extensions/browsers/ChromiumExtensions.h"
#include "engine/leftovers-engine/AppDependencyGroupName.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/LaunchServices.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "engine/removal-engine/FirefoxPluginsCleaner.h"
#include "engine/removal-engine/ReviewDisplayItems.h"
#include "engine/removal-engine/UnifiedRemoveItems.h"
#include "engine/removal-protocols/ExtensionItems.h"
#include "engine/removal-protocols/RemoveAccumulator.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

namespace purgo::extensions {

namespace {
Q_LOGGING_CATEGORY(lcBrowserItems, "purgo.extensions.browsers")

std::mutex g_browsersLock;
std::shared_ptr<BrowsersInfo> g_browsers; // Guarded by g_browsersLock.

// Looks up just the first identifier and takes the first application found for it. An empty list
// or an unknown application gives an empty string, which the caller treats as "use the fallback
// image".
QString firstApplicationPath(const QStringList &bundleIds)
{
    if (bundleIds.isEmpty())
        return {};
    const QList<QUrl> urls = platform::LaunchServices::applicationURLsForBundleIdentifier(bundleIds.first());
    return urls.isEmpty() ? QString() : urls.first().toLocalFile();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The browser table

BrowserInfo::BrowserInfo(BrowserPluginExtItemType type, QString name, QString groupName,
                         const QString &fallbackIconName, QStringList bundleIds)
    : m_type(type), m_name(std::move(name)), m_groupName(std::move(groupName)), m_bundleIds(std::move(bundleIds))
{
    // The views draw an application's workspace icon for its path.
    m_defaultIcon = firstApplicationPath(m_bundleIds);
    if (m_defaultIcon.isEmpty())
        m_defaultIcon = ExtGroupConstData::imagePath(fallbackIconName);
    m_removedIcon = ExtGroupConstData::imagePath(QStringLiteral("removed_browser_icon"));
    // Runs after the default icon is settled, so the removed icon can borrow it when the dedicated
    // image is not found.
    if (m_removedIcon.isEmpty())
        m_removedIcon = m_defaultIcon;
}

// Tries every identifier, unlike the icon lookup, which asks for the first one alone. With no
// identifiers the browser counts as not installed.
bool BrowserInfo::findsApplication() const
{
    for (const QString &identifier : m_bundleIds)
        if (!platform::LaunchServices::applicationURLsForBundleIdentifier(identifier).isEmpty())
            return true;
    return false;
}

// The position in the table is not the type's value: Chrome has type 1 but stands at index 0. Look
// entries up with `infoForType`, not by index.
BrowsersInfo::BrowsersInfo()
{
    m_infos.push_back(std::make_shared<BrowserInfo>(BrowserPluginExtItemTypeChrome, QStringLiteral("Google Chrome"),
                                                    ExtensionsLocalizable::sectionBrowserExtensionsGoogleChrome(),
                                                    QStringLiteral("chrome_icon"), QStringList{QStringLiteral("com.google.Chrome")}));
    m_infos.push_back(std::make_shared<BrowserInfo>(BrowserPluginExtItemTypeSafari, QStringLiteral("Safari"),
                                                    ExtensionsLocalizable::sectionBrowserExtensionsSafari(),
                                                    QStringLiteral("safari_icon"), QStringList{QStringLiteral("com.apple.Safari")}));
    m_infos.push_back(std::make_shared<BrowserInfo>(BrowserPluginExtItemTypeOpera, QStringLiteral("Opera"),
                                                    ExtensionsLocalizable::sectionBrowserExtensionsOpera(),
                                                    QStringLiteral("opera_icon"),
                                                    QStringList{QStringLiteral("com.operasoftware.Opera")}));
    m_infos.push_back(std::make_shared<BrowserInfo>(BrowserPluginExtItemTypeFirefox, QStringLiteral("Firefox"),
                                                    ExtensionsLocalizable::sectionBrowserExtensionsFirefox(),
                                                    QStringLiteral("firefox_icon"), QStringList{QStringLiteral("org.mozilla.firefox")}));
}

std::shared_ptr<BrowsersInfo> BrowsersInfo::shared()
{
    // The lock is held while the table is built, so two first callers cannot build two tables. The
    // `BrowsersInfo` constructor must therefore not call `shared()`, as `std::mutex` is not
    // recursive.
    std::lock_guard guard(g_browsersLock);
    if (!g_browsers)
        g_browsers = std::make_shared<BrowsersInfo>();
    return g_browsers;
}

// Callers that already hold the previous table keep it alive and go on using it. After a null
// pointer is set, the next `shared()` builds a new table, whose installed flags start as true
// again.
void BrowsersInfo::setShared(std::shared_ptr<BrowsersInfo> info)
{
    std::lock_guard guard(g_browsersLock);
    g_browsers = std::move(info);
}

// Takes a plain unsigned, so a value such as 7 is allowed and gives null; callers must check the
// result.
BrowserInfoPtr BrowsersInfo::infoForType(unsigned type) const
{
    for (const BrowserInfoPtr &info : m_infos)
        if (info->type() == type)
            return info;
    return nullptr;
}

// Until this has run, entries report themselves as installed, the flag's initial value. The flags
// are atomic one by one, not as a set, so a concurrent reader may see some entries refreshed and
// others not yet.
void BrowsersInfo::checkIsBrowsersInstalled()
{
    for (const BrowserInfoPtr &info : m_infos)
        info->setInstalled(info->findsApplication());
}

// ---------------------------------------------------------------------------------------------
// The items

BrowserPluginExtItem::BrowserPluginExtItem(const std::shared_ptr<GenericExtGroup> &group, QString icon, QString name)
    : ExtModelItem(group), m_originalName(name), m_displayedIcon(std::move(icon))
{
    // `name` is still whole here because `m_originalName` was copied from it in the initialiser
    // list. Moving it there instead would leave the model's name empty.
    setName(std::move(name));
    setIsEnabled(true);
    setCanBeDisabled(false);
}

BrowserPluginExtItem::~BrowserPluginExtItem() = default;

// Ordered by type value, which differs from the order of the browser table.
QList<unsigned> BrowserPluginExtItem::allBrowserTypes()
{
    return {BrowserPluginExtItemTypeSafari, BrowserPluginExtItemTypeChrome, BrowserPluginExtItemTypeFirefox,
            BrowserPluginExtItemTypeOpera};
}

QString BrowserPluginExtItem::associatedBrowserName() const
{
    const BrowserInfoPtr info = BrowsersInfo::shared()->infoForType(type());
    return info ? info->name() : QString();
}

QString BrowserPluginExtItem::displayName() const
{
    const auto group = std::dynamic_pointer_cast<BrowserPluginsExtGroup>(extGroup());
    // Without a browser group, or when its sort keeps the browsers apart, the plain name is
    // enough. Otherwise a Safari item named "Notes" reads "Safari - Notes". The two-argument `arg`
    // substitutes in one pass, so a "%2" inside a name is left as it is.
    if (group && group->sortMixesKinds())
        return QStringLiteral("%1 - %2").arg(associatedBrowserName(), m_originalName);
    return m_originalName;
}

// The first dependency stands for the whole extension; there is no path until one has been added.
std::optional<QString> BrowserPluginExtItem::displayPath() const
{
    const auto first = depItemAtIndex(0);
    return first ? std::optional<QString>(first->path()) : std::nullopt;
}

std::optional<QString> BrowserPluginExtItem::pathToRevealInFinder() const
{
    // The qualified call bypasses overrides, so a subclass that changes `displayPath` must also
    // override this method if both should agree.
    return BrowserPluginExtItem::displayPath();
}

QString BrowserPluginExtItem::buildIcon(bool large) const
{
    if (!m_displayedIcon.isEmpty())
        return m_displayedIcon;
    // This call is virtual, so a subclass's own `displayPath` decides the icon here. `large`
    // matters only when neither an icon nor a path is known.
    if (const auto path = displayPath())
        return *path;
    return ExtModelItem::buildIcon(large);
}

// One remaining file is enough to keep the item listed. An item without dependencies counts as
// removed, because the loop finds nothing to object to.
bool BrowserPluginExtItem::isRemoved() const
{
    for (const ExtensionDependencyItemPtr &dependency : ExtModelItem::depItemsCopy())
        if (!dependency->isRemoved())
            return false;
    return true;
}

QString BrowserPluginExtItem::messageInfo() const
{
    return ExtensionsLocalizable::extensionCantBeRemovedBecauseItInsideApplicationMessage();
}

// The model's own identifier wins; the first file's path is used when there is none.
std::optional<QString> BrowserPluginExtItem::skipItemUniqueIdentifierPartOfSpecificItem() const
{
    if (auto own = ExtModelItem::skipItemUniqueIdentifierPartOfSpecificItem())
        return own;
    return BrowserPluginExtItem::displayPath();
}

// Returns a snapshot: the removed flags and sizes are those at the time of the call and do not
// follow later changes.
QList<ExtItemFile> BrowserPluginExtItem::depItemsCopy() const
{
    QList<ExtItemFile> files;
    for (const ExtensionDependencyItemPtr &dependency : ExtModelItem::depItemsCopy())
        files.append(ExtItemFile{dependency->path(), dependency->isRemoved(), dependency->fileSize()});
    return files;
}

BrowserPluginExtItemInterfacePtr BrowserPluginExtItem::asRemoveItem() const
{
    // In a const method `shared_from_this` yields a pointer to const, hence the cast. It needs an
    // item already owned through `makeItem`, so it cannot be called from a constructor.
    const auto self = std::const_pointer_cast<ExtModelItem>(ExtModelItem::shared_from_this());
    return std::static_pointer_cast<BrowserPluginExtItem>(self);
}

std::shared_ptr<ReviewDisplayItem> BrowserPluginExtItem::buildReviewDisplayItem()
{
    return ReviewDisplayItem::create<RemoveDisplayBrowserExtensionItem>(asRemoveItem());
}

void BrowserPluginExtItem::addRepresentationToRemoveDisplayInfo(ReviewDisplayItemSink &sink)
{
    if (auto row = buildReviewDisplayItem())
        sink.addReviewDisplayItem(row);
}

void BrowserPluginExtItem::removeItemWithListener(const UnifiedRemoveItemListenerPtr &listener)
{
    QList<UnifiedRemoveItemPtr> files;
    for (const ExtensionDependencyItemPtr &dependency : ExtModelItem::depItemsCopy()) {
        const DepFileItemPtr file = DepFileItem::make(dependency->fileItem(), AppDependencyGroupName::AppSupport);
        // A dependency that yields no file item, or no dependency item, is left out; the others
        // are still removed.
        if (AppDependencyItemPtr item = file ? AppDependencyItem::make(file) : nullptr)
            files.append(item);
    }
    // The record is made and stored before the remover exists, because the completion callback
    // reads `m_cachedInfo` and may run at once.
    std::optional<RemovedItemDataCollected> record = generateRemoveDataForSending();
    UnifiedRemoveItemPtr self = asRemoveItem();
    {
        std::lock_guard guard(m_removalLock);
        m_cachedInfo = std::move(record);
    }
    // The remover starts at once and may report before `make` returns: it is stored after.
    auto remover = UnifiedMultiItemRemover::make(listener, self, files);
    // Locked only after `make` has returned. The completion callback takes the same non-recursive
    // mutex, so holding it across `make` could deadlock on an immediate report.
    std::lock_guard guard(m_removalLock);
    m_multiListener = std::move(remover);
}

// Collects full paths in dependency order, dropping empty and repeated ones: "/a", "", "/a", "/b"
// gives "/a", "/b". With nothing left there is no log entry at all, rather than one with an empty
// list.
std::optional<std::pair<QString, QStringList>> BrowserPluginExtItem::loggedMemberFiles() const
{
    QStringList paths;
    for (const ExtensionDependencyItemPtr &dependency : ExtModelItem::depItemsCopy()) {
        if (const auto file = dependency ? dependency->fileItem() : nullptr) {
            const QString path = file->buildFullPath();
            if (!path.isEmpty() && !paths.contains(path))
                paths.append(path);
        }
    }
    if (paths.isEmpty())
        return std::nullopt;
    return std::pair{removeLogGroupIdentifier(), paths};
}

// Records the item before the removal, so that the alert can name its browser among those to quit.
void BrowserPluginExtItem::onUnifiedRemoverPrepareForRemove(RemoveAccumulator &accumulator)
{
    accumulator.preremoveAlertManager().addInfoAboutExtension(asRemoveItem());
}

void BrowserPluginExtItem::onUnifiedRemoveItemRemoveCompleted(bool completed, const std::optional<platform::Error> &)
{
    // After a failed removal the browser's documents stay unedited and no one is notified, so the
    // extension remains listed.
    if (!completed)
        return;
    {
        // What the browser's documents lose comes back with these files.
        const auto members = loggedMemberFiles();
        // Must be a named local that outlives the next call: edits recorded during
        // `removeConnectionWithBrowser` belong to these paths. The enclosing braces end that
        // ownership before the notification below.
        const SharedDocumentEdits::Owners owners(members ? members->second : QStringList());
        removeConnectionWithBrowser();
    }
    const auto self = std::static_pointer_cast<BrowserPluginExtItem>(ExtModelItem::shared_from_this());
    std::optional<RemovedItemDataCollected> record;
    {
        std::lock_guard guard(m_removalLock);
        // Copied under the lock so that the block below can use it later without locking.
        record = m_cachedInfo;
    }
    // Capturing `self` as a shared pointer keeps the item alive until the block has run, even if
    // its group has dropped it by then.
    platform::onMain([self, record] {
        self->notifyListenersThatItemRemoved();
        RemoveDataCollector::shared()->addData(record);
    });
}

// Subclasses with browser data to edit override this; `SafariAppPluginExtItem` does not and gets
// just the log line.
void BrowserPluginExtItem::removeConnectionWithBrowser()
{
    qCInfo(lcBrowserItems) << "Abstract connection removing";
}

RemovedItemDataCollected BrowserPluginExtItem::makeBrowserRemoveRecord(std::optional<QString> version,
                                                                       std::optional<QString> identifier,
                                                                       std::int32_t type) const
{
    // The cast selects the model side of the item, which has two base classes, as the object the
    // source key is generated from.
    return RemovedItemDataCollected::CreateWithName(ExtModelItem::name(), std::move(version), std::move(identifier),
                                                    type, RemovedItemDataCollected::GenerateSourceKeyUsingObject(
                                                              static_cast<const ExtModelItem *>(this)));
}

// Takes just the descriptive fields. `extras.dependencies` is not read here, so the files have to
// be added to the item separately. A missing profile name becomes an empty string.
ChromePluginExtItem::ChromePluginExtItem(const std::shared_ptr<GenericExtGroup> &group, const V8ScanResultExtras &extras)
    : BrowserPluginExtItem(group, extras.icon, extras.name)
    , m_chromeExtensionId(extras.extensionId)
    , m_version(extras.version)
    , m_profileName(extras.chromeProfileName.value_or(QString()))
    , m_syncState(extras.syncState)
{
}

// Explains the case in which `isCanBeSelected` answers false, a sync state of 1.
QString ChromePluginExtItem::messageInfo() const
{
    return ExtensionsLocalizable::extensionCantBeRemovedBecauseItSynchronizedByChrome();
}

std::optional<RemovedItemDataCollected> ChromePluginExtItem::generateRemoveDataForSending() const
{
    return makeBrowserRemoveRecord(m_version, m_chromeExtensionId, RemovedItemDataCollected::ChromeExtension);
}

void ChromePluginExtItem::removeConnectionWithBrowser()
{
    // The same extension ID can occur in several Chrome profiles, so the profile name goes along
    // with it.
    ChromePluginsCleaner::cleanExtensionWithId(m_chromeExtensionId, m_profileName);
}

OperaPluginExtItem::OperaPluginExtItem(const std::shared_ptr<GenericExtGroup> &group, const V8ScanResultExtras &extras)
    : BrowserPluginExtItem(group, extras.icon, extras.name), m_operaExtensionId(extras.extensionId), m_version(extras.version)
{
}

std::optional<RemovedItemDataCollected> OperaPluginExtItem::generateRemoveDataForSending() const
{
    return makeBrowserRemoveRecord(m_version, m_operaExtensionId, RemovedItemDataCollected::OperaExtension);
}

void OperaPluginExtItem::removeConnectionWithBrowser()
{
    // Opera items carry no profile, so the ID alone identifies the extension.
    OperaPluginsCleaner::cleanExtensionWithId(m_operaExtensionId);
}

FirefoxPluginExtItem::FirefoxPluginExtItem(const std::shared_ptr<GenericExtGroup> &group, QString icon,
                                           QString extensionId, std::optional<QString> version, QString name,
                                           QString profilePath)
    : BrowserPluginExtItem(group, std::move(icon), std::move(name))
    , m_extensionId(std::move(extensionId))
    , m_version(std::move(version))
    , m_profilePath(std::move(profilePath))
{
}

std::optional<RemovedItemDataCollected> FirefoxPluginExtItem::generateRemoveDataForSending() const
{
    return makeBrowserRemoveRecord(m_version, m_extensionId, RemovedItemDataCollected::FirefoxExtension);
}

void FirefoxPluginExtItem::removeConnectionWithBrowser()
{
    // The profile the add-on was found in; the first profile of "profiles.ini" may be another.
    if (m_profilePath.isEmpty())
        FirefoxPluginsCleaner::shared().removeOccurancesOfAddonWithId(std::optional<QString>(m_extensionId));
    else
        FirefoxPluginsCleaner::shared().removeOccurancesOfAddonWithId(m_extensionId, m_profilePath);
}

SafariPluginExtItem::SafariPluginExtItem(const std::shared_ptr<GenericExtGroup> &group, QString icon,
                                         QString bundleId, QString name)
    : BrowserPluginExtItem(group, std::move(icon), std::move(name)), m_safariBundleId(std::move(bundleId))
{
}

std::optional<RemovedItemDataCollected> SafariPluginExtItem::generateRemoveDataForSending() const
{
    // Safari items store no version, so the record goes out without one.
    return makeBrowserRemoveRecord(std::nullopt, m_safariBundleId, RemovedItemDataCollected::SafariExtension);
}

void SafariPluginExtItem::removeConnectionWithBrowser()
{
    const QString plist = platform::SystemRoot::home() + QStringLiteral("/Library/Safari/Extensions/Extensions.plist");
    // A failure is just logged: the files are already gone by now, and the removal is still
    // reported as completed.
    if (!removeExtensionFromExtensionsPlist(plist, m_safariBundleId))
        qCInfo(lcBrowserItems).noquote() << "Safari's extension list was not changed:" << plist;
}

// Edits a copy of the property list and writes it back. Besides read and write failures, it
// returns false, with the file untouched, when "Installed Extensions" is missing or is not a list.
bool SafariPluginExtItem::removeExtensionFromExtensionsPlist(const QString &plistPath, const QString &bundleId)
{
    const auto read = platform::PropertyList::readDictionaryFile(plistPath);
    if (!read)
        return false;
    // `root` takes the changes while `*read` stays as it was, since the record below needs both
    // the old and the new content.
    QVariantMap root = *read;
    const QVariant installed = root.value(QStringLiteral("Installed Extensions"));
    if (installed.typeId() != QMetaType::QVariantList)
        return false;
    QVariantList entries = installed.toList();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // Entries of an unexpected type are skipped and written back unchanged.
        if (entries.at(i).typeId() != QMetaType::QVariantMap)
            continue;
        const QVariant identifier = entries.at(i).toMap().value(QStringLiteral("Bundle Identifier"));
        if (identifier.typeId() == QMetaType::QString && identifier.toString() == bundleId) {
            entries.removeAt(i);
            // Stops at the first match: removing "b" from "a", "b", "b" leaves "a", "b". Going on
            // would also need an index correction, because `removeAt` shifts the later entries
            // down.
            break;
        }
    }
    // `toList` returned a copy, so the shortened list has to be put back into the dictionary.
    root.insert(QStringLiteral("Installed Extensions"), entries);
    if (!platform::PropertyList::writeFile(plistPath, root, platform::PropertyList::Format::Xml).ok())
        return false;
    // Recorded only after a successful write, so that the record describes a change that is really
    // in the file. When no entry matched, both versions are equal.
    SharedDocumentEdits::record(plistPath, SharedDocumentEdits::Format::propertyList, *read, root);
    return true;
}

SafariAppPluginExtItem::SafariAppPluginExtItem(const std::shared_ptr<GenericExtGroup> &group, QString extensionPath,
                                               QString appPath, QString icon, QString name)
    : BrowserPluginExtItem(group, std::move(icon), std::move(name))
    , m_appPath(std::move(appPath))
    , m_extensionPath(std::move(extensionPath))
{
}

// Returns a copy made under the lock, so callers can keep it without further locking.
QString SafariAppPluginExtItem::appPath() const
{
    std::lock_guard guard(m_pathsLock);
    return m_appPath;
}

QString SafariAppPluginExtItem::extensionPath() const
{
    std::lock_guard guard(m_pathsLock);
    return m_extensionPath;
}

// Asks the disk instead of the dependencies, as the extension lives inside an application.
// `exists` follows links and is false for a dangling one; the `isSymLink` test makes such a link
// count as still present.
bool SafariAppPluginExtItem::isRemoved() const
{
    const QFileInfo info(extensionPath());
    return !info.exists() && !info.isSymLink();
}

void addSafariAppExtensionAtPath(const std::shared_ptr<GenericExtGroup> &group, const QString &extensionPath,
                                 const QString &appPath)
{
    if (!group)
        return;
    const auto bundle = platform::Bundle::atPath(extensionPath);
    const QVariant name = bundle ? bundle->objectForInfoDictionaryKey(QStringLiteral("CFBundleDisplayName")) : QVariant();
    // Covers an unreadable bundle as well as a missing or non-string name: in the first two cases
    // `name` is an invalid variant, and no item is added.
    if (name.typeId() != QMetaType::QString)
        return;
    // `appPath` is passed twice, first as the application's path and then as the icon.
    group->addItem(BrowserPluginExtItem::makeItem<SafariAppPluginExtItem>(group, extensionPath, appPath, appPath,
                                                                          name.toString()));
}

} // namespace purgo::extensions
