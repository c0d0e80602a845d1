// The extensions screen: the groups column (counts, badges, spinner, search, context menu,
// bottom bar) and the items pane (select-all, empty view, remembered expansion, keys, the item
// menu, the disk-access panel), grabbed in their states.
#include "toolkit/ui-kit/controls/DisclosureButton.h"
#include "screens/main-window-controls/ListCompanionViews.h"
#include "engine/extensions/model/ExtItem.h"
#include "screens/extensions/screens/AppDepExtensionsVC.h"
#include "screens/extensions/screens/AppListExtensionsVC.h"
#include "screens/extensions/screens/ExtensionItemCells.h"

#include "screens/main-window-search/SearchBarViewController.h"
#include "engine/texts/AppModelLocalizable.h"
#include "engine/texts/ExtensionsLocalizable.h"
#include "toolkit/ui-kit/controls/CheckboxWithAccentBackground.h"
#include "toolkit/ui-kit/style/ColorCatalog.h"
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "toolkit/ui-kit/views/EventHandleViews.h"
#include "toolkit/ui-kit/views/LayoutHelpers.h"
#include "engine/extensions/browsers/BrowserItems.h"
#include "engine/extensions/manager/ExtManager.h"
#include "engine/extensions/scanners/StartupItems.h"
#include "screens/extensions/screens/tests/ScreenTestSupport.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/cocoa/Unsmoothable.h"
#include "toolkit/common-controls/TextField.h"
#include "platform/Clock.h"
#include "tests/common/DarkPictureColors.h"

#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

#include <algorithm>

namespace purgo::extensions::test {
namespace {

using purgo::test::RecordingHost;
using purgo::test::ScreenFixture;

// Fixture for tests that need the whole screen. The list and the items pane stand in one window,
// but a test hands a group to each by its own call: showExtensionGroup() for the list,
// updateWithGroup() for the pane. What the list passes on is read back from m_host, and what the
// user would select or grant is simulated through two plain fields.
class ExtensionsScreenTest : public ScreenFixture
{
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        m_manager = ExtManager::make();
        // Hidden groups are made visible and each group gets the default filter, so a test can
        // count rows and look up cells by group type without depending on what the manager starts
        // with.
        for (const auto &g : m_manager->groups()->allGroupsIncludeHidden()) {
            g->setHidden(false);
            g->setSearchQuery(std::make_shared<ExtensionDefaultFilterCondition>());
        }
    }
    void TearDown() override
    {
        // The fixture lets go of both controllers before the window that holds their views,
        // because a QWidget deletes the children it still has when it is destroyed. The base class
        // is torn down last, when the screen no longer uses what it set up.
        m_pane.reset();
        m_list.reset();
        m_window.reset();
        ScreenFixture::TearDown();
    }
    GenericExtGroupPtr group(ExtGroupType type) const { return m_manager->groups()->findGroupWithType(type, true); }
    // Builds an item with the item() helper and files it in the manager's group of that type. The
    // item is returned so that a test can mark or select it later. The views are not told: a pane
    // that is already open shows the item after the next updateWithGroup().
    GenericExtItemPtr add(ExtGroupType type, const QString &name, qint64 bytes = 2048)
    {
        auto made = item(group(type), name, bytes);
        group(type)->addItem(made);
        return made;
    }
    // Builds the screen from the groups as they are at that moment, so most tests add their items
    // first. The two views share the window's width without overlapping: the list takes 0 to 400
    // and the pane the next 580, which makes 980.
    void makeList()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(980, 640);
        // The callbacks capture the fixture and read its members when they are called, not when
        // they are made. A test can therefore assign m_selectionCount or m_granted after
        // makeList() and the controllers see the new value at their next question.
        m_list = AppListExtensionsVC::make(m_host, [this] { return m_manager->groups(); }, [this] { return m_selectionCount; });
        m_list->columnView()->setParent(m_window.get());
        m_list->columnView()->setGeometry(0, 0, 400, 640);
        m_pane = AppDepExtensionsVC::make(m_host, [this] { return m_granted; });
        m_pane->view()->setParent(m_window.get());
        m_pane->view()->setGeometry(400, 0, 580, 640);
        // The window has to be shown for real: in Qt isVisible() is true only when the ancestors
        // are shown as well. Tests that use isVisible() depend on this, while isHidden() looks at
        // the widget's own flag alone.
        m_window->show();
        processEvents();
    }
    // Imitates typing. QLineEdit::setText() does not emit textEdited, which Qt reserves for
    // changes made by the user, so the signal is emitted by hand after the text is in place. The
    // event loop then runs once so that queued work is done before the test looks at the result.
    void typeSearch(const QString &text)
    {
        QLineEdit *field = m_list->searchBarPresenter()->searchTextField();
        field->setText(text);
        emit field->textEdited(text);
        processEvents();
    }
    // Flattens the outline into strings so that a test can compare rows and their order in one go.
    // A section becomes "#" and its title, an item its display name, a dependency two spaces and
    // its file name: "#User Widgets", "Clock", "  com.example.clock.plist". Children of a
    // collapsed row are not rows of the outline and so do not appear.
    QStringList paneRows() const
    {
        QStringList out;
        for (int row = 0; row < m_pane->outlineView()->numberOfRows(); ++row) {
            const auto node = m_pane->nodeAtRow(row);
            if (node->kind == ExtOutlineNode::Kind::section)
                out.append(QStringLiteral("#") + node->title);
            else if (node->kind == ExtOutlineNode::Kind::item)
                out.append(node->item->displayName());
            else
                out.append(QStringLiteral("  ") + QFileInfo(node->dependency->path()).fileName());
        }
        return out;
    }
    // Finds the cell through the group's present position in the list structure, which is also its
    // table row. A search changes these positions, so look the cell up again after one. The result
    // is null when the view in that row is of another class, hence the ASSERT_NE in the tests that
    // use it at length.
    AppListExtensionsCellView *cellOf(ExtGroupType type)
    {
        const qint64 row = m_list->listStructure()->indexOfExtGroup(group(type));
        return qobject_cast<AppListExtensionsCellView *>(m_list->tableView()->viewAtColumn(0, int(row), true));
    }

    ExtManagerPtr m_manager;
    std::shared_ptr<RecordingHost> m_host = std::make_shared<RecordingHost>();
    std::unique_ptr<QWidget> m_window;
    std::shared_ptr<AppListExtensionsVC> m_list;
    std::shared_ptr<AppDepExtensionsVC> m_pane;
    // Stands for the number of selected items that the list asks about; assigning it is enough to
    // change the state of the bottom bar's action.
    qint64 m_selectionCount = 0;
    // Stands for full disk access. It starts as granted so that the panel stays away from the
    // tests that are not about it.
    bool m_granted = true;
};

TEST_F(ExtensionsScreenTest, TheGroupsListShowsCountsSizesBadgesAndAnswersTheBottomBar)
{
    add(ExtGroupWidgets, QStringLiteral("Clock"));
    add(ExtGroupWidgets, QStringLiteral("Weather"));
    add(ExtGroupScreenSavers, QStringLiteral("Clouds"));
    makeList();
    EXPECT_EQ(m_list->listStructure()->count(), 6) << "every group but the startup programs";

    auto *widgets = cellOf(ExtGroupWidgets);
    ASSERT_NE(widgets, nullptr);
    EXPECT_EQ(widgets->nameLabel()->stringValue(), group(ExtGroupWidgets)->localizedName());
    EXPECT_EQ(widgets->detailLabel()->stringValue(), group(ExtGroupWidgets)->details());
    EXPECT_NE(widgets->totalSizeLabel()->stringValue(), QStringLiteral("-"));
    // Nothing was added to this group, so its total is 0 and the label shows a dash in place of a
    // number. The widgets group above, with two items, has to show something else.
    EXPECT_EQ(cellOf(ExtGroupInternetPlugins)->totalSizeLabel()->stringValue(), QStringLiteral("-")) << "size 0";

    // Bottom bar.
    EXPECT_EQ(m_list->actionTitle(), QStringLiteral("Remove"));
    EXPECT_FALSE(m_list->isActionEnabled());
    // No refresh follows the assignment: isActionEnabled() has to ask for the count each time.
    // With 0 it answers false, with 2 it answers true.
    m_selectionCount = 2;
    EXPECT_TRUE(m_list->isActionEnabled());
    EXPECT_EQ(m_list->buildRightPanelDescriptionLabel().value_or(QString()), ExtensionsLocalizable::selectExtensionsGroupFromList());

    // Selected count.
    group(ExtGroupWidgets)->selectAll();
    widgets->updateContent();
    EXPECT_FALSE(widgets->selectedCounterLabel()->isHidden());
    EXPECT_EQ(widgets->sizeStackViewYCenter(), 1.0);
}

TEST_F(ExtensionsScreenTest, EveryTextLineOfAGroupRowIsAsTallAsItsText)
{
    // The second line's descenders ("p", "g", the brackets of "item(s)") fall inside its field.
    add(ExtGroupWidgets, QStringLiteral("Clock"));
    makeList();
    // One group with an item and two without are measured, so both kinds of second line are
    // covered. sizeHint() is the height the field asks for with its font; a lower field would cut
    // the text.
    for (const ExtGroupType type : {ExtGroupWidgets, ExtGroupScreenSavers, ExtGroupInternetPlugins}) {
        auto *cell = cellOf(type);
        ASSERT_NE(cell, nullptr);
        for (TQTextField *line : {cell->nameLabel(), cell->detailLabel()})
            EXPECT_GE(line->height(), line->sizeHint().height()) << qPrintable(line->stringValue());
    }
}

TEST_F(ExtensionsScreenTest, NewestBadgesForSevenAndOneHundredFifty)
{
    // One case: the number of new items, the text and the image expected for it, and the left
    // offset of the text inside the badge. 7 is shown as it is on the one-digit image, while 150
    // is shortened to "99+" on the three-digit one.
    struct Row
    {
        int count;
        const char *text;
        const char *image;
        int x;
    };
    for (const Row &row : {Row{7, "7", "ext_badge_1digit", 1}, Row{150, "99+", "ext_badge_3digits", 2}}) {
        SCOPED_TRACE(row.count);
        // This group does not come from the manager, so SetUp() has not touched it. It needs its
        // own filter and has to be made visible here before its items are counted.
        const auto widgets = GenericExtGroup::create(ExtGroupWidgets, std::nullopt);
        widgets->setSearchQuery(std::make_shared<ExtensionDefaultFilterCondition>());
        widgets->setHidden(false);
        for (int i = 0; i < row.count; ++i) {
            auto made = item(widgets, QStringLiteral("w%1").arg(i));
            made->setIsNewest(true);
            widgets->addItem(made);
        }
        AppListExtensionsCellView cell;
        cell.resize(380, 64);
        cell.updateWithGroup(widgets);
        EXPECT_FALSE(cell.newestContainer()->isHidden());
        EXPECT_EQ(cell.newestItemsCounterLabel()->stringValue(), QString::fromUtf8(row.text));
        EXPECT_EQ(cell.badgeImageName(), QString::fromUtf8(row.image));
        EXPECT_EQ(cell.newestItemsCounterLabel()->x(), row.x);
        grab(&cell, QStringLiteral("extensions-group-badge-%1").arg(row.count));
        // The count is drawn in the middle of the badge: its light pixels on the badge's ground,
        // looked for between the rounded ends.
        const QImage badge = cell.newestContainer()->grab().toImage();
        // The two bounds start crossed, left at the width and right at -1. If no light pixel is
        // found they stay crossed, and the ASSERT_LE below stops the test before a middle is
        // worked out from them.
        int left = badge.width(), right = -1;
        // Two columns at each side and five rows at top and bottom are left out, since light
        // pixels at the rounded edge would otherwise be taken for text. Of the rest, a pixel
        // counts as text when its lightness is above 200 on Qt's scale of 0 to 255.
        for (int x = 2; x < badge.width() - 2; ++x)
            for (int y = 5; y < badge.height() - 5; ++y)
                if (badge.pixelColor(x, y).lightness() > 200) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_LE(left, right) << "no text drawn";
        // The text may sit off the badge's middle by its own offset, with 2.5 pixels of tolerance
        // for the shapes of the digits. For a badge 20 pixels wide and an offset of 1 the expected
        // middle is 11, so light pixels from 9 to 13 give exactly that.
        EXPECT_NEAR((left + right) / 2.0, badge.width() / 2.0 + row.x, 2.5) << left << ".." << right << " of " << badge.width();
        // A click on the badge itself, as the user gives it.
        QTest::mouseClick(cell.newestContainer(), Qt::LeftButton, {}, cell.newestContainer()->rect().center());
        EXPECT_TRUE(cell.newestContainer()->isHidden()) << "a click on the badge hides it";
        // The click has to reach the model as well as the view: if only the container were hidden,
        // the badge would be back at the next updateWithGroup().
        EXPECT_EQ(widgets->countOfNewestItems(), 0) << "the badge marks the items as seen";
    }
}

TEST_F(ExtensionsScreenTest, ASearchThatLeavesNoGroupHandsNoneAndClearingSelectsAgain)
{
    add(ExtGroupWidgets, QStringLiteral("Clock"));
    makeList();
    // Selecting a group hands it to the host, and m_host->groups keeps the hand-overs in order, so
    // back() is the latest one. This first entry is the one that has to come back after the search
    // is cleared.
    m_list->showExtensionGroup(group(ExtGroupWidgets));
    ASSERT_EQ(m_host->groups.back(), group(ExtGroupWidgets));
    typeSearch(QStringLiteral("no such thing at all"));
    EXPECT_EQ(m_list->listStructure()->count(), 0);
    // An empty result is reported as a null group and not by silence. Without that hand-over the
    // right column would go on showing the items of a group that is no longer in the list.
    EXPECT_EQ(m_host->groups.back(), nullptr) << "no group for the right column";
    EXPECT_TRUE(m_list->hasntResultsForNonEmptySearchQuery());

    // The test does not select anything here. The list itself has to remember which group was
    // selected before the search, select its row again and hand it to the host a second time.
    typeSearch(QString());
    EXPECT_GT(m_list->listStructure()->count(), 0);
    EXPECT_EQ(m_host->groups.back(), group(ExtGroupWidgets)) << "the group is selected again";
    EXPECT_EQ(m_list->tableView()->selectedRow(), int(m_list->listStructure()->indexOfExtGroup(group(ExtGroupWidgets))));
}

TEST_F(ExtensionsScreenTest, GroupMenuHidesWhatCannotApply)
{
    add(ExtGroupWidgets, QStringLiteral("Clock"));
    makeList();
    // Prepares the menu for one group's row and returns the titles the user would see.
    // menuNeedsUpdate() must come first, because the same menu serves all rows. Entries that do
    // not apply stay in the menu as hidden actions, so the visible ones are picked out.
    const auto entries = [this](ExtGroupType type) {
        m_list->menuNeedsUpdate(int(m_list->listStructure()->indexOfExtGroup(group(type))));
        QStringList visible;
        for (QAction *action : m_list->contextMenu()->actions())
            if (action->isVisible())
                visible.append(action->text());
        return visible;
    };
    EXPECT_EQ(entries(ExtGroupWidgets), (QStringList{QStringLiteral("Select All Items"), QStringLiteral("Add All Items to Skip List")}));
    EXPECT_TRUE(entries(ExtGroupScreenSavers).isEmpty()) << "an empty group has neither entry";
    group(ExtGroupWidgets)->selectAll();
    // value(0) gives an empty string when the list is empty, so a missing entry makes the
    // comparison fail where an index would go out of range.
    EXPECT_EQ(entries(ExtGroupWidgets).value(0), QStringLiteral("Deselect All Items"));
}

TEST_F(ExtensionsScreenTest, SelectAllFollowsTheGroupAndDimsWithoutSelectableItems)
{
    const auto a = add(ExtGroupWidgets, QStringLiteral("Clock"));
    add(ExtGroupWidgets, QStringLiteral("Weather"));
    makeList();
    m_pane->updateWithGroup(group(ExtGroupWidgets));
    // Reads the dimming from the graphics effect on the check box. A check box without an effect
    // is drawn at full strength, so that case counts as 1.0.
    const auto opacity = [this] {
        const auto *fade = qobject_cast<QGraphicsOpacityEffect *>(m_pane->selectAllCheckbox()->graphicsEffect());
        return fade ? fade->opacity() : 1.0;
    };
    EXPECT_EQ(m_pane->selectAllCheckbox()->savedState(), ControlStateValue::off);
    // The item is selected directly, not through the pane, so checkAllItemsSelected() has to be
    // called to bring the check box up to date. One of two items selected gives the mixed state.
    a->applySelectionState(true);
    m_pane->checkAllItemsSelected();
    EXPECT_EQ(m_pane->selectAllCheckbox()->savedState(), ControlStateValue::mixed);
    // From the mixed state a press completes the selection, going from 1 to 2 items. The next
    // press, made when all are selected, clears it to 0. The button's title names what the coming
    // press will do.
    m_pane->selectAllButtonPressed();
    EXPECT_EQ(m_pane->selectAllCheckbox()->savedState(), ControlStateValue::on);
    EXPECT_EQ(group(ExtGroupWidgets)->countOfSelectedItems(), 2);
    EXPECT_EQ(m_pane->selectAllButton()->property("titleText").toString(), QStringLiteral("Deselect All"));
    EXPECT_EQ(opacity(), 1.0);
    grab(m_pane->view(), QStringLiteral("extensions-items-all-selected"));
    m_pane->selectAllButtonPressed();
    EXPECT_EQ(group(ExtGroupWidgets)->countOfSelectedItems(), 0);

    const auto browsers = group(ExtGroupBrowserPlugins);
    m_pane->updateWithGroup(group(ExtGroupScreenSavers));
    EXPECT_FALSE(m_pane->selectAllButton()->isEnabled());
    EXPECT_EQ(opacity(), 0.5) << "dimmed without selectable items";
    static_cast<void>(browsers);
}

TEST_F(ExtensionsScreenTest, AnEmptyGroupShowsTheEmptyViewWithItsIconAndHidesTheSortControls)
{
    makeList();
    m_pane->updateWithGroup(group(ExtGroupScreenSavers));
    EXPECT_TRUE(m_pane->noExtensionsView()->isVisible());
    EXPECT_TRUE(m_pane->sortControlContainer()->isHidden());
    EXPECT_EQ(m_pane->noExtensionText(), AppModelLocalizable::noItemsForType(ExtGroupScreenSavers, false));

    add(ExtGroupScreenSavers, QStringLiteral("Clouds"));
    // The same group is handed over a second time. The pane must read its items afresh even though
    // the group object has not changed, or the empty view would stay on top of the new item.
    m_pane->updateWithGroup(group(ExtGroupScreenSavers));
    EXPECT_FALSE(m_pane->noExtensionsView()->isVisible()) << "items appearing remove it";
    EXPECT_FALSE(m_pane->sortControlContainer()->isHidden());
}

TEST_F(ExtensionsScreenTest, ExpansionIsRememberedPerTitleAndGroupTypeAcrossSwitchesAndSorts)
{
    add(ExtGroupWidgets, QStringLiteral("Clock"));
    // The system mark is set after the item was added, which is early enough because the pane
    // sorts items into sections when it gets the group. The mark is what puts Globe under its own
    // title.
    add(ExtGroupWidgets, QStringLiteral("Globe"))->setIsSystem(true);
    add(ExtGroupScreenSavers, QStringLiteral("Clouds"));
    makeList();
    m_pane->updateWithGroup(group(ExtGroupWidgets));
    EXPECT_EQ(paneRows(), (QStringList{QStringLiteral("#User Widgets"), QStringLiteral("Clock"), QStringLiteral("#System Widgets"),
                                       QStringLiteral("Globe")}));
    // The section's own header collapses it: its triangle, in the list's header cell.
    auto *header = qobject_cast<GroupLabelWithIconCell *>(m_pane->outlineView()->viewAtColumn(0, 0, true));
    ASSERT_TRUE(header) << "a section title is drawn by the extension lists' header cell";
    EXPECT_EQ(header->titleLabel()->stringValue(), QStringLiteral("User Widgets"));
    EXPECT_TRUE(header->expandButton()->isExpanded());
    // The triangle is pressed through its accessibility action, so the collapse goes through the
    // control and not through a call on the outline. Clock, the only item of that section,
    // disappears from the rows while the title stays.
    ASSERT_TRUE(header->expandButton()->accessibilityPerformPress());
    EXPECT_EQ(paneRows(), (QStringList{QStringLiteral("#User Widgets"), QStringLiteral("#System Widgets"), QStringLiteral("Globe")}));

    // Going to another group and back, and then sorting, each set up the rows again. The collapsed
    // section has to survive both, so its state cannot live in the rows themselves.
    m_pane->updateWithGroup(group(ExtGroupScreenSavers));
    m_pane->updateWithGroup(group(ExtGroupWidgets));
    m_pane->applySorting();
    EXPECT_EQ(paneRows(), (QStringList{QStringLiteral("#User Widgets"), QStringLiteral("#System Widgets"), QStringLiteral("Globe")}));
    // The state is stored under the title together with the group type. "User Widgets" was
    // collapsed for the widgets only, so asking for the same title under the screen savers gives
    // the default, which is expanded.
    EXPECT_TRUE(m_pane->expandStateStorage().expandStateFor(QStringLiteral("User Widgets"), ExtGroupScreenSavers))
        << "the same title in another group type starts expanded";
}

TEST_F(ExtensionsScreenTest, KeysAndFileCommandsOfTheSelectedRow)
{
    const auto clock = add(ExtGroupWidgets, QStringLiteral("Clock"));
    makeList();
    m_pane->updateWithGroup(group(ExtGroupWidgets));
    // Keys and file commands act on the selected row, so the item's row is looked up and selected
    // before an event is sent. The check on the row number keeps a failed lookup from reaching
    // selectRow().
    const int row = m_pane->rowOfItem(clock);
    ASSERT_GE(row, 0);
    m_pane->outlineView()->selectRow(row);

    // The events are handed straight to the pane's key handler, so this part needs no keyboard
    // focus. A result of true means that the key was used up. Space leaves one request in looked,
    // holding the path of the selected item.
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_TRUE(m_pane->eventHandleViewTranslateEvent(space));
    ASSERT_EQ(looked.size(), 1);
    EXPECT_EQ(looked[0], QStringList{*clock->executablePath()});
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_TRUE(m_pane->eventHandleViewTranslateEvent(enter));
    // The item started unselected, so a single press of Return leaves it selected.
    EXPECT_TRUE(clock->isSelected()) << "Return flips the selection mark";

    EXPECT_FALSE(m_pane->canPerformAppMenuAction(AppMenuGeneralFileMenuDelegate::revealInFinder, nullptr))
        << "only while the outline has the focus in the key window";
    m_window->activateWindow();
    m_pane->outlineView()->setFocus();
    processEvents();
    // The window system decides whether a window becomes active, and it may refuse. The positive
    // checks run only once the outline has the focus and the window is the active one; the refusal
    // above is checked in any case.
    if (m_pane->outlineView()->hasFocus() && QApplication::activeWindow() == m_window.get()) {
        EXPECT_TRUE(m_pane->canPerformAppMenuAction(AppMenuGeneralFileMenuDelegate::getInfo, nullptr));
        m_pane->performAppMenuAction(AppMenuGeneralFileMenuDelegate::getInfo);
        EXPECT_EQ(infos, QStringList{*clock->executablePath()});
    }
}

TEST_F(ExtensionsScreenTest, TheItemMenuHidesRowsPerItemAndShowsNamesAsWritten)
{
    const auto odd = item(group(ExtGroupWidgets), QStringLiteral("odd"));
    // The name holds an ampersand and something that looks like markup, the two things that menus
    // and labels may treat specially. Each place that shows or passes on the name is then compared
    // with this exact text.
    odd->setName(QStringLiteral("Tom & <a>Jerry</a>"));
    group(ExtGroupWidgets)->addItem(odd);
    makeList();
    m_pane->updateWithGroup(group(ExtGroupWidgets));
    const int row = m_pane->rowOfItem(odd);
    m_pane->menuNeedsUpdate(row);
    auto &menu = m_pane->contextualMenuController();
    ASSERT_NE(menu.entry(QStringLiteral("select")), nullptr);
    // In the pane's menu these two entries do not exist at all, so the lookup gives null. That
    // differs from an entry that exists but is hidden, which is what the controller does further
    // down for an item without a path.
    EXPECT_EQ(menu.entry(QStringLiteral("enable")), nullptr) << "no switching from the items view";
    EXPECT_EQ(menu.entry(QStringLiteral("remove")), nullptr);
    EXPECT_TRUE(menu.entry(QStringLiteral("reveal"))->isVisible());
    // A single ampersand in a QAction's text marks the shortcut letter and is not drawn, so the
    // title has to double it: "Tom & " becomes "Tom && ". The doubling is for display only, and
    // the search started below gets the name with one ampersand.
    EXPECT_EQ(menu.entry(QStringLiteral("lookUp"))->text(), QStringLiteral("Look Up \"Tom && <a>Jerry</a>\""));
    menu.entry(QStringLiteral("lookUp"))->trigger();
    EXPECT_EQ(searched, QStringList{QStringLiteral("Tom & <a>Jerry</a>")});
    menu.entry(QStringLiteral("select"))->trigger();
    EXPECT_TRUE(odd->isSelected());
    menu.entry(QStringLiteral("reveal"))->trigger();
    EXPECT_EQ(revealed, QStringList{*odd->executablePath()});

    auto *cell = qobject_cast<AppDepExtensionsCellView *>(m_pane->outlineView()->viewAtColumn(0, row, true));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->nameLabel()->stringValue(), QStringLiteral("Tom & <a>Jerry</a>")) << "shown as written";

    // An item without a path hides the Finder entries; a validator refusing type 0 disables it.
    class Refuser final : public AppDepExtensionsContextualMenuControllerValidationDelegate
    {
    public:
        bool isMenuItemValid(AppDepExtensionsContextualMenuController &, int type, const ExtMenuTarget &) override { return type != 0; }
        void willPerformActionFor(AppDepExtensionsContextualMenuController &, int) override {}
    } refuser;
    // Only the constructor runs, with no content path given, so the item has no file of its own.
    // It is marked as one that can be disabled because the switching entry is the one whose
    // refusal is tested.
    auto pathless = std::make_shared<GenericExtItem>(group(ExtGroupWidgets));
    pathless->setName(QStringLiteral("Ghost"));
    pathless->setCanBeDisabled(true);
    QMenu plain;
    AppDepExtensionsContextualMenuController controller;
    controller.setValidationDelegate(&refuser);
    controller.updateMenu(&plain, pathless, [] {}, [] {}, [] {}, nullptr);
    EXPECT_FALSE(controller.entry(QStringLiteral("reveal"))->isVisible());
    EXPECT_FALSE(controller.entry(QStringLiteral("select"))->isVisible()) << "cannot be selected without a path";
    // Visibility is checked straight after updateMenu(), the enabled state after update(). A
    // refusal greys the entry out but leaves it in the menu with its title unchanged.
    controller.update();
    EXPECT_FALSE(controller.entry(QStringLiteral("enable"))->isEnabled());
    EXPECT_EQ(controller.entry(QStringLiteral("enable"))->text(), QStringLiteral("Enable")) << "the title keeps the state";
}

TEST_F(ExtensionsScreenTest, TheDiskAccessPanelShowsForTheBrowserGroupWithoutAccess)
{
    makeList();
    // The panel needs two conditions together: access is missing and the group depends on it. The
    // steps change one at a time. Browser plug-ins without access show it, widgets without access
    // do not, and browser plug-ins with access do not.
    m_granted = false;
    m_pane->updateWithGroup(group(ExtGroupBrowserPlugins));
    EXPECT_FALSE(m_pane->fullDiskAccessPanel()->isHidden());
    m_pane->updateWithGroup(group(ExtGroupWidgets));
    EXPECT_TRUE(m_pane->fullDiskAccessPanel()->isHidden()) << "only for a group that needs it";
    m_granted = true;
    m_pane->updateWithGroup(group(ExtGroupBrowserPlugins));
    EXPECT_TRUE(m_pane->fullDiskAccessPanel()->isHidden());

    // The sheet closed with access granted: Safari's extensions are looked for, and the first one
    // found is selected.
    const QString safari = m_home + QStringLiteral("/Library/Safari/Extensions");
    // The scan needs both parts: the archive itself and a property list that names it under
    // "Archive File Name". The name expected at the end, "Clip", is the archive's file name
    // without its extension.
    purgo::test::writeFile(safari + QStringLiteral("/Clip.safariextz"), "xar");
    ASSERT_TRUE(platform::PropertyList::writeFile(
                    safari + QStringLiteral("/Extensions.plist"),
                    QVariantMap{{QStringLiteral("Installed Extensions"),
                                 QVariantList{QVariantMap{{QStringLiteral("Archive File Name"), QStringLiteral("Clip.safariextz")},
                                                          {QStringLiteral("Bundle Identifier"), QStringLiteral("com.clip")}}}}},
                    platform::PropertyList::Format::Binary)
                    .ok());
    m_pane->grantAccessWindowClosed();
    // The search for extensions does not finish within the call, so the test lets the event loop
    // run until a row is selected, for ten seconds at most.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_pane->outlineView()->selectedRow() >= 0; }, 10000)) << "nothing selected";
    const auto selected = m_pane->nodeAtRow(m_pane->outlineView()->selectedRow());
    ASSERT_TRUE(selected && selected->kind == ExtOutlineNode::Kind::item);
    EXPECT_EQ(selected->item->name(), QStringLiteral("Clip"));
}

TEST_F(ExtensionsScreenTest, AReSortKeepsTheSelectionAndScrollsToItOnlyWhenItWasVisible)
{
    for (int i = 0; i < 30; ++i)
        add(ExtGroupWidgets, QStringLiteral("w%1").arg(i, 2, 10, QLatin1Char('0')));
    makeList();
    const auto widgets = group(ExtGroupWidgets);
    widgets->setSortType(ExtSortNameAscending);
    m_pane->updateWithGroup(widgets);
    // The item is remembered, not its row, because the row changes with each sort. Row 0 holds an
    // item here because sorting by name puts no section title at the top.
    const auto first = m_pane->nodeAtRow(0)->item;
    // A row counts as visible as soon as any part of it lies in the visible area.
    const auto rowVisible = [this](int row) { return m_pane->outlineView()->visibleRect().intersects(m_pane->outlineView()->rectOfRow(row)); };

    // Visible before: followed to its new place at the bottom.
    m_pane->outlineView()->selectRow(0);
    ASSERT_TRUE(rowVisible(0));
    // Setting the sort type on the group does not move rows by itself; applySorting() makes the
    // pane follow. With 30 items w00 goes from the top to the bottom, so a row above 20 shows that
    // it really moved.
    widgets->setSortType(ExtSortNameDescending);
    m_pane->applySorting();
    const int moved = m_pane->rowOfItem(first);
    EXPECT_EQ(m_pane->outlineView()->selectedRow(), moved);
    EXPECT_GT(moved, 20);
    EXPECT_TRUE(rowVisible(moved)) << "scrolled to the selection";

    // Not visible before: still selected, the scroll position stays.
    scrollToTopRow(*m_pane->outlineView(), 0);
    processEvents();
    ASSERT_FALSE(rowVisible(moved));
    const QRectF before = m_pane->outlineView()->visibleRect();
    widgets->setSortType(ExtSortNameAscending);
    m_pane->applySorting();
    EXPECT_EQ(m_pane->outlineView()->selectedRow(), m_pane->rowOfItem(first));
    EXPECT_EQ(m_pane->outlineView()->visibleRect(), before) << "no scrolling";
}

TEST_F(ExtensionsScreenTest, TheTopSeparatorShowsForTheNameSortsOnly)
{
    add(ExtGroupWidgets, QStringLiteral("Clock"));
    add(ExtGroupWidgets, QStringLiteral("Globe"));
    makeList();
    const auto widgets = group(ExtGroupWidgets);
    // The name sorts, in both directions, are the two cases that show the separator; the other six
    // hide it. The group is handed over again before each sort so that each case goes through both
    // ways of filling the list.
    for (const ExtGroupSortType sort : {ExtSortSizeDescending, ExtSortSizeAscending, ExtSortState, ExtSortNameAscending,
                                         ExtSortNameDescending, ExtSortSelectedFirst, ExtSortKind, ExtSortNewest}) {
        SCOPED_TRACE(sort);
        widgets->setSortType(sort);
        m_pane->updateWithGroup(widgets);
        m_pane->applySorting();
        const bool byName = sort == ExtSortNameAscending || sort == ExtSortNameDescending;
        ASSERT_TRUE(m_pane->topGradientSeparatorView());
        EXPECT_EQ(m_pane->topGradientSeparatorView()->isVisible(), byName);
        // Along the list's top edge, right under the sort controls.
        EXPECT_EQ(m_pane->topGradientSeparatorView()->geometry().top(), m_pane->sortControlContainer()->geometry().bottom() + 1);
        EXPECT_EQ(m_pane->topGradientSeparatorView()->height(), 1);
    }
    // An empty list shows no separator.
    m_pane->updateWithGroup(group(ExtGroupScreenSavers));
    EXPECT_FALSE(m_pane->topGradientSeparatorView()->isVisible());
}

TEST_F(ExtensionsScreenTest, EveryStateInLightAndDark)
{
    // The body runs once for each appearance, and the suffix keeps the pictures apart. Both runs
    // share the fixture and its manager, so whatever a run changes in the groups, the sort type or
    // m_granted has to be put back for the next one.
    inBothAppearances([this](const QString &suffix) {
        // Loading: the groups and items whose sizes are still counted show spinners.
        for (const auto &g : m_manager->groups()->allGroupsIncludeHidden())
            g->clearContent();
        const auto widgets = group(ExtGroupWidgets);
        for (const QString &name : {QStringLiteral("Clock"), QStringLiteral("Weather")}) {
            // These items are built by hand and not with add(), so no size is delivered for them.
            // Their measurement stays open and the group's total with it, which holds the loading
            // state still for the picture.
            auto pending = std::make_shared<GenericExtItem>(widgets);
            pending->initWithContentPath(true, existingFile(name)); // measured only when the test says so
            widgets->addItem(pending);
        }
        makeList();
        m_list->showExtensionGroup(widgets);
        m_pane->updateWithGroup(widgets);
        ASSERT_FALSE(widgets->totalSizeCalculated());
        EXPECT_TRUE(cellOf(ExtGroupWidgets)->progressIndicator()->animate()) << "a spinner while the size is counted";
        EXPECT_TRUE(cellOf(ExtGroupWidgets)->totalSizeLabel()->isHidden());
        save(withPopup(m_window.get(), nullptr), QStringLiteral("extensions-loading") + suffix);

        // Filled: sections, a new item, an expanded item with its file, the selected row.
        for (const auto &g : m_manager->groups()->allGroupsIncludeHidden())
            g->clearContent();
        const auto clock = add(ExtGroupWidgets, QStringLiteral("Clock"), 150'000);
        ASSERT_TRUE(clock->addDepItem(depFile(QStringLiteral("com.example.clock.plist"))));
        // The dependency's size is delivered by the test as well; left open, it would still be
        // waiting to be counted when the filled list is grabbed.
        deliverSize(m_dir.filePath(QStringLiteral("deps/com.example.clock.plist")), 4096);
        const auto fresh = item(widgets, QStringLiteral("Fresh"), 3'000'000);
        fresh->setIsNewest(true);
        widgets->addItem(fresh);
        add(ExtGroupWidgets, QStringLiteral("Globe"), 90'000)->setIsSystem(true);
        add(ExtGroupScreenSavers, QStringLiteral("Clouds"), 2'000'000);
        makeList();
        m_window->resize(1180, 640); // room for the menus beside the pane
        m_list->showExtensionGroup(widgets);
        m_pane->updateWithGroup(widgets);
        // The outline knows its items as untyped pointers, so the node is cast before it is
        // expanded. It is found through the item's row, which is asked for again on the next line
        // because rows are not fixed while the outline changes.
        m_pane->outlineView()->expandItem(std::static_pointer_cast<void>(m_pane->nodeAtRow(m_pane->rowOfItem(clock))));
        m_pane->outlineView()->selectRow(m_pane->rowOfItem(clock));
        save(withPopup(m_window.get(), nullptr), QStringLiteral("extensions-filled") + suffix);
        // Sorted by name: no section title at the top, the separator sets the list off.
        widgets->setSortType(ExtSortNameAscending);
        m_pane->applySorting();
        save(withPopup(m_window.get(), nullptr), QStringLiteral("extensions-by-name") + suffix);
        // Back to the order by size. The sort type belongs to the group, which outlives this run,
        // so a name sort left behind would also change the next run's picture of the filled list.
        widgets->setSortType(ExtSortSizeDescending);
        m_pane->applySorting();

        // The item's and the group's context menus.
        const int row = m_pane->rowOfItem(fresh);
        m_pane->menuNeedsUpdate(row);
        // popup() returns at once where exec() would block until the menu is closed, so the test
        // can go on and grab it. The menu is filled for the row beforehand, and the wait makes
        // sure that it is on the screen before the picture is taken.
        m_pane->contextMenu()->popup(m_pane->outlineView()->mapToGlobal(m_pane->outlineView()->rectOfRow(row).center().toPoint()));
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_pane->contextMenu()->isVisible(); }, 2000));
        save(withPopup(m_window.get(), m_pane->contextMenu()), QStringLiteral("extensions-item-context-menu") + suffix);
        m_pane->contextMenu()->close();
        const int groupRow = int(m_list->listStructure()->indexOfExtGroup(widgets));
        m_list->menuNeedsUpdate(groupRow);
        m_list->contextMenu()->popup(
            m_list->tableView()->mapToGlobal(m_list->tableView()->rectOfRow(groupRow).center().toPoint()));
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_list->contextMenu()->isVisible(); }, 2000));
        save(withPopup(m_window.get(), m_list->contextMenu()), QStringLiteral("extensions-group-context-menu") + suffix);
        m_list->contextMenu()->close();

        // A search that leaves no group.
        typeSearch(QStringLiteral("no such thing at all"));
        ASSERT_TRUE(m_list->hasntResultsForNonEmptySearchQuery());
        save(withPopup(m_window.get(), nullptr), QStringLiteral("extensions-search-no-result") + suffix);
        // The query has to be cleared before the next step, which selects a group that the search
        // had removed from the list.
        typeSearch(QString());

        // An empty group, and the browser group without full disk access.
        m_list->showExtensionGroup(group(ExtGroupInternetPlugins));
        m_pane->updateWithGroup(group(ExtGroupInternetPlugins));
        ASSERT_TRUE(m_pane->noExtensionsView()->isVisible());
        save(withPopup(m_window.get(), nullptr), QStringLiteral("extensions-empty") + suffix);
        // Access is withdrawn before the browser group is handed to the pane, since the panel's
        // state is checked against that call. It is granted again after the picture, for the next
        // run.
        m_granted = false;
        m_list->showExtensionGroup(group(ExtGroupBrowserPlugins));
        m_pane->updateWithGroup(group(ExtGroupBrowserPlugins));
        ASSERT_FALSE(m_pane->fullDiskAccessPanel()->isHidden());
        save(withPopup(m_window.get(), nullptr), QStringLiteral("extensions-disk-access-panel") + suffix);
        m_granted = true;
        // The second run starts without views from the first one, so it builds them under its own
        // appearance. The order is that of TearDown(), controllers before the window.
        m_pane.reset();
        m_list.reset();
        m_window.reset();
    });
}

} // namespace
} // namespace purgo::extensions::test

namespace purgo::extensions::test {
namespace {

// Tests one cell at a time, with groups and items made on the spot and no manager or window. The
// cells are not put on the screen, so these tests ask isHidden() and not isVisible(), which would
// be false throughout.
class ExtensionItemCellTest : public purgo::test::ScreenFixture
{
};

TEST_F(ExtensionItemCellTest, SizePollingBadgeAndHoverButtonsPerItem)
{
    const auto widgets = GenericExtGroup::create(ExtGroupWidgets, std::nullopt);
    const QString path = existingFile(QStringLiteral("Pending"));
    const auto pending = std::make_shared<GenericExtItem>(widgets);
    pending->initWithContentPath(true, path); // its measurement waits for the test
    AppDepExtensionsCellView cell;
    cell.resize(560, 50);
    cell.setExtensionItem(pending, false);
    EXPECT_TRUE(cell.sizeLabel()->isHidden()) << "a spinner while the size is counted";
    EXPECT_TRUE(cell.sizeCalculationProgressIndicator()->animate());
    // The index is a counter that goes up with the cell's work on the size label. Its value is
    // kept so that later readings can show whether a re-check has run in between.
    const int polling = cell.updateSizeLabelIndex();

    // Reused for another item: the pending re-check of the first one is dropped.
    const auto counted = item(widgets, QStringLiteral("Counted"), 4096);
    ASSERT_TRUE(deliverSize(*counted->executablePath(), 4096));
    // The order is that of a table that reuses a row's view: first the old item is let go, then
    // the new one is set. The second item's size was delivered beforehand, so it gives no reason
    // to go on polling.
    cell.prepareForReuse();
    cell.setExtensionItem(counted, false);
    const int afterReuse = cell.updateSizeLabelIndex();
    EXPECT_GT(afterReuse, polling);
    // The wait runs the event loop, so a re-check left over from the first item would get its
    // chance to fire. It would raise the index, and the comparison with afterReuse would fail.
    QTest::qWait(600);
    EXPECT_EQ(cell.updateSizeLabelIndex(), afterReuse) << "no polling for the old item";
    EXPECT_FALSE(cell.sizeLabel()->isHidden());

    // "New" goes with a click, and with the row's selection.
    counted->setIsNewest(true);
    cell.setExtensionItem(counted, false);
    EXPECT_FALSE(cell.newestItemBadge()->isHidden());
    cell.wasSelected();
    EXPECT_TRUE(cell.newestItemBadge()->isHidden());
    EXPECT_FALSE(counted->isNewest());

    // Hover buttons: only the reveal button under the pointer; a pane's settings button always.
    EXPECT_TRUE(cell.userActionSecondButton()->isHidden());
    // The pointer's arrival and departure are called directly, so the result does not depend on
    // where the real pointer is. Between the two calls the second button is shown and reveals the
    // item's own file.
    cell.mouseEntered(cell.createEventWithType(8));
    EXPECT_FALSE(cell.userActionSecondButton()->isHidden());
    cell.secondUserActionButtonPressed();
    EXPECT_EQ(revealed, QStringList{*counted->executablePath()});
    cell.mouseExited(cell.createEventWithType(9));
    EXPECT_TRUE(cell.userActionSecondButton()->isHidden());

    const auto panes = GenericExtGroup::create(ExtGroupPreferencePanes, std::nullopt);
    const auto pane = std::make_shared<PreferencePanesExtItem>(panes);
    pane->initWithContentPath(true, existingFile(QStringLiteral("Pane.prefPane")));
    // No arrival of the pointer comes before this: the button was hidden a moment ago for the
    // widget and has to appear merely because the new item is a preference pane.
    cell.setExtensionItem(pane, false);
    EXPECT_FALSE(cell.userActionSecondButton()->isHidden()) << "the settings button of a pane stays";
    EXPECT_TRUE(cell.userActionFirstButton()->isHidden());

    // An item that cannot be selected shows the information button instead of a check box.
    const auto pathless = std::make_shared<GenericExtItem>(widgets);
    pathless->setName(QStringLiteral("Inside an app"));
    cell.setExtensionItem(pathless, false);
    EXPECT_TRUE(cell.checkBoxButton()->isHidden());
    EXPECT_FALSE(cell.infoButton()->isHidden());
}

TEST_F(ExtensionItemCellTest, TheNameAndThePathAreAsTallAsTheirText)
{
    const auto widgets = GenericExtGroup::create(ExtGroupWidgets, std::nullopt);
    AppDepExtensionsCellView cell;
    cell.resize(560, 50);
    cell.setExtensionItem(item(widgets, QStringLiteral("Typography"), 4096), false);
    // The cell keeps its fixed height of 50, so both lines have to fit into it together with room
    // for the parts of the letters below the baseline, such as the "y", "p" and "g" of the sample
    // name.
    for (TQTextField *line : {cell.nameLabel(), cell.pathLabel()})
        EXPECT_GE(line->height(), line->sizeHint().height()) << qPrintable(line->stringValue());

    // The kind's header row ("System Widgets": its "y" went below the field).
    GroupLabelWithIconCell header;
    header.resize(560, 26);
    header.configureWithIcon(QImage(), QStringLiteral("System Widgets"), nullptr, true);
    const QList<TQTextField *> titles = header.findChildren<TQTextField *>();
    // The header's labels are found by type. Without this check an empty result would let the loop
    // pass with nothing measured.
    ASSERT_FALSE(titles.isEmpty());
    for (TQTextField *title : titles)
        EXPECT_GE(title->height(), title->sizeHint().height()) << qPrintable(title->stringValue());
}

TEST_F(ExtensionItemCellTest, RevealPathsPerKindUncountedSizeAndTheBadgeClick)
{
    // A login item inside an application reveals the application, a Safari extension inside one
    // its application, any other item its own file.
    const auto startup = GenericExtGroup::create(ExtGroupStartupItems, std::nullopt);
    // The section from 0 to -3 drops the last two parts of the path, so
    // ".../Tool.app/Contents/Info.plist" becomes ".../Tool.app". The helper's path is cut in the
    // same way and names a bundle nested inside that application.
    const QString application = existingFile(QStringLiteral("Tool.app/Contents/Info.plist")).section(QLatin1Char('/'), 0, -3);
    const QString helper = existingFile(QStringLiteral("Tool.app/Contents/Library/LoginItems/Tool Helper.app/Contents/Info.plist"))
                               .section(QLatin1Char('/'), 0, -3);
    const auto login = std::make_shared<LoginItemExtItem>(startup);
    login->initSandboxed(true, application, helper, true);
    const auto browsers = GenericExtGroup::create(ExtGroupBrowserPlugins, std::nullopt);
    // The extension's own path lies inside the helper, which in turn lies inside the application.
    // The application is passed separately, and this is the path that has to be revealed, not the
    // nearest bundle around the extension.
    const auto safari = BrowserPluginExtItem::makeItem<SafariAppPluginExtItem>(
        browsers, helper + QStringLiteral("/Contents/PlugIns/Blocker.appex"), application, QString(), QStringLiteral("Blocker"));
    browsers->addItem(safari);
    const auto widget = item(GenericExtGroup::create(ExtGroupWidgets, std::nullopt), QStringLiteral("Clock"));
    // Pairs each item with the path its reveal button must give. Two different kinds of nested
    // items lead to the same application, while the widget leads to its own file.
    const struct
    {
        const char *name;
        GenericExtItemPtr item;
        QString revealed;
    } rows[] = {
        {"login item inside an application", login, application},
        {"Safari extension inside an application", safari, application},
        {"widget", widget, *widget->executablePath()},
    };
    AppDepExtensionsCellView cell;
    cell.resize(560, 50);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The record of revealed paths belongs to the fixture and grows with each press. Emptied
        // here, it can be compared as a whole with the one path of this row.
        revealed.clear();
        cell.setExtensionItem(row.item, false);
        cell.mouseEntered(cell.createEventWithType(8));
        cell.secondUserActionButtonPressed();
        EXPECT_EQ(revealed, QStringList{row.revealed});
        cell.firstUserActionButtonPressed(); // the wheel of an item that is no pane does nothing
        EXPECT_EQ(revealed.size(), 1);
    }

    // A size that is not counted: "-".
    cell.setExtensionItem(safari, false);
    // The label stays hidden until the cell has settled that there is no size to show, which may
    // take some turns of the event loop; five seconds is the limit. The dash then stands for "not
    // counted" and not for a size of zero.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cell.sizeLabel()->isHidden(); }, 5000));
    EXPECT_EQ(cell.sizeLabel()->stringValue(), QStringLiteral("-"));

    // A click on the "New" badge hides it and clears the mark; a hidden badge changes nothing.
    widget->setIsNewest(true);
    cell.setExtensionItem(widget, false);
    ASSERT_FALSE(cell.newestItemBadge()->isHidden());
    cell.newestBadgeClick();
    EXPECT_TRUE(cell.newestItemBadge()->isHidden());
    EXPECT_FALSE(widget->isNewest());
    // The mark is set again but the cell is not given the item, so the badge is still hidden from
    // the click before. A click that arrives in this state must not clear a mark the user has had
    // no chance to see.
    widget->setIsNewest(true);
    cell.newestBadgeClick();
    EXPECT_TRUE(widget->isNewest()) << "the badge was not shown";
}

} // namespace
} // namespace purgo::extensions::test

namespace purgo::extensions::test {
namespace {

/// Counts the focus it is given.
class FocusTarget final : public MoveResponderProtocol
{
public:
    void makeFirstResponder() override { ++focused; }
    // Adds up over the object's life and is not set back between steps, so the tests compare
    // running totals.
    int focused = 0;
};

TEST_F(ExtensionsScreenTest, ArrowsAndTabMoveTheFocusBetweenThePanes)
{
    add(ExtGroupWidgets, QStringLiteral("Clock"));
    makeList();
    // The test keeps its own shared pointers to the neighbours, both to read the counters and to
    // keep the targets alive for as long as keys are sent.
    const auto left = std::make_shared<FocusTarget>();
    const auto right = std::make_shared<FocusTarget>();
    m_list->setLeftNextResponder(left);
    m_list->setRightNextResponder(right);
    // The expected counts are totals after the key, so the rows depend on their order. Left gives
    // 1 and 0, right 1 and 1, Tab goes to the right neighbour as well and gives 1 and 2, and a
    // letter leaves both as they were.
    struct Row
    {
        const char *name;
        int key;
        int left;
        int right;
        bool used;
    };
    for (const Row &row : {Row{"left arrow", Qt::Key_Left, 1, 0, true}, Row{"right arrow", Qt::Key_Right, 1, 1, true},
                           Row{"tab", Qt::Key_Tab, 1, 2, true}, Row{"a letter stays", Qt::Key_A, 1, 2, false}}) {
        SCOPED_TRACE(row.name);
        QKeyEvent press(QEvent::KeyPress, row.key, Qt::NoModifier);
        // The return value tells whether the key was used up. For the letter it has to be false,
        // so that the key stays free for whoever handles it next.
        EXPECT_EQ(m_list->eventHandleViewTranslateEvent(press), row.used);
        EXPECT_EQ(left->focused, row.left);
        EXPECT_EQ(right->focused, row.right);
    }

    // The items pane: Tab to its right neighbour, left arrow to the list.
    const auto list = std::make_shared<FocusTarget>();
    const auto beyond = std::make_shared<FocusTarget>();
    m_pane->setLeftNextResponder(list);
    m_pane->setRightNextResponder(beyond);
    m_pane->updateWithGroup(group(ExtGroupWidgets));
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    EXPECT_TRUE(m_pane->eventHandleViewTranslateEvent(tab));
    EXPECT_EQ(beyond->focused, 1);
    QKeyEvent leftArrow(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    EXPECT_TRUE(m_pane->eventHandleViewTranslateEvent(leftArrow));
    EXPECT_EQ(list->focused, 1);
    // An empty pane passes the focus on to its right neighbour.
    m_pane->updateWithGroup(group(ExtGroupScreenSavers));
    // There is no row to focus in the empty group, so the pane hands the focus on. The total for
    // the right neighbour goes from 1, left by the Tab above, to 2.
    m_pane->makeFirstResponder();
    EXPECT_EQ(beyond->focused, 2);
}

} // namespace
} // namespace purgo::extensions::test
