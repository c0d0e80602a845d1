#pragma once

#include "foundation/guard/LimitedTimePerformer.h"

#include <functional>
#include <memory>

namespace purgo {

/// The application's bridge to a time-limited integer calculation with a default value, for
/// callers that do not use the performer directly (the light folder-size calculator).
///
///     const qint64 size = SimpleLimitedTimePerformer::shared().calculateIntWithMaxTime(5.0, -1, [&] { return du(path); });
class SimpleLimitedTimePerformer final
{
public:
    [[nodiscard]] static SimpleLimitedTimePerformer &shared();
    /// With a performer of its own choosing (tests); null: a new one.
    explicit SimpleLimitedTimePerformer(std::shared_ptr<LimitedTimePerformer> performer = nullptr);

    /// The calculation's value when it finishes within `maxTime` seconds (even when it equals
    /// the default), else `defaultValue`. Any thread; blocks at most `maxTime`.
    [[nodiscard]] qint64 calculateIntWithMaxTime(double maxTime, qint64 defaultValue, std::function<qint64()> block);

    [[nodiscard]] const std::shared_ptr<LimitedTimePerformer> &performer() const { return m_performer; }

private:
    std::shared_ptr<LimitedTimePerformer> m_performer;
};

} // namespace purgo
