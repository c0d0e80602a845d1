#include "app/shell/wiring/ApplicationWiring.h"

#include "app/details/QuickLookController.h"
#include "app/details/review/ReviewPanelServices.h"
#include "app/shell/alerts/WindowAlertSheetHost.h"
#include "app/shell/links/PGLink.h"
#include "app/shell/ui/ShellMainWindow.h"
#include "app/shell/wiring/AccessStartWiring.h"
#include "app/shell/wiring/AccessWiring.h"
#include "app/shell/wiring/ActivationWiring.h"
#include "app/shell/wiring/AppsListWiring.h"
#include "app/shell/wiring/DetailsWiring.h"
#include "app/shell/wiring/EmptyViewWiring.h"
#include "app/shell/wiring/ExtensionModelWiring.h"
#include "app/shell/wiring/HistoryWiring.h"
#include "app/shell/wiring/InstallWiring.h"
#include "app/shell/wiring/MainWindowControlsWiring.h"
#include "app/shell/wiring/MainWindowWiring.h"
#include "app/shell/wiring/OpenWithWiring.h"
#include "app/shell/wiring/PreferencesWiring.h"
#include "app/shell/wiring/PromotionWiring.h"
#include "app/shell/wiring/RecommendationsWiring.h"
#include "app/shell/wiring/RemovalWiring.h"
#include "app/shell/wiring/ReviewWiring.h"
#include "app/shell/wiring/RightPaneWiring.h"
#include "app/shell/wiring/ShellUiWiring.h"
#include "app/shell/wiring/ShellWiring.h"
#include "app/shell/wiring/ShellWindowsWiring.h"
#include "app/shell/wiring/UpdateJobWiring.h"
#include "app/shell/wiring/UpdatesScreenWiring.h"
#include "app/ui-kit/alerts/AlertStyle.h"
#include "app/ui-kit/style/MarkupStyleBridge.h"
#include "apps/ScanLocationManager.h"
#include "apps/model/BaseAppItem.h"
#include "app/shell/core/UserNotificationsManager.h"
#include "kb/core/ExtensionsSkipList.h"
#include "kb/core/KnowledgeBaseData.h"
#include "packages/cocoa/FontsManager.h"
#include "packages/cocoa/Workspace.h"
#include "packages/common-controls/PackageLinks.h"
#include "packages/foundation/base/DisplayNameCacher.h"
#include "packages/foundation/base/LocalizationManager.h"
#include "packages/foundation/guard/SecurityAndPrivacyAccessManager.h"
#include "packages/foundation/guard/SimpleLimitedTimePerformer.h"
#include "packages/foundation/guard/LimitedTimePerformer.h"
#include "packages/foundation/guard/ui/LimitedTimePerformerControllerObjcCover.h"
#include "permissions/privacy/PermissionsItemFactory.h"
#include "platform/Bundle.h"
#include "platform/LaunchServices.h"
#include "platform/quicklook/PreviewPanel.h"
#include "preferences/ShellDefaults.h"
#include "promotion/HTMLDownloader.h"
#include "promotion/PGLinks.h"
#include "promotion/PromoLink.h"
#include "promotion/PromoModeManager.h"
#include "promotion/rating/RateLoaders.h"
#include "removal/engine/PreOperationsCloseAlertManager.h"
#include "removal/engine/RemovalServices.h"
#include "removal/engine/ui/PreremovalCloseAlertAccessory.h"
#include "removal/tasks/AppleScriptStandIn.h"
#include "updates/install/UpdateUnarchiver.h"

#include <QtCore/QRegularExpression>

namespace purgo {

namespace {

/// The system's application registry, as the workspace asks it.
class LaunchServicesLookup final : public ApplicationURLLookup
{
public:
    std::optional<QUrl> urlForApplicationWithBundleIdentifier(const QString &bundleIdentifier) const override
    {
        const QList<QUrl> urls = platform::LaunchServices::applicationURLsForBundleIdentifier(bundleIdentifier);
        if (urls.isEmpty())
            return std::nullopt;
        return urls.first();
    }
};

/// What running a script through the AppleScript stand-in gave, as the privacy settings' probe
/// reads it: the error number of "execution error: … (<number>)".
SecurityAndPrivacyAccessManager::ScriptOutcome runAppleScript(const QString &source)
{
    const AppleScriptStandIn::Outcome outcome = AppleScriptStandIn::run(source);
    SecurityAndPrivacyAccessManager::ScriptOutcome result;
    result.created = true;
    if (outcome.exitStatus == 0)
        return result;
    static const QRegularExpression number(QStringLiteral("\\((-?\\d+)\\)\\s*$"));
    const QRegularExpressionMatch match = number.match(QString::fromUtf8(outcome.standardError).trimmed());
    result.errorInfo = QVariantMap{{QStringLiteral("NSAppleScriptErrorNumber"),
                                    match.hasMatch() ? match.captured(1).toLongLong() : qint64(AppleScriptStandIn::NotAvailableError)}};
    return result;
}

/// The entry's services that must exist before any window or text: system fonts, and the
/// localisations downloaded earlier over the bundle's texts.
void wireEntry()
{
    TQFontsManager_ObjC::setForceSystem(true);
    UnzipperImpl unzipper;
    TQLocalizationManager::shared().setupLocalizationFrom(platform::Bundle::mainBundle(), unzipper, false);
}

/// The hooks of the application shell itself, and those no other area set.
void wireShellHooks(const ApplicationWiringOptions &options)
{
    MarkupStyleBridge::setUseSystemFontInterpolation(true);
    AlertStyle::configureTQAlertStyle();

    AppPermissionsItemFactory::setShared(std::make_shared<PermissionsItemFactory>());
    PreOperationsCloseAlertManager::setAccessoryFactory(&PreremovalCloseAlertAccessoryWidget::make);
    TQWorkspace::setApplicationLookup(std::make_shared<LaunchServicesLookup>());
    DisplayNameCacher::setSharedBoundedRunner([](double maxTime, const QString &identifier, std::function<QString()> lookup) {
        return SimpleLimitedTimePerformer::shared().performer()->calculateStringWithMaxTime(maxTime, identifier, std::move(lookup));
    });
    SecurityAndPrivacyAccessManager::setScriptRunner(&runAppleScript);
    KnowledgeBaseData::setTestModeProvider([] { return PromoModeManager::shared()->isTestMode(); });

    // The promotion's seams: the link tree's collections, the news feed's scan locations and the
    // page downloaders' languages.
    PGLinks::setProviders({[]() -> DescriptiveTreeItemPtr {
                               QList<DescriptiveTreeItemPtr> links;
                               for (const PGLink link : PGLinkItem::allCases())
                                   links.append(std::make_shared<PGLinkItem>(link));
                               return std::make_shared<DescriptiveTreeItemImp>(QStringLiteral("General"), links);
                           },
                           []() -> DescriptiveTreeItemPtr {
                               return std::make_shared<DescriptiveTreeItemImp>(
                                   QStringLiteral("Common controls"),
                                   TQAboutLink::allItems() + TQPrivacyPolicyWindowControllerLink::allItems());
                           }});
    NewsLinkEnvironment news;
    news.scanLocations = [] { return ScanLocationManager::shared()->getLocations(); };
    PromoLink::setNewsLinkEnvironment(std::move(news));
    HTMLDownloader::setLocaleIdentifiersProvider([] { return identifiersToBeIteratedByHTMLDownloader(); });

    if (options.applicationPanel)
        main_window::WindowController::setApplicationPanelFactory(options.applicationPanel);

    ApplicationDelegateSide *delegate = options.delegate;
    if (!delegate)
        return;
    // The delegate's window: the time-limited performer's alerts and the shell's dialogs.
    const auto window = [delegate]() -> QWidget * { return delegate->delegateWindow(); };
    LimitedTimePerformerControllerObjcCover::shared()->setWindowWithBlock(window);
    ShellMainWindow::setProvider(window);

    // The review panel reaches the main window and the request window through the delegate.
    ReviewPanelServices &review = ReviewPanelServices::shared();
    review.setIsMainWindowOpened([delegate] { return delegate->isMainWindowOpened(); });
    review.setMakeMainWindowActive([delegate] { delegate->makeMainWindowActive(); });
    review.setCreateWindowController([delegate] { delegate->createWindowController(); });
    review.setCloseFastRemoveCtrl([delegate] { delegate->closeFastRemoveCtrl(); });

    // A click on the reminder notice or on its "Check" opens the application in front.
    UserNotificationsManager::shared()->setBringApplicationForward([delegate] {
        if (!delegate->isMainWindowOpened())
            delegate->createWindowController();
        delegate->makeMainWindowActive();
    });

    // The notice before Finder confirms a removal, on the removal's window (else the main window).
    RemovalServices::setFinderConfirmation(
        [delegate](const std::shared_ptr<AlertSheetHost> &host, bool aboutApplications, std::function<void(bool)> completion) {
            QWidget *window = nullptr;
            if (host) {
                const auto *windowHost = dynamic_cast<const WindowAlertSheetHost *>(host.get());
                window = windowHost && windowHost->window() ? windowHost->window() : delegate->delegateWindow();
            }
            delegate->showConfirmationFinderAlert(window, aboutApplications, std::move(completion));
        });

    // The preview panel: the delegate takes control of it.
    platform::PreviewPanel::setControlHook([delegate](platform::PreviewPanel &panel) {
        if (delegate->acceptsPreviewPanelControl(panel))
            delegate->beginPreviewPanelControl(panel);
    });
}

} // namespace

ApplicationWiring wireApplication(const ApplicationWiringOptions &options)
{
    wireEntry();

    // The order the main window's wiring asks for.
    wireScan(options.scan);
    ShellWiringOptions shell;
    shell.setHelperEnabled = helperLaunchSettingApplier();
    wireShell(shell);
    wireHistory();
    wireMainWindow();

    // Every other area.
    wireApplicationActivation();
    wireExtensions();
    wireEmptyViews();
    wireRemoval();
    wireDetails();
    wireRightPane();
    wireUpdates(options.updates);
    wireInstall();
    wireUpdateJob();
    wireUpdatesScreen();
    wireMainWindowControls();
    wireAppsList();
    wireReview();
    wireShellUi();
    wireAccess();
    wireAccessStart();
    wireDefaultApplications();
    wirePreferences();
    PromotionWiringOptions promotion;
    promotion.isUserAcceptedPrivacyPolicy =
        options.isUserAcceptedPrivacyPolicy ? options.isUserAcceptedPrivacyPolicy : std::function<bool()>(&ShellDefaults::isUserAcceptedPrivacyPolicy);
    wirePromotion(promotion);
    wireRecommendations();
    wireShellWindows();

    // The application shell's own hooks, and the main menu.
    wireShellHooks(options);
    ApplicationWiring wiring;
    if (options.delegate)
        wiring.mainMenu = std::make_unique<MainMenuDelegate>(*options.delegate);
    return wiring;
}

} // namespace purgo
