#include "engine/updates-performers/AppStoreUpdatePerformer.h"

#include "foundation/base/MacOSVersion.h"
#include "platform/ProcessTable.h"
#include "platform/TempDir.h"
#include "engine/removal-tasks/AppleScriptStandIn.h"
#include "engine/updates-install/CustomUpdatePerformer.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <QtCore/QStringList>

#include <condition_variable>
#include <algorithm>
#include <csignal>

#include <unistd.h>

namespace purgo {

QString storePhaseText(int phaseType)
{
    switch (phaseType) {
    case 0: return QStringLiteral("Downloading");
    case 1: return QStringLiteral("Installing");
    default: return QStringLiteral("Waiting");
    }
}

// ---------------------------------------------------------------- the download observers

void PurchaseDownloadObserver::observe(const platform::StorePurchase &purchase, const QString & /*appPath*/)
{
    std::lock_guard guard(m_lock);
    m_purchase = purchase;
}

void PurchaseDownloadObserver::stop()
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

bool PurchaseDownloadObserver::isStopping() const
{
    std::lock_guard guard(m_lock);
    return m_isStopping;
}

void PurchaseDownloadObserver::setHandlers(CompletionHandler completion, ErrorHandler error, ProgressHandler progress)
{
    std::lock_guard guard(m_lock);
    m_completionHandler = std::move(completion);
    m_errorHandler = std::move(error);
    m_progress = std::move(progress);
}

void PurchaseDownloadObserver::clearHandlers()
{
    setHandlers({}, {}, {});
}

bool PurchaseDownloadObserver::isFollowed(const platform::StoreDownload &download) const
{
    std::lock_guard guard(m_lock);
    return m_purchase && download.itemIdentifier && *download.itemIdentifier == m_purchase->itemIdentifier && download.status;
}

void PurchaseDownloadObserver::reportProgress(const platform::StoreDownloadStatus &status)
{
    reportProgress(ProgressState{status.percentComplete, storePhaseText(status.phaseType)});
}

void PurchaseDownloadObserver::reportProgress(const ProgressState &state)
{
    ProgressHandler progress;
    {
        std::lock_guard guard(m_lock);
        progress = m_progress;
    }
    if (progress)
        progress(state);
}

void PurchaseDownloadObserver::callCompletion()
{
    CompletionHandler completion;
    {
        std::lock_guard guard(m_lock);
        completion = m_completionHandler;
    }
    if (completion)
        completion();
}

void PurchaseDownloadObserver::callError(const UpdaterError &error)
{
    ErrorHandler handler;
    {
        std::lock_guard guard(m_lock);
        handler = m_errorHandler;
    }
    if (handler)
        handler(error);
}

void PurchaseDownloadObserver::cancelIfStopping(const platform::StoreDownload &download)
{
    if (isStopping())
        platform::StoreServices::shared()->cancelDownload(download);
}

void PurchaseDownloadObserver::downloadQueueChangedWithAddition(const platform::StoreDownload &download)
{
    if (isFollowed(download))
        reportProgress(*download.status);
}

void PurchaseDownloadObserver::resetStoppingLater()
{
    if (!isStopping())
        return;
    auto self = shared_from_this();
    (void)platform::DispatchQueue::main().asyncAfter(ResetStoppingDelayMs, [self] {
        std::lock_guard guard(self->m_lock);
        self->m_isStopping = false;
    });
}

void LegacyPurchaseDownloadObserver::downloadQueueStatusChangedForDownload(const platform::StoreDownload &download)
{
    if (!isFollowed(download))
        return;
    if (download.status->isFailed || download.status->isCancelled) {
        platform::StoreServices::shared()->removeDownloadWithItemIdentifier(*download.itemIdentifier);
        return;
    }
    reportProgress(*download.status);
    cancelIfStopping(download);
}

void LegacyPurchaseDownloadObserver::downloadQueueChangedWithRemoval(const platform::StoreDownload &download)
{
    if (!isFollowed(download))
        return;
    const platform::StoreDownloadStatus &status = *download.status;
    if (status.isFailed) {
        callError(UpdaterError(UpdaterError::Kind::downloadFailed, status.error));
    } else if (status.isCancelled) {
        callError(UpdaterError(UpdaterError::Kind::cancelled));
    } else {
        reportProgress(status);
        callCompletion();
    }
    resetStoppingLater();
}

AppStoreDownloadObserverWithManualInstallation::AppStoreDownloadObserverWithManualInstallation(InstallerMaker makeInstaller)
    : m_makeInstaller(makeInstaller ? std::move(makeInstaller) : InstallerMaker([] { return UpdateInstallerFactory::makePrivileged(); }))
{
}

AppStoreDownloadObserverWithManualInstallation::~AppStoreDownloadObserverWithManualInstallation()
{
    if (m_folder)
        QDir(*m_folder).removeRecursively();
}

std::optional<QString> AppStoreDownloadObserverWithManualInstallation::hardLinkedPkgPath() const
{
    std::lock_guard guard(m_lock);
    return m_hardLinkedPkgPath;
}

std::optional<QString> AppStoreDownloadObserverWithManualInstallation::hardLinkedReceiptPath() const
{
    std::lock_guard guard(m_lock);
    return m_hardLinkedReceiptPath;
}

void AppStoreDownloadObserverWithManualInstallation::observe(const platform::StorePurchase &purchase, const QString &appPath)
{
    {
        std::lock_guard guard(m_lock);
        m_isManuallyInstalling = false;
        m_purchase = purchase;
        m_appPath = appPath;
        m_lastPhaseType = -1;
    }
    removeHardLinks();
}

void AppStoreDownloadObserverWithManualInstallation::removeHardLinks()
{
    std::optional<QString> folder;
    {
        std::lock_guard guard(m_lock);
        folder = std::exchange(m_folder, std::nullopt);
        m_hardLinkedPkgPath.reset();
        m_hardLinkedReceiptPath.reset();
    }
    if (folder)
        QDir(*folder).removeRecursively(); // a failure only means that no manual installation is possible
}

void AppStoreDownloadObserverWithManualInstallation::makeHardLinks()
{
    quint64 item = 0;
    {
        std::lock_guard guard(m_lock);
        if (m_purchase)
            item = m_purchase->itemIdentifier;
    }
    const QString source = platform::StoreServices::shared()->downloadDirectory() + QLatin1Char('/') + QString::number(item);
    const QStringList names = QDir(source).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    const auto package = std::find_if(names.begin(), names.end(), [](const QString &name) { return name.endsWith(QLatin1String(".pkg")); });
    if (package == names.end())
        return;
    // A private folder of this user's own, made anew: nobody else can plant what root installs.
    const platform::Result<QString> folder = platform::TempDir::createFolder(QStringLiteral("purgo-%1-").arg(item));
    if (!folder)
        return;
    const QString link = *folder + QLatin1Char('/') + *package;
    if (::link(QFile::encodeName(source + QLatin1Char('/') + *package).constData(), QFile::encodeName(link).constData()) != 0) {
        QDir(*folder).removeRecursively();
        return;
    }
    std::optional<QString> receipt;
    const QString receiptLink = *folder + QStringLiteral("/receipt");
    if (::link(QFile::encodeName(source + QStringLiteral("/receipt")).constData(), QFile::encodeName(receiptLink).constData()) == 0)
        receipt = receiptLink; // handed over only when the link exists
    std::lock_guard guard(m_lock);
    if (m_folder) { // another status change linked first
        QDir(*folder).removeRecursively();
        return;
    }
    m_folder = *folder;
    m_hardLinkedPkgPath = link;
    m_hardLinkedReceiptPath = receipt;
}

void AppStoreDownloadObserverWithManualInstallation::downloadQueueStatusChangedForDownload(const platform::StoreDownload &download)
{
    if (!isFollowed(download))
        return;
    const platform::StoreDownloadStatus &status = *download.status;
    if (status.isFailed || status.isCancelled) {
        platform::StoreServices::shared()->removeDownloadWithItemIdentifier(*download.itemIdentifier);
        return;
    }
    {
        std::lock_guard guard(m_lock);
        m_lastPhaseType = status.phaseType;
    }
    reportProgress(status);
    if (isStopping()) {
        cancelIfStopping(download);
        return;
    }
    const double percent = status.percentComplete;
    bool wanted = false;
    {
        std::lock_guard guard(m_lock);
        wanted = percent >= ManualInstallationStart && percent < 1.0 && !m_hardLinkedPkgPath && !m_isManuallyInstalling;
    }
    if (wanted)
        makeHardLinks();
}

void AppStoreDownloadObserverWithManualInstallation::downloadQueueChangedWithRemoval(const platform::StoreDownload &download)
{
    if (!isFollowed(download))
        return;
    const platform::StoreDownloadStatus &status = *download.status;
    std::optional<QString> package;
    {
        std::lock_guard guard(m_lock);
        // Only a package the store had downloaded whole (it was installing it) is installed.
        if (status.isFailed && m_lastPhaseType == 1)
            package = m_hardLinkedPkgPath;
    }
    if (package) {
        installManually(*package);
    } else {
        removeHardLinks();
        if (status.isFailed)
            callError(UpdaterError(UpdaterError::Kind::downloadFailed, status.error));
        else if (status.isCancelled)
            callError(UpdaterError(UpdaterError::Kind::cancelled));
        else {
            reportProgress(status);
            callCompletion();
        }
    }
    resetStoppingLater();
}

void AppStoreDownloadObserverWithManualInstallation::installManually(const QString &packagePath)
{
    std::optional<QString> appPath;
    std::optional<QString> receipt;
    UpdateInstallerPtr installer;
    {
        std::lock_guard guard(m_lock);
        if (m_isManuallyInstalling)
            return;
        m_isManuallyInstalling = true;
        appPath = m_appPath;
        receipt = m_hardLinkedReceiptPath;
    }
    installer = m_makeInstaller();
    {
        std::lock_guard guard(m_lock);
        m_installer = installer;
    }
    const QString phase = storePhaseText(1);
    reportProgress(ProgressState{float(ManualInstallationStart), phase});
    if (!appPath || !installer) {
        removeHardLinks();
        callError(UpdaterError(UpdaterError::Kind::undefinedError));
        return;
    }
    const std::weak_ptr<PurchaseDownloadObserver> weak = weak_from_this();
    // The installer may block while it connects: never on the main thread.
    platform::DispatchQueue::global(platform::QualityOfService::UserInitiated).async([weak, installer, appPath, packagePath, receipt, phase] {
        installer->install(
            *appPath, packagePath, receipt,
            [weak](bool success, const std::optional<platform::Error> &error) {
                const auto self = std::static_pointer_cast<AppStoreDownloadObserverWithManualInstallation>(weak.lock());
                if (!self)
                    return;
                self->removeHardLinks();
                if (error)
                    self->callError(UpdaterError(UpdaterError::Kind::appStoreUpdateError, error));
                else if (success)
                    self->callCompletion();
                else
                    self->callError(UpdaterError(UpdaterError::Kind::undefinedError));
            },
            [weak, phase](double part) {
                if (const auto self = std::static_pointer_cast<AppStoreDownloadObserverWithManualInstallation>(weak.lock()))
                    self->reportProgress(ProgressState{float(ManualInstallationStart + (1.0 - ManualInstallationStart) * part), phase});
            });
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
    if (!environment.makeObserver) {
        environment.makeObserver = [](bool manualInstallation) -> std::shared_ptr<PurchaseDownloadObserver> {
            if (manualInstallation)
                return std::make_shared<AppStoreDownloadObserverWithManualInstallation>();
            return std::make_shared<LegacyPurchaseDownloadObserver>();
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
    const std::shared_ptr<PurchaseDownloadObserver> observer = m_environment.makeObserver(m_environment.isSystemAtLeast(QStringLiteral("26.1")));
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
    std::shared_ptr<PurchaseDownloadObserver> observer;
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
    std::shared_ptr<PurchaseDownloadObserver> observer;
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
