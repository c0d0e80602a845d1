#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace purgo {

/// The scan watchdog as the bridge sees it: it may refuse or run without a limit depending on
/// the identifier and the item, and blocks the caller until it has an answer.
class LimitedTimeScanController
{
public:
    virtual ~LimitedTimeScanController() = default;
    /// The block's result, or `defaultValue` when it did not finish within `maxTime` seconds (or
    /// scanning under `identifier` has been switched off).
    [[nodiscard]] virtual std::int64_t calculateIntWithMaxTime(double maxTime, std::int64_t defaultValue,
                                                               const QString &identifier, const QString &scanItemId,
                                                               const std::function<std::int64_t()> &block) = 0;
    /// True when the block ran to its end within the limit (or ran without a limit).
    [[nodiscard]] virtual bool performWithMaxTime(double maxTime, const QString &identifier, const QString &scanItemId,
                                                  const std::function<void()> &block) = 0;
};

/// Runs a block under a time limit and gives a default value when it does not finish in time.
/// Every call blocks the calling thread (usually a scan queue) until it has an answer; a block
/// that overruns goes on on its own worker, and its late result is dropped.
///
/// The watchdog forms go to the guard package's shared scan watchdog
/// (`LimitedTimePerformerController::shared()`), the simple form to its shared
/// `SimpleLimitedTimePerformer`.
class LimitedTimePerformerBridge final
{
public:
    LimitedTimePerformerBridge() = delete;

    /// `calculateIntWithMaxTime:defaultValue:logMessage:scanItemId:block:`.
    [[nodiscard]] static std::int32_t calculateIntWithMaxTime(double maxTime, std::int32_t defaultValue,
                                                              const QString &logMessage, const QString &scanItemId,
                                                              const std::function<std::int32_t()> &block);
    /// `calculateIntWithMaxTime:defaultValue:block:`: the simple performer, nothing logged.
    [[nodiscard]] static std::int32_t calculateIntWithMaxTime(double maxTime, std::int32_t defaultValue,
                                                              const std::function<std::int32_t()> &block);
    /// `performWithMaxTime:logMessage:scanItemId:block:`: true when the block finished in time.
    [[nodiscard]] static bool performWithMaxTime(double maxTime, const QString &logMessage, const QString &scanItemId,
                                                 const std::function<void()> &block);

    /// Replaces the scan watchdog (tests, tools); null goes back to the shared controller.
    static void setScanController(std::shared_ptr<LimitedTimeScanController> controller);
};

} // namespace purgo
