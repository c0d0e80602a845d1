/*
 * Adapts an alert of the alerts package to the interface the watchdog controller uses. Most calls
 * pass straight through, while the checkbox calls first find out which of two widget classes the
 * alert supplied. Without a checkbox of either class, the setters do nothing and the getter
 * answers false.
 */
#include "toolkit/guard-ui/StuckScanAlert.h"

#include "toolkit/common-controls/alert/AlertControls.h"

#include <QtWidgets/QAbstractButton>

namespace purgo {

// The checkbox is the custom window's own one, or the platform alert's plain checkbox.

void StuckScanAlert::setSuppressionButtonTitle(const QString &title)
{
    QWidget *box = m_alert->suppressionButton();
    if (auto *own = qobject_cast<TQCustomAlertSuppressionButton *>(box))
        own->setTitle(title);
    else if (auto *plain = qobject_cast<QAbstractButton *>(box))
        plain->setText(title);
}

void StuckScanAlert::setSuppressionButtonChecked(bool checked)
{
    QWidget *box = m_alert->suppressionButton();
    if (auto *own = qobject_cast<TQCustomAlertSuppressionButton *>(box))
        own->setOn(checked);
    else if (auto *plain = qobject_cast<QAbstractButton *>(box))
        plain->setChecked(checked);
}

bool StuckScanAlert::isSuppressionButtonChecked() const
{
    QWidget *box = m_alert->suppressionButton();
    if (auto *own = qobject_cast<TQCustomAlertSuppressionButton *>(box))
        return own->isOn();
    if (auto *plain = qobject_cast<QAbstractButton *>(box))
        return plain->isChecked();
    return false;
}

void StuckScanAlert::beginSheetModalForWindow(QObject *window, std::function<void(int)> completion)
{
    // A window that is null or not a QWidget reaches the alert as null. An empty completion is
    // tested for because calling an empty std::function throws.
    m_alert->beginSheetModalForWindow(qobject_cast<QWidget *>(window), [completion = std::move(completion)](ModalResponse response) {
        if (completion)
            completion(int(response));
    });
}

} // namespace purgo
