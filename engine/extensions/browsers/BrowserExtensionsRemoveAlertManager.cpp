/*
 * Collects extension items and, while a browser they belong to is running, asks the user in a
 * sheet to close it. Items are added first; showing the alert compares their browser names with
 * the running applications and reports the outcome through the completion. Continue checks again
 * and repeats the sheet until none of those browsers runs.
 */
#include "engine/extensions/browsers/BrowserExtensionsRemoveAlertManager.h"

#include "engine/texts/DialogsLocalizable.h"
#include "engine/removal-engine/RemovalServices.h"
#include "engine/removal-protocols/ExtensionItems.h"
#include "engine/removal-tasks/AlertSheetHost.h"

#include <QtCore/QSet>

namespace purgo::extensions {

void BrowserExtensionsRemoveAlertManager::addInfoAboutExtensionItem(const BrowserPluginExtItemInterfacePtr &item)
{
    if (!item)
        return;
    std::lock_guard guard(m_lock);
    m_deletedExtensions.append(item);
}

QStringList BrowserExtensionsRemoveAlertManager::getAffectedBrowsersNames() const
{
    // The names keep the order in which their items were added, each once. The lock ends with this
    // block, so the workspace is asked without holding it.
    QStringList browsers;
    {
        std::lock_guard guard(m_lock);
        for (const auto &item : m_deletedExtensions) {
            const QString name = item->associatedBrowserName();
            if (!name.isEmpty() && !browsers.contains(name))
                browsers.append(name);
        }
    }
    if (browsers.isEmpty())
        return {};
    // Browsers are matched by exact display name. Without a workspace the set stays empty and no
    // browser counts as affected.
    QSet<QString> running;
    if (const auto workspace = RemovalServices::workspace())
        for (const RunningApplicationInfo &app : workspace->runningApplications())
            if (app.localizedName)
                running.insert(*app.localizedName);
    QStringList affected;
    for (const QString &browser : browsers)
        if (running.contains(browser))
            affected.append(browser);
    return affected;
}

bool BrowserExtensionsRemoveAlertManager::fillAlertMessageText(QString &messageText, QString &informativeText,
                                                               const QStringList &names)
{
    if (names.isEmpty())
        return false;
    if (names.size() == 1) {
        messageText = DialogsLocalizable::closeWebBrowsersAlertTitleWithBrowserName(names.first());
        informativeText = DialogsLocalizable::closeWebBrowsersAlertMessageWithBrowserName(names.first());
    } else {
        messageText = DialogsLocalizable::closeWebBrowsersAlertTitleWithBrowsersCount(names.size());
        // Two names give the title followed by two lines, one for each browser.
        for (const QString &name : names)
            messageText += QLatin1Char('\n') + name;
        informativeText = DialogsLocalizable::closeWebBrowsersAlertMessageForManyBrowsers();
    }
    return !messageText.isEmpty() && !informativeText.isEmpty();
}

void BrowserExtensionsRemoveAlertManager::showAlertWithSheetWindow(const std::shared_ptr<AlertSheetHost> &window,
                                                                   std::function<void(int)> completion)
{
    // Without a window the list is empty, and the completion gets noSheetNeeded at once.
    const QStringList affected = window ? getAffectedBrowsersNames() : QStringList();
    SheetAlert alert;
    bool filled = false;
    if (!affected.isEmpty()) {
        std::lock_guard guard(m_lock);
        filled = fillAlertMessageText(alert.messageText, alert.informativeText, affected);
    }
    if (!filled) {
        if (completion)
            completion(noSheetNeeded);
        return;
    }
    alert.buttons = {DialogsLocalizable::closeWebBrowsersAlertContinueButton(),
                     DialogsLocalizable::closeWebBrowsersAlertCancelButton()};
    // Index of the cancel button in the list above; Continue is 0.
    alert.escapeButton = 1;
    // Keeps the manager alive until the sheet is answered, so it must be owned by a shared_ptr.
    const auto self = shared_from_this();
    window->showSheetAlert(alert, [self, window, completion = std::move(completion)](int button, bool) mutable {
        if (button != 0) {
            if (completion)
                completion(cancelled);
            return;
        }
        // Continue: only once none of the named browsers runs any more.
        if (!self->getAffectedBrowsersNames().isEmpty()) {
            // The new sheet is built from a fresh list: if one of two browsers was closed, it uses
            // the text for a single browser. The completion moves on with it and is not called
            // here.
            self->showAlertWithSheetWindow(window, std::move(completion));
            return;
        }
        if (completion)
            completion(continued);
    });
}

} // namespace purgo::extensions
