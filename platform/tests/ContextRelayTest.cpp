#include "platform/ContextRelay.h"

#include "platform/tests/EventLoopWait.h"

#include <gtest/gtest.h>

#include <QtCore/QObject>
#include <QtCore/QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

using purgo::platform::internal::ContextRelay;

namespace {

using purgo::test::kPatience;
using purgo::test::spinUntil;

// Posts from a worker thread, as the asynchronous process and HTTP calls do.
void postFromWorker(ContextRelay relay, std::function<void()> call)
{
    std::thread([relay, call = std::move(call)]() mutable { relay.post(std::move(call)); }).join();
}

// Queues a call behind everything posted so far on the main thread and waits for it: what was
// posted earlier has then been delivered or dropped.
bool drainMainThread()
{
    QObject anchor;
    std::atomic<bool> reached{false};
    postFromWorker(ContextRelay(&anchor), [&] { reached = true; });
    return spinUntil([&] { return reached.load(); });
}

TEST(ContextRelayTest, DeliversOnTheContextsThreadWhereverItLives)
{
    // A context on the main thread, and one on a worker thread with its own event loop.
    QObject onMain;
    auto *onWorker = new QObject;
    QThread worker;
    worker.start();
    onWorker->moveToThread(&worker);

    for (QObject *context : {&onMain, onWorker}) {
        QThread *expected = context->thread();
        std::atomic<QThread *> ranOn{nullptr};
        postFromWorker(ContextRelay(context), [&] { ranOn = QThread::currentThread(); });
        ASSERT_TRUE(spinUntil([&] { return ranOn.load() != nullptr; }, kPatience));
        EXPECT_EQ(ranOn.load(), expected);
    }

    // Deleted in its own thread, which handles the deletion before it ends.
    onWorker->deleteLater();
    worker.quit();
    worker.wait();
}

TEST(ContextRelayTest, DropsTheCallWhenTheContextIsGoneBeforeOrAfterThePost)
{
    // The context dies before the worker posts, or after the call is queued but before the event
    // loop gets to it. Either way nothing runs, and nothing touches the dead context.
    for (const bool deleteBeforePost : {true, false}) {
        SCOPED_TRACE(deleteBeforePost ? "deleted before the post" : "deleted while queued");
        bool called = false;
        auto context = std::make_unique<QObject>();
        ContextRelay relay(context.get());
        if (deleteBeforePost) {
            context.reset();
            postFromWorker(relay, [&] { called = true; });
        } else {
            postFromWorker(relay, [&] { called = true; });
            context.reset();
        }
        ASSERT_TRUE(drainMainThread());
        EXPECT_FALSE(called);
    }
}

TEST(ContextRelayTest, AContextDestroyedOnItsOwnThreadWhileTheWorkerPostsIsNeverTouched)
{
    // Many rounds of a worker posting while the main thread destroys the context: the sanitizer
    // builds see any read of the dead context or of a relay object that is gone.
    std::atomic<int> delivered{0};
    for (int round = 0; round < 200; ++round) {
        auto context = std::make_unique<QObject>();
        ContextRelay relay(context.get());
        std::thread worker([relay, &delivered]() mutable { relay.post([&delivered] { ++delivered; }); });
        context.reset();
        worker.join();
    }
    ASSERT_TRUE(drainMainThread());
    EXPECT_EQ(delivered, 0);
}

} // namespace
