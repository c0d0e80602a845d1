/*
 * Checks how lists of weakly held listeners behave when entries are added, removed or destroyed,
 * also from inside a callback. The two kinds differ on purpose: Listeners keeps one entry per
 * object, calls the newest first and drops gone entries as it walks, while WeakDelegatesObjc keeps
 * duplicates, calls the oldest first and leaves gone entries until null is removed. Each test owns
 * its listeners through local shared pointers, so resetting a local destroys the object and turns
 * its entry into a gone one. Callbacks append names to a string list, which makes both the order
 * and the omissions visible.
 */
#include "foundation/utilities/WeakListeners.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

namespace purgo {
namespace {

struct Listener
{
    explicit Listener(QString name) : name(std::move(name)) {}
    QString name;
};
using ListenerPtr = std::shared_ptr<Listener>;

// The returned pointer is the sole owner, so a listener made inside an expression is gone when
// that expression ends.
ListenerPtr make(const char *name)
{
    return std::make_shared<Listener>(QString::fromLatin1(name));
}

// The list is taken as const, yet the walk may still shrink it by dropping gone entries.
QStringList namesNotified(const Listeners<Listener> &list)
{
    QStringList names;
    list.notify([&](const ListenerPtr &l) { names << l->name; });
    return names;
}

TEST(WeakContainerTest, ReadsNullOnceTheObjectIsGone)
{
    auto object = make("a");
    auto container = WeakContainer<Listener>::withPointer(object);
    EXPECT_EQ(container->getPointer(), object);
    // Releases the only owner; a container that held a strong reference would still return the
    // object below.
    object.reset();
    EXPECT_EQ(container->getPointer(), nullptr);
}

TEST(ListenersTest, AddKeepsOneEntryPerObjectAndIgnoresNull)
{
    Listeners<Listener> list;
    auto a = make("a");
    list.add(a);
    list.add(a);
    list.add(nullptr);
    EXPECT_EQ(list.count(), 1);
    EXPECT_TRUE(list.hasListener(a));
    EXPECT_FALSE(list.hasListener(nullptr));
    // A second object with the same name must not match, so the lookup cannot be comparing names.
    EXPECT_FALSE(list.hasListener(make("a"))) << "identity, not equality";
}

TEST(ListenersTest, NotifyCallsNewestFirstAndDropsGoneListeners)
{
    Listeners<Listener> list;
    auto a = make("a");
    auto b = make("b");
    auto c = make("c");
    list.add(a);
    list.add(b);
    list.add(c);
    b.reset();
    EXPECT_EQ(list.count(), 3) << "a gone listener counts until the next walk";
    EXPECT_EQ(namesNotified(list), QStringList({"c", "a"}));
    EXPECT_EQ(list.count(), 2);
}

TEST(ListenersTest, RemovingNullRemovesExactlyTheGoneEntries)
{
    Listeners<Listener> list;
    auto a = make("a");
    auto b = make("b");
    list.add(a);
    list.add(b);
    a.reset();
    // Null matches every entry whose object is gone: a's entry goes and the living b stays.
    list.remove(nullptr);
    EXPECT_EQ(list.count(), 1);
    EXPECT_TRUE(list.hasListener(b));
    list.remove(b);
    EXPECT_EQ(list.count(), 0);
}

TEST(ListenersTest, ChangesDuringAWalkFollowTheSnapshotRules)
{
    Listeners<Listener> list;
    auto a = make("a");
    auto b = make("b");
    auto c = make("c");
    auto late = make("late");
    list.add(a);
    list.add(b);
    list.add(c);

    QStringList called;
    list.notify([&](const ListenerPtr &l) {
        called << l->name;
        // The walk runs c, b, a. All three changes are made at its first stop, so only b is left
        // to be called.
        if (l == c) {
            list.remove(c);    // itself
            list.remove(a);    // not yet visited: must not be called
            list.add(late);    // added during the walk: not visited now
        }
    });
    EXPECT_EQ(called, QStringList({"c", "b"}));
    // A new walk sees the changed list: late was added last and comes first, while c and a are
    // gone.
    EXPECT_EQ(namesNotified(list), QStringList({"late", "b"}));
}

TEST(ListenersTest, ListenerReleasedByAnotherCallbackIsSkippedAndDropped)
{
    Listeners<Listener> list;
    auto a = make("a");
    auto b = make("b");
    list.add(a);
    list.add(b);
    QStringList called;
    list.notify([&](const ListenerPtr &l) {
        called << l->name;
        if (l == b)
            a.reset();
    });
    EXPECT_EQ(called, QStringList({"b"}));
    // The same walk that skipped a also removed its entry, so no second walk is needed to get from
    // 2 to 1.
    EXPECT_EQ(list.count(), 1);
}

TEST(ListenersTest, NestedNotifyAndRemoveAllDuringAWalkAreSafe)
{
    Listeners<Listener> list;
    auto a = make("a");
    auto b = make("b");
    list.add(a);
    list.add(b);
    QStringList called;
    bool nested = false;
    list.notify([&](const ListenerPtr &l) {
        called << l->name;
        // Limits the nested walk to the first outer call, so that a further outer call would show
        // up as a plain name.
        if (!nested) {
            nested = true;
            list.notify([&](const ListenerPtr &inner) { called << QLatin1String("inner-") + inner->name; });
            // The outer walk has not reached a yet; clearing the list here must keep it from being
            // called, so a appears only as "inner-a".
            list.removeAll();
        }
    });
    EXPECT_EQ(called, QStringList({"b", "inner-b", "inner-a"}));
    EXPECT_EQ(list.count(), 0);
}

TEST(ListenersTest, NotifyAsyncRunsLaterOnTheMainThreadEvenAfterTheListIsGone)
{
    auto a = make("a");
    QStringList called;
    {
        // The inner scope destroys the list before events are processed. The listener and the
        // string list live outside it because the pending callback still uses them.
        Listeners<Listener> list;
        list.add(a);
        list.notifyAsync([&](const ListenerPtr &l) { called << l->name; });
        EXPECT_TRUE(called.isEmpty()) << "must not run inside the call";
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(called, QStringList({"a"}));
}

TEST(WeakDelegatesObjcTest, KeepsDuplicatesAndCallsOldestFirst)
{
    WeakDelegatesObjc<Listener> list;
    auto a = make("a");
    auto b = make("b");
    list.addListener(a);
    list.addListener(b);
    list.addListener(a);
    QStringList called;
    list.invoke([&](const ListenerPtr &l) { called << l->name; });
    EXPECT_EQ(called, QStringList({"a", "b", "a"}));
    EXPECT_EQ(list.count(), 3);
    list.removeListener(a);
    // One removal takes out both entries of a, leaving b alone: 3 becomes 1.
    EXPECT_EQ(list.count(), 1);
}

TEST(WeakDelegatesObjcTest, GoneDelegatesAreSkippedButStayUntilRemovedAsNull)
{
    WeakDelegatesObjc<Listener> list;
    auto a = make("a");
    auto b = make("b");
    list.addListener(a);
    list.addListener(b);
    a.reset();
    b.reset();
    EXPECT_EQ(list.count(), 0);
    int calls = 0;
    list.invoke([&](const ListenerPtr &) { ++calls; });
    EXPECT_EQ(calls, 0);
    // count() covers living delegates only, while entryCount() also includes the slots of gone
    // ones: 0 against 2 here.
    EXPECT_EQ(list.entryCount(), 2);
    list.removeListener(nullptr);
    EXPECT_EQ(list.entryCount(), 0);
}

TEST(WeakDelegatesObjcTest, ChangesDuringInvokeDoNotCrashAndFollowTheSnapshot)
{
    WeakDelegatesObjc<Listener> list;
    auto a = make("a");
    auto b = make("b");
    auto c = make("c");
    list.addListener(a);
    list.addListener(b);
    list.addListener(c);
    QStringList called;
    list.invoke([&](const ListenerPtr &l) {
        called << l->name;
        // a is the oldest and is called first, so b is removed before its turn and must be passed
        // over.
        if (l == a) {
            list.removeListener(b);
            list.addListener(make("x"));
        }
    });
    EXPECT_EQ(called, QStringList({"a", "c"}));
}

} // namespace
} // namespace purgo
