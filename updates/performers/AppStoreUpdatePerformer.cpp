#include "updates/performers/AppStoreUpdatePerformer.h"

#include "packages/foundation/base/MacOSVersion.h"
#include "platform/ProcessTable.h"
#include "removal/tasks/AppleScriptStandIn.h"

#include <QtCore/QStringList>

#include <condition_variable>
#include <csignal>

namespace purgo {

QString storePhaseText(int phaseType)
{
    switch (phaseType) {
    case 0: return QStringLiteral("Downloading");
    case 1: return QStringLiteral("Installing");
    default: return QStringLiteral("Waiting");
    }
}

// ---------------------------------------------------------------- the legacy download observer

void LegacyPurchaseDownloadObserver::observe(const platform::StorePurchase &purchase, const QString & /*appPath*/)
{
    std::lock_guard guard(m_lock);
    m_purchase = purchase;
}

void LegacyPurchaseDownloadObserver::stop()
{
    const auto store = platform::StoreServices::shared();
    if (store->downloads().isEmpty())
        return;
    std::optional<quint64> item;
    {
        std::lock_guard guard(m_lock);
        if (m_purchase)
            item = m_purchase->itemIdentifier;
    }
    if (item) {
        if (const auto download = store->downloadForItemIdentifier(*item))
            store->cancelDownload(*download);
    }
    std::lock_guard guard(m_lock);
    m_isStopping = true;
}

bool LegacyPurchaseDownloadObserver::isStopping() const
{
    std::lock_guard guard(m_lock);
    return m_isStopping;
}

void LegacyPurchaseDownloadObserver::setHandlers(CompletionHandler completion, ErrorHandler error, ProgressHandler progress)
{
    std::lock_guard guard(m_lock);
    m_completionHandler = std::move(completion);
    m_errorHandler = std::move(error);
    m_progress = std::move(progress);
}

void LegacyPurchaseDownloadObserver::clearHandlers()
{
    setHandlers({}, {}, {});
}

bool LegacyPurchaseDownloadObserver::isFollowed(const platform::StoreDownload &download) const
{
    std::lock_guard guard(m_lock);
    return m_purchase && download.itemIdentifier && *download.itemIdentifier == m_purchase->itemIdentifier && download.status;
}

void LegacyPurchaseDownloadObserver::reportProgress(const platform::StoreDownloadStatus &status)
{
    ProgressHandler progress;
    {
        std::lock_guard guard(m_lock);
        progress = m_progress;
    }
    if (progress)
        progress({status.percentComplete, storePhaseText(status.phaseType)});
}

void LegacyPurchaseDownloadObserver::downloadQueueStatusChangedForDownload(const platform::StoreDownload &download)
{
    if (!isFollowed(download))
        return;
    const auto store = platform::StoreServices::shared();
    if (download.status->isFailed || download.status->isCancelled) {
        store->removeDownloadWithItemIdentifier(*download.itemIdentifier);
        return;
    }
    reportProgress(*download.status);
    if (isStopping())
        store->cancelDownload(download);
}

void LegacyPurchaseDownloadObserver::downloadQueueChangedWithAddition(const platform::StoreDownload &download)
{
    if (isFollowed(download))
        reportProgress(*download.status);
}

void LegacyPurchaseDownloadObserver::downloadQueueChangedWithRemoval(const platform::StoreDownload &download)
{
    if (!isFollowed(download))
        return;
    const platform::StoreDownloadStatus &status = *download.status;
    CompletionHandler completion;
    ErrorHandler error;
    {
        std::lock_guard guard(m_lock);
        completion = m_completionHandler;
        error = m_errorHandler;
    }
    if (status.isFailed) {
        if (error)
            error(UpdaterError(UpdaterError::Kind::downloadFailed, status.error));
    } else if (status.isCancelled) {
        if (error)
            error(UpdaterError(UpdaterError::Kind::cancelled));
    } else {
        reportProgress(status);
        if (completion)
            completion();
    }
    resetStoppingLater();
}

void LegacyPurchaseDownloadObserver::resetStoppingLater()
{
    if (!isStopping())
        return;
    auto self = shared_from_this();
    (void)platform::DispatchQueue::main().asyncAfter(ResetStoppingDelayMs, [self] {
        std::lock_guard guard(self->m_lock);
        self->m_isStopping = false;
    });
}

// ---------------------------------------------------------------- the performer

namespace {

AppStoreUpdatePerformer::Environment withDefaults(AppStoreUpdatePerformer::Environment environment)
{
    if (!environment.runningAppStore) {
        environment.runningAppStore = []() -> std::optional<qint32> {
            for (const platform::RunningApplicationInfo &app : platform::ProcessTable::runningApplications()) {
                if (app.bundleIdentifier.toLower() == QLatin1String("com.apple.appstore"))
                    return app.process.pid;
            }
            return std::nullopt;
        };
    }
    if (!environment.runAppleScript) {
        environment.runAppleScript = [](const QString &source) { return AppleScriptStandIn::run(source).exitStatus == 0; };
    }
    if (!environment.terminate)
        environment.terminate = [](qint32 pid) { (void)::kill(pid, SIGTERM); };
    if (!environment.after) {
        environment.after = [](qint64 delayMs, std::function<void()> task) {
            (void)platform::DispatchQueue::global(platform::QualityOfService::UserInitiated).asyncAfter(delayMs, std::move(task));
        };
    }
    if (!environment.isSystemAtLeast) {
        environment.isSystemAtLeast = [](const QString &version) {
            const auto &system = MacOSVersion::GetInstance().version();
            return system && MacOSVersion::compareNumeric(*system, version) >= 0;
        };
    }
    return environment;
}

} // namespace

std::shared_ptr<AppStoreUpdatePerformer> AppStoreUpdatePerformer::make(UpdaterItemPtr item, std::shared_ptr<UpdateProcessLogger> logger,
                                                                       Environment environment)
{
    return std::make_shared<AppStoreUpdatePerformer>(Private{}, std::move(item), std::move(logger), std::move(environment));
}

AppStoreUpdatePerformer::AppStoreUpdatePerformer(Private, UpdaterItemPtr item, std::shared_ptr<UpdateProcessLogger> logger,
                                                 Environment environment)
    : BaseUpdatePerformer(std::move(item), std::move(logger)), m_environment(withDefaults(std::move(environment)))
{
}

AppStoreUpdatePerformer::PerformerState AppStoreUpdatePerformer::state() const
{
    std::lock_guard guard(m_lock);
    return m_state;
}

platform::StorePurchase AppStoreUpdatePerformer::makePurchase(quint64 trackId, const std::optional<platform::StoreAccount> &account)
{
    const QString id = QString::number(trackId);
    // The receiver takes the pairs in any order.
    const QStringList pairs = {QStringLiteral("productType=C"), QStringLiteral("price=0"), QStringLiteral("salableAdamId=") + id,
                               QStringLiteral("pg=default"), QStringLiteral("appExtVrsId=0"), QStringLiteral("pricingParameters=STDRDL")};
    platform::StorePurchase purchase;
    purchase.buyParameters = pairs.join(QLatin1Char('&'));
    purchase.itemIdentifier = trackId;
    if (account) {
        purchase.accountIdentifier = account->dsID;
        purchase.appleID = account->identifier;
    }
    purchase.downloadKind = QStringLiteral("software");
    purchase.downloadItemIdentifier = trackId;
    return purchase;
}

void AppStoreUpdatePerformer::start(const platform::BundlePtr & /*bundle*/)
{
    {
        std::lock_guard guard(m_lock);
        m_state = PerformerState::inProgress;
    }
    if (logger())
        logger()->logProcessStatus(UpdateLogStatus::started(), item());
    const std::optional<qint32> appStore = m_environment.runningAppStore();
    if (!appStore) {
        startPurchase();
        return;
    }
    if (m_environment.runAppleScript(QuitAppStoreScript))
        startPurchase();
    else
        forceQuitAppStoreThenPurchase(*appStore);
}

void AppStoreUpdatePerformer::forceQuitAppStoreThenPurchase(qint32 pid)
{
    m_environment.terminate(pid);
    auto self = shared_from_this();
    m_environment.after(ForceQuitDelayMs, [self] { self->startPurchase(); });
}

std::optional<platform::StoreAccount> AppStoreUpdatePerformer::primaryStoreAccount() const
{
    struct Answer
    {
        std::mutex lock;
        std::condition_variable arrived;
        bool done = false;
        std::optional<platform::StoreAccount> account;
    };
    auto answer = std::make_shared<Answer>();
    platform::StoreServices::shared()->primaryAccount([answer](std::optional<platform::StoreAccount> account) {
        std::lock_guard guard(answer->lock);
        answer->account = std::move(account);
        answer->done = true;
        answer->arrived.notify_all();
    });
    std::unique_lock guard(answer->lock);
    answer->arrived.wait_for(guard, std::chrono::milliseconds(m_environment.accountWaitMs), [&] { return answer->done; });
    return answer->account;
}

void AppStoreUpdatePerformer::startPurchase()
{
    std::optional<platform::StoreAccount> account;
    if (!m_environment.isSystemAtLeast(QStringLiteral("12.0"))) {
        account = primaryStoreAccount();
        if (!account) {
            finish(UpdatePerformerEvent::failed(UpdaterError(UpdaterError::Kind::notSignedIn)));
            return;
        }
    }
    const platform::StorePurchase purchase = makePurchase(item()->trackId(), account);
    const std::weak_ptr<AppStoreUpdatePerformer> weakSelf = weak_from_this();
    platform::StoreServices::shared()->performPurchase(
        purchase, [weakSelf](std::optional<platform::StorePurchase> performed, std::optional<platform::Error> error,
                             QList<platform::StoreDownload> downloads) {
            const auto self = weakSelf.lock();
            if (!self)
                return;
            if (error) {
                self->finish(UpdatePerformerEvent::failed(UpdaterError(UpdaterError::Kind::purchaseFailed, error)));
                return;
            }
            if (!performed || downloads.isEmpty()) {
                // Nothing to follow: the update would never end.
                self->finish(UpdatePerformerEvent::failed(UpdaterError(UpdaterError::Kind::noDownloads)));
                return;
            }
            if (self->logger())
                self->logger()->logProcessStatus({UpdateLogStatus::Kind::startDownloading, {}, std::nullopt}, self->item());
            self->startObserving(*performed);
        });
}

void AppStoreUpdatePerformer::startObserving(const platform::StorePurchase &purchase)
{
    auto observer = std::make_shared<LegacyPurchaseDownloadObserver>();
    {
        std::lock_guard guard(m_lock);
        if (m_finished)
            return; // stopped while the purchase was performed
        m_observer = observer;
    }
    const QString identifier = platform::StoreServices::shared()->addObserver(observer);
    {
        std::lock_guard guard(m_lock);
        m_observerID = identifier;
    }
    observer->observe(purchase, item()->path());
    const std::weak_ptr<AppStoreUpdatePerformer> weakSelf = weak_from_this();
    const QString version = item()->updateVersion();
    observer->setHandlers(
        [weakSelf, version] {
            if (const auto self = weakSelf.lock()) {
                self->stopObserving();
                self->finish(UpdatePerformerEvent::successfullyUpdated(version));
            }
        },
        [weakSelf](const UpdaterError &error) {
            if (const auto self = weakSelf.lock()) {
                self->stopObserving();
                self->finish(UpdatePerformerEvent::failed(error));
            }
        },
        [weakSelf](const ProgressState &state) {
            if (const auto self = weakSelf.lock())
                self->progressed(double(state.percentComplete));
        });
}

void AppStoreUpdatePerformer::stopObserving()
{
    std::shared_ptr<LegacyPurchaseDownloadObserver> observer;
    std::optional<QString> identifier;
    {
        std::lock_guard guard(m_lock);
        observer = std::move(m_observer);
        m_observer.reset();
        identifier = m_observerID;
    }
    if (identifier)
        platform::StoreServices::shared()->removeObserver(*identifier);
    else if (observer)
        observer->clearHandlers();
}

void AppStoreUpdatePerformer::stop()
{
    std::shared_ptr<LegacyPurchaseDownloadObserver> observer;
    {
        std::lock_guard guard(m_lock);
        if (m_state != PerformerState::inProgress)
            return;
        m_state = PerformerState::isStopping;
        observer = m_observer;
    }
    if (observer)
        observer->stop();
    stopObserving();
    finish(UpdatePerformerEvent::failed(UpdaterError(UpdaterError::Kind::cancelled)));
}

void AppStoreUpdatePerformer::finish(const UpdatePerformerEvent &event)
{
    std::lock_guard guard(m_lock);
    if (m_finished)
        return;
    m_finished = true;
    report(event);
}

void AppStoreUpdatePerformer::progressed(double part)
{
    std::lock_guard guard(m_lock);
    if (!m_finished)
        report(UpdatePerformerEvent::progressed(part));
}

} // namespace purgo
