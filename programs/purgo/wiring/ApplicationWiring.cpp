/*
 * Runs the program's whole start-up wiring in one call. It first prepares fonts and localised
 * texts, then calls the area wirings in a fixed order, and last sets the shell's own hooks, which
 * may replace what an area set before. Most hooks are closures stored in process-wide objects and
 * run long after this call returns; those that reach the delegate hold a plain pointer to it, so
 * the delegate must outlive them. Without a delegate these hooks are left alone and no main menu
 * is made.
 */
#include "programs/purgo/wiring/ApplicationWiring.h"

#include "screens/main-window/WindowController.h"
#include "screens/shell-menu/MainMenuDelegate.h"

#include "screens/details/QuickLookController.h"
#include "screens/details-review/ReviewPanelServices.h"
#include "screens/shell-alerts/WindowAlertSheetHost.h"
#include "foundation/links/PGLink.h"
#include "screens/shell-ui/ShellMainWindow.h"
#include "programs/purgo/wiring/AccessStartWiring.h"
#include "programs/purgo/wiring/AccessWiring.h"
#include "programs/purgo/wiring/ActivationWiring.h"
#include "programs/purgo/wiring/AppsListWiring.h"
#include "programs/purgo/wiring/DetailsWiring.h"
#include "programs/purgo/wiring/EmptyViewWiring.h"
#include "programs/purgo/wiring/ExtensionModelWiring.h"
#include "programs/purgo/wiring/HistoryWiring.h"
#include "programs/purgo/wiring/InstallWiring.h"
#include "programs/purgo/wiring/MainWindowControlsWiring.h"
#include "programs/purgo/wiring/MainWindowWiring.h"
#include "programs/purgo/wiring/OpenWithWiring.h"
#include "programs/purgo/wiring/PreferencesWiring.h"
#include "programs/purgo/wiring/PromotionWiring.h"
#include "programs/purgo/wiring/RecommendationsWiring.h"
#include "programs/purgo/wiring/RemovalWiring.h"
#include "programs/purgo/wiring/ReviewWiring.h"
#include "programs/purgo/wiring/RightPaneWiring.h"
#include "programs/purgo/wiring/ShellUiWiring.h"
#include "programs/purgo/wiring/ShellWiring.h"
#include "programs/purgo/wiring/ShellWindowsWiring.h"
#include "programs/purgo/wiring/UpdateJobWiring.h"
#include "programs/purgo/wiring/UpdatesScreenWiring.h"
#include "toolkit/ui-kit/alerts/AlertStyle.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "engine/apps/ScanLocationManager.h"
#include "engine/apps-model/BaseAppItem.h"
#include "engine/shell-core/UserNotificationsManager.h"
#include "engine/kb/core/ExtensionsSkipList.h"
#include "engine/kb/core/KnowledgeBaseData.h"
#include "toolkit/cocoa/FontsManager.h"
#include "toolkit/cocoa/Workspace.h"
#include "toolkit/common-controls/PackageLinks.h"
#include "foundation/base/DisplayNameCacher.h"
#include "foundation/base/LocalizationManager.h"
#include "foundation/guard/SecurityAndPrivacyAccessManager.h"
#include "foundation/guard/SimpleLimitedTimePerformer.h"
#include "foundation/guard/LimitedTimePerformer.h"
#include "toolkit/guard-ui/LimitedTimePerformerControllerObjcCover.h"
#include "engine/permissions-privacy/PermissionsItemFactory.h"
#include "platform/Bundle.h"
#include "platform/LaunchServices.h"
#include "toolkit/quicklook/PreviewPanel.h"
#include "foundation/preferences/ShellDefaults.h"
#include "engine/promotion/HTMLDownloader.h"
#include "engine/promotion/PGLinks.h"
#include "engine/promotion/PromoLink.h"
#include "engine/promotion/PromoModeManager.h"
#include "engine/promotion/rating/RateLoaders.h"
#include "engine/removal-engine/PreOperationsCloseAlertManager.h"
#include "engine/removal-engine/RemovalServices.h"
#include "screens/removal-ui/PreremovalCloseAlertAccessory.h"
#include "engine/removal-tasks/AppleScriptStandIn.h"
#include "engine/updates-install/UpdateUnarchiver.h"

#include <QtCore/QRegularExpression>

namespace purgo {

namespace {

/// The system's application registry, as the workspace asks it.
class LaunchServicesLookup final : public ApplicationURLLookup
{
public:
    std::optional<QUrl> urlForApplicationWithBundleIdentifier(const QString &bundleIdentifier) const override
    {
        // The registry may know several copies of one application. An empty list becomes no value,
        // and otherwise the first entry wins, so the order the registry returns decides which copy
        // is used.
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
    // Set for failed runs too: a failure shows only in errorInfo, which stays empty when the exit
    // status is 0.
    result.created = true;
    if (outcome.exitStatus == 0)
        return result;
    // Compiled once and kept. The end anchor picks the number that closes the text, so "execution
    // error: item (2) failed (-50)" gives -50, not 2. The optional minus sign belongs to the
    // captured group.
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
    // Both steps come before the other wirings, because those may already create text or choose
    // fonts. The unzipper is a local object and ends with this function.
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
    // The lookup is moved into the performer, which runs it under the given time limit for that
    // identifier. The performer is fetched on each call, not captured when the hook is set.
    DisplayNameCacher::setSharedBoundedRunner([](double maxTime, const QString &identifier, std::function<QString()> lookup) {
        return SimpleLimitedTimePerformer::shared().performer()->calculateStringWithMaxTime(maxTime, identifier, std::move(lookup));
    });
    SecurityAndPrivacyAccessManager::setScriptRunner(&runAppleScript);
    // Read through a closure, so the rule base sees the promotion manager's current test mode and
    // not its value at start-up.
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
    // The locations are asked for at the time of use, so a change made after start-up is seen by
    // the news feed.
    news.scanLocations = [] { return ScanLocationManager::shared()->getLocations(); };
    PromoLink::setNewsLinkEnvironment(std::move(news));
    HTMLDownloader::setLocaleIdentifiersProvider([] { return identifiersToBeIteratedByHTMLDownloader(); });

    // Stands before the delegate check, so a caller without a delegate can still supply its own
    // open panel. An empty function leaves the present factory alone.
    if (options.applicationPanel)
        main_window::WindowController::setApplicationPanelFactory(options.applicationPanel);

    // Everything below captures this pointer by value. The early return must stay ahead of those
    // closures, since none of them tests the pointer for null.
    ApplicationDelegateSide *delegate = options.delegate;
    if (!delegate)
        return;
    // The delegate's window: the time-limited performer's alerts and the shell's dialogs.
    const auto window = [delegate]() -> QWidget * { return delegate->delegateWindow(); };
    // Both receivers get the same closure and ask the delegate each time. A main window made after
    // start-up is therefore found, and a call before that gets null.
    LimitedTimePerformerControllerObjcCover::shared()->setWindowWithBlock(window);
    ShellMainWindow::setProvider(window);

    // The review panel reaches the main window and the request window through the delegate.
    ReviewPanelServices &review = ReviewPanelServices::shared();
    // These closures only forward to the delegate and keep no window state, so the panel's answers
    // follow the delegate's current state.
    review.setIsMainWindowOpened([delegate] { return delegate->isMainWindowOpened(); });
    review.setMakeMainWindowActive([delegate] { delegate->makeMainWindowActive(); });
    review.setCreateWindowController([delegate] { delegate->createWindowController(); });
    review.setCloseFastRemoveCtrl([delegate] { delegate->closeFastRemoveCtrl(); });

    // A click on the reminder notice or on its "Check" opens the application in front.
    UserNotificationsManager::shared()->setBringApplicationForward([delegate] {
        // With no main window open, the controller is created first, so that the activation that
        // follows has a window to bring forward. With one open, it is only activated.
        if (!delegate->isMainWindowOpened())
            delegate->createWindowController();
        delegate->makeMainWindowActive();
    });

    // The notice before Finder confirms a removal, on the removal's window (else the main window).
    RemovalServices::setFinderConfirmation(
        [delegate](const std::shared_ptr<AlertSheetHost> &host, bool aboutApplications, std::function<void(bool)> completion) {
            // Three cases. No host leaves the window null, which the delegate answers with yes at
            // once. A WindowAlertSheetHost that has a window gives that window. A host of another
            // kind, or one whose window is null, falls back to the delegate's main window.
            QWidget *window = nullptr;
            if (host) {
                const auto *windowHost = dynamic_cast<const WindowAlertSheetHost *>(host.get());
                window = windowHost && windowHost->window() ? windowHost->window() : delegate->delegateWindow();
            }
            delegate->showConfirmationFinderAlert(window, aboutApplications, std::move(completion));
        });

    // The preview panel: the delegate takes control of it.
    platform::PreviewPanel::setControlHook([delegate](platform::PreviewPanel &panel) {
        // Control begins only after the delegate accepts this panel; a refusal leaves the panel
        // untouched here.
        if (delegate->acceptsPreviewPanelControl(panel))
            delegate->beginPreviewPanelControl(panel);
    });
}

} // namespace

// Defined here and not in the header, because the header only forward-declares MainMenuDelegate
// and the unique_ptr needs the complete type to destroy it. The declared move operations also
// leave the struct without copying.
ApplicationWiring::ApplicationWiring() = default;
ApplicationWiring::ApplicationWiring(ApplicationWiring &&) noexcept = default;
ApplicationWiring &ApplicationWiring::operator=(ApplicationWiring &&) noexcept = default;
ApplicationWiring::~ApplicationWiring() = default;

ApplicationWiring wireApplication(const ApplicationWiringOptions &options)
{
    // Must stay first: fonts and downloaded texts have to be in place before the wirings below
    // build anything that shows text.
    wireEntry();

    // The order the main window's wiring asks for.
    wireScan(options.scan);
    // Only the helper's setter is filled in; the other shell options keep their defaults.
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
    // The caller's function wins when it is set. Otherwise the stored setting is read through a
    // function, so promotion gets the answer current at each call. The explicit std::function
    // gives both branches of the conditional one type.
    promotion.isUserAcceptedPrivacyPolicy =
        options.isUserAcceptedPrivacyPolicy ? options.isUserAcceptedPrivacyPolicy : std::function<bool()>(&ShellDefaults::isUserAcceptedPrivacyPolicy);
    wirePromotion(promotion);
    wireRecommendations();
    wireShellWindows();

    // The application shell's own hooks, and the main menu.
    wireShellHooks(options);
    ApplicationWiring wiring;
    // The menu belongs to the returned object and is destroyed with it, so the caller has to keep
    // the result for as long as the menu is needed.
    if (options.delegate)
        wiring.mainMenu = std::make_unique<MainMenuDelegate>(*options.delegate);
    return wiring;
}

} // namespace purgo
