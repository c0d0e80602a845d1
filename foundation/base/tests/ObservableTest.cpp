/*
 * Checks weakly held listener lists, observable booleans that are combined into new ones, and a
 * value guarded for use by several threads. A change starts with setValue() on a source, reaches
 * its listeners, and may make a combination recompute and tell its own listeners. Combinations own
 * their sources, but sources do not own their listeners, so each test keeps a shared_ptr to
 * whatever should go on listening. Entry counts are checked beside calls, because a dead listener
 * and a removed one look the same from calls alone.
 */
#include "foundation/base/Atomic.h"
#include "foundation/base/ObservableBoolean.h"
#include "foundation/base/WeakDelegates.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace purgo {
namespace {

struct Named
{
    virtual ~Named() = default;
    virtual void hello(QStringList &log) = 0;
};

struct NamedListener final : Named
{
    explicit NamedListener(QString name) : name(std::move(name)) {}
    // Logging the name lets a test read both who was called and in what order.
    void hello(QStringList &log) override { log.append(name); }
    QString name;
};

TEST(WeakDelegatesTest, CallsNewestFirstAndDropsDeadEntriesDuringTheVisit)
{
    WeakDelegates<Named> list;
    auto a = std::make_shared<NamedListener>(QStringLiteral("A"));
    auto b = std::make_shared<NamedListener>(QStringLiteral("B"));
    auto c = std::make_shared<NamedListener>(QStringLiteral("C"));
    list.addListener(a);
    list.addListener(b);
    list.addListener(c);

    QStringList log;
    list.invoke([&](Named &l) { l.hello(log); });
    EXPECT_EQ(log, QStringList({"C", "B", "A"}));

    // This was the only owner, so B is destroyed here and its entry in the list is left expired.
    b.reset();
    EXPECT_EQ(list.entryCount(), 3); // nothing drops a dead entry before a visit
    log.clear();
    // This visit skips the dead entry and also removes it, which takes the count from 3 to 2.
    list.invoke([&](Named &l) { l.hello(log); });
    EXPECT_EQ(log, QStringList({"C", "A"}));
    EXPECT_EQ(list.entryCount(), 2);
}

TEST(WeakDelegatesTest, DuplicatesAreCalledTwiceAndRemovedTogetherByIdentity)
{
    WeakDelegates<Named> list;
    auto a = std::make_shared<NamedListener>(QStringLiteral("A"));
    auto twin = std::make_shared<NamedListener>(QStringLiteral("A")); // equal, not identical
    list.addListener(a);
    list.addListener(twin);
    // The entries are now a, twin, a. Repeats are not filtered, so one visit makes three calls.
    list.addListener(a);

    QStringList log;
    list.invoke([&](Named &l) { l.hello(log); });
    EXPECT_EQ(log.size(), 3);

    // One removal takes out both entries of a. The twin stays although its name is equal, because
    // identity decides.
    list.removeListener(a);
    EXPECT_EQ(list.entryCount(), 1);
    int calls = 0;
    list.invoke([&](Named &l) {
        ++calls;
        EXPECT_EQ(&l, twin.get());
    });
    EXPECT_EQ(calls, 1);
}

TEST(WeakDelegatesTest, ListenersMayChangeTheListDuringAVisit)
{
    WeakDelegates<Named> list;
    auto a = std::make_shared<NamedListener>(QStringLiteral("A"));
    auto b = std::make_shared<NamedListener>(QStringLiteral("B"));
    auto late = std::make_shared<NamedListener>(QStringLiteral("late"));
    list.addListener(a);
    list.addListener(b);

    QStringList log;
    // B is called first, removes itself and adds a listener while the visit is running. This must
    // neither block nor upset the walk: A is still called, and the new listener waits for the next
    // visit.
    list.invoke([&](Named &l) {
        l.hello(log);
        if (&l == b.get()) {
            list.removeListener(b);
            list.addListener(late); // not called in this visit
        }
    });
    EXPECT_EQ(log, QStringList({"B", "A"}));
    log.clear();
    list.invoke([&](Named &l) { l.hello(log); });
    // The late listener is now the newest entry, so it comes before A.
    EXPECT_EQ(log, QStringList({"late", "A"}));
}

TEST(WeakDelegatesTest, ConcurrentAddsAndVisitsAreSafe)
{
    WeakDelegates<Named> list;
    // Owns the listeners for the whole test; the list alone would let them die. It is filled
    // before the threads start, so they only read it.
    std::vector<std::shared_ptr<NamedListener>> keep;
    for (int i = 0; i < 400; ++i)
        keep.push_back(std::make_shared<NamedListener>(QString::number(i)));
    // The total depends on how the threads interleave, so it is not checked.
    std::atomic<int> calls{0};
    std::thread adder([&] {
        for (const auto &l : keep)
            list.addListener(l);
    });
    std::thread visitor([&] {
        for (int i = 0; i < 200; ++i)
            list.invoke([&](Named &) { ++calls; });
    });
    adder.join();
    visitor.join();
    // Counted after both joins. Exactly 400 means that no add was lost to a visit running at the
    // same time.
    int final = 0;
    list.invoke([&](Named &) { ++final; });
    EXPECT_EQ(final, 400);
}

class Recorder final : public ObservableBooleanListener
{
public:
    void observableBooleanValueChanged(ObservableBoolean &changed) override
    {
        // Reading value() inside the callback also shows that the new value is in place before
        // listeners are told.
        values.append(changed.value());
        senders.append(&changed);
    }
    QList<bool> values;
    // Kept only to compare addresses; the recorder does not own the senders.
    QList<ObservableBoolean *> senders;
};

TEST(ObservableBooleanTest, SimpleTellsOnlyRealChanges)
{
    auto value = SimpleObservableBoolean::make(false);
    auto recorder = std::make_shared<Recorder>();
    value->addListener(recorder);

    // The value is already false, so this must not reach the recorder.
    value->setValue(false);
    EXPECT_TRUE(recorder->values.isEmpty());
    value->setValue(true);
    value->setValue(true);
    value->setValue(false);
    EXPECT_EQ(recorder->values, QList<bool>({true, false}));
    EXPECT_EQ(recorder->senders.first(), value.get());

    value->removeListener(recorder);
    value->setValue(true);
    // Still the two earlier entries: the change to true came after the removal.
    EXPECT_EQ(recorder->values.size(), 2);
}

TEST(ObservableBooleanTest, InversedReadsTheSourceAndForwardsChanges)
{
    auto source = SimpleObservableBoolean::make(true);
    auto inverse = InversedObservableBoolean::make(source);
    EXPECT_FALSE(inverse->value());

    auto recorder = std::make_shared<Recorder>();
    inverse->addListener(recorder);
    // The source turns false, so the inverse turns true. The recorder hears the inverted value,
    // with the inverse as sender rather than the source.
    source->setValue(false);
    EXPECT_EQ(recorder->values, QList<bool>({true}));
    EXPECT_EQ(recorder->senders.first(), inverse.get());
}

TEST(ObservableBooleanTest, ReadyMadeCombinationsFollowTheirSources)
{
    const struct
    {
        const char *name;
        bool a, b, andValue, orValue, notA;
    } rows[] = {
        {"false false", false, false, false, false, true},
        {"false true", false, true, false, true, true},
        {"true false", true, false, false, true, false},
        {"true true", true, true, true, true, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Built from the opposite values, then switched, so that every change path runs.
        auto a = SimpleObservableBoolean::make(!row.a);
        // For the row "true false", a starts false and b true. The conjunction is false at first,
        // true once a is switched, and false again once b is, so the final check depends on both
        // updates.
        auto b = SimpleObservableBoolean::make(!row.b);
        auto both = ObservableBoolean::and_(a, b);
        auto either = ObservableBoolean::or_(a, b);
        auto notA = ObservableBoolean::not_(a);
        a->setValue(row.a);
        b->setValue(row.b);
        EXPECT_EQ(both->value(), row.andValue);
        EXPECT_EQ(either->value(), row.orValue);
        EXPECT_EQ(notA->value(), row.notA);
    }
}

TEST(ObservableBooleanTest, NegationHearsEachChangeTwiceButTellsOnce)
{
    auto source = SimpleObservableBoolean::make(false);
    // The negation is registered with its source twice. The first call turns its value from true
    // to false and is passed on; the second finds nothing changed and stays silent.
    auto negation = ObservableBoolean::not_(source);
    auto recorder = std::make_shared<Recorder>();
    negation->addListener(recorder);
    source->setValue(true);
    EXPECT_EQ(recorder->values, QList<bool>({false}));
}

TEST(ObservableBooleanTest, ConnectableFollowsFirstSourceUntilASecondIsSet)
{
    auto first = SimpleObservableBoolean::make(true);
    // Until a second source is set, the value is that of the first and the function plays no part.
    // Treating the absent source as false would give false here.
    auto connectable = CompoundConnectableObservableBoolean::make(first, [](bool x, bool y) { return x && y; });
    auto recorder = std::make_shared<Recorder>();
    connectable->addListener(recorder);
    EXPECT_TRUE(connectable->value());

    auto second = SimpleObservableBoolean::make(false);
    // Setting the source recomputes at once: true && false is false, and the recorder is told
    // without any source having changed.
    connectable->setObservable2(second);
    EXPECT_FALSE(connectable->value());
    EXPECT_EQ(recorder->values, QList<bool>({false}));

    second->setValue(true);
    EXPECT_TRUE(connectable->value());

    // Setting the same source again does not register twice: one change, one recomputation.
    connectable->setObservable2(second);
    second->setValue(false);
    EXPECT_EQ(recorder->values, QList<bool>({false, true, false}));

    // A replaced second source only triggers a recomputation from the current pair.
    auto third = SimpleObservableBoolean::make(true);
    // At this point second is false and third is true, so the result rises to true only if the new
    // source is the one being read.
    connectable->setObservable2(third);
    EXPECT_TRUE(connectable->value());
    second->setValue(true);
    second->setValue(false);
    // second ended at false, but the value now comes from first and third, which are both true.
    EXPECT_TRUE(connectable->value());
}

TEST(ObservableBooleanTest, BlockAdapterCallsItsBlockForItsSourceOnly)
{
    auto source = SimpleObservableBoolean::make(false);
    QList<bool> seen;
    auto adapter = ObservableBooleanWithBlock::make(source, [&](bool v) { seen.append(v); });
    source->setValue(true);
    EXPECT_EQ(seen, QList<bool>({true}));

    auto stranger = SimpleObservableBoolean::make(false);
    // Called directly because the adapter is not registered with stranger. The block stays silent,
    // since the sender is not the adapter's own source.
    adapter->observableBooleanValueChanged(*stranger);
    EXPECT_EQ(seen.size(), 1);
}

TEST(ObservableBooleanTest, DestroyedCombinationsLeaveTheirSources)
{
    auto source = SimpleObservableBoolean::make(false);
    int blockCalls = 0;
    {
        auto adapter = ObservableBooleanWithBlock::make(source, [&](bool) { ++blockCalls; });
        auto inverse = InversedObservableBoolean::make(source);
        auto negation = ObservableBoolean::not_(source);
        auto connectable = CompoundConnectableObservableBoolean::make(source, [](bool x, bool y) { return x || y; });
        // This registration goes into the inverse's list, so it is not among the five entries
        // counted on the source.
        connectable->setObservable2(inverse);
        EXPECT_EQ(source->listenerEntryCount(), 5); // adapter, inverse, negation twice, connectable
    }
    // Every combination removed itself from the source: no dead entries are left behind.
    EXPECT_EQ(source->listenerEntryCount(), 0);
    source->setValue(true);
    EXPECT_EQ(blockCalls, 0);
}

TEST(ObservableBooleanTest, CombinationsKeepTheirSourcesAlive)
{
    // Watches the source without keeping it alive.
    std::weak_ptr<SimpleObservableBoolean> weakSource;
    std::shared_ptr<InversedObservableBoolean> inverse;
    {
        auto source = SimpleObservableBoolean::make(true);
        weakSource = source;
        // When the block ends, the local pointer goes away and the inverse is the only owner left.
        inverse = InversedObservableBoolean::make(source);
    }
    // Fatal on failure, so that the inverse is not read after its source has gone.
    ASSERT_FALSE(weakSource.expired());
    EXPECT_FALSE(inverse->value());
}

TEST(AtomicTest, ReadsNeverSeeAMixtureOfTwoWrites)
{
    // Each text repeats a single letter, so any mixture of the two would differ from both.
    const QString first(1000, QLatin1Char('a'));
    const QString second(1000, QLatin1Char('b'));
    Atomic<QString> value(first);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        // Even rounds write the second text and odd rounds the first, so the value keeps switching
        // while it is read.
        for (int i = 0; i < 20000; ++i)
            value.setValue(i % 2 ? first : second);
        stop = true;
    });
    int torn = 0;
    while (!stop) {
        // One copy is taken and compared twice. Calling value() for each comparison could see two
        // different writes and report a mixture that never was.
        const QString seen = value.value();
        if (seen != first && seen != second)
            ++torn;
    }
    writer.join();
    EXPECT_EQ(torn, 0);

    Atomic<int> counter(1);
    // Changes the value in place in one step. A value() followed by setValue() would leave a gap
    // in which another thread's write could be lost.
    counter.modify([](int &v) { v += 41; });
    EXPECT_EQ(counter.value(), 42);
}

} // namespace
} // namespace purgo
