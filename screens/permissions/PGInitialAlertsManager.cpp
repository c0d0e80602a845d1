/*
 * Supplies the start-up windows with their configurators and passes the showing itself to the
 * shared alerts manager. The two launch flags, the privacy-policy factory and the event sink are
 * static state shared by all instances, while the alert and popup configurators are cached in each
 * instance. Events raised by the windows go to the sink if one is set, otherwise to analytics.
 */
#include "toolkit/common-controls/diskaccess/InitialAlertsManager.h"
#include "screens/permissions/PGInitialAlertsManager.h"

#include "screens/permissions/DiskAccessConfigurators.h"

#include "engine/files/SharedServices.h"
#include "engine/promotion/analytics/AnalyticsEvents.h"
#include "engine/promotion/analytics/TQAnalyticsCenter.h"
#include "foundation/utilities/BundleExtensions.h"

#include "platform/Bundle.h"

namespace purgo {

namespace {

bool g_alertsWereShown = false;
bool g_needToShowWarningAlert = false;

// A function-local static is built at its first use, so the factory can be set even during static
// initialisation of another source file.
PGInitialAlertsManager::PrivacyPolicyFactory &privacyPolicyFactory()
{
    static PGInitialAlertsManager::PrivacyPolicyFactory factory;
    return factory;
}

PGInitialAlertsManager::EventSink &eventSink()
{
    static PGInitialAlertsManager::EventSink sink;
    return sink;
}

void sendToAnalytics(const TQAnalyticsEventData &event)
{
    // Service 0: the centre applies its own consent rules.
    const auto &centre = SharedServices::shared().analyticsService();
    // Without a centre or its manager the event is dropped; nothing queues it for later.
    if (centre && centre->tqAnalyticsManager())
        centre->tqAnalyticsManager()->notifyOfEventWithEventData(event, 0);
}

} // namespace

PGInitialAlertsManager::PGInitialAlertsManager(const TQDiskAccessGuidanceEnvironment &environment)
    : m_alertsManager(TQInitialAlertsManager::create(
          [](const QString &category, const std::optional<QString> &action) {
              const TQAnalyticsEventData event(category, action, std::nullopt);
              // The sink is looked up at each event, so one set after construction still takes
              // effect. The lambda captures nothing, so it does not depend on this object's
              // lifetime.
              if (const auto &sink = eventSink())
                  sink(event);
              else
                  sendToAnalytics(event);
          },
          environment))
{
}

void PGInitialAlertsManager::showPrivacyPolicyWindowWithCompletion(std::function<void(bool accepted)> completion)
{
    m_alertsManager->showPrivacyPolicyWindow(makePrivacyPolicyConfigurator(), std::move(completion));
}

void PGInitialAlertsManager::showDiskAccessInstructionWindowWithCompletion(std::function<void()> completion)
{
    m_alertsManager->showDiskAccessInstructionWindow(popupConfig(), std::move(completion));
}

void PGInitialAlertsManager::showDiskAccessWarningWindowIn(QWidget *window, std::function<void()> completion)
{
    // Only the flag and the window are tested here. The flag is left as it is, so a caller that
    // wants a single warning has to lower it.
    if (needToShowWarningAlert() && window) {
        m_alertsManager->showDiskAccessWarningWindow(alertConfig(), popupConfig(), window, std::move(completion));
        return;
    }
    // Calling an empty `std::function` throws, so a caller may pass none.
    if (completion)
        completion();
}

const TQDiskAccessAlertWC::Configurator &PGInitialAlertsManager::alertConfig()
{
    // Built at the first request and then kept, so the returned reference stays valid as long as
    // this object.
    if (!m_alertConfig)
        m_alertConfig = DiskAccessAlertFactory::makeConfigurator();
    return *m_alertConfig;
}

const TQDiskAccessInstructionPopupWC::Configurator &PGInitialAlertsManager::popupConfig()
{
    if (!m_popupConfig)
        m_popupConfig = DiskAccessInstructionPopupFactory::makeConfigurator();
    return *m_popupConfig;
}

bool PGInitialAlertsManager::alertsWereShown()
{
    return g_alertsWereShown;
}

bool PGInitialAlertsManager::markAlertsWereShown()
{
    // `exchange` returns the old value: the first call finds false and returns true, a second
    // finds true and returns false. After `resetFlags` the next call returns true again.
    return !std::exchange(g_alertsWereShown, true);
}

bool PGInitialAlertsManager::needToShowWarningAlert()
{
    return g_needToShowWarningAlert;
}

void PGInitialAlertsManager::setNeedToShowWarningAlert(bool need)
{
    g_needToShowWarningAlert = need;
}

void PGInitialAlertsManager::resetFlags()
{
    g_alertsWereShown = false;
    g_needToShowWarningAlert = false;
}

void PGInitialAlertsManager::setPrivacyPolicyFactory(PrivacyPolicyFactory factory)
{
    privacyPolicyFactory() = std::move(factory);
}

bool PGInitialAlertsManager::hasPrivacyPolicyFactory()
{
    return bool(privacyPolicyFactory());
}

TQPrivacyPolicyWC::Configurator PGInitialAlertsManager::makePrivacyPolicyConfigurator()
{
    // An empty factory counts as not set, so passing one to the setter brings back the default
    // below.
    if (const auto &factory = privacyPolicyFactory())
        return factory();
    TQPrivacyPolicyWC::Configurator configurator;
    if (const auto bundle = platform::Bundle::mainBundle())
        configurator.defaultAppName = BundleExtensions::appName(*bundle).value_or(QString());
    return configurator;
}

void PGInitialAlertsManager::setEventSink(EventSink sink)
{
    eventSink() = std::move(sink);
}

} // namespace purgo
