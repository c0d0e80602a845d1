#pragma once

#include "toolkit/common-controls/diskaccess/DiskAccessActions.h"
#include "toolkit/common-controls/diskaccess/DiskAccessAlert.h"
#include "toolkit/common-controls/diskaccess/GuidanceEnvironment.h"
#include "toolkit/common-controls/diskaccess/InstructionPopup.h"
#include "toolkit/common-controls/windows/PrivacyPolicyWindow.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// What the start-up sequence needs of the instruction popup's presenter: showing it with its
/// source and the delegate. `TQInitialAlertsManager::defaultPopupFactory()` wraps
/// `TQDiskAccessInstructionPopupPresenterImpl`; tests script their own.
class TQInitialAlertsPopup
{
public:
    virtual ~TQInitialAlertsPopup() = default;
    virtual void showAsSheet(QWidget *window, TQDiskAccessInstructionPopupSource source) = 0;
    virtual void show(TQDiskAccessInstructionPopupSource source) = 0;
    virtual void setDelegate(std::weak_ptr<TQDiskAccessInstructionPopupDelegate> delegate) = 0;
};

/// The start-up alerts: the privacy-policy window, the "Full Disk Access not provided" alert and
/// the drag-the-icon instruction popup. Decides which window is needed and which follows which,
/// when the caller's completion runs, and which usage events are reported. Main thread only.
///
///     auto manager = TQInitialAlertsManager::create(trackEvent, environment);
///     manager->showPrivacyPolicyWindow(policyConfig, [=](bool accepted) {
///         if (!accepted) return quit();
///         manager->showDiskAccessInstructionWindow(popupConfig, [] { needWarning = true; goOn(); });
///     });
///
/// The disk-access completion is taken out of the manager before it runs, so one request
/// completes once even when a window reports closing more than once.
class TQInitialAlertsManager : public TQDiskAccessAlertDelegate,
                               public TQDiskAccessInstructionPopupDelegate,
                               public std::enable_shared_from_this<TQInitialAlertsManager>
{
public:
    /// An event category ("AcceptPrivacyPolicy", "WarningAlertFDA", "InstructionPopupFDA") and
    /// its action text; sent only on macOS 13.0.0 or later.
    using TrackEventAction = std::function<void(const QString &category, const std::optional<QString> &action)>;
    using AlertFactory = std::function<std::shared_ptr<TQDiskAccessAlertPresenter>(
        const TQDiskAccessAlertWC::Configurator &, const TQDiskAccessGuidanceEnvironment &)>;
    using PopupFactory = std::function<std::shared_ptr<TQInitialAlertsPopup>(
        const TQDiskAccessInstructionPopupWC::Configurator &, const TQDiskAccessGuidanceEnvironment &)>;

    /// Null factories take the package's presenters.
    [[nodiscard]] static std::shared_ptr<TQInitialAlertsManager> create(TrackEventAction trackEventAction,
                                                                        TQDiskAccessGuidanceEnvironment environment = {},
                                                                        AlertFactory alertFactory = {},
                                                                        PopupFactory popupFactory = {});
    [[nodiscard]] static AlertFactory defaultAlertFactory();
    [[nodiscard]] static PopupFactory defaultPopupFactory();

    /// Shows the privacy-policy window; `completion` gets true when the user accepted (after the
    /// "AcceptPrivacyPolicy" event).
    void showPrivacyPolicyWindow(const TQPrivacyPolicyWC::Configurator &configurator,
                                 std::function<void(bool accepted)> completion);
    /// The popup in a window of its own, unless access is granted; then or when it closes,
    /// `completion`.
    void showDiskAccessInstructionWindow(const std::optional<TQDiskAccessInstructionPopupWC::Configurator> &configurator,
                                         std::function<void()> completion);
    /// The alert as a sheet of `window`, unless access is granted; its open-settings button
    /// leads to the popup, whose closing without access brings the alert back.
    void showDiskAccessWarningWindow(const std::optional<TQDiskAccessAlertWC::Configurator> &alertConfigurator,
                                     const std::optional<TQDiskAccessInstructionPopupWC::Configurator> &popupConfigurator,
                                     QWidget *window, std::function<void()> completion);

    void onDiskAccessAlertAction(const TQDiskAccessAlertAction &action) override;
    void onDiskAccessInstructionPopupAction(const TQDiskAccessInstructionPopupAction &action,
                                            TQDiskAccessInstructionPopupSource source) override;

    [[nodiscard]] const std::shared_ptr<TQPrivacyPolicyPresenter> &privacyPolicyPopup() const { return m_privacyPolicyPopup; }
    [[nodiscard]] const std::shared_ptr<TQInitialAlertsPopup> &diskAccessInstructionPopup() const { return m_popup; }
    [[nodiscard]] const std::shared_ptr<TQDiskAccessAlertPresenter> &diskAccessAlert() const { return m_alert; }

    TQInitialAlertsManager() = default; // through create()

private:
    void showInstructionPopup(QWidget *window, TQDiskAccessInstructionPopupSource source);
    void showDiskAccessAlert(QWidget *window);
    void complete();
    void track(const QString &category, const std::optional<QString> &action) const;
    [[nodiscard]] bool accessGranted() const;

    TQDiskAccessGuidanceEnvironment m_environment;
    AlertFactory m_alertFactory;
    PopupFactory m_popupFactory;
    std::shared_ptr<TQPrivacyPolicyPresenter> m_privacyPolicyPopup;
    std::shared_ptr<TQInitialAlertsPopup> m_popup;
    std::shared_ptr<TQDiskAccessAlertPresenter> m_alert;
    std::optional<TQDiskAccessInstructionPopupWC::Configurator> m_popupConfig;
    std::optional<TQDiskAccessAlertWC::Configurator> m_alertConfig;
    std::function<void()> m_diskAccessCompletion;
    QPointer<QWidget> m_parentWindow;
    TrackEventAction m_trackEventAction;
};

} // namespace purgo
