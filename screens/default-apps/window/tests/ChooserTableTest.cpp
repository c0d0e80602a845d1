// The chooser's table, rows and cells: separators, the card colours as the focus moves, the date
// column, clicks below the last row and a cell configured twice.
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "screens/default-apps/window/SelectDefaultApplicationCells.h"
#include "screens/default-apps/window/SelectDefaultApplicationVC.h"
#include "screens/default-apps/window/tests/OpenWithFixture.h"
#include "toolkit/cocoa/SystemAlert.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace purgo::test {
namespace {

// Puts a real chooser in a shown window and reads separators, card colours and labels back from
// its rows and cells. show() builds a fresh chooser and window for one type, with a line edit
// above the table so that the focus has somewhere else to go, and row() reads from that chooser.
// m_chooser starts null, so show() has to run before row(). Cells are also configured on their
// own, with no table around them.
class ChooserTableTest : public OpenWithFixture
{
protected:
    // A failed ASSERT here leaves show() alone, and the calling test goes on. Calling it again
    // replaces the chooser and the window, so one test can run through several types.
    void show(const DefaultApplicationsContainerPtr &type)
    {
        m_chooser = std::make_shared<SelectDefaultApplicationVC>();
        m_window = std::make_unique<QWidget>();
        m_window->resize(560, 640);
        auto *layout = new QVBoxLayout(m_window.get());
        m_other = new QLineEdit(m_window.get());
        layout->addWidget(m_other);
        layout->addWidget(m_chooser->view(), 1);
        m_chooser->setTypeItem(type);
        ASSERT_TRUE(showAndActivate(m_window.get()));
        processEvents(20);
    }
    // The cast gives null for a missing row or one of another class, so the separator loop asserts
    // on the result before it reads from it.
    SelectDefaultApplicationRowView *row(int index)
    {
        return qobject_cast<SelectDefaultApplicationRowView *>(m_chooser->tableView()->rowViewAtRow(index, true));
    }

    std::shared_ptr<SelectDefaultApplicationVC> m_chooser;
    std::unique_ptr<QWidget> m_window;
    QLineEdit *m_other = nullptr;
};

TEST_F(ChooserTableTest, SeparatorsStopAtTheLastRowTheSelectionAndTheRowAboveIt)
{
    struct Case
    {
        const char *name;
        int rows;
        int selected;
        QList<bool> separators;
    };
    // Four rows with row 2 selected: row 0 keeps its line, row 1 loses it as the row above the
    // selection, row 2 as the selection and row 3 as the last.
    const QList<Case> cases{
        {"one row", 1, 0, {false}},
        {"one row, nothing selected", 1, -1, {false}},
        {"third of four selected", 4, 2, {true, false, false, false}},
        {"first of three selected", 3, 0, {false, true, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        show(typeWithApps(QStringLiteral("public.plain-text"), c.rows, {QStringLiteral("txt")}));
        // Selected explicitly because a shown type can start with its default selected; -1 clears
        // that.
        m_chooser->tableView()->selectRow(c.selected);
        for (int i = 0; i < c.rows; ++i) {
            ASSERT_NE(row(i), nullptr);
            EXPECT_EQ(row(i)->drawsSeparator(), c.separators.at(i)) << "row " << i;
        }
        EXPECT_TRUE(row(c.rows - 1)->isLastInSection());
    }
}

TEST_F(ChooserTableTest, TheSelectedCardFollowsTheFocusOfTheActiveWindow)
{
    show(typeWithApps(QStringLiteral("public.plain-text"), 3, {QStringLiteral("txt")}));
    m_chooser->tableView()->selectRow(1);
    m_chooser->tableView()->setFocus();
    ASSERT_TRUE(waitFor([&] { return m_chooser->tableView()->hasFocus(); }));
    // The selected card expects 22 while the table has the focus and 184 once it has not; an
    // unselected one expects 24.
    EXPECT_EQ(row(1)->cardColour(), 22);
    EXPECT_EQ(row(0)->cardColour(), 24) << "rows at rest";
    m_other->setFocus();
    ASSERT_TRUE(waitFor([&] { return m_other->hasFocus(); }));
    EXPECT_EQ(row(1)->cardColour(), 184);
    m_chooser->tableView()->setFocus();
    ASSERT_TRUE(waitFor([&] { return m_chooser->tableView()->hasFocus(); }));
    EXPECT_EQ(row(1)->cardColour(), 22);
    // Another window becomes the active one.
    QWidget other;
    other.resize(100, 100);
    // The table is still the focus widget of its own window here, so the colour has to depend on
    // the active window too.
    ASSERT_TRUE(showAndActivate(&other));
    EXPECT_EQ(row(1)->cardColour(), 184);
}

TEST_F(ChooserTableTest, DatesShowTheMediumDateOrADash)
{
    const auto app = item(QStringLiteral("com.example.notes"), QStringLiteral("Notes"), QStringLiteral("public.plain-text"),
                          {QStringLiteral("txt")});
    SelectDefaultApplicationCell cell;
    cell.resize(400, 48);
    struct Case
    {
        const char *name;
        std::optional<QDateTime> date;
        bool dash;
    };
    // Seconds 0 since the epoch counts as no date. For the real date the year alone is checked,
    // since the format follows the locale and the time zone can shift 5 January by a day, which
    // stays in 2024.
    for (const Case &c : {Case{"never opened", std::nullopt, true}, Case{"zero date", QDateTime::fromSecsSinceEpoch(0, Qt::UTC), true},
                          Case{"opened", QDateTime(QDate(2024, 1, 5), QTime(10, 0), Qt::UTC), false}}) {
        SCOPED_TRACE(c.name);
        cell.configure(app, c.date);
        EXPECT_EQ(cell.dateLabel()->stringValue() == QStringLiteral("-"), c.dash);
        if (!c.dash) {
            EXPECT_TRUE(cell.dateLabel()->stringValue().contains(QStringLiteral("2024")));
            EXPECT_FALSE(cell.dateLabel()->stringValue().contains(QStringLiteral("10:00"))) << "no time";
        }
    }
    // In the chooser, an application the applications list does not know has no date.
    show(type({app}));
    auto *shown = qobject_cast<SelectDefaultApplicationCell *>(m_chooser->tableView()->viewAtColumn(0, 0, true));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->dateLabel()->stringValue(), QStringLiteral("-"));
    EXPECT_EQ(shown->applicationNameLabel()->stringValue(), QStringLiteral("Notes"));
}

TEST_F(ChooserTableTest, AClickBelowTheLastRowKeepsTheSelection)
{
    show(typeWithApps(QStringLiteral("public.plain-text"), 2, {QStringLiteral("txt")}));
    TableView *table = m_chooser->tableView();
    table->selectRow(1);
    table->resize(table->width(), 400); // room below the rows
    // The point at y 300 must lie below both rows, and the later one at y 10 inside the first.
    QTest::mouseClick(table, Qt::LeftButton, {}, QPoint(40, 300));
    EXPECT_EQ(table->selectedRow(), 1);
    EXPECT_EQ(m_chooser->tableView()->clickedRow(), -1);
    QTest::mouseClick(table, Qt::LeftButton, {}, QPoint(40, 10));
    EXPECT_EQ(table->selectedRow(), 0) << "a click on a row still selects it";
}

TEST_F(ChooserTableTest, ACellConfiguredAgainShowsTheCheckOnlyOnTheDefault)
{
    const auto t = typeWithApps(QStringLiteral("public.plain-text"), 2, {QStringLiteral("txt")});
    SelectDefaultApplicationCell cell;
    cell.resize(400, 48);
    // The flag is set before configure(), the order in which the check is expected to follow it.
    cell.setIsSelected(true);
    cell.configure(t->apps().at(0), std::nullopt);
    // isHidden() and not isVisible(): the cell is not shown on screen, so isVisible() would be
    // false in both halves of the test.
    EXPECT_FALSE(cell.checkImgView()->isHidden());
    cell.setIsSelected(false);
    cell.configure(t->apps().at(1), std::nullopt);
    EXPECT_TRUE(cell.checkImgView()->isHidden());
    EXPECT_EQ(cell.applicationNameLabel()->stringValue(), QStringLiteral("App 02"));
}

} // namespace
} // namespace purgo::test
