/*
 * Keeps the promotion addresses in one process-wide cache behind a mutex, next to the checks for
 * the other cleaner and for upload consent. LoadTidewellData works the addresses out and stores
 * them; until its first run the getters give nothing. The extra-tools address also depends on the
 * cleaner's check, and its getter waits when that check is still running. Functions plugged in
 * from outside sit in the same cache and are copied out before being called, so they run without
 * the lock. Settings from the main bundle are read at each request instead.
 */
#include "engine/promotion/PromoSettings.h"

#include "foundation/links/PGLink.h"
#include "engine/kb/domains/BundleSubIDManager.h"
#include "engine/files/PathsGenerator.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "engine/promotion/PromoLink.h"
#include "engine/promotion/PromoModeManager.h"
#include "foundation/promotion-core/AnalyticsDefaults.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMutex>

#include <future>

namespace purgo {

namespace {

struct Cache
{
    QMutex mutex;
    std::optional<QUrl> termsUrl;
    std::optional<QUrl> extraToolsUrl;
    /// While the cleaner's check runs: its answer picks one of the two extra-tools addresses,
    /// both worked out when the data was loaded.
    std::shared_future<bool> extraToolsChoice;
    std::optional<QUrl> extraToolsPlainUrl;
    std::optional<QUrl> extraToolsVornixUrl;
    // Raised by each load, so that a caller that waited unlocked can tell whether the addresses it
    // was choosing between have been replaced.
    quint64 generation = 0; // of the loaded data
    /// The check `isVornixInstalledInBackground` runs, until it ends.
    std::shared_future<bool> checkRunning;
    std::optional<QUrl> serverDirectory;
    std::optional<QUrl> kovalaUrl;
    std::optional<QUrl> appsDataUrl;
    std::optional<QUrl> kernelCheckUrl;
    std::optional<QUrl> remoteSettingsUrl;
    std::function<bool()> vornixCheck;
    std::function<std::optional<QUrl>(const QString &)> applicationLookup;
    std::function<bool()> policyAccepted;
};

Cache &cache()
{
    static Cache instance;
    return instance;
}

// The test-mode rewrite is chosen per address: with testModeForm false the address is the same in
// either mode. A link without an address gives nothing.
std::optional<QUrl> promoUrl(PromoLinkType type, bool withSubId, bool testModeForm)
{
    const PromoLink link(type, withSubId ? BundleSubIDManager::subId() : std::nullopt);
    const std::optional<QUrl> url = link.url();
    if (!url || !testModeForm)
        return url;
    return PromoModeManager::shared()->urlAccordingToTestMode(*url);
}

std::optional<QUrl> cached(std::optional<QUrl> Cache::*member)
{
    const QMutexLocker lock(&cache().mutex);
    return cache().*member;
}

// A missing bundle, file or key, or a file that cannot be read, gives an invalid QVariant, which
// the callers' test for a string rejects.
QVariant hostSetting(const QString &key)
{
    const platform::BundlePtr main = platform::Bundle::mainBundle();
    if (!main)
        return {};
    const QString path = main->pathForResource(PromoHosts::resourceName, QStringLiteral("plist"));
    if (path.isEmpty())
        return {};
    const platform::Result<QVariantMap> settings = platform::PropertyList::readDictionaryFile(path);
    return settings ? settings->value(key) : QVariant();
}

/// Where the cleaner's bundle stands under its own name: in /Applications when it is a folder
/// there, else its place in the user's Applications folder (which may not exist); none without
/// a user folder.
std::optional<QString> vornixBundleByName()
{
    const QString bundleName = PromoSettings::vornixApplicationName + QStringLiteral(".app");
    const QString inApplications = platform::SystemRoot::resolve(QStringLiteral("/Applications/") + bundleName);
    if (QFileInfo(inApplications).isDir())
        return inApplications;
    // This path is returned unchecked, so a result does not prove that the bundle exists;
    // isVornixInstalled tests that itself.
    const QString userFolder = PathsGenerator::GetInstance().buildUserApplicationsDirectory();
    if (userFolder.isEmpty())
        return std::nullopt;
    return userFolder + QLatin1Char('/') + bundleName;
}

} // namespace

void PromoSettings::LoadTidewellData()
{
    std::shared_future<bool> running;
    {
        const QMutexLocker lock(&cache().mutex);
        running = cache().checkRunning;
    }
    // A check still running began moments ago: its answer serves (a fresh one would wait for
    // the registry it is reading anyway).
    if (running.valid() && running.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        LoadTidewellData(std::move(running));
        return;
    }
    // With no check running, the answer is worked out on the caller's thread and wrapped in an
    // already fulfilled future, so the overload below stores the extra-tools address at once.
    std::promise<bool> answer;
    answer.set_value(isVornixInstalled());
    LoadTidewellData(answer.get_future().share());
}

void PromoSettings::LoadTidewellData(std::shared_future<bool> vornixInstalled)
{
    // The addresses are built before locking, so no outside code runs under the mutex. Both
    // extra-tools forms are built now, because the answer that picks one may come later.
    const std::optional<QUrl> terms = ObjcLinkManager::urlForLinkType(int(PGLink::consentModeHelp));
    const std::optional<QUrl> extraToolsPlain = promoUrl(PromoLinkType::extraTools, false, true);
    const std::optional<QUrl> extraToolsVornix = promoUrl(PromoLinkType::extraToolsWithVornix, false, true);
    const std::optional<QUrl> directory = promoUrl(PromoLinkType::serverDirectory, false, true);
    const std::optional<QUrl> kovala = promoUrl(PromoLinkType::kovalaTools, true, true);
    const std::optional<QUrl> appsData = promoUrl(PromoLinkType::appsData, true, false);
    const std::optional<QUrl> kernel = promoUrl(PromoLinkType::kernelCheck, true, false);
    const std::optional<QUrl> remote = promoUrl(PromoLinkType::remoteSettings, true, false);

    const QMutexLocker lock(&cache().mutex);
    Cache &c = cache();
    c.termsUrl = terms;
    ++c.generation;
    c.extraToolsPlainUrl = extraToolsPlain;
    c.extraToolsVornixUrl = extraToolsVornix;
    // The zero wait asks without blocking, so a slow check does not hold up the load. The future
    // passed in must be valid, as waiting on an empty one is undefined.
    if (vornixInstalled.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        c.extraToolsUrl = vornixInstalled.get() ? extraToolsVornix : extraToolsPlain;
        c.extraToolsChoice = {};
    } else {
        c.extraToolsUrl.reset();
        c.extraToolsChoice = std::move(vornixInstalled);
    }
    c.serverDirectory = directory;
    c.kovalaUrl = kovala;
    c.appsDataUrl = appsData;
    c.kernelCheckUrl = kernel;
    c.remoteSettingsUrl = remote;
}

std::optional<QUrl> PromoSettings::getExtraToolsXMLWebURL()
{
    std::shared_future<bool> choice;
    quint64 generation = 0;
    {
        const QMutexLocker lock(&cache().mutex);
        if (!cache().extraToolsChoice.valid())
            return cache().extraToolsUrl;
        choice = cache().extraToolsChoice;
        generation = cache().generation;
    }
    const bool vornix = choice.get(); // the check reads the cache too: waited for unlocked
    const QMutexLocker lock(&cache().mutex);
    Cache &c = cache();
    // If the wait began at generation 3 and a load has since made it 4, the answer belongs to the
    // old addresses and is dropped. If two callers waited at 3, the first stores the address and
    // empties the choice; the second finds it no longer valid and returns what was stored.
    if (c.generation == generation && c.extraToolsChoice.valid()) {
        c.extraToolsUrl = vornix ? c.extraToolsVornixUrl : c.extraToolsPlainUrl;
        c.extraToolsChoice = {};
    }
    return c.extraToolsUrl;
}
std::optional<QUrl> PromoSettings::getServerPromoDirectory() { return cached(&Cache::serverDirectory); }
std::optional<QUrl> PromoSettings::getKovalaXMLWebURL() { return cached(&Cache::kovalaUrl); }
std::optional<QUrl> PromoSettings::getkrnlCheckURL() { return cached(&Cache::kernelCheckUrl); }
std::optional<QUrl> PromoSettings::remoteSettingsURL() { return cached(&Cache::remoteSettingsUrl); }

std::optional<QUrl> PromoSettings::findUrlToVornixApp()
{
    std::function<std::optional<QUrl>(const QString &)> lookup;
    {
        const QMutexLocker lock(&cache().mutex);
        lookup = cache().applicationLookup;
    }
    if (lookup) {
        // Asked first because a search by identifier does not depend on the bundle's name or
        // folder; an empty answer falls through to the search by name.
        if (const std::optional<QUrl> url = lookup(vornixBundleIdentifier))
            return url;
    }
    const std::optional<QString> byName = vornixBundleByName();
    return byName ? std::optional<QUrl>(QUrl::fromLocalFile(*byName)) : std::nullopt;
}

bool PromoSettings::isVornixInstalled()
{
    std::function<bool()> check;
    {
        const QMutexLocker lock(&cache().mutex);
        check = cache().vornixCheck;
    }
    if (check)
        return check();
    // The bundle under its own name in either Applications folder settles it without asking the
    // registry, which reads every application's Info.plist: the registry's answer would be a
    // bundle that exists, and without one these are the places looked at next.
    if (const std::optional<QString> byName = vornixBundleByName(); byName && QFileInfo::exists(*byName))
        return true;
    const std::optional<QUrl> url = findUrlToVornixApp();
    // With no lookup set and no bundle in either folder, findUrlToVornixApp can still give the
    // path in the user's folder, so existence is tested here.
    return url && url->isLocalFile() && QFileInfo::exists(url->toLocalFile());
}

std::shared_future<bool> PromoSettings::isVornixInstalledInBackground()
{
    // On the pool, whose threads the program waits for before it ends, not on a thread of its
    // own that nobody would join.
    auto answer = std::make_shared<std::promise<bool>>();
    std::shared_future<bool> check = answer->get_future().share();
    // The shared pointer makes the lambda copyable, which a captured promise would not be, and
    // keeps the promise alive until its value is set. The task may finish before the future is
    // stored below; LoadTidewellData then finds it ready and runs a check of its own.
    platform::DispatchQueue::global().async([answer] { answer->set_value(isVornixInstalled()); });
    const QMutexLocker lock(&cache().mutex);
    cache().checkRunning = check;
    return check;
}

void PromoSettings::setApplicationLookup(std::function<std::optional<QUrl>(const QString &bundleIdentifier)> lookup)
{
    const QMutexLocker lock(&cache().mutex);
    cache().applicationLookup = std::move(lookup);
}

bool PromoSettings::hasApplicationLookup()
{
    const QMutexLocker lock(&cache().mutex);
    return bool(cache().applicationLookup);
}

void PromoSettings::setVornixInstalledCheck(std::function<bool()> check)
{
    const QMutexLocker lock(&cache().mutex);
    cache().vornixCheck = std::move(check);
}

std::optional<QString> PromoHosts::supportAddress()
{
    const QVariant value = hostSetting(QStringLiteral("SupportAddress"));
    // The type is tested before the conversion, because toString would turn a number such as 42
    // into "42" and let it through as an address.
    if (value.typeId() != QMetaType::QString || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

std::optional<QUrl> PromoHosts::crashReportURL()
{
    const QVariant value = hostSetting(QStringLiteral("CrashReportURL"));
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    // StrictMode refuses malformed text instead of repairing it. The host test is needed as well:
    // "upload/crash" parses as a valid relative URL but names no server.
    const QUrl url(value.toString(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

std::optional<QString> PromoHosts::accountHandle()
{
    const QVariant value = hostSetting(QStringLiteral("AccountHandle"));
    if (value.typeId() != QMetaType::QString || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

bool UploadConsent::isGranted(const platform::UserDefaultsPtr &defaults)
{
    // The order matters: until the policy is accepted, the && stops before AnalyticsDefaults is
    // built, so the stored consent is not consulted.
    return isUserAcceptedPrivacyPolicy() && AnalyticsDefaults(defaults).sendAnonymousData();
}

void UploadConsent::setPrivacyPolicyAcceptedSource(std::function<bool()> source)
{
    const QMutexLocker lock(&cache().mutex);
    cache().policyAccepted = std::move(source);
}

bool UploadConsent::hasPrivacyPolicyAcceptedSource()
{
    const QMutexLocker lock(&cache().mutex);
    return bool(cache().policyAccepted);
}

bool UploadConsent::isUserAcceptedPrivacyPolicy()
{
    std::function<bool()> source;
    {
        const QMutexLocker lock(&cache().mutex);
        source = cache().policyAccepted;
    }
    // Asked anew at each call, so a withdrawn acceptance counts from the next call on. Running
    // unlocked, the source may itself call functions that lock the cache.
    return source && source();
}

} // namespace purgo
