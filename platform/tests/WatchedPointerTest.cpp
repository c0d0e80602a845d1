#include "platform/WatchedPointer.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>

#include <memory>

using namespace purgo::platform;

namespace {

/// Sends itself an event from its own destructor, as `~QWidget` does with Hide: by then the
/// object is only a `Base`.
class Base : public QObject
{
public:
    ~Base() override
    {
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(this, &event);
    }
};

class Derived final : public Base
{
    Q_DISABLE_COPY_MOVE(Derived)
public:
    Derived() = default;
    int value = 7;
};

class Filter final : public QObject
{
public:
    WatchedPointer<Derived> target;
    int seen = 0;
    bool sawDerivedWhole = false;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == target && event->type() == QEvent::User) {
            ++seen;
            sawDerivedWhole = dynamic_cast<Derived *>(watched) != nullptr;
        }
        return false;
    }
};

TEST(WatchedPointerTest, KnowsTheObjectWhileItIsBeingDestroyedAndForgetsItAfter)
{
    Filter filter;
    auto *derived = new Derived;
    derived->installEventFilter(&filter);
    filter.target = derived;

    EXPECT_EQ(filter.target->value, 7);
    EXPECT_TRUE(filter.target == derived);
    EXPECT_TRUE(derived == filter.target);
    EXPECT_FALSE(filter.target == &filter);
    EXPECT_FALSE(filter.target.isNull());

    delete derived;
    // The event from ~Base matched by identity although the object was no longer a Derived (a
    // QPointer<Derived> would have cast it down to compare).
    EXPECT_EQ(filter.seen, 1);
    EXPECT_FALSE(filter.sawDerivedWhole);
    EXPECT_TRUE(filter.target.isNull());
    EXPECT_EQ(filter.target.data(), nullptr);
    EXPECT_TRUE(filter.target == nullptr);
}

TEST(WatchedPointerTest, BehavesAsAGuardedPointer)
{
    WatchedPointer<Derived> empty;
    EXPECT_TRUE(empty.isNull());
    EXPECT_FALSE(empty);
    EXPECT_TRUE(empty == nullptr);

    auto owned = std::make_unique<Derived>();
    WatchedPointer<Derived> pointer(owned.get());
    Derived *raw = pointer;
    EXPECT_EQ(raw, owned.get());
    EXPECT_EQ(pointer.object(), owned.get());
    pointer.clear();
    EXPECT_TRUE(pointer.isNull());
    EXPECT_FALSE(pointer == owned.get());
}

} // namespace
