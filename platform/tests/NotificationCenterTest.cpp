/*
 * Tests a notification center in which observers register a callback for a name and an object, and
 * a returned token ends the registration. The first tests cover matching and delivery on the
 * posting thread, the next ones changes made from inside callbacks and the life of tokens, and the
 * last ones threads and queues. Callbacks capture locals of their test by reference, so those
 * locals must outlive the token or the last post. Most expectations are logs or sums chosen so
 * that a missing, extra or misplaced call changes the value.
 */
#include "platform/NotificationCenter.h"

#include "platform/tests/EventLoopWait.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace purgo::platform;

namespace {

using purgo::test::spinUntil;

struct Manager
{
    int id = 0;
};

TEST(NotificationCenterTest, ObserversAreChosenByNameAndObject)
{
    NotificationCenter center;
    // Both managers hold id 0, so the observer for A can tell them apart only by which object the
    // pointer refers to, not by contents.
    const auto managerA = std::make_shared<Manager>();
    const auto managerB = std::make_shared<Manager>();
    const QVariant objA = QVariant::fromValue(managerA);
    const QVariant objB = QVariant::fromValue(managerB);
    const QVariant path = QStringLiteral("/Applications/It's \"$HOME\".app");

    // An empty name or an invalid QVariant places no condition on that part, so the "any" row
    // matches every post.
    struct ObserverSpec
    {
        const char *label;
        QString name;
        QVariant object;
    };
    const std::vector<ObserverSpec> specs{
        {"any", {}, {}},
        {"changed", QStringLiteral("Changed"), {}},
        {"changedByA", QStringLiteral("Changed"), objA},
        {"anyByPath", {}, path},
        {"removedByPath", QStringLiteral("Removed"), path},
    };
    // Declared before the tokens, so it is destroyed after them and no registered callback is left
    // with a dangling reference.
    std::map<std::string, QStringList> got;
    std::vector<ObserverToken> tokens;
    for (const auto &spec : specs) {
        // The label is copied into the callback as a pointer, which stays valid because the labels
        // are string literals.
        tokens.push_back(center.addObserver(spec.name, spec.object, [&got, label = spec.label](const Notification &n) {
            got[label].append(n.name);
        }));
    }
    EXPECT_EQ(center.observerCount(), 5);

    center.post(QStringLiteral("Changed"), objA);
    center.post(QStringLiteral("Changed"), objB);
    center.post(QStringLiteral("Changed"));
    // This string is built separately from `path`, so the match must compare the text and not the
    // identity of an object.
    center.post(QStringLiteral("Removed"), QStringLiteral("/Applications/It's \"$HOME\".app"));
    center.post(QStringLiteral("Removed"), QStringLiteral("/Applications/Other.app"));
    center.post(QStringLiteral("changed"), objA); // names are case-sensitive

    const QString c = QStringLiteral("Changed"), r = QStringLiteral("Removed"), lc = QStringLiteral("changed");
    // Six posts were made and this observer saw them all in posting order. "changed" in lower case
    // reaches no other observer, although it carries object A.
    EXPECT_EQ(got["any"], QStringList({c, c, c, r, r, lc}));
    EXPECT_EQ(got["changed"], QStringList({c, c, c}));
    EXPECT_EQ(got["changedByA"], QStringList({c}));
    EXPECT_EQ(got["anyByPath"], QStringList({r}));
    EXPECT_EQ(got["removedByPath"], QStringList({r}));
}

TEST(NotificationCenterTest, DeliversObjectAndUserInfoSynchronouslyOnThePostingThread)
{
    NotificationCenter center;
    const auto manager = std::make_shared<Manager>(Manager{7});
    Notification received;
    std::thread::id callingThread;
    auto token = center.addObserver(QStringLiteral("Done"), {}, [&](const Notification &n) {
        received = n;
        callingThread = std::this_thread::get_id();
    });
    const QVariantMap info{{QStringLiteral("count"), 3}, {QStringLiteral("paths"), QStringList{QStringLiteral("/a")}}};
    std::thread poster([&] { center.post(QStringLiteral("Done"), QVariant::fromValue(manager), info); });
    // The id must be read before join(), since a joined std::thread reports the id of no thread.
    const auto posterId = poster.get_id();
    // After the join the plain locals written by the callback can be read without a lock.
    poster.join();
    EXPECT_EQ(callingThread, posterId);
    EXPECT_EQ(received.name, QStringLiteral("Done"));
    EXPECT_EQ(received.userInfo, info);
    // Also catches an object of the wrong type, which would convert to a null pointer and must not
    // reach the next line.
    ASSERT_EQ(received.object.value<std::shared_ptr<Manager>>(), manager);
    EXPECT_EQ(received.object.value<std::shared_ptr<Manager>>()->id, 7);
}

// Covers removal while the center is walking its observers: one callback removes the next in line,
// another removes itself.
TEST(NotificationCenterTest, ObserverRemovedDuringAPostIsNotCalledAfterwards)
{
    NotificationCenter center;
    std::vector<int> calls;
    ObserverToken second;
    ObserverToken third;
    auto first = center.addObserver(QStringLiteral("N"), {}, [&](const Notification &) {
        calls.push_back(1);
        second.reset(); // another observer of the same post
    });
    second = center.addObserver(QStringLiteral("N"), {}, [&](const Notification &) { calls.push_back(2); });
    third = center.addObserver(QStringLiteral("N"), {}, [&](const Notification &) {
        calls.push_back(3);
        // A removal that waited for running calls without exempting its own thread would hang
        // here, because the call it waits for is this one.
        third.reset(); // itself, from inside its own call
    });
    center.post(QStringLiteral("N"));
    EXPECT_EQ(calls, (std::vector<int>{1, 3}));
    center.post(QStringLiteral("N"));
    // The first callback resets `second` again on this post, so resetting an already empty token
    // must do nothing.
    EXPECT_EQ(calls, (std::vector<int>{1, 3, 1}));
    EXPECT_EQ(center.observerCount(), 1);
    EXPECT_FALSE(second.isActive());
}

// A callback enters the center twice here, to add and to post, so a center that held a plain lock
// during callbacks would deadlock.
TEST(NotificationCenterTest, CallbacksMayPostAndAddObservers)
{
    NotificationCenter center;
    std::vector<QString> log;
    std::vector<ObserverToken> added;
    auto token = center.addObserver({}, {}, [&](const Notification &n) {
        log.push_back(n.name);
        if (n.name == QLatin1String("Outer")) {
            // Added during the post: not part of it, but of the next one.
            added.push_back(center.addObserver(QStringLiteral("Outer"), {}, [&](const Notification &) {
                log.push_back(QStringLiteral("late"));
            }));
            center.post(QStringLiteral("Inner"));
        }
    });
    center.post(QStringLiteral("Outer"));
    // The nested post is delivered before the outer one returns. "late" is missing because the
    // running post does not pick up new observers, and "Inner" does not match its name.
    EXPECT_EQ(log, (std::vector<QString>{QStringLiteral("Outer"), QStringLiteral("Inner")}));
    log.clear();
    added.clear(); // removes the late one
    center.post(QStringLiteral("Inner"));
    EXPECT_EQ(log, (std::vector<QString>{QStringLiteral("Inner")}));
}

TEST(NotificationCenterTest, TokensRemoveOnDestructionAndDetachKeeps)
{
    NotificationCenter center;
    int calls = 0;
    {
        auto token = center.addObserver(QStringLiteral("N"), {}, [&](const Notification &) { ++calls; });
        center.post(QStringLiteral("N"));
    }
    center.post(QStringLiteral("N"));
    EXPECT_EQ(calls, 1);

    auto kept = center.addObserver(QStringLiteral("N"), {}, [&](const Notification &) { ++calls; });
    // From here on no token can remove this observer; it stays registered for the rest of the
    // center's life.
    kept.detach();
    EXPECT_FALSE(kept.isActive());
    center.post(QStringLiteral("N"));
    EXPECT_EQ(calls, 2);

    // Moving a token moves the observation; assigning over a token removes its old observer.
    auto a = center.addObserver(QStringLiteral("A"), {}, [&](const Notification &) { calls += 10; });
    ObserverToken moved = std::move(a);
    EXPECT_FALSE(a.isActive());
    moved = center.addObserver(QStringLiteral("B"), {}, [&](const Notification &) { calls += 100; });
    center.post(QStringLiteral("A"));
    center.post(QStringLiteral("B"));
    // 2 from before plus 100 for "B". If the assignment had left the observer for "A" in place,
    // the sum would be 112.
    EXPECT_EQ(calls, 102);

    // A token outliving its center is harmless.
    ObserverToken orphan;
    {
        NotificationCenter shortLived;
        orphan = shortLived.addObserver({}, {}, [](const Notification &) {});
    }
    orphan.reset();
}

TEST(NotificationCenterTest, ConcurrentPostingWhileObserversComeAndGo)
{
    NotificationCenter center;
    constexpr int kPosters = 4;
    constexpr int kPosts = 2000;
    std::atomic<int> steady{0};
    auto steadyToken = center.addObserver(QStringLiteral("Tick"), {}, [&](const Notification &) { ++steady; });
    std::atomic<bool> stop{false};
    // Counted but not checked, as the number of calls depends on timing; the counter gives the
    // short-lived callbacks something to touch.
    std::atomic<int> churnCalls{0};
    std::thread churn([&] {
        while (!stop) {
            // The token dies at the end of the iteration, so observers are added and removed
            // continuously while the posters run.
            auto t = center.addObserver(QStringLiteral("Tick"), {}, [&](const Notification &) { ++churnCalls; });
            std::this_thread::yield();
        }
    });
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p) {
        posters.emplace_back([&] {
            for (int i = 0; i < kPosts; ++i)
                center.post(QStringLiteral("Tick"));
        });
    }
    for (auto &t : posters)
        t.join();
    // Set only after the posters are joined, so observers keep changing for as long as posts are
    // being made.
    stop = true;
    churn.join();
    // 4 * 2000 = 8000: the steady observer must not lose or repeat a call because its neighbours
    // change.
    EXPECT_EQ(steady, kPosters * kPosts);
    EXPECT_EQ(center.observerCount(), 1);
}

TEST(NotificationCenterTest, RemovalWaitsForACallRunningOnAnotherThread)
{
    NotificationCenter center;
    struct Owner
    {
        std::atomic<bool> inside{false};
        std::atomic<bool> finished{false};
    };
    auto owner = std::make_unique<Owner>();
    auto token = center.addObserver(QStringLiteral("Slow"), {}, [o = owner.get()](const Notification &) {
        o->inside = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        o->finished = true;
    });
    std::thread poster([&] { center.post(QStringLiteral("Slow")); });
    // Without this wait the token could be removed before the callback started, and `finished`
    // would then stay false.
    while (!owner->inside)
        std::this_thread::yield();
    token.reset(); // must not return while the callback still uses the owner
    EXPECT_TRUE(owner->finished);
    // Frees what the callback reaches through a raw pointer, which is allowed only because reset()
    // has waited for the call to end.
    owner.reset();
    poster.join();
}

TEST(NotificationCenterTest, MainQueueObserversRunOnTheMainThread)
{
    NotificationCenter center;
    std::vector<int> seen;
    // Atomic because a wrong delivery would set it from another thread; `seen` needs no lock as
    // long as calls stay on the main thread.
    std::atomic<bool> offMain{false};
    auto token = center.addObserver(
        QStringLiteral("UI"), {},
        [&](const Notification &n) {
            if (!isMainThread())
                offMain = true;
            seen.push_back(n.userInfo.value(QStringLiteral("i")).toInt());
        },
        DispatchQueue::main());

    // Posted on the main thread: delivered inline.
    center.post(QStringLiteral("UI"), {}, {{QStringLiteral("i"), 0}});
    EXPECT_EQ(seen, std::vector<int>{0});

    // Posted from a worker: delivered later on the main thread, in order.
    std::thread([&] {
        // The main thread is blocked in join() meanwhile, so post() must queue the call and
        // return; waiting for delivery would deadlock.
        for (int i = 1; i <= 3; ++i)
            center.post(QStringLiteral("UI"), {}, {{QStringLiteral("i"), i}});
    }).join();
    ASSERT_TRUE(spinUntil([&] { return seen.size() == 4; }));
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FALSE(offMain);

    // Removed after the post but before the main thread got to it: not called.
    std::thread([&] { center.post(QStringLiteral("UI"), {}, {{QStringLiteral("i"), 9}}); }).join();
    // The post with 9 is already queued at this point, so the removal has to be noticed again at
    // delivery time.
    token.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(seen.size(), 4u);
}

TEST(NotificationCenterTest, SerialQueueObserversRunOnTheirQueue)
{
    NotificationCenter center;
    SerialQueue queue(QStringLiteral("observer queue"));
    std::atomic<int> onQueue{0};
    // A call on the queue adds 1 and one elsewhere adds 100, so the final 2 proves both the number
    // of calls and their place; one stray call would give 101.
    auto token = center.addObserver(
        QStringLiteral("Q"), {}, [&](const Notification &) { onQueue += queue.isCurrent() ? 1 : 100; }, queue);
    center.post(QStringLiteral("Q"));
    center.post(QStringLiteral("Q"));
    // The queue runs its work in order, so this empty block returns only after both posted calls
    // have run.
    queue.sync([] {});
    EXPECT_EQ(onQueue, 2);
}

TEST(NotificationCenterTest, DefaultCenterIsOneObject)
{
    EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
    int calls = 0;
    // This center outlives the test, so the token matters: it removes a callback that refers to a
    // local variable.
    auto token = NotificationCenter::defaultCenter().addObserver(QStringLiteral("com.quillory.test.default"), {},
                                                                [&](const Notification &) { ++calls; });
    NotificationCenter::defaultCenter().post(QStringLiteral("com.quillory.test.default"));
    EXPECT_EQ(calls, 1);
}

} // namespace
