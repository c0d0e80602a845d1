#include "programs/helper/app/HelperAppModelImpl.h"

#include "programs/helper/app/HelperModelScannerFactoryImpl.h"
#include "platform/Clock.h"
#include "engine/homebrew/HomebrewManager.h"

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

namespace {

// Held by the request's time limit only: when the limit has run out, or the clock dropped the
// timer unrun (a stopped clock never runs it), the request stops waiting.
struct LimitRelease
{
    explicit LimitRelease(platform::DispatchSemaphore finished) : finished(std::move(finished)) {}
    LimitRelease(const LimitRelease &) = delete;
    LimitRelease &operator=(const LimitRelease &) = delete;
    ~LimitRelease() { finished.signal(); }
    platform::DispatchSemaphore finished;
};

} // namespace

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
        if (self->isStopped())
            return;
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
        if (self->isStopped())
            return;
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
    {
        std::lock_guard guard(m_lock);
        if (m_stopped)
            return;
        m_waiting = request;
    }
    const platform::Clock::TimerId limit = m_env.clock->scheduleTimer(
        m_env.scanWaitLimitMs, [release = std::make_shared<LimitRelease>(request->finished)] {});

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

    {
        platform::BlockingScope waiting;
        request->finished.wait();
    }
    m_env.clock->cancelTimer(limit);
    bool stopped = false;
    {
        std::lock_guard guard(m_lock);
        m_waiting.reset();
        stopped = m_stopped;
    }
    std::lock_guard guard(request->lock);
    request->closed = true;
    if (stopped)
        return; // the program ends: nobody hears of the scanners any more
    for (size_t index = 0; index < started.size(); ++index) {
        if (request->done[index])
            continue;
        qCWarning(lcHelperModel) << "the scan of" << started[index].first << "did not finish within"
                                 << m_env.scanWaitLimitMs / 1000 << "s; the next requests go on without it";
        if (onFinished)
            onFinished(started[index].first);
    }
}

bool HelperAppModelImpl::isStopped() const
{
    std::lock_guard guard(m_lock);
    return m_stopped;
}

void HelperAppModelImpl::stop()
{
    std::shared_ptr<Request> waiting;
    {
        std::lock_guard guard(m_lock);
        m_stopped = true;
        waiting = m_waiting;
    }
    for (const auto &[feature, scanner] : m_scanners)
        if (scanner)
            scanner->stop();
    if (waiting)
        waiting->finished.signal();
}

} // namespace purgo::helper
