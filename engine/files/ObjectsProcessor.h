#pragma once

#include "platform/Dispatch.h"

#include <any>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace purgo {

class ObjectsProcessor;
class ObjectProcessorThread;
class StartStopTrigger;

/// Processes one object; called on a worker's own queue, possibly beside other workers.
class ObjectProcessorWorker
{
public:
    virtual ~ObjectProcessorWorker() = default;
    virtual void performWorkForObject(const std::any &object) = 0;
};

/// Makes the workers and hears when work begins and when all of it is done (on the processor's
/// work queue).
class ObjectProcessorDelegate
{
public:
    virtual ~ObjectProcessorDelegate() = default;
    [[nodiscard]] virtual std::shared_ptr<ObjectProcessorWorker> createWorker() = 0;
    virtual void onObjectsProcessorWorkBegin(ObjectsProcessor &processor) = 0;
    virtual void onObjectsProcessorWorkCompleted(ObjectsProcessor &processor) = 0;
};

/// What a worker loop asks of its processor.
class ObjectProcessorThreadManager
{
public:
    virtual ~ObjectProcessorThreadManager() = default;
    [[nodiscard]] virtual platform::DispatchGroup getWorkDispatchGroup() = 0;
    /// The next object, or none.
    [[nodiscard]] virtual std::optional<std::any> requestObjectForProcessor(ObjectProcessorThread &worker) = 0;
};

class StartStopTriggerListener
{
public:
    virtual ~StartStopTriggerListener() = default;
    virtual void onTriggerStarted(StartStopTrigger &trigger) = 0;
    virtual void onTriggerStopped(StartStopTrigger &trigger) = 0;
};

/// A start/stop switch with a cycle counter: each stop begins a new cycle. Starts paused in
/// cycle 1. State changes happen under a recursive lock and the listener is called while it is
/// held.
class StartStopTrigger final
{
public:
    explicit StartStopTrigger(std::weak_ptr<StartStopTriggerListener> listener) : m_pListener(std::move(listener)) {}
    StartStopTrigger(const StartStopTrigger &) = delete;
    StartStopTrigger &operator=(const StartStopTrigger &) = delete;

    /// Paused → running, telling the listener; nothing when running.
    void start();
    /// Running → paused in a new cycle, telling the listener; nothing when paused.
    void stop();

    [[nodiscard]] bool isPaused() const;
    void setIsPaused(bool paused);
    [[nodiscard]] std::uint32_t cycle() const { return m_cycle.load(); }
    void setCycle(std::uint32_t cycle) { m_cycle.store(cycle); }

private:
    std::weak_ptr<StartStopTriggerListener> m_pListener;
    mutable std::recursive_mutex m_pTriggerLock;
    bool _isPaused = true;
    std::atomic<std::uint32_t> m_cycle{1};
};

/// One worker loop of a processor, on its own serial queue "ObjectProcessorThreaded work queue".
/// A loop belongs to the cycle of its trigger in which it started and ends when that changes.
class ObjectProcessorThread final : public StartStopTriggerListener,
                                    public std::enable_shared_from_this<ObjectProcessorThread>
{
    struct Private
    {
    };

public:
    ObjectProcessorThread(Private, std::weak_ptr<ObjectProcessorThreadManager> manager,
                          std::shared_ptr<ObjectProcessorWorker> worker);
    [[nodiscard]] static std::shared_ptr<ObjectProcessorThread> make(const std::shared_ptr<ObjectProcessorThreadManager> &manager,
                                                                     std::shared_ptr<ObjectProcessorWorker> worker);

    [[nodiscard]] StartStopTrigger &getController() { return *m_pCtrl; }
    void startLoopWithCycleIndex(std::uint32_t cycle);
    /// Ends an idle wait early (new objects, or a stop).
    void wake();

    void onTriggerStarted(StartStopTrigger &trigger) override;
    void onTriggerStopped(StartStopTrigger &trigger) override;

private:
    void idleWait(std::uint32_t cycle);

    std::weak_ptr<ObjectProcessorThreadManager> m_pManager;
    platform::DispatchGroup m_pWorkGroup;
    platform::SerialQueue m_pWorkQueue;
    std::unique_ptr<StartStopTrigger> m_pCtrl;
    std::shared_ptr<ObjectProcessorWorker> m_pWorker;
    std::mutex m_idleLock;
    std::condition_variable m_idle;
    std::uint64_t m_wakeups = 0;
};

/// A fixed pool of workers that processes queued objects (last in, first out), starts by
/// itself when objects arrive while idle (with auto-start), notices when all work is done and can
/// be stopped at any time through its controller.
///
///     auto processor = ObjectsProcessor::make(4, delegate, true);
///     processor->addObjects({item1, item2});     // starts, processes, reports completion
///     processor->getController().stop();          // cancels: loops end, waiting objects stay
///
/// Thread-safe. Idle workers look for new objects at least once a second and at once when objects
/// arrive.
class ObjectsProcessor final : public ObjectProcessorThreadManager,
                               public StartStopTriggerListener,
                               public std::enable_shared_from_this<ObjectsProcessor>
{
    struct Private
    {
    };

public:
    ObjectsProcessor(Private, std::weak_ptr<ObjectProcessorDelegate> delegate, bool autoStart);
    ~ObjectsProcessor() override;

    /// `initWithCountOfWorkers:delegate:autoStart:`: asks the delegate for `count` workers now.
    [[nodiscard]] static std::shared_ptr<ObjectsProcessor> make(std::int32_t count,
                                                                const std::shared_ptr<ObjectProcessorDelegate> &delegate,
                                                                bool autoStart);

    void addObject(std::any object);
    void addObjects(std::vector<std::any> objects);

    /// Callers start or stop the processor through it; a stop cancels the work.
    [[nodiscard]] StartStopTrigger &getController() { return *m_pCtrl; }
    [[nodiscard]] bool isProcessorWorking() const { return _isWorking.load(); }
    [[nodiscard]] bool isWorking() const { return _isWorking.load(); }
    /// Objects waiting for a worker.
    [[nodiscard]] std::size_t countOfWaitingObjects() const;
    /// Drops the objects waiting for a worker and stops the controller: the running objects
    /// finish, the processor goes idle (reporting completion) and objects added later start it
    /// again. A plain stop keeps the waiting objects, which then wait for a start.
    void cancelAllObjects();

    [[nodiscard]] platform::DispatchGroup getWorkDispatchGroup() override { return m_pWorkDispatchGroup; }
    [[nodiscard]] std::optional<std::any> requestObjectForProcessor(ObjectProcessorThread &worker) override;

    void onTriggerStarted(StartStopTrigger &trigger) override;
    void onTriggerStopped(StartStopTrigger &trigger) override;

private:
    void checkIsWorkCompleted();
    void scheduleIsWorkCompletedCheck();

    std::weak_ptr<ObjectProcessorDelegate> m_pDelegate;
    bool m_bAutoStart;
    bool m_bIsNeedAutoStart;
    std::vector<std::shared_ptr<ObjectProcessorThread>> m_arrWorkers;
    std::vector<std::any> m_arrObjectsForWork;
    platform::DispatchGroup m_pWorkDispatchGroup;
    platform::SerialQueue m_pWorkQueue;
    std::unique_ptr<StartStopTrigger> m_pCtrl;
    mutable std::recursive_mutex m_pAccessToObjectsLock;
    std::atomic<bool> _isWorking{false};
};

} // namespace purgo
