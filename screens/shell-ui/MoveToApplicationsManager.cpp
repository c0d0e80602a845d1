/*
 * Offers to move the running bundle into the local Applications folder and, after a move, hands
 * over to the moved copy. tryToMoveToApplicationsForce runs copyAppToApplicationsForce with
 * afterMove as its move completion: the first part decides whether to ask and performs the move,
 * the second checks the destination, starts the copy and quits. Alerts, the move, the launch and
 * quitting go through m_environment, whose parts can be replaced one by one. The "do not show
 * again" choice lives in the user defaults and counts only for offers that are not forced.
 */
#include "screens/shell-ui/MoveToApplicationsManager.h"

#include "engine/shell-core/LoginItemsRegisterCenter.h"

#include "engine/texts/DialogsLocalizable.h"
#include "engine/texts/SystemAlertRequestWarningAlertsLocalizable.h"
#include "toolkit/cocoa/SheetHost.h"
#include "toolkit/cocoa/Sheets.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/Workspace.h"
#include "engine/removal-tasks/MoveToApplicationsPerformer.h"
#include "foundation/utilities/StringExtensions.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtWidgets/QCheckBox>

#include <memory>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcMoveToApplications, "purgo.shell.movetoapplications")

QString mainBundlePath()
{
    const platform::BundlePtr main = platform::Bundle::mainBundle();
    return main ? main->bundlePath() : QString();
}

/// The product name: the main bundle's "CFBundleName".
QString productName()
{
    const platform::BundlePtr main = platform::Bundle::mainBundle();
    return main ? main->objectForInfoDictionaryKey(QStringLiteral("CFBundleName")).toString() : QString();
}

// QFileInfo::exists follows links and is false for a link whose target is gone. The isSymLink test
// makes such a link count as present, so destinationPath does not take its name as free.
bool existsWithoutFollowing(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Leaves releaseRunningCopy empty, which is why afterMove tests it before the call.
MoveToApplicationsManager::Environment defaultEnvironment()
{
    MoveToApplicationsManager::Environment environment;
    environment.presentAlert = [](const SystemAlertPtr &alert, QWidget *window, SheetCompletion handler) {
        // Both ways answer through the handler, so code that depends on the response belongs there
        // and not after the presentAlert call.
        if (window) {
            tq_beginSheetModalForWindow(alert, window, std::move(handler));
            return;
        }
        const ModalResponse response = alert->runModal();
        if (handler)
            handler(response);
    };
    environment.moveApp = [](const QString &from, const QString &to, std::function<void(std::optional<QString>)> completion) {
        // The performer is kept until its result has been handed on (the result arrives on the
        // main thread; the release is queued behind it).
        auto holder = std::make_shared<std::shared_ptr<MoveToApplicationsPerformer>>(
            std::make_shared<MoveToApplicationsPerformer>());
        (*holder)->moveAppAtPath(from, to, [holder, completion](std::optional<QString> destination) {
            if (completion)
                completion(std::move(destination));
            // Emptying the holder lets go of the performer. Done directly here, that could destroy
            // the performer while its own callback is still running.
            platform::onMain([holder] { holder->reset(); });
        });
    };
    environment.launchApplication = [](const QString &bundlePath) {
        const auto launched = platform::Workspace::launchApplication(QUrl::fromLocalFile(bundlePath));
        if (!launched)
            qCWarning(lcMoveToApplications) << "the moved application did not start:" << launched.error().toString();
        return launched.ok();
    };
    environment.terminate = [] { QCoreApplication::quit(); };
    return environment;
}

} // namespace

MoveToApplicationsManager &MoveToApplicationsManager::shared()
{
    static MoveToApplicationsManager instance;
    return instance;
}

MoveToApplicationsManager::MoveToApplicationsManager() : m_environment(defaultEnvironment()) {}

// Merges part by part: an empty function leaves the present one in place, so a part cannot be
// cleared this way. resetEnvironment brings all defaults back.
void MoveToApplicationsManager::setEnvironment(Environment environment)
{
    if (environment.presentAlert)
        m_environment.presentAlert = std::move(environment.presentAlert);
    if (environment.moveApp)
        m_environment.moveApp = std::move(environment.moveApp);
    if (environment.launchApplication)
        m_environment.launchApplication = std::move(environment.launchApplication);
    if (environment.releaseRunningCopy)
        m_environment.releaseRunningCopy = std::move(environment.releaseRunningCopy);
    if (environment.terminate)
        m_environment.terminate = std::move(environment.terminate);
}

void MoveToApplicationsManager::resetEnvironment()
{
    m_environment = defaultEnvironment();
}

void MoveToApplicationsManager::tryToMoveToApplicationsForce(bool force, QWidget *window, Completion completion)
{
    // The window may be destroyed while the alert shows or the bundle moves. The QPointer then
    // turns null, and the default presentAlert shows a later alert modally instead of using a
    // dangling pointer.
    const QPointer<QWidget> sheetWindow = window;
    copyAppToApplicationsForce(
        force, window, [this, sheetWindow](const QString &destination) { afterMove(destination, sheetWindow); },
        std::move(completion));
}

// The order matters: the destination is checked before the running copy gives up its place, and
// that happens before the launch. This copy quits only once something exists at the destination.
void MoveToApplicationsManager::afterMove(const QString &destination, QWidget *window) const
{
    const QString name = productName();
    if (!existsWithoutFollowing(destination)) {
        // Nothing arrived: this copy is the only one, it stays and says so.
        const SystemAlertPtr failed = SystemAlert::alertWithMessageText(
            DialogsLocalizable::moveToApplicationsFailedTitleWithAppName(name), std::nullopt, std::nullopt, std::nullopt,
            DialogsLocalizable::moveToApplicationsFailedMessageWithAppName(name));
        m_environment.presentAlert(failed, window, [](ModalResponse) {});
        return;
    }
    // The moved copy must find no running copy to hand itself over to.
    if (m_environment.releaseRunningCopy)
        m_environment.releaseRunningCopy();
    // A missing launcher counts as a failed start and leads to the alert below.
    const bool launched = m_environment.launchApplication && m_environment.launchApplication(destination);
    // Copied so that the alert's handler has its own function and does not depend on
    // m_environment, which may be replaced while the alert is open.
    const auto terminate = m_environment.terminate;
    if (launched) {
        if (terminate)
            terminate();
        return;
    }
    // The copy is in place but did not start: the user learns where it is, then this copy,
    // which runs from the wrong place, quits.
    const SystemAlertPtr notStarted = SystemAlert::alertWithMessageText(
        DialogsLocalizable::moveToApplicationsNotStartedTitleWithAppName(name), std::nullopt, std::nullopt, std::nullopt,
        DialogsLocalizable::moveToApplicationsNotStartedMessageWithAppName(name));
    m_environment.presentAlert(notStarted, window, [terminate](ModalResponse) {
        if (terminate)
            terminate();
    });
}

// `completion` answers the offer, `moveCompletion` runs only after a successful move. The early
// exits come in a fixed order: no known folders, already inside one, suppressed by the user, no
// local folder; none of them shows an alert.
void MoveToApplicationsManager::copyAppToApplicationsForce(bool force, QWidget *window, MoveCompletion moveCompletion,
                                                           Completion completion)
{
    const auto finish = [completion](bool result) {
        if (completion)
            completion(result);
    };
    const QString bundlePath = mainBundlePath();
    const QStringList folders = LoginItemsRegisterCenter::applicationsDirectories();
    if (folders.isEmpty()) {
        finish(true);
        return;
    }
    // Being inside any of the listed folders is enough, although a move goes only to the local
    // one.
    for (const QString &folder : folders) {
        if (StringParentFolder::isInFolder(bundlePath, folder)) {
            finish(true);
            return;
        }
    }
    if (!force && platform::UserDefaults::standard()->boolean(suppressKey, false)) {
        finish(false);
        return;
    }
    const QString local = localApplicationsDirectory();
    if (local.isEmpty()) {
        finish(true);
        return;
    }
    const QString destination = destinationPath(bundlePath, local);
    const SystemAlertPtr alert = buildMoveToApplicationsAlert(force, bundlePath, destination);
    const QPointer<QWidget> sheetWindow = window;
    // The handler holds the alert because it reads the checkbox and the button's response code
    // after the user has answered.
    m_environment.presentAlert(alert, window, [this, alert, force, bundlePath, destination, moveCompletion, finish, sheetWindow](ModalResponse response) {
        // The box counts whichever button was pressed. The choice is written before the move
        // begins, since a successful move can end in this process quitting.
        if (!force && alert->suppressionButton() && alert->suppressionButton()->isChecked()) {
            const platform::UserDefaultsPtr defaults = platform::UserDefaults::standard();
            defaults->set(suppressKey, true);
            defaults->synchronize();
        }
        // Button 0 is the move button, by the order in which buildMoveToApplicationsAlert adds
        // them.
        if (response == alert->responseOfButton(0) && m_environment.moveApp) {
            m_environment.moveApp(bundlePath, destination, [this, moveCompletion, sheetWindow](std::optional<QString> moved) {
                if (moved) {
                    if (moveCompletion)
                        moveCompletion(*moved);
                    return;
                }
                // The program stays where it is and says so.
                const QString name = productName();
                const SystemAlertPtr failed = SystemAlert::alertWithMessageText(
                    DialogsLocalizable::moveToApplicationsFailedTitleWithAppName(name), std::nullopt, std::nullopt, std::nullopt,
                    DialogsLocalizable::moveToApplicationsFailedMessageWithAppName(name));
                m_environment.presentAlert(failed, sheetWindow, [](ModalResponse) {});
            });
        }
        // Reached for either button, and it does not wait for the move's result: false says that
        // this copy was not in an Applications folder when asked.
        finish(false);
    });
}

// With the key removed, the read in copyAppToApplicationsForce falls back to its default of false
// and the offer shows again.
void MoveToApplicationsManager::resetDontShowState()
{
    const platform::UserDefaultsPtr defaults = platform::UserDefaults::standard();
    defaults->remove(suppressKey);
    defaults->synchronize();
}

QString MoveToApplicationsManager::localApplicationsDirectory()
{
    return platform::SystemRoot::resolve(QStringLiteral("/Applications"));
}

// The first candidate keeps the bundle's file name; numbered ones use the product name. For
// "/Volumes/Disk/Tool.app", product "Tool" and folder "/Applications", the candidates are
// "Tool.app", then "Tool (1).app", then "Tool (2).app". The name is free when checked but not
// reserved.
QString MoveToApplicationsManager::destinationPath(const QString &bundlePath, const QString &folder)
{
    const QFileInfo bundle(bundlePath);
    QString destination = folder + QLatin1Char('/') + bundle.fileName();
    const QString extension = bundle.suffix();
    // completeBaseName drops just the last suffix, so "My.Tool.app" gives "My.Tool".
    const QString name = productName().isEmpty() ? bundle.completeBaseName() : productName();
    for (int n = 1; existsWithoutFollowing(destination); ++n)
        destination = folder + QLatin1Char('/') + QStringLiteral("%1 (%2).%3").arg(name).arg(n).arg(extension);
    return destination;
}

SystemAlertPtr MoveToApplicationsManager::buildMoveToApplicationsAlert(bool force, const QString &appPath, const QString &toPath)
{
    Q_UNUSED(appPath)
    Q_UNUSED(toPath)
    const QString name = productName();
    SystemAlertPtr alert = SystemAlert::make();
    // The order fixes the indices: move is 0, which the answer handler compares with, and cancel
    // or later is 1, which Escape uses.
    alert->addButtonWithTitle(DialogsLocalizable::moveToApplicationMoveButtonTitle());
    alert->addButtonWithTitle(force ? DialogsLocalizable::moveToApplicationCancelButtonTitle()
                                    : DialogsLocalizable::moveToApplicationLaterButtonTitle());
    // Escape answers as Later (or Cancel) does.
    alert->setEscapeButtonIndex(1);
    alert->setMessageText(DialogsLocalizable::moveToApplicationsAlertTitleWithAppName(name));
    alert->setInformativeText(DialogsLocalizable::moveToApplicationsAlertMessageWithAppName(name));
    if (!force) {
        alert->setShowsSuppressionButton(true);
        alert->suppressionButton()->setText(SystemAlertRequestWarningAlertsLocalizable::warningAlertSuppressionCheckboxTitle());
    }
    return alert;
}

} // namespace purgo
