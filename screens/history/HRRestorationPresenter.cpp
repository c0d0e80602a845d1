/*
 * Runs one opening of the history window: it shows the window as a sheet, scans the logs, asks for
 * disk access when the scan needs it, and answers the window's requests to restore, clear and
 * close. The latest scan result is shared state: showing a scan stores it, and both deleting
 * history and putting Dock tiles back read it. Asynchronous callbacks hold the presenter weakly
 * and do its part of the work only if it still exists. Questions and messages go through one alert
 * helper, and the counts of restored files collect in a pool that the listener receives on
 * closing.
 */
#include "screens/history/HRRestorationPresenter.h"

#include "engine/history/model/HRCustomLogs.h"
#include "screens/history/HRFileRestorationWindowController.h"
#include "foundation/links/PGLink.h"
#include "engine/history/model/HRCustomLogs.h"
#include "engine/history/model/HRStringsLocalizable.h"
#include "screens/history/HRHistoryWidgets.h"
#include "toolkit/cocoa/SheetHost.h"
#include "toolkit/cocoa/Sheets.h"
#include "toolkit/common-controls/DecorativeTextViewContainer.h"
#include "toolkit/common-controls/diskaccess/InstructionPopup.h"
#include "platform/Dispatch.h"
#include "platform/desktop/Workspace.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <cmath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcHistoryPresenter, "purgo.history.presenter")

constexpr ModalResponse FirstButton = ModalResponseCode::alertFirstButtonReturn;

// Button order matters: the first text becomes the button that answers with `FirstButton`, which
// callers read as consent, so the confirming button has to lead the list.
SystemAlertPtr makeAlert(const QString &message, const QString &informative, const QStringList &buttons)
{
    SystemAlertPtr alert = SystemAlert::make();
    alert->setMessageText(message);
    alert->setInformativeText(informative);
    for (const QString &button : buttons)
        alert->addButtonWithTitle(button);
    return alert;
}

// Does nothing when the link has no URL.
void openHelp(PGLink link)
{
    if (const std::optional<QUrl> url = PGLinkItem::info(link).url)
        static_cast<void>(platform::Workspace::openURL(*url));
}

} // namespace

// Construction takes two steps because `weak_from_this` is still empty inside the constructor. The
// callbacks that need it are attached by `install`, once the shared pointer exists.
std::shared_ptr<HRRestorationPresenterImpl>
HRRestorationPresenterImpl::create(QWidget *parentWindow,
                                   const std::weak_ptr<HRFileRestorationWindowControllerListener> &listener,
                                   Environment environment)
{
    auto presenter = std::make_shared<HRRestorationPresenterImpl>(Private{}, parentWindow, listener, std::move(environment));
    presenter->install();
    return presenter;
}

HRRestorationPresenterImpl::HRRestorationPresenterImpl(Private, QWidget *parentWindow,
                                                       const std::weak_ptr<HRFileRestorationWindowControllerListener> &listener,
                                                       Environment environment)
    : m_parentWindow(parentWindow), m_restorationWindowListener(listener),
      m_resultsPool(std::make_shared<HRResultsPoolImpl>()), m_restore(std::move(environment.restore)),
      m_putBackDockTiles(std::move(environment.putBackDockTiles)), m_gate(std::move(environment.gate))
{
    // Adapts the restorer's two-list answer to the single list this class uses: the tiles put back
    // are dropped and the ones not put back are passed on.
    if (!m_putBackDockTiles)
        m_putBackDockTiles = [](const QList<HRDockTilesRestorer::Backup> &backups, std::function<void(const QStringList &)> done) {
            HRDockTilesRestorer::putBack(backups, [done = std::move(done)](const QStringList &, const QStringList &notPutBack) {
                if (done)
                    done(notPutBack);
            });
        };
    m_restorationWindowController = HRFileRestorationWindowControllerImpl::create();
    // The sheet goes up during construction, before the action provider is attached and before any
    // scan. Its content arrives after `start`.
    if (m_restorationWindowController->window() && parentWindow)
        tq_beginSheet(parentWindow, m_restorationWindowController->window(), WindowCompletion());
    // The scanner, like the restore function, can be supplied through the environment; the
    // defaults apply when they are empty.
    m_scanner = environment.scanner ? std::move(environment.scanner) : std::make_shared<HRLogsScannerImpl>();
    if (!m_restore)
        m_restore = [](const QList<HRRemovalLogPtr> &logs, HRRestorationManager::RestoreCompletion completion) {
            HRRestorationManager::shared().restore(logs, std::move(completion));
        };
}

HRRestorationPresenterImpl::~HRRestorationPresenterImpl() = default;

void HRRestorationPresenterImpl::install()
{
    m_restorationWindowController->setActionProvider(weak_from_this());
    // The window controller keeps this block, so it captures the presenter weakly; a strong
    // capture would form an ownership cycle through `m_restorationWindowController`.
    m_restorationWindowController->setUserWantsCloseBlock([self = weak_from_this()] {
        if (const auto presenter = self.lock())
            presenter->close();
    });
}

void HRRestorationPresenterImpl::start()
{
    // The text shows after the current turn of the event loop.
    platform::onMain([self = weak_from_this()] {
        if (const auto presenter = self.lock())
            presenter->m_restorationWindowController->showProgress(HRStringsLocalizable::scanningProgressStateString());
    });
    // The first scan is the one allowed to ask for disk access; the later calls in this class pass
    // false.
    scanAndShow(true);
}

void HRRestorationPresenterImpl::scanAndShow(bool checkAccess)
{
    // The scanner's answer is moved to the main thread before the weak pointer is locked, so the
    // presenter and its widgets are touched there and a presenter that has gone in the meantime is
    // skipped.
    m_scanner->scan([self = weak_from_this(), checkAccess](const HRLogScanningResultPtr &result) {
        platform::onMain([self, result, checkAccess] {
            const auto presenter = self.lock();
            if (!presenter)
                return;
            if (checkAccess)
                presenter->handleScanResult(result);
            else
                presenter->showScanResult(result);
        });
    });
}

// Decides whether the first result can be shown as it is. If access is missing and then granted, a
// second scan replaces the result; if it is refused, the first result is shown with what it has.
void HRRestorationPresenterImpl::handleScanResult(const HRLogScanningResultPtr &result)
{
    if (!result || !result->needsFullDiskAccess()) {
        showScanResult(result);
        return;
    }
    checkFullDiskAccess([self = weak_from_this(), result](bool granted) {
        const auto presenter = self.lock();
        if (!presenter)
            return;
        // Passing false stops a second result that still reports missing access from raising the
        // same question again.
        if (granted)
            presenter->scanAndShow(false);
        else
            presenter->showScanResult(result);
    });
}

// Answers whether full access is available, asking the user if it is not. The answer comes
// synchronously when access is already granted or there is no window to carry an alert, and
// otherwise after the alert and possibly the instruction popup.
void HRRestorationPresenterImpl::checkFullDiskAccess(std::function<void(bool granted)> completion)
{
    const std::shared_ptr<HRFullDiskAccessGate> gate = m_gate ? m_gate : HRFullDiskAccessGate::shared();
    const bool granted = gate->fullAccessGranted();
    QWidget *window = m_restorationWindowController->window();
    if (granted || !window) {
        completion(granted);
        return;
    }
    const QString appName = HRPromotionHooks::currentAppName().value_or(QString());
    SystemAlertPtr alert = makeAlert(
        HRStringsLocalizable::needFullDiskAccessToCheckRecoverabilityAlert_title(),
        HRStringsLocalizable::needFullDiskAccessToCheckRecoverabilityAlert_descriptionWith(
            appName.isEmpty() ? QStringLiteral("Purgo") : appName),
        {HRStringsLocalizable::needFullDiskAccessToCheckRecoverabilityAlert_grantAccessButton(),
         HRStringsLocalizable::cancelButtonTitleAlert()});
    // The link view is built once the texts and buttons are set, because it takes its width from
    // the alert.
    alert->setAccessoryView(makeReadMoreView(*alert));
    presentAlert(alert, [self = weak_from_this(), gate, completion](ModalResponse response) {
        const auto presenter = self.lock();
        if (!presenter)
            return;
        // Any response other than the first button counts as refusal, and the scan at hand is then
        // shown.
        if (response != FirstButton) {
            completion(false);
            return;
        }
        // The popup is kept in a member while its sheet is up. If the gate supplies none, the
        // current access state is the answer.
        presenter->m_fullDiskAccessPresenter = gate->makeInstructionPopup();
        if (!presenter->m_fullDiskAccessPresenter) {
            completion(gate->fullAccessGranted());
            return;
        }
        presenter->m_fullDiskAccessPresenter->showAsSheet(presenter->m_restorationWindowController->window(), [self, gate,
                                                                                                         completion] {
            // Posting to the main queue lets the popup's closing callback return before the member
            // that holds the popup is cleared.
            platform::onMain([self, gate, completion] {
                const auto p = self.lock();
                if (!p)
                    return;
                p->m_fullDiskAccessPresenter = nullptr;
                // Closing the popup does not prove that access was given, so the gate is asked
                // again.
                completion(gate->fullAccessGranted());
            });
        });
    });
}

void HRRestorationPresenterImpl::showScanResult(const HRLogScanningResultPtr &result)
{
    // Stored even when null or unreadable, so later deletes and Dock restores work from the result
    // that was last shown.
    m_currentScanningResult = result;
    QList<HRRemovalLogSessionViewModelPtr> sessions;
    // A folder that could not be read shows as an empty history (nothing else will come).
    if (result && !result->logFolderUnavailable()) {
        HRRemovalLogViewModelFactoryImpl factory;
        for (const HRRemovalLogSessionPtr &session : result->sessions())
            if (HRRemovalLogSessionViewModelPtr model = factory.makeSessionViewModel(session))
                sessions.append(model);
    }
    m_restorationWindowController->showSessions(sessions);
}

// Shows one alert as a sheet over the history window. Without a window it returns and `completion`
// is not called, which is why the methods that wait for an answer check the window themselves
// first.
void HRRestorationPresenterImpl::presentAlert(const SystemAlertPtr &alert, std::function<void(ModalResponse)> completion)
{
    QWidget *window = m_restorationWindowController->window();
    if (!window)
        return;
    // Holds a reference to the alert for as long as its sheet is open.
    m_currentAlert = alert;
    tq_beginSheetModalForWindow(alert, window, [self = weak_from_this(), completion](ModalResponse response) {
        const auto presenter = self.lock();
        // Cleared before `completion` runs, because the completion may present another alert.
        // Clearing afterwards would drop the reference to that new one.
        if (presenter)
            presenter->m_currentAlert = nullptr;
        // Runs even if the presenter has gone, so a caller waiting for an answer still gets one;
        // completions that use the presenter lock it themselves.
        if (completion)
            completion(response);
    });
}

void HRRestorationPresenterImpl::showCustomAlert(const HRCustomAlert &alert)
{
    presentCustomAlert(alert, true);
}

// `resetsStatus` tells whether the window's status is cleared as well. A partly failed restore
// passes false because the result it shows afterwards belongs in that status.
void HRRestorationPresenterImpl::presentCustomAlert(const HRCustomAlert &alert, bool resetsStatus)
{
    if (!m_restorationWindowController->window())
        return;
    QString message;
    QString informative;
    bool showsFile = false;
    if (const auto *file = std::get_if<HRCustomAlert::CannotShowRestoredFile>(&alert.value)) {
        message = HRStringsLocalizable::messageTextCannotShowRestoredFileAlert();
        informative = HRStringsLocalizable::informativeTextCannotShowRestoredFileAlertWithFilePath(file->path);
        showsFile = true;
    } else if (const auto *some = std::get_if<HRCustomAlert::CannotRestoreSomeFiles>(&alert.value)) {
        message = HRStringsLocalizable::messageTextCannotRestoreSomeFilesAlert();
        informative = HRStringsLocalizable::informativeTextCannotRestoreSomeFilesAlertForCount(some->count);
    } else if (const auto *all = std::get_if<HRCustomAlert::CannotRestoreAllFiles>(&alert.value)) {
        message = HRStringsLocalizable::messageTextCannotRestoreFilesAlert();
        informative = HRStringsLocalizable::informativeTextCannotRestoreSomeFilesAlertForCount(all->count);
    } else {
        message = HRStringsLocalizable::messageTextNoFilesToRestoreAlert();
        informative = HRStringsLocalizable::informativeTextNoFilesToRestoreAlert();
    }
    // Failing to show a restored file has nothing to do with a running restore, so that alert
    // leaves the status alone.
    if (resetsStatus && !showsFile)
        m_restorationWindowController->clearStatus();
    presentAlert(makeAlert(message, informative, {HRStringsLocalizable::okButtonTitleAlert()}), {});
}

// Restores the chosen items, then sorts the failures by kind, puts Dock tiles back, updates the
// pool and the window, and finally calls `completion`, which also runs if the presenter has gone.
void HRRestorationPresenterImpl::restoreLogs(const QList<HRRemovalLogViewModelPtr> &items, std::function<void()> completion)
{
    QList<HRRemovalLogPtr> logs;
    // Null items and items without an original log are skipped, so the totals count the logs
    // handed over and not the rows selected.
    for (const HRRemovalLogViewModelPtr &item : items)
        if (HRRemovalLogPtr original = item ? item->original() : nullptr)
            logs.append(original);
    // The callback keeps the same log objects that were handed to the restore, because it reads
    // each one's final status from them.
    m_restore(logs, [self = weak_from_this(), logs, completion](qint64 errorsCount, qint64 totalCount) {
        if (const auto presenter = self.lock()) {
            // A file back whose list could not take it back counts as not restored, and is told
            // on its own rather than as a file that did not come back.
            // So does a file back whose background service is still off, with where to turn it on.
            QStringList inPart;
            QStringList stillOff;
            for (const HRRemovalLogPtr &log : logs) {
                if (log->status() == HRRemovalLogStatus::restorationCompletedWithError(HRRemovalLogStatusError::listNotUpdated))
                    inPart.append(QFileInfo(log->destURL().toLocalFile()).fileName());
                else if (log->status() == HRRemovalLogStatus::restorationCompletedWithError(HRRemovalLogStatusError::serviceStillOff))
                    stillOff.append(QFileInfo(log->destURL().toLocalFile()).fileName());
            }
            // Takes out the files that did come back but with something left undone. With 5 logs,
            // 3 errors, one list not updated and one service still off, 3 - 1 - 1 = 1 file is
            // really missing: the alert says 1, the pool gains 2 and the window shows 5 in total
            // with 3 failed.
            const qint64 filesNotBack = errorsCount - qint64(inPart.size()) - qint64(stillOff.size());
            // This may call back before returning, as it does when there is nothing to put back.
            // The weak pointer is locked again inside because the Dock work can also finish later.
            presenter->putBackDockTilesOf(logs, [self, inPart, stillOff](const QStringList &notInTheDock) {
                QStringList names = inPart;
                for (const QString &application : notInTheDock)
                    names.append(QFileInfo(application).fileName());
                if (const auto alive = self.lock(); alive && (!names.isEmpty() || !stillOff.isEmpty()))
                    alive->tellRestoredInPart(names, stillOff);
            });
            presenter->m_resultsPool->add(errorsCount, totalCount);
            if (filesNotBack >= 1) {
                // The two cases differ in the status too. When nothing came back, as with 4
                // missing out of 4, no result is shown below, so the alert clears the status
                // itself.
                if (filesNotBack != totalCount)
                    presenter->presentCustomAlert(HRCustomAlert::cannotRestoreSomeFiles(filesNotBack), false);
                else
                    presenter->presentCustomAlert(HRCustomAlert::cannotRestoreAllFiles(filesNotBack), true);
            }
            if (errorsCount != totalCount)
                presenter->m_restorationWindowController->showRestorationResult(totalCount, errorsCount);
            else if (totalCount == 0)
                presenter->m_restorationWindowController->clearStatus(); // nothing was restoring after all
        }
        if (completion)
            completion();
    });
}

// Tells in one alert about files that are back but incomplete. `names` mixes files whose list was
// not updated with applications missing from the Dock; a blank line separates them from the
// services. The caller makes sure that at least one list has entries.
void HRRestorationPresenterImpl::tellRestoredInPart(const QStringList &names, const QStringList &servicesOff)
{
    QStringList texts;
    if (!names.isEmpty())
        texts.append(HRStringsLocalizable::informativeTextRestoredInPartAlertWithNames(names.join(QStringLiteral(", "))));
    if (!servicesOff.isEmpty())
        texts.append(HRStringsLocalizable::informativeTextServicesStillOffAlertWithNames(servicesOff.join(QStringLiteral(", "))));
    presentAlert(makeAlert(HRStringsLocalizable::messageTextRestoredInPartAlert(), texts.join(QStringLiteral("\n\n")),
                           {HRStringsLocalizable::okButtonTitleAlert()}),
                 {});
}

// Pairs the restored applications with the Dock backup of the session that removed them. `done`
// receives the applications that could not be put back, and gets an empty list at once when there
// is no scan result or no such pair.
void HRRestorationPresenterImpl::putBackDockTilesOf(const QList<HRRemovalLogPtr> &logs,
                                                    std::function<void(const QStringList &notPutBack)> done)
{
    if (!m_currentScanningResult) {
        done({});
        return;
    }
    // Each restored application goes back into the Dock where the backup its removal logged had it.
    QList<HRDockTilesRestorer::Backup> backups;
    // Sessions are handled one by one so that an application is matched with its own removal's
    // backup. The pair is formed after the inner loop, so the order of the entries within a
    // session does not matter; with several Dock entries the last local one is used.
    for (const HRRemovalLogSessionPtr &session : m_currentScanningResult->sessions()) {
        QString backup;
        QStringList applications;
        for (const HRLogItemPtr &item : session->logs()) {
            if (const auto dock = std::dynamic_pointer_cast<HRDockStateLog>(item); dock && dock->url() && dock->url()->isLocalFile())
                backup = dock->url()->toLocalFile();
            const auto file = std::dynamic_pointer_cast<HRRemovalLog>(item);
            // `contains` compares pointers, so the logs have to be the very objects held by the
            // current scan result. The status has to be exactly `restored()`: an application that
            // came back with an error is left out, and so is any file whose name does not end in
            // ".app".
            if (file && logs.contains(file) && file->status() == HRRemovalLogStatus::restored()
                && file->destURL().toLocalFile().endsWith(QLatin1String(".app"), Qt::CaseInsensitive))
                applications.append(file->destURL().toLocalFile());
        }
        // A session with a backup and two applications, of which one was restored, yields one
        // entry holding that single path. A session lacking either half yields nothing.
        if (!backup.isEmpty() && !applications.isEmpty())
            backups.append({backup, applications});
    }
    if (backups.isEmpty()) {
        done({});
        return;
    }
    m_putBackDockTiles(backups, std::move(done));
}

// Asks before deleting. `all` decides only which question is asked; after consent, what is deleted
// is `groups`.
void HRRestorationPresenterImpl::clearHistory(const QList<HRRemovalLogGroupViewModelPtr> &groups, bool all,
                                              HRClearCompletion completion)
{
    if (!m_restorationWindowController->window())
        return;
    SystemAlertPtr alert;
    const QStringList buttons{HRStringsLocalizable::okButtonTitleAlert(), HRStringsLocalizable::cancelButtonTitleAlert()};
    if (all) {
        alert = makeAlert(HRStringsLocalizable::messageTextClearHistoryAlert(),
                          HRStringsLocalizable::informativeTextClearHistoryAlert(), buttons);
    } else if (!groups.isEmpty()) {
        // The question names the day of the first group, so with several groups the date shown is
        // that of the first.
        alert = makeAlert(HRStringsLocalizable::messageTextClearHistoryItemAlert(),
                          HRStringsLocalizable::informativeTextClearHistoryItemAlertWithLocalizedDate(
                              HRHistoryDateFormatter::dayString(groups.first()->date())),
                          buttons);
    } else {
        // Nothing was chosen, so the caller hears "not cleared" without an alert.
        if (completion)
            completion(false);
        return;
    }
    presentAlert(alert, [self = weak_from_this(), groups, completion](ModalResponse response) {
        const auto presenter = self.lock();
        // Deleting needs both consent and a living presenter; in every other case the caller is
        // told that nothing was cleared.
        if (response == FirstButton && presenter) {
            presenter->deleteHistory(groups, completion);
            return;
        }
        if (completion)
            completion(false);
    });
}

// Flattens the groups into their sessions and has the current scan result remove them.
// `completion` receives true only when no session stayed behind.
void HRRestorationPresenterImpl::deleteHistory(const QList<HRRemovalLogGroupViewModelPtr> &groups,
                                               HRClearCompletion completion)
{
    QList<HRRemovalLogSessionPtr> sessions;
    for (const HRRemovalLogGroupViewModelPtr &group : groups)
        for (const HRRemovalLogSessionViewModelPtr &model : group->sessions())
            if (HRRemovalLogSessionPtr session = model->session())
                sessions.append(session);
    if (!m_currentScanningResult) {
        if (completion)
            completion(false);
        return;
    }
    m_currentScanningResult->removeSessions(
        sessions, [self = weak_from_this(), completion](const QList<HRRemovalLogSessionPtr> &stayed) {
            // The list holds the sessions that could not be removed. If 1 of 3 stays, the caller
            // gets false although 2 are gone, and the new scan brings the rows up to date.
            if (stayed.isEmpty()) {
                if (completion)
                    completion(true);
                return;
            }
            // Some log files are still in place: the list keeps its rows, and a new scan shows
            // exactly the sessions that remain.
            qCWarning(lcHistoryPresenter) << stayed.size() << "removal logs could not be moved to the Trash";
            if (completion)
                completion(false);
            if (const auto presenter = self.lock())
                presenter->scanAndShow(false);
        });
}

// Answers whether the window may close now. An idle window, or none at all, may close at once;
// otherwise the user chooses between stopping and cancelling, and only the first button, stop,
// permits it.
void HRRestorationPresenterImpl::confirmClose(HRCurrentOperation during, std::function<void(bool mayClose)> completion)
{
    if (during == HRCurrentOperation::noOperation || !m_restorationWindowController->window()) {
        if (completion)
            completion(true);
        return;
    }
    const QString informative = during == HRCurrentOperation::removingLogsFiles
        ? HRStringsLocalizable::onCloseCurrentOperationInformativeTextRemovingLogsFiles()
        : HRStringsLocalizable::onCloseCurrentOperationInformativeTextRestoring();
    presentAlert(makeAlert(HRStringsLocalizable::onCloseCurrentOperationMessageText(), informative,
                           {HRStringsLocalizable::stopButtonTitleAlert(), HRStringsLocalizable::cancelButtonTitleAlert()}),
                 [completion](ModalResponse response) {
                     if (completion)
                         completion(response == FirstButton);
                 });
}

// Ends the sheet and then reports to the listener. It does not ask about a running operation; that
// question belongs to `confirmClose`.
void HRRestorationPresenterImpl::close()
{
    QWidget *window = m_restorationWindowController->window();
    if (!window)
        return;
    tq_endSheet(window);
    // The listener is held weakly, so the window can also close after it has gone. It receives the
    // pool with everything counted during this opening.
    if (const auto listener = m_restorationWindowListener.lock())
        listener->fileRestorationWindowWantsToBeClosed(window, m_resultsPool);
}

// Opens the help page whatever was clicked, as the view carries a single link. The arguments are
// ignored, and the address is looked up again instead of being taken from the text.
bool HRRestorationPresenterImpl::onTQTextViewContainer(TQTextViewContainer &, const QVariant &)
{
    openHelp(PGLink::fullDiskAccessHelp);
    return true;
}

// Builds the clickable line under the disk access question. The returned holder has no parent yet
// and owns its layout and text container, so the caller has to hand it on, as is done with the
// alert's accessory view.
QWidget *HRRestorationPresenterImpl::makeReadMoreView(const SystemAlert &alert)
{
    auto bridge = historyBridge(FigmaColor::link_state, FigmaTextStyle::footnote_2, TextAlignment::center,
                                LineBreakMode::byWordWrapping);
    // The tag needs some URL for the text to become a link. The fallback address is just a marker,
    // because a click is handled by `onTQTextViewContainer`, which does not read it.
    if (const std::optional<QUrl> url = PGLinkItem::info(PGLink::fullDiskAccessHelp).url)
        bridge->setLink(*url, QStringLiteral("link"));
    else
        bridge->setLink(QUrl(QStringLiteral("about:fullDiskAccessHelp")), QStringLiteral("link"));
    const QColor linkColour = color(FigmaColor::link_state).resolved();
    auto *holder = new QWidget;
    holder->setFixedSize(std::max(alert.width(), alert.minimumWidth()), 18);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    auto *container = new TQUnsmoothableTextViewContainer(holder);
    // 50 × 15 points at least; wider when the text needs it in the font at hand.
    const QString title = HRStringsLocalizable::needFullDiskAccessToCheckRecoverabilityAlert_readMoreButton();
    // The width is rounded up and given 8 points to spare: a text of 61.3 becomes 62 + 8 = 70,
    // while one of 30 becomes 38 and is raised to 50.
    container->setFixedSize(std::max(50, int(std::ceil(historyTextWidth(title, FigmaTextStyle::footnote_2))) + 8), 18);
    container->awakeFromNib();
    container->setLinkTextAttributes({{TextAttribute::foregroundColor, linkColour},
                                      {TextAttribute::underlineStyle, 1}});
    // The `<link>` tag has to match the name given to `setLink` above, since that is how the title
    // gets its address.
    container->setText(bridge->convertString(QStringLiteral("<link>") + title + QStringLiteral("</link>")));
    // `shared_from_this` requires the presenter to be owned by a shared pointer already, which
    // holds here because the view is built after `create`.
    container->setDelegate(shared_from_this());
    row->addWidget(container, 0, Qt::AlignCenter);
    return holder;
}

// The environment is copied for each presenter, so one factory can serve repeated openings. The
// presenter keeps the listener weakly, and its owner has to keep it alive to hear about the
// closing.
HRRestorationPresenterPtr HRRestorationPresenterFactoryImpl::make(
    QWidget *window, const std::shared_ptr<HRFileRestorationWindowControllerListener> &listener)
{
    return HRRestorationPresenterImpl::create(window, listener, m_environment);
}

} // namespace purgo
