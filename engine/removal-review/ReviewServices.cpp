/*
 * Holds the callbacks through which the review reaches the updates layers, and falls back to a
 * harmless default while one is not installed. Setters replace a callback under one shared lock;
 * callers copy it under that lock and run the copy after releasing it.
 */
#include "engine/removal-protocols/DisplayItemSources.h"
#include "engine/removal-review/ReviewServices.h"

#include "engine/updates-core/FeedResolvers.h"
#include "engine/updates-core/UpdaterItem.h"

#include <QtCore/QLoggingCategory>

#include <atomic>
#include <mutex>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcReviewServices, "purgo.removal.review")

struct Services
{
    std::mutex lock;
    std::function<QList<std::shared_ptr<UpdaterItem>>()> updateItems;
    std::function<void()> validate;
    ReviewServices::ApplicationsUpdaterFactory updaterFactory;
};

Services &services()
{
    // Built on first use, with initialisation that C++ makes thread-safe, so a setter may run
    // before anything else has touched the services.
    static Services instance;
    return instance;
}

} // namespace

QList<std::shared_ptr<UpdaterItem>> ReviewServices::updateItems()
{
    std::function<QList<std::shared_ptr<UpdaterItem>>()> source;
    {
        // The lock covers the copy only. The mutex is not recursive, so a callback that came back
        // into ReviewServices while it was held would deadlock. The price is that a replaced
        // callback may still be running after its setter has returned.
        std::lock_guard guard(services().lock);
        source = services().updateItems;
    }
    return source ? source() : QList<std::shared_ptr<UpdaterItem>>();
}

void ReviewServices::setUpdateItemsSource(std::function<QList<std::shared_ptr<UpdaterItem>>()> source)
{
    std::lock_guard guard(services().lock);
    services().updateItems = std::move(source);
}

bool ReviewServices::hasUpdateItemsSource()
{
    std::lock_guard guard(services().lock);
    return bool(services().updateItems);
}

void ReviewServices::validateUpdateItemsOnExists()
{
    std::function<void()> validate;
    {
        std::lock_guard guard(services().lock);
        validate = services().validate;
    }
    if (validate)
        validate();
}

void ReviewServices::setValidateUpdateItemsOnExists(std::function<void()> validate)
{
    std::lock_guard guard(services().lock);
    services().validate = std::move(validate);
}

bool ReviewServices::hasValidateUpdateItemsOnExists()
{
    std::lock_guard guard(services().lock);
    return bool(services().validate);
}

OperationsDisplayInfoPtr ReviewServices::makeApplicationsUpdater(const QList<std::shared_ptr<UpdaterItem>> &items)
{
    ApplicationsUpdaterFactory factory;
    {
        std::lock_guard guard(services().lock);
        factory = services().updaterFactory;
    }
    if (factory)
        return factory(items);
    static std::atomic<bool> logged{false};
    // exchange returns the previous value, so just the first caller sees false and logs, even when
    // several threads arrive together. The flag is not reset when a factory is installed later.
    if (!logged.exchange(true))
        qCWarning(lcReviewServices) << "No update job is installed; a review of updates has no operation";
    return nullptr;
}

void ReviewServices::setApplicationsUpdaterFactory(ApplicationsUpdaterFactory factory)
{
    std::lock_guard guard(services().lock);
    services().updaterFactory = std::move(factory);
}

} // namespace purgo
