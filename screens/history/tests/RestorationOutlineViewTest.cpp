// The history outline's context menus: the clicked row's cell gives the menu (or none), other
// places fall back to the outline's own menu; the performer's entry becomes a menu item that
// runs its action; no row has a disclosure triangle.
#include "screens/history/RestorationOutlineView.h"

#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtGui/QContextMenuEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>

#include <optional>

namespace purgo {
namespace {

/// A file row's cell: answers with the entry it was given (none for a row without a menu).
class EntryCell final : public QLabel, public MenuConfigurableCellView
{
public:
    explicit EntryCell(std::optional<HRContextMenuItem> entry) : m_entry(std::move(entry)) {}
    std::unique_ptr<QMenu> menu() override { return makeHistoryContextMenu(m_entry); }

private:
    const std::optional<HRContextMenuItem> m_entry;
};

/// Row 0: a file that can be restored; row 1: a file without a menu; row 2: a session row.
class HistoryRowsSource final : public OutlineViewDataSource
{
public:
    int numberOfChildrenOfItem(const OutlineView &, const OutlineItem &item) const override { return item ? 0 : 3; }
    OutlineItem child(const OutlineView &, int index, const OutlineItem &) const override { return m_items.value(index); }
    bool isItemExpandable(const OutlineView &, const OutlineItem &) const override { return false; }
    QWidget *viewForItem(OutlineView &, int, const OutlineItem &item) override
    {
        switch (m_items.indexOf(item)) {
        case 0:
            return new EntryCell(HRContextMenuItem{QStringLiteral("Restore"), QStringLiteral("restore"), [this] { ++restores; }});
        case 1:
            return new EntryCell(std::nullopt);
        default:
            return new QLabel(QStringLiteral("Session"));
        }
    }
    int restores = 0;

private:
    const QList<OutlineItem> m_items{std::make_shared<int>(0), std::make_shared<int>(1), std::make_shared<int>(2)};
};

class RestorationOutlineViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_outline.resize(320, 200);
        m_outline.setDataSource(&m_source);
        m_own.addAction(QStringLiteral("Outline"));
    }
    QPoint centreOfRow(int row) const { return m_outline.rectOfRow(row).center().toPoint(); }

    HistoryRowsSource m_source;
    RestorationOutlineView m_outline;
    QMenu m_own;
};

TEST_F(RestorationOutlineViewTest, TheClickedRowsCellGivesTheMenu)
{
    ASSERT_EQ(m_outline.numberOfRows(), 3);
    struct Row
    {
        const char *name;
        bool ownMenu;
        QPoint position;
        QString expected; // the first entry's title; empty: no menu
    };
    const QPoint below(10, int(m_outline.rectOfRow(2).bottom()) + 40);
    const Row rows[] = {
        {"a file that can be restored", true, centreOfRow(0), QStringLiteral("Restore")},
        {"a file without a menu shows none", true, centreOfRow(1), QString()},
        {"a session row falls back to the outline's menu", true, centreOfRow(2), QStringLiteral("Outline")},
        {"below the rows", true, below, QStringLiteral("Outline")},
        {"below the rows, no menu of its own", false, below, QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        m_outline.setMenu(row.ownMenu ? &m_own : nullptr);
        QMenu *menu = m_outline.menuForEvent(row.position);
        if (row.expected.isEmpty()) {
            EXPECT_EQ(menu, nullptr);
            continue;
        }
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions().at(0)->text(), row.expected);
    }

    // The entry carries the performer's action, with no shortcut, enabled.
    QMenu *menu = m_outline.menuForEvent(centreOfRow(0));
    ASSERT_NE(menu, nullptr);
    QAction *entry = menu->actions().at(0);
    EXPECT_EQ(entry->objectName(), QStringLiteral("restore"));
    EXPECT_TRUE(entry->isEnabled());
    EXPECT_TRUE(entry->shortcut().isEmpty());
    entry->trigger();
    EXPECT_EQ(m_source.restores, 1);

    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(m_outline.frameOfOutlineCellAtRow(i).isNull());
}

TEST_F(RestorationOutlineViewTest, ARightClickPopsUpTheRowsMenuOnly)
{
    m_outline.show();
    struct Row
    {
        const char *name;
        QPoint position;
        bool accepted;
        bool popup;
    };
    const Row rows[] = {
        {"a file that can be restored", centreOfRow(0), true, true},
        {"a file without a menu", centreOfRow(1), true, false},
        {"a session row, no menu of the outline's own", centreOfRow(2), false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QContextMenuEvent event(QContextMenuEvent::Mouse, row.position, m_outline.mapToGlobal(row.position));
        event.setAccepted(false);
        QCoreApplication::sendEvent(&m_outline, &event);
        EXPECT_EQ(event.isAccepted(), row.accepted);
        QWidget *popup = QApplication::activePopupWidget();
        EXPECT_EQ(popup != nullptr, row.popup);
        if (popup) {
            ASSERT_NE(qobject_cast<QMenu *>(popup), nullptr);
            EXPECT_EQ(qobject_cast<QMenu *>(popup)->actions().at(0)->text(), QStringLiteral("Restore"));
            popup->close();
        }
    }
}

} // namespace
} // namespace purgo
