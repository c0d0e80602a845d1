#include "engine/promotion/ServerCommunicationImpl.h"

#include "foundation/links/PGLink.h"
#include "engine/apps-report/InstalledAppsCollector.h"
#include "foundation/preferences/AppRemoteSettings.h"
#include "engine/promotion/PostRequest.h"
#include "engine/promotion/PromoDefaults.h"
#include "engine/promotion/PromoManager.h"
#include "engine/promotion/PromoSettings.h"

#include <QtCore/QMutex>

namespace purgo {

namespace {

struct SharedInstance
{
    QMutex mutex;
    std::shared_ptr<ServerCommunicationImpl> instance;
};

SharedInstance &sharedInstance()
{
    static SharedInstance state;
    return state;
}

/// A remote switch allows only as a true boolean or a non-zero number.
bool isTrueNumber(const QVariant &value)
{
    return isPlistNumber(value) && value.toBool();
}

} // namespace

ServerCommunicationImpl::ServerCommunicationImpl(Private, Environment environment)
    : m_environment(std::move(environment))
    , m_removeDataCollector(std::make_shared<RemoveDataCollectorImp>())
    , m_crashReportsManager(m_environment.crashReportsManager ? m_environment.crashReportsManager
                                                              : std::make_shared<CrashReportsManagerCover>())
{
}

ServerCommunicationImpl::~ServerCommunicationImpl() = default;

std::shared_ptr<ServerCommunicationImpl> ServerCommunicationImpl::make(Environment environment)
{
    return std::make_shared<ServerCommunicationImpl>(Private{}, std::move(environment));
}

std::shared_ptr<ServerCommunicationImpl> ServerCommunicationImpl::shared()
{
    const QMutexLocker lock(&sharedInstance().mutex);
    if (!sharedInstance().instance)
        sharedInstance().instance = make();
    return sharedInstance().instance;
}

void ServerCommunicationImpl::setShared(std::shared_ptr<ServerCommunicationImpl> communication)
{
    const QMutexLocker lock(&sharedInstance().mutex);
    sharedInstance().instance = std::move(communication);
}

bool ServerCommunicationImpl::hasInstalledAppsCollector() const
{
    const QMutexLocker lock(&m_installedMutex);
    return m_installedAppsCollector != nullptr;
}

bool ServerCommunicationImpl::canSendRemovedAppsData() const
{
    return UploadConsent::isGranted(m_environment.analyticsDefaults) && m_removeDataCollector;
}

bool ServerCommunicationImpl::canSendInstalledAppsData() const
{
    return UploadConsent::isGranted(m_environment.analyticsDefaults) && hasInstalledAppsCollector();
}

void ServerCommunicationImpl::requestRemote(qint64 key, std::function<void(bool allowed)> then) const
{
    m_uploads.enter();
    auto done = [then = std::move(then), group = m_uploads](const QVariant &value) {
        then(isTrueNumber(value));
        group.leave();
    };
    if (m_environment.remoteValue) {
        m_environment.remoteValue(key, std::move(done));
        return;
    }
    const std::shared_ptr<AppRemoteSettings> remote = PromoManager::GetInstance()->remoteSettings();
    if (!remote) {
        done(QVariant());
        return;
    }
    remote->requestValueForKey(key, std::move(done));
}

void ServerCommunicationImpl::post(const std::optional<QUrl> &endpoint, const QByteArray &json) const
{
    if (!endpoint || !PostRequest::isAllowedUrl(*endpoint))
        return;
    auto request = PostRequest::make(*endpoint);
    request->addVariableWithName(QStringLiteral("data"), json);
    // Fire and forget: the answer is not looked at.
    m_uploads.async(platform::DispatchQueue::global(platform::QualityOfService::Background),
                    [request] { static_cast<void>(request->performRequestAndWait()); });
}

void ServerCommunicationImpl::sendCollectedRemovedData()
{
    if (!m_removeDataCollector->hasData())
        return;
    if (!canSendRemovedAppsData()) {
        m_removeDataCollector->clearData();
        return;
    }
    // Read and cleared in one step: records added while the server is asked go next time.
    const std::optional<QByteArray> json = m_removeDataCollector->buildJSONAndClear();
    if (!json)
        return;
    const auto endpoint = m_environment.removedAppsEndpoint ? m_environment.removedAppsEndpoint()
                                                            : ObjcLinkManager::urlForLinkType(int(PGLink::removedAppsReport));
    const std::weak_ptr<const ServerCommunicationImpl> weak = weak_from_this();
    requestRemote(qint64(AppRemoteSettingsKey::removedAppsData), [weak, endpoint, json = *json](bool allowed) {
        const auto self = weak.lock();
        if (self && allowed && self->canSendRemovedAppsData())
            self->post(endpoint, json);
    });
}

void ServerCommunicationImpl::sendCrashReports()
{
    if (UploadConsent::isGranted(m_environment.analyticsDefaults))
        m_crashReportsManager->sendAllLatestReports();
}

void ServerCommunicationImpl::fillAndSendCollectedInstalledApps()
{
    // Without consent the server is not even asked.
    if (!UploadConsent::isGranted(m_environment.analyticsDefaults))
        return;
    std::vector<SeparatedBundleItemPtr> bundles =
        m_environment.separatedBundles ? m_environment.separatedBundles() : std::vector<SeparatedBundleItemPtr>();
    const std::weak_ptr<ServerCommunicationImpl> weak = weak_from_this();
    m_uploads.enter();
    platform::DispatchQueue::global(platform::QualityOfService::Background).async([weak, bundles = std::move(bundles), group = m_uploads] {
        const auto self = weak.lock();
        if (!self) {
            group.leave();
            return;
        }
        self->requestRemote(qint64(AppRemoteSettingsKey::installedAppsData), [weak, bundles](bool allowed) {
            const auto self = weak.lock();
            if (!self || !allowed)
                return;
            {
                const QMutexLocker lock(&self->m_installedMutex);
                if (!self->m_installedAppsCollector) {
                    self->m_installedAppsCollector = self->m_environment.makeInstalledAppsCollector
                                                         ? self->m_environment.makeInstalledAppsCollector()
                                                         : std::make_unique<InstalledAppsCollector>();
                }
            }
            if (!self->canSendInstalledAppsData())
                return;
            self->fillCollectedInstalledApps(bundles);
            self->sendCollectedInstalledApps();
        });
        group.leave();
    });
}

void ServerCommunicationImpl::fillCollectedInstalledApps(const std::vector<SeparatedBundleItemPtr> &bundles)
{
    const QMutexLocker lock(&m_installedMutex);
    if (!m_installedAppsCollector)
        return;
    for (const SeparatedBundleItemPtr &bundle : bundles) {
        if (!bundle)
            continue;
        if (m_environment.installedAppInfo)
            m_installedAppsCollector->addData(m_environment.installedAppInfo(*bundle));
        else
            m_installedAppsCollector->addData(createInfoForSeparatedBundle(*bundle));
    }
}

void ServerCommunicationImpl::sendCollectedInstalledApps()
{
    std::optional<QByteArray> json;
    {
        const QMutexLocker lock(&m_installedMutex);
        if (!m_installedAppsCollector)
            return;
        json = m_installedAppsCollector->buildJSON();
        m_installedAppsCollector->clearData();
    }
    if (!json)
        return;
    post(m_environment.installedAppsEndpoint ? m_environment.installedAppsEndpoint()
                                             : ObjcLinkManager::urlForLinkType(int(PGLink::installedAppsReport)),
         *json);
}

bool ServerCommunicationImpl::waitForUploads(qint64 timeoutMs) const
{
    return m_uploads.wait(timeoutMs);
}

} // namespace purgo
