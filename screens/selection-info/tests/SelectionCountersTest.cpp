// The selection footer's counter and the offer the list's selection changes show.
#include "screens/selection-info/SelectionCounters.h"

#include "platform/NotificationCenter.h"
#include "foundation/utilities/AppNotification.h"

#include <gtest/gtest.h>

namespace purgo {
namespace {

class RecordingListener final : public SelectionInfoListener
{
public:
    void onSelectionInfoChanged() override { ++calls; }
    int calls = 0;
};

TEST(SelectionCountersTest, CountPhrasesFollowTheTypeAndKeepLargeCounts)
{
    // Raw type 7 is unknown and must act as files, while 2 uses the files phrase but sets the dash
    // flag. The counts 999 and 1000 check that the number is not shortened when it reaches four
    // digits.
    const struct
    {
        qint64 count;
        int rawType;
        const char *countText;
        const char *countLabel;
        bool updates;
    } cases[] = {
        {1, 0, "1 app(s)", "app(s)", false},         {999, 1, "999 file(s)", "file(s)", false},
        {1000, 1, "1000 file(s)", "file(s)", false}, {1000, 0, "1000 app(s)", "app(s)", false},
        {3, 2, "3 file(s)", "file(s)", true},        {2, 7, "2 file(s)", "file(s)", false},
    };
    // One object goes through all the cases, so the last one also shows that the updates flag from
    // the case before is cleared.
    BaseSelectionInfo info;
    EXPECT_EQ(info.itemsType(), SelectedItemsType::files);
    EXPECT_EQ(info.mode(), SelectionInfoMode::sizeAndCount);
    for (const auto &c : cases) {
        info.updateWithSize(4096, c.count, c.rawType);
        EXPECT_EQ(info.selectedCountText(), QString::fromUtf8(c.countText));
        // The footer shows the number apart, so its label is the phrase without it.
        EXPECT_EQ(info.countLabel(), QString::fromUtf8(c.countLabel));
        EXPECT_EQ(info.stateLabel(), QStringLiteral("selected"));
        EXPECT_EQ(info.showsDashForZeroSize(), c.updates);
        EXPECT_EQ(info.selectedSize(), 4096);
        EXPECT_EQ(info.selectedCount(), c.count);
    }
}

TEST(SelectionCountersTest, EveryUpdateTellsEachLiveListenerOnce)
{
    BaseSelectionInfo info;
    auto first = std::make_shared<RecordingListener>();
    auto gone = std::make_shared<RecordingListener>();
    info.listeners().add(first);
    info.listeners().add(gone);
    // Drops the only strong reference. The list holds listeners weakly, so the updates below have
    // to skip this one.
    gone.reset();
    info.updateWithSize(0, 0, SelectedItemsType::files);
    // The same values again: an update is announced even when nothing changed, hence 2 calls.
    info.updateWithSize(0, 0, SelectedItemsType::files);
    EXPECT_EQ(first->calls, 2);
}

class CountingPresenter final : public SelectionPresenter
{
public:
    void present() override { ++presented; }
    int presented = 0;
};

TEST(SelectionManagerTest, OnlyHandMadeChangesInGroupThreeShowTheOffer)
{
    // The hooks capture these locals by reference, so the test can change group and event type
    // after the manager is built. They are declared before it and so outlive it.
    qint64 group = 0;
    std::optional<int> eventType;
    int made = 0;
    std::shared_ptr<CountingPresenter> last;
    QUrl seenUrl;
    QString seenIdentifier;
    SelectionManager manager({[&] { return group; }, [] { return std::optional<QUrl>(QUrl(QStringLiteral("https://ex.test/o"))); },
                              [&](const QUrl &url, const QString &identifier, std::function<QWidget *()>) {
                                  ++made;
                                  seenUrl = url;
                                  seenIdentifier = identifier;
                                  last = std::make_shared<CountingPresenter>();
                                  return last;
                              },
                              [&] { return eventType; }});
    // Goes through the real notification centre, so the observer added in the constructor is
    // tested too; it has to run before post returns, as the checks right after it need.
    const auto post = [] { platform::NotificationCenter::defaultCenter().post(AppNotification::isKovalaCanBeShown_AutomaticallyNotificationName()); };

    for (qint64 g : {0, 1, 2}) {
        group = g;
        post();
    }
    EXPECT_EQ(made, 0);
    eventType = 1;
    manager.onSelectionChanged(); // no presenter yet

    group = 3;
    post();
    ASSERT_EQ(made, 1);
    EXPECT_EQ(seenUrl, QUrl(QStringLiteral("https://ex.test/o")));
    EXPECT_EQ(seenIdentifier, QStringLiteral("Offer3"));
    // Kept apart from last, which a second run of the factory would replace.
    const auto built = last;

    // A later group other than 3 keeps the presenter.
    group = 1;
    post();
    EXPECT_EQ(manager.selectionPresenter(), built);

    const struct
    {
        std::optional<int> type;
        int presents;
    } events[] = {{std::nullopt, 0}, {22, 0}, {3, 0}, {1, 1}, {2, 1}, {10, 1}, {11, 1}};
    for (const auto &e : events) {
        // The counter is never reset, so each event is judged by the difference; after the whole
        // table it stands at 4.
        const int before = built->presented;
        eventType = e.type;
        manager.onSelectionChanged();
        EXPECT_EQ(built->presented - before, e.presents) << (e.type ? *e.type : -1);
    }
}

} // namespace
} // namespace purgo
