#pragma once

#include "engine/history/restore/HRDockTilesRestorer.h"
#include "engine/history/model/HRLogsScanner.h"
#include "screens/history/HRRestorationInterfaces.h"
#include "screens/history/HRHistoryHooks.h"
#include "screens/history/HRRestorationManager.h"
#include "toolkit/cocoa/SystemAlert.h"
#include "toolkit/common-controls/TextViewContainer.h"
#include "foundation/preferences/PreferenceItem.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>

/// Drives one opening of the removal-history window: shows it as a sheet, scans the logs, asks
/// for full disk access when the Trash could not be measured, hands the sessions to the window,
/// answers its requests (restore, clear, close, alerts) with alerts on the window, and on closing
/// tells the opener what changed.
///
///     HRRestorationManager::setPresenterFactory(std::make_shared<HRRestorationPresenterFactoryImpl>());
///     HRRestorationManager::shared().present(mainWindow, windowController);
namespace purgo {

class HRFileRestorationWindowControllerImpl;
class TQDiskAccessInstructionPopupPresenter;

class HRRestorationPresenterImpl final : public HRRestorationPresenter,
                                         public HRFileRestorationWindowControllerActionProvider,
                                         public TQTextViewContainerDelegate,
                                         public std::enable_shared_from_this<HRRestorationPresenterImpl>
{
    struct Private
    {
    };

public:
    using RestoreFunction = std::function<void(const QList<HRRemovalLogPtr> &, HRRestorationManager::RestoreCompletion)>;

    /// What the presenter works with; an unset member takes the program's own.
    struct Environment
    {
        /// Default: a new `HRLogsScannerImpl`.
        std::shared_ptr<HRLogsScanner> scanner;
        /// Default: the shared restoration manager's `restore`.
        RestoreFunction restore;
        /// Default: the installed gate.
        std::shared_ptr<HRFullDiskAccessGate> gate;
        /// Puts restored applications back into the Dock and says which could not go back.
        /// Default: `HRDockTilesRestorer::putBack`.
        using DockTilesPutBack = std::function<void(const QList<HRDockTilesRestorer::Backup> &backups,
                                                    std::function<void(const QStringList &notPutBack)> done)>;
        DockTilesPutBack putBackDockTiles;
    };

    /// Builds the window and shows it as a sheet on `parentWindow`.
    [[nodiscard]] static std::shared_ptr<HRRestorationPresenterImpl>
    create(QWidget *parentWindow, const std::weak_ptr<HRFileRestorationWindowControllerListener> &listener,
           Environment environment = {});
    HRRestorationPresenterImpl(Private, QWidget *parentWindow,
                               const std::weak_ptr<HRFileRestorationWindowControllerListener> &listener,
                               Environment environment);
    ~HRRestorationPresenterImpl() override;

    // HRRestorationPresenter
    void start() override;

    // HRFileRestorationWindowControllerActionProvider
    void restoreLogs(const QList<HRRemovalLogViewModelPtr> &items, std::function<void()> completion) override;
    void clearHistory(const QList<HRRemovalLogGroupViewModelPtr> &groups, bool all, HRClearCompletion completion) override;
    void confirmClose(HRCurrentOperation during, std::function<void(bool mayClose)> completion) override;
    void showCustomAlert(const HRCustomAlert &alert) override;

    // TQTextViewContainerDelegate: any link opens the full-disk-access help.
    bool onTQTextViewContainer(TQTextViewContainer &container, const QVariant &link) override;

    void presentCustomAlert(const HRCustomAlert &alert, bool resetsStatus);
    /// The read-more line under the full-disk-access question.
    [[nodiscard]] QWidget *makeReadMoreView(const SystemAlert &alert);

    [[nodiscard]] const std::shared_ptr<HRFileRestorationWindowControllerImpl> &restorationWindowController() const
    {
        return m_restorationWindowController;
    }
    [[nodiscard]] const HRLogScanningResultPtr &currentScanningResult() const { return m_currentScanningResult; }
    [[nodiscard]] const SystemAlertPtr &currentAlert() const { return m_currentAlert; }
    [[nodiscard]] const std::shared_ptr<HRResultsPoolImpl> &resultsPool() const { return m_resultsPool; }
    [[nodiscard]] const std::shared_ptr<TQDiskAccessInstructionPopupPresenter> &fullDiskAccessPresenter() const
    {
        return m_fullDiskAccessPresenter;
    }

private:
    /// The restored applications among `logs` go back into the Dock where their removal had them;
    /// `done` gets those that could not.
    void putBackDockTilesOf(const QList<HRRemovalLogPtr> &logs, std::function<void(const QStringList &notPutBack)> done);
    /// Tells which restored files are back without the lists that held them (`names`), and which
    /// are back with their background service still switched off (`servicesOff`).
    void tellRestoredInPart(const QStringList &names, const QStringList &servicesOff);
    void install();
    void scanAndShow(bool checkAccess);
    void handleScanResult(const HRLogScanningResultPtr &result);
    void checkFullDiskAccess(std::function<void(bool granted)> completion);
    void showScanResult(const HRLogScanningResultPtr &result);
    void deleteHistory(const QList<HRRemovalLogGroupViewModelPtr> &groups, HRClearCompletion completion);
    void close();
    /// Shows `alert` as a sheet on the history window; the answer goes to `completion` after
    /// `currentAlert` is cleared.
    void presentAlert(const SystemAlertPtr &alert, std::function<void(ModalResponse)> completion);

    std::shared_ptr<HRLogsScanner> m_scanner;
    QPointer<QWidget> m_parentWindow;
    std::shared_ptr<HRFileRestorationWindowControllerImpl> m_restorationWindowController;
    HRLogScanningResultPtr m_currentScanningResult;
    std::weak_ptr<HRFileRestorationWindowControllerListener> m_restorationWindowListener;
    SystemAlertPtr m_currentAlert;
    std::shared_ptr<HRResultsPoolImpl> m_resultsPool;
    std::shared_ptr<TQDiskAccessInstructionPopupPresenter> m_fullDiskAccessPresenter;
    RestoreFunction m_restore;
    Environment::DockTilesPutBack m_putBackDockTiles;
    std::shared_ptr<HRFullDiskAccessGate> m_gate;
};

/// The factory the start-up wiring installs in `HRRestorationManager`.
class HRRestorationPresenterFactoryImpl final : public HRRestorationPresenterFactory
{
public:
    HRRestorationPresenterFactoryImpl() = default;
    explicit HRRestorationPresenterFactoryImpl(HRRestorationPresenterImpl::Environment environment)
        : m_environment(std::move(environment))
    {
    }
    [[nodiscard]] HRRestorationPresenterPtr
    make(QWidget *window, const std::shared_ptr<HRFileRestorationWindowControllerListener> &listener) override;

private:
    HRRestorationPresenterImpl::Environment m_environment;
};

} // namespace purgo
