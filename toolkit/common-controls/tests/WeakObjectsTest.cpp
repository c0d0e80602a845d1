/*
 * Exercises a list that refers to its members without keeping them alive. The tests add shared
 * listeners, then watch how the list reacts to duplicates, to members that die, and to changes
 * made from inside a walk. The walk helper turns one pass over the list into a log of names, so
 * order and repetition can be compared directly. Since a pass also drops dead entries, the place
 * of each count check relative to a walk matters.
 */
#include "toolkit/common-controls/WeakObjects.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

namespace purgo {
namespace {

class Listener
{
public:
    virtual ~Listener() = default;
    virtual void notify(QStringList &log) = 0;
};

class Named final : public Listener
{
public:
    explicit Named(QString name) : m_name(std::move(name)) {}
    void notify(QStringList &log) override { log.append(m_name); }

private:
    QString m_name;
};

// A second listener type unrelated to Named, so that asking a wrapper for a Named has a live
// object of the wrong type to refuse.
class Other final : public Listener
{
public:
    void notify(QStringList &) override {}
};

// Returns the names in visiting order. Calling it can lower the list's count, because forEach
// discards the dead entries it meets.
QStringList walk(TQWeakObjects<Listener> &list)
{
    QStringList log;
    list.forEach([&](Listener &l) { l.notify(log); });
    return log;
}

TEST(WeakObjectsTest, DuplicatesAreKeptAndOneRemoveTakesThemAll)
{
    TQWeakObjects<Listener> list;
    auto a = std::make_shared<Named>(QStringLiteral("a"));
    auto b = std::make_shared<Named>(QStringLiteral("b"));
    list.add(a);
    list.add(b);
    list.add(a);
    EXPECT_EQ(walk(list), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")}));
    list.remove(a);
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(walk(list), QStringList{QStringLiteral("b")});

    // An object that is not in the list changes nothing.
    list.remove(std::make_shared<Named>(QStringLiteral("x")));
    EXPECT_EQ(list.count(), 1);
    list.removeAll();
    EXPECT_EQ(list.count(), 0);
}

TEST(WeakObjectsTest, DeadEntriesCountUntilAWalkMeetsThem)
{
    TQWeakObjects<Listener> list;
    auto a = std::make_shared<Named>(QStringLiteral("a"));
    auto b = std::make_shared<Named>(QStringLiteral("b"));
    list.add(a);
    list.add(b);
    // Taken while b is at index 1. After the dead a is dropped, b moves to index 0, and the last
    // check compares the two.
    const auto wrapperOfB = list.objects().at(1);
    a.reset();
    // The entry of a is dead but still counted, as no walk has run since the reset.
    EXPECT_EQ(list.count(), 2);
    // remove skips a dead entry rather than removing it.
    list.remove(static_cast<const Listener *>(nullptr));
    EXPECT_EQ(list.count(), 2);
    // This walk does the compaction, so it must come before the check for a count of 1.
    EXPECT_EQ(walk(list), QStringList{QStringLiteral("b")});
    EXPECT_EQ(list.count(), 1);
    // Compaction keeps the same wrapper objects.
    EXPECT_EQ(list.objects().at(0), wrapperOfB);
}

TEST(WeakObjectsTest, WalkRunsOverASnapshot)
{
    TQWeakObjects<Listener> list;
    auto a = std::make_shared<Named>(QStringLiteral("a"));
    auto b = std::make_shared<Named>(QStringLiteral("b"));
    auto c = std::make_shared<Named>(QStringLiteral("c"));
    list.add(a);
    list.add(b);
    QStringList log;
    list.forEach([&](Listener &l) {
        l.notify(log);
        // Compares addresses, so the change happens on the visit to a and not on the one to b.
        if (&l == a.get()) {
            list.remove(a); // its own member
            list.add(c);    // reaches the list, not this walk
        }
    });
    EXPECT_EQ(log, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // A second walk sees both changes: a is gone and c follows b.
    EXPECT_EQ(walk(list), (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
}

TEST(WeakObjectsTest, EmptyWalkAndTypedValues)
{
    TQWeakObjects<Listener> list;
    int calls = 0;
    list.forEach([&](Listener &) { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(list.count(), 0);

    auto named = std::make_shared<Named>(QStringLiteral("n"));
    auto other = std::make_shared<Other>();
    TQWeakObjectWrapper<Listener> wrapNamed(named);
    TQWeakObjectWrapper<Listener> wrapOther(other);
    EXPECT_EQ(wrapNamed.typedValue<Named>().get(), named.get());
    // The object is still alive here, so the null comes from the type mismatch alone.
    EXPECT_EQ(wrapOther.typedValue<Named>(), nullptr);
    // Drops the last owner. The wrapper holds no share of its own, so its value turns null at
    // once.
    other.reset();
    EXPECT_EQ(wrapOther.typedValue(), nullptr);
}

} // namespace
} // namespace purgo
