// The package's context menu: its size and place on the screen, the cell files it registers, a
// row chosen with and without Shift, shortcuts with the menu closed and open, the main menu's
// key equivalents winning, a flag outside the mask never matching, Shift flipping the rows'
// wording, clicks inside the ignored area, on the menu and elsewhere (blocked on the other
// windows), a sub-menu opening beside its row, the first owner kept, and a picture.
#include "toolkit/common-controls/context-menu/TQContextMenuPresenter.h"

#include "toolkit/cocoa/Screens.h"
#include "toolkit/cocoa/WindowPlacement.h"
#include "platform/KeyCodes.h"
#include "platform/animation/Layer.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtGui/QCursor>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace purgo {
namespace {

// Keeps turning the event loop until at least `ms` have passed, so work put off to a later turn is
// done before the checks. The do-while gives one pass even for 0, and the 5 ms cap per pass brings
// the timer check round often.
void spin(int ms = 20)
{
    QElapsedTimer timer;
    timer.start();
    do
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    while (timer.elapsed() < ms);
}

// `preferredWidth` is what the menu's width is worked out from; the selected mark is simply
// stored, so the tests can read back which row the menu marked.
class Configuration final : public TQCellConfigurationItem
{
public:
    explicit Configuration(double width, TQContextSubMenuDirection direction = TQContextSubMenuDirection::none)
        : m_width(width), m_direction(direction)
    {
    }
    TQContextSubMenuDirection subMenuDirection() const override { return m_direction; }
    bool isSelected() const override { return m_selected; }
    void setIsSelected(bool selected) override { m_selected = selected; }
    double preferredWidth() const override { return m_width; }

private:
    double m_width;
    TQContextSubMenuDirection m_direction;
    bool m_selected = false;
};

/// A row's cell: its title, or the alternative one while Shift is held, and its shortcut.
class Cell final : public TableCellView, public TQConfigurableTableCell
{
public:
    // The labels already exist here because their member initialisers run before this body. `key`
    // starts with no width and gets its real place in `resizeEvent`, once the cell's width is
    // known.
    Cell()
    {
        title->setGeometry(12, 0, 200, 28);
        key->setGeometry(0, 0, 0, 28);
        title->setStyleSheet(QStringLiteral("color: #2F3A48;"));
        key->setStyleSheet(QStringLiteral("color: #8A94A3;"));
    }
    // Reads the row's content as a string list: word 0 is the usual title, word 1, if there is
    // one, the Shift title. It sets everything anew on each call, so a reused cell keeps nothing
    // of the row it showed before.
    void configureCell(const TQContextMenuDisplayItem &item, bool isInAlternativeState) override
    {
        const QStringList words = item.cellConfiguration->content.toStringList();
        // {"Show in Finder", "Show Package Contents"} gives the second title with Shift; {"Open"}
        // gives "Open" either way. `value(0)` turns an empty list into an empty title instead of
        // an out-of-range access.
        title->setText(isInAlternativeState && words.size() > 1 ? words[1] : words.value(0));
        // A shortcut takes the place of the sub-menu arrow when a row has both.
        key->setText(item.shortcut ? item.shortcut->keyChar : (item.hasSubMenu ? QStringLiteral("›") : QString()));
        shownAlternative = isInAlternativeState;
        // The mark is read while configuring, so a selection made later shows only after the cell
        // is configured again. It is put in front of whichever title was chosen above.
        if (item.cellConfiguration->isSelected())
            title->setText(QStringLiteral("✓ ") + title->text());
    }
    // Both labels are children of the cell and are deleted with it.
    QLabel *title = new QLabel(this);
    QLabel *key = new QLabel(this);
    bool shownAlternative = false;

protected:
    // Keeps the shortcut 12 points off the right edge, matching the title's 12 on the left: in a
    // cell 210 wide the label runs from 150 to 198.
    void resizeEvent(QResizeEvent *) override { key->setGeometry(width() - 60, 0, 48, height()); }
};

// The cell identifier is "Cell" whatever file or file name the row was given, so rows with
// different files compete for one registration.
class Row final : public TQContextMenuDisplayItem
{
public:
    // `width` ends up in the configuration, not in the row. A test that swaps `cellConfiguration`
    // must therefore set the width and the content again.
    Row(const QStringList &words, double width = 150, TQCellNibPtr nib = sharedNib(), QString nibName = QStringLiteral("Cell"))
        : m_nib(std::move(nib)), m_nibName(std::move(nibName))
    {
        cellConfiguration = std::make_shared<Configuration>(width);
        cellConfiguration->content = words;
    }
    // One file object for all rows that name no other, so a test can tell by pointer whether this
    // one or a rival was registered. The factory makes a fresh `Cell` at each call.
    static TQCellNibPtr sharedNib()
    {
        static const TQCellNibPtr nib = std::make_shared<TQCellNib>([] { return new Cell; });
        return nib;
    }
    QString cellIdentifier() const override { return QStringLiteral("Cell"); }
    TQCellNibPtr cellNib() const override { return m_nib; }
    QString cellNibName() const override { return m_nibName; }
    QString rowViewIdentifier() const override { return QStringLiteral("RowView"); }
    TableRowView *makeRowView() const override { return new TableRowView; }
    double rowHeight() const override { return 28; }

private:
    TQCellNibPtr m_nib;
    QString m_nibName;
};

std::shared_ptr<Row> row(const QStringList &words, double width = 150)
{
    return std::make_shared<Row>(words, width);
}

/// Bottom-up screen point of a Qt global point.
QPointF screenPoint(const QPoint &global)
{
    // The rectangle has no height, so its top and bottom edges coincide and turning it over moves
    // the point without adding an offset.
    return toBottomUp(QRectF(QPointF(global), QSizeF(0, 0))).topLeft();
}

// The height is the rows plus 12: two rows of 28 make 56, the border of 1 counts twice and the
// insets are 4 and 6, giving 68. The hidden row asks for 900, so counting it would show at once in
// the width.
TEST(ContextMenuGeometryTest, SizeFromTheVisibleRows)
{
    const auto hidden = row({QStringLiteral("Hidden")}, 900);
    hidden->isHidden = true;
    const TQContextMenuModel model{{row({QStringLiteral("A")}, 120), row({QStringLiteral("B")}, 230), hidden}};
    struct Case
    {
        const char *what;
        QList<TQContextMenuDisplayItemPtr> items;
        double min;
        std::optional<double> max;
        QSizeF size;
    };
    // The largest width is applied last: rows of 230 with a smallest width of 300 give 300, which
    // the limit of 250 then cuts to 250.
    const Case cases[] = {
        {"no visible rows: the smallest width, the border twice and the insets", {}, 169, std::nullopt, {169, 2 * 1 + 4 + 6}},
        {"the widest row; hidden rows count for nothing", model.visibleItems(), 169, std::nullopt, {230, 56 + 12}},
        {"the largest width wins over the rows", model.visibleItems(), 169, 200, {200, 56 + 12}},
        {"the smallest width wins over the rows but not over the largest", model.visibleItems(), 300, 250, {250, 56 + 12}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TQContextMenuWC::menuSize(c.items, c.min, c.max, 1, 4, 6), c.size) << c.what;
    EXPECT_EQ(model.visibleItems().size(), 2);
}

// Coordinates are bottom-up, so hanging below the point means subtracting the height: 500 - 100 =
// 400. The menu's right edge may reach 1440 - 10 = 1430 at most. From x 1240 it would end at 1440,
// so it moves back to 1230; right-aligned on x 50 it would start at -150, so it starts at 10.
TEST(ContextMenuGeometryTest, PlaceOnTheMainScreen)
{
    const QRectF screen(0, 0, 1440, 900);
    const QSizeF size(200, 100);
    struct Case
    {
        const char *what;
        QPointF point;
        bool right, centre, up;
        QPointF origin;
    };
    const Case cases[] = {
        {"hangs below the point", {300, 500}, false, false, false, {300, 400}},
        {"opens upward", {300, 500}, false, false, true, {300, 500}},
        {"right-aligned on the point", {300, 500}, true, false, false, {100, 400}},
        {"centred wins over right-aligned", {300, 500}, true, true, false, {200, 400}},
        {"ends 10 points inside the right edge", {1300, 500}, false, false, false, {1440 - 10 - 200, 400}},
        {"at the right edge exactly", {1240, 500}, false, false, false, {1230, 400}},
        {"x of 10 or less becomes 10", {50, 500}, true, false, false, {10, 400}},
        {"y is never corrected", {300, 20}, false, false, false, {300, -80}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TQContextMenuWC::menuOrigin(c.point, size, size.width(), c.right, c.centre, c.up, screen), c.origin) << c.what;
}

// `same` brings another file object under a name and identifier already taken, and `hidden` brings
// a name of its own. The list of names must then hold one entry, and the registered object must
// still be that of the first row.
TEST(ContextMenuWindowTest, RegistersEachCellFileOnceAndSkipsHiddenRows)
{
    const auto other = std::make_shared<TQCellNib>([] { return new Cell; });
    const auto first = std::make_shared<Row>(QStringList{QStringLiteral("First")});
    const auto same = std::make_shared<Row>(QStringList{QStringLiteral("Same name")}, 150, other, QStringLiteral("Cell"));
    const auto hidden = std::make_shared<Row>(QStringList{QStringLiteral("Hidden")}, 150, other, QStringLiteral("HiddenCell"));
    hidden->isHidden = true;
    TQContextMenuWC menu;
    // The outlets are weak pointers filled from the form, so they are checked before the lines
    // below go through them.
    ASSERT_TRUE(menu.window() && menu.tableView() && menu.backgroundView());
    menu.setModel(TQContextMenuModel{{first, same, hidden}});
    EXPECT_EQ(menu.registeredNibs(), QStringList{QStringLiteral("Cell")});
    EXPECT_EQ(menu.registeredNib(QStringLiteral("Cell")), Row::sharedNib()) << "the first file stays";
    EXPECT_FALSE(menu.window()->canBecomeKeyWindow());
    EXPECT_FALSE(menu.scrollView()->layer()->masksToBounds());
    menu.scrollView()->layer()->setMasksToBounds(true);
    EXPECT_FALSE(menu.scrollView()->layer()->masksToBounds()) << "the layer never clips";
}

/// A key window with a button, a second window, and a menu of three rows (the second with a
/// Shift alternative, the third with a shortcut).
class ContextMenuTest : public ::testing::Test
{
protected:
    // The window must be active before a menu opens for it, because shortcuts run only while the
    // owner's window is key. A failed wait here is fatal, and the test body is then skipped.
    void SetUp() override
    {
        window.resize(600, 400);
        window.move(100, 100);
        window.setStyleSheet(QStringLiteral("background: #F4F6FA;"));
        owner->setGeometry(40, 40, 120, 32);
        // Lies clear of the menu, which opens from x 40 at y 72 with a widest row of 210. A click
        // on the button is thus a click outside the menu but inside the owner's window.
        button->setGeometry(300, 300, 120, 32);
        QObject::connect(button, &QPushButton::clicked, [this] { ++buttonClicks; });
        other.resize(200, 150);
        // Placed beyond the first window, which spans x 100 to 700, so a click on one cannot land
        // on the other.
        other.move(800, 100);
        window.show();
        other.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

        open = row({QStringLiteral("Open")});
        open->action = [this] { actions.append(QStringLiteral("open")); };
        // The one row with a second title and an alternative action; its 210 also makes it the
        // widest.
        reveal = row({QStringLiteral("Show in Finder"), QStringLiteral("Show Package Contents")}, 210);
        reveal->action = [this] { actions.append(QStringLiteral("reveal")); };
        reveal->alternativeAction = [this] { actions.append(QStringLiteral("contents")); };
        remove = row({QStringLiteral("Remove")});
        remove->action = [this] { actions.append(QStringLiteral("remove")); };
        remove->shortcut = TQContextMenuShortcutConfig{EventModifierFlag::command, quint16(platform::MacKeyCode::dot + 0), QStringLiteral("⌘.")};
        menu = std::make_shared<TQContextMenuPresenterImpl>();
        menu->setBackgroundColor(QColor(Qt::white));
        menu->setBorderColor(QColor(0xDC, 0xE3, 0xEC));
        menu->setBorderWidth(1);
        menu->setCornerRadius(8);
        menu->setMenuTopInset(4);
        menu->setMenuBottomInset(4);
        menu->setItems({open, reveal, remove});
    }
    void TearDown() override
    {
        // Needs a presenter, so a test that drops `menu` has to put a new one in place. Closing
        // comes first and the loop turns last, while the windows still exist, so that closing work
        // put off to a later turn does not reach destroyed widgets.
        menu->closeMenu();
        menu.reset();
        spin();
    }

    /// Opens the menu under the owner view's lower-left corner.
    void openMenu()
    {
        // The point is the owner's lower-left corner turned bottom-up. With all three placement
        // flags off the menu hangs below it and starts at its left edge.
        menu->showMenu(owner, false, false, screenPoint(owner->mapToGlobal(QPoint(0, owner->height()))));
        spin();
        // A failure here leaves only this helper; it is recorded, but the calling test carries on
        // with its next line.
        ASSERT_TRUE(menu->isMenuVisible());
        // A window system that activates the menu's window anyway gets the keys handed back to the
        // owner's window; the keys of the test go there.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Goes through `contextMenu()` without a check, so call it only while the menu is open.
    TableView *table() const { return menu->contextMenu()->tableView(); }
    /// A press of `key` with `modifiers` arriving at the owner's window.
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(window.windowHandle(), k, modifiers); }
    /// A click at `global` arriving at the window under it.
    static void clickAt(QWidget *topLevel, const QPoint &global)
    {
        // Moves the real cursor as well, so that code asking for the cursor's position gets the
        // same point as the click event carries.
        QCursor::setPos(global);
        QTest::mouseClick(topLevel->windowHandle(), Qt::LeftButton, {}, topLevel->mapFromGlobal(global));
    }

    // Declared before the presenter and so destroyed after it. The owner and the button are its
    // children and are deleted with it.
    QWidget window;
    QWidget *owner = new QWidget(&window);
    QPushButton *button = new QPushButton(QStringLiteral("Behind"), &window);
    QWidget other;
    std::shared_ptr<TQContextMenuPresenterImpl> menu;
    // Shared with the presenter, so a change to a row after `setItems` reaches the menu without
    // setting the items again.
    std::shared_ptr<Row> open, reveal, remove;
    QStringList actions;
    int buttonClicks = 0;
};

// The first two cases choose the same row and the third another, so the last check also proves
// that the old mark is taken off when a different row is chosen.
TEST_F(ContextMenuTest, ChoosingARowRunsItsActionOrWithShiftItsAlternativeAndCloses)
{
    struct Case
    {
        const char *what;
        std::shared_ptr<Row> item;
        bool shift;
        const char *ran;
    };
    const Case cases[] = {
        {"a row", reveal, false, "reveal"},
        {"with Shift: the alternative", reveal, true, "contents"},
        {"with Shift and no alternative: the action", open, true, "open"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        actions.clear();
        openMenu();
        EXPECT_TRUE(menu->contextMenuIsActive());
        EXPECT_TRUE(menu->isEventHandlerActive());
        EXPECT_TRUE(menu->observesMouseMoves());
        // Shift has to stay down until the row is chosen, because that moment decides between the
        // two actions. It is released in each case so that the next one starts with the usual
        // wording.
        if (c.shift)
            QTest::keyPress(window.windowHandle(), Qt::Key_Shift);
        // The table knows just the visible rows, so the index is looked up among those and not in
        // the full list.
        const int index = int(menu->model().visibleItems().indexOf(c.item));
        table()->selectRow(index);
        if (c.shift)
            QTest::keyRelease(window.windowHandle(), Qt::Key_Shift);
        spin();
        // Comparing the whole list also catches an action that ran twice, or both actions running.
        EXPECT_EQ(actions, QStringList{QString::fromLatin1(c.ran)});
        EXPECT_FALSE(menu->isMenuVisible()) << "choosing closes the menu";
        EXPECT_FALSE(menu->contextMenuIsActive());
        EXPECT_FALSE(menu->observesMouseMoves());
        for (const TQContextMenuDisplayItemPtr &item : menu->model().items)
            EXPECT_EQ(item->cellConfiguration->isSelected(), item == c.item) << "only that row is marked";
    }
}

TEST_F(ContextMenuTest, ShortcutsRunWithTheMenuClosedAndChooseWithItOpen)
{
    struct Case
    {
        const char *what;
        bool menuOpen;
        bool mainMenuHasIt;
        quint64 rowFlags;
        QStringList ran;
        int mainMenuRuns;
    };
    // The presenter has its owner from its first opening on.
    openMenu();
    menu->closeMenu();
    const Case cases[] = {
        {"closed: the row's action runs", false, false, EventModifierFlag::command, {QStringLiteral("remove")}, 0},
        {"open: the row is chosen", true, false, EventModifierFlag::command, {QStringLiteral("remove")}, 0},
        {"the main menu's key equivalent wins", false, true, EventModifierFlag::command, {}, 1},
        {"a flag outside the mask never matches", false, false, EventModifierFlag::command | 0x100, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        actions.clear();
        // The items are not set again, so the presenter must read the flags from the row when the
        // key arrives.
        remove->shortcut->modifierFlags = c.rowFlags;
        int mainMenuRuns = 0;
        QMenuBar *bar = nullptr;
        // Gives the main menu the same keys as the row. The row's action must then stay silent
        // while the menu's entry runs once.
        if (c.mainMenuHasIt) {
            bar = new QMenuBar(&window);
            QMenu *edit = bar->addMenu(QStringLiteral("Edit"));
            QAction *action = edit->addAction(QStringLiteral("Stop"));
            action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Period));
            QObject::connect(action, &QAction::triggered, [&mainMenuRuns] { ++mainMenuRuns; });
        }
        if (c.menuOpen)
            openMenu();
        key(Qt::Key_Period, Qt::ControlModifier); // the Command key arrives as Qt's control
        spin();
        EXPECT_EQ(actions, c.ran);
        EXPECT_EQ(mainMenuRuns, c.mainMenuRuns);
        if (!c.ran.isEmpty())
            EXPECT_TRUE(remove->cellConfiguration->isSelected());
        EXPECT_FALSE(menu->isMenuVisible());
        // Deleted before the counter goes out of scope, since the connected lambda holds a
        // reference to it. In the cases without a menu bar this deletes a null pointer, which does
        // nothing.
        delete bar;
        // Clears the mark so that the next case cannot pass on the selection left by this one.
        remove->cellConfiguration->setIsSelected(false);
    }
    // Without a key owner window nothing runs.
    actions.clear();
    // The last case left a flag that never matches. With the plain Command flag back, the other
    // window being key is the one reason left for nothing to run.
    remove->shortcut->modifierFlags = EventModifierFlag::command;
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    QTest::keyClick(other.windowHandle(), Qt::Key_Period, Qt::ControlModifier);
    EXPECT_TRUE(actions.isEmpty());
}

TEST_F(ContextMenuTest, ShiftFlipsTheWordingWhileTheMenuIsOpen)
{
    openMenu();
    // Asks the table for the cell at each use, because Shift reloads the rows and a pointer kept
    // from before might no longer be the cell on show.
    const auto cellOf = [this](int index) { return dynamic_cast<Cell *>(table()->viewAtColumn(0, index, true)); };
    ASSERT_TRUE(cellOf(1));
    EXPECT_EQ(cellOf(1)->title->text(), QStringLiteral("Show in Finder"));
    QTest::keyPress(window.windowHandle(), Qt::Key_Shift);
    spin();
    EXPECT_TRUE(menu->contextMenu()->isInAlternativeState());
    EXPECT_EQ(cellOf(1)->title->text(), QStringLiteral("Show Package Contents"));
    EXPECT_EQ(cellOf(0)->title->text(), QStringLiteral("Open")) << "a row without alternative keeps its wording";
    QTest::keyRelease(window.windowHandle(), Qt::Key_Shift);
    spin();
    EXPECT_FALSE(menu->contextMenu()->isInAlternativeState());
    EXPECT_EQ(cellOf(1)->title->text(), QStringLiteral("Show in Finder"));
}

// Goes through three places to click: the menu itself, the ignored area and anywhere else.
// `buttonClicks` tells whether a click got through to the button underneath.
TEST_F(ContextMenuTest, ClicksOnTheMenuAndInTheIgnoredAreaKeepItAndOthersCloseItBlocked)
{
    openMenu();
    ASSERT_EQ(menu->clickBlockingViews().size(), 2) << "the owner's window and the other one";
    // Inside the menu: it stays.
    QWidget *menuWindow = menu->menuWindow();
    // Two points below the top edge is still within the border of 1 and the top inset of 4, so the
    // click hits the menu but no row. On a row it would choose it and close the menu.
    clickAt(menuWindow, menuWindow->mapToGlobal(QPoint(menuWindow->width() - 4, 2)));
    spin();
    EXPECT_TRUE(menu->isMenuVisible());
    // Inside the ignored area of the owner's window: it stays, and the click gets through.
    menu->closeMenu();
    // The area is in bottom-up screen coordinates, like the points menus open at, so the button's
    // global rectangle has to be turned over first.
    menu->setIgnoreArea(toBottomUp(QRectF(QPointF(button->mapToGlobal(QPoint(0, 0))), QSizeF(button->size()))));
    openMenu();
    clickAt(&window, button->mapToGlobal(QPoint(10, 10)));
    spin();
    EXPECT_TRUE(menu->isMenuVisible());
    EXPECT_EQ(buttonClicks, 1) << "not blocked inside the ignored area";
    // Elsewhere: it closes and the click reaches nothing underneath.
    menu->setIgnoreArea({});
    menu->closeMenu();
    openMenu();
    clickAt(&window, button->mapToGlobal(QPoint(10, 10)));
    spin();
    EXPECT_FALSE(menu->isMenuVisible());
    EXPECT_EQ(buttonClicks, 1) << "blocked";
    EXPECT_TRUE(menu->clickBlockingViews().isEmpty()) << "the blockers went on the next turn";
    clickAt(&window, button->mapToGlobal(QPoint(10, 10)));
    spin();
    EXPECT_EQ(buttonClicks, 2) << "with the menu closed the button takes clicks again";
}

TEST_F(ContextMenuTest, ASubMenuOpensBesideItsRowTopAlignedAndOnlyOnce)
{
    window.move(300, 100); // room on both sides of the menu
    spin();
    for (const auto direction : {TQContextSubMenuDirection::right, TQContextSubMenuDirection::left}) {
        SCOPED_TRACE(direction == TQContextSubMenuDirection::left ? "left" : "right");
        auto sub = std::make_shared<TQContextMenuPresenterImpl>();
        sub->setBackgroundColor(QColor(Qt::white));
        sub->setItems({row({QStringLiteral("Copy Path")}), row({QStringLiteral("Copy Name")})});
        const auto more = std::make_shared<Row>(QStringList{QStringLiteral("More")});
        // The direction sits in the configuration and is fixed when that is made, so the whole
        // object is replaced and the content given again.
        more->cellConfiguration = std::make_shared<Configuration>(150, direction);
        more->cellConfiguration->content = QStringList{QStringLiteral("More")};
        more->hasSubMenu = true;
        more->subMenu = sub;
        menu->setItems({open, more, reveal});
        openMenu();
        QWidget *menuWindow = menu->menuWindow();
        const QRect rowRect = table()->rectOfRow(1).toRect();
        const QPoint inRow = table()->mapTo(menuWindow, rowRect.center());
        QTest::mouseMove(menuWindow->windowHandle(), inRow);
        spin();
        ASSERT_TRUE(sub->isMenuVisible());
        EXPECT_EQ(menu->visibleSubMenu(), sub);
        // The row's rectangle in the same bottom-up coordinates as the sub-menu's frame. In these,
        // `y` is the lower edge and `y + height` the upper one, which is why the tops are compared
        // by that sum.
        const QRectF r = toBottomUp(QRectF(QPointF(table()->mapToGlobal(rowRect.topLeft())), QSizeF(rowRect.size())));
        const QRectF subFrame = sub->contextMenu()->frame();
        // For a row from x 400 to 610, a sub-menu on the left ends at 398 and one on the right
        // starts at 615.
        if (direction == TQContextSubMenuDirection::left)
            EXPECT_EQ(subFrame.x() + subFrame.width(), r.x() - 2) << "2 points left of the row";
        else
            EXPECT_EQ(subFrame.x(), r.x() + r.width() + 5) << "5 points right of the row";
        EXPECT_EQ(subFrame.y() + subFrame.height(), r.y() + r.height()) << "top-aligned with the row";
        EXPECT_EQ(sub->ignoreArea(), r) << "clicks on the parent row leave the sub-menu open";

        // Each opening makes a new window object, so the same pointer after the next move means
        // that the sub-menu was not opened again.
        TQContextMenuWC *first = sub->contextMenu();
        // Two points below the centre of a row 28 high is still the same row.
        QTest::mouseMove(menuWindow->windowHandle(), inRow + QPoint(5, 2));
        spin();
        EXPECT_EQ(sub->contextMenu(), first) << "moving on the same row does not open it again";
        QTest::mouseMove(menuWindow->windowHandle(), table()->mapTo(menuWindow, table()->rectOfRow(2).center().toPoint()));
        spin();
        EXPECT_FALSE(sub->isMenuVisible()) << "a row without a sub-menu closes it";
        EXPECT_EQ(menu->visibleSubMenu(), nullptr);
        menu->closeMenu();
        spin();
    }
}

// Uses a real click and not `selectRow`, so the presenter goes away while the mouse event is still
// being handled. The lambda itself outlives the reset because the fixture also holds `open`.
TEST_F(ContextMenuTest, ARowWhoseActionDropsTheMenuEndsCleanly)
{
    open->action = [this] {
        actions.append(QStringLiteral("open"));
        menu.reset(); // the host lets the menu go from inside the click
    };
    openMenu();
    QWidget *menuWindow = menu->menuWindow();
    const QRect first = table()->rectOfRow(0).toRect();
    const QPoint inRow = table()->mapTo(menuWindow, first.center());
    QCursor::setPos(menuWindow->mapToGlobal(inRow));
    QTest::mouseClick(menuWindow->windowHandle(), Qt::LeftButton, {}, inRow);
    spin();
    EXPECT_EQ(actions, QStringList{QStringLiteral("open")});
    EXPECT_FALSE(menu);
    menu = std::make_shared<TQContextMenuPresenterImpl>(); // for the tear-down
}

// A second opening for another view must not take over from a living owner. Once that owner is
// deleted, the next opening takes the new view.
TEST_F(ContextMenuTest, TheFirstOwnerStaysWhileItLives)
{
    openMenu();
    menu->showMenu(button, false, false, screenPoint(button->mapToGlobal(QPoint(0, 0))));
    spin();
    EXPECT_EQ(menu->ownerView(), owner);
    EXPECT_EQ(menu->parentWindow(), &window);
    menu->closeMenu();
    delete owner;
    // The window forgets a deleted child by itself, but the fixture's pointer would be left
    // dangling.
    owner = nullptr;
    menu->showMenu(button, false, false, screenPoint(button->mapToGlobal(QPoint(0, 0))));
    spin();
    EXPECT_EQ(menu->ownerView(), button) << "the first owner is gone";
}

TEST_F(ContextMenuTest, AMenuWithASubMenuAndTheShiftWordingPictured)
{
    auto sub = std::make_shared<TQContextMenuPresenterImpl>();
    sub->setBackgroundColor(QColor(Qt::white));
    sub->setBorderColor(QColor(0xDC, 0xE3, 0xEC));
    sub->setBorderWidth(1);
    sub->setCornerRadius(8);
    sub->setMenuTopInset(4);
    sub->setMenuBottomInset(4);
    sub->setItems({row({QStringLiteral("Copy Path")}), row({QStringLiteral("Copy Name")})});
    // Its configuration gives no direction, yet the sub-menu still has to open.
    const auto more = row({QStringLiteral("Copy")});
    more->hasSubMenu = true;
    more->subMenu = sub;
    menu->setItems({open, reveal, more, remove});
    openMenu();
    // Held until the picture is saved, so that the row "Show in Finder" appears with its other
    // wording.
    QTest::keyPress(window.windowHandle(), Qt::Key_Shift);
    QWidget *menuWindow = menu->menuWindow();
    QTest::mouseMove(menuWindow->windowHandle(), table()->mapTo(menuWindow, table()->rectOfRow(2).center().toPoint()));
    spin(50);
    ASSERT_TRUE(sub->isMenuVisible());

    // The windows composed as the screen shows them: the owner's window, each shadow, each menu.
    QImage screen(1100, 520, QImage::Format_ARGB32_Premultiplied);
    screen.fill(QColor(0x5A, 0x63, 0x70));
    {
        QPainter painter(&screen);
        // Drawn from back to front, each shadow before its menu, as later images cover earlier
        // ones. Taking 60 off both coordinates moves the owner's window from (100, 100) to (40,
        // 40) in the picture.
        for (QWidget *w : {&window, menu->contextMenu()->childWindow(), menuWindow, sub->contextMenu()->childWindow(),
                           sub->menuWindow()})
            painter.drawImage(w->geometry().topLeft() - QPoint(60, 60), w->grab().toImage());
    }
    const QString folder = test::binaryDir() + QStringLiteral("/artefacts");
    // Saving does not create folders, so without this the check below would fail in a fresh build
    // directory.
    QDir().mkpath(folder);
    EXPECT_TRUE(screen.save(folder + QStringLiteral("/common-controls-context-menu.png")));
    QTest::keyRelease(window.windowHandle(), Qt::Key_Shift);
}

} // namespace
} // namespace purgo
