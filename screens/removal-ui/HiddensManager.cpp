/*
 * Reveals a file in Finder and, if hidden files are not being shown, first offers to switch them
 * on. A request runs through a chain of callbacks: a check script reads the present state, an
 * alert asks the user, a second script switches, and then the file is revealed. Before a script
 * runs, its copy in the Application Scripts folder is compared with the shipped bytes and replaced
 * if it differs. An atomic flag admits one request at a time and has to be cleared wherever the
 * chain ends. Script errors that point to a missing permission become an alert leading to the
 * matching settings pane.
 */
#include "screens/removal-ui/HiddensManager.h"

#include "screens/details/AppDependenciesVC.h"
#include "foundation/links/PGLink.h"
#include "engine/texts/AppDependenciesLocalizable.h"
#include "engine/texts/HiddenManagerLocalizable.h"
#include "foundation/base/MacOSVersion.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/SystemRoot.h"
#include "platform/desktop/Workspace.h"
#include "engine/removal-tasks/HiddenFilesScripts.h"
#include "foundation/utilities/BundleExtensions.h"
#include "foundation/utilities/FileManagerUtils.h"
#include "foundation/utilities/SystemUtilities.h"
#include "foundation/utilities/UrlExtensions.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTemporaryFile>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcHiddens, "purgo.removal.hiddens")

constexpr ModalResponse kFirstButton = 1000;
// Responses follow the order in which buttons were added to the alert: 1000 for the first, 1001
// for the second. Swapping two addButtonWithTitle calls therefore swaps what the answers mean.
constexpr ModalResponse kSecondButton = 1001;
// Both how-to links, the one in the offer's accessory and the one on the turned-on alert, go
// through this link type.
constexpr int kShowHiddenFilesHowTo = 6;

// Used as the domain of the errors made here. It is never empty: a missing main bundle or one
// without an identifier gives the fixed name.
QString bundleIdentifier()
{
    const platform::BundlePtr main = platform::Bundle::mainBundle();
    const QString identifier = main ? main->bundleIdentifier() : QString();
    return identifier.isEmpty() ? QStringLiteral("com.quillory.Purgo-Tri") : identifier;
}

// The code is -1 whatever went wrong, so errors differ by their message alone, and that is what
// displayInformationAboutAccessError looks at.
platform::Error bundleError(const QString &message)
{
    return platform::Error(bundleIdentifier(), -1, message);
}

/// The installed file may run as ours: a regular file of this user, no link, writable by no one
/// else, holding exactly the shipped bytes.
bool isTrustedCopy(const QString &path, const QByteArray &shipped)
{
    // lstat looks at the path itself and not at what a link points to, so a link fails the
    // regular-file test below even if its target would pass.
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    // The mask is 0022: mode 0644 leaves 0 and passes, 0664 leaves 0020 and is refused.
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Compares the full contents, so a script that ships with different bytes in a later release
    // no longer matches and gets installed again.
    return file.readAll() == shipped;
}

} // namespace

RevealInFinderHiddensAlertVC::RevealInFinderHiddensAlertVC(QObject *parent)
    : ViewController(QStringLiteral("RevealInFinderHiddensAlertVC"), parent)
{
}

// Creates the two widgets without texts; viewDidLoad fills them in and decides whether the
// checkbox stays.
void RevealInFinderHiddensAlertVC::loadView()
{
    auto *root = new QWidget;
    auto *column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    m_howToButton = new QPushButton(root);
    m_howToButton->setFlat(true);
    m_howToButton->setCursor(Qt::PointingHandCursor);
    m_suppressionButton = new QCheckBox(root);
    column->addWidget(m_howToButton, 0, Qt::AlignLeft);
    column->addWidget(m_suppressionButton, 0, Qt::AlignLeft);
    connect(m_howToButton, &QPushButton::clicked, this, &RevealInFinderHiddensAlertVC::howToButtonPressed);
    setView(root);
}

void RevealInFinderHiddensAlertVC::viewDidLoad()
{
    ViewController::viewDidLoad();
    m_howToButton->setText(AppDependenciesLocalizable::showInFinderHiddenItemAlertHowToLinkTitle());
    m_suppressionButton->setText(AppDependenciesLocalizable::showInFinderHiddenItemAlertDoNotShowAgainCheckboxTitle());
    // The checkbox always gets made and is taken away here if unwanted. Its layout drops a deleted
    // widget by itself, but the bottom spacing has to be reduced by hand.
    if (!m_showSuppressionButton) {
        delete m_suppressionButton.data();
        m_windowBottomSpacing -= suppressionButtonSpace;
    }
    if (auto *layout = qobject_cast<QVBoxLayout *>(view()->layout()))
        layout->setContentsMargins(0, 0, 0, int(m_windowBottomSpacing) - 20);
    // Comes last, since the size depends on the texts, the checkbox and the margin set above.
    view()->adjustSize();
}

// The controller doesn't open the page itself but passes the address to the function given by
// setOpenURL; without an address or a function a click does nothing.
void RevealInFinderHiddensAlertVC::howToButtonPressed()
{
    const std::optional<QUrl> url =
        UrlExtensions::URLWithUTMmarksFromString(ObjcLinkManager::strForLinkType(kShowHiddenFilesHowTo));
    if (url && m_openURL)
        m_openURL(*url);
}

// The manager has to live in a shared_ptr, because its methods call shared_from_this(), which
// throws for an object that no shared_ptr owns.
std::shared_ptr<HiddensManager> HiddensManager::sharedManager()
{
    static const auto instance = std::make_shared<HiddensManager>();
    return instance;
}

HiddensManager::HiddensManager(HiddensEnvironment environment)
    : m_environment(std::move(environment))
{
    // A version set in the environment wins over the system's. It selects the switching script:
    // "12.6" is below 13 and gives type 1 (showAndRelaunch), while "13" or "13.1" gives type 0
    // (switchVisibility).
    const std::optional<QString> version =
        m_environment.systemVersion ? m_environment.systemVersion : MacOSVersion().version();
    // An unknown version counts as a new system.
    m_scriptType = !version || MacOSVersion::compareNumeric(*version, QStringLiteral("13")) >= 0 ? 0 : 1;
}

bool HiddensManager::isItemHidden(const QString &path) const
{
    if (path.isEmpty())
        return false;
    // A leading dot decides without a look at the disk, so it also holds for a file that doesn't
    // exist. Only the last path component counts: "/a/.b/c" is not hidden by its name.
    if (QFileInfo(path).fileName().startsWith(QLatin1Char('.')))
        return true;
    return platform::FileSystem::isHidden(path);
}

void HiddensManager::showHiddenFileAt(const QString &path, QWidget *window)
{
    // The window is tested first, so a call without one returns before the flag is touched.
    // exchange() reads and sets in one step, and a call made while a request is running is
    // dropped, not queued.
    if (!window || m_isUpdating.exchange(true))
        return;
    auto self = shared_from_this();
    // The window may be closed while a script runs or an alert is up; this pointer then turns
    // null, while `self` keeps the manager alive until the chain ends.
    QPointer<QWidget> guardedWindow(window);
    // Every branch below must end here exactly once. One that returned without it would leave the
    // flag set, and later requests would be ignored for good.
    auto finish = [self, guardedWindow](std::optional<platform::Error> error) {
        if (error)
            self->displayInformationAboutAccessError(error, guardedWindow);
        self->m_isUpdating = false;
    };
    loadHiddenFilesVisibilityStateWithCompletion(
        [self, path, guardedWindow, finish](bool shown, std::optional<platform::Error> error) {
            if (error) {
                finish(error);
                return;
            }
            // Nothing to ask in this case, so the file is revealed even if the window has gone in
            // the meantime.
            if (shown) {
                self->showFileInFinder(path);
                finish(std::nullopt);
                return;
            }
            // With no window left to ask on, the request ends quietly.
            if (!guardedWindow) {
                finish(std::nullopt);
                return;
            }
            self->showAlertOfferUserToTurnOnHiddenFilesVisibilityWith(
                path, guardedWindow, [self, path, guardedWindow, finish](bool accepted) {
                    if (!accepted) {
                        finish(std::nullopt);
                        return;
                    }
                    self->setVisibleHiddenFilesWithCompletion(
                        [self, path, guardedWindow, finish](std::optional<platform::Error> switchError) {
                            if (switchError) {
                                finish(switchError);
                                return;
                            }
                            self->showFileInFinder(path);
                            // The file is already revealed by now; only the note that hidden files
                            // are on needs the window.
                            if (guardedWindow)
                                self->showAlertHiddenFilesIsTurnedOnWithWindow(guardedWindow);
                            finish(std::nullopt);
                        });
                });
        });
}

void HiddensManager::showFileInFinder(const QString &path)
{
    const QUrl url = QUrl::fromLocalFile(path);
    // A function set in the environment takes the place of the system call. The other environment
    // members used in this file work the same way.
    if (m_environment.revealUrl)
        m_environment.revealUrl(url);
    else
        Workspace::revealInFinderUrl(url);
}

// Judges the state by what the check script lists: one item whose "keyData" starts with a dot is
// enough. Items "Docs" and ".profile" give true; "Docs" alone, an empty list or no result gives
// false without an error.
void HiddensManager::loadHiddenFilesVisibilityStateWithCompletion(
    std::function<void(bool shown, std::optional<platform::Error>)> completion)
{
    executeAppleScript(HiddenFilesScripts::check,
                       [completion](std::optional<QVariant> result, std::optional<platform::Error> error) {
                           if (error) {
                               completion(false, error);
                               return;
                           }
                           bool shown = false;
                           for (const QVariant &item : result ? result->toList() : QVariantList()) {
                               if (item.toMap().value(QStringLiteral("keyData")).toString().startsWith(QLatin1Char('.'))) {
                                   shown = true;
                                   break;
                               }
                           }
                           completion(shown, std::nullopt);
                       });
}

void HiddensManager::present(const SystemAlertPtr &alert, QWidget *window, SheetCompletion answer)
{
    if (m_environment.presentSheet)
        m_environment.presentSheet(alert, window, std::move(answer));
    else
        alert->beginSheetModalForWindow(window, std::move(answer));
}

void HiddensManager::open(const QUrl &url) const
{
    if (m_environment.openURL)
        m_environment.openURL(url);
    else
        (void)platform::Workspace::openURL(url);
}

void HiddensManager::showAlertOfferUserToTurnOnHiddenFilesVisibilityWith(const QString &path, QWidget *window,
                                                                         std::function<void(bool accepted)> completion)
{
    const QString name = QFileInfo(path).fileName();
    bool isDirectory = false;
    // A path where nothing exists counts as a file here, so it gets the file texts.
    const bool folder = FileManagerUtils::fileExistsWithoutTraversingSymbolicLinkAtPath(path, &isDirectory) && isDirectory;
    auto alert = SystemAlert::make();
    // Made without a parent, so nothing else deletes it: the answer handler below has to.
    auto *accessory = new RevealInFinderHiddensAlertVC;
    // Holds the manager weakly, so the link's handler doesn't keep it alive; once the manager has
    // gone, a click does nothing.
    accessory->setOpenURL([self = weak_from_this()](const QUrl &url) {
        if (const auto manager = self.lock())
            manager->open(url);
    });
    alert->setAccessoryView(accessory->view());
    m_accessoryViewController = accessory;
    m_currentDisplayingAlert = alert;
    if (folder) {
        alert->setMessageText(AppDependenciesLocalizable::showInFinderHiddenItemAlertTitleForFolderName(name));
        alert->setInformativeText(AppDependenciesLocalizable::showInFinderHiddenItemAlertMessageAboutFolder());
    } else {
        alert->setMessageText(AppDependenciesLocalizable::showInFinderHiddenItemAlertTitleForFileName(name));
        alert->setInformativeText(AppDependenciesLocalizable::showInFinderHiddenItemAlertMessageAboutFile());
    }
    // Must stay the first button, because the handler takes kFirstButton as consent and any other
    // response as a refusal.
    alert->addButtonWithTitle(AppDependenciesLocalizable::showInFinderHiddenItemAlertEnableVisibilityModeButtonTitle());
    alert->addButtonWithTitle(AppDependenciesLocalizable::showInFinderHiddenItemAlertCancelButtonTitle());
    auto self = shared_from_this();
    present(alert, window, [self, accessory, completion](ModalResponse response) {
        completion(response == kFirstButton);
        self->m_currentDisplayingAlert.reset();
        self->m_accessoryViewController = nullptr;
        // Deferred, so the accessory and its widgets outlive the handler that is now running.
        accessory->deleteLater();
    });
}

void HiddensManager::showAlertHiddenFilesIsTurnedOnWithWindow(QWidget *window)
{
    auto alert = SystemAlert::make();
    m_currentDisplayingAlert = alert;
    alert->setMessageText(HiddenManagerLocalizable::hiddenFilesVisibilityWasTurnedOnMessageText());
    alert->setInformativeText(HiddenManagerLocalizable::hiddenFilesVisibilityWasTurnedOnInformativeText());
    alert->addButtonWithTitle(HiddenManagerLocalizable::hiddenFilesVisibilityWasTurnedOnOkButton());
    alert->addButtonWithTitle(HiddenManagerLocalizable::hiddenFilesVisibilityWasTurnedOnHowToButton());
    auto self = shared_from_this();
    present(alert, window, [self](ModalResponse response) {
        // Just the how-to button, added second, does anything; other responses only let the alert
        // go.
        if (response == kSecondButton) {
            if (const std::optional<QUrl> url = ObjcLinkManager::urlForLinkType(kShowHiddenFilesHowTo))
                self->open(*url);
        }
        self->m_currentDisplayingAlert.reset();
    });
}

void HiddensManager::setVisibleHiddenFilesWithCompletion(ErrorCompletion completion)
{
    executeAppleScriptForSwitchingVisibility(
        m_scriptType == 1 ? HiddenFilesScripts::showAndRelaunch : HiddenFilesScripts::switchVisibility,
        std::move(completion));
}

// Drops the script's result: for switching, the absence of an error is the success.
void HiddensManager::executeAppleScriptForSwitchingVisibility(const QString &name, ErrorCompletion completion)
{
    executeAppleScript(name, [completion](std::optional<QVariant>, std::optional<platform::Error> error) {
        completion(error);
    });
}

// True for the one script after which executeAppleScript brings the program back to the front.
bool HiddensManager::doScriptWithNameChangesFocus(const QString &name)
{
    return name == HiddenFilesScripts::switchVisibility;
}

// An empty path means failure, and `error` may be null if the reason isn't wanted. Otherwise the
// result is the folder, the name and ".scpt".
QString HiddensManager::scriptFilePathWithName(const QString &name, platform::Error *error)
{
    const QString folder = AppleScriptsManager2::applicationScriptsFolder();
    if (folder.isEmpty()) {
        if (error)
            *error = bundleError(QStringLiteral("the Application Scripts folder is unknown"));
        return {};
    }
    return folder + QLatin1Char('/') + name + QStringLiteral(".scpt");
}

// Gives false when a matching copy is already there and true when one was written. Both are
// successes, so the caller has to test the Result itself and not the value in it.
platform::Result<bool> HiddensManager::installScript(const QString &name, const QString &path) const
{
    const std::optional<QByteArray> shipped = HiddenFilesScripts::shippedBytes(name);
    if (!shipped)
        return platform::Result<bool>(bundleError(QStringLiteral("the script %1 is not among the resources").arg(name)));
    // Comes before the access test, so a copy already in place can be used even when the home
    // folder isn't writable.
    if (isTrustedCopy(path, *shipped))
        return false;
    const bool accessible = m_environment.isUserFolderAccessible
                                ? m_environment.isUserFolderAccessible()
                                : ::access(QFile::encodeName(platform::SystemRoot::home()).constData(), R_OK | W_OK | X_OK) == 0;
    if (!accessible)
        return platform::Result<bool>(bundleError(QStringLiteral("the home folder is not accessible")));
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return platform::Result<bool>(bundleError(QStringLiteral("cannot make %1").arg(folder)));
    // Written beside the target and renamed over it: a link or a stranger's file at the path is
    // replaced, never written through (a saved file would follow a link).
    QTemporaryFile temp(folder + QStringLiteral("/.install-XXXXXX"));
    // A short write counts as a failure. The flush is needed before the rename below, since bytes
    // still in the buffer would otherwise be missing from the installed file.
    if (!temp.open() || temp.write(*shipped) != shipped->size() || !temp.flush())
        return platform::Result<bool>(platform::Error(bundleIdentifier(), -1, temp.errorString()));
    // Mode 0600 has none of the bits that isTrustedCopy refuses, so the next run finds this copy
    // acceptable.
    temp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Both names are in one folder and so on one file system, where rename() replaces the target
    // in a single step. If it fails, the temporary file is removed when `temp` goes out of scope.
    if (::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return platform::Result<bool>(bundleError(QStringLiteral("cannot install %1").arg(name)));
    // The file now has its final name, so there is nothing left under the temporary one for the
    // destructor to remove.
    temp.setAutoRemove(false);
    return true;
}

// Installs the script if needed, runs it and reports on the main thread, with an error or with the
// script's result. The result may itself be empty without that being an error.
void HiddensManager::executeAppleScript(
    const QString &name, std::function<void(std::optional<QVariant> result, std::optional<platform::Error>)> completion)
{
    // Failures found before the script starts take the same route to the main thread as those from
    // the script.
    auto fail = [completion](const platform::Error &error) {
        platform::onMain([completion, error] { completion(std::nullopt, error); });
    };
    platform::Error pathError;
    const QString path = scriptFilePathWithName(name, &pathError);
    if (path.isEmpty()) {
        fail(pathError);
        return;
    }
    const platform::Result<bool> installed = installScript(name, path);
    if (!installed) {
        fail(installed.error());
        return;
    }
    const bool focus = doScriptWithNameChangesFocus(name);
    const bool isActive = m_environment.isApplicationActive
                              ? m_environment.isApplicationActive()
                              : QGuiApplication::applicationState() == Qt::ApplicationActive;
    // Noted before the run, because the script can take the focus away; asking afterwards would
    // give the wrong answer. A program that was in the background stays there.
    const bool wasActive = focus && isActive;
    const UserAppleScriptExecutorPtr executor =
        m_environment.executor ? m_environment.executor : AppleScriptsManager2::shared()->executor();
    QPointer<QWidget> active = QApplication::activeWindow();
    auto self = shared_from_this();
    const bool started = executor && executor->execute(
        path, QString(), {},
        [self, wasActive, active, completion](std::optional<QVariant> result, std::optional<QString> error) {
            // Windows may be raised and alerts shown from here on, and Qt allows that on the main
            // thread only.
            platform::onMain([self, wasActive, active, completion, result, error] {
                // Focus is handed back before `completion` runs, so an alert that it shows appears
                // over the program's active window.
                if (wasActive) {
                    if (self->m_environment.activateApplication) {
                        self->m_environment.activateApplication(active);
                    } else if (active) {
                        active->raise();
                        active->activateWindow();
                    }
                }
                if (error)
                    completion(std::nullopt, platform::Error(bundleIdentifier(), -1, *error));
                else
                    completion(result, std::nullopt);
            });
        });
    // Also reached without an executor. A false answer is taken to mean that the callback won't
    // come; if it came as well, `completion` would run twice.
    if (!started)
        fail(bundleError(QStringLiteral("the script %1 cannot be run").arg(name)));
}

QString HiddensManager::appName() const
{
    if (m_environment.appName)
        return *m_environment.appName;
    const platform::BundlePtr main = platform::Bundle::mainBundle();
    return main ? BundleExtensions::appName(*main).value_or(QStringLiteral("Purgo")) : QStringLiteral("Purgo");
}

// Picks the alert by searching the error's text. A message with -1743 that names Finder leads to
// the Finder texts and the automation pane; one with 1002 leads to the accessibility texts and
// pane. Without an error or a window it does nothing.
void HiddensManager::displayInformationAboutAccessError(const std::optional<platform::Error> &error, QWidget *window)
{
    if (!error || !window)
        return;
    const QString description = error->message();
    QString title;
    QString message;
    QString pane;
    const QString name = appName();
    if (description.contains(QStringLiteral("-1743"))) {
        // Tested before System Events, so a message naming both gets the Finder texts.
        if (description.contains(QStringLiteral("Finder"))) {
            title = HiddenManagerLocalizable::accessNotGrantedForFinderAutomationTitleWithAppName(name);
            message = isNewSystem() ? HiddenManagerLocalizable::accessNotGrantedForFinderAutomationMessageLPSettingsWithAppName(name)
                                    : HiddenManagerLocalizable::accessNotGrantedForFinderAutomationMessageWithAppName(name);
        } else if (description.contains(QStringLiteral("System Events"))) {
            title = HiddenManagerLocalizable::accessNotGrantedForSystemEventsAutomationTitleWithAppName(name);
            message = isNewSystem()
                          ? HiddenManagerLocalizable::accessNotGrantedForSystemEventsAutomationMessageLPSettingsWithAppName(name)
                          : HiddenManagerLocalizable::accessNotGrantedForSystemEventsAutomationMessageWithAppName(name);
        } else {
            // No known permission matches, so there is no pane to offer: the failure is logged and
            // the user sees no alert.
            qCInfo(lcHiddens) << "switching hidden files failed:" << description;
            return;
        }
        pane = automationPane;
    } else if (description.contains(QStringLiteral("1002"))) {
        title = HiddenManagerLocalizable::accessNotGrantedForAccessibilityTitleWithAppName(name);
        message = isNewSystem() ? HiddenManagerLocalizable::accessNotGrantedForAccessibilityMessageUPSettingsWithAppName(name)
                                : HiddenManagerLocalizable::accessNotGrantedForAccessibilityMessageWithAppName(name);
        pane = accessibilityPane;
    } else {
        qCInfo(lcHiddens) << "switching hidden files failed:" << description;
        return;
    }
    auto alert = SystemAlert::make();
    alert->setMessageText(title);
    alert->setInformativeText(message);
    alert->addButtonWithTitle(isNewSystem() ? HiddenManagerLocalizable::accessNotGrantedButtonOpenSystemPreferencesUPSettings()
                                            : HiddenManagerLocalizable::accessNotGrantedButtonOpenSystemPreferences());
    m_currentDisplayingAlert = alert;
    auto self = shared_from_this();
    // The pane's address is copied into the handler, since the local variable is gone when the
    // answer comes.
    present(alert, window, [self, pane](ModalResponse response) {
        if (response == kFirstButton)
            self->open(QUrl(pane));
        self->m_currentDisplayingAlert.reset();
    });
}

} // namespace purgo
