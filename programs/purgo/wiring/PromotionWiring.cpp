/*
 * Fills the hooks through which the shell, the lists, the history, the scan and the removal reach
 * the promotion's windows, guides and uploads. Small adapters turn the interfaces those parts ask
 * for into calls on the promotion's shared objects. Most of the wiring stores functions that look
 * up the shared manager when they fire, so storing them does not yet start the work behind them.
 * The page folders and the server communication are made at once. The reset hooks and the list
 * manager's environment already hold earlier wiring's entries, so they are read, changed and
 * stored back.
 */
#include "programs/purgo/wiring/PromotionWiring.h"

#include "screens/details/AppDependenciesVC.h"
#include "screens/selection-info/SelectionCounters.h"
#include "screens/main-window-controls/ScreenControllerFactory.h"
#include "screens/main-window/ToolBarVC.h"
#include "screens/main-window/ToolsOffer.h"
#include "engine/shell-core/DiskAccessRestoreManager.h"
#include "screens/shell-ui/SupportDialogFactory.h"
#include "toolkit/ui-kit/alerts/ColoredAlert.h"
#include "toolkit/ui-kit/views/ContactUsAndNewsPanelPresenter.h"
#include "toolkit/ui-kit/views/ViewControllerFactory.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/apps/protocols/AppsContainer.h"
#include "screens/extensions/UnremovedInfo.h"
#include "screens/extensions/screens/ExtensionItemMenu.h"
#include "screens/history/HRHistoryHooks.h"
#include "engine/files/SharedServices.h"
#include "engine/leftovers-separation/DependenciesTreeSeparator.h"
#include "engine/leftovers-separation/SupportReport.h"
#include "toolkit/cocoa/AppKitExtensions.h"
#include "toolkit/cocoa/SystemAlert.h"
#include "toolkit/cocoa/WebPageBridge.h"
#include "toolkit/cocoa/Workspace.h"
#include "toolkit/common-controls/diskaccess/InitialAlertsManager.h"
#include "toolkit/guard-ui/LimitedTimePerformerControllerObjcCover.h"
#include "screens/permissions/PGInitialAlertsManager.h"
#include "foundation/preferences/ShellDefaults.h"
#include "engine/promotion/PromoDefaults.h"
#include "engine/promotion/PromoManager.h"
#include "engine/promotion/PromoModeManager.h"
#include "engine/promotion/PromoSettings.h"
#include "engine/promotion/ServerCommunicationImpl.h"
#include "engine/promotion/analytics/TQAnalyticsCenter.h"
#include "engine/promotion/analytics/TQAnalyticsDataSource.h"
#include "screens/pane-header/ContactUsHeader.h"
#include "screens/promotion/OfferSheet.h"
#include "screens/promotion/PromoWindows.h"
#include "screens/promotion/SupportContent.h"
#include "screens/promotion/VornixAdvertisementVC.h"
#include "screens/promotion/rating/RateInApplication.h"
#include "engine/removal-engine/PipelineServices.h"
#include "engine/removal-protocols/RemovedItemDataCollected.h"
#include "engine/removal-tasks/AlertSheetHost.h"

#include <QtCore/QDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

namespace purgo {

// Looks up the shared server communication at the time of sending, so this object holds no state
// and follows whichever instance `wirePromotion` shared last.
void RemovedAppsUpload::sendCollectedRemovedData()
{
    ServerCommunicationImpl::shared()->sendCollectedRemovedData();
}

namespace {

/// The advertisement section of the main window.
class AdvertisementSection final : public AdvertisementPage
{
public:
    AdvertisementSection() : m_controller(instantiateFromNib<VornixAdvertisementVC>()) {}
    QWidget *pageView() override { return m_controller->view(); }
    std::shared_ptr<BottomBarStateConfigurator> bottomBarStateConfigurator() override { return m_controller; }

private:
    // One controller is both the page's view and its bottom bar configurator. Shared ownership
    // lets a holder of the configurator keep the controller alive after the section itself is
    // gone.
    std::shared_ptr<VornixAdvertisementVC> m_controller;
};

/// The contact-us panels' second button: the tools window.
class ToolsWindowOpener final : public NewsWindowPresenter
{
public:
    void pleaseShowWindow() override { KovalaDialogWC::sharedController()->pleaseShowWindow(); }
};

/// The toolbar's news button and badge.
class ToolbarNews final : public ToolbarNewsSource, public NewsDialogPresenter
{
public:
    bool isHasFreshNews() const override { return PromoManager::GetInstance()->isHasFreshNews(); }
    QString newsChangedNotificationName() const override { return AbstractNewsManager::NewsHtmlChangedNotificationName; }
    void showAtPosition(const QPointF &point, const QPointF &anchor) override
    {
        // Showing at a position belongs to `TQNewsManager`, not to the abstract manager. When the
        // current news manager is null or of another class, the cast gives null and the press does
        // nothing.
        if (const auto news = std::dynamic_pointer_cast<TQNewsManager>(PromoManager::GetInstance()->newsManager()))
            news->showAtPosition(point, anchor);
    }
};

// The one route for support e-mails, used by the support dialog and the freeze watchdog. `type`
// and `body` may be absent, and `done` may be an empty function, as it is for the watchdog.
void composeSupportEmail(const std::optional<QString> &type, const std::optional<QString> &body, bool attach,
                         std::function<void(bool handed)> done)
{
    PromoManager::GetInstance()->createEmailOfType(type, body, attach, std::move(done));
}

} // namespace

void wirePromotion(const PromotionWiringOptions &options)
{
    // Set before the upload objects below are made, so the answer about the policy is in place by
    // the time one of them is asked to send.
    UploadConsent::setPrivacyPolicyAcceptedSource(options.isUserAcceptedPrivacyPolicy);

    // The shared services' rate manager and analytics centre.
    SharedServices::setFactories([] { return makeConfiguredRateManager(); },
                                 [] { return std::make_shared<TQAnalyticsCenter>(TQAnalyticsDataSourceConfigurator::makeDataSource()); });
    // Installed as a launch step, so the rating is set up when the applications screen runs that
    // step and not during this wiring.
    ApplicationsScreenPromotion::setLaunchStep([] { setUpRatingOnLaunch(); });

    // The promotion manager's windows, report and the platform facts it shows.
    PromoManager::setWindows({[](const NewsManagerSettings &settings) -> std::shared_ptr<AbstractNewsManager> {
                                  // The two functions fill the windows by position: news first,
                                  // then tools. News managers are made from the settings passed
                                  // in, while the tools window is the one shared controller that
                                  // the toolbar hooks and the position reset below use as well.
                                  return TQNewsManager::make(settings);
                              },
                              []() -> std::shared_ptr<KovalaDialog> { return KovalaDialogWC::sharedController(); }});
    PromoManager::Environment promo;
    promo.buildReport = [](const QString &folder, std::function<void(std::optional<QString>)> done) {
        SupportReport().buildReportStructureAtPath(folder, true, [done = std::move(done)](const QUrl &archive) {
            done(archive.isLocalFile() ? std::optional<QString>(archive.toLocalFile()) : std::nullopt);
        });
    };
    PromoManager::setSharedEnvironment(promo);
    PromoManager::setArchitectureDescriptionSource([] { return executableArchitectureDescription(); });
    PromoSettings::setApplicationLookup([](const QString &bundleIdentifier) -> std::optional<QUrl> {
        // The lookup may be unset; the application then counts as not found instead of the call
        // going through a null pointer.
        const auto lookup = TQWorkspace::applicationLookup();
        return lookup ? lookup->urlForApplicationWithBundleIdentifier(bundleIdentifier) : std::nullopt;
    });
    // The promotion pages load from their cache folders only (made now: the bridge keeps the
    // folders' real paths, which only existing folders have).
    QStringList pageFolders;
    // Covers both modes, so the pages of either can load whichever is active later. A mode without
    // a cache path is skipped, which leaves two, one or no folders in the list.
    for (const bool testMode : {false, true}) {
        if (const std::optional<QString> folder = PromoModeManager::promoCacheFolderPathWithTestMode(testMode)) {
            QDir().mkpath(*folder);
            pageFolders.append(*folder);
        }
    }
    VOVevezEreziviHTMLControllerHandlerImp::setLocalPageFolders(pageFolders);

    // The test mode's alerts and the end of the program.
    PromoModeManager::shared()->setHooks({[](const QString &message, const QString &informative) {
                                              // These hooks are also filled by position: first the
                                              // alert, then the end of the program. The answer of
                                              // the modal run is discarded, because nothing here
                                              // depends on it.
                                              const SystemAlertPtr alert =
                                                  ColoredAlert::ColoredAlertWithMessageText(message, std::nullopt, informative);
                                              static_cast<void>(alert->runModal());
                                          },
                                          [] { QApplication::quit(); }});

    // The support e-mails: the support dialog's and the freeze watchdog's.
    TQSupportDialogFactory::setEmailComposer(&composeSupportEmail);
    TQSupportDialogFactory::setBackgroundViewMaker([]() -> QWidget * { return new TQSupportDialogMainView; });
    // The watchdog's message goes out without an attachment and with an empty `done`, so it does
    // not hear whether the e-mail was handed over.
    LimitedTimePerformerControllerObjcCover::setEmailComposer([](const QString &type, const QString &body) {
        composeSupportEmail(type, body, false, {});
    });

    // The automatic news check after the folder-access refresh; the toolbar's news button.
    DiskAccessRestoreManager::setNewsHooks({[] { return PromoManager::GetInstance()->isAutoShowOptionAllowToShow(); },
                                            [] { PromoManager::GetInstance()->showNewsAutomatically(); }});
    // One object serves as both news source and dialog presenter. Being static, it lives until the
    // process ends however the toolbar keeps its pointer, and a repeated wiring installs the same
    // object again.
    static const auto toolbarNews = std::make_shared<ToolbarNews>();
    ToolBarVC::setNewsSource(toolbarNews);
    ToolBarVC::setNewsDialogPresenter(toolbarNews);
    static const auto toolsOpener = std::make_shared<ToolsWindowOpener>();
    ContactUsAndNewsPanelPresenterImpl::setNewsWindowPresenter(toolsOpener);

    // The reset of all settings.
    ShellResetHooks reset = ShellResetHooks::current();
    // `reset` starts as a copy of the current hooks, so replacing these two members keeps what
    // earlier wiring set in the others. Starting from an empty `ShellResetHooks` would lose those
    // steps of the reset.
    reset.showNewsAutomatically = [] { PromoDefaults().setIsNeedShowNewsAutomatically(true); };
    reset.forgetPromotionWindowPositions = [] {
        KovalaDialogWC::resetPositionToDefault();
        TQNewsManager::resetPositionToDefault();
    };
    ShellResetHooks::set(std::move(reset));

    // Web searches from the lists' context menus; the guide on administrator permissions.
    const auto webSearch = [](const QString &name) { PromoManager::GetInstance()->openGoogleWithSearchRequest(name); };
    AppDependenciesVC::defaultFileActions().webSearch = webSearch;
    ExtensionItemActions::shared().webSearch = webSearch;
    UnremovedInfoBuilder::hooks().openRestoreSudoPermissionsGuideURL = [] {
        PromoManager::GetInstance()->openRestoreSudoPermissionsGuideURL();
    };
    // The guide buttons of the task layer's alerts: the sudoers fix and the Automation refusal.
    TasksAppServices::instance().openRestoreSudoPermissionsGuide = [] { PromoManager::GetInstance()->openRestoreSudoPermissionsGuideURL(); };
    TasksAppServices::instance().openAutomationGrantAccessGuide = [] {
        PromoManager::GetInstance()->openAppleScriptGrantAccessToControlOtherAppManualURL();
    };

    // The uploads: the removal's collector and its end, the scan's installed applications.
    ServerCommunicationImpl::Environment uploads;
    // Asks for the separator at the time of the upload; when there is none, the upload gets an
    // empty list of bundles.
    uploads.separatedBundles = [] {
        const auto engine = DependenciesTreeSeparator::currentInstance();
        return engine ? engine->allSeparatedBundles() : std::vector<SeparatedBundleItemPtr>();
    };
    // Must come before the next line, which takes the collector from the shared instance. In the
    // reverse order the removal would go on collecting into the former instance, while
    // `RemovedAppsUpload` would ask the new one to send.
    ServerCommunicationImpl::setShared(ServerCommunicationImpl::make(std::move(uploads)));
    RemoveDataCollector::setShared(ServerCommunicationImpl::shared()->removeDataCollector());
    ServerCommunication::setShared(std::make_shared<RemovedAppsUpload>());
    // Taken as a copy, changed and stored back, so the entries of earlier wiring survive, such as
    // the `markRemovalDataChanged` that `wireRemoval` puts there.
    AppsListManager::Environment environment = AppsListManager::sharedManager()->environment();
    // The list passed in is ignored: the server communication fills its own data before sending,
    // so this hook serves purely as the signal that the applications are known.
    environment.sendInstalledApps = [](const QList<AppsContainerPtr> &) {
        ServerCommunicationImpl::shared()->fillAndSendCollectedInstalledApps();
    };
    environment.requestPromotionAutoShow = [] { PromoManager::GetInstance()->showToolsWindowAutomaticallyIfNeeded(); };
    AppsListManager::setSharedEnvironment(std::move(environment));

    // The main window's advertisement section, the panes' contact-us header and the offers.
    ScreenControllerFactory::shared().makeAdvertisementPage = [] { return std::make_shared<AdvertisementSection>(); };
    ViewControllerFactory::registerClass<DefaultHeaderControllerWithContactUsAndNews>();
    ToolsOffer::setPresenterFactory(makeSelectionPresenterFactory());
    SelectionManager::Hooks selection;
    // The offers and the selection manager each get a factory from a separate call. The other
    // members of `selection` keep their default values.
    selection.presenterFactory = makeSelectionPresenterFactory();
    SelectionManager::shared().setHooks(std::move(selection));

    // The privacy window's look; the history's promotion hooks.
    PGInitialAlertsManager::setPrivacyPolicyFactory([] { return PrivacyPolicyFactory::makeConfigurator(); });
    // Filled by position: the program's name, the step after a recovery, and the name of the
    // notification about the installation check. Changing the member order of `HRPromotionHooks`
    // would need the same change here.
    HRPromotionHooks::setShared({[] { return PromoManager::getAppName(); },
                                 [] {
                                     // The rate manager may be null, and a recovery is then not
                                     // reported to it.
                                     if (const auto rate = SharedServices::shared().rate())
                                         rate->onRecoveryUsed();
                                 },
                                 PromoManager::checkInVornixInstalledNotificationName()});
}

} // namespace purgo
