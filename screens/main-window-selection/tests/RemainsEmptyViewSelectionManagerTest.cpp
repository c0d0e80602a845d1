/*
 * Checks a manager that shows a leftovers list's selection as a three-state checkbox on a remains
 * view, and turns clicks on that checkbox into the list's select-all or deselect-all command. The
 * fixture builds the manager over a fake list, and the tests hand it views through setRemainsView.
 * The fake list changes flags and records commands but announces nothing, so a test has to post a
 * notification, call forceUpdate or set a view before a changed flag shows in the checkbox.
 * Delayed updates are reached by running the main queue for a set time.
 */
#include "screens/main-window-selection/RemainsEmptyViewSelectionManager.h"

#include "toolkit/animations/CheckboxWithAccentBackground.h"
#include "toolkit/animations/tests/SceneTestSupport.h"
#include "foundation/utilities/AppNotification.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <algorithm>

namespace purgo {
namespace {

using animations::CheckboxWithAccentBackground;
using animations::RemainsView;
namespace ControlState = animations::ControlState;

/// A leftovers list: each leftover selected or not, shown or hidden by the filter. Selecting or
/// deselecting all touches the shown ones, as the list's own commands do.
class FakeRemainsList final : public RemainsSelectionList
{
public:
    struct Leftover
    {
        bool selected = false;
        bool visible = true;
    };
    QList<Leftover> leftovers;
    QStringList calls;

    // Hidden leftovers count too. An empty list passes here and in isAllDeselected as well,
    // because all_of and none_of are both true over nothing.
    bool areAllRemainsSelectedIncludedInvisible() const override
    {
        return std::all_of(leftovers.cbegin(), leftovers.cend(), [](const Leftover &l) { return l.selected; });
    }
    bool isAllDeselected() const override
    {
        return std::none_of(leftovers.cbegin(), leftovers.cend(), [](const Leftover &l) { return l.selected; });
    }
    // A hidden leftover passes even when it is not selected. With one shown and selected and one
    // hidden and unselected this is true, while areAllRemainsSelectedIncludedInvisible is false.
    bool isAllSelected() const override
    {
        return std::all_of(leftovers.cbegin(), leftovers.cend(), [](const Leftover &l) { return l.selected || !l.visible; });
    }
    bool hasInvisibleNotSelectedRemains() const override
    {
        return std::any_of(leftovers.cbegin(), leftovers.cend(), [](const Leftover &l) { return !l.selected && !l.visible; });
    }
    void selectAllApplications() override { setShown(true, QStringLiteral("select all")); }
    void deselectAllApplications() override { setShown(false, QStringLiteral("deselect all")); }

private:
    // Hidden leftovers keep their flag, so a select-all can leave the list partly selected. The
    // command is recorded even if no flag changes.
    void setShown(bool selected, const QString &call)
    {
        calls.append(call);
        for (Leftover &leftover : leftovers)
            if (leftover.visible)
                leftover.selected = selected;
    }
};

/// A remains picture on a details-pane-like panel, shown offscreen.
struct Pane
{
    Pane()
    {
        window.resize(700, 660);
        window.setStyleSheet(QStringLiteral("background: #F4F7FB"));
        view = new RemainsView(&window);
        view->setupScene(0);
        view->move(40, 30);
        window.show();
    }
    QWidget window;
    // Not owned through this pointer: the view is a child of the window and is destroyed with it.
    RemainsView *view = nullptr;
};

class RemainsEmptyViewSelectionManagerTest : public test::SceneClockTest
{
protected:
    // Replaces the whole list from pairs in the order selected, visible. No notice is posted, so a
    // view that is already set does not hear of it from here.
    void setLeftovers(const QList<std::pair<bool, bool>> &selectedAndVisible)
    {
        list->leftovers.clear();
        for (const auto &[selected, visible] : selectedAndVisible)
            list->leftovers.append({selected, visible});
    }
    static void postSelectionChanged()
    {
        platform::NotificationCenter::defaultCenter().post(AppNotification::ItemSelectionChangedNotificationName());
    }
    static int checkboxOf(RemainsView *view) { return view->checkboxViewController()->checkbox()->savedState(); }

    // Has to stay declared before the manager, whose initializer is given this list; members are
    // initialized in declaration order.
    std::shared_ptr<FakeRemainsList> list = std::make_shared<FakeRemainsList>();
    std::shared_ptr<RemainsEmptyViewSelectionManager> manager = RemainsEmptyViewSelectionManager::make(list);
};

// The last row is the subtle one: the shown leftover is selected and the hidden one is not, which
// has to read as mixed and not as on. The scene knows no mixed state, so a partial selection uses
// the selected picture.
TEST_F(RemainsEmptyViewSelectionManagerTest, TheCheckboxShowsHowMuchIsSelected)
{
    const struct
    {
        const char *name;
        QList<std::pair<bool, bool>> leftovers; // selected, visible
        int state;
        RemainsView::SelectionState scene;
    } rows[] = {
        {"on", {{true, true}, {true, false}}, ControlState::On, RemainsView::SelectionState::selected},
        {"off", {{false, true}, {false, false}}, ControlState::Off, RemainsView::SelectionState::none},
        {"mixed", {{true, true}, {false, true}}, ControlState::Mixed, RemainsView::SelectionState::selected},
        {"mixed-hidden-unselected", {{true, true}, {false, false}}, ControlState::Mixed, RemainsView::SelectionState::selected},
    };
    // The manager is shared by the rows while the pane is new in each, so from the second row on
    // the manager also has to cope with a previous view that has been destroyed.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        setLeftovers(row.leftovers);
        Pane pane;
        manager->setRemainsView(pane.view);
        EXPECT_EQ(manager->remainsView(), pane.view);
        EXPECT_EQ(pane.view->delegate(), manager);
        EXPECT_EQ(manager->checkboxState(), row.state);
        EXPECT_EQ(checkboxOf(pane.view), row.state);
        EXPECT_EQ(pane.view->state(), row.scene);

        // The picture plays in, the row and the hint enter after the scene's delay.
        const double mediaStart = media->now();
        // Time advances in four one-second steps, with the main queue run after each, so that work
        // queued by one step is done before the next one is played.
        for (const double t : {1.0, 2.0, 3.0, 4.0}) {
            playTo(pane.view->layer(), mediaStart + t);
            // The container is looked up again at each step and may still be null, since the row
            // enters later than the scene.
            if (auto *container = pane.view->selectedArrowContainerManager()->container())
                playTo(container->layer(), mediaStart + t);
            runMainQueueFor(1000);
        }
        QTest::qWait(600);
        const QString name = QStringLiteral("%1/remains-selection-%2.png").arg(test::artefactsDir(), QLatin1String(row.name));
        EXPECT_TRUE(pane.window.grab().save(name)) << name.toStdString();
    }
}

// Each click is checked twice: first the command that reached the list, then the checkbox after
// the selection notice. In the third row select-all changes the shown leftover alone, giving one
// selected and one hidden unselected, hence mixed. In the last row the state is mixed before the
// click, yet it deselects, because no shown leftover is left to select.
TEST_F(RemainsEmptyViewSelectionManagerTest, ClicksSelectOrDeselectAll)
{
    const struct
    {
        const char *name;
        QList<std::pair<bool, bool>> leftovers;
        const char *call;
        int after; // after the list's selection notice
    } rows[] = {
        {"off to on", {{false, true}, {false, true}}, "select all", ControlState::On},
        {"mixed to on", {{true, true}, {false, true}}, "select all", ControlState::On},
        {"mixed to on, a hidden one stays unselected", {{false, true}, {false, false}}, "select all", ControlState::Mixed},
        {"on to off", {{true, true}, {true, true}}, "deselect all", ControlState::Off},
        {"every shown one selected: off", {{true, true}, {false, false}}, "deselect all", ControlState::Off},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        setLeftovers(row.leftovers);
        list->calls.clear();
        Pane pane;
        manager->setRemainsView(pane.view);
        QTest::mouseClick(pane.view->checkboxViewController()->checkbox(), Qt::LeftButton);
        // Compared before the notice is posted, so the command must come from the click itself and
        // must be sent exactly once.
        EXPECT_EQ(list->calls, QStringList{QLatin1String(row.call)});
        postSelectionChanged();
        EXPECT_EQ(manager->checkboxState(), row.after);
        EXPECT_EQ(checkboxOf(pane.view), row.after);
    }
    // A value other than on or off changes nothing.
    list->calls.clear();
    Pane pane;
    manager->setRemainsView(pane.view);
    // The callback is called directly because these values have to reach it without passing
    // through a click on the checkbox.
    pane.view->onValueChanged()(ControlState::Mixed);
    pane.view->onValueChanged()(7);
    EXPECT_TRUE(list->calls.isEmpty());
}

TEST_F(RemainsEmptyViewSelectionManagerTest, AClickAfterTheManagerIsGoneChangesNothing)
{
    setLeftovers({{false, true}});
    Pane pane;
    manager->setRemainsView(pane.view);
    const std::weak_ptr<RemainsEmptyViewSelectionManager> weak = manager;
    // Drops the fixture's own reference. The weak pointer expires only if neither the view nor a
    // registered observer keeps the manager alive.
    manager.reset();
    EXPECT_TRUE(weak.expired()) << "the view holds its delegate weakly";
    EXPECT_EQ(pane.view->delegate(), nullptr);
    QTest::mouseClick(pane.view->checkboxViewController()->checkbox(), Qt::LeftButton);
    EXPECT_TRUE(list->calls.isEmpty());
    // Notices reach nobody.
    postSelectionChanged();
    AppNotification::CreateContainerDataChangedNotification();
    // Runs well past the tenth of a second that a list data change waits, so a leftover delayed
    // update would have had time to run.
    runMainQueueFor(200);
    EXPECT_EQ(list->leftovers.first().selected, false);
}

TEST_F(RemainsEmptyViewSelectionManagerTest, ListDataChangesUpdateAfterATenthOfASecond)
{
    setLeftovers({{false, true}, {false, true}});
    Pane pane;
    manager->setRemainsView(pane.view);
    ASSERT_EQ(manager->checkboxState(), ControlState::Off);

    list->leftovers[0].selected = true;
    AppNotification::CreateContainerDataChangedNotification();
    // 99 ms is one short of the delay, so the old state must still stand; the 1 ms run below
    // completes the 100 ms.
    runMainQueueFor(99);
    EXPECT_EQ(manager->checkboxState(), ControlState::Off);
    EXPECT_EQ(checkboxOf(pane.view), ControlState::Off);
    runMainQueueFor(1);
    EXPECT_EQ(manager->checkboxState(), ControlState::Mixed);
    EXPECT_EQ(checkboxOf(pane.view), ControlState::Mixed);

    // A selection notice updates at once; so does forceUpdate.
    list->leftovers[1].selected = true;
    postSelectionChanged();
    EXPECT_EQ(manager->checkboxState(), ControlState::On);
    list->leftovers[1].selected = false;
    manager->forceUpdate();
    EXPECT_EQ(manager->checkboxState(), ControlState::Mixed);
}

TEST_F(RemainsEmptyViewSelectionManagerTest, EarlierViewsFollowUntilTheyAreGone)
{
    setLeftovers({{false, true}, {false, true}});
    Pane first;
    // On the heap so that it can be destroyed in the middle of the test while the other two panes
    // live on.
    auto *second = new Pane;
    Pane third;
    manager->setRemainsView(first.view);
    manager->setRemainsView(second->view);
    manager->setRemainsView(third.view);
    EXPECT_EQ(manager->remainsView(), third.view);

    delete second; // skipped from now on
    list->leftovers[0].selected = true;
    postSelectionChanged();
    EXPECT_EQ(checkboxOf(first.view), ControlState::Mixed);
    EXPECT_EQ(checkboxOf(third.view), ControlState::Mixed);
    EXPECT_EQ(first.view->state(), RemainsView::SelectionState::selected);

    // Setting no view keeps the state and the views as they are; updates wait for a view.
    manager->setRemainsView(nullptr);
    EXPECT_EQ(manager->remainsView(), nullptr);
    EXPECT_EQ(manager->checkboxState(), ControlState::Mixed);
    list->leftovers[1].selected = true;
    postSelectionChanged();
    manager->forceUpdate();
    // Both leftovers are selected by now, so an update would give on. The state stays mixed
    // because neither the notice nor forceUpdate acts without a view.
    EXPECT_EQ(manager->checkboxState(), ControlState::Mixed);
    EXPECT_EQ(checkboxOf(first.view), ControlState::Mixed);

    // The current view going away is like having none.
    manager->setRemainsView(third.view);
    // Setting a view catches up at once, and the earlier view follows with it.
    EXPECT_EQ(checkboxOf(first.view), ControlState::On);
    {
        Pane brief;
        manager->setRemainsView(brief.view);
    }
    EXPECT_EQ(manager->remainsView(), nullptr);
    list->leftovers[0].selected = false;
    postSelectionChanged();
    // One of two leftovers is selected now, which would read as mixed; the old state shows that
    // the notice was passed over.
    EXPECT_EQ(manager->checkboxState(), ControlState::On);
}

// The list is changed after the view was set and no notice is posted, so the answers must come
// from the list at the time of asking. For the empty list both are false: there is nothing to
// select and nothing hidden.
TEST_F(RemainsEmptyViewSelectionManagerTest, WhatTheViewAsks)
{
    Pane pane;
    manager->setRemainsView(pane.view);
    const struct
    {
        const char *name;
        QList<std::pair<bool, bool>> leftovers;
        bool more;
        bool invisible;
    } rows[] = {
        {"nothing selected", {{false, true}}, true, false},
        {"every shown one selected, a hidden one not", {{true, true}, {false, false}}, false, true},
        {"all selected", {{true, true}, {true, false}}, false, false},
        {"empty list", {}, false, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        setLeftovers(row.leftovers);
        EXPECT_EQ(pane.view->hasMoreElementsToSelect(), row.more);
        EXPECT_EQ(pane.view->hasInvisibleNotSelectedElements(), row.invisible);
    }
}

} // namespace
} // namespace purgo
