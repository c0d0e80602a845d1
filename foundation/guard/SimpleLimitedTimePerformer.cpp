#include "foundation/guard/SimpleLimitedTimePerformer.h"

namespace purgo {

SimpleLimitedTimePerformer &SimpleLimitedTimePerformer::shared()
{
    static SimpleLimitedTimePerformer instance;
    return instance;
}

SimpleLimitedTimePerformer::SimpleLimitedTimePerformer(std::shared_ptr<LimitedTimePerformer> performer)
    : m_performer(performer ? std::move(performer) : std::make_shared<LimitedTimePerformer>())
{
}

qint64 SimpleLimitedTimePerformer::calculateIntWithMaxTime(double maxTime, qint64 defaultValue,
                                                           std::function<qint64()> block)
{
    return m_performer->calculateIntWithMaxTime(maxTime, QString(), std::move(block)).value_or(defaultValue);
}

} // namespace purgo
