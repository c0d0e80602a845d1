/*
 * Turns a downloaded installer image, a given application path or another program's notification
 * into one pending application name, and hands that name to a selection workflow. These routes
 * meet in makePending, which stores the name and starts loading a fresh configuration.
 * tryToSelectSomeContent uses the name up once the configuration is loaded; if called too early,
 * it sets a flag that makes the load's completion call it again. The mutex guards the shared
 * pointer alone, while the members rely on the main thread.
 */
#include "engine/apps-list/AutoSelectByDmgManager.h"

#include "engine/apps-list/AppsList.h"
#include "engine/files/BundleDepFileItem.h"
#include "engine/files/PathsGenerator.h"
#include "platform/Bundle.h"
#include "platform/FileSystem.h"
#include "platform/SystemRoot.h"
#include "foundation/utilities/ApplicationDirectoryUtils.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSet>

#include <mutex>

#include <unistd.h>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcDmgSelect, "purgo.apps.autoselect")

std::mutex g_autoSelectLock;
std::shared_ptr<AutoSelectByDmgManager> g_sharedAutoSelect; // Guarded by g_autoSelectLock.

QStringList suiteProgramsInRunningBundle()
{
    const QString contents = platform::Bundle::mainBundle()->bundlePath() + QStringLiteral("/Contents");
    return {contents + QStringLiteral("/MacOS/Purgo"),
            contents + QStringLiteral("/Library/LoginItems/PurgoHelper.app/Contents/MacOS/PurgoHelper"),
            contents + QStringLiteral("/Library/LoginItems/PurgoMonitor.app/Contents/MacOS/PurgoMonitor")};
}

/// The path with every link resolved; empty when it does not exist. A path holding a NUL names
/// no file (the system would read only up to it), so it resolves to nothing.
QString canonical(const QString &path)
{
    return path.isEmpty() || path.contains(QChar(0)) ? QString() : QFileInfo(path).canonicalFilePath();
}

// Fills only what the caller left empty. The list lambdas look up the shared list manager when a
// stage needs it, not here. The notification center and makeInteractor get no default: without
// them nothing is observed and no window is asked to select.
void fillDefaults(AutoSelectByDmgManager::Settings &settings)
{
    if (!settings.downloadsFolder)
        settings.downloadsFolder = [] { return PathsGenerator::GetInstance().buildUserDownloadsDirectory(); };
    if (!settings.creationDate)
        settings.creationDate = [](const QString &path) { return platform::FileSystem::creationDate(path); };
    if (!settings.defaults)
        settings.defaults = platform::UserDefaults::standard();
    AutoSelectByDmgSelectionContext &selection = settings.selection;
    if (!selection.applications)
        selection.applications = [] { return AppsListManager::sharedManager()->getList(); };
    if (!selection.leftovers)
        selection.leftovers = [] { return AppsListManager::sharedManager()->getLeftovers(); };
    if (!selection.extensionGroups)
        selection.extensionGroups = [] { return ExtManagerProtocol::shared(); };
    if (!settings.acceptedSenderPrograms)
        settings.acceptedSenderPrograms = &suiteProgramsInRunningBundle;
}

} // namespace

AutoSelectByDmgManager::AutoSelectByDmgManager(Private, Settings settings)
    : m_settings(std::move(settings))
{
    fillDefaults(m_settings);
}

AutoSelectByDmgManager::~AutoSelectByDmgManager() = default;

std::shared_ptr<AutoSelectByDmgManager> AutoSelectByDmgManager::make(Settings settings)
{
    auto manager = std::make_shared<AutoSelectByDmgManager>(Private(), std::move(settings));
    // Observing needs weak_from_this, which stays empty until a shared_ptr owns the object, so
    // this cannot move into the constructor.
    manager->observe();
    return manager;
}

std::shared_ptr<AutoSelectByDmgManager> AutoSelectByDmgManager::shared()
{
    // The lock is held while the default manager is made, and the mutex is not recursive, so
    // nothing in make may call shared or setShared.
    std::lock_guard guard(g_autoSelectLock);
    if (!g_sharedAutoSelect)
        g_sharedAutoSelect = make({});
    return g_sharedAutoSelect;
}

void AutoSelectByDmgManager::setShared(std::shared_ptr<AutoSelectByDmgManager> manager)
{
    // Declared before the guard so that it is destroyed after it: the old manager's destructor
    // then runs with the mutex released and may reach shared without a deadlock.
    std::shared_ptr<AutoSelectByDmgManager> previous;
    std::lock_guard guard(g_autoSelectLock);
    previous = std::exchange(g_sharedAutoSelect, std::move(manager));
}

void AutoSelectByDmgManager::observe()
{
    if (!m_settings.notificationCenter)
        return;
    auto token = m_settings.notificationCenter->addObserver(
        QLatin1String(kSelectAppNotification),
        [weak = weak_from_this()](const QString &, const QString &, const QVariantMap &userInfo, const platform::NotificationSender &sender) {
            if (const auto self = weak.lock())
                self->onAppMustBeSelected(userInfo, sender);
        });
    if (token.ok())
        m_observer = std::move(token.value());
    else
        qCWarning(lcDmgSelect).noquote() << "not listening for selection requests:" << token.error().message();
}

// The name lies between the prefix and the last underscore, so it may hold underscores itself. For
// "purgo-rudivavevor_Photo Tool_12.dmg" the prefix takes 18 characters and the last underscore is
// at index 28, which leaves the 10 characters "Photo Tool". Prefix and ending are matched in any
// letter case, but the name keeps its own.
std::optional<DMGFileForAppSelection> AutoSelectByDmgManager::candidateForFile(const QString &path,
                                                                               const std::function<QDateTime(const QString &)> &creationDate)
{
    const QString fileName = QFileInfo(path).fileName();
    const QString lower = fileName.toLower();
    const QString prefix = QLatin1String(kFileNamePrefix);
    if (!lower.startsWith(prefix) || !lower.endsWith(QLatin1String(".dmg")))
        return std::nullopt;
    const qsizetype lastUnderscore = fileName.lastIndexOf(QLatin1Char('_'));
    if (lastUnderscore < prefix.size())
        return std::nullopt; // only the prefix's own "_"
    const QString appName = fileName.mid(prefix.size(), lastUnderscore - prefix.size());
    if (appName.isEmpty())
        return std::nullopt;
    const QDateTime created = creationDate ? creationDate(path) : QDateTime();
    if (!created.isValid())
        return std::nullopt;
    return DMGFileForAppSelection{path, appName, created};
}

QStringList AutoSelectByDmgManager::appPathsFromLaunchArguments(const QStringList &arguments)
{
    QStringList paths;
    const QString prefix = QLatin1String(kLaunchArgumentPrefix);
    for (const QString &argument : arguments)
        if (argument.startsWith(prefix))
            paths.append(QString(argument).remove(prefix));
    return paths;
}

void AutoSelectByDmgManager::scanDownloads()
{
    const QDir downloads(m_settings.downloadsFolder());
    if (!downloads.exists())
        return;
    // Names in a stable order, so that equal dates pick the same image every time.
    const QStringList names = downloads.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    std::optional<DMGFileForAppSelection> newest;
    for (const QString &name : names) {
        const auto candidate = candidateForFile(downloads.filePath(name), m_settings.creationDate);
        if (candidate && (!newest || candidate->creationDate > newest->creationDate))
            newest = candidate;
    }
    if (!newest)
        return;
    // Only the newest image counts: when its name was handled before, older images with unhandled
    // names are not tried instead.
    const QStringList remembered = m_settings.defaults->stringArray(QLatin1String(kRememberedNamesKey));
    if (remembered.contains(newest->appName))
        return;
    // The name is remembered before any selection runs, so a later scan does not offer it again
    // even if nothing matched. The set drops duplicates, and the stored order carries no meaning.
    QSet<QString> handled(remembered.cbegin(), remembered.cend());
    handled.insert(newest->appName);
    m_settings.defaults->set(QLatin1String(kRememberedNamesKey), QStringList(handled.cbegin(), handled.cend()));
    m_settings.defaults->synchronize();
    qCInfo(lcDmgSelect).noquote() << "an installer image names an application to select";
    makePending(newest->appName);
}

void AutoSelectByDmgManager::selectItemWithPath(const QString &path)
{
    const QString name = BundleDepFileItem::displayNameWithoutExtensionsAtPath(path);
    if (name.isEmpty())
        return;
    makePending(name);
}

void AutoSelectByDmgManager::makePending(const QString &name)
{
    m_currentDmgFileName = name;
    // make returns before the load is done, so m_config already points to the new configuration
    // when the completion runs. If an older load finishes while the new one is still running, its
    // retry only sets the flag again.
    m_config = AutoSelectByDmgConfig::make(m_settings.configSources, [weak = weak_from_this()] {
        const auto self = weak.lock();
        if (!self || !self->m_shouldRetryAfterConfigIsLoaded)
            return;
        self->m_shouldRetryAfterConfigIsLoaded = false;
        self->tryToSelectSomeContent([] {});
    });
}

// Accepts a sender by its user and by the program file it runs, found through /proc; a process
// that has already ended yields no path and is refused. Both sides are compared with links
// resolved, so a bundle reached through a link still matches.
bool AutoSelectByDmgManager::isAcceptedSender(const platform::NotificationSender &sender) const
{
    if (sender.uid != qint64(::getuid()) || sender.pid <= 0)
        return false;
    const QString program = canonical(QStringLiteral("/proc/%1/exe").arg(sender.pid));
    if (program.isEmpty())
        return false;
    for (const QString &accepted : m_settings.acceptedSenderPrograms())
        if (const QString path = canonical(accepted); !path.isEmpty() && path == program)
            return true;
    return false;
}

std::optional<QString> AutoSelectByDmgManager::applicationPathFromUserInfo(const QVariantMap &userInfo)
{
    const QVariant appPath = userInfo.value(QStringLiteral("appPath"));
    if (appPath.userType() != QMetaType::QString)
        return std::nullopt;
    // The tests below and the caller see the resolved path, so a link inside the root that leads
    // outside it is refused. The root is resolved too, so that both paths are in the same form.
    const QString path = canonical(appPath.toString());
    if (path.isEmpty() || !ApplicationDirectoryUtils::isApplicationAtPath(path)
        || !platform::SystemRoot::isInside(path, canonical(platform::SystemRoot::root())))
        return std::nullopt;
    return path;
}

void AutoSelectByDmgManager::onAppMustBeSelected(const QVariantMap &userInfo, const platform::NotificationSender &sender)
{
    if (!isAcceptedSender(sender)) {
        qCWarning(lcDmgSelect) << "ignoring a selection request from process" << sender.pid << "of user" << sender.uid
                               << "(not a program of this suite of our user)";
        return;
    }
    const std::optional<QString> path = applicationPathFromUserInfo(userInfo);
    if (!path) {
        qCWarning(lcDmgSelect) << "ignoring a selection request without an application inside the root";
        return;
    }
    // Set before the load starts, so the selection runs as soon as the configuration arrives;
    // scanDownloads leaves the flag alone and waits for a call to tryToSelectSomeContent.
    m_shouldRetryAfterConfigIsLoaded = true;
    selectItemWithPath(*path);
}

void AutoSelectByDmgManager::tryToSelectSomeContent(std::function<void()> callback)
{
    if (!m_currentDmgFileName || !m_config) {
        callback();
        return;
    }
    if (!m_config->isLoaded()) {
        // The caller is released now instead of waiting for the load; the name stays pending and
        // the retry runs with an empty callback.
        m_shouldRetryAfterConfigIsLoaded = true;
        callback();
        return;
    }
    const QString name = *m_currentDmgFileName;
    m_performer = AutoSelectByDmgSelectionWorkflow::make(name, m_config->selectionInfoForToken(name), m_settings.selection);
    // Cleared before the run, so that a second call while the workflow waits for the window finds
    // nothing pending and starts no second search.
    m_currentDmgFileName.reset();
    m_performer->start([weak = weak_from_this(), callback = std::move(callback)](bool selected) {
        qCInfo(lcDmgSelect) << (selected ? "the named application was selected" : "nothing matched the named application");
        callback();
        if (const auto self = weak.lock())
            self->m_performer.reset();
    });
}

// Drops the pending name only: a running workflow goes on, and a retry after the load finds no
// name and does nothing.
void AutoSelectByDmgManager::resetCurrentData()
{
    m_currentDmgFileName.reset();
}

void installAutoSelection(AppsListManager::Environment &environment, AutoSelectByDmgManager::Settings settings)
{
    // The hooks look the manager up at each call, so they follow a later setShared as well.
    AutoSelectByDmgManager::setShared(AutoSelectByDmgManager::make(std::move(settings)));
    environment.resetAutoSelection = [] { AutoSelectByDmgManager::shared()->resetCurrentData(); };
    environment.tryToSelectSomeContent = [](AppsListManager::Task done) {
        AutoSelectByDmgManager::shared()->tryToSelectSomeContent(std::move(done));
    };
}

} // namespace purgo
