#pragma once

#include "toolkit/cocoa/WindowController.h"
#include "toolkit/common-controls/PaddedButtonCells.h"
#include "toolkit/common-controls/alert/AlertWindowCore.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLineEdit>

#include <memory>

namespace purgo {

/// A developer window that composes an alert from its form and shows it as a sheet on itself
/// through the alert window core. No part of the application opens it.
class AlertTestWindowController : public WindowController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AlertTestWindowController)

public:
    /// Loads the form "AlertTestWindowController" with the controller as its owner.
    AlertTestWindowController();

    // Outlets (filled by the form). A show checkbox that is not connected counts as off.
    QPointer<TQCheckboxButton> showFirstBtnCheckbox;
    QPointer<TQCheckboxButton> showSecondBtnCheckbox;
    QPointer<TQCheckboxButton> showThirdBtnCheckbox;
    QPointer<TQCheckboxButton> shouldUseAdditionalSpaceCheckbox;
    QPointer<TQCheckboxButton> showLinkBtnCheckbox;
    QPointer<QLineEdit> linkTitleTextField;
    QPointer<QLineEdit> titleTextField;
    QPointer<QLineEdit> messageTextField;
    QPointer<QLineEdit> firstButtonTitleTextField;
    QPointer<QLineEdit> secondButtonTitleTextField;
    QPointer<QLineEdit> thirdButtonTitleTextField;
    QPointer<TQCheckboxButton> showCheckboxBtnCheckbox;
    QPointer<QLineEdit> checkboxTitleTextField;

    /// The last alert shown.
    [[nodiscard]] const std::shared_ptr<AlertWindowCore> &alerWindowCore() const { return m_alerWindowCore; }

    /// Composes the alert from the form and shows it as a sheet on the test window.
    void showAlert();

private:
    std::shared_ptr<AlertWindowCore> m_alerWindowCore;
};

} // namespace purgo
