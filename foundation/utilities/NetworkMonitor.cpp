/*
 * Turns Qt's network information into reachability state and listener calls. Starting the monitor
 * starts its path source, which loads the plugins on a worker, connects to Qt on the main thread
 * and reports the current path followed by changes. The monitor moves each update to its own
 * queue, stores it and notifies listeners when reachability flips. Weak pointers cross every
 * thread change, so pending work does not keep either object alive, and a generation number in the
 * source cancels starts that were overtaken.
 */
#include "foundation/utilities/NetworkMonitor.h"

#include "platform/Dispatch.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QObject>
#include <QtCore/QPluginLoader>
#include <QtCore/QPointer>
#include <QtNetwork/QNetworkInformation>

#include <mutex>

Q_LOGGING_CATEGORY(lcNetworkMonitor, "purgo.uikit.network")

namespace purgo {

namespace {

/// Path updates from Qt's network information. Qt's object lives on the main thread, so the
/// connection is made there; updates are handed on at once.
class QtNetworkPathSource final : public NetworkPathSource,
                                  public std::enable_shared_from_this<QtNetworkPathSource>
{
public:
    ~QtNetworkPathSource() override { stop(); }

    void start(std::function<void(const NetworkPath &)> handler) override
    {
        std::lock_guard guard(m_mutex);
        // Each start and stop takes a new number. If start() gets 1 and stop() makes it 2 while
        // the plugins load, connectOnMain() sees 1 against 2 and gives up.
        m_generation += 1;
        const quint64 generation = m_generation;
        std::weak_ptr<QtNetworkPathSource> weakSelf = weak_from_this();
        // The backends are libraries with the desktop's network stack behind them: loading them
        // takes the main thread a dozen milliseconds, while the first scan needs it. They are
        // loaded on a worker first; the main thread then only makes the backend.
        platform::DispatchQueue::global(platform::QualityOfService::Utility)
            .async([weakSelf, handler = std::move(handler), generation] {
                loadBackendLibraries();
                platform::onMain([weakSelf, handler, generation] {
                    if (const auto self = weakSelf.lock())
                        self->connectOnMain(handler, generation);
                });
            });
    }

    void stop() override
    {
        std::lock_guard guard(m_mutex);
        m_generation += 1;
        // Deleting the context cuts both signal connections. deleteLater() leaves the deletion to
        // the context's own thread, since stop() may be called from another.
        if (m_context)
            m_context->deleteLater();
        m_context.clear();
    }

private:
    /// Loads every network information plugin Qt would look at, once; they stay loaded, as
    /// Qt keeps the one it uses.
    static void loadBackendLibraries()
    {
        // A restart that overlaps the first load waits here until it is done, then goes on without
        // loading again.
        static std::once_flag once;
        std::call_once(once, [] {
            for (const QString &folder : QCoreApplication::libraryPaths()) {
                const QFileInfoList files = QDir(folder + QStringLiteral("/networkinformation")).entryInfoList(QDir::Files);
                for (const QFileInfo &file : files) {
                    QPluginLoader loader(file.absoluteFilePath());
                    if (!loader.load())
                        qCDebug(lcNetworkMonitor) << "not a network information plugin:" << loader.errorString();
                }
            }
        });
    }

    static std::optional<NetworkPath> pathOf(const QNetworkInformation &info)
    {
        NetworkPath path;
        switch (info.reachability()) {
        case QNetworkInformation::Reachability::Unknown:
            return std::nullopt; // the backend cannot tell: no update
        case QNetworkInformation::Reachability::Online:
            path.status = NetworkPathStatus::satisfied;
            break;
        // Local and Site mean that some network is there but the internet is not reached, so they
        // count as unsatisfied, like no connection.
        case QNetworkInformation::Reachability::Disconnected:
        case QNetworkInformation::Reachability::Local:
        case QNetworkInformation::Reachability::Site:
            path.status = NetworkPathStatus::unsatisfied;
            break;
        }
        path.isExpensive = info.isMetered();
        return path;
    }

    void connectOnMain(const std::function<void(const NetworkPath &)> &handler, quint64 generation)
    {
        std::lock_guard guard(m_mutex);
        // Checked under the same mutex that start() and stop() use, so the number cannot change
        // before the connections are made.
        if (generation != m_generation)
            return; // stopped meanwhile
        if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
            qCWarning(lcNetworkMonitor) << "no network information backend: the network counts as reachable";
            return;
        }
        QNetworkInformation *info = QNetworkInformation::instance();
        if (m_context)
            m_context->deleteLater();
        // As a child of Qt's object, the context goes away with it at the latest, so the info
        // pointer captured below is not used after its object is gone.
        m_context = new QObject(info);
        const auto deliver = [info, handler] {
            if (const auto path = pathOf(*info))
                handler(*path);
        };
        QObject::connect(info, &QNetworkInformation::reachabilityChanged, m_context, deliver);
        // Metering can change while reachability stays the same, so it needs its own connection;
        // both send a complete path.
        QObject::connect(info, &QNetworkInformation::isMeteredChanged, m_context, deliver);
        // Runs with m_mutex held, so a handler must not call start() or stop() directly. The
        // monitor's handler only queues the update.
        deliver(); // the current path, as a path monitor reports it on start
    }

    std::mutex m_mutex;
    quint64 m_generation = 0;
    QPointer<QObject> m_context;
};

} // namespace

std::shared_ptr<NetworkPathSource> NetworkMonitor::systemPathSource()
{
    return std::make_shared<QtNetworkPathSource>();
}

std::shared_ptr<NetworkMonitor> NetworkMonitor::shared()
{
    // Made on first use but not started: no updates arrive until startMonitoring() is called.
    static const std::shared_ptr<NetworkMonitor> monitor = make(systemPathSource());
    return monitor;
}

std::shared_ptr<NetworkMonitor> NetworkMonitor::make(std::shared_ptr<NetworkPathSource> source)
{
    return std::make_shared<NetworkMonitor>(Private{}, std::move(source));
}

NetworkMonitor::NetworkMonitor(Private, std::shared_ptr<NetworkPathSource> source) : m_source(std::move(source)) {}

// A start still in progress on another thread is cancelled too, through the source's generation
// number.
NetworkMonitor::~NetworkMonitor()
{
    if (m_source)
        m_source->stop();
}

void NetworkMonitor::startMonitoring()
{
    std::lock_guard guard(m_monitoringMutex);
    if (!m_source)
        return;
    // A repeated start drops the earlier subscription first, so one change is not reported twice.
    if (m_monitoring)
        m_source->stop();
    m_monitoring = true;
    const platform::SerialQueue queue(QStringLiteral("NetworkMonitor"));
    const std::weak_ptr<NetworkMonitor> weakSelf = weak_from_this();
    m_source->start([queue, weakSelf](const NetworkPath &path) {
        // Returns at once, so listeners do not run inside the source's lock. An update that
        // reaches the queue after the monitor is gone is dropped.
        queue.async([weakSelf, path] {
            if (const auto self = weakSelf.lock())
                self->handlePathUpdate(path);
        });
    });
}

void NetworkMonitor::stopMonitoring()
{
    std::lock_guard guard(m_monitoringMutex);
    if (m_source && m_monitoring)
        m_source->stop();
    m_monitoring = false;
}

void NetworkMonitor::setIsReachable(bool isReachable)
{
    // exchange() hands back the old value in one step, so when two threads set the same new value,
    // only one of them notifies. Two satisfied updates in a row cause at most one call per
    // listener.
    if (m_isReachable.exchange(isReachable) == isReachable)
        return;
    m_listeners.invoke([isReachable](NetworkMonitorStateListener &listener) {
        listener.networkReachabilityDidChange(isReachable);
    });
}

void NetworkMonitor::handlePathUpdate(const NetworkPath &path)
{
    m_status.store(path.status);
    setIsReachable(path.status == NetworkPathStatus::satisfied);
    // Follows the path's isExpensive flag, which the Qt source fills from isMetered(), so a
    // metered Wi-Fi link sets it too.
    m_isReachableOnCellular.store(path.isExpensive);
}

} // namespace purgo
