/*
 * Passes time-limited work to one of two performers and converts between the callers' 32-bit
 * numbers and the performers' 64-bit ones. The forms with a log message and item id go through a
 * replaceable controller held in a mutex-guarded slot; the short form goes straight to the simple
 * performer, so replacing the controller does not affect it.
 */
#include "foundation/utilities/LimitedTimePerformerBridge.h"

#include "foundation/guard/LimitedTimePerformerController.h"
#include "foundation/guard/SimpleLimitedTimePerformer.h"

#include <mutex>

namespace purgo {

namespace {

std::mutex &controllerMutex()
{
    static std::mutex m;
    return m;
}

// Read and write the slot only with controllerMutex() held.
std::shared_ptr<LimitedTimeScanController> &controllerSlot()
{
    static std::shared_ptr<LimitedTimeScanController> controller;
    return controller;
}

/// The guard package's scan watchdog behind the bridge's interface.
class SharedControllerAdapter final : public LimitedTimeScanController
{
public:
    std::int64_t calculateIntWithMaxTime(double maxTime, std::int64_t defaultValue, const QString &identifier,
                                         const QString &scanItemId, const std::function<std::int64_t()> &block) override
    {
        // The shared controller is fetched on each call, so the adapter holds no state of its own.
        return LimitedTimePerformerController::shared()->calculateIntWithMaxTime(
            maxTime, defaultValue, identifier, scanItemId, [block] { return qint64(block()); });
    }
    bool performWithMaxTime(double maxTime, const QString &identifier, const QString &scanItemId,
                            const std::function<void()> &block) override
    {
        return LimitedTimePerformerController::shared()->performWithMaxTime(maxTime, identifier, scanItemId, block);
    }
};

std::shared_ptr<LimitedTimeScanController> currentController()
{
    // The lock covers only fetching the pointer. The caller runs its block with its own reference,
    // so a long scan does not hold up others, and a replacement cannot destroy a controller in
    // use.
    std::lock_guard guard(controllerMutex());
    // Filled on first use, and again after setScanController() was given null.
    if (!controllerSlot())
        controllerSlot() = std::make_shared<SharedControllerAdapter>();
    return controllerSlot();
}

/// Low 32 bits of a 64-bit answer, as the callers read it.
std::int32_t low32(std::int64_t value)
{
    // Higher bits are dropped: 4294967301 (2^32 + 5) becomes 5. A negative value survives the
    // round trip, so a default of -1 comes back as -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

} // namespace

std::int32_t LimitedTimePerformerBridge::calculateIntWithMaxTime(double maxTime, std::int32_t defaultValue,
                                                                 const QString &logMessage, const QString &scanItemId,
                                                                 const std::function<std::int32_t()> &block)
{
    // The block is captured by copy because an overrunning one may still be running after this
    // call has returned and the caller's reference is gone.
    const std::function<std::int64_t()> wide = [block] { return static_cast<std::int64_t>(block()); };
    return low32(currentController()->calculateIntWithMaxTime(maxTime, defaultValue, logMessage, scanItemId, wide));
}

std::int32_t LimitedTimePerformerBridge::calculateIntWithMaxTime(double maxTime, std::int32_t defaultValue,
                                                                 const std::function<std::int32_t()> &block)
{
    return low32(SimpleLimitedTimePerformer::shared().calculateIntWithMaxTime(
        maxTime, defaultValue, [block] { return static_cast<qint64>(block()); }));
}

bool LimitedTimePerformerBridge::performWithMaxTime(double maxTime, const QString &logMessage,
                                                    const QString &scanItemId, const std::function<void()> &block)
{
    return currentController()->performWithMaxTime(maxTime, logMessage, scanItemId, block);
}

void LimitedTimePerformerBridge::setScanController(std::shared_ptr<LimitedTimeScanController> controller)
{
    std::lock_guard guard(controllerMutex());
    controllerSlot() = std::move(controller);
}

} // namespace purgo
