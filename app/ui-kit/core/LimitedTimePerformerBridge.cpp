/*
 * Runs a block under a time limit and answers with a fallback when no result comes. Calls that
 * carry a scan item go to the installed scan controller, or to one process-wide simple performer
 * when there is none; the short overload goes straight to the simple performer. A mutex guards the
 * controller slot, and callers work on their own copy of the pointer, so the controller can be
 * replaced while calls are running.
 */
#include "app/ui-kit/core/LimitedTimePerformerBridge.h"

#include "packages/foundation/guard/LimitedTimePerformer.h"

#include <mutex>

namespace purgo {

namespace {

std::mutex &controllerMutex()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<LimitedTimeScanController> &controllerSlot()
{
    static std::shared_ptr<LimitedTimeScanController> controller;
    return controller;
}

// Returning a copy ends the lock before the block runs, so a long block does not hold up
// `setScanController`, and a replaced controller lives until the call using it returns.
std::shared_ptr<LimitedTimeScanController> currentController()
{
    std::lock_guard guard(controllerMutex());
    return controllerSlot();
}

/// The shared simple performer: its log goes to the log category only.
LimitedTimePerformer &simplePerformer()
{
    static LimitedTimePerformer performer(std::shared_ptr<TQLoger>{});
    return performer;
}

/// Low 32 bits of a 64-bit answer, as the callers read it.
std::int32_t low32(std::int64_t value)
{
    // Drops the upper half: 4294967297 becomes 1, and -1 stays -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

} // namespace

std::int32_t LimitedTimePerformerBridge::calculateIntWithMaxTime(double maxTime, std::int32_t defaultValue,
                                                                 const QString &logMessage, const QString &scanItemId,
                                                                 const std::function<std::int32_t()> &block)
{
    // Captures a copy of `block`, so `wide` does not depend on the caller's object staying alive.
    const std::function<std::int64_t()> wide = [block] { return static_cast<std::int64_t>(block()); };
    if (const auto controller = currentController())
        return low32(controller->calculateIntWithMaxTime(maxTime, defaultValue, logMessage, scanItemId, wide));
    const auto answer = simplePerformer().calculateIntWithMaxTime(maxTime, logMessage, wide);
    return low32(answer.value_or(defaultValue));
}

std::int32_t LimitedTimePerformerBridge::calculateIntWithMaxTime(double maxTime, std::int32_t defaultValue,
                                                                 const std::function<std::int32_t()> &block)
{
    const std::function<qint64()> wide = [block] { return static_cast<qint64>(block()); };
    const auto answer = simplePerformer().calculateIntWithMaxTime(maxTime, QString(), wide);
    return low32(answer.value_or(defaultValue));
}

bool LimitedTimePerformerBridge::performWithMaxTime(double maxTime, const QString &logMessage,
                                                    const QString &scanItemId, const std::function<void()> &block)
{
    if (const auto controller = currentController())
        return controller->performWithMaxTime(maxTime, logMessage, scanItemId, block);
    // The block has no result of its own, so reaching its end counts as true; no answer becomes
    // false below.
    const auto answer = simplePerformer().calculateBoolWithMaxTime(maxTime, logMessage, [block] {
        block();
        return true;
    });
    return answer.value_or(false);
}

void LimitedTimePerformerBridge::setScanController(std::shared_ptr<LimitedTimeScanController> controller)
{
    std::lock_guard guard(controllerMutex());
    controllerSlot() = std::move(controller);
}

} // namespace purgo
