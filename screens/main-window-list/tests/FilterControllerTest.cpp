// The filter hand-over: states reaching the delegate, button titles and the pop-up's items.
#include "screens/main-window-list/AppsListFilterController.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtGui/QPainter>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace purgo {
namespace {

// The getters answer from public fields that a test changes between calls, and `received` keeps
// the forwarded states in order. A received state is not copied into `state`, so a test has to set
// `state` itself before it asks for a title or menu that depends on it.
class RecordingFilterDelegate final : public AppsListFilterControllerDelegate
{
public:
    bool applicationsOnScreen = true;
    std::int32_t state = 0;
    bool someSelected = false;
    QList<std::int32_t> received;

    bool isApplicationsOnScreen() const override { return applicationsOnScreen; }
    std::int32_t currentFilterStateForFilterController() const override { return state; }
    void onFilterControllerChangedFilterState(std::int32_t newState) override { received.append(newState); }
    bool isSomeItemsSelectedForRemove() const override { return someSelected; }
};

TEST(FilterControllerTest, StatesReachTheDelegateWithOrWithoutAButton)
{
    // Both controllers below share this delegate, so `received` goes on growing; it is compared
    // before the second controller sends its states.
    const auto delegate = std::make_shared<RecordingFilterDelegate>();
    AppsListFilterController bare(delegate, nullptr);
    for (const std::int32_t state : {2, 5, 0, 1, -3})
        bare.setFilterState(state);
    // 0 and 2 pass through unchanged, while the other inputs arrive as 1: 5 and -3 are both turned
    // into 1. The delegate is told even though there is no button.
    EXPECT_EQ(delegate->received, (QList<std::int32_t>{2, 1, 0, 1, 1}));
    bare.showContextMenu(); // no button: nothing
    EXPECT_FALSE(bare.filterMenu()->isVisible());

    QPushButton button;
    AppsListFilterController titled(delegate, &button);
    struct Row
    {
        std::int32_t state;
        bool applications;
        const char *title;
    };
    // The screen matters for state 0, which has a title for each list. State 7 is titled like 1,
    // and state 2 keeps the word Applications even when the remaining files are shown.
    const Row rows[] = {{0, true, "All Applications"},
                        {0, false, "All Remaining Files"},
                        {1, true, "Selected"},
                        {7, false, "Selected"},
                        {2, false, "Incompatible Applications"}};
    for (const Row &row : rows) {
        delegate->applicationsOnScreen = row.applications;
        // The title must come from the argument, since the delegate still reports the state of the
        // row before: on the third row it answers 0 while "Selected" is expected.
        titled.setFilterState(row.state);
        EXPECT_EQ(button.text(), QString::fromUtf8(row.title)) << row.state;
        delegate->state = row.state;
        // Blanking the text keeps the second check from passing on the title that setFilterState
        // left behind.
        button.setText({});
        titled.updateFilterButtonTitle();
        EXPECT_EQ(button.text(), QString::fromUtf8(row.title)) << row.state;
    }
}

TEST(FilterControllerTest, ThePopUpOffersSelectedOnlyWhenSomethingIsSelected)
{
    const auto delegate = std::make_shared<RecordingFilterDelegate>();
    QWidget window;
    // The window owns the button as its child, and the controller, declared later, is destroyed
    // before both.
    auto *button = new QPushButton(QStringLiteral("Filter"), &window);
    button->setGeometry(40, 30, 100, 24);
    window.resize(300, 200);
    window.show();
    AppsListFilterController filter(delegate, button);

    EXPECT_EQ(filter.contextMenuItems(), (QList<FilterMenuItem>{{0, QStringLiteral("All Applications"), true}}));
    delegate->someSelected = true;
    delegate->state = 1;
    EXPECT_EQ(filter.contextMenuItems(), (QList<FilterMenuItem>{{0, QStringLiteral("All Applications"), false},
                                                                {1, QStringLiteral("Selected"), true}}));
    // The expected point is relative to the button: 2 left of its edge and 5 below its height of
    // 24, hence 29.
    EXPECT_EQ(filter.contextMenuPosition(), button->mapToGlobal(QPoint(-2, 29)));

    filter.showContextMenu();
    // An assertion rather than an expectation, because the indexes 0 and 1 used next need both
    // actions to exist.
    ASSERT_EQ(filter.filterMenu()->actions().size(), 2);
    EXPECT_TRUE(filter.filterMenu()->actions().at(1)->isChecked());
    filter.filterMenu()->actions().at(0)->trigger();
    // A single 0 also shows that opening the menu with an item already checked forwarded nothing
    // by itself.
    EXPECT_EQ(delegate->received, QList<std::int32_t>{0});
    filter.filterMenu()->hide();
}

// The pop-up open under its button, once with only "all" and once with "selected" checked.
TEST(FilterControllerTest, ThePopUpOnScreen)
{
    const auto delegate = std::make_shared<RecordingFilterDelegate>();
    QWidget window;
    window.resize(300, 60);
    window.setStyleSheet(QStringLiteral("background: #F4F6FA;"));
    auto *button = new QPushButton(&window);
    button->setGeometry(12, 16, 180, 28);
    window.show();
    AppsListFilterController filter(delegate, button);

    struct Row
    {
        const char *name;
        bool someSelected;
        std::int32_t state;
        QStringList titles;
        // Index into `titles` of the one action that should carry the check mark.
        int checked;
    };
    const Row rows[] = {
        {"filter_popup_all_only", false, 0, {"All Applications"}, 0},
        {"filter_popup_selected_checked", true, 1, {"All Applications", "Selected"}, 1},
    };
    const QString folder = test::binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    // Both rows use one controller, so actions left from the first opening would show up in the
    // second row's titles.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        delegate->someSelected = row.someSelected;
        delegate->state = row.state;
        filter.updateFilterButtonTitle();
        filter.showContextMenu();
        QMenu *menu = filter.filterMenu();
        ASSERT_TRUE(menu->isVisible());
        QStringList titles;
        for (QAction *action : menu->actions()) {
            titles.append(action->text());
            // The title was just appended, so size minus one is this action's index: on the second
            // action the size is 2 and the index 1.
            EXPECT_EQ(action->isChecked(), titles.size() - 1 == row.checked) << action->text().toStdString();
        }
        EXPECT_EQ(titles, row.titles);
        EXPECT_EQ(menu->pos(), filter.contextMenuPosition()) << "2 points left of the button, 5 below it";

        // The window and the menu where it pops up, in one picture.
        const QPoint menuAt = window.mapFromGlobal(menu->pos());
        // The menu starts at y = 16 + 28 + 5 = 49 and can run past a window 60 high. A menu 50
        // high, for example, gives max(60, 49 + 50 + 8) = 107.
        QImage picture(QSize(window.width(), std::max(window.height(), menuAt.y() + menu->height() + 8)), QImage::Format_ARGB32);
        picture.fill(QColor(0xF4, 0xF6, 0xFA));
        QPainter painter(&picture);
        painter.drawPixmap(0, 0, window.grab());
        painter.drawPixmap(menuAt, menu->grab());
        painter.end();
        EXPECT_TRUE(picture.save(folder + QLatin1Char('/') + QLatin1String(row.name) + QStringLiteral(".png")));
        // Closed here so that the visibility check of the next row proves a new opening.
        menu->hide();
    }
}

} // namespace
} // namespace purgo
