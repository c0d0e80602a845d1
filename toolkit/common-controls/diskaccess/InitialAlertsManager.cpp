/*
 * Runs the first-start dialogs: the privacy policy, and the disk access flow made of a warning
 * alert and an instruction popup. The manager keeps the presenters alive and listens to the last
 * two as their delegate. Opening settings from the alert leads to the popup, and closing that
 * popup leads back to the alert, until access is granted or the alert is closed. Each end of the
 * disk access flow goes through complete, which runs the stored completion once.
 */
#include "toolkit/common-controls/diskaccess/InitialAlertsManager.h"

#include "toolkit/cocoa/Window.h"

namespace purgo {

namespace {

const QString AcceptPrivacyPolicyEvent = QStringLiteral("AcceptPrivacyPolicy");
const QString WarningAlertEvent = QStringLiteral("WarningAlertFDA");
const QString InstructionPopupEvent = QStringLiteral("InstructionPopupFDA");

// Adapts the instruction presenter to the popup interface, so the manager can work with any popup
// a factory returns. The presenter's additional last argument is passed empty.
class PackagePopup final : public TQInitialAlertsPopup
{
public:
    explicit PackagePopup(std::shared_ptr<TQDiskAccessInstructionPopupPresenterImpl> presenter)
        : m_presenter(std::move(presenter))
    {
    }
    void showAsSheet(QWidget *window, TQDiskAccessInstructionPopupSource source) override
    {
        m_presenter->showAsSheet(window, source, {});
    }
    void show(TQDiskAccessInstructionPopupSource source) override { m_presenter->show(source, {}); }
    void setDelegate(std::weak_ptr<TQDiskAccessInstructionPopupDelegate> delegate) override
    {
        m_presenter->setDelegate(std::move(delegate));
    }

private:
    std::shared_ptr<TQDiskAccessInstructionPopupPresenterImpl> m_presenter;
};

} // namespace

// The manager has to be owned by a shared_ptr, since the show methods pass weak_from_this as
// delegate and that would be empty otherwise. An empty factory is replaced by the default one.
std::shared_ptr<TQInitialAlertsManager> TQInitialAlertsManager::create(TrackEventAction trackEventAction,
                                                                       TQDiskAccessGuidanceEnvironment environment,
                                                                       AlertFactory alertFactory, PopupFactory popupFactory)
{
    auto manager = std::make_shared<TQInitialAlertsManager>();
    manager->m_trackEventAction = std::move(trackEventAction);
    manager->m_environment = std::move(environment);
    manager->m_alertFactory = alertFactory ? std::move(alertFactory) : defaultAlertFactory();
    manager->m_popupFactory = popupFactory ? std::move(popupFactory) : defaultPopupFactory();
    return manager;
}

TQInitialAlertsManager::AlertFactory TQInitialAlertsManager::defaultAlertFactory()
{
    return [](const TQDiskAccessAlertWC::Configurator &configurator, const TQDiskAccessGuidanceEnvironment &environment) {
        return std::static_pointer_cast<TQDiskAccessAlertPresenter>(
            TQDiskAccessAlertPresenterImpl::create(configurator, environment));
    };
}

TQInitialAlertsManager::PopupFactory TQInitialAlertsManager::defaultPopupFactory()
{
    return [](const TQDiskAccessInstructionPopupWC::Configurator &configurator,
              const TQDiskAccessGuidanceEnvironment &environment) -> std::shared_ptr<TQInitialAlertsPopup> {
        return std::make_shared<PackagePopup>(TQDiskAccessInstructionPopupPresenterImpl::create(configurator, environment));
    };
}

void TQInitialAlertsManager::showPrivacyPolicyWindow(const TQPrivacyPolicyWC::Configurator &configurator,
                                                     std::function<void(bool accepted)> completion)
{
    auto presenter = TQPrivacyPolicyPresenterImpl::make(configurator);
    // Held as a member so that the presenter outlives this call while its window is open.
    m_privacyPolicyPopup = presenter;
    // The presenter is held by the manager, so a strong reference in its completion would keep
    // both alive forever. If the manager is gone, the tracking is dropped but the caller's
    // completion still runs.
    std::weak_ptr<TQInitialAlertsManager> weakSelf = weak_from_this();
    presenter->setCompletion([weakSelf, completion = std::move(completion)](bool accepted) {
        if (accepted) {
            if (const auto self = weakSelf.lock())
                self->track(AcceptPrivacyPolicyEvent, std::nullopt);
        }
        if (completion)
            completion(accepted);
    });
    presenter->privacyPolicyWC().showWindow(nullptr);
    if (auto *window = qobject_cast<Window *>(presenter->privacyPolicyWC().window()))
        window->setMovableByWindowBackground(true);
}

void TQInitialAlertsManager::showDiskAccessInstructionWindow(
    const std::optional<TQDiskAccessInstructionPopupWC::Configurator> &configurator, std::function<void()> completion)
{
    m_popupConfig = configurator;
    m_diskAccessCompletion = std::move(completion);
    // Starts at the popup without an alert. The source application makes closing it end the flow,
    // and the null window shows it on its own instead of as a sheet.
    showInstructionPopup(nullptr, TQDiskAccessInstructionPopupSource::application);
}

void TQInitialAlertsManager::showDiskAccessWarningWindow(
    const std::optional<TQDiskAccessAlertWC::Configurator> &alertConfigurator,
    const std::optional<TQDiskAccessInstructionPopupWC::Configurator> &popupConfigurator, QWidget *window,
    std::function<void()> completion)
{
    m_alertConfig = alertConfigurator;
    m_popupConfig = popupConfigurator;
    m_diskAccessCompletion = std::move(completion);
    // Kept for the later steps: the popup opened from the alert and the alert shown again both use
    // this window.
    m_parentWindow = window;
    showDiskAccessAlert(window);
}

// Granted access, a missing configuration or a factory that returns null ends the flow at once, so
// the caller's completion is not left waiting.
void TQInitialAlertsManager::showInstructionPopup(QWidget *window, TQDiskAccessInstructionPopupSource source)
{
    if (accessGranted() || !m_popupConfig) {
        complete();
        return;
    }
    auto popup = m_popupFactory(*m_popupConfig, m_environment);
    if (!popup) {
        complete();
        return;
    }
    m_popup = popup;
    // Set before showing, so that actions reported during the show already reach the manager.
    popup->setDelegate(weak_from_this());
    if (window) {
        m_parentWindow = window;
        popup->showAsSheet(window, source);
    } else {
        popup->show(source);
    }
}

void TQInitialAlertsManager::showDiskAccessAlert(QWidget *window)
{
    // Access is asked again each time the alert is due. A user who grants it while the popup is
    // open therefore does not see the alert again after closing the popup.
    if (accessGranted() || !m_alertConfig) {
        complete();
        return;
    }
    auto alert = m_alertFactory(*m_alertConfig, m_environment);
    if (!alert) {
        complete();
        return;
    }
    m_alert = alert;
    alert->setDelegate(weak_from_this());
    alert->show(window);
}

// Each action is tracked, but only two change the flow: opening settings moves on to the popup,
// closing ends it. Both release the alert first.
void TQInitialAlertsManager::onDiskAccessAlertAction(const TQDiskAccessAlertAction &action)
{
    track(WarningAlertEvent, action.eventName());
    switch (action.kind) {
    case TQDiskAccessAlertAction::Kind::shown:
    case TQDiskAccessAlertAction::Kind::readMore:
        break;
    case TQDiskAccessAlertAction::Kind::openSettings:
        m_alert.reset();
        showInstructionPopup(m_parentWindow, TQDiskAccessInstructionPopupSource::alert);
        break;
    case TQDiskAccessAlertAction::Kind::close:
        m_alert.reset();
        complete();
        break;
    }
}

// Actions other than close are tracked and nothing more. After a close the source decides: a popup
// that came from the alert returns to it, one started by the application completes the flow.
void TQInitialAlertsManager::onDiskAccessInstructionPopupAction(const TQDiskAccessInstructionPopupAction &action,
                                                                TQDiskAccessInstructionPopupSource source)
{
    track(InstructionPopupEvent, action.eventName());
    if (action.kind != TQDiskAccessInstructionPopupAction::Kind::close)
        return;
    m_popup.reset();
    if (source == TQDiskAccessInstructionPopupSource::alert)
        showDiskAccessAlert(m_parentWindow);
    else
        complete();
}

// Because the member is emptied before the call, the completion may also start a new flow, and the
// completion stored by that flow is kept.
void TQInitialAlertsManager::complete()
{
    // Taken out before it runs: a late close from a window still held completes nothing twice.
    auto completion = std::exchange(m_diskAccessCompletion, {});
    if (completion)
        completion();
}

// Events are reported from macOS 13 on, or when the version is unknown; on older systems nothing
// is sent.
void TQInitialAlertsManager::track(const QString &category, const std::optional<QString> &action) const
{
    if (m_trackEventAction && m_environment.isNewSystem())
        m_trackEventAction(category, action);
}

// Without a usable probe the answer is false, so the dialogs are shown.
bool TQInitialAlertsManager::accessGranted() const
{
    const auto probe = m_environment.effectiveProbe();
    return probe && probe();
}

} // namespace purgo
