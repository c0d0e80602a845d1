/*
 * Finds installed applications that have not been modified for a long time and sums up the size
 * and count of all found ones. scan() claims the scan state and starts a searcher, which later
 * calls back with its items. The callback builds the totals and the list of unused applications,
 * stores both in the shared info object, notifies its listeners and then runs the caller's
 * completion. Settings, clock and system checks come from an environment whose gaps are filled
 * with defaults when the scanner is made. The lock guards the completion and the searcher between
 * the two halves.
 */
#include "engine/helper/applications/HelperApplicationsScanner.h"

#include "engine/helper/model/HelperKnowledgeBase.h"
#include "engine/kb/core/KnowledgeBase.h"
#include "foundation/base/DisplayNameCacher.h"
#include "platform/Clock.h"
#include "foundation/preferences/ApplicationSettings.h"

#include <algorithm>

namespace purgo::helper {

namespace {

// Fills the empty members of the environment. The flag is taken from what the caller passed,
// before the defaults go in; computed afterwards it would always be false and scan() would not
// load the knowledge base ahead.
HelperApplicationsScanner::Environment completed(HelperApplicationsScanner::Environment env, bool *usesHelperKnowledgeBase)
{
    *usesHelperKnowledgeBase = !env.excludeList || !env.isSystemIdentifier;
    if (!env.clock)
        env.clock = platform::Clock::defaultClock();
    // The setting is read when the function is called, not here, so a changed preference counts
    // from the next set of results.
    if (!env.unusedMinDateInterval)
        env.unusedMinDateInterval = [] { return UserDefaultsSettings::unusedMinDateInterval(); };
    if (!env.unsafeUninstallMode)
        env.unsafeUninstallMode = [] { return UserDefaultsSettings::unsafeUninstallMode(); };
    if (!env.excludeList) {
        env.excludeList = std::make_shared<const BundleExcludeList>(
            [] { return HelperKnowledgeBase::systemDomains(); },
            [] { return UserDefaultsSettings::unsafeUninstallMode(); });
    }
    if (!env.isSystemIdentifier) {
        // Without a knowledge base the answer is true: an application that cannot be classified is
        // treated as a system one and stays off the unused list, unless unsafe uninstall mode is
        // on.
        env.isSystemIdentifier = [](const QString &bundleIdentifier) {
            const auto knowledgeBase = HelperKnowledgeBase::shared();
            const DomainBundleIdentifierPtr domain = DomainBundleIdentifier::make(bundleIdentifier);
            return !knowledgeBase || knowledgeBase->isSystemDomainIdentifier(domain.get(), true);
        };
    }
    return env;
}

} // namespace

// --- HelperSystemBundlesList ---

const HelperSystemBundlesList &HelperSystemBundlesList::shared()
{
    static const HelperSystemBundlesList list;
    return list;
}

// Entries are in lower case because the scanner lowers an identifier before looking it up; keep
// new ones that way.
HelperSystemBundlesList::HelperSystemBundlesList()
    : m_systemBundles{
        QStringLiteral("com.apple"), QStringLiteral("com.apple.disk-utility"), QStringLiteral("com.apple.configurator.ui"),
        QStringLiteral("com.apple.photos"), QStringLiteral("com.apple.quicktimeplayerx"), QStringLiteral("com.apple.terminal"),
        QStringLiteral("com.apple.addressbook"), QStringLiteral("com.apple.notes"),
        QStringLiteral("com.apple.bluetoothfileexchange"), QStringLiteral("com.apple.mail"),
        QStringLiteral("com.apple.voiceoverutility"), QStringLiteral("com.apple.console"), QStringLiteral("com.apple.itunes"),
        QStringLiteral("com.apple.appstore"), QStringLiteral("com.apple.reminders"), QStringLiteral("com.apple.safari"),
        QStringLiteral("com.apple.exposelauncher"), QStringLiteral("com.apple.audio.audiomidisetup"),
        QStringLiteral("com.apple.bootcampassistant"), QStringLiteral("com.apple.keychainaccess"),
        QStringLiteral("com.apple.facetime"), QStringLiteral("com.apple.ichat"), QStringLiteral("com.apple.mobilesms"),
        QStringLiteral("com.apple.gamecenter"), QStringLiteral("com.apple.photobooth"),
        QStringLiteral("com.apple.systemprofiler"), QStringLiteral("com.apple.activitymonitor"),
        QStringLiteral("com.apple.dvdplayer"), QStringLiteral("com.apple.maps"), QStringLiteral("com.apple.stickies"),
        QStringLiteral("com.apple.migrateassistant"), QStringLiteral("com.apple.grapher"), QStringLiteral("com.apple.grab"),
        QStringLiteral("com.apple.preview"), QStringLiteral("com.apple.airport.airportutility"),
        QStringLiteral("com.apple.dashboardlauncher"), QStringLiteral("com.apple.dictionary"),
        QStringLiteral("com.apple.systempreferences"), QStringLiteral("com.apple.automator"),
        QStringLiteral("com.apple.fontbook"), QStringLiteral("com.apple.backup.launcher"),
        QStringLiteral("com.apple.diskutility"), QStringLiteral("com.apple.chess"),
        QStringLiteral("com.apple.colorsyncutility"), QStringLiteral("com.apple.textedit"),
        QStringLiteral("com.apple.launchpad.launcher"), QStringLiteral("com.apple.image_capture"),
        QStringLiteral("com.apple.calculator"), QStringLiteral("com.apple.ical"), QStringLiteral("com.apple.ibooksx"),
        QStringLiteral("com.apple.x11redirect"), QStringLiteral("com.apple.digitalcolormeter"),
        QStringLiteral("com.apple.scripteditor2"), QStringLiteral("com.apple.dvdplayer"), QStringLiteral("com.apple.findmy"),
        QStringLiteral("com.apple.home"), QStringLiteral("com.apple.music"), QStringLiteral("com.apple.news"),
        QStringLiteral("com.apple.podcasts"), QStringLiteral("com.apple.siri.launcher"), QStringLiteral("com.apple.stocks"),
        QStringLiteral("com.apple.tv"), QStringLiteral("com.apple.voicememos"),
        QStringLiteral("com.apple.screenshot.launcher")}
{
}

// --- HelperApplicationsInfo ---

void HelperApplicationsInfo::setResult(TotalApplicationsInfo total, UnusedAppsInfo unused)
{
    // Both results are in place before the scan state opened by beginScan() ends. Listeners are
    // not told here; the scanner does that afterwards.
    m_totalInfo = total;
    m_unusedInfo = std::move(unused);
    endScanState();
}

// --- HelperApplicationsScanner ---

std::shared_ptr<HelperApplicationsScanner> HelperApplicationsScanner::make(Environment environment)
{
    bool usesHelperKnowledgeBase = false;
    auto env = completed(std::move(environment), &usesHelperKnowledgeBase);
    // scan() calls shared_from_this(), so the object has to be owned by a shared_ptr from the
    // start.
    auto scanner = std::make_shared<HelperApplicationsScanner>(Private{}, std::move(env));
    scanner->m_usesHelperKnowledgeBase = usesHelperKnowledgeBase;
    return scanner;
}

HelperApplicationsScanner::HelperApplicationsScanner(Private, Environment environment)
    : m_env(std::move(environment))
    , m_queue(queueLabel)
    , m_applicationsInfo(std::make_shared<HelperApplicationsInfo>())
{
}

void HelperApplicationsScanner::scan(bool silent, Completion completion)
{
    // When the scan state cannot be claimed, the completion runs at once on the caller's thread,
    // without fresh results, and the completion stored by an earlier scan stays untouched.
    if (!m_applicationsInfo->beginScan(silent)) {
        if (completion)
            completion();
        return;
    }
    // The knowledge base is loaded (once) on the search's queue, ahead of its results, so that
    // the classification on the main thread does not parse the rule file.
    if (m_usesHelperKnowledgeBase)
        m_queue.async([] { (void)HelperKnowledgeBase::shared(); });
    const auto searcher = HelperSpotlightAppsSearcher::make(m_env.searcher);
    {
        // Stored before the search starts, since the callback reads the completion and resets the
        // searcher. The lock is released before the search is launched, because the callback takes
        // it too.
        std::lock_guard guard(m_lock);
        m_scanComplition = std::move(completion);
        m_spotlightAppsScanner = searcher;
    }
    searcher->findAppsWithDelegate(std::static_pointer_cast<HelperSpotlightAppsSearcherDelegate>(shared_from_this()),
                                   m_queue);
}

// Asks the exclude list first, which also sees the path, and consults the knowledge base just for
// identifiers beginning with com.apple. An item with a missing or empty identifier does not count
// as a system application.
bool HelperApplicationsScanner::isSystemApplication(const SpotlightAppItem &item) const
{
    if (!item.bundleID() || item.bundleID()->isEmpty())
        return false;
    const QString &identifier = *item.bundleID();
    if (m_env.excludeList->isSystemBundleWithID(identifier, item.path()))
        return true;
    if (identifier.startsWith(QLatin1String("com.apple")))
        return m_env.isSystemIdentifier(identifier);
    return false;
}

void HelperApplicationsScanner::onSpotlightAppsSearcherDoneWithItems(const std::vector<SpotlightAppItemPtr> &items)
{
    // Threshold, mode and time are read once, so all items of a scan are judged by the same
    // values.
    const double threshold = double(m_env.unusedMinDateInterval());
    const bool unsafeUninstallMode = m_env.unsafeUninstallMode();
    const QDateTime now = m_env.clock->now();
    const HelperSystemBundlesList &systemBundles = HelperSystemBundlesList::shared();

    TotalApplicationsInfo total;
    UnusedAppsInfo unused;
    for (const SpotlightAppItemPtr &item : items) {
        if (!item || !item->bundleID())
            continue;
        // The totals and the unused list are filtered separately. This fixed list affects the
        // totals alone, so in unsafe uninstall mode an old application can be listed as unused
        // without being part of the totals.
        if (!systemBundles.contains(item->bundleID()->toLower())) {
            total.size += item->size();
            total.count += 1;
        }
        // An item without a date has already been counted in the totals, but its age is unknown,
        // so it is not listed as unused.
        if (!item->modificationDate())
            continue;
        // The threshold is in seconds. A difference of 86,400,000 ms gives an age of 86,400, which
        // a threshold of 86,400 accepts, as equal counts as unused. A date in the future gives a
        // negative age.
        const double age = double(item->modificationDate()->msecsTo(now)) / 1000.0;
        if (age < threshold)
            continue;
        if (!unsafeUninstallMode && isSystemApplication(*item))
            continue;
        unused.totalSize += item->size();
        unused.count += 1;
        unused.items.push_back(std::make_shared<HelperAppItem>(item->size(), item->path(), item->bundleID()));
    }

    // The names are taken once; the sort keeps the found order of equal names.
    std::vector<std::pair<QString, HelperAppItemPtr>> named;
    named.reserve(unused.items.size());
    // The move takes effect inside emplace_back, after the path has been read. It leaves null
    // pointers behind in unused.items, which is why that vector is cleared before being refilled.
    for (HelperAppItemPtr &item : unused.items)
        named.emplace_back(tq_displayNameAtPath(item->path()).toLower(), std::move(item));
    // Compares names alone; comparing whole pairs would order equal names by pointer. "Notes" and
    // "notes" are equal here, since both were lowered.
    std::stable_sort(named.begin(), named.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    unused.items.clear();
    for (auto &entry : named)
        unused.items.push_back(std::move(entry.second));

    // The result must be stored before listeners and completion run, so that they can read it.
    m_applicationsInfo->setResult(total, std::move(unused));
    m_applicationsInfo->notifyListeners();
    Completion completion;
    {
        // The completion is copied under the lock but called outside it, so it may start another
        // scan(), which takes the same lock.
        std::lock_guard guard(m_lock);
        completion = m_scanComplition;
        m_spotlightAppsScanner.reset();
    }
    if (completion)
        completion();
}

} // namespace purgo::helper
