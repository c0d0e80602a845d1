#pragma once

#include "foundation/guard/LimitedTimePerformerController.h"
#include "toolkit/common-controls/alert/Alert.h"

namespace purgo {

/// The stuck-scan alert: an alert of the alerts package (`TQAlertFactory`: the custom alert window
/// in the application's style once the application installed it, else the platform alert), shown
/// as a sheet on the window the controller names. The first button answers 1000, the second 1001.
class StuckScanAlert final : public LimitedTimePerformerAlert
{
public:
    StuckScanAlert() : m_alert(TQAlertFactory::makeAlert()) {}

    /// A factory for `LimitedTimePerformerController::alertFactory`.
    [[nodiscard]] static LimitedTimePerformerAlertPtr make() { return std::make_shared<StuckScanAlert>(); }

    void setMessageText(const QString &text) override { m_alert->setMessageText(text); }
    void setInformativeText(const QString &text) override { m_alert->setInformativeText(text); }
    void addButtonWithTitle(const QString &title) override { m_alert->addButtonWithTitle(title); }
    void setShowsSuppressionButton(bool shows) override { m_alert->setShowsSuppressionButton(shows); }
    void setSuppressionButtonTitle(const QString &title) override;
    void setSuppressionButtonChecked(bool checked) override;
    [[nodiscard]] bool hasSuppressionButton() const override { return m_alert->showsSuppressionButton(); }
    [[nodiscard]] bool isSuppressionButtonChecked() const override;
    void beginSheetModalForWindow(QObject *window, std::function<void(int response)> completion) override;
    void endSheetModal() override { m_alert->endSheetModal(); }

    /// The package's alert behind it.
    [[nodiscard]] const TQAlertProtocolPtr &alert() const { return m_alert; }

private:
    const TQAlertProtocolPtr m_alert;
};

} // namespace purgo
