#include "engine/extensions/startup/EnableItemManagerImp.h"

#include "engine/extensions/model/ExtItem.h"
#include "foundation/base/MacOSVersion.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/LaunchServices.h"
#include "platform/LoginItemService.h"
#include "platform/ProcessRunner.h"
#include "platform/PropertyList.h"
#include "platform/ScriptLauncher.h"
#include "platform/SystemRoot.h"
#include "engine/removal-tasks/CustomBashScript.h"
#include "engine/removal-engine/SharedDocumentEdits.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

namespace purgo::extensions {

namespace {

Q_LOGGING_CATEGORY(lcEnableItems, "purgo.extensions.startup.switch")

const QString kLoad = QStringLiteral("load");
const QString kUnload = QStringLiteral("unload");

/// The jobs written for login items found by their identifier, one at a time in the order asked.
const platform::SerialQueue &jobQueue()
{
    static const platform::SerialQueue queue(QStringLiteral("EnableItemManager.jobs"));
    return queue;
}

void failLater(EnableItemManagerServices::Done done)
{
    if (done)
        platform::onMain([done = std::move(done)] { done(false); });
}

void runTool(const QStringList &arguments, EnableItemManagerServices::Done done)
{
    const QString tool = platform::ScriptLauncher::launchctlToolPath();
    if (tool.isEmpty()) {
        qCWarning(lcEnableItems) << "no launchd tool";
        failLater(std::move(done));
        return;
    }
    platform::ProcessOptions options;
    options.timeout = std::chrono::seconds(60);
    platform::ProcessRunner::runAsync(tool, arguments, options, nullptr,
                                      [done = std::move(done)](const platform::ProcessResult &result) {
                                          if (!result.succeeded())
                                              qCWarning(lcEnableItems) << "launchctl failed:" << result.exitCode
                                                                       << result.standardError.trimmed();
                                          if (done)
                                              done(result.succeeded());
                                      });
}

void runToolAsAdministrator(const QStringList &arguments, EnableItemManagerServices::Done done)
{
    const platform::Result<QString> code = CustomBashScript::launchctlCommandForRoot(arguments);
    if (!code) {
        qCWarning(lcEnableItems) << "the launchd tool cannot run as root:" << code.error().message();
        failLater(std::move(done));
        return;
    }
    CustomBashScript::changeLaunchAgentByCode(*code, true, std::move(done));
}

std::shared_ptr<GenericExtItem> modelItem(const GenericExtItemInterfacePtr &item)
{
    return std::dynamic_pointer_cast<GenericExtItem>(item);
}

} // namespace

EnableItemManagerServices EnableItemManagerServices::defaults()
{
    EnableItemManagerServices s;
    s.runLaunchctl = &runTool;
    s.runLaunchctlAsAdministrator = &runToolAsAdministrator;
    s.applicationPathForBundleID = [](const QString &bundleId) -> std::optional<QString> {
        const QList<QUrl> urls = platform::LaunchServices::applicationURLsForBundleIdentifier(bundleId);
        if (urls.isEmpty())
            return std::nullopt;
        return urls.first().toLocalFile();
    };
    s.templatePath = [] {
        const auto bundle = platform::Bundle::mainBundle();
        return bundle ? bundle->pathForResource(QStringLiteral("template"), QStringLiteral("plist")) : QString();
    };
    s.userLibraryFolder = []() -> std::optional<QString> {
        const QString library = platform::SystemRoot::resolve(QStringLiteral("~/Library"));
        return library.isEmpty() ? std::nullopt : std::optional<QString>(library);
    };
    s.is10_9andOlder = [] { return !MacOSVersion::GetInstance().is_10_10_orHigher(); };
    s.removeUserLoginItemWithName = [](const QString &name, ErrorDone done) {
        CustomBashScript::removeUserLoginItemWithName(name, std::move(done));
    };
    s.addUserLoginItemWithPath = [](const QString &path, ErrorDone done) {
        CustomBashScript::addUserLoginItemWithPath(path, std::move(done));
    };
    return s;
}

EnableItemManagerImp::EnableItemManagerImp(EnableItemManagerServices services) : m_services(std::move(services)) {}

std::shared_ptr<EnableItemManagerImp> EnableItemManagerImp::sharedManager()
{
    return std::dynamic_pointer_cast<EnableItemManagerImp>(EnableItemManager::sharedManager());
}

void EnableItemManagerImp::switchSandboxedLoginItemThroughSharedManager(const QString &bundleId, bool enable, Completion completion)
{
    if (const auto manager = sharedManager())
        manager->switchSandboxedLoginItemWithBundleID(bundleId, enable, std::move(completion));
    else if (completion)
        platform::onMain([completion] { completion(false); });
}

bool EnableItemManagerImp::is10_9andOlder() const
{
    return m_services.is10_9andOlder && m_services.is10_9andOlder();
}

// --- Launch agents and daemons ---

void EnableItemManagerImp::enableLaunchAgentItem(const GenericExtItemInterfacePtr &item, Completion completion)
{
    switchLaunchAgent(item, true, std::move(completion));
}

void EnableItemManagerImp::disableLaunchAgentItem(const GenericExtItemInterfacePtr &item, Completion completion)
{
    switchLaunchAgent(item, false, std::move(completion));
}

void EnableItemManagerImp::switchLaunchAgent(const GenericExtItemInterfacePtr &item, bool enable, Completion completion)
{
    const auto model = modelItem(item);
    const std::optional<QString> path = model ? model->executablePath() : std::nullopt;
    // Switched off within a removal, it is kept for the restore of its job file.
    const std::optional<QStringList> removal = enable ? std::nullopt : SharedDocumentEdits::currentOwners();
    const auto finish = [model, enable, completion, removal, path](bool success) {
        if (success && removal && path) {
            const SharedDocumentEdits::Owners owners(*removal);
            SharedDocumentEdits::recordSwitchedOffJob(*path);
        }
        if (model)
            model->setIsEnabled(enable ? success : !success);
        if (completion)
            completion(success);
    };
    if (!path || !QFileInfo(*path).isAbsolute()) {
        qCWarning(lcEnableItems) << "a launch agent without a property list cannot be switched";
        platform::onMain([finish] { finish(false); });
        return;
    }
    const QStringList arguments{enable ? kLoad : kUnload, QStringLiteral("-w"), QStringLiteral("-F"), *path};
    // Administrator rights only for the daemons of the system's folder.
    const bool administrator = model->isDaemon() && model->isSystem();
    const auto &run = administrator ? m_services.runLaunchctlAsAdministrator : m_services.runLaunchctl;
    run(arguments, finish);
}

// --- Login items inside applications ---

QStringList EnableItemManagerImp::loginItemArguments(bool load, const QString &jobPath) const
{
    QStringList arguments{load ? kLoad : kUnload, QStringLiteral("-w")};
    if (is10_9andOlder())
        arguments << QStringLiteral("-F");
    return arguments << jobPath;
}

void EnableItemManagerImp::enableSandboxedLoginItem(const GenericExtItemInterfacePtr &item, Completion completion)
{
    switchSandboxedLoginItem(item, true, [completion](bool success, const std::optional<platform::Error> &) {
        if (completion)
            completion(success);
    });
}

void EnableItemManagerImp::disableSandboxedLoginItem(const GenericExtItemInterfacePtr &item, Completion completion)
{
    switchSandboxedLoginItem(item, false, [completion](bool success, const std::optional<platform::Error> &) {
        if (completion)
            completion(success);
    });
}

void EnableItemManagerImp::switchSandboxedLoginItem(const GenericExtItemInterfacePtr &item, bool enable, ErrorCompletion completion)
{
    const auto model = modelItem(item);
    const std::optional<QString> bundleId = model ? model->bundleID() : std::nullopt;
    // Switched off within a removal, it is kept so that the restore of its application says so.
    if (const std::optional<QStringList> removal = enable ? std::nullopt : SharedDocumentEdits::currentOwners()) {
        completion = [completion, removal, path = model ? model->executablePath() : std::nullopt](
                         bool success, const std::optional<platform::Error> &why) {
            if (success && path) {
                const SharedDocumentEdits::Owners owners(*removal);
                SharedDocumentEdits::recordSwitchedOffLoginItem(*path);
            }
            if (completion)
                completion(success, why);
        };
    }
    const auto fail = [model, enable, completion](const QString &why) {
        platform::onMain([model, enable, completion, why] {
            if (model)
                model->setIsEnabled(!enable);
            if (completion)
                completion(false, platform::Error::platform(platform::Error::NotFound, why));
        });
    };
    if (!model || !bundleId || bundleId->isEmpty()) {
        fail(QStringLiteral("the login item has no bundle identifier"));
        return;
    }

    const std::optional<QString> companion = model->executablePath();
    if (companion && platform::LoginItemService::isOwnCompanion(*bundleId, *companion)) {
        // Registering starts the companion and unregistering ends it, which blocks a while.
        const QString identifier = *bundleId;
        platform::DispatchQueue::global().async([model, identifier, enable, completion] {
            const auto service = platform::LoginItemService::loginItemServiceWithIdentifier(identifier);
            const platform::Result<void> done = enable ? service->registerAndReturnError() : service->unregisterAndReturnError();
            platform::onMain([model, identifier, done, completion] {
                if (!done)
                    qCWarning(lcEnableItems) << "cannot switch the login item" << identifier << ":" << done.error().message();
                model->setIsEnabled(platform::LoginItemService::isRegistered(identifier));
                if (completion)
                    completion(done.ok(), done.ok() ? std::nullopt : std::optional<platform::Error>(done.error()));
            });
        });
        return;
    }

    QString why;
    const std::optional<QString> job = enable ? writeJob(*bundleId, model.get(), &why) : writeJob(*bundleId, nullptr, &why);
    if (!job) {
        fail(why);
        return;
    }
    m_services.runLaunchctl(loginItemArguments(enable, *job), [model, job, enable, completion](bool success) {
        model->setIsEnabled(enable ? success : !success);
        if (success)
            QFile::remove(*job);
        if (completion)
            completion(success, success ? std::nullopt
                                        : std::optional<platform::Error>(platform::Error::platform(
                                              platform::Error::ProcessFailed,
                                              enable ? QStringLiteral("the launchd tool did not load the login item's job")
                                                     : QStringLiteral("the launchd tool did not unload the login item's job"))));
    });
}

void EnableItemManagerImp::disableSandboxedLoginItemWithBundleID(const QString &bundleId, Completion completion)
{
    switchSandboxedLoginItemWithBundleID(bundleId, false, std::move(completion));
}

void EnableItemManagerImp::switchSandboxedLoginItemWithBundleID(const QString &bundleId, bool enable, Completion completion)
{
    // The job is made away from the main thread: finding the application reads the workspace's
    // index of bundles (the first look of a run builds it), and the job is a file written. The
    // manager keeps no state: a copy with the same services does the work for as long as it takes.
    const auto manager = std::make_shared<const EnableItemManagerImp>(m_services);
    jobQueue().async([manager, bundleId, enable, completion = std::move(completion)]() mutable {
        std::optional<QString> job = manager->writeJob(bundleId, nullptr);
        platform::onMain([manager, job = std::move(job), enable, completion = std::move(completion)] {
            if (!job) {
                if (completion)
                    completion(false);
                return;
            }
            manager->m_services.runLaunchctl(manager->loginItemArguments(enable, *job), [job, completion](bool success) {
                if (success)
                    QFile::remove(*job);
                if (completion)
                    completion(success);
            });
        });
    });
}

std::optional<QVariantMap> EnableItemManagerImp::createLoginItemSetupDictionaryForBundleID(const QString &bundleId) const
{
    if (bundleId.isEmpty() || !m_services.applicationPathForBundleID)
        return std::nullopt;
    const std::optional<QString> application = m_services.applicationPathForBundleID(bundleId);
    if (!application)
        return std::nullopt;
    const QString templatePath = m_services.templatePath ? m_services.templatePath() : QString();
    if (templatePath.isEmpty())
        return std::nullopt;
    auto plist = platform::PropertyList::readDictionaryFile(templatePath);
    if (!plist.ok())
        return std::nullopt;
    QVariantMap job = *plist;
    const QVariant arguments = job.value(QStringLiteral("ProgramArguments"));
    if (arguments.typeId() == QMetaType::QVariantList && !arguments.toList().isEmpty()) {
        // A job that would start something other than the application is never written.
        const auto bundle = platform::Bundle::atPath(*application);
        const QString executable = bundle ? bundle->executablePath() : QString();
        if (executable.isEmpty())
            return std::nullopt;
        QVariantList list = arguments.toList();
        list[0] = platform::SystemRoot::toLogical(executable);
        job.insert(QStringLiteral("ProgramArguments"), list);
    }
    job.insert(QStringLiteral("Label"), bundleId);
    job.insert(QStringLiteral("WorkingDirectory"), platform::SystemRoot::toLogical(QFileInfo(*application).path()));
    return job;
}

std::optional<QString> EnableItemManagerImp::createLoginItemSetupPlistForBundleID(const QString &bundleId) const
{
    return writeJob(bundleId, nullptr);
}

std::optional<QString> EnableItemManagerImp::writeJob(const QString &bundleId, const GenericExtItem *owner, QString *why) const
{
    const auto refuse = [why](const QString &reason) -> std::optional<QString> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    // The identifier becomes a file name.
    if (bundleId.isEmpty() || bundleId.contains(QLatin1Char('/')) || bundleId.contains(QChar(u'\0')))
        return refuse(QStringLiteral("the identifier \"%1\" cannot name a job").arg(bundleId));
    if (owner) {
        // Only the item's own application gets a job: another application that claims the
        // identifier would be started at every login instead.
        const std::optional<QString> found = m_services.applicationPathForBundleID
                                                 ? m_services.applicationPathForBundleID(bundleId)
                                                 : std::nullopt;
        const std::optional<QString> ownBundle = owner->executablePath();
        const std::optional<QString> ownApplication = owner->mainAppPath();
        const bool own = found
                         && ((ownBundle && platform::SystemRoot::standardized(*found) == platform::SystemRoot::standardized(*ownBundle))
                             || (ownApplication && platform::SystemRoot::isInside(*found, *ownApplication)));
        if (!own) {
            qCWarning(lcEnableItems) << "the application found for" << bundleId << "is not the login item's own";
            return refuse(found ? QStringLiteral("the system finds another application for %1: %2").arg(bundleId, *found)
                                : QStringLiteral("the system finds no application for %1").arg(bundleId));
        }
    }
    const std::optional<QVariantMap> job = createLoginItemSetupDictionaryForBundleID(bundleId);
    if (!job)
        return refuse(QStringLiteral("no job can be made for %1 (no application, executable or job template)").arg(bundleId));
    const std::optional<QString> library = m_services.userLibraryFolder ? m_services.userLibraryFolder() : std::nullopt;
    if (!library)
        return refuse(QStringLiteral("there is no Library folder for the job"));
    const QString caches = *library + QStringLiteral("/Caches");
    QDir().mkpath(caches);
    const QString path = caches + QLatin1Char('/') + bundleId + QStringLiteral(".plist");
    // A file or link there goes (never the link's target); the new file then takes its place.
    QFile::remove(path);
    if (const auto written = platform::PropertyList::writeFile(path, *job, platform::PropertyList::Format::Xml); !written)
        qCWarning(lcEnableItems) << "cannot write the login item's job:" << written.error().message();
    return path;
}

// --- Session login items ---

void EnableItemManagerImp::removeNonSandboxedLoginItemWithName(const QString &name, ErrorCompletion completion)
{
    if (name.isEmpty()) {
        if (completion)
            platform::onMain([completion] { completion(true, std::nullopt); });
        return;
    }
    m_services.removeUserLoginItemWithName(name, std::move(completion));
}

void EnableItemManagerImp::addNonSandboxedLoginItem(const QString &path, ErrorCompletion completion)
{
    if (path.isEmpty()) {
        if (completion)
            platform::onMain([completion] { completion(true, std::nullopt); });
        return;
    }
    m_services.addUserLoginItemWithPath(path, std::move(completion));
}

} // namespace purgo::extensions
