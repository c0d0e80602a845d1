#pragma once

#include "toolkit/common-controls/diskaccess/DiskAccessAlert.h"
#include "toolkit/common-controls/diskaccess/GuidanceEnvironment.h"
#include "toolkit/common-controls/diskaccess/InstructionPopup.h"
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {
class TQInitialAlertsManager;
} // namespace purgo

namespace purgo {

class TQAnalyticsEventData;

/// The program's side of the start-up alerts: its configurations of the privacy-policy window,
/// the full-disk-access alert and the instruction popup, the two launch flags that gate the
/// start-up, and the usage events of the sequence. Several may exist at once; they share the
/// flags. Main thread only.
///
///     PGInitialAlertsManager alerts;
///     alerts.showPrivacyPolicyWindowWithCompletion([&](bool accepted) {
///         if (!accepted) return quit();
///         alerts.showDiskAccessInstructionWindowWithCompletion([] {
///             PGInitialAlertsManager::setNeedToShowWarningAlert(true);
///         });
///     });
class PGInitialAlertsManager final
{
public:
    using PrivacyPolicyFactory = std::function<TQPrivacyPolicyWC::Configurator()>;
    using EventSink = std::function<void(const TQAnalyticsEventData &event)>;

    /// `environment`: what the windows ask of the system (tests script access and time).
    explicit PGInitialAlertsManager(const TQDiskAccessGuidanceEnvironment &environment = {});

    void showPrivacyPolicyWindowWithCompletion(std::function<void(bool accepted)> completion);
    /// The popup as a window of its own unless access is granted; then, or when it closes,
    /// `completion`.
    void showDiskAccessInstructionWindowWithCompletion(std::function<void()> completion);
    /// The alert on `window` when the warning is due and access is missing; otherwise
    /// `completion` at once.
    void showDiskAccessWarningWindowIn(QWidget *window, std::function<void()> completion);

    [[nodiscard]] const std::shared_ptr<TQInitialAlertsManager> &alertsManager() const { return m_alertsManager; }

    /// The start-up alerts are over and the main window may be used. Only goes to true.
    [[nodiscard]] static bool alertsWereShown();
    /// Sets `alertsWereShown`; true only when this call changed it, so the step that follows the
    /// start-up alerts runs once per launch.
    static bool markAlertsWereShown();
    /// The first-run sequence has just run: the applications screen shows the warning once.
    [[nodiscard]] static bool needToShowWarningAlert();
    static void setNeedToShowWarningAlert(bool need);
    /// Both flags back to false (tests).
    static void resetFlags();

    /// The configurator of the privacy-policy window. Default: an empty one whose application
    /// name is the main bundle's "CFBundleName".
    static void setPrivacyPolicyFactory(PrivacyPolicyFactory factory);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasPrivacyPolicyFactory();
    [[nodiscard]] static TQPrivacyPolicyWC::Configurator makePrivacyPolicyConfigurator();
    /// Where the sequence's usage events go. Default: the shared analytics centre, service 0.
    static void setEventSink(EventSink sink);

private:
    const TQDiskAccessAlertWC::Configurator &alertConfig();
    const TQDiskAccessInstructionPopupWC::Configurator &popupConfig();

    std::shared_ptr<TQInitialAlertsManager> m_alertsManager;
    std::optional<TQDiskAccessAlertWC::Configurator> m_alertConfig;
    std::optional<TQDiskAccessInstructionPopupWC::Configurator> m_popupConfig;
};

} // namespace purgo
