/*
 * Pins down how a single cached setting reads, writes and reports. An item loads its value from
 * the standard defaults on first use and keeps it, taking its default when the key is absent or
 * holds another type. A write that changes the value is stored and then told to the listeners,
 * unless the delegate refuses it; removal drops both the key and the cached value. Listeners and
 * the delegate are held weakly, so the tests keep their own shared pointers for as long as they
 * need them. A log shared by the listeners records what was told, to whom and in which order.
 */
#include "foundation/preferences/PreferenceItem.h"

#include "foundation/promotion-core/tests/DefaultsFixture.h"

#include <QtCore/QStringList>

namespace purgo {
namespace {

class RecordingListener final : public PreferenceItemListener
{
public:
    explicit RecordingListener(QString name, QStringList *log)
        : m_name(std::move(name))
        , m_log(log)
    {
    }
    void preferenceItemDidChange(PreferenceItemBase &item) override
    {
        m_log->append(m_name + QStringLiteral(" changed ") + item.key());
    }
    void preferenceItemDidRefuseChange(PreferenceItemBase &item) override
    {
        m_log->append(m_name + QStringLiteral(" refused ") + item.key());
    }

private:
    QString m_name;
    // Not owned. It points at the fixture's log, which outlives the listeners because those are
    // locals of the test body.
    QStringList *m_log;
};

// Refuses changes until a test sets allow, so one object can show both outcomes without being
// replaced.
class Refuser final : public PreferenceItemDelegate
{
public:
    bool preferenceItemShouldChange(PreferenceItemBase &) override { return allow; }
    bool allow = false;
};

class PreferenceItemTest : public test::DefaultsFixture
{
protected:
    // The returned pointer is the only owner of the listener. A caller that drops it unregisters
    // the listener in effect, which is why tests keep it in a variable they may never read.
    std::shared_ptr<RecordingListener> listen(PreferenceItemBase &item, const char *name)
    {
        auto listener = std::make_shared<RecordingListener>(QString::fromLatin1(name), &m_log);
        item.listeners().addListener(listener);
        return listener;
    }

    QStringList m_log;
};

TEST_F(PreferenceItemTest, DefaultIsReadButNeverWritten)
{
    const auto item = PreferenceItem<bool>::make(QStringLiteral("KEY_flag"), true);
    const auto a = listen(*item, "a");
    // Making an item does not read the store; the first value() does, and caches even a default.
    EXPECT_FALSE(item->isCached());
    EXPECT_TRUE(item->value());
    EXPECT_TRUE(item->isCached());

    item->setValue(true); // equals the default, the key still absent
    item->resetToDefault();
    EXPECT_TRUE(m_log.isEmpty());
    EXPECT_FALSE(standardFile().contains(QStringLiteral("KEY_flag")));
}

TEST_F(PreferenceItemTest, ARealChangeIsStoredOnDiskAndToldOnceToEachListenerNewestFirst)
{
    const auto item = PreferenceItem<qint64>::make(QStringLiteral("KEY_sort"), 0);
    const auto a = listen(*item, "a");
    const auto b = listen(*item, "b");

    item->setValue(3);
    // b was added last and is told first. The shared log is what makes the order across listeners
    // visible.
    EXPECT_EQ(m_log, QStringList({QStringLiteral("b changed KEY_sort"), QStringLiteral("a changed KEY_sort")}));
    EXPECT_EQ(standardFile().value(QStringLiteral("KEY_sort")).toLongLong(), 3);
    EXPECT_EQ(item->value(), 3);

    // A second item on the same key (as after a restart) reads the stored value.
    EXPECT_EQ(PreferenceItem<qint64>::make(QStringLiteral("KEY_sort"), 0)->value(), 3);

    m_log.clear();
    // Writing the value the item already has tells nobody, whereas the reset below changes 3 back
    // to 0 and tells both listeners.
    item->setValue(3);
    EXPECT_TRUE(m_log.isEmpty());
    item->resetToDefault();
    EXPECT_EQ(m_log.size(), 2);
    EXPECT_EQ(standardFile().value(QStringLiteral("KEY_sort")).toLongLong(), 0);
}

TEST_F(PreferenceItemTest, ObjectOfAnotherTypeReadsAsDefault)
{
    platform::UserDefaults::standard()->set(QStringLiteral("KEY_flag"), QStringLiteral("yes"));
    // The same text is read with both defaults: each result follows its default, so "yes" is
    // neither converted to true nor taken as false. The string item shows that the object itself
    // is still there.
    EXPECT_FALSE(PreferenceItem<bool>::make(QStringLiteral("KEY_flag"), false)->value());
    EXPECT_TRUE(PreferenceItem<bool>::make(QStringLiteral("KEY_flag"), true)->value());
    EXPECT_EQ(PreferenceItem<QString>::make(QStringLiteral("KEY_flag"), QString())->value(), QStringLiteral("yes"));
}

TEST_F(PreferenceItemTest, RemoveAlwaysNotifiesAndTheNextReadLoadsAgain)
{
    const auto item = PreferenceItem<QString>::make(QStringLiteral("KEY_name"), QStringLiteral("dflt"));
    const auto a = listen(*item, "a");
    // Removal reports a change even though nothing was stored, unlike setValue with an equal
    // value.
    item->removeValue(); // absent key
    EXPECT_EQ(m_log, QStringList(QStringLiteral("a changed KEY_name")));
    EXPECT_EQ(item->value(), QStringLiteral("dflt"));

    item->setValue(QStringLiteral("x"));
    // Code that writes the suite directly is not seen while the item has a cached value.
    platform::UserDefaults::standard()->set(QStringLiteral("KEY_name"), QStringLiteral("other"));
    EXPECT_EQ(item->value(), QStringLiteral("x"));
    // Takes away the directly written "other" as well. With the cache dropped too, the next read
    // finds no key and returns the default instead of "x".
    item->removeValue();
    EXPECT_FALSE(item->isCached());
    EXPECT_FALSE(standardFile().contains(QStringLiteral("KEY_name")));
    EXPECT_EQ(item->value(), QStringLiteral("dflt"));
}

TEST_F(PreferenceItemTest, ARefusingDelegateKeepsStoreAndCache)
{
    const auto item = PreferenceItem<double>::make(QStringLiteral("KEY_ratio"), 1.0);
    // Stored before the listener and the delegate are attached, so the log holds refusals only.
    // 2.0 also differs from the default 1.0, so a removal that slipped through would show.
    item->setValue(2.0);
    const auto a = listen(*item, "a");
    const auto delegate = std::make_shared<Refuser>();
    item->setDelegate(delegate);

    item->setValue(4.0);
    item->removeValue();
    EXPECT_EQ(m_log, QStringList({QStringLiteral("a refused KEY_ratio"), QStringLiteral("a refused KEY_ratio")}));
    EXPECT_EQ(item->value(), 2.0);
    EXPECT_EQ(standardFile().value(QStringLiteral("KEY_ratio")).toDouble(), 2.0);

    // The delegate is asked again for each change, so flipping its flag is enough to let the same
    // write pass.
    delegate->allow = true;
    item->setValue(4.0);
    EXPECT_EQ(item->value(), 4.0);
    // The delegate is held weakly: once gone, writes go through.
    item->setDelegate(std::make_shared<Refuser>());
    // The delegate passed above was a temporary whose only owner died with that statement, so
    // nobody is left to refuse.
    item->setValue(5.0);
    EXPECT_EQ(item->value(), 5.0);
}

TEST_F(PreferenceItemTest, DestroyedListenerIsSkippedAndDropped)
{
    const auto item = PreferenceItem<bool>::make(QStringLiteral("KEY_flag"), false);
    const auto a = listen(*item, "a");
    auto gone = listen(*item, "gone");
    EXPECT_EQ(item->listeners().entryCount(), 2);
    gone.reset();
    // The notification passes over the dead entry and drops it, taking the count from 2 to 1.
    item->setValue(true);
    EXPECT_EQ(m_log, QStringList(QStringLiteral("a changed KEY_flag")));
    EXPECT_EQ(item->listeners().entryCount(), 1);
}

TEST_F(PreferenceItemTest, PlainWrappersFollowTheirSettingAndOutliveIt)
{
    auto flag = PreferenceItem<bool>::make(QStringLiteral("KEY_b"), true);
    auto ratio = PreferenceItem<double>::make(QStringLiteral("KEY_d"), 0.5);
    auto count = PreferenceItem<qint64>::make(QStringLiteral("KEY_i"), 7);
    BoolObjCPreferenceItem b(flag);
    DoubleObjCPreferenceItem d(ratio);
    IntObjCPreferenceItem i(count);
    EXPECT_TRUE(b.value());
    EXPECT_EQ(d.value(), 0.5);
    EXPECT_EQ(i.value(), 7);
    // The wrapper writes through the item, so both the item's value and the file show 9.
    i.setValue(9);
    EXPECT_EQ(count->value(), 9);
    EXPECT_EQ(standardFile().value(QStringLiteral("KEY_i")).toLongLong(), 9);

    flag.reset();
    ratio.reset();
    count.reset();
    // Without its item a wrapper gives the zero of its type, neither the item's default nor the
    // stored value: false instead of true, 0.0 instead of 0.5, and 0 although the file holds 9.
    EXPECT_FALSE(b.value());
    EXPECT_EQ(d.value(), 0.0);
    EXPECT_EQ(i.value(), 0);
    i.setValue(11); // ignored
    EXPECT_EQ(standardFile().value(QStringLiteral("KEY_i")).toLongLong(), 9);
}

} // namespace
} // namespace purgo
