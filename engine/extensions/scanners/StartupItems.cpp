/*
 * Finds login items and launchd jobs, turns them into items of the startup-programs group and
 * keeps their on/off states in step with the system. A scan first loads the launchd labels, then
 * runs the login-item and launch-agent scanners one after the other on a global queue, and reports
 * completion on the main queue. When the application becomes active, a serial queue reads the
 * labels again and corrects the states of the items already in the group. Each scanner keeps its
 * label list under its own mutex, because scans and refreshes run on different threads. Bundle
 * identifiers and launchd labels are the link between an item and its state, so they must be set
 * before the state is worked out.
 */
#include "engine/extensions/scanners/StartupItems.h"

#include "engine/texts/ExtensionsLocalizable.h"
#include "engine/texts/StartupItemsLocalizable.h"
#include "engine/apps/SessionLoginItems.h"
#include "engine/leftovers-engine/SubdomainsSearcher.h"
#include "foundation/base/MacOSVersion.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/LaunchdJobs.h"
#include "platform/LoginItemService.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "engine/removal-engine/ReviewDisplayItems.h"
#include "foundation/utilities/ApplicationDirectoryUtils.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace purgo::extensions {

namespace {

const QString kDSStore = QStringLiteral(".DS_Store");
const QString kApplePrefix = QStringLiteral("com.apple.");

/// The display name of a bundle or file: "CFBundleDisplayName", else "CFBundleName", else the
/// file name without an ".app" extension.
QString displayNameOfPath(const QString &path)
{
    if (const auto bundle = platform::Bundle::atPath(path)) {
        // The order of the keys is the order of preference; a value that is empty or not a string
        // falls through to the next.
        for (const char *key : {"CFBundleDisplayName", "CFBundleName"}) {
            const QVariant value = bundle->objectForInfoDictionaryKey(QString::fromLatin1(key));
            if (value.typeId() == QMetaType::QString && !value.toString().isEmpty())
                return value.toString();
        }
    }
    const QFileInfo info(path);
    // Only the last extension is cut, so "My.Tool.app" gives "My.Tool", while "tool.sh" keeps its
    // full file name.
    return info.suffix().compare(QStringLiteral("app"), Qt::CaseInsensitive) == 0 ? info.completeBaseName()
                                                                                   : info.fileName();
}

// Collects the labels of launchd jobs that pass `accept`; an empty `accept` takes them all. Labels
// under Apple's prefix are left out, so an item whose state is looked up in such a list reads as
// off when its own label starts with "com.apple.".
QStringList labelsOf(const QVariantList &jobs, const std::function<bool(const QVariantMap &)> &accept = {})
{
    QStringList labels;
    for (const QVariant &entry : jobs) {
        const QVariantMap job = entry.toMap();
        const QVariant label = job.value(QStringLiteral("Label"));
        if (label.typeId() != QMetaType::QString || label.toString().startsWith(kApplePrefix))
            continue;
        if (!accept || accept(job))
            labels << label.toString();
    }
    return labels;
}

/// Plain listing of a folder (names), hidden entries included; empty when unreadable.
QStringList listing(const QString &folder)
{
    // Sorting by name gives the scanners a stable order of entries within a folder.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Guards `g_walkClock`, which can be replaced while walks run on other threads.
std::mutex g_clockMutex;
platform::ClockPtr g_walkClock;

platform::ClockPtr walkClock()
{
    std::lock_guard guard(g_clockMutex);
    // The shared pointer is copied under the lock, so a walk keeps its clock alive even if another
    // one is set meanwhile.
    return g_walkClock ? g_walkClock : platform::Clock::system();
}

/// One walk of `root`: never follows symbolic links, never enters packages; descends into
/// ordinary folders unless `topLevelOnly`. Nothing when it took longer than the limit.
std::optional<QStringList> walkForLaunchFolders(const QString &root, const QString &folderName, bool topLevelOnly)
{
    // Taken once per walk: the start time and the elapsed time must come from the same clock.
    const auto clock = walkClock();
    const qint64 start = clock->monotonicNow();
    QStringList found;
    QStringList pending{root};
    const QString inner = QStringLiteral("/Contents/Library/") + folderName;
    // Folders are taken from the front and added at the back, so the walk goes level by level: the
    // entries of "/Applications" come before those of "/Applications/Utilities".
    while (!pending.isEmpty()) {
        const QString folder = pending.takeFirst();
        for (const QString &name : listing(folder)) {
            // The limit is tested before each entry, and a partial result is thrown away. Exactly
            // 3000 ms still passes, 3001 ms ends the walk. A single folder listing is not
            // interrupted.
            if (clock->elapsedSince(start) > ExtScannerLaunchAgents::WalkLimitMs)
                return std::nullopt;
            const QString path = folder + QLatin1Char('/') + name;
            // Tested for each entry before the question of descending, which is how the folder
            // inside an application is found although the walk does not enter packages.
            if (QFileInfo::exists(path + inner))
                found << path + inner;
            // `isDir()` also answers true for a link to a folder, so links need their own test;
            // without it a link to a parent folder would make the walk go round in circles.
            const QFileInfo info(path);
            if (!topLevelOnly && info.isDir() && !info.isSymLink() && !platform::FileSystem::isPackage(path))
                pending << path;
        }
    }
    return found;
}

} // namespace

// --- LaunchdPlistFacts, LaunchAgentExtItem ---

LaunchdPlistFacts LaunchdPlistFacts::fromDictionary(const QVariantMap &plist)
{
    LaunchdPlistFacts facts;
    const QVariant arguments = plist.value(QStringLiteral("ProgramArguments"));
    // Presence is what counts here: an empty "ProgramArguments" array still names a program by
    // this rule, and a job with just "Program" is not broken but yields no arguments to search for
    // an application.
    facts.namesNoProgram = !arguments.isValid() && !plist.contains(QStringLiteral("Program"));
    // Elements that are not strings are skipped and the others keep their order.
    if (arguments.typeId() == QMetaType::QVariantList) {
        for (const QVariant &argument : arguments.toList())
            if (argument.typeId() == QMetaType::QString)
                facts.programArguments << argument.toString();
    } else if (arguments.typeId() == QMetaType::QString) {
        facts.programArguments << arguments.toString();
    }
    const QVariant label = plist.value(QStringLiteral("Label"));
    if (label.typeId() == QMetaType::QString)
        facts.label = label.toString();
    return facts;
}

std::optional<QString> LaunchAgentExtItem::label() const
{
    return m_label;
}

void LaunchAgentExtItem::createItemWithPath(const QString &path)
{
    const auto plist = platform::PropertyList::readDictionaryFile(path);
    // An unreadable file marks the item broken and leaves its name, identifier and paths as they
    // were.
    if (!plist.ok()) {
        setIsBroken(true);
        return;
    }
    // Cleared first so that `hasName()` at the end tells whether one of the arguments supplied a
    // name.
    setName(std::nullopt);
    setMainAppPath(std::nullopt);
    const LaunchdPlistFacts facts = LaunchdPlistFacts::fromDictionary(*plist);
    // Being broken does not stop the reading: label, path and name are still filled in, so the
    // item can be shown and identified.
    if (facts.namesNoProgram)
        setIsBroken(true);
    // There is no early exit, so the last argument inside an application decides. With
    // "/Applications/A.app/Contents/MacOS/a" followed by "/Applications/B.app/Contents/MacOS/b",
    // the item belongs to B and carries its name.
    for (const QString &argument : facts.programArguments) {
        // The arguments name paths as macOS writes them; the application lies under our root.
        if (const auto app = ApplicationDirectoryUtils::parentAppPathForPath(platform::SystemRoot::toPhysical(argument))) {
            setMainAppPath(*app);
            setName(displayNameOfPath(*app));
        }
    }
    // The label doubles as the bundle identifier, the value the scanner looks up among the loaded
    // launchd labels. Without a label the item reads as off.
    setBundleID(facts.label);
    m_label = facts.label;
    // This is the property list itself, not the program it starts.
    setExecutablePath(path);
    // Without an enclosing application the label is shown, else the file name:
    // "com.example.agent.plist" becomes "com.example.agent".
    if (!hasName())
        setName(facts.label ? *facts.label : QFileInfo(path).completeBaseName());
}

QString LaunchAgentExtItem::iconWithoutSourcePath(bool large) const
{
    return ExtGroupConstData::imagePath(large ? QStringLiteral("startup_item_default_icon_large")
                                              : QStringLiteral("startup_item_default_icon"));
}

// --- LoginItemExtItem ---

std::shared_ptr<const SessionLoginItemRecord> LoginItemExtItem::loginItemRecord() const
{
    // The record is immutable and shared, so the lock covers just the copy of the pointer and
    // callers can read the record without it.
    std::lock_guard guard(m_loginMutex);
    return m_record;
}

void LoginItemExtItem::setLoginItemRecord(std::shared_ptr<const SessionLoginItemRecord> record)
{
    std::lock_guard guard(m_loginMutex);
    m_record = std::move(record);
}

std::optional<QString> LoginItemExtItem::nonSandboxedLoginItemName() const
{
    std::lock_guard guard(m_loginMutex);
    return m_nonSandboxedName;
}

QImage LoginItemExtItem::nonSandboxedLoginItemIcon() const
{
    std::lock_guard guard(m_loginMutex);
    return m_icon;
}

void LoginItemExtItem::setIconImage(const QImage &icon)
{
    std::lock_guard guard(m_loginMutex);
    m_icon = icon;
}

QString LoginItemExtItem::nonSandboxedLoginItemIconImage() const
{
    // The stored image merely decides whether there is an icon; the answer is the path of the
    // item's file, or empty when that is not set.
    if (m_isSandboxed || nonSandboxedLoginItemIcon().isNull())
        return {};
    return executablePath().value_or(QString());
}

QString LoginItemExtItem::iconWithoutSourcePath(bool) const
{
    return nonSandboxedLoginItemIconImage();
}

std::shared_ptr<ReviewDisplayItem> LoginItemExtItem::buildReviewDisplayItem()
{
    // Needs an item owned by a shared pointer, as the scanners and the factory create it.
    const auto self = std::static_pointer_cast<LoginItemExtItem>(shared_from_this());
    // When no login-item row can be made, the general row of the base class is used.
    if (auto row = RemoveDisplayExtensionLoginItem::createWithExtensionLoginItem(self))
        return row;
    return extensions::GenericExtItem::buildReviewDisplayItem();
}

std::optional<QString> LoginItemExtItem::skipItemUniqueIdentifierPartOfSpecificItem() const
{
    if (auto part = extensions::GenericExtItem::skipItemUniqueIdentifierPartOfSpecificItem())
        return part;
    if (m_isSandboxed)
        return std::nullopt;
    const auto record = loginItemRecord();
    return QStringLiteral("%1:%2").arg(record ? record->url.toString() : QString(), name());
}

void LoginItemExtItem::createItemWithPath(const QString &path)
{
    // The name is set just for a real bundle, but the path is kept as the main application in
    // either case.
    if (platform::Bundle::atPath(path))
        setName(displayNameOfPath(path));
    setMainAppPath(path);
}

void LoginItemExtItem::initSandboxed(bool enabled, const QString &mainBundlePath, const QString &loginItemPath,
                                     bool useMainAppDisplayName)
{
    // Set first, because the display path, icon source, size and kind are all chosen by this flag.
    m_isSandboxed = true;
    initWithContentPath(enabled, mainBundlePath);
    // Set after the initialisation with the application's path, so that the executable path ends
    // up as the login item's own bundle while the main application path stays the enclosing one.
    extensions::GenericExtItem::setExecutablePath(loginItemPath);
    if (const auto bundle = platform::Bundle::atPath(loginItemPath)) {
        const QString identifier = bundle->bundleIdentifier();
        if (!identifier.isEmpty()) {
            setBundleID(identifier);
            // Makes the identifier known to the subdomains searcher together with the login item's
            // path, so creating an item here has an effect outside the group.
            SubdomainsSearcher::shared()->registerLoginItemWithBundleId(identifier, loginItemPath);
        }
        // Several login items of one application would otherwise share its name and could not be
        // told apart in the list.
        if (!useMainAppDisplayName)
            setName(displayNameOfPath(loginItemPath));
    }
}

void LoginItemExtItem::initNonSandboxed(bool enabled, const QString &displayName)
{
    m_isSandboxed = false;
    {
        // The full name is kept apart from the shown one: "Helper.app" is stored as it is and
        // shown as "Helper".
        std::lock_guard guard(m_loginMutex);
        m_nonSandboxedName = displayName;
    }
    const QFileInfo info(displayName);
    setName(info.suffix().isEmpty() ? displayName : info.completeBaseName());
    // Starts without a file; the scanner sets the path afterwards, so calling this later would
    // wipe it.
    extensions::GenericExtItem::setExecutablePath(std::nullopt);
    // Calls the base class directly, which bypasses the override that tells the history's
    // listeners: setting the first state is not a change.
    extensions::GenericExtItem::setIsEnabled(enabled);
    setCanBeDisabled(true);
}

std::optional<QString> LoginItemExtItem::displayPath() const
{
    const auto path = m_isSandboxed ? mainAppPath() : executablePath();
    // The result has a value in every case, but it may be the localised text for a broken item, so
    // it must not be taken for a file path without a check.
    return path ? path : std::optional<QString>(StartupItemsLocalizable::brokenLoginItem());
}

StartupItemsExtGroupItemKind LoginItemExtItem::getGroupKind() const
{
    return m_isSandboxed ? StartupItemsExtGroupItemKind::applicationLoginItem
                         : StartupItemsExtGroupItemKind::userLoginItem;
}

bool LoginItemExtItem::isRemoved() const
{
    if (!m_isSandboxed) {
        const auto record = loginItemRecord();
        // Only an item that has a record and shows as on is compared with the session list; one
        // that is already off needs no correction.
        if (record && isEnabled() && !SessionLoginItems::sharedInstance().hasRecord(*record)) {
            auto self = std::const_pointer_cast<extensions::GenericExtItem>(shared_from_this());
            // The captured shared pointer keeps the item alive until the switch has run. The call
            // goes through the virtual method, so the history's listeners are told as well.
            platform::onMain([self] { self->setIsEnabled(false); });
        }
        return false;
    }
    const auto path = executablePath();
    if (!path)
        return true;
    const QFileInfo info(*path);
    // `exists()` follows links and is false for a dangling one. The second test keeps such a link
    // counted as present, since the link itself can still be there.
    return !info.exists() && !info.isSymLink();
}

// --- StartupItemsExtGroup ---

QString StartupItemsExtGroup::kindDescription(StartupItemsExtGroupItemKind kind)
{
    switch (kind) {
    case StartupItemsExtGroupItemKind::launchAgent:
        return ExtensionsLocalizable::launchAgents();
    case StartupItemsExtGroupItemKind::systemDaemon:
        return ExtensionsLocalizable::launchAgentDaemon();
    case StartupItemsExtGroupItemKind::userLoginItem:
        return ExtensionsLocalizable::loginItemUser();
    case StartupItemsExtGroupItemKind::applicationLoginItem:
        return ExtensionsLocalizable::loginItemApplication();
    }
    // Reached just for a value outside the listed kinds.
    return {};
}

StartupItemsExtGroup::StartupItemsExtGroup(QString loginItemsPath, QString launchItemsPath)
    : GenericExtGroup(ExtGroupStartupItems, QString())
    , m_loginItemsPath(std::move(loginItemsPath))
    , m_launchItemsPath(std::move(launchItemsPath))
{
}

std::shared_ptr<ExtScanner> StartupItemsExtGroup::buildScanner()
{
    // The group must be owned by a shared pointer here. Both scanners keep it weakly, so a group
    // that holds its scanner does not form a cycle with it.
    return ExtScannerStartupItems::make(shared_from_this(), m_loginItemsPath, m_launchItemsPath);
}

// --- ExtScannerLoginItems ---

bool ExtScannerLoginItems::isSandboxedItemOn(const LoginItemExtItem &item, const QStringList &loadedLabels)
{
    const std::optional<QString> identifier = item.bundleID();
    // Without an identifier there is nothing to look up, so the item counts as off.
    if (!identifier || identifier->isEmpty())
        return false;
    // The running application's own companions are registered through the login-item service:
    // its registration is what starts them at login, whatever jobs launchd lists.
    const std::optional<QString> bundlePath = item.executablePath();
    if (bundlePath && platform::LoginItemService::isOwnCompanion(*identifier, *bundlePath))
        return platform::LoginItemService::isRegistered(*identifier);
    // The comparison is exact and case-sensitive: "com.example.Helper" is not found under the
    // label "com.example.helper".
    return loadedLabels.contains(*identifier);
}

ExtScannerLoginItems::ExtScannerLoginItems(std::weak_ptr<GenericExtGroup> group, QString contentPath,
                                           const ExtScanner *parent)
    : m_group(std::move(group))
    , m_contentPath(std::move(contentPath))
    , m_parent(parent)
{
}

bool ExtScannerLoginItems::jobIsSandboxed(const QVariantMap &job)
{
    // A job with "PID" and "ProgramArguments" alone is a plain program and is left out. Add
    // "OnDemand" or "EnableTransactions", or take away "PID", and it counts as a login item; a job
    // that is loaded but not running is therefore accepted.
    const bool runsAsPlainProgram = job.contains(QStringLiteral("PID"))
                                    && !job.contains(QStringLiteral("EnableTransactions"))
                                    && job.contains(QStringLiteral("ProgramArguments"))
                                    && !job.contains(QStringLiteral("OnDemand"));
    return !runsAsPlainProgram;
}

void ExtScannerLoginItems::loadEnabledSandboxedLoginItems()
{
    const QStringList labels = labelsOf(platform::LaunchdJobs::jobDictionaries(platform::LaunchdJobs::Domain::user),
                                        &ExtScannerLoginItems::jobIsSandboxed);
    // launchd is asked before the lock is taken, so readers of the list do not wait for that
    // query.
    std::lock_guard guard(m_mutex);
    m_enabledSandboxedLoginItems = labels;
}

QStringList ExtScannerLoginItems::enabledSandboxedLoginItems() const
{
    std::lock_guard guard(m_mutex);
    return m_enabledSandboxedLoginItems;
}

QStringList ExtScannerLoginItems::findCorrectLoginItemsPathsAtDirectory(const QString &folder)
{
    // Compared with the end of the path, so it matches wherever the application lies.
    static const QString oneDriveExclusion = QStringLiteral("/OneDrive.app/Contents/Library/LoginItems/Launcher Disabler.app");
    QStringList paths;
    for (const QString &name : listing(folder)) {
        if (name == kDSStore)
            continue;
        const QString path = folder + QLatin1Char('/') + name;
        if (path.endsWith(oneDriveExclusion))
            continue;
        // Both tests are needed: a folder that looks like an application but has no "Info.plist"
        // is not offered as a login item. A missing LoginItems folder lists as empty and gives an
        // empty result.
        if (ApplicationDirectoryUtils::isApplicationAtPath(path)
            && QFileInfo::exists(path + QStringLiteral("/Contents/Info.plist")))
            paths << path;
    }
    return paths;
}

void ExtScannerLoginItems::scan(const std::shared_ptr<GenericExtGroup> &delegate)
{
    // While this is set, a state refresh returns at once instead of working on a group that is
    // still being filled.
    m_isProcessing = true;
    // Must come before the application folders are searched, which take the state of each login
    // item from these labels.
    loadEnabledSandboxedLoginItems();
    loadEnabledNonSandboxedLoginItems(delegate);
    loadContentDirectory(delegate);
    m_isProcessing = false;
}

void ExtScannerLoginItems::loadEnabledNonSandboxedLoginItems(const std::shared_ptr<GenericExtGroup> &delegate)
{
    if (!delegate)
        return;
    SessionLoginItems::sharedInstance().enumerateItems([&](const SessionLoginItemRecord &record) {
        auto item = std::make_shared<LoginItemExtItem>(delegate);
        // Being in the session list is what makes such an item on, so no launchd label is looked
        // up. A missing display name becomes an empty one.
        item->initNonSandboxed(true, record.displayName.value_or(QString()));
        // A record whose URL is not a local file leaves the path unset, and the item is then
        // displayed as a broken login item.
        if (record.url.isLocalFile())
            item->setExecutablePath(record.url.toLocalFile());
        item->setIconImage(record.icon);
        // The item gets its own copy of the record; later refreshes use it to find the item in the
        // session list again.
        item->setLoginItemRecord(std::make_shared<const SessionLoginItemRecord>(record));
        item->setSandboxedLoginItem(false);
        item->setCanBeDisabled(true);
        delegate->addItemFromScanner(item, m_parent);
    });
}

void ExtScannerLoginItems::loadContentDirectory(const std::shared_ptr<GenericExtGroup> &delegate)
{
    // An empty path means there is no folder to search; the session login items have been
    // delivered by then.
    if (m_contentPath.isEmpty() || !delegate)
        return;
    const QStringList enabled = enabledSandboxedLoginItems();
    QStringList pending{m_contentPath};
    while (!pending.isEmpty()) {
        const QString folder = pending.takeFirst();
        for (const QString &name : listing(folder)) {
            if (name == kDSStore)
                continue;
            const QString path = folder + QLatin1Char('/') + name;
            const QFileInfo info(path);
            // The bundle's LoginItems folder is read directly. Packages are not entered below, so
            // applications nested deeper inside a bundle are not visited.
            if (ApplicationDirectoryUtils::isApplicationAtPath(path)) {
                const QStringList loginItems =
                    findCorrectLoginItemsPathsAtDirectory(path + QStringLiteral("/Contents/Library/LoginItems"));
                for (const QString &loginItemPath : loginItems) {
                    auto item = std::make_shared<LoginItemExtItem>(delegate);
                    // A sole login item takes the application's name; with two or more, each is
                    // named after its own bundle.
                    item->initSandboxed(true, path, loginItemPath, loginItems.size() == 1);
                    // Replaces the provisional "on" passed above. It has to follow the
                    // initialisation, which supplies the identifier and the bundle path the
                    // decision rests on.
                    item->setIsEnabled(isSandboxedItemOn(*item, enabled));
                    item->setCanBeDisabled(true);
                    delegate->addItemFromScanner(item, m_parent);
                }
            }
            // Ordinary subfolders are searched too, without a depth or time limit; leaving out
            // links prevents endless loops.
            if (info.isDir() && !info.isSymLink() && !platform::FileSystem::isPackage(path))
                pending << path;
        }
    }
}

void ExtScannerLoginItems::refreshStateForFindedItems()
{
    // The exchange tests and sets the flag in one step, so two refreshes cannot both get past it.
    // A refresh that finds it set is dropped, not postponed.
    if (m_isProcessing.exchange(true))
        return;
    loadEnabledSandboxedLoginItems();
    const QStringList enabled = enabledSandboxedLoginItems();
    // If the group is gone, just the label list has been renewed.
    if (const auto group = m_group.lock()) {
        bool reloadSessionList = true;
        for (const auto &item : group->allItems()) {
            const auto loginItem = std::dynamic_pointer_cast<LoginItemExtItem>(item);
            if (!loginItem)
                continue;
            bool on = false;
            if (loginItem->isSandboxedLoginItem()) {
                on = isSandboxedItemOn(*loginItem, enabled);
            } else {
                // The session list is read again once per pass.
                const auto record = loginItem->loginItemRecord();
                on = record && SessionLoginItems::sharedInstance().hasRecord(*record, reloadSessionList);
                reloadSessionList = false;
            }
            // Writing only real changes keeps listeners from being told about states that stayed
            // the same.
            if (on != loginItem->isEnabled())
                loginItem->setIsEnabled(on);
        }
    }
    m_isProcessing = false;
}

// --- ExtScannerLaunchAgents ---

ExtScannerLaunchAgents::ExtScannerLaunchAgents(std::weak_ptr<GenericExtGroup> group, QString contentPath,
                                               const ExtScanner *parent)
    : m_group(std::move(group))
    , m_contentPath(std::move(contentPath))
    , m_parent(parent)
{
}

void ExtScannerLaunchAgents::setWalkClock(platform::ClockPtr clock)
{
    std::lock_guard guard(g_clockMutex);
    g_walkClock = std::move(clock);
}

void ExtScannerLaunchAgents::loadLaunchdJobs()
{
    // Takes jobs of the user and the system domain without the login-item filter, because agents
    // and daemons are looked up in one common list.
    QStringList labels = labelsOf(platform::LaunchdJobs::jobDictionaries(platform::LaunchdJobs::Domain::user));
    labels << labelsOf(platform::LaunchdJobs::jobDictionaries(platform::LaunchdJobs::Domain::system));
    std::lock_guard guard(m_mutex);
    m_launchdJobs = labels;
}

QStringList ExtScannerLaunchAgents::launchdJobs() const
{
    std::lock_guard guard(m_mutex);
    return m_launchdJobs;
}

QStringList ExtScannerLaunchAgents::collectApplicationsLaunchItemsDirectories(const QString &folderName)
{
    if (!MacOSVersion().isMacOSHasVersion(QStringLiteral("13"), false, true))
        return {};
    const QString applications = platform::SystemRoot::resolve(QStringLiteral("/Applications"));
    // No value means the time limit was passed, while an empty list is a valid answer of a
    // finished walk and does not start the second one.
    if (auto found = walkForLaunchFolders(applications, folderName, false))
        return *found;
    // The second walk looks at the direct entries of the folder and gets a fresh 3000 ms; if that
    // is not enough either, no application folders are searched.
    return walkForLaunchFolders(applications, folderName, true).value_or(QStringList());
}

void ExtScannerLaunchAgents::scan(const std::shared_ptr<GenericExtGroup> &delegate)
{
    // The labels must have been loaded by now: this method does not load them, and with an empty
    // list each item found would read as off.
    if (m_contentPath.isEmpty() || !delegate)
        return;
    const QString library = platform::SystemRoot::resolve(QStringLiteral("/Library"));
    addItemsFromDirectories(delegate, collectApplicationsLaunchItemsDirectories(QStringLiteral("LaunchAgents")) << m_contentPath,
                            false, false);
    // The other folders are derived from the content path. "~/Library/LaunchAgents" gives
    // "/Library/LaunchAgents" here and "~/Library/LaunchDaemons" below. The path must not end in a
    // slash, as its file name would then be empty.
    addItemsFromDirectories(delegate, {library + QLatin1Char('/') + QFileInfo(m_contentPath).fileName()}, true, false);
    addItemsFromDirectories(delegate,
                            collectApplicationsLaunchItemsDirectories(QStringLiteral("LaunchDaemons"))
                                << QFileInfo(m_contentPath).path() + QStringLiteral("/LaunchDaemons"),
                            false, true);
    addItemsFromDirectories(delegate, {library + QStringLiteral("/LaunchDaemons")}, true, true);
}

void ExtScannerLaunchAgents::addItemsFromDirectories(const std::shared_ptr<GenericExtGroup> &delegate,
                                                     const QStringList &folders, bool isSystem, bool isDaemon)
{
    const QStringList loaded = launchdJobs();
    for (const QString &folder : folders) {
        for (const QString &name : listing(folder)) {
            if (name == kDSStore || !name.endsWith(QStringLiteral("plist")))
                continue;
            const QString path = folder + QLatin1Char('/') + name;
            // Unreadable files are left out rather than listed as broken, so a broken item from
            // here is normally one that names no program.
            if (!platform::PropertyList::readDictionaryFile(path).ok())
                continue;
            auto item = std::make_shared<LaunchAgentExtItem>(delegate);
            item->initWithContentPath(true, path);
            // Follows the initialisation, which reads the label from the file; the "on" passed
            // there is provisional.
            item->setIsEnabled(item->bundleID() && loaded.contains(*item->bundleID()));
            item->setCanBeDisabled(true);
            item->setIsSystem(isSystem);
            item->setIsDaemon(isDaemon);
            delegate->addItemFromScanner(item, m_parent);
        }
    }
}

void ExtScannerLaunchAgents::refreshStateForFindedItems()
{
    loadLaunchdJobs();
    const QStringList loaded = launchdJobs();
    const auto group = m_group.lock();
    if (!group)
        return;
    for (const auto &item : group->allItems()) {
        const auto agent = std::dynamic_pointer_cast<LaunchAgentExtItem>(item);
        if (!agent)
            continue;
        // The same rule as in the scan, so a refresh without changes in launchd leaves the states
        // alone.
        const bool on = agent->bundleID() && loaded.contains(*agent->bundleID());
        if (on != agent->isEnabled())
            agent->setIsEnabled(on);
    }
}

// --- ExtScannerStartupItems ---

std::shared_ptr<ExtScannerStartupItems> ExtScannerStartupItems::make(const std::shared_ptr<GenericExtGroup> &group,
                                                                     const QString &loginItemsPath,
                                                                     const QString &launchItemsPath)
{
    // Scanners are to be made here and not by the constructor alone: the observer needs a weak
    // pointer, which exists only once a shared pointer owns the object.
    auto scanner = std::make_shared<ExtScannerStartupItems>(group, loginItemsPath, launchItemsPath);
    // The scanner holds the observer's token, so a strong pointer in the callback would keep the
    // scanner alive for good.
    std::weak_ptr<ExtScannerStartupItems> weak = scanner;
    scanner->m_activationObserver = platform::NotificationCenter::defaultCenter().addObserver(
        didBecomeActiveNotification, {}, [weak](const platform::Notification &) {
            if (const auto self = weak.lock())
                self->onAppDidBecomeActive();
        });
    return scanner;
}

// Both scanners receive `this` as a plain pointer to pass along with their items; being members,
// they cannot outlive it.
ExtScannerStartupItems::ExtScannerStartupItems(const std::shared_ptr<GenericExtGroup> &group,
                                               const QString &loginItemsPath, const QString &launchItemsPath)
    : m_loginItems(group, loginItemsPath, this)
    , m_launchAgents(group, launchItemsPath, this)
    , m_refreshQueue(std::make_unique<platform::SerialQueue>(QStringLiteral("ExtScannerStartupItems.refreshState")))
{
}

ExtScannerStartupItems::~ExtScannerStartupItems()
{
    // Drops the observation while the queue and the scanners its callback works with still exist.
    m_activationObserver.reset();
}

void ExtScannerStartupItems::startScanWithDelegate(const std::shared_ptr<GenericExtGroup> &delegate,
                                                   Completion completion)
{
    // Done on the calling thread before the work is queued, so the launch-agent scan finds the
    // labels ready.
    m_launchAgents.loadLaunchdJobs();
    auto self = shared_from_this();
    // The strong pointer keeps the scanner alive until both scans are done, even if the group lets
    // go of it meanwhile; the items are delivered with a pointer to it.
    platform::DispatchQueue::global().async([self, delegate, completion = std::move(completion)] {
        self->m_loginItems.scan(delegate);
        self->m_launchAgents.scan(delegate);
        // Queued after both scans have returned, so the scanners have handed over their items by
        // the time `completion` runs. An empty completion is allowed.
        platform::onMain([completion] {
            if (completion)
                completion();
        });
    });
}

void ExtScannerStartupItems::onAppDidBecomeActive()
{
    // Held weakly so that a waiting refresh does not prolong the scanner's life; if it is gone,
    // the refresh does nothing.
    std::weak_ptr<ExtScannerStartupItems> weak = weak_from_this();
    m_refreshQueue->async([weak] {
        if (const auto self = weak.lock()) {
            self->m_loginItems.refreshStateForFindedItems();
            self->m_launchAgents.refreshStateForFindedItems();
        }
    });
}

void ExtScannerStartupItems::syncOnRefreshQueue(const std::function<void()> &fn)
{
    m_refreshQueue->sync(fn);
}

} // namespace purgo::extensions
