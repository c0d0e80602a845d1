#pragma once

#include "toolkit/ui-kit/views/ContactUsAndNewsPanelPresenter.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/common-controls/windows/SupportDialog.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// Whether the profile report goes with a support message: the promotion's
/// "PROMO_MANAGER:send_profile_report" of the standard user defaults, true when absent or not a
/// number.
class ProfileReportAttachmentSetting final : public NeedToAttachProfileDataSource
{
public:
    static inline const QString key = QStringLiteral("PROMO_MANAGER:send_profile_report");

    [[nodiscard]] bool isNeedToAttachProfileReport() const override;
    void setIsNeedToAttachProfileReport(bool attach) override;
};

/// Owns the application's one support dialog, configured once with the application's fonts,
/// colours, images and texts. The message is handed to the e-mail composer hook.
///
///     TQSupportDialogFactory::shared().showSupportDialog(callerWindow);
class TQSupportDialogFactory final
{
public:
    /// The promotion manager's `createEmailOfType:withBody:withReportAttachment:` (e-mail type
    /// or none, body or none, attach the report, then whether a mail program took the message,
    /// on the main thread). Until it is set, a message is only logged (once) and counts as not
    /// taken.
    using EmailComposer = std::function<void(const std::optional<QString> &type, const std::optional<QString> &body,
                                             bool attachReport, std::function<void(bool handed)> done)>;
    static void setEmailComposer(EmailComposer composer);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasEmailComposer();
    /// Makes the dialog's background panel (the promotion's `TQSupportDialogMainView`); set by the
    /// start-up wiring before the first `shared()`. Unset: a plain panel of the pop-up colour.
    using BackgroundViewMaker = std::function<QWidget *()>;
    static void setBackgroundViewMaker(BackgroundViewMaker maker);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasBackgroundViewMaker();

    /// The one factory, created on first use (GUI thread) and never released.
    [[nodiscard]] static TQSupportDialogFactory &shared();

    [[nodiscard]] TQSupportDialogWC &supportDialogWC() const { return *m_supportDialogWC; }

    /// Brings the application to the front and shows the dialog centred over `window` (none:
    /// the main window, `ShellMainWindow`).
    void showSupportDialog(QWidget *window = nullptr);

    /// The configuration the factory gives the dialog (also for tests).
    [[nodiscard]] static TQSupportDialogWC::Configurator makeConfigurator(QWidget *backgroundView);

private:
    TQSupportDialogFactory();

    std::unique_ptr<TQSupportDialogWC> m_supportDialogWC;
};

/// Opens the support dialog for the contact-us panels (`ContactUsAndNewsPanelPresenterImpl`).
class SupportDialogWindowOpener final : public SupportDialogOpener
{
public:
    void showSupportDialog() override { TQSupportDialogFactory::shared().showSupportDialog(); }
};

} // namespace purgo
