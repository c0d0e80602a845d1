#include "platform/StoreServices.h"

#include "platform/SystemRoot.h"

namespace purgo::platform {

namespace {

struct SharedServices
{
    std::mutex lock;
    std::shared_ptr<StoreServices> services;
};

SharedServices &sharedServices()
{
    static SharedServices shared;
    return shared;
}

} // namespace

std::shared_ptr<StoreServices> StoreServices::shared()
{
    SharedServices &shared = sharedServices();
    std::lock_guard guard(shared.lock);
    if (!shared.services)
        shared.services = std::make_shared<StoreServices>();
    return shared.services;
}

void StoreServices::setShared(std::shared_ptr<StoreServices> services)
{
    SharedServices &shared = sharedServices();
    std::lock_guard guard(shared.lock);
    shared.services = std::move(services);
}

void StoreServices::primaryAccount(AccountReply reply)
{
    if (reply)
        reply(std::nullopt);
}

void StoreServices::performPurchase(const StorePurchase & /*purchase*/, PurchaseCompletion completion)
{
    if (completion)
        completion(std::nullopt, Error(ErrorDomain, 1, NotAvailableMessage), {});
}

QString StoreServices::addObserver(const std::shared_ptr<StoreDownloadQueueObserver> &observer)
{
    std::lock_guard guard(m_lock);
    const QString identifier = QStringLiteral("observer-%1").arg(m_nextObserver++);
    m_observers.append({identifier, observer});
    return identifier;
}

void StoreServices::removeObserver(const QString &identifier)
{
    std::lock_guard guard(m_lock);
    m_observers.removeIf([&](const auto &entry) { return entry.first == identifier; });
}

QList<StoreDownload> StoreServices::downloads()
{
    return {};
}

std::optional<StoreDownload> StoreServices::downloadForItemIdentifier(quint64 itemIdentifier)
{
    for (const StoreDownload &download : downloads()) {
        if (download.itemIdentifier == itemIdentifier)
            return download;
    }
    return std::nullopt;
}

void StoreServices::cancelDownload(const StoreDownload & /*download*/) {}

void StoreServices::removeDownloadWithItemIdentifier(quint64 /*itemIdentifier*/) {}

QString StoreServices::downloadDirectory()
{
    return SystemRoot::home() + QStringLiteral("/Library/Caches/com.apple.appstore");
}

QList<std::shared_ptr<StoreDownloadQueueObserver>> StoreServices::observers() const
{
    std::lock_guard guard(m_lock);
    QList<std::shared_ptr<StoreDownloadQueueObserver>> alive;
    for (const auto &[identifier, observer] : m_observers) {
        if (auto strong = observer.lock())
            alive.append(std::move(strong));
    }
    return alive;
}

} // namespace purgo::platform
