/*
 * Coordinates the promotion features: it creates the news manager, the tools dialog and the HTML
 * downloaders, decides when the tools window appears by itself, and composes support messages and
 * opens links. GetInstance() builds one shared object from the process-wide environment, while the
 * window makers are read later by initDownloaders(), so both have to be set beforehand.
 * Notifications drive the rest: changed news leads to a delayed showing, and an application
 * activation or an install check calls back into the manager. Locks cover just the copying or
 * storing of members; callbacks, windows and notifications run outside them.
 */
#include "engine/promotion/PromoManager.h"

#include "foundation/links/PGLink.h"
#include "engine/texts/ConstStrings.h"
#include "engine/texts/ShellEmailLocalizable.h"
#include "engine/kb/domains/BundleSubIDManager.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/HttpClient.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "platform/desktop/ApplicationActivation.h"
#include "platform/desktop/Workspace.h"
#include "foundation/preferences/AppRemoteSettings.h"
#include "foundation/preferences/ApplicationSettings.h"
#include "engine/promotion/PromoDefaults.h"
#include "engine/promotion/PromoLink.h"
#include "engine/promotion/PromoModeManager.h"
#include "engine/promotion/PromoSettings.h"
#include "foundation/utilities/AppNotification.h"
#include "foundation/utilities/FileManagerUtils.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSysInfo>
#include <QtCore/QUrlQuery>

#include <mutex>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcPromoManager, "purgo.promotion.manager")

struct Shared
{
    QMutex mutex;
    PromoManager::Windows windows;
    PromoManager::Environment environment;
    std::shared_ptr<PromoManager> instance;
};

Shared &shared()
{
    // Never released: the manager holds windows, which must not outlive the application object.
    static Shared *const state = new Shared;
    return *state;
}

// Treats a missing bundle, a value that is not text and an empty text alike as absent, so callers
// need to test just one case.
std::optional<QString> infoString(const QString &key)
{
    const platform::BundlePtr main = platform::Bundle::mainBundle();
    if (!main)
        return std::nullopt;
    const QVariant value = main->objectForInfoDictionaryKey(key);
    if (value.typeId() != QMetaType::QString || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

// Returns a copy, so the makers are called without the shared mutex held and may use the static
// setters themselves.
PromoManager::Windows windows()
{
    const QMutexLocker lock(&shared().mutex);
    return shared().windows;
}

/// "&" as the full-width ampersand, which mail programs leave alone in addresses.
QString withFullWidthAmpersands(QString text)
{
    return text.replace(QLatin1Char('&'), QChar(0xFF06));
}

} // namespace

// The Private argument keeps construction to the make() functions, although std::make_shared needs
// a constructor it can reach. They call init() afterwards, because weak_from_this() yields an
// empty pointer until a shared_ptr owns the object.
PromoManager::PromoManager(Private, Environment environment) : m_environment(std::move(environment)) {}

PromoManager::~PromoManager() = default;

std::shared_ptr<PromoManager> PromoManager::make()
{
    return make(Environment{});
}

std::shared_ptr<PromoManager> PromoManager::make(Environment environment)
{
    auto manager = std::make_shared<PromoManager>(Private{}, std::move(environment));
    manager->init();
    return manager;
}

std::shared_ptr<PromoManager> PromoManager::make(Environment environment, std::shared_future<bool> vornixInstalled)
{
    auto manager = std::make_shared<PromoManager>(Private{}, std::move(environment));
    // Must be set before init(), which looks for the application itself, on the calling thread,
    // when no pending answer is there.
    manager->m_vornixPending = std::move(vornixInstalled);
    manager->init();
    return manager;
}

// The first call builds the instance, and concurrent callers wait in call_once until it is stored.
// Nothing in the construction may call GetInstance() on the same thread, as re-entering the same
// once_flag deadlocks.
std::shared_ptr<PromoManager> PromoManager::GetInstance()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Looking for the cleaner may read every application's Info.plist: it runs beside the
        // start, and what depends on it waits for it when first asked.
        const std::shared_future<bool> vornixInstalled = PromoSettings::isVornixInstalledInBackground();
        PromoSettings::LoadTidewellData(vornixInstalled);
        Environment environment;
        {
            const QMutexLocker lock(&shared().mutex);
            environment = shared().environment;
        }
        auto manager = make(std::move(environment), vornixInstalled);
        const QMutexLocker lock(&shared().mutex);
        shared().instance = std::move(manager);
    });
    const QMutexLocker lock(&shared().mutex);
    return shared().instance;
}

void PromoManager::setWindows(Windows windows)
{
    const QMutexLocker lock(&shared().mutex);
    shared().windows = std::move(windows);
}

// Judged by the news maker alone; a missing dialog maker does not show here, and initDownloaders()
// then goes on without a dialog.
bool PromoManager::hasWindows()
{
    const QMutexLocker lock(&shared().mutex);
    return bool(shared().windows.makeNewsManager);
}

// Stores the environment for an instance yet to be built and hands it to one that already exists.
// The shared mutex is released before the instance's own is taken, so the two are not held
// together and no lock order arises between them.
void PromoManager::setSharedEnvironment(Environment environment)
{
    std::shared_ptr<PromoManager> instance;
    {
        const QMutexLocker lock(&shared().mutex);
        shared().environment = environment;
        instance = shared().instance;
    }
    if (instance) {
        const QMutexLocker lock(&instance->m_mutex);
        instance->m_environment = std::move(environment);
    }
}

// Judged by buildReport alone, so an environment without a report builder counts as not set.
bool PromoManager::hasSharedEnvironment()
{
    const QMutexLocker lock(&shared().mutex);
    return bool(shared().environment.buildReport);
}

PromoManager::Environment PromoManager::sharedEnvironment()
{
    const QMutexLocker lock(&shared().mutex);
    return shared().environment;
}

// Gives a copy, so callers can run its functions unlocked, and a replacement through
// setSharedEnvironment does not disturb a call already under way.
PromoManager::Environment PromoManager::environment() const
{
    const QMutexLocker lock(&m_mutex);
    return m_environment;
}

void PromoManager::init()
{
    // With an answer pending, m_isVornixInstalled is not meaningful yet; vornixInstalledState()
    // fills it in on first use.
    if (!m_vornixPending.valid())
        m_isVornixInstalled = PromoSettings::isVornixInstalled();
    auto &center = platform::NotificationCenter::defaultCenter();
    // The observers hold weak pointers: a strong one would be kept by the callbacks stored in
    // m_observers, a cycle that would keep the manager alive for good.
    const std::weak_ptr<PromoManager> weak = weak_from_this();
    m_observers.push_back(center.addObserver(newsHtmlChangedNotification, {}, [weak](const platform::Notification &) {
        if (const auto self = weak.lock())
            self->onNewsUpdated();
    }));
    m_observers.push_back(center.addObserver(
        platform::ApplicationActivation::didBecomeActiveNotification, {}, [weak](const platform::Notification &) {
            if (const auto self = weak.lock())
                self->applicationDidBecomeActive();
        }));
    m_observers.push_back(center.addObserver(checkInVornixInstalledNotificationName(), {},
                                             [weak](const platform::Notification &) {
                                                 if (const auto self = weak.lock())
                                                     self->checkIsMacInstalledState();
                                             }));
    AppRemoteSettings::Options options;
    // Read once, here: an environment set later changes the checks made in loadKernelData(), but
    // not the options handed over in this call.
    options.allowLoopbackHttp = m_environment.allowLoopbackHttp;
    m_remoteSettings = AppRemoteSettings::make(PromoSettings::remoteSettingsURL().value_or(QUrl()), options);
    platform::DispatchQueue::main().asyncAfter(100, [] { AppNotification::CreateIsKovalaCanBeShown_AutomaticallyNotification(); });
}

// ---- name and version texts

std::optional<QString> PromoManager::getAppName()
{
    return infoString(QStringLiteral("CFBundleName"));
}

std::optional<QString> PromoManager::getAppVersion()
{
    return infoString(QStringLiteral("CFBundleShortVersionString"));
}

std::optional<QString> PromoManager::getAppBuildVersionDisplayable(bool displayable)
{
    return infoString(displayable ? QStringLiteral("TQ_USER_DISPLAYABLE_BUILD_NUMBER") : QStringLiteral("CFBundleVersion"));
}

// Build "1234" with sub-id "abc" gives "1234.abc"; without a sub-id, or with an empty one, the
// build stands alone.
std::optional<QString> PromoManager::getAppBuildVersionWithSubId()
{
    const std::optional<QString> build = getAppBuildVersionDisplayable(true);
    const std::optional<QString> subId = BundleSubIDManager::subId();
    if (build && subId && !subId->isEmpty())
        return QStringLiteral("%1.%2").arg(*build, *subId);
    return build;
}

// Release "5.1", build "1234" and sub-id "abc" with marks give "v5.1 (1234.abc)". When the release
// or the build is missing the release is returned as it is, without the "v" even if marks were
// asked for.
std::optional<QString> PromoManager::getAppReleaseVersionWithBuildNumberWithMarks(bool marks)
{
    const std::optional<QString> release = getAppReleaseVersion();
    const std::optional<QString> build = getAppBuildVersionWithSubId();
    if (!release || !build)
        return release;
    return QStringLiteral("%1%2 (%3)").arg(marks ? QStringLiteral("v") : QString(), *release, *build);
}

std::optional<QString> PromoManager::getAppReleaseVersionWithBuildNumber()
{
    const std::optional<QString> version = getAppReleaseVersionWithBuildNumberWithMarks(false);
    if (!version)
        return std::nullopt;
    // Continues the unmarked form, for example "5.1 (1234.abc) Full".
    return *version + QStringLiteral(" Full");
}

bool PromoManager::isZeltra()
{
    return SuiteManager::isZeltra();
}

std::optional<QString> PromoManager::promoCacheFolderPath()
{
    // The test mode takes part in choosing the folder and is read on each call, so a downloader
    // keeps the folder that applied when its data was built.
    return PromoModeManager::promoCacheFolderPathWithTestMode(PromoModeManager::shared()->isTestMode());
}

// Keeps the leading parts: "5.10.2" with 2 gives "5.10". A count above the number of parts gives
// the whole version, and a count below 1 or an unknown version gives an empty text.
QString PromoManager::buildAppVersionWithNumbersCount(int count) const
{
    if (count < 1)
        return {};
    const QStringList parts = getAppVersion().value_or(QString()).split(QLatin1Char('.'));
    return parts.mid(0, count).join(QLatin1Char('.'));
}

// ---- downloaders and windows

HTMLDownloaderInitData PromoManager::downloaderData() const
{
    HTMLDownloaderInitData data;
    data.version().setEmbeddedIntValue(0);
    data.majorVersion().setEmbeddedIntValue(0);
    data.useStandardXmlTags();
    data.setCache_folder_path(promoCacheFolderPath().value_or(QString()));
    return data;
}

std::shared_ptr<HTMLDownloader> PromoManager::createKovalaDownloader() const
{
    HTMLDownloaderInitData data = downloaderData();
    data.setEndOfInitNotificationName(kovalaDownloaderInitEndNotificationName);
    data.setHtmlChangedNotificationName(KovalaDialog::HtmlChangedNotificationName);
    // The key prefix keeps this downloader's stored state apart from that of the extra tools in
    // the same suite.
    PromoDefaults::initKovalaDownloaderData(data);
    data.width().setEmbeddedIntValue(444);
    data.height().setEmbeddedIntValue(602);
    data.setEmbedded_file_name(QStringLiteral("kovala.html"));
    // 604800 seconds are 7 days; the extra tools use 86400, one day.
    data.setSeconds_between_update(604800);
    // Without a configured address the downloader gets an empty URL, not a missing one.
    data.setXml_url(PromoSettings::getKovalaXMLWebURL().value_or(QUrl()));
    data.setXml_root_tag(QStringLiteral("kovala"));
    data.setFile_name_to_load(QStringLiteral("kovala.html"));
    data.setHtml_folder_prefix(QStringLiteral("Kovala_v"));
    return HTMLDownloader::initUsingData(std::move(data));
}

std::shared_ptr<HTMLDownloader> PromoManager::createExtraToolsDownloader() const
{
    // May block until the background search has finished. The answer is taken once, so the key
    // prefix and the embedded page are chosen from the same state.
    const bool vornix = vornixInstalledState();
    HTMLDownloaderInitData data = downloaderData();
    data.setEndOfInitNotificationName(vornixAdvertisementHtmlChangedNotificationName);
    data.setHtmlChangedNotificationName(vornixAdvertisementHtmlChangedNotificationName);
    PromoDefaults::initExtraToolsDownloaderData(data, vornix);
    data.width().setEmbeddedIntValue(1032);
    data.height().setEmbeddedIntValue(712);
    // The embedded page depends on the installed state, but the downloaded file has one name for
    // both. The separate key prefixes from initExtraToolsDownloaderData are what keep the two
    // cases apart in the suite.
    data.setEmbedded_file_name(vornix ? QStringLiteral("extraToolsVX.html") : QStringLiteral("extraTools.html"));
    data.setSeconds_between_update(86400);
    data.setXml_url(PromoSettings::getExtraToolsXMLWebURL().value_or(QUrl()));
    data.setXml_root_tag(QStringLiteral("extra_tools"));
    data.setFile_name_to_load(QStringLiteral("extraTools.html"));
    data.setHtml_folder_prefix(QStringLiteral("ExtraTools_v"));
    return HTMLDownloader::initUsingData(std::move(data));
}

// Builds the parts in order: the ping, the news manager, the tools downloader with its dialog, and
// the extra tools last. The last step may wait for the installed state, so by then the others are
// already in place. A missing maker leaves its member null, which the methods below accept.
void PromoManager::initDownloaders()
{
    loadKernelData();

    const Windows makers = windows();
    NewsManagerSettings news;
    news.groupBundleId = groupBundleId;
    news.xmlUrl = PromoLink::getNewsLinkAccordingToTestModeState();
    news.isTestMode = PromoModeManager::shared()->isTestMode();
    news.newsType = isZeltra() ? 3 : 1;
    news.subID = BundleSubIDManager::subIdForNewsUsage().value_or(QString());
    news.blockSuperNews = false;
    news.keysPrefix = PromoDefaults::initNewsDownloaderData(BundleSubIDManager::subIdForNewsUsage());
    news.handlerIdentifier = QStringLiteral("news");
    std::shared_ptr<AbstractNewsManager> newsManager = makers.makeNewsManager ? makers.makeNewsManager(news) : nullptr;
    // The delegate is passed as a weak pointer, so the manager owns the news manager without being
    // kept alive by it.
    if (newsManager)
        newsManager->setDelegate(weak_from_this());

    std::shared_ptr<HTMLDownloader> kovala = createKovalaDownloader();
    std::shared_ptr<KovalaDialog> dialog = makers.kovalaDialog ? makers.kovalaDialog() : nullptr;
    {
        // The members are stored before the dialog gets its delegate and loads its window, so a
        // call from there back into this object finds the downloader and the dialog.
        const QMutexLocker lock(&m_mutex);
        m_newsManager = newsManager;
        m_pKovalaDownloader = kovala;
        m_kovalaDialog = dialog;
    }
    if (dialog) {
        dialog->setDelegate(weak_from_this());
        dialog->setHandlerIdentifier(QStringLiteral("tools"));
        // Set before loadWindow(), since it concerns what happens during that load.
        dialog->setIgnoreUpdateOnWindowLoad(true);
        dialog->loadWindow();
    }
    setExtraToolsDownloader(createExtraToolsDownloader());
}

// Sends one request in the background, at most once per suite. Without consent it returns before
// touching the suite, so a later call, after consent, can still send it.
void PromoManager::loadKernelData()
{
    // Nothing is asked, sent or stored before the user agreed (the policy and the statistics).
    if (!UploadConsent::isGranted())
        return;
    PromoDefaults defaults;
    if (defaults.isKernelDataLoaded())
        return;
    // Stored before the request goes out, so a failed request is not repeated at the next start.
    defaults.setKernelDataLoaded();
    const std::optional<QUrl> url = PromoSettings::getkrnlCheckURL();
    // Refuses an address that is neither secure nor, where the environment allows it, a loopback
    // address for tests.
    if (!url || !platform::HttpClient::isSecureOrTestLoopback(*url, environment().allowLoopbackHttp))
        return;
    auto group = std::make_shared<platform::DispatchGroup>();
    {
        // The group is published before the work is queued, so waitForKernelPing() can find it as
        // soon as this method has returned.
        const QMutexLocker lock(&m_mutex);
        m_ping = group;
    }
    // The task captures its own copy of the URL and not the manager, so it may finish after the
    // manager is gone. The reply is discarded; the size limit still bounds what is read.
    group->async(platform::DispatchQueue::global(platform::QualityOfService::Background), [url = *url] {
        platform::HttpRequest request{url};
        request.timeout = std::chrono::seconds(30);
        request.maxBodyBytes = 1024 * 1024;
        platform::BlockingScope waiting;
        static_cast<void>(platform::HttpClient::send(request));
    });
}

// True also when no ping was started, so a caller need not know whether there was one. The group
// is copied first, as waiting with m_mutex held would block the other accessors.
bool PromoManager::waitForKernelPing(qint64 timeoutMs) const
{
    std::shared_ptr<platform::DispatchGroup> group;
    {
        const QMutexLocker lock(&m_mutex);
        group = m_ping;
    }
    return !group || group->wait(timeoutMs);
}

void PromoManager::checkIsMacInstalledState()
{
    // Without this step a pending answer would still be outstanding: the comparison would run
    // against a value never filled in, and the old answer could later overwrite the new one.
    static_cast<void>(vornixInstalledState()); // the first answer, stored before it is compared
    const bool installed = PromoSettings::isVornixInstalled();
    bool changed = false;
    {
        const QMutexLocker lock(&m_mutex);
        changed = installed != m_isVornixInstalled;
        m_isVornixInstalled = installed;
    }
    // The work below runs on a change in either direction, installed or removed; an unchanged
    // state leaves the current downloader in place.
    if (!changed)
        return;
    // Reloaded before the new downloader is built, the same order as in GetInstance(), where this
    // data is loaded before the manager exists.
    PromoSettings::LoadTidewellData();
    setExtraToolsDownloader(createExtraToolsDownloader());
    platform::NotificationCenter::defaultCenter().post(vornixAdvertisementHtmlChangedNotificationName);
}

// The manager and its news manager are looked up when the delay ends, not when it starts, so a
// manager gone by then is skipped and a replaced news manager is used in its current form.
void PromoManager::onNewsUpdated()
{
    const std::weak_ptr<PromoManager> weak = weak_from_this();
    platform::DispatchQueue::main().asyncAfter(6000, [weak] {
        if (const auto self = weak.lock()) {
            if (const auto news = self->newsManager())
                news->showAutomatically();
        }
    });
}

std::shared_ptr<HTMLDownloader> PromoManager::getKovalaDownloader() const
{
    const QMutexLocker lock(&m_mutex);
    return m_pKovalaDownloader;
}

std::shared_ptr<HTMLDownloader> PromoManager::getExtraToolsDownloader() const
{
    const QMutexLocker lock(&m_mutex);
    return m_extraToolsDownloader;
}

void PromoManager::setExtraToolsDownloader(std::shared_ptr<HTMLDownloader> downloader)
{
    {
        const QMutexLocker lock(&m_mutex);
        m_extraToolsDownloader = std::move(downloader);
    }
    // Posted after the lock is released, so an observer that answers by calling
    // getExtraToolsDownloader() does not meet a mutex held by its own thread.
    platform::NotificationCenter::defaultCenter().post(vornixAdvertisementHtmlChangedNotificationName);
}

std::shared_ptr<AbstractNewsManager> PromoManager::newsManager() const
{
    const QMutexLocker lock(&m_mutex);
    return m_newsManager;
}

std::shared_ptr<KovalaDialog> PromoManager::kovalaDialog() const
{
    const QMutexLocker lock(&m_mutex);
    return m_kovalaDialog;
}

// Gives the installed state, waiting for the background search if its answer is still pending. It
// is const, yet it moves the answer into m_isVornixInstalled and drops the future, so later calls
// return at once.
bool PromoManager::vornixInstalledState() const
{
    std::shared_future<bool> pending;
    {
        const QMutexLocker lock(&m_mutex);
        if (!m_vornixPending.valid())
            return m_isVornixInstalled;
        pending = m_vornixPending;
    }
    // Waits on a copy of the future with no lock held, so the other accessors keep working during
    // a long search.
    const bool installed = pending.get();
    const QMutexLocker lock(&m_mutex);
    // Several threads may have waited together; the first to arrive stores the answer and clears
    // the future. The rest must not store it again, because checkIsMacInstalledState() may have
    // put a newer value there meanwhile.
    if (m_vornixPending.valid()) {
        m_isVornixInstalled = installed;
        m_vornixPending = {};
    }
    return m_isVornixInstalled;
}

bool PromoManager::isHasFreshNews() const
{
    const auto news = newsManager();
    return news && news->hasFreshNews();
}

// Both the user's switch in the standard suite and the news manager's own autoshow type have to
// agree; without a news manager the answer is false.
bool PromoManager::isAutoShowOptionAllowToShow() const
{
    const auto news = newsManager();
    return PromoDefaults().isNeedShowNewsAutomatically() && news && news->autoshowType() == 1;
}

void PromoManager::showNewsAutomatically()
{
    if (const auto news = newsManager())
        news->showAutomatically();
}

// Checks in a fixed order: window and downloader, then a local page that exists, then the due
// check. The due check comes last because a yes marks the window as due for the whole run, which
// should not happen when there is no page to show.
void PromoManager::showToolsWindowAutomaticallyIfNeeded()
{
    const auto downloader = getKovalaDownloader();
    const auto dialog = kovalaDialog();
    if (!downloader || !dialog)
        return;
    const std::optional<HTMLContentData> content = downloader->buildContentData();
    // Without a page (offline, before the first download) there is nothing to offer: the window
    // waits for one, and its turn is not used up.
    if (!content || !content->htmlURL || !content->htmlURL->isLocalFile() || !QFileInfo(content->htmlURL->toLocalFile()).isFile())
        return;
    const qint64 version = content->version;
    PromoDefaults defaults;
    if (!defaults.isNeedShowKovalaDialogAutomaticallyWithVersion(version))
        return;
    // Recorded before the window is asked to appear, so a second call meanwhile finds the next
    // date two weeks off and the version already shown.
    defaults.notifyKovalaDialogDataThatShowedAutomaticallyVersion(version);
    dialog->pleaseShowWindowAutomatically();
}

// ---- the support e-mail

QString PromoManager::operatingSystemVersionString()
{
    // Resolved through SystemRoot, so the version read is that of the system root in use.
    const QString path = platform::SystemRoot::resolve(QStringLiteral("/System/Library/CoreServices/SystemVersion.plist"));
    const platform::Result<QVariantMap> version = platform::PropertyList::readDictionaryFile(path);
    const QString product = version ? version->value(QStringLiteral("ProductVersion")).toString() : QString();
    const QString build = version ? version->value(QStringLiteral("ProductBuildVersion")).toString() : QString();
    // An unreadable file and a missing product version end up the same, as empty text. A missing
    // build merely shortens the result: "Version 14.5" instead of "Version 14.5 (Build 23F79)".
    if (product.isEmpty())
        return QStringLiteral("Version unknown");
    if (build.isEmpty())
        return QStringLiteral("Version %1").arg(product);
    return QStringLiteral("Version %1 (Build %2)").arg(product, build);
}

namespace {

struct ArchitectureSource
{
    QMutex mutex;
    std::function<QString()> source;
};

ArchitectureSource &architectureSource()
{
    static ArchitectureSource instance;
    return instance;
}

} // namespace

// Replaces the architecture text of support messages; an empty function restores the built-in
// answer.
void PromoManager::setArchitectureDescriptionSource(std::function<QString()> source)
{
    const QMutexLocker lock(&architectureSource().mutex);
    architectureSource().source = std::move(source);
}

bool PromoManager::hasArchitectureDescriptionSource()
{
    const QMutexLocker lock(&architectureSource().mutex);
    return bool(architectureSource().source);
}

QString PromoManager::architectureDescription()
{
    std::function<QString()> source;
    {
        const QMutexLocker lock(&architectureSource().mutex);
        source = architectureSource().source;
    }
    // The source runs outside its lock. The fallback names the architecture Qt was built for,
    // which can differ from the machine's own when the program runs under translation.
    return source ? source() : QSysInfo::buildCpuArchitecture();
}

// Builds subject and text without sending anything. Missing parts become empty text, so a message
// can still be composed. For name "App" and type "Question" the subject is "App Question"; without
// a type it is "App". The text is the body, an empty line and the signature.
std::pair<QString, QString> PromoManager::supportEmailTexts(const std::optional<QString> &type,
                                                           const std::optional<QString> &body)
{
    const QString name = getAppName().value_or(QString());
    const QString version = getAppReleaseVersionWithBuildNumberWithMarks(true).value_or(QString());
    const QString system = operatingSystemVersionString();
    const platform::BundlePtr main = platform::Bundle::mainBundle();
    const QString bundle = main ? main->bundleIdentifier() : QString();
    const QString architecture = architectureDescription();

    QString subject = name;
    if (type && !type->isEmpty())
        subject += QLatin1Char(' ') + *type;
    // The multi-argument arg() fills all places in one pass, so a "%1" inside one of the values is
    // not replaced again.
    const QString info = QStringLiteral("%1 %2\n%3\nOS X %4 (%5)\n").arg(name, version, bundle, system, architecture);
    const QString signature = ShellEmailLocalizable::signatureForComputer(info);
    const QString text = body.value_or(QString()) + QStringLiteral("\n\n") + signature;
    // Applied to the finished texts, so an ampersand in the caller's body or in the signature is
    // replaced too.
    return {withFullWidthAmpersands(subject), withFullWidthAmpersands(text)};
}

void PromoManager::createEmailOfType(const std::optional<QString> &type, const std::optional<QString> &body,
                                     bool attachReport, std::function<void(bool handed)> done)
{
    const auto [subject, text] = supportEmailTexts(type, body);
    const Environment env = environment();
    // One closure serves both paths and owns copies of all it needs, as it may run after this
    // method has returned. The names are captured with initialisers because structured bindings
    // cannot be captured directly before C++20.
    const auto compose = [env, subject = subject, text = text, done = std::move(done)](const QStringList &attachments) {
        const platform::MailDraft draft{PromoHosts::supportAddress().value_or(QString()), subject, text, attachments};
        // The environment's composer takes the place of the platform's when set. Either way a
        // failure is logged and reported to `done` as false.
        const platform::Result<void> handed = env.composeMail ? env.composeMail(draft) : platform::MailComposer::compose(draft);
        if (!handed)
            qCWarning(lcPromoManager) << "the support message could not be handed to the mail program:" << handed.error().message();
        if (done)
            done(bool(handed));
    };
    // Without a report the message is composed before this method returns, on the calling thread,
    // and `done` runs there too.
    if (!attachReport || !env.buildReport) {
        compose({});
        return;
    }
    const QString folder = FileManagerUtils::getTempFolderPath() + QLatin1Char('/') + ConstStrings::reportFolderName();
    env.buildReport(folder, [compose](std::optional<QString> archive) {
        // The builder may finish on another thread, so composing moves to the main queue. If it
        // delivers no archive, the message still goes out without an attachment.
        platform::DispatchQueue::main().async([compose, archive = std::move(archive)] {
            compose(archive ? QStringList{*archive} : QStringList());
        });
    });
}

// ---- links

void PromoManager::openLink(int linkType) const
{
    const std::optional<QUrl> url = ObjcLinkManager::urlForLinkType(linkType);
    if (!url)
        return;
    const Environment env = environment();
    if (env.openURL)
        env.openURL(*url);
    else
        static_cast<void>(platform::Workspace::openURL(*url));
}

void PromoManager::openAppleScriptGrantAccessToControlOtherAppManualURL()
{
    openLink(int(PGLink::automationPermissionHelp));
}

void PromoManager::openRestoreSudoPermissionsGuideURL()
{
    openLink(int(PGLink::sudoPermissionHowTo));
}

// Absent text gives no link, but empty text gives one with an empty "q". The new query replaces
// any the base link had. For example, "a&b=c" becomes "q=a%26b%3Dc".
std::optional<QUrl> PromoManager::webSearchURL(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString link = ObjcLinkManager::strForLinkType(int(PGLink::webSearch));
    QUrl url(link);
    if (link.isEmpty() || !url.isValid())
        return std::nullopt;
    // The value goes in encoded, so "&", "=", "+" and "%" of the text stay part of it.
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("q"), QString::fromLatin1(QUrl::toPercentEncoding(*text)));
    url.setQuery(query);
    return url;
}

void PromoManager::openGoogleWithSearchRequest(const std::optional<QString> &text)
{
    const std::optional<QUrl> url = webSearchURL(text);
    if (!url)
        return;
    const Environment env = environment();
    if (env.openURL)
        env.openURL(*url);
    else
        static_cast<void>(platform::Workspace::openURL(*url));
}

// Percent-encodes the reserved characters as well as spaces and non-ASCII text, so the result
// suits a single query value but not a whole address: "a b&c" becomes "a%20b%26c", and a "/"
// becomes "%2F".
QString PromoManager::encodedString(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArray(), "!*'();:@&=+$,/?%#[]"));
}

} // namespace purgo
