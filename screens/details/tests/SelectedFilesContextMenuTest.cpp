// The review list's file menu: only rows that stand for an existing file get it, and each
// action acts on the clicked row without selecting it.
#include "screens/details/SelectedFilesContextMenuController.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

#include "tests/common/TestSupport.h"

namespace purgo {
namespace {

// Runs the menu controller over an outline of plain row structs and checks which rows get a menu
// and what its actions do. The outline takes its items from Rows; for a clicked row the controller
// has the item turned into its Row by rowObject and judges it by its URL and its existence. The
// three actions are replaced by callbacks that write to one list, so the test compares strings.
struct Row final : SelectedFilesContexMenuItemDelegate
{
    std::optional<QUrl> url;
    bool exists = true;
    std::optional<QUrl> fileURLForSelectedFilesContexMenu() const override { return url; }
    bool fileExistsAtSpecifiedPath() const override { return exists; }
};

/// A flat outline of rows; the last row answers nothing (not a file row).
class Rows final : public OutlineViewDataSource
{
public:
    QList<std::shared_ptr<Row>> rows;
    // A null item is the root. It has one child more than there are rows, so three rows make four;
    // the rows themselves have no children.
    int numberOfChildrenOfItem(const OutlineView &, const OutlineItem &item) const override { return item ? 0 : int(rows.size()) + 1; }
    OutlineItem child(const OutlineView &, int index, const OutlineItem &) const override
    {
        // The extra index, 3 for three rows, gives an item that holds an int and therefore matches
        // no Row.
        return index < rows.size() ? OutlineItem(rows.at(index)) : OutlineItem(std::make_shared<int>(0));
    }
    bool isItemExpandable(const OutlineView &, const OutlineItem &) const override { return false; }
    QWidget *viewForItem(OutlineView &, int, const OutlineItem &) override { return new QWidget; }
};

TEST(SelectedFilesContextMenuTest, OnlyExistingFileRowsGetTheMenuAndActionsUseTheClickedRow)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/prefs.plist");
    test::writeFile(path, "x");
    Rows source;
    auto present = std::make_shared<Row>();
    present->url = QUrl::fromLocalFile(path);
    // Has the same path as the present row, and that file is really on disk, so only the exists
    // answer can keep the menu away.
    auto removed = std::make_shared<Row>();
    removed->url = QUrl::fromLocalFile(path);
    removed->exists = false;
    auto dockIcon = std::make_shared<Row>();
    source.rows = {present, removed, dockIcon};
    OutlineView outline;
    outline.setDataSource(&source);
    outline.reloadOutline();
    // Matches by address, which works because the outline's items share the very objects held in
    // rows. The extra item matches none of them and gives null.
    const auto rowObject = [&](const OutlineItem &item) -> const SelectedFilesContexMenuItemDelegate * {
        for (const auto &row : source.rows)
            if (item.get() == row.get())
                return row.get();
        return nullptr;
    };
    QStringList done;
    SelectedFilesContextMenuController controller(&outline, rowObject,
                                                  {[&](const QUrl &u) { done << QStringLiteral("reveal ") + u.toLocalFile(); },
                                                   [&](const QString &p) { done << QStringLiteral("info ") + p; },
                                                   [&](const QString &p) { done << QStringLiteral("look ") + p; }});
    // In order: the row reported as removed, the row without a URL, the item without a row object,
    // an index past the end, and no row at all.
    for (int row : {1, 2, 3, 4, -1}) {
        EXPECT_FALSE(controller.menuForClickedRow(row)) << row;
    }
    // The test owns the returned menu and deletes it at the end.
    QMenu *menu = controller.menuForClickedRow(0);
    ASSERT_TRUE(menu);
    QStringList titles;
    for (QAction *action : menu->actions())
        titles << action->text();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Show in Finder"), QStringLiteral("Get Info"), QStringLiteral("Quick Look")}));
    // Triggered in menu order, so the log also proves that each title is tied to its own callback.
    // The first callback gets a URL, the other two a plain path.
    for (QAction *action : menu->actions())
        action->trigger();
    EXPECT_EQ(done, (QStringList{QStringLiteral("reveal ") + path, QStringLiteral("info ") + path, QStringLiteral("look ") + path}));
    EXPECT_EQ(outline.selectedRow(), -1) << "the menu does not select";
    delete menu;
}

} // namespace
} // namespace purgo
