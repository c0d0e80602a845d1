/*
 * Shows two alerts as sheets, each gated by a stored preference that the alert's own check box can
 * flip. Both paths read the preference first, build the alert, and leave writing the preference to
 * the sheet's handler. The rescan question is held in `m_currentAlert` while it is shown and its
 * handler captures only weak references; the notice is kept alive by its own handler instead. The
 * two preferences have opposite senses: one is true to show, the other true to suppress.
 */
#include "toolkit/ui-kit/alerts/StandardAlertBuilder.h"

#include "engine/texts/DialogsLocalizable.h"
#include "engine/texts/SystemAlertRequestWarningAlertsLocalizable.h"
#include "toolkit/ui-kit/alerts/ColoredAlert.h"
#include "engine/history/model/HRStringsLocalizable.h"
#include "toolkit/cocoa/SystemAlert.h"
#include "toolkit/cocoa/WindowRelations.h"
#include "foundation/preferences/AlertPreferences.h"

#include <QtWidgets/QCheckBox>

namespace purgo {

std::shared_ptr<StandardAlertBuilder> StandardAlertBuilder::make()
{
    // `std::make_shared` cannot reach the private constructor. Shared ownership from birth is
    // required, because `weak_from_this()` below would otherwise give an empty pointer.
    return std::shared_ptr<StandardAlertBuilder>(new StandardAlertBuilder());
}

void StandardAlertBuilder::displayRescanQuestionAlertAfterFilesRestorationWithWindow(QWidget *window,
                                                                                    std::function<void(bool)> completion)
{
    // With the question off, `completion` runs before this call returns, so callers must be ready
    // for a synchronous answer.
    if (!AlertPreferences::showRescanAlert()->value()) {
        if (completion)
            completion(false);
        return;
    }
    SystemAlertPtr alert = SystemAlert::make();
    alert->setMessageText(HRStringsLocalizable::messageTextRescanQuestionAlert());
    alert->setInformativeText(HRStringsLocalizable::informativeTextRescanQuestionAlert());
    alert->addButtonWithTitle(HRStringsLocalizable::rescanButtonTitleRescanQuestionAlert());
    alert->addButtonWithTitle(HRStringsLocalizable::okButtonTitleAlert());
    alert->setShowsSuppressionButton(true);
    alert->suppressionButton()->setText(SystemAlertRequestWarningAlertsLocalizable::warningAlertSuppressionCheckboxTitle());
    m_currentAlert = alert;

    // Strong captures here could form a cycle: builder to alert through `m_currentAlert`, and
    // alert back to both through its handler.
    const std::weak_ptr<StandardAlertBuilder> weakSelf = weak_from_this();
    const std::weak_ptr<SystemAlert> weakAlert = alert;
    alert->beginSheetModalForWindow(window, [weakSelf, weakAlert, completion](ModalResponse response) {
        if (const auto self = weakSelf.lock()) {
            // The builder's `currentAlert` keeps the alert alive while the builder lives.
            const SystemAlertPtr shown = weakAlert.lock();
            if (shown && shown->suppressionButton()->isChecked())
                AlertPreferences::showRescanAlert()->setValue(false);
            // `shown` still holds the alert until the end of this block, so dropping the builder's
            // reference here cannot destroy it halfway.
            self->m_currentAlert.reset();
        }
        // Outside the `self` check on purpose: the caller gets its answer even when the builder is
        // gone, though the preference then stays as it was.
        if (completion)
            completion(response == ModalResponseCode::alertFirstButtonReturn);
    });
}

void StandardAlertBuilder::showDefaultApplicationChangedNotice(const QString &appName, const QString &fileExtension, qint64 count)
{
    // The `QPointer` reads as null once the window has been destroyed, so a dead window ends the
    // call like an unset one.
    QWidget *window = m_window;
    if (!window)
        return;
    if (AlertPreferences::dontShowAlertForChangeDefaultApplication()->value())
        return;
    const SystemAlertPtr alert = ColoredAlert::ColoredAlertWithMessageText(
        DialogsLocalizable::defaultApplicationChangedTitleFor(fileExtension, count),
        DialogsLocalizable::appUninstallResultDialogDefaultButtonTitle(),
        DialogsLocalizable::defaultApplicationChangedMessageFor(appName, fileExtension, count));
    if (!alert)
        return;
    alert->setShowsSuppressionButton(true);
    alert->suppressionButton()->setText(DialogsLocalizable::moveToApplicationDonotShowAgainButtonTitle());
    // The handler keeps the alert until it has read the check box.
    alert->beginSheetModalForWindow(window, [alert](ModalResponse) {
        // An unticked box writes nothing, leaving the stored value as it was.
        if (alert->suppressionButton()->isChecked())
            AlertPreferences::dontShowAlertForChangeDefaultApplication()->setValue(true);
    });
}

} // namespace purgo
