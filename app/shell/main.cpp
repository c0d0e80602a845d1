// Entry of the main application. It joins the program's libraries, then opens the main window,
// whose applications screen starts the scan; with --screenshot <file> it waits (bounded) for the
// scan, selects an application, renders the window into a PNG and quits (used by run.sh without
// a display).
#include "app/shell/wiring/AccessStartWiring.h"
#include "app/shell/wiring/AccessWiring.h"
#include "app/shell/wiring/ActivationWiring.h"
#include "app/shell/wiring/DetailsWiring.h"
#include "app/shell/wiring/EmptyViewWiring.h"
#include "app/shell/wiring/ExtensionModelWiring.h"
#include "app/shell/wiring/HistoryWiring.h"
#include "app/shell/wiring/InstallWiring.h"
#include "app/shell/wiring/AppsListWiring.h"
#include "app/shell/wiring/MainWindowControlsWiring.h"
#include "app/shell/wiring/MainWindowWiring.h"
#include "app/shell/wiring/OpenWithWiring.h"
#include "app/shell/wiring/PreferencesWiring.h"
#include "app/shell/wiring/PromotionWiring.h"
#include "app/shell/wiring/RecommendationsWiring.h"
#include "app/shell/wiring/RemovalWiring.h"
#include "app/shell/wiring/RightPaneWiring.h"
#include "app/shell/wiring/ScanWiring.h"
#include "app/shell/wiring/ShellUiWiring.h"
#include "app/shell/wiring/ReviewWiring.h"
#include "app/shell/wiring/ShellWiring.h"
#include "app/shell/wiring/ShellWindowsWiring.h"
#include "app/shell/wiring/UpdateJobWiring.h"
#include "app/shell/wiring/UpdatesScreenWiring.h"
#include "app/shell/wiring/UpdatesWiring.h"
#include "app/main-window/core/LaunchArgumentsStorage.h"
#include "app/main-window/core/OpenURLHandler.h"
#include "app/main-window/list/AppsListVC.h"
#include "app/main-window/window/ApplicationsVC.h"
#include "app/main-window/window/WindowController.h"
#include "apps/list/AppsList.h"
#include "apps/list/AppsListManager.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QScreen>
#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>

#include <algorithm>

namespace {

/// How long the screenshot waits for the scan before it saves what shows.
constexpr qint64 kScreenshotScanPatienceMs = 180 * 1000;

/// Waits for the scan to finish, the list to fill and the sizes to be known, selects the first entry
/// of the screen on show,
/// then saves the window to `file` and quits.
void saveScreenshotWhenScanned(purgo::main_window::WindowController &controller, const QString &file)
{
    auto *timer = new QTimer(controller.window());
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    auto selectedAt = std::make_shared<qint64>(-1);
    QObject::connect(timer, &QTimer::timeout, controller.window(), [&controller, file, timer, clock, selectedAt] {
        const auto manager = purgo::AppsListManager::sharedManager();
        const auto &list = controller.getApplicationsVC()->appsListVC();
        // The scan is over and every entry of the list knows its size.
        const auto sized = [](const purgo::AppsListPtr &entries) {
            const QList<purgo::AppsContainerPtr> all = entries->getAppsWithSort(-1);
            return std::all_of(all.cbegin(), all.cend(), [](const purgo::AppsContainerPtr &entry) {
                return !entry->dependenciesContainer() || entry->dependenciesContainer()->isSizeCalculated();
            });
        };
        const bool scanned = !manager->isScanning() && manager->getList() && manager->getList()->countOfApps() > 0
                             && sized(manager->getList()) && sized(manager->getLeftovers());
        const bool late = clock->elapsed() > kScreenshotScanPatienceMs;
        if (!scanned && !late)
            return;
        if (*selectedAt < 0) {
            *selectedAt = clock->elapsed();
            // The first entry of the screen on show: an installed application, or a remains entry.
            const bool remains = list->isLeftoversOnScreen();
            for (const purgo::AppsContainerPtr &item : list->contentPresenter().appsAfterFilter()) {
                if (item->isLeftover() == remains && !item->isTheAppItself()) {
                    list->updateContentWithSelectItem(item);
                    break;
                }
            }
            if (late)
                qWarning("Purgo: the scan did not finish in time; saving what shows");
            return;
        }
        // Give the right pane a moment to show the selection.
        if (clock->elapsed() - *selectedAt < 1500)
            return;
        timer->stop();
        const bool saved = controller.window()->grab().save(file, "PNG");
        qInfo("Purgo: screenshot %s %s", saved ? "saved to" : "could not be saved to", qPrintable(file));
        QApplication::exit(saved ? 0 : 1);
    });
    timer->start(100);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Purgo"));
    QApplication::setOrganizationDomain(QStringLiteral("quillory.com"));

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Save the main window to <file> and quit."),
                                        QStringLiteral("file"));
    parser.addOption(screenshot);
    parser.process(app);

    // The first screen may be asked for on the command line; the left menu reads it once.
    purgo::LaunchArgumentsStorage::shared()->readArguments(QCoreApplication::arguments());

    purgo::wireApplicationActivation();
    purgo::wireScan();
    purgo::wireHistory();
    purgo::wireExtensions();
    purgo::wireEmptyViews();
    purgo::wireRemoval();
    purgo::wireDetails();
    purgo::wireRightPane();
    purgo::wireUpdates();
    purgo::wireInstall();
    purgo::wireUpdateJob();
    purgo::wireUpdatesScreen();
    purgo::wireMainWindowControls();
    purgo::wireAppsList();
    purgo::wireReview();
    purgo::ShellWiringOptions shellOptions;
    shellOptions.setHelperEnabled = purgo::helperLaunchSettingApplier();
    purgo::wireShell(shellOptions);
    purgo::wireShellUi();
    purgo::wireAccess();
    purgo::wireAccessStart();
    purgo::wireMainWindow();
    purgo::wireDefaultApplications();
    purgo::wirePreferences();
    purgo::wirePromotion();
    purgo::wireRecommendations();
    purgo::wireShellWindows();

    // A screenshot run asks nothing: no offer to move the program into the Applications folder
    // covers the window.
    if (parser.isSet(screenshot))
        purgo::AppsListHooks::shared().offerMoveToApplications = {};

    const auto window = purgo::createMainWindow();
    window->showWindow();

    // URLs on the command line (a scheme and a host) are served as if the system handed them over.
    QStringList urls;
    for (const QString &argument : parser.positionalArguments()) {
        const QUrl url(argument, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty() && !url.host().isEmpty())
            urls.append(argument);
    }
    if (!urls.isEmpty())
        purgo::OpenURLHandler::shared()->handleOpenWithURLs(urls);

    if (parser.isSet(screenshot))
        saveScreenshotWhenScanned(*window, parser.value(screenshot));
    return QApplication::exec();
}
