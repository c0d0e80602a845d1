// The sort menu: its items, their states for every list, mode and delegate answer, the button's
// title, and the menu on screen.
#include "screens/main-window-controls/SortByButton.h"
#include "screens/main-window-controls/tests/ControlsTestSupport.h"
#include "screens/main-window-list/AppsListSortMenu.h"
#include "toolkit/common-controls/TextField.h"
#include "platform/Bundle.h"
#include "platform/UserDefaults.h"
#include "engine/removal-review/RemoveRequests.h"

#include <QtGui/QAction>
#include <QtGui/QPainter>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

namespace purgo {
namespace {

using Role = SortMenuItem::Role;

// Answers the getters from one SortMenuAnswers, the same type that validateMenuItem takes, and
// writes the choices into `calls` as short texts such as "sort 4". A choice does not change
// `answers`, so triggering several actions in a row leaves the menu's conditions as they were.
class RecordingSortDelegate final : public AppsListSortMenuControllerDelegate
{
public:
    SortMenuAnswers answers;
    QStringList calls;

    SORT_TYPE currentSortTypeForSortMenu() const override { return answers.currentSortType; }
    void onSortMenuControllerChangedSortType(SORT_TYPE sort) override { calls.append(QStringLiteral("sort %1").arg(sort)); }
    void onSortMenuControllerChangedFilterState(std::int32_t state) override
    {
        calls.append(QStringLiteral("filter %1").arg(state));
    }
    void onSortMenuControllerChangedSortByUnusedState() override { calls.append(QStringLiteral("unused")); }
    bool appsListSortControllerGetSortByUnusedState() const override { return answers.sortByUnused; }
    void onSortMenuControllerChangedSortBySelectedState() override { calls.append(QStringLiteral("selected")); }
    bool appsListSortControllerGetSortBySelectedState() const override { return answers.sortBySelected; }
    std::int32_t currentFilterState() const override { return answers.filterState; }
    bool canSortByNewest() const override { return answers.canSortByNewest; }
    bool appsLisSortControllerCanFilderByIncompatibleApps() const override { return answers.canFilterByIncompatibleApps; }
};

// Separators become "-", so one comparison covers both the titles and the grouping.
QStringList titles(const QList<SortMenuItem> &items)
{
    QStringList out;
    for (const SortMenuItem &item : items)
        out.append(item.isSeparator() ? QStringLiteral("-") : item.title);
    return out;
}

// Both role and sort type must match. The default of -1 finds items that are not sorts, which
// therefore have to carry -1. The result refers into `items`, so the list must live at least as
// long as the reference is used.
const SortMenuItem &find(const QList<SortMenuItem> &items, Role role, SORT_TYPE sort = -1)
{
    for (const SortMenuItem &item : items)
        if (item.role == role && item.sortType == sort)
            return item;
    // Static, so the returned reference stays valid when nothing matches. The failure is recorded
    // and the test runs on with this default item.
    static const SortMenuItem none;
    ADD_FAILURE() << "no item";
    return none;
}

QList<SortMenuItem> validated(SortMenuListType type, const SortMenuAnswers &answers, bool expert)
{
    QList<SortMenuItem> items = buildSortMenuForType(type);
    // The items are replaced in place: validation takes an item and returns a copy with its state
    // filled in, while order and number stay the same.
    for (SortMenuItem &item : items)
        item = validateMenuItem(item, answers, type, expert);
    return items;
}

TEST(SortMenuTest, ItemsOfBothLists)
{
    // This is the menu before validation, so "Newest" and "Incompatible Applications" are listed
    // although they may be hidden later.
    EXPECT_EQ(titles(buildSortMenuForType(SortMenuListType::applications)),
              (QStringList{"Newest", "-", "Name: A to Z", "Name: Z to A", "Size: Large to Small", "Size: Small to Large",
                           "Date: Newest to Oldest", "Date: Oldest to Newest", "App Verification: Not Verified First",
                           "Permissions: Most First", "-", "Unused", "Selected", "-", "All Applications",
                           "Incompatible Applications", "Selected Applications"}));
    const QStringList remains = titles(buildSortMenuForType(SortMenuListType::remains));
    // Fourteen entries, from "Newest" to the third separator, come before the filter group, so it
    // starts at index 14. The title for incompatible applications is the same in both lists.
    EXPECT_EQ(remains.mid(14), (QStringList{"All Remaining Files", "Incompatible Applications", "Selected Remaining Files"}));
    EXPECT_EQ(sortMenuListTypeFor(AppsList::leftovers), SortMenuListType::remains);
    EXPECT_EQ(sortMenuListTypeFor(AppsList::applications), SortMenuListType::applications);
    EXPECT_EQ(appsListTypeFor(SortMenuListType::remains), AppsList::leftovers);
    EXPECT_EQ(appsListTypeFor(SortMenuListType::applications), AppsList::applications);
}

TEST(SortMenuTest, ValidationMatrix)
{
    // The loops cover 2 x 2 x 2 x 2 x 3 = 48 combinations of list, mode, delegate answers and
    // filter.
    for (const SortMenuListType type : {SortMenuListType::applications, SortMenuListType::remains}) {
        const bool applications = type == SortMenuListType::applications;
        for (const bool expert : {false, true})
            for (const bool newest : {false, true})
                for (const bool incompatible : {false, true})
                    for (const std::int32_t filter : {0, 1, 2}) {
                        SortMenuAnswers answers;
                        // The sort type and the sort by selected stay fixed, so that their check
                        // marks can be shown not to depend on the conditions being varied.
                        answers.currentSortType = 4;
                        answers.sortBySelected = true;
                        answers.canSortByNewest = newest;
                        answers.canFilterByIncompatibleApps = incompatible;
                        answers.filterState = filter;
                        const auto items = validated(type, answers, expert);
                        const QString where = QStringLiteral("type %1 expert %2 newest %3 incompatible %4 filter %5")
                                                  .arg(int(type)).arg(expert).arg(newest).arg(incompatible).arg(filter);
                        // Adds the combination to the failure message; without it a failed line
                        // would not tell which of the passes it came from.
                        SCOPED_TRACE(where.toStdString());

                        EXPECT_EQ(find(items, Role::sort, 7).hidden, !newest);
                        // The separator comes and goes with the item above it, or the menu would
                        // begin with a line when "Newest" is hidden.
                        EXPECT_EQ(find(items, Role::newestSeparator).hidden, !newest);
                        EXPECT_TRUE(find(items, Role::sort, 4).checked);
                        EXPECT_FALSE(find(items, Role::sort, 5).checked);
                        // These two sorts are both hidden and disabled outside the applications
                        // list, whatever the mode and the answers.
                        for (const SORT_TYPE sort : {9, 10}) {
                            EXPECT_EQ(find(items, Role::sort, sort).hidden, !applications);
                            EXPECT_EQ(find(items, Role::sort, sort).enabled, applications);
                        }
                        // Expert mode decides on the applications list; the check marks stay.
                        const SortMenuItem &selected = find(items, Role::selected);
                        EXPECT_TRUE(selected.checked);
                        // Disabled in just one case: the applications list without expert mode.
                        // The remains list does not look at the mode.
                        EXPECT_EQ(selected.enabled, !applications || expert);
                        const SortMenuItem &selectedFilter = find(items, Role::filterSelected);
                        EXPECT_EQ(selectedFilter.checked, filter == 1);
                        EXPECT_EQ(selectedFilter.enabled, !applications || expert);
                        // Expert mode disables this filter but leaves it visible, while the
                        // incompatible filter is hidden when it is not available.
                        EXPECT_FALSE(selectedFilter.hidden);
                        EXPECT_EQ(find(items, Role::filterAll).checked, filter == 0);
                        EXPECT_EQ(find(items, Role::filterIncompatible).hidden, !incompatible);
                        // The check mark does not depend on visibility: with filter 2 and no
                        // support for incompatible applications, the item is hidden and checked at
                        // once.
                        EXPECT_EQ(find(items, Role::filterIncompatible).checked, filter == 2);
                        // sortByUnused was left at its default, so this shows that sorting by
                        // selected does not check its neighbour.
                        EXPECT_FALSE(find(items, Role::unused).checked);
                    }
    }
}

TEST(SortMenuTest, OnlyTheCurrentSortIsChecked)
{
    // The values mix sorts that the menu offers with -1, 6 and 12, which it does not.
    for (const SORT_TYPE current : {-1, 0, 2, 3, 6, 7, 9, 12}) {
        SortMenuAnswers answers;
        answers.currentSortType = current;
        answers.canSortByNewest = true;
        answers.sortByUnused = true;
        QList<SORT_TYPE> checked;
        for (const SortMenuItem &item : validated(SortMenuListType::applications, answers, true))
            if (item.role == Role::sort && item.checked)
                checked.append(item.sortType);
        // A current sort that has no menu item must leave the whole group unchecked: 2 gives a
        // list with 2 alone, 6 gives an empty list.
        const bool offered = QList<SORT_TYPE>{0, 1, 2, 3, 4, 5, 7, 9, 10}.contains(current);
        EXPECT_EQ(checked, offered ? QList<SORT_TYPE>{current} : QList<SORT_TYPE>{}) << current;
        // The check mark for unused shows in the other list and without expert mode as well.
        EXPECT_TRUE(find(validated(SortMenuListType::remains, answers, false), Role::unused).checked);
    }
}

TEST(SortMenuTest, TitlesAndButtonLabels)
{
    struct Row
    {
        SORT_TYPE sort;
        const char *menu;
        const char *shortLabel;
        const char *longLabel;
    };
    // Both directions of a sort share their button labels, and only the menu title tells them
    // apart. 8 and 11 have titles although neither list's menu contains them, while 6, 12 and -1
    // give empty texts throughout.
    const Row rows[] = {{0, "Size: Large to Small", "Size", "Sort by Size"},
                        {1, "Size: Small to Large", "Size", "Sort by Size"},
                        {2, "Name: A to Z", "Name", "Sort by Name"},
                        {3, "Name: Z to A", "Name", "Sort by Name"},
                        {4, "Date: Newest to Oldest", "Date", "Sort by Date"},
                        {5, "Date: Oldest to Newest", "Date", "Sort by Date"},
                        {6, "", "", ""},
                        {7, "Newest", "Newest", "Sort by Newest"},
                        {8, "App Verification: Verified First", "App verification", "Sort by App verification"},
                        {9, "App Verification: Not Verified First", "App verification", "Sort by App verification"},
                        {10, "Permissions: Most First", "Permissions", "Sort by Permissions"},
                        {11, "Permissions: Least First", "Permissions", "Sort by Permissions"},
                        {12, "", "", ""},
                        {-1, "", "", ""}};
    for (const Row &row : rows) {
        EXPECT_EQ(localizedMenuItemNameOfSort(row.sort), QString::fromUtf8(row.menu)) << row.sort;
        // The flag picks the short label; false gives the one that starts with "Sort by".
        EXPECT_EQ(sortButtonTitleForSort(row.sort, true), QString::fromUtf8(row.shortLabel)) << row.sort;
        EXPECT_EQ(sortButtonTitleForSort(row.sort, false), QString::fromUtf8(row.longLabel)) << row.sort;
    }
    EXPECT_EQ(fiterTypeSuffixForFilterState(2), QStringLiteral("Incompatible"));
    EXPECT_EQ(fiterTypeSuffixForFilterState(1), QStringLiteral("Selected"));
    EXPECT_EQ(fiterTypeSuffixForFilterState(0), QString());
    // An unknown state gets no suffix here, whereas the filter button titles state 7 as
    // "Selected".
    EXPECT_EQ(fiterTypeSuffixForFilterState(7), QString());

    // The no-break space stands outside the tag, so it is not highlighted. Without a suffix, the
    // bar and this space are left out too, as the next line shows.
    EXPECT_EQ(sortButtonTaggedTitle(0, 2), QStringLiteral("Size | <redHighlight>Incompatible</redHighlight>\u00A0"));
    EXPECT_EQ(sortButtonTaggedTitle(0, 0), QStringLiteral("Size"));
    EXPECT_EQ(sortButtonTaggedTitle(6, 0), QString());

    const AttributedString title = sortButtonAttributedTitle(0, 2);
    // The tags have turned into attributes and no longer count as characters, so the positions
    // below refer to the plain text.
    EXPECT_EQ(title.string, QStringLiteral("Size | Incompatible\u00A0"));
    // The suffix alone is drawn in the red style; the label and the no-break space are not.
    QColor suffixColour;
    QColor labelColour;
    for (const AttributedString::Run &run : title.runs) {
        const QColor colour = run.attributes.value(QStringLiteral("foregroundColor")).value<QColor>();
        // "Size | " takes 7 characters and "Incompatible" 12, so the suffix covers positions 7 to
        // 19, with the no-break space at 19. The run has to span all of it.
        if (run.start <= 7 && run.start + run.length >= 19)
            suffixColour = colour;
        if (run.start == 0)
            labelColour = colour;
    }
    // The colour stays invalid if no run spans the suffix or if that run has no foreground colour.
    EXPECT_TRUE(suffixColour.isValid());
    // A single run over the whole title would pass the position test above, but would give both
    // variables the same colour and fail here.
    EXPECT_NE(suffixColour, labelColour);
    // Compares the channels instead of an exact value, so the shade of red can change without
    // breaking the test.
    EXPECT_GT(suffixColour.red(), suffixColour.blue());
}

class SortControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::Bundle::setMainBundlePath(test::binaryDir() + QStringLiteral("/Purgo.app"));
        // The suite is switched before the first access to the expert mode key, so the test works
        // on settings of its own.
        platform::UserDefaults::setStandardSuiteName(QStringLiteral("com.example.sort-menu-test"));
        platform::UserDefaults::standard()->remove(QStringLiteral("expertModeKey"));
        AppsRemoveModeManager::setShared(nullptr);
    }
    void TearDown() override
    {
        // Cleared while the test suite is still selected; after the switch back, the same call
        // would reach the default settings.
        platform::UserDefaults::standard()->remove(QStringLiteral("expertModeKey"));
        AppsRemoveModeManager::setShared(nullptr);
        platform::UserDefaults::setStandardSuiteName({});
        platform::Bundle::setMainBundlePath({});
    }
};

TEST_F(SortControllerTest, MenuStatesChoicesAndTitle)
{
    const auto delegate = std::make_shared<RecordingSortDelegate>();
    // These answers have to be in place before the controller is made, because the button's title
    // is checked right after construction.
    delegate->answers.currentSortType = 0;
    delegate->answers.filterState = 2;
    delegate->answers.canFilterByIncompatibleApps = true;

    QWidget window;
    window.resize(320, 60);
    window.setStyleSheet(QStringLiteral("background: #F4F6FA;"));
    auto *button = new SortByButton(&window);
    button->setGeometry(10, 16, 220, 28);
    button->awakeFromNib();
    window.show();

    AppsListSortController controller(delegate, button);
    // Guards the dereference on the next line.
    ASSERT_TRUE(button->attributedTitle());
    EXPECT_EQ(button->attributedTitle()->string, QStringLiteral("Size | Incompatible\u00A0"));
    test::grabToArtefacts(&window, QStringLiteral("sort_button_size_incompatible"));

    // The menu is made for the list given here, and the button must hold the very menu that the
    // controller returns.
    controller.updateForListType(SortMenuListType::remains);
    ASSERT_NE(controller.menu(), nullptr);
    EXPECT_EQ(button->menu(), controller.menu());
    EXPECT_EQ(controller.menu()->title(), QStringLiteral("Sort"));
    // Emitting the signal by hand brings the item states up to date without opening the menu on
    // screen.
    emit controller.menu()->aboutToShow();
    EXPECT_FALSE(controller.newestSortMenuItem()->isVisible());
    EXPECT_FALSE(controller.newestSortMenuItemSeparator()->isVisible());

    // Changing the answer is not enough: the visible state follows once the menu announces again
    // that it is about to show.
    delegate->answers.canSortByNewest = true;
    controller.updateForListType(SortMenuListType::applications);
    emit controller.menu()->aboutToShow();
    EXPECT_TRUE(controller.newestSortMenuItem()->isVisible());
    for (QAction *action : controller.menu()->actions()) {
        const auto item = controller.itemOf(action);
        // Separators are actions too, so they need an item behind them just like the choices.
        ASSERT_TRUE(item);
        if (item->role == Role::selected || item->role == Role::filterSelected)
            EXPECT_FALSE(action->isEnabled()) << "expert mode is off";
        if (item->role == Role::sort)
            EXPECT_EQ(action->isChecked(), item->sortType == 0);
    }

    // The menu is not rebuilt this time; the next announcement alone has to pick up the changed
    // mode.
    platform::UserDefaults::standard()->set(QStringLiteral("expertModeKey"), true);
    emit controller.menu()->aboutToShow();
    for (QAction *action : controller.menu()->actions())
        EXPECT_TRUE(action->isEnabled());

    // Every choice reaches the delegate.
    for (QAction *action : controller.menu()->actions())
        if (!action->isSeparator())
            action->trigger();
    // The calls follow the order of the menu: its 17 entries less 3 separators make 14. "filter 2"
    // precedes "filter 1" because incompatible applications are listed above the selected ones.
    EXPECT_EQ(delegate->calls, (QStringList{"sort 7", "sort 2", "sort 3", "sort 0", "sort 1", "sort 4", "sort 5",
                                            "sort 9", "sort 10", "unused", "selected", "filter 0", "filter 2",
                                            "filter 1"}));

    // The menu open under the button.
    delegate->answers.filterState = 0;
    delegate->answers.currentSortType = 4;
    // The title is not refreshed by changing the answers; it needs this call. With filter 0 it is
    // the short label with no suffix.
    controller.updateSortButtonTitle();
    EXPECT_EQ(button->titleLabel()->stringValue(), QStringLiteral("Date"));
    window.resize(320, 520);
    button->showMenu();
    ASSERT_TRUE(controller.menu()->isVisible());
    // Index 6 is "Date: Newest to Oldest", the item for sort 4. showMenu() must have refreshed the
    // states, as no signal was emitted by hand this time.
    EXPECT_TRUE(controller.itemOf(controller.menu()->actions().at(6))->checked);
    // Takes the larger value in each direction, so a menu taller than the window is not cut off: a
    // height of 500 gives 540 instead of 520.
    QImage picture(window.size().expandedTo(QSize(320, 40 + controller.menu()->height())), QImage::Format_ARGB32);
    picture.fill(QColor(0xF4, 0xF6, 0xFA));
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, window.grab());
    // The bottom of a QRect is its last row, 16 + 28 - 1 = 43, so one more pixel puts the menu at
    // 44, directly under the button.
    painter.drawPixmap(button->geometry().bottomLeft() + QPoint(0, 1), controller.menu()->grab());
    // The painter has to let go of the image before it is saved.
    painter.end();
    const QString folder = test::binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    EXPECT_TRUE(picture.save(folder + QStringLiteral("/sort_button_menu_open.png")));
    controller.menu()->hide();
}

} // namespace
} // namespace purgo
