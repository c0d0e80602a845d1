#include "engine/files/ObjectsProcessor.h"

#include "platform/Clock.h"

#include <QtCore/QLoggingCategory>

#include <chrono>
#include <exception>

Q_LOGGING_CATEGORY(lcProcessor, "purgo.leftovers.processor")

namespace purgo {

namespace {
// How long an idle worker waits before it looks for objects again.
constexpr auto kIdleWait = std::chrono::seconds(1);
// How often the completion check looks again while objects wait and no worker runs.
constexpr qint64 kIdleCheckMs = 250;
} // namespace

// StartStopTrigger --------------------------------------------------------------------------------

void StartStopTrigger::start()
{
    std::lock_guard guard(m_pTriggerLock);
    if (!_isPaused)
        return;
    _isPaused = false;
    if (const auto listener = m_pListener.lock())
        listener->onTriggerStarted(*this);
}

void StartStopTrigger::stop()
{
    std::lock_guard guard(m_pTriggerLock);
    if (_isPaused)
        return;
    _isPaused = true;
    m_cycle.fetch_add(1);
    if (const auto listener = m_pListener.lock())
        listener->onTriggerStopped(*this);
}

bool StartStopTrigger::isPaused() const
{
    std::lock_guard guard(m_pTriggerLock);
    return _isPaused;
}

void StartStopTrigger::setIsPaused(bool paused)
{
    std::lock_guard guard(m_pTriggerLock);
    _isPaused = paused;
}

// ObjectProcessorThread ---------------------------------------------------------------------------

ObjectProcessorThread::ObjectProcessorThread(Private, std::weak_ptr<ObjectProcessorThreadManager> manager,
                                             std::shared_ptr<ObjectProcessorWorker> worker)
    : m_pManager(std::move(manager))
    , m_pWorkQueue(QStringLiteral("ObjectProcessorThreaded work queue"))
    , m_pWorker(std::move(worker))
{
    if (const auto m = m_pManager.lock())
        m_pWorkGroup = m->getWorkDispatchGroup();
}

std::shared_ptr<ObjectProcessorThread> ObjectProcessorThread::make(const std::shared_ptr<ObjectProcessorThreadManager> &manager,
                                                                   std::shared_ptr<ObjectProcessorWorker> worker)
{
    auto thread = std::make_shared<ObjectProcessorThread>(Private{}, manager, std::move(worker));
    thread->m_pCtrl = std::make_unique<StartStopTrigger>(thread);
    return thread;
}

void ObjectProcessorThread::onTriggerStarted(StartStopTrigger &trigger)
{
    if (&trigger == m_pCtrl.get())
        startLoopWithCycleIndex(trigger.cycle());
}

void ObjectProcessorThread::onTriggerStopped(StartStopTrigger &trigger)
{
    if (&trigger == m_pCtrl.get())
        wake();
}

void ObjectProcessorThread::wake()
{
    {
        std::lock_guard guard(m_idleLock);
        ++m_wakeups;
    }
    m_idle.notify_all();
}

void ObjectProcessorThread::idleWait(std::uint32_t cycle)
{
    platform::BlockingScope waiting;
    std::unique_lock lock(m_idleLock);
    const std::uint64_t seen = m_wakeups;
    m_idle.wait_for(lock, kIdleWait, [&] { return m_wakeups != seen || m_pCtrl->cycle() != cycle; });
}

void ObjectProcessorThread::startLoopWithCycleIndex(std::uint32_t cycle)
{
    m_pWorkGroup.enter();
    m_pWorkQueue.async([self = shared_from_this(), cycle] {
        while (self->m_pCtrl->cycle() == cycle) {
            std::optional<std::any> object;
            if (const auto manager = self->m_pManager.lock())
                object = manager->requestObjectForProcessor(*self);
            if (object) {
                // A throwing worker must not end the loop while it holds the group: the
                // processor would never see its work completed.
                try {
                    if (self->m_pWorker)
                        self->m_pWorker->performWorkForObject(*object);
                } catch (const std::exception &e) {
                    qCWarning(lcProcessor) << "A worker threw while processing an object:" << e.what();
                } catch (...) {
                    qCWarning(lcProcessor) << "A worker threw while processing an object";
                }
                continue;
            }
            self->m_pWorkGroup.leave();
            self->idleWait(cycle);
            self->m_pWorkGroup.enter();
        }
        self->m_pWorkGroup.leave();
    });
}

// ObjectsProcessor --------------------------------------------------------------------------------

ObjectsProcessor::ObjectsProcessor(Private, std::weak_ptr<ObjectProcessorDelegate> delegate, bool autoStart)
    : m_pDelegate(std::move(delegate))
    , m_bAutoStart(autoStart)
    , m_bIsNeedAutoStart(autoStart)
    // Its delayed completion check is pacing of its own, not time a caller keeps: on the system
    // clock, so that a default clock that stands still never leaves the processor working.
    , m_pWorkQueue(QStringLiteral("ObjectsProcessor work queue"), platform::Clock::system())
{
}

ObjectsProcessor::~ObjectsProcessor()
{
    // The controller cannot reach this object any more; end the loops directly.
    for (const auto &worker : m_arrWorkers)
        worker->getController().stop();
}

std::shared_ptr<ObjectsProcessor> ObjectsProcessor::make(std::int32_t count,
                                                         const std::shared_ptr<ObjectProcessorDelegate> &delegate,
                                                         bool autoStart)
{
    auto processor = std::make_shared<ObjectsProcessor>(Private{}, delegate, autoStart);
    processor->m_pCtrl = std::make_unique<StartStopTrigger>(processor);
    for (std::int32_t i = 0; i < count; ++i)
        processor->m_arrWorkers.push_back(
            ObjectProcessorThread::make(processor, delegate ? delegate->createWorker() : nullptr));
    return processor;
}

void ObjectsProcessor::addObject(std::any object)
{
    std::vector<std::any> objects;
    objects.push_back(std::move(object));
    addObjects(std::move(objects));
}

void ObjectsProcessor::addObjects(std::vector<std::any> objects)
{
    m_pWorkQueue.async([weak = weak_from_this(), objects = std::move(objects)]() mutable {
        const auto self = weak.lock();
        if (!self)
            return;
        {
            std::lock_guard guard(self->m_pAccessToObjectsLock);
            for (std::any &object : objects)
                self->m_arrObjectsForWork.push_back(std::move(object));
            if (self->m_bIsNeedAutoStart)
                self->m_pCtrl->start();
        }
        for (const auto &worker : self->m_arrWorkers)
            worker->wake();
    });
}

std::size_t ObjectsProcessor::countOfWaitingObjects() const
{
    std::lock_guard guard(m_pAccessToObjectsLock);
    return m_arrObjectsForWork.size();
}

void ObjectsProcessor::cancelAllObjects()
{
    // On the work queue, so that it keeps its place among the additions.
    m_pWorkQueue.async([weak = weak_from_this()] {
        const auto self = weak.lock();
        if (!self)
            return;
        std::lock_guard guard(self->m_pAccessToObjectsLock);
        self->m_arrObjectsForWork.clear();
        self->m_pCtrl->stop();
        // Objects added from now on start the processor again.
        self->m_bIsNeedAutoStart = self->m_bAutoStart;
    });
}

std::optional<std::any> ObjectsProcessor::requestObjectForProcessor(ObjectProcessorThread &)
{
    std::lock_guard guard(m_pAccessToObjectsLock);
    if (m_arrObjectsForWork.empty())
        return std::nullopt;
    std::any object = std::move(m_arrObjectsForWork.back());
    m_arrObjectsForWork.pop_back();
    return object;
}

void ObjectsProcessor::onTriggerStarted(StartStopTrigger &trigger)
{
    if (&trigger != m_pCtrl.get())
        return;
    m_pWorkQueue.async([weak = weak_from_this()] {
        const auto self = weak.lock();
        if (!self)
            return;
        self->_isWorking = true;
        self->m_bIsNeedAutoStart = false;
        if (const auto delegate = self->m_pDelegate.lock())
            delegate->onObjectsProcessorWorkBegin(*self);
        for (const auto &worker : self->m_arrWorkers)
            worker->getController().start();
        self->scheduleIsWorkCompletedCheck();
    });
}

void ObjectsProcessor::onTriggerStopped(StartStopTrigger &trigger)
{
    if (&trigger != m_pCtrl.get())
        return;
    m_pWorkQueue.async([weak = weak_from_this()] {
        if (const auto self = weak.lock())
            for (const auto &worker : self->m_arrWorkers)
                worker->getController().stop();
    });
}

void ObjectsProcessor::scheduleIsWorkCompletedCheck()
{
    const auto check = [weak = weak_from_this()] {
        if (const auto self = weak.lock())
            self->checkIsWorkCompleted();
    };
    bool idleWithObjects = false;
    {
        std::lock_guard guard(m_pAccessToObjectsLock);
        idleWithObjects = !m_arrObjectsForWork.empty() && m_pWorkDispatchGroup.count() == 0;
    }
    // With objects waiting and no loop running (after a stop, or without workers) the group is
    // empty at once; look again later instead of spinning.
    if (idleWithObjects)
        m_pWorkQueue.asyncAfter(kIdleCheckMs, check);
    else
        m_pWorkDispatchGroup.notify(m_pWorkQueue, check);
}

void ObjectsProcessor::checkIsWorkCompleted()
{
    bool completed = false;
    {
        std::lock_guard guard(m_pAccessToObjectsLock);
        if (m_arrObjectsForWork.empty() && m_pWorkDispatchGroup.wait(0)) {
            m_pCtrl->stop();
            m_arrObjectsForWork.clear();
            _isWorking = false;
            m_bIsNeedAutoStart = m_bAutoStart;
            completed = true;
        }
    }
    if (!completed) {
        scheduleIsWorkCompletedCheck();
        return;
    }
    if (const auto delegate = m_pDelegate.lock())
        delegate->onObjectsProcessorWorkCompleted(*this);
}

} // namespace purgo
