/*
 * Brings the helper process up and takes it down again. The application object comes first, then
 * the claim to be the single listener, and only a copy that wins it installs the process-wide
 * hooks and starts the delegate. The listener moves into the running helper, which holds it
 * together with the delegate while the event loop runs. After the loop the delegate is told first,
 * then the queues are stopped, and the process ends without unwinding.
 */
#include "programs/helper/app/HelperProgram.h"

#include "engine/shell-core/WatcherMessage.h"
#include "engine/apps/ApplicationDirectoryHooks.h"
#include "engine/extensions/startup/EnableItemManagerImp.h"
#include "engine/helper/model/HelperKnowledgeBase.h"
#include "screens/helper/ui/PGLauncher.h"
#include "engine/leftovers-engine/BundleExcludeList.h"
#include "toolkit/cocoa/PaletteAppearanceApplier.h"
#include "toolkit/cocoa/SystemAlert.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/EndingSignals.h"
#include "platform/ScriptLauncher.h"
#include "platform/desktop/ApplicationActivation.h"
#include "foundation/preferences/AppAppearanceManager.h"
#include "engine/removal-engine/PipelineServices.h"
#include "engine/removal-engine/UnifiedRemoveItems.h"
#include "engine/updates-discovery/readers/InstallUpdateReaders.h"
#include "engine/updates-discovery/readers/VendorEndpoints.h"
#include "foundation/utilities/NetworkMonitor.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <cstdlib>

namespace purgo::helper {

namespace {

Q_LOGGING_CATEGORY(lcHelperStartup, "purgo.helper.startup")

/// How long the end of the program waits for queued work.
constexpr qint64 kQueuesPatienceMs = 10 * 1000;

/// The "Contents/MacOS" folder of the main application that encloses the helper's bundle
/// ("<main>.app/Contents/Library/LoginItems/<helper>.app"); empty when there is none.
QString enclosingMainProgramFolder()
{
    // Without a main bundle the path stays empty, and the callers see the same result as for a
    // helper that no application encloses.
    const platform::BundlePtr own = platform::Bundle::mainBundle();
    const QString main = own ? PGLauncher::enclosingMainAppPath(own->bundlePath()) : QString();
    if (main.isEmpty())
        return {};
    // For a main application at /A/M.app this gives /A/M.app/Contents/MacOS, which is returned
    // only if that directory exists.
    const QString folder = main + QStringLiteral("/Contents/MacOS");
    return QFileInfo(folder).isDir() ? folder : QString();
}

/// The launchd and script stand-ins live beside the main application's program; the helper's
/// own folder has none.
void useMainProgramStandIns()
{
    const QString folder = enclosingMainProgramFolder();
    if (folder.isEmpty())
        return;
    // Gives the absolute path of an executable file in the main program's folder, else an empty
    // string. The setters below are skipped for an empty string, so a missing tool leaves its
    // launcher setting as it was.
    auto beside = [&folder](const QString &name) {
        const QFileInfo tool(folder + QLatin1Char('/') + name);
        return tool.isFile() && tool.isExecutable() ? tool.absoluteFilePath() : QString();
    };
    if (const QString tool = beside(QStringLiteral("purgo-launchctl")); !tool.isEmpty())
        platform::ScriptLauncher::setLaunchctlToolPath(tool);
    if (const QString tool = beside(QStringLiteral("purgo-osascript")); !tool.isEmpty())
        platform::ScriptLauncher::setAppleScriptStandInPath(tool);
    if (const QString tool = beside(QStringLiteral("purgo-defaults")); !tool.isEmpty())
        platform::ScriptLauncher::setDefaultsStandInPath(tool);
}

} // namespace

void wireHelper()
{
    installApplicationDirectoryUtils();

    // Which bundles are the system's, by the main application's rule file (loaded on a worker).
    BundleExcludeList::setSharedSource(HelperKnowledgeBase::systemDomains());
    platform::DispatchQueue::global(platform::QualityOfService::Utility).async([] { (void)HelperKnowledgeBase::shared(); });

    // The readers of the update check.
    VendorEndpoints::registerDefaults();
    // Starts from the makers already installed and puts the extended set back, so entries that
    // installUpdateReaders does not touch are kept.
    UpdateReaderMakers makers = UpdateReaderMakers::installed();
    installUpdateReaders(makers);
    UpdateReaderMakers::install(std::move(makers));

    // Switching startup programs; without these a switch does nothing.
    EnableItemManager::setSharedManager(std::make_shared<extensions::EnableItemManagerImp>());
    SandboxedLoginItemsSwitch::setHandler(&extensions::EnableItemManagerImp::switchSandboxedLoginItemThroughSharedManager);
    UnifiedLoginItemRemover::setShared(UnifiedLoginItemRemoverWorker::shared());
    useMainProgramStandIns();

    AppAppearanceManager::shared().setApplier(std::make_shared<PaletteAppearanceApplier>());
    platform::ApplicationActivation::install();
    NetworkMonitor::shared()->startMonitoring();
}

std::unique_ptr<platform::DocumentOpenServer> listenAsHelper()
{
    auto server = platform::DocumentOpenServer::listen(WatcherSettings::GetInstance().helperAppBundleID(), [](const QString &path) {
        qCInfo(lcHelperStartup) << "the helper opens no documents:" << path;
    });
    if (!server) {
        // Another copy runs (its listener answered), or none can be sure to be the only one.
        if (server.error().code() == platform::Error::AlreadyExists)
            qCInfo(lcHelperStartup) << "not starting:" << server.error().message();
        else
            qCWarning(lcHelperStartup) << "not starting, no single listener can be made:" << server.error().message();
        return nullptr;
    }
    // The result object still owns the server here; moving the pointer out passes the ownership to
    // the caller.
    return std::move(*server);
}

std::unique_ptr<RunningHelper> startHelper(std::unique_ptr<platform::DocumentOpenServer> server, HelperDelegateEnvironment environment)
{
    auto running = std::make_unique<RunningHelper>();
    running->server = std::move(server);
    running->delegate = AppDelegate::make(std::move(environment));
    running->delegate->applicationWillFinishLaunching();
    running->delegate->applicationDidFinishLaunching();
    return running;
}

int runHelperProgram(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PurgoHelper"));
    // The helper goes on running with its window closed, so closing the last window must not end
    // the event loop.
    QApplication::setQuitOnLastWindowClosed(false);
    // A failure is only logged: the helper still starts, without the handling of these signals.
    if (!platform::quitOnEndingSignals())
        qCWarning(lcHelperStartup) << "the ending signals are not handled";
    std::unique_ptr<platform::DocumentOpenServer> server = listenAsHelper();
    if (!server)
        return 0;
    wireHelper();
    const std::unique_ptr<RunningHelper> helper = startHelper(std::move(server));
    const int status = QApplication::exec();
    // Told before the queues are stopped, so the delegate can still end its own work while they
    // run.
    helper->delegate->applicationWillTerminate();
    // No work of the queues outlives the program's objects.
    if (!platform::stopQueues(kQueuesPatienceMs))
        qCWarning(lcHelperStartup) << "queued work did not finish in time";
    // quick_exit need not write out buffered C streams, so both are flushed by hand.
    std::fflush(stdout);
    std::fflush(stderr);
    // Runs neither static destructors nor those of the locals above, so work that outlasted the
    // wait does not lose its objects while the process ends.
    std::quick_exit(status);
}

} // namespace purgo::helper
