/*
 * Creates alerts and runs them as sheets of the window named by the data source. show() loads the
 * alert, lists it and begins its sheet; hide(), reached through the alert's own close(), ends the
 * sheet and unlists it later on the main queue. The list keeps a shown alert alive, so callers may
 * drop their pointer.
 */
#include "screens/shell-alerts/AlertsController.h"

#include "toolkit/cocoa/SheetHost.h"
#include "toolkit/cocoa/Sheets.h"
#include "platform/Dispatch.h"

namespace purgo {

std::shared_ptr<AlertsController> AlertsController::make()
{
    return std::shared_ptr<AlertsController>(new AlertsController());
}

std::shared_ptr<AlertWindow> AlertsController::alert(qint32 layout)
{
    // shared_from_this() needs a controller owned by a shared pointer, which make() ensures.
    std::shared_ptr<AlertWindow> made = AlertWindow::alertWithController(shared_from_this(), layout);
    if (made)
        made->makeFirstButtonDefault();
    return made;
}

std::shared_ptr<AlertWindow> AlertsController::alert(const QString &title, const QString &text,
                                                     const std::optional<QString> &firstButtonTitle,
                                                     const std::optional<QString> &secondButtonTitle, qint32 layout)
{
    std::shared_ptr<AlertWindow> made = alert(layout);
    if (!made)
        return nullptr;
    made->setTitle(title);
    made->setText(text);
    made->setFirstButtonTitle(firstButtonTitle);
    made->setSecondButtonTitle(secondButtonTitle);
    return made;
}

bool AlertsController::show(const std::shared_ptr<AlertWindow> &alert)
{
    if (!alert)
        return false;
    QWidget *window = alert->window();
    if (!window)
        return false;
    const std::shared_ptr<AlertsControllerDataSource> source = m_dataSource.lock();
    QWidget *owner = source ? source->alertsWindowOwner() : nullptr;
    if (!owner)
        return false;
    // Showing a listed alert again adds no second entry.
    if (!m_alerts.contains(alert))
        m_alerts.append(alert);
    tq_beginSheet(owner, window);
    return true;
}

void AlertsController::hide(const std::shared_ptr<AlertWindow> &alert)
{
    if (!alert)
        return;
    if (QWidget *window = alert->window())
        tq_endSheet(window);
    // The alert stays alive until the button handler that asked for this has returned.
    const std::weak_ptr<AlertsController> weakSelf = weak_from_this();
    // The task holds its own reference to the alert but only a weak one to the controller, which
    // may be gone by then; removing an unlisted alert changes nothing.
    platform::onMain([weakSelf, alert] {
        if (const auto self = weakSelf.lock())
            self->m_alerts.removeAll(alert);
    });
}

} // namespace purgo
