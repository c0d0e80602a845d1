#include "engine/files/SharedServices.h"

namespace purgo {

namespace {

struct Factories
{
    std::mutex lock;
    SharedServices::RateFactory rate;
    SharedServices::AnalyticsFactory analytics;
};

Factories &factories()
{
    static Factories installed;
    return installed;
}

} // namespace

SharedServices::SharedServices(RateFactory rateFactory, const AnalyticsFactory &analyticsFactory)
    : m_rateFactory(std::move(rateFactory))
    , m_analyticsService(analyticsFactory ? analyticsFactory() : nullptr)
{
}

SharedServices &SharedServices::shared()
{
    static SharedServices instance = [] {
        Factories &f = factories();
        std::lock_guard guard(f.lock);
        return SharedServices(f.rate, f.analytics);
    }();
    return instance;
}

void SharedServices::setFactories(RateFactory rateFactory, AnalyticsFactory analyticsFactory)
{
    Factories &f = factories();
    std::lock_guard guard(f.lock);
    f.rate = std::move(rateFactory);
    f.analytics = std::move(analyticsFactory);
}

std::shared_ptr<RateManager> SharedServices::rate()
{
    std::lock_guard guard(m_lock);
    if (!m_rate && m_rateFactory)
        m_rate = m_rateFactory();
    return m_rate;
}

void SharedServices::setRate(std::shared_ptr<RateManager> rate)
{
    std::lock_guard guard(m_lock);
    m_rate = std::move(rate);
}

} // namespace purgo
