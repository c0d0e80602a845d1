// The updates list's model: search, orders, sections, rebuild rules, the sections' selection
// summary and remembered expansion, and select-all over what the search shows.
#include "screens/updates/screen/UpdaterListStructure.h"

#include "screens/updates/screen/tests/UpdatesScreenTestSupport.h"

#include "platform/Clock.h"
#include "platform/tests/EventLoopWait.h"

#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <thread>

namespace purgo::test {
namespace {

// Reads the rows while it is being called, which shows that the new list is already complete when
// the notice arrives.
class CountingListener final : public UpdaterListStructureListener
{
public:
    void onListStructureChanged(UpdaterListStructure &structure) override
    {
        ++calls;
        // Once false this stays false, so a single call from another thread shows at the end of
        // the test.
        onMain = onMain && QThread::currentThread() == qApp->thread();
        // The second argument asks for the updates as well as the section titles; without it the
        // titles alone are returned.
        lastRows = rowNames(structure.displayItems(), true);
    }
    int calls = 0;
    bool onMain = true;
    QStringList lastRows;
};

// Counts the notices of a single section, which are separate from those of the whole list.
class CountingSectionListener final : public UpdatesSectionListener
{
public:
    void onSectionChanged() override { ++calls; }
    int calls = 0;
};

class UpdaterListStructureTest : public UpdatesScreenFixture
{
protected:
    void SetUp() override
    {
        UpdatesScreenFixture::SetUp();
        // The clock stands still at a fixed morning hour, so the grouping by date does not depend
        // on when the test runs.
        m_clock = std::make_shared<platform::ManualClock>(QDateTime(QDate(2026, 11, 18), QTime(10, 30), Qt::UTC));
        m_structure = UpdaterListStructure::make(m_clock);
        m_structure->setListener(m_listener);
    }
    // Makes an update with just the fields that the orders and the search look at. A size of 0 is
    // meant for tests in which size plays no part.
    UpdaterItemPtr named(const QString &name, UpdaterItemType type = UpdaterItemType::sparkle, quint64 size = 0)
    {
        return update({.name = name, .type = type, .size = size});
    }

    std::shared_ptr<platform::ManualClock> m_clock;
    std::shared_ptr<UpdaterListStructure> m_structure;
    std::shared_ptr<CountingListener> m_listener = std::make_shared<CountingListener>();
};

TEST_F(UpdaterListStructureTest, NothingToShowInEveryOrderStillTellsTheListener)
{
    const std::vector<UpdaterItemPtr> two{named(QStringLiteral("Alpha")), named(QStringLiteral("Beta"))};
    for (const UpdaterSortType sort : allUpdaterSortTypes()) {
        SCOPED_TRACE(int(sort));
        m_structure->setSortType(sort);
        // There are two ways to an empty list: no updates at all, or two updates and a search that
        // matches neither. Both must give the same empty result in each order.
        for (const bool searchWithoutMatch : {false, true}) {
            // The counter runs on through all rounds, so each round compares with its own starting
            // value. More than one setter may cause a notice, hence "greater" and no exact number.
            const int before = m_listener->calls;
            m_structure->setSearchQuery(searchWithoutMatch ? QStringLiteral("zzz") : QString());
            m_structure->setItems(searchWithoutMatch ? two : std::vector<UpdaterItemPtr>());
            drain();
            EXPECT_TRUE(m_structure->displayItems().empty());
            EXPECT_TRUE(m_structure->filteredItems().empty());
            EXPECT_GT(m_listener->calls, before) << "told of the empty result";
            // This list is also empty before the first notice, so it says something only together
            // with the grown call count above.
            EXPECT_TRUE(m_listener->lastRows.isEmpty());
        }
    }
    EXPECT_TRUE(m_listener->onMain);
}

TEST_F(UpdaterListStructureTest, TheListenerHearsOnTheMainQueueAfterTheSetter)
{
    // The list itself changes inside the setter and the notice waits in the event queue, so a
    // caller can finish its own work before the listener runs.
    m_structure->setItems({named(QStringLiteral("Alpha"))});
    EXPECT_EQ(m_listener->calls, 0) << "posted, not called from inside the setter";
    drain();
    EXPECT_EQ(m_listener->calls, 1);
    // A listener gone by then hears nothing; one set by then does.
    m_structure->setItems({});
    const auto later = std::make_shared<CountingListener>();
    // The listener is replaced while a notice is still queued. The notice goes to whoever is set
    // when it is delivered, so the old listener stays at 1 and the new one gets its first call.
    m_structure->setListener(later);
    drain();
    EXPECT_EQ(m_listener->calls, 1);
    EXPECT_EQ(later->calls, 1);
}

TEST_F(UpdaterListStructureTest, SearchMatchesNamesLiterallyInAnyCase)
{
    m_structure->setSortType(UpdaterSortType::nameAZ);
    m_structure->setItems({named(QStringLiteral("Visual Studio Code")), named(QStringLiteral("Xcode")),
                           named(QStringLiteral("Codeless")), named(QStringLiteral("Safari")), named(QStringLiteral("Café Bar")),
                           named(QStringLiteral("Cafe Plain"))});
    struct Row
    {
        const char *query;
        QStringList shown;
    };
    // The query is looked for as one piece anywhere in the name. "studio code" is found inside
    // "Visual Studio Code", while "vs code" is not, as initials do not count. Case is ignored for
    // accented letters too, but the accent itself is kept: "cafe" does not find "Café Bar".
    const Row rows[] = {
        {"code", {"Codeless", "Visual Studio Code", "Xcode"}},
        {"CODE", {"Codeless", "Visual Studio Code", "Xcode"}},
        {"CoDe", {"Codeless", "Visual Studio Code", "Xcode"}},
        {"studio code", {"Visual Studio Code"}},
        {"é", {"Café Bar"}},
        {"CAFÉ", {"Café Bar"}},
        {"cafe", {"Cafe Plain"}},
        {"", {"Café Bar", "Cafe Plain", "Codeless", "Safari", "Visual Studio Code", "Xcode"}},
        {"vs code", {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.query);
        m_structure->setSearchQuery(QString::fromUtf8(row.query));
        // Both lists are sorted the same way before they are compared, so this test is about which
        // names match and not about their order.
        QStringList shown = itemNames(m_structure->filteredItems());
        shown.sort(Qt::CaseInsensitive);
        QStringList expected = row.shown;
        expected.sort(Qt::CaseInsensitive);
        EXPECT_EQ(shown, expected);
    }
}

TEST_F(UpdaterListStructureTest, OnlyRealChangesOfSearchAndOrderRebuild)
{
    const std::vector<UpdaterItemPtr> items{named(QStringLiteral("Alpha"))};
    m_structure->setItems(items);
    // The count is read without waiting for the event loop: on the main thread the rebuild happens
    // inside the setter, and only the notice is posted.
    EXPECT_EQ(m_structure->rebuildCount(), 1);
    // Other tests rely on this to force new sections by setting the items that are already there.
    m_structure->setItems(items);
    EXPECT_EQ(m_structure->rebuildCount(), 2) << "the same items rebuild again";
    m_structure->setSearchQuery(QStringLiteral("al"));
    m_structure->setSearchQuery(QStringLiteral("al"));
    EXPECT_EQ(m_structure->rebuildCount(), 3) << "the same search rebuilds once";
    m_structure->setSortType(std::nullopt);
    EXPECT_EQ(m_structure->rebuildCount(), 3) << "absent stays absent";
    // Both values show the same sections, yet going from no order to the source order is a change
    // and counts as the fourth rebuild. Setting it once more adds none.
    m_structure->setSortType(UpdaterSortType::applicationsSource);
    EXPECT_EQ(m_structure->rebuildCount(), 4) << "absent and the source order differ";
    m_structure->setSortType(UpdaterSortType::applicationsSource);
    EXPECT_EQ(m_structure->rebuildCount(), 4);
}

TEST_F(UpdaterListStructureTest, OrdersAndTheirRows)
{
    const auto store = named(QStringLiteral("Pages"), UpdaterItemType::appStore, 5'000'000);
    // One byte below the boundary: 99,999 falls in "Less than 100 KB", while the next update's
    // 100,000 opens the section above. The units are decimal, so 100 KB is 100,000 bytes.
    const auto flight = named(QStringLiteral("Beta Flight"), UpdaterItemType::testFlight, 99'999);
    const auto brew = named(QStringLiteral("app 10"), UpdaterItemType::homebrew, 100'000);
    const auto sparkle = named(QStringLiteral("App 2"), UpdaterItemType::sparkle, 2'000'000'000);
    // Exactly 1,000,000,000 bytes is placed in "More than 1 GB", so a boundary value belongs to
    // the larger section.
    const auto phone = named(QStringLiteral("Zebra"), UpdaterItemType::iOS, 1'000'000'000);
    m_structure->setItems({store, flight, brew, sparkle, phone});

    // No order yet: the source sections; TestFlight builds show in no section.
    EXPECT_EQ(rowNames(m_structure->displayItems(), true),
              (QStringList{"# Updates from the App Store", "Pages", "Zebra", "# Updates from developer sites", "App 2", "app 10"}));

    struct Row
    {
        UpdaterSortType sort;
        QStringList rows;
    };
    // By name, case is ignored and digits are read as numbers: "App 2" comes before "app 10",
    // where a comparison letter by letter would put the 1 first. By size, turning the order round
    // reverses the sections and also the updates inside them, so App 2 and Zebra change places.
    const Row rows[] = {
        {UpdaterSortType::nameAZ, {"App 2", "app 10", "Beta Flight", "Pages", "Zebra"}},
        {UpdaterSortType::nameZA, {"Zebra", "Pages", "Beta Flight", "app 10", "App 2"}},
        {UpdaterSortType::sizeLargeToSmall,
         {"# More than 1 GB", "App 2", "Zebra", "# From 1 MB to 10 MB", "Pages", "# From 100 KB to 1 MB", "app 10",
          "# Less than 100 KB", "Beta Flight"}},
        {UpdaterSortType::sizeSmallToLarge,
         {"# Less than 100 KB", "Beta Flight", "# From 100 KB to 1 MB", "app 10", "# From 1 MB to 10 MB", "Pages", "# More than 1 GB",
          "Zebra", "App 2"}},
        {UpdaterSortType::applicationsSource,
         {"# Updates from the App Store", "Pages", "Zebra", "# Updates from developer sites", "App 2", "app 10"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(int(row.sort));
        m_structure->setSortType(row.sort);
        EXPECT_EQ(rowNames(m_structure->displayItems(), true), row.rows);
    }
    // The source order sorts by type inside its sections.
    m_structure->setSortType(UpdaterSortType::applicationsSource);
    // The TestFlight update is still among the filtered items although no section shows it, so
    // this list can be longer than the rows. Names alone would not give this order: App 2 comes
    // before Pages and app 10 comes last because the types are compared first.
    EXPECT_EQ(itemNames(m_structure->filteredItems()), (QStringList{"Beta Flight", "App 2", "Pages", "Zebra", "app 10"}));
}

TEST_F(UpdaterListStructureTest, FiveMegabytesAndTwoGigabytesInBothDirections)
{
    m_structure->setItems({named(QStringLiteral("Small"), UpdaterItemType::sparkle, 5'000'000),
                           named(QStringLiteral("Large"), UpdaterItemType::sparkle, 2'000'000'000)});
    m_structure->setSortType(UpdaterSortType::sizeLargeToSmall);
    // Size ranges that hold no update get no section, so the two titles stand next to each other
    // although there are sizes between them.
    EXPECT_EQ(rowNames(m_structure->displayItems()), (QStringList{"# More than 1 GB", "# From 1 MB to 10 MB"}));
    m_structure->setSortType(UpdaterSortType::sizeSmallToLarge);
    EXPECT_EQ(rowNames(m_structure->displayItems()), (QStringList{"# From 1 MB to 10 MB", "# More than 1 GB"}));
}

TEST_F(UpdaterListStructureTest, AnUndatedUpdateIsLastAndSitsInToday)
{
    const QDateTime now = m_clock->now();
    // The clock stands at 10:30, so an hour and a minute earlier are 9:30 and 10:29, both still
    // today. The items are given out of order, so the sorted result cannot come from the input.
    m_structure->setItems({update({.name = QStringLiteral("Undated")}),
                           update({.name = QStringLiteral("Morning"), .date = now.addSecs(-3600)}),
                           update({.name = QStringLiteral("Old"), .date = QDateTime(QDate(2020, 6, 1), QTime(12, 0), Qt::UTC)}),
                           update({.name = QStringLiteral("Noon"), .date = now.addSecs(-60)})});
    m_structure->setSortType(UpdaterSortType::updateDate);
    // Here the undated update comes after even the oldest one. Among the rows it moves up into
    // Today, behind the dated updates of that day, so the two lists differ in order.
    EXPECT_EQ(itemNames(m_structure->filteredItems()), (QStringList{"Noon", "Morning", "Old", "Undated"}));
    const QStringList rows = rowNames(m_structure->displayItems(), true);
    ASSERT_GE(rows.size(), 4);
    EXPECT_EQ(rows.mid(0, 4), (QStringList{"# Today", "Noon", "Morning", "Undated"}));
    // The title above Old is not compared; what matters is that it stands apart from Today and
    // after it.
    EXPECT_EQ(rows.last(), QStringLiteral("Old"));
}

TEST_F(UpdaterListStructureTest, SectionStateFollowsItsUpdatableItems)
{
    const auto a = named(QStringLiteral("A"));
    const auto b = named(QStringLiteral("B"));
    const auto stuck = update({.name = QStringLiteral("Stuck"), .canBeUpdated = false});
    // The last argument says whether the section has a working check box. The section is made
    // directly, without a list around it.
    const auto section = UpdatesSection::make(QStringLiteral("Mixed bag"), {a, b, stuck}, true);
    // Stuck cannot be updated and does not count, so two ticks are enough for the state "on".
    EXPECT_EQ(section->selectableItemsCount(), 2);
    EXPECT_EQ(section->state(), UpdatesSection::off);
    a->setWithSelected(true);
    // A tick set on the item reaches the section through a queued notice, so the state is read
    // only after the events have run. Now one of two is ticked, which gives "mixed".
    drain();
    EXPECT_EQ(section->state(), UpdatesSection::mixed);
    // Ticking through the section sets its state at once, so no waiting is needed before the
    // check, unlike a tick made on an item.
    section->setSelected(true);
    EXPECT_EQ(section->state(), UpdatesSection::on) << "every updatable item, though one cannot be ticked";
    EXPECT_FALSE(stuck->isSelected());
    drain();
    EXPECT_EQ(section->state(), UpdatesSection::on) << "the items' own notices leave the state as it was set";
    section->setSelected(false);
    EXPECT_EQ(section->state(), UpdatesSection::off);

    // Nothing updatable: off and cannot be ticked; a section that is not selectable ignores
    // its check box.
    const auto none = UpdatesSection::make(QStringLiteral("Only stuck"), {stuck}, true);
    none->setSelected(true);
    EXPECT_EQ(none->state(), UpdatesSection::off);
    // B was unticked through the first section above, so a tick found on it afterwards could only
    // come from this section.
    const auto manual = UpdatesSection::make(QStringLiteral("Manual"), {b}, false);
    manual->setSelected(true);
    EXPECT_FALSE(b->isSelected());
    EXPECT_EQ(manual->state(), UpdatesSection::off);

    // The listener hears asynchronously, on the main queue.
    drain();
    // The listener is made after the events have run, so notices left from the ticks above cannot
    // be counted. The single call expected below belongs to the collapse.
    const auto listener = std::make_shared<CountingSectionListener>();
    manual->setListener(listener);
    manual->setIsExpanded(false);
    EXPECT_EQ(listener->calls, 0);
    drain();
    EXPECT_EQ(listener->calls, 1);
}

TEST_F(UpdaterListStructureTest, CollapseIsRememberedAcrossOrdersForTheRun)
{
    m_structure->setItems({named(QStringLiteral("Pages"), UpdaterItemType::appStore), named(QStringLiteral("App"))});
    // This pointer is kept through the changes of order. As the old section stays alive, a new one
    // cannot get the same address, and the later comparison really tells them apart.
    const auto store = std::dynamic_pointer_cast<UpdatesSection>(m_structure->displayItems().front());
    ASSERT_TRUE(store);
    ASSERT_EQ(store->title(), QStringLiteral("Updates from the App Store"));
    EXPECT_TRUE(store->isExpanded());
    store->setIsExpanded(false);
    // This order shows no sections, so the collapsed state has to outlive the section objects to
    // be found again after the next change.
    m_structure->setSortType(UpdaterSortType::nameAZ);
    m_structure->setSortType(UpdaterSortType::applicationsSource);
    const auto again = std::dynamic_pointer_cast<UpdatesSection>(m_structure->displayItems().front());
    ASSERT_TRUE(again);
    EXPECT_NE(again, store) << "sections are made anew";
    EXPECT_FALSE(again->isExpanded());
    // The developer sites section is last and was never collapsed, so one section's state must not
    // spread to another.
    EXPECT_TRUE(std::dynamic_pointer_cast<UpdatesSection>(m_structure->displayItems().back())->isExpanded());
    // A new run (the table forgotten) opens every section.
    UpdatesSection::forgetExpandedStates();
    // Forgetting the states is checked on new sections, so the same items are set again to have
    // them made.
    m_structure->setItems(m_structure->items());
    EXPECT_TRUE(std::dynamic_pointer_cast<UpdatesSection>(m_structure->displayItems().front())->isExpanded());
}

TEST_F(UpdaterListStructureTest, SelectAllActsOnWhatTheSearchShows)
{
    std::vector<UpdaterItemPtr> five;
    for (const char *name : {"Code One", "Code Two", "Other", "Another", "Third"})
        five.push_back(named(QString::fromUtf8(name)));
    m_structure->setItems(five);
    m_structure->setSearchQuery(QStringLiteral("code"));
    // "code" shows two of the five. Ticking the hidden ones as well would let a user update
    // applications that were not on screen.
    m_structure->selectAll();
    QStringList ticked;
    // Looks through all five updates and not just those shown, so a tick on a hidden one would be
    // noticed.
    for (const auto &item : five)
        if (item->isSelected())
            ticked << item->name();
    EXPECT_EQ(ticked, (QStringList{"Code One", "Code Two"}));
    // The search is emptied first, so all five are shown again and the call below covers the whole
    // list.
    m_structure->setSearchQuery(QString());
    m_structure->deselectAll();
    EXPECT_TRUE(std::none_of(five.begin(), five.end(), [](const auto &item) { return item->isSelected(); }));
}

TEST_F(UpdaterListStructureTest, ASetterOffTheMainThreadIsCarriedOver)
{
    std::thread worker([&] {
        m_structure->setItems({named(QStringLiteral("From a worker"))});
        m_structure->setSearchQuery(QStringLiteral("worker"));
        (void)m_structure->searchQuery(); // readable anywhere
    });
    // The worker has finished both setters before anything is checked, so the unchanged list below
    // shows that the calls were queued for the main thread and not merely slow.
    worker.join();
    EXPECT_TRUE(m_structure->items().empty()) << "nothing changed on the worker";
    EXPECT_EQ(m_structure->rebuildCount(), 0);
    drain();
    // The two queued calls run in the order they were made, items first and then the search, and
    // both have taken effect once the events have run.
    EXPECT_EQ(itemNames(m_structure->filteredItems()), (QStringList{"From a worker"}));
    EXPECT_EQ(m_structure->searchQuery(), QStringLiteral("worker"));
}

} // namespace
} // namespace purgo::test

namespace purgo::test {
namespace {

/// An update that counts the listeners registered with it and passes everything else on.
class ListenerCountingUpdate final : public UpdaterItem
{
public:
    // The wrapped update holds the real state. A tick made through the wrapper lands there, and
    // the listeners are registered there as well, so notices work as they do without the wrapper.
    explicit ListenerCountingUpdate(std::shared_ptr<ApplicationUpdate> inner) : m_inner(std::move(inner)) {}
    QString icon() const override { return m_inner->icon(); }
    QString path() const override { return m_inner->path(); }
    UpdaterItemType type() const override { return m_inner->type(); }
    QString name() const override { return m_inner->name(); }
    QString bundleID() const override { return m_inner->bundleID(); }
    QString currentVersion() const override { return m_inner->currentVersion(); }
    QString currentBuild() const override { return m_inner->currentBuild(); }
    bool useBuildNumberInUI() const override { return m_inner->useBuildNumberInUI(); }
    QString updateVersion() const override { return m_inner->updateVersion(); }
    std::optional<QString> updateBuild() const override { return m_inner->updateBuild(); }
    quint64 updateSize() const override { return m_inner->updateSize(); }
    std::optional<QDateTime> updateDate() const override { return m_inner->updateDate(); }
    std::optional<QString> updateDateString() const override { return m_inner->updateDateString(); }
    std::optional<QString> description() const override { return m_inner->description(); }
    void setWithSelected(bool selected) override { m_inner->setWithSelected(selected); }
    bool isSelected() const override { return m_inner->isSelected(); }
    bool canBeUpdated() const override { return m_inner->canBeUpdated(); }
    // Counts first and then passes the listener on. The number is that of calls to add minus calls
    // to remove, so each registration must be matched by one removal for it to come back down.
    void addWithListener(const std::shared_ptr<UpdaterItemListener> &listener) override
    {
        ++m_registered;
        m_inner->addWithListener(listener);
    }
    void removeWithListener(const std::shared_ptr<UpdaterItemListener> &listener) override
    {
        --m_registered;
        m_inner->removeWithListener(listener);
    }
    SparkleSUFeedURLResolverPtr sparklerSUFeedURLResolver() const override { return m_inner->sparklerSUFeedURLResolver(); }
    quint64 trackId() const override { return m_inner->trackId(); }
    std::optional<QUrl> trackViewUrl() const override { return m_inner->trackViewUrl(); }
    std::optional<QUrl> updateDownloadURL() const override { return m_inner->updateDownloadURL(); }
    void addRepresentationItemTo(ReviewDisplayItemSink &container) override { m_inner->addRepresentationItemTo(container); }
    void doManualUpdate() override { m_inner->doManualUpdate(); }

    [[nodiscard]] int registered() const { return m_registered; }

private:
    std::shared_ptr<ApplicationUpdate> m_inner;
    // A plain number without a lock, so listeners must be added and removed on one thread.
    int m_registered = 0;
};

TEST_F(UpdaterListStructureTest, DroppedSectionsStopListeningToTheirItems)
{
    // The same objects are kept in two lists: this one gives access to the counters, the other has
    // the type the structure takes.
    std::vector<std::shared_ptr<ListenerCountingUpdate>> counted;
    std::vector<UpdaterItemPtr> items;
    for (const char *name : {"Sketch", "Skype", "Slack"}) {
        counted.push_back(std::make_shared<ListenerCountingUpdate>(update({.name = QString::fromUtf8(name)})));
        items.push_back(counted.back());
    }
    m_structure->setItems(items);
    // Twenty keys of a search, each a rebuild with new sections.
    const QString typed = QStringLiteral("sksksksksksksksksksk");
    // Only the length of `typed` is used. Odd steps search for "s" and even ones for "sk", so each
    // query differs from the one before and each step rebuilds: 1 for the items plus 20 makes 21.
    for (qsizetype length = 1; length <= typed.size(); ++length)
        m_structure->setSearchQuery(length % 2 ? QStringLiteral("s") : QStringLiteral("sk"));
    EXPECT_EQ(m_structure->rebuildCount(), 1 + int(typed.size()));
    // If old sections kept listening, Sketch, which matches both queries, would end with 21
    // registrations. Slack does not match the final "sk" and may have none, hence "at most one".
    for (const auto &item : counted)
        EXPECT_LE(item->registered(), 1) << item->name().toStdString() << ": only the section that shows it listens";
    // The section shown still follows its items.
    const auto section = std::dynamic_pointer_cast<UpdatesSection>(m_structure->displayItems().front());
    ASSERT_TRUE(section);
    // Sketch is still shown under "sk", so its tick must reach the present section. Skype stays
    // unticked, and any state but off is accepted.
    counted.front()->setWithSelected(true);
    drain();
    EXPECT_NE(section->state(), UpdatesSection::off);
}

} // namespace
} // namespace purgo::test
