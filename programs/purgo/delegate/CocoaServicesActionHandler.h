#pragma once

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtDBus/QDBusContext>

#include <functional>
#include <memory>

namespace purgo {

class DragAndDropManager;

/// The program's two services, offered to the other programs of the desktop: remove the
/// selected applications completely, or reset them (remove their service files only). Served on
/// the session bus as the object "/Services" of the name "com.quillory.Purgo-Tri"; each service
/// takes the file URLs the caller selected. A caller of another user is refused.
///
///     auto handler = std::make_unique<CocoaServicesActionHandler>(
///         CocoaServicesActionHandler::Environment::program(dragAndDropManager));
///     handler->applicationDidFinishLaunching();
///
/// GUI thread.
class CocoaServicesActionHandler final : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CocoaServicesActionHandler)
    Q_CLASSINFO("D-Bus Interface", "com.quillory.Purgo.Services")

public:
    static inline const QString serviceName = QStringLiteral("com.quillory.Purgo-Tri");
    static inline const QString objectPath = QStringLiteral("/Services");

    /// What the services reach; `program` gives the program's.
    struct Environment
    {
        /// Shows and selects the application at `path` in its category.
        std::function<void(const QString &path)> tryToSelectAppAt;
        std::function<void(const QStringList &paths)> uninstallPaths;
        std::function<void(const QStringList &paths, bool withoutCommonFiles)> resetPaths;
        /// The user id of the caller of the current bus call; -1 when unknown.
        std::function<qint64(const QString &busName)> callerUid;
        /// Offers the services on the bus; false when it could not.
        std::function<bool(QObject *handler)> registerProvider;
        std::function<bool()> shouldForceUpdateServices;
        std::function<void(bool force)> setShouldForceUpdateServices;
        /// Asks the system once to refresh the Services menus of all applications.
        std::function<void()> refreshServices;

        [[nodiscard]] static Environment program(const std::shared_ptr<DragAndDropManager> &dragAndDrop);
    };

    explicit CocoaServicesActionHandler(Environment environment);
    ~CocoaServicesActionHandler() override;

    /// Offers the services; the first launch (the setting never written) also refreshes the
    /// Services menus once and stores that it did.
    void applicationDidFinishLaunching();

    /// The common body of both services: nothing without paths; otherwise the first application
    /// is selected in its category and all go to the uninstall (`shouldRemoveAppsBundleFile`) or
    /// the reset.
    void performApplicationsRemovingFor(const QStringList &fileUrls, bool shouldRemoveAppsBundleFile);
    /// The paths of the file URLs among `urls`, in order.
    [[nodiscard]] static QStringList buildPathsCollectionFrom(const QStringList &urls);

public slots:
    /// The uninstall service ("performUninstallWithPurgoFromService").
    Q_SCRIPTABLE void performUninstallWithPurgoFromService(const QStringList &fileUrls);
    /// The cache service ("performDeleteCacheFilesFromService").
    Q_SCRIPTABLE void performDeleteCacheFilesFromService(const QStringList &fileUrls);

private:
    /// False (and the call answered with an error) when the bus caller is another user.
    bool isCallerAccepted();

    Environment m_environment;
};

} // namespace purgo
