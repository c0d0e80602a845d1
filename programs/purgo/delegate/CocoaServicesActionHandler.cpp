/*
 * Receives the two service calls from the session bus and turns the caller's file URLs into one
 * uninstall or reset request. A call passes the user check first, then its URLs become local
 * paths, then the first path is selected and the whole list is handed on. Everything outside the
 * class is reached through the functions in its environment, which the program binds to the bus,
 * the defaults and the drag-and-drop manager. The services can be reached over the bus only after
 * the launch step has registered them.
 */
#include "programs/purgo/delegate/CocoaServicesActionHandler.h"

#include "engine/main-window-core/CategoryActiveItemManager.h"
#include "engine/main-window-core/DragAndDropManager.h"
#include "foundation/preferences/ShellDefaults.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QUrl>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>

#include <unistd.h>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcServices, "purgo.shell.services")

} // namespace

CocoaServicesActionHandler::Environment CocoaServicesActionHandler::Environment::program(
    const std::shared_ptr<DragAndDropManager> &dragAndDrop)
{
    // The functions below hold the manager weakly, so a handler that outlives it does not keep it
    // alive; an uninstall or reset that comes after the manager is gone does nothing.
    const std::weak_ptr<DragAndDropManager> weak = dragAndDrop;
    Environment environment;
    environment.tryToSelectAppAt = [](const QString &path) { CategoryActiveItemManager::shared().tryToSelectAppAt(path); };
    environment.uninstallPaths = [weak](const QStringList &paths) {
        if (const auto manager = weak.lock())
            manager->uninstallPaths(paths);
    };
    environment.resetPaths = [weak](const QStringList &paths, bool withoutCommonFiles) {
        if (const auto manager = weak.lock())
            manager->resetPaths(paths, withoutCommonFiles);
    };
    // A missing bus interface and a failed lookup both give -1, which the caller check treats as a
    // stranger.
    environment.callerUid = [](const QString &busName) -> qint64 {
        const QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
        if (!bus)
            return -1;
        const QDBusReply<uint> uid = bus->serviceUid(busName);
        return uid.isValid() ? qint64(uid.value()) : -1;
    };
    environment.registerProvider = [](QObject *handler) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return false;
        // Only slots marked scriptable are exported, so inherited QObject slots such as
        // deleteLater stay out of reach of bus callers.
        if (!bus.registerObject(objectPath, handler, QDBusConnection::ExportScriptableSlots))
            return false;
        // The object is registered before the name, so a program that sees the name can already
        // call the object. When the name cannot be taken, the object is withdrawn again and no
        // half-made registration remains.
        if (!bus.registerService(serviceName)) {
            bus.unregisterObject(objectPath);
            return false;
        }
        return true;
    };
    environment.shouldForceUpdateServices = &ShellDefaults::shouldForceUpdateDynamicCocoaServices;
    environment.setShouldForceUpdateServices = &ShellDefaults::setShouldForceUpdateDynamicCocoaServices;
    // No desktop keeps a Services menu to refresh.
    environment.refreshServices = [] { qCInfo(lcServices) << "the Services menus would be refreshed now (no such menus here)"; };
    return environment;
}

CocoaServicesActionHandler::CocoaServicesActionHandler(Environment environment)
    : m_environment(std::move(environment))
{
}

CocoaServicesActionHandler::~CocoaServicesActionHandler() = default;

void CocoaServicesActionHandler::applicationDidFinishLaunching()
{
    if (m_environment.registerProvider && !m_environment.registerProvider(this))
        qCInfo(lcServices) << "the services are not offered: the session bus took no registration";
    if (m_environment.shouldForceUpdateServices && m_environment.shouldForceUpdateServices()) {
        // The setting is cleared before the refresh, so the next launch does not repeat it.
        m_environment.setShouldForceUpdateServices(false);
        if (m_environment.refreshServices)
            m_environment.refreshServices();
    }
}

QStringList CocoaServicesActionHandler::buildPathsCollectionFrom(const QStringList &urls)
{
    QStringList paths;
    for (const QString &text : urls) {
        const QUrl url(text, QUrl::StrictMode);
        if (url.isValid() && url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths.append(url.toLocalFile());
    }
    return paths;
}

void CocoaServicesActionHandler::performApplicationsRemovingFor(const QStringList &fileUrls, bool shouldRemoveAppsBundleFile)
{
    const QStringList paths = buildPathsCollectionFrom(fileUrls);
    if (paths.isEmpty())
        return;
    // Only the first path is selected, but the uninstall or reset below receives them all.
    m_environment.tryToSelectAppAt(paths.first());
    if (shouldRemoveAppsBundleFile)
        m_environment.uninstallPaths(paths);
    else
        m_environment.resetPaths(paths, false);
}

bool CocoaServicesActionHandler::isCallerAccepted()
{
    // A direct call from within the program has no bus caller to check and is accepted.
    if (!calledFromDBus())
        return true;
    // The user id widens to a non-negative 64-bit number, so the -1 of an unknown caller can never
    // equal it and is refused.
    const qint64 uid = m_environment.callerUid ? m_environment.callerUid(message().service()) : -1;
    if (uid == qint64(::getuid()))
        return true;
    qCWarning(lcServices) << "refused a service request of user" << uid;
    sendErrorReply(QDBusError::AccessDenied, QStringLiteral("The services serve only their own user."));
    return false;
}

void CocoaServicesActionHandler::performUninstallWithPurgoFromService(const QStringList &fileUrls)
{
    if (isCallerAccepted())
        performApplicationsRemovingFor(fileUrls, true);
}

void CocoaServicesActionHandler::performDeleteCacheFilesFromService(const QStringList &fileUrls)
{
    if (isCallerAccepted())
        performApplicationsRemovingFor(fileUrls, false);
}

} // namespace purgo
