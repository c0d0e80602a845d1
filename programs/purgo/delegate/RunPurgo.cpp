#include "programs/purgo/delegate/RunPurgo.h"

#include "programs/purgo/wiring/ApplicationWiring.h"
#include "screens/shell-menu/MainMenuDelegate.h"
#include "screens/main-window-list/AppsListContentPresenter.h"
#include "engine/main-window-core/LaunchArgumentsStorage.h"
#include "screens/main-window-list/AppsListInterfaces.h"
#include "screens/main-window-list/AppsListVC.h"
#include "screens/main-window/ApplicationsVC.h"
#include "screens/main-window/WindowController.h"
#include "engine/shell-core/WatcherMessage.h"
#include "engine/texts/DialogsLocalizable.h"
#include "programs/purgo/delegate/AppDelegate.h"
#include "programs/purgo/delegate/LaunchArguments.h"
#include "programs/purgo/delegate/OpenAppPanel.h"
#include "screens/shell-ui/MoveToApplicationsManager.h"
#include "engine/apps-list/AppsList.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/apps-list/AutoSelectByDmgManager.h"
#include "screens/history/HRRestorationManager.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/EndingSignals.h"
#include "platform/NotificationCenter.h"
#include "platform/desktop/DocumentOpenServer.h"
#include "toolkit/cocoa/SystemAlert.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcEntry, "purgo.shell.entry")

/// How long the screenshot waits for the sequence and the first scan.
constexpr qint64 kScreenshotPatienceMs = 120 * 1000;
/// How long the end of the program waits for queued work.
constexpr qint64 kQueuesPatienceMs = 10 * 1000;

/// The value of "--screenshot <file>" or "--screenshot=<file>"; empty without one.
QString screenshotFile(const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--screenshot") && i + 1 < arguments.size())
            return arguments.at(i + 1);
        if (argument.startsWith(QLatin1String("--screenshot=")))
            return argument.mid(int(qstrlen("--screenshot=")));
    }
    return {};
}

/// Every entry of the list knows its size.
bool allSized(const AppsListPtr &entries)
{
    if (!entries)
        return true;
    const QList<AppsContainerPtr> all = entries->getAppsWithSort(-1);
    return std::all_of(all.cbegin(), all.cend(), [](const AppsContainerPtr &entry) {
        return !entry->dependenciesContainer() || entry->dependenciesContainer()->isSizeCalculated();
    });
}

/// Waits for the main window and its first scan, selects the first entry of the screen on show,
/// lets the right pane show it, then saves the main window to `file` and ends the event loop.
void saveScreenshotWhenIdle(AppDelegate &delegate, const QString &file)
{
    auto *timer = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    auto selectedAt = std::make_shared<qint64>(-1);
    QObject::connect(timer, &QTimer::timeout, qApp, [&delegate, file, timer, clock, selectedAt] {
        const bool late = clock->elapsed() > kScreenshotPatienceMs;
        main_window::WindowController *controller = delegate.getMainWindowCtrl();
        const auto manager = AppsListManager::sharedManager();
        const bool scanned = controller && !manager->isScanning() && manager->getList() && manager->getList()->countOfApps() > 0
                             && allSized(manager->getList()) && allSized(manager->getLeftovers());
        if (!scanned && !late)
            return;
        if (controller && *selectedAt < 0) {
            *selectedAt = clock->elapsed();
            // Said as soon as it is seen (benchmarks time the start by this line).
            if (scanned)
                qInfo("Purgo: the list is complete, every size known");
            // The first entry of the screen on show: an installed application, or a remains entry.
            const auto &list = controller->getApplicationsVC()->appsListVC();
            const bool remains = list->isLeftoversOnScreen();
            for (const AppsContainerPtr &item : list->contentPresenter().appsAfterFilter()) {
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
        if (controller && clock->elapsed() - *selectedAt < 1500)
            return;
        timer->stop();
        // The picture is of the main window, whatever came in front of it on this start (the
        // tools window opens by itself on some starts); without a main window there is none.
        QWidget *window = controller ? controller->window() : nullptr;
        const bool saved = window && window->grab().save(file, "PNG");
        QWidget *key = QApplication::activeWindow();
        const bool covered = saved && key && key != window;
        qInfo("Purgo: screenshot of the main window %s %s%s", saved ? "saved to" : "could not be saved to", qPrintable(file),
              covered ? qPrintable(QStringLiteral(" (\"%1\" was in front of it)").arg(key->windowTitle())) : "");
        QCoreApplication::exit(saved ? 0 : 1);
    });
    // Often enough that the moment the list is complete is seen within a few milliseconds; the
    // check walks only the entries.
    timer->start(10);
}

/// With PURGO_REPORT_SIZED_LIST set (the launch benchmark), says on the standard error when the
/// applications list first paints a frame in which every row on screen shows its size.
class SizedListReporter final : public QObject
{
public:
    SizedListReporter(AppDelegate &delegate, QObject *parent) : QObject(parent), m_delegate(delegate) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !watched->inherits("purgo::ApplicationCellView"))
            return false;
        const main_window::WindowController *controller = m_delegate.getMainWindowCtrl();
        if (controller && controller->getApplicationsVC()->appsListVC()->everyRowOnScreenShowsItsSize()) {
            std::fprintf(stderr, "Purgo: every row on screen shows its size\n");
            std::fflush(stderr);
            QCoreApplication::instance()->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    AppDelegate &m_delegate;
};

/// Hands this start's documents, or the request to come to the front, to the copy that runs.
bool handOver(const QString &identifier, const LaunchDocuments &documents)
{
    using Kind = platform::DocumentOpenRequest::Kind;
    if (documents.isEmpty())
        return platform::DocumentOpenServer::send(identifier, {Kind::activate, {}});
    bool all = true;
    for (const QString &path : documents.paths)
        all = platform::DocumentOpenServer::send(identifier, {Kind::openFile, path}) && all;
    for (const QString &url : documents.urls)
        all = platform::DocumentOpenServer::send(identifier, {Kind::openURL, url}) && all;
    return all;
}

/// Serves what a later start or a companion hands over.
void serveRequest(AppDelegate &delegate, const platform::DocumentOpenRequest &request)
{
    using Kind = platform::DocumentOpenRequest::Kind;
    switch (request.kind) {
    case Kind::openFile:
        // The program's own bundle is how a companion brings it forward.
        if (QFileInfo(request.value).canonicalFilePath() == QFileInfo(platform::Bundle::mainBundle()->bundlePath()).canonicalFilePath())
            delegate.comeToTheFront();
        else
            delegate.openFile(request.value);
        return;
    case Kind::openURL:
        delegate.openURLs({request.value});
        return;
    case Kind::activate:
        delegate.comeToTheFront();
        return;
    }
}

} // namespace

LaunchDocuments LaunchDocuments::fromArguments(const QStringList &arguments, const QStringList &schemes, const QStringList &skipped)
{
    LaunchDocuments documents;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument.isEmpty() || argument.startsWith(QLatin1Char('-')) || skipped.contains(argument))
            continue;
        const QUrl url(argument, QUrl::StrictMode);
        const bool declared = std::any_of(schemes.cbegin(), schemes.cend(), [&url](const QString &scheme) {
            return scheme.compare(url.scheme(), Qt::CaseInsensitive) == 0;
        });
        if (url.isValid() && !url.scheme().isEmpty() && !url.host().isEmpty() && declared) {
            documents.urls.append(argument);
            continue;
        }
        if (QFileInfo::exists(argument))
            documents.paths.append(QFileInfo(argument).absoluteFilePath());
    }
    return documents;
}

QStringList LaunchDocuments::bundleURLSchemes()
{
    QStringList schemes;
    const QVariantList types = platform::Bundle::mainBundle()->objectForInfoDictionaryKey(QStringLiteral("CFBundleURLTypes")).toList();
    for (const QVariant &type : types) {
        for (const QVariant &scheme : type.toMap().value(QStringLiteral("CFBundleURLSchemes")).toList()) {
            if (scheme.typeId() == QMetaType::QString && !scheme.toString().isEmpty())
                schemes.append(scheme.toString());
        }
    }
    return schemes;
}

int runPurgo(int argc, char *argv[], const RunPurgoObserver &observer)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Purgo"));
    QApplication::setOrganizationDomain(QStringLiteral("quillory.com"));
    // Asked to end by the session or another program: it quits as from its menu.
    if (!platform::quitOnEndingSignals())
        qCWarning(lcEntry) << "the ending signals are not handled";

    const QStringList arguments = QCoreApplication::arguments();
    const QString screenshot = screenshotFile(arguments);
    const LaunchDocuments documents = LaunchDocuments::fromArguments(arguments, LaunchDocuments::bundleURLSchemes(), {screenshot});

    // Another copy of this user runs: it takes the documents, or comes to the front.
    const QString identifier = WatcherSettings::GetInstance().getMainAppBundleID();
    AppDelegate *served = nullptr;
    auto server = platform::DocumentOpenServer::listenForRequests(identifier, [&served](const platform::DocumentOpenRequest &request) {
        if (served)
            serveRequest(*served, request);
    });
    if (!server) {
        if (server.error().code() == platform::Error::AlreadyExists && screenshot.isEmpty()) {
            const bool handed = handOver(identifier, documents);
            qCInfo(lcEntry) << (handed ? "handed over to the running copy" : "the running copy did not take everything");
            return handed ? 0 : 1;
        }
        qCWarning(lcEntry) << "documents cannot be handed to this copy:" << server.error().message();
        // Without its listener nothing keeps a second start from running beside this one (a
        // second main window, scan and history writer): the user is told, and it does not start.
        // A screenshot run goes on beside another copy by design.
        if (screenshot.isEmpty()) {
            const SystemAlertPtr alert = SystemAlert::alertWithMessageText(
                DialogsLocalizable::singleCopyCheckFailedTitle(), std::nullopt, std::nullopt, std::nullopt,
                DialogsLocalizable::singleCopyCheckFailedText(server.error().message()));
            std::fprintf(stderr, "Purgo: %s\n", qPrintable(server.error().message()));
            (void)alert->runModal();
            return 1;
        }
    }

    int status = 0;
    {
        AppDelegate delegate;
        ApplicationWiringOptions options;
        options.delegate = &delegate;
        options.applicationPanel = [](QWidget *parent) { return (new OpenAppPanel(parent))->getOpenPanel(); };
        if (observer.adjustWiring)
            observer.adjustWiring(options);
        const ApplicationWiring wiring = wireApplication(options);
        // A screenshot run asks nothing: no offer to move the program covers the window.
        if (!screenshot.isEmpty())
            AppsListHooks::shared().offerMoveToApplications = {};
        if (wiring.mainMenu)
            wiring.mainMenu->attachToProgramWindows();
        // After a move to the Applications folder this copy makes way for the moved one: it stops
        // taking requests (or the moved copy would hand itself over to it and end), and quits as
        // the menu's Quit does, the review panel closed first.
        MoveToApplicationsManager::Environment handOver;
        handOver.releaseRunningCopy = [&server] {
            if (server)
                server->reset();
        };
        handOver.terminate = [&delegate] {
            if (main_window::WindowController *controller = delegate.getMainWindowCtrl())
                controller->quitClosingThePanel();
            else
                QCoreApplication::quit();
        };
        MoveToApplicationsManager::shared().setEnvironment(std::move(handOver));

        readLaunchArguments(
            arguments,
            [](const QString &path) {
                if (const auto autoSelect = AutoSelectByDmgManager::shared())
                    autoSelect->selectItemWithPath(path);
            },
            *LaunchArgumentsStorage::shared());

        if (observer.started)
            observer.started(delegate, wiring.mainMenu.get());
        served = &delegate;
        delegate.applicationWillFinishLaunching();
        if (!documents.paths.isEmpty())
            delegate.openFiles(documents.paths);
        if (!documents.urls.isEmpty())
            delegate.openURLs(documents.urls);
        delegate.applicationDidFinishLaunching();
        const platform::ObserverToken activation = platform::NotificationCenter::defaultCenter().addObserver(
            QStringLiteral("NSApplicationDidBecomeActiveNotification"), QVariant(),
            [&delegate](const platform::Notification &) { delegate.applicationDidBecomeActive(); });

        if (!screenshot.isEmpty())
            saveScreenshotWhenIdle(delegate, screenshot);
        if (qEnvironmentVariableIsSet("PURGO_REPORT_SIZED_LIST"))
            app.installEventFilter(new SizedListReporter(delegate, &app));
        status = QApplication::exec();
        if (observer.finished)
            observer.finished(delegate, status);

        delegate.applicationWillTerminate();
        served = nullptr;
        MoveToApplicationsManager::shared().resetEnvironment();
        // The history window and its records go while the windows and the application exist.
        HRRestorationManager::shared().release();
        // Work still queued may use the windows and the process-wide objects: it finishes first.
        if (!platform::waitUntilQueuesAreIdle(kQueuesPatienceMs))
            qCWarning(lcEntry) << "queued work did not finish in time";
    }
    if (server)
        server->reset();
    if (!platform::stopQueues(kQueuesPatienceMs)) {
        // Some work never ends: the process goes without running the destructors it would race.
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(status);
    }
    return status;
}

} // namespace purgo
