#pragma once

#include <functional>
#include <memory>
#include <mutex>

namespace purgo {

class RateManager;       // the rate-prompt manager of the promotion subsystem
class TQAnalyticsCenter; // the usage-analytics centre of the promotion subsystem

/// The process-wide access point to the rate-prompt manager and the analytics centre, so that
/// screens and managers share one of each.
///
/// The promotion subsystem installs the makers at start-up, before the first `shared()`:
///
///     SharedServices::setFactories([] { return makeConfiguredRateManager(); },
///                                  [] { return makeAnalyticsCenter(); });
///     auto rate = SharedServices::shared().rate();
///
/// `shared()` is created once (thread-safe). The rate manager is made on its first read; reads
/// and `setRate` are guarded, so they may come from any thread.
class SharedServices final
{
public:
    using RateFactory = std::function<std::shared_ptr<RateManager>()>;
    using AnalyticsFactory = std::function<std::shared_ptr<TQAnalyticsCenter>()>;

    /// An instance of its own (tests): the analytics centre is made now.
    SharedServices(RateFactory rateFactory, const AnalyticsFactory &analyticsFactory);
    SharedServices(const SharedServices &) = delete;
    SharedServices &operator=(const SharedServices &) = delete;

    [[nodiscard]] static SharedServices &shared();
    /// The makers `shared()` uses when it is first called.
    static void setFactories(RateFactory rateFactory, AnalyticsFactory analyticsFactory);

    /// Made on the first read (null when no maker is installed), then kept.
    [[nodiscard]] std::shared_ptr<RateManager> rate();
    /// Replaces the kept manager.
    void setRate(std::shared_ptr<RateManager> rate);
    /// Made with the instance and never replaced.
    [[nodiscard]] const std::shared_ptr<TQAnalyticsCenter> &analyticsService() const { return m_analyticsService; }

private:
    std::mutex m_lock;
    RateFactory m_rateFactory;
    std::shared_ptr<RateManager> m_rate;
    const std::shared_ptr<TQAnalyticsCenter> m_analyticsService;
};

} // namespace purgo
