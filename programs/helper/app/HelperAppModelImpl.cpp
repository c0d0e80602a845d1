#include "programs/helper/app/HelperAppModelImpl.h"

#include "programs/helper/app/HelperModelScannerFactoryImpl.h"
#include "platform/Clock.h"
#include "engine/removal-tasks/HomebrewManager.h"

#include <QtCore/QLoggingCategory>

#include <vector>

namespace purgo::helper {

namespace {
Q_LOGGING_CATEGORY(lcHelperModel, "purgo.helper.model")
}

/// One request's scanners: which of them called back. Closed once the request stopped waiting,
/// so that a completion arriving later changes nothing.
struct HelperAppModelImpl::Request
{
    std::mutex lock;
    std::vector<bool> done; // guarded by lock; one entry per started scanner
    qsizetype remaining = 0; // guarded by lock
    bool closed = false;     // guarded by lock
    platform::DispatchSemaphore finished{0};
};

std::shared_ptr<HelperAppModelImpl> HelperAppModelImpl::make()
{
    return make(Environment{});
}

std::shared_ptr<HelperAppModelImpl> HelperAppModelImpl::make(Environment environment)
{
    return std::make_shared<HelperAppModelImpl>(Private{}, std::move(environment));
}

HelperAppModelImpl::HelperAppModelImpl(Private, Environment environment)
    : m_env(std::move(environment))
    , m_scanWaitingQueue(scanWaitingQueueLabel)
{
    if (!m_env.scannersFactory)
        m_env.scannersFactory = std::make_shared<HelperModelScannerFactoryImpl>();
    if (!m_env.startHomebrewScan)
        m_env.startHomebrewScan = [] { HomebrewManager::shared().startScan(); };
    if (!m_env.clock)
        m_env.clock = platform::Clock::defaultClock();
    for (const HelperFeature feature : allHelperFeatures()) {
        if (HelperModelScannerPtr scanner = m_env.scannersFactory->makeScanner(feature))
            m_scanners.emplace(feature, std::move(scanner));
    }
}

void HelperAppModelImpl::setListener(const std::weak_ptr<HelperAppModelObserver> &listener)
{
    std::lock_guard guard(m_lock);
    m_listener = listener;
}

std::shared_ptr<HelperAppModelObserver> HelperAppModelImpl::listener() const
{
    std::lock_guard guard(m_lock);
    return m_listener.lock();
}

void HelperAppModelImpl::scanFeature(HelperFeature feature, bool silent, std::function<void()> completion)
{
    std::weak_ptr<HelperAppModelImpl> weak = weak_from_this();
    m_scanWaitingQueue.async([weak, feature, silent, completion = std::move(completion)] {
        const auto self = weak.lock();
        if (!self)
            return;
        if (feature == HelperFeature::update)
            self->m_env.startHomebrewScan();
        self->runRequest({feature}, silent, {});
        if (completion)
            platform::onMain(completion);
    });
}

void HelperAppModelImpl::scanFeatures(const QList<HelperFeature> &features, bool silent)
{
    std::weak_ptr<HelperAppModelImpl> weak = weak_from_this();
    m_scanWaitingQueue.async([weak, features, silent] {
        const auto self = weak.lock();
        if (!self)
            return;
        if (features.contains(HelperFeature::update))
            self->m_env.startHomebrewScan();
        self->runRequest(features, silent, [weak](HelperFeature feature) {
            platform::onMain([weak, feature] {
                if (const auto model = weak.lock())
                    if (const auto listener = model->listener())
                        listener->featureScanDidFinish(feature);
            });
        });
        platform::onMain([weak, features] {
            if (const auto model = weak.lock())
                if (const auto listener = model->listener())
                    listener->scanDidFinish(features);
        });
    });
}

void HelperAppModelImpl::runRequest(const QList<HelperFeature> &features, bool silent,
                                    const std::function<void(HelperFeature)> &onFinished)
{
    std::vector<std::pair<HelperFeature, HelperModelScannerPtr>> started;
    for (const HelperFeature feature : features) {
        const auto found = m_scanners.find(feature);
        if (found != m_scanners.end() && found->second)
            started.emplace_back(feature, found->second);
    }
    if (started.empty())
        return;

    auto request = std::make_shared<Request>();
    request->done.assign(started.size(), false);
    request->remaining = qsizetype(started.size());
    const platform::Clock::TimerId limit =
        m_env.clock->scheduleTimer(m_env.scanWaitLimitMs, [request] { request->finished.signal(); });

    for (size_t index = 0; index < started.size(); ++index) {
        const HelperFeature feature = started[index].first;
        started[index].second->scan(silent, [request, index, feature, onFinished] {
            std::lock_guard guard(request->lock);
            if (request->closed || request->done[index])
                return;
            request->done[index] = true;
            if (onFinished)
                onFinished(feature);
            if (--request->remaining == 0)
                request->finished.signal();
        });
    }

    request->finished.wait();
    m_env.clock->cancelTimer(limit);
    std::lock_guard guard(request->lock);
    request->closed = true;
    for (size_t index = 0; index < started.size(); ++index) {
        if (request->done[index])
            continue;
        qCWarning(lcHelperModel) << "the scan of" << started[index].first << "did not finish within"
                                 << m_env.scanWaitLimitMs / 1000 << "s; the next requests go on without it";
        if (onFinished)
            onFinished(started[index].first);
    }
}

} // namespace purgo::helper
