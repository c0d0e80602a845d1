/*
 * Turns a sheet request into a system alert on the held window, and turns the alert's modal
 * response back into a button index and the state of its check box; with no window left it answers
 * at once.
 */
#include "screens/shell-alerts/WindowAlertSheetHost.h"

#include "toolkit/ui-kit/alerts/ColoredAlert.h"
#include "toolkit/cocoa/SystemAlert.h"

#include <QtWidgets/QCheckBox>

namespace purgo {

void WindowAlertSheetHost::showSheetAlert(const SheetAlert &alert, std::function<void(int button, bool suppressed)> done)
{
    if (!m_window) {
        if (done)
            done(-1, false);
        return;
    }
    const SystemAlertPtr shown = SystemAlert::make();
    shown->setMessageText(alert.messageText);
    shown->setInformativeText(alert.informativeText);
    for (const QString &title : alert.buttons)
        shown->addButtonWithTitle(title);
    shown->setEscapeButtonIndex(alert.escapeButton >= 0 ? std::optional<qsizetype>(alert.escapeButton)
                                                        : std::optional<qsizetype>(-1));
    if (alert.suppressionTitle) {
        shown->setShowsSuppressionButton(true);
        shown->suppressionButton()->setText(*alert.suppressionTitle);
    }
    ColoredAlert::applyDarkColorCustomizationIfNeeded(*shown);
    const qsizetype count = alert.buttons.size();
    // The handler keeps the alert until it has read the check box.
    shown->beginSheetModalForWindow(m_window, [shown, count, done](ModalResponse response) {
        const bool suppressed = shown->showsSuppressionButton() && shown->suppressionButton()->isChecked();
        // Responses count up from the first button: with two buttons, first plus 1 gives index 1,
        // while first plus 2 lies outside the range and is answered as -1.
        const qint64 index = response - ModalResponseCode::alertFirstButtonReturn;
        if (done)
            done(index >= 0 && index < count ? int(index) : -1, suppressed);
    });
}

} // namespace purgo
