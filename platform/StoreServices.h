#pragma once

#include "platform/Error.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace purgo::platform {

/// The signed-in store account.
struct StoreAccount
{
    quint64 dsID = 0;
    QString identifier; ///< the account's Apple ID text
    friend bool operator==(const StoreAccount &, const StoreAccount &) = default;
};

/// A re-download purchase as the performer builds it.
struct StorePurchase
{
    QString buyParameters; ///< "name=value" pairs joined with "&"
    quint64 itemIdentifier = 0;
    std::optional<quint64> accountIdentifier;
    std::optional<QString> appleID;
    QString downloadKind;             ///< the download description's kind ("software")
    quint64 downloadItemIdentifier = 0; ///< the download description's item identifier
    friend bool operator==(const StorePurchase &, const StorePurchase &) = default;
};

/// Where a download stands. `phaseType`: 0 downloading, 1 installing, other values waiting.
struct StoreDownloadStatus
{
    bool isFailed = false;
    bool isCancelled = false;
    float percentComplete = 0.0F;
    int phaseType = 0;
    std::optional<Error> error;
};

/// One download of the store's queue. `itemIdentifier` is absent when the download has no
/// metadata.
struct StoreDownload
{
    std::optional<quint64> itemIdentifier;
    std::optional<StoreDownloadStatus> status;
};

/// Hears the store's download queue, on whatever thread the store uses.
class StoreDownloadQueueObserver
{
public:
    virtual ~StoreDownloadQueueObserver() = default;
    virtual void downloadQueueStatusChangedForDownload(const StoreDownload &download) = 0;
    virtual void downloadQueueChangedWithAddition(const StoreDownload &download) = 0;
    virtual void downloadQueueChangedWithRemoval(const StoreDownload &download) = 0;
};

/// The system's store services: the signed-in account, purchases and the download queue.
///
/// This system has no store. The stand-in answers no account at once, completes every purchase
/// with the error "The App Store is not available on this system" (domain "StoreServices"), keeps
/// an empty download queue and never calls its observers. Tests replace the shared instance with
/// a subclass that scripts what a store would do.
///
///     StoreServices::shared()->performPurchase(purchase, [](auto purchase, auto error, auto downloads) { ... });
class StoreServices
{
public:
    using AccountReply = std::function<void(std::optional<StoreAccount> account)>;
    /// The purchase performed (absent when none), the error (absent on success) and the
    /// downloads the purchase started.
    using PurchaseCompletion = std::function<void(std::optional<StorePurchase> purchase, std::optional<Error> error,
                                                  QList<StoreDownload> downloads)>;

    StoreServices() = default;
    virtual ~StoreServices() = default;
    StoreServices(const StoreServices &) = delete;
    StoreServices &operator=(const StoreServices &) = delete;

    /// The instance in use; the stand-in unless one was set.
    [[nodiscard]] static std::shared_ptr<StoreServices> shared();
    /// Replaces the shared instance; null puts the stand-in back.
    static void setShared(std::shared_ptr<StoreServices> services);

    /// Calls `reply` with the signed-in primary account, or none.
    virtual void primaryAccount(AccountReply reply);
    /// Performs the purchase and calls `completion` once.
    virtual void performPurchase(const StorePurchase &purchase, PurchaseCompletion completion);

    /// Registers an observer of the download queue (held weakly); returns its identifier.
    virtual QString addObserver(const std::shared_ptr<StoreDownloadQueueObserver> &observer);
    virtual void removeObserver(const QString &identifier);
    [[nodiscard]] virtual QList<StoreDownload> downloads();
    [[nodiscard]] virtual std::optional<StoreDownload> downloadForItemIdentifier(quint64 itemIdentifier);
    /// Cancels the download in the queue without asking the user or deleting anything.
    virtual void cancelDownload(const StoreDownload &download);
    virtual void removeDownloadWithItemIdentifier(quint64 itemIdentifier);
    /// The folder in which the store keeps its downloads, one sub-folder per item identifier
    /// named in decimal. The stand-in answers a folder that nothing fills.
    [[nodiscard]] virtual QString downloadDirectory();

    /// The observers still alive, in registration order (for subclasses that send the queue's
    /// callbacks).
    [[nodiscard]] QList<std::shared_ptr<StoreDownloadQueueObserver>> observers() const;

    static inline const QString ErrorDomain = QStringLiteral("StoreServices");
    static inline const QString NotAvailableMessage = QStringLiteral("The App Store is not available on this system");

private:
    mutable std::mutex m_lock;
    quint64 m_nextObserver = 1;
    QList<std::pair<QString, std::weak_ptr<StoreDownloadQueueObserver>>> m_observers;
};

} // namespace purgo::platform
