// How the remains rows share their width between a name and the line beside it: the name comes
// first, and the text beside it is shortened before the name is.
#include "screens/details/RemainsOutlineCells.h"
#include "screens/details/TreeItemCellViewDisplayItem.h"
#include "engine/files/SimpleFileTree.h"

#include "toolkit/common-controls/TextField.h"

#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

using namespace purgo;

namespace {

struct Shares
{
    int name = 0;     // the name's width
    int nameHint = 0; // what it needs
    int beside = 0;   // the width of the text beside it
    int besideHint = 0;
};

void expectNameComesFirst(const std::vector<Shares> &sweep, bool besideIsElidedText)
{
    bool nameWholeBesideShortened = false;
    for (const Shares &s : sweep) {
        SCOPED_TRACE(testing::Message() << "name " << s.name << "/" << s.nameHint << ", beside " << s.beside << "/" << s.besideHint);
        EXPECT_LE(s.name, s.nameHint);
        if (s.name < s.nameHint) {
            // The name is shortened only once the text beside it is, and it keeps the larger share.
            EXPECT_LT(s.beside, s.besideHint);
            EXPECT_GE(s.name, 2 * s.beside - 8);
        }
        if (s.name == s.nameHint && s.beside > 0 && s.beside < s.besideHint)
            nameWholeBesideShortened = true;
    }
    EXPECT_EQ(sweep.front().name, sweep.front().nameHint) << "a wide row shows the whole name";
    if (!besideIsElidedText)
        EXPECT_EQ(sweep.front().beside, sweep.front().besideHint) << "and the whole text beside it";
    EXPECT_TRUE(nameWholeBesideShortened) << "some width shows the whole name beside a shortened text";
}

} // namespace

TEST(RemainsCellLayout, AGroupHeaderShortensItsCountBeforeItsName)
{
    AppDependenceHeaderCellView cell;
    cell.setSelectable(true);
    cell.setName(QStringLiteral("Application Support"), QStringLiteral("23 file(s) and 16 folder(s)"));
    cell.show();
    std::vector<Shares> sweep;
    for (int width = 900; width >= 160; width -= 10) {
        cell.resize(width, 40);
        QApplication::processEvents();
        const QRect name = cell.nameLabel()->geometry();
        const QRect info = cell.infoLabel()->geometry();
        SCOPED_TRACE(width);
        EXPECT_LT(name.right(), info.left()) << "the two texts do not overlap";
        EXPECT_LE(info.right(), width);
        sweep.push_back({name.width(), cell.nameLabel()->sizeHint().width(), info.width(),
                         cell.infoLabel()->sizeHint().width()});
    }
    expectNameComesFirst(sweep, false);
}

TEST(RemainsCellLayout, AFolderEntryKeepsItsNameWhileItsPathShortens)
{
    TreeItemCellView cell;
    cell.configureWithDisplayItem(TreeItemCellViewDisplayItemImp::withSimpleFileTreeItem(
        SimpleFileTreeItem(false, false, QStringLiteral("Editor Preferences Backup.plist"),
                           QUrl::fromLocalFile(QStringLiteral("/Users/tester/Library/Application Support/Editor/Backups")))));
    cell.show();
    std::vector<Shares> sweep;
    for (int width = 1400; width >= 260; width -= 10) {
        cell.resize(width, 24);
        QApplication::processEvents();
        const QRect title = cell.titleLabel()->geometry();
        const QRect path = cell.pathLabel()->geometry();
        SCOPED_TRACE(width);
        EXPECT_LT(title.right(), path.left()) << "the two texts do not overlap";
        // The path line is as wide as its room and shortens its text in the middle.
        const int pathNeeds = cell.pathLabel()->fontMetrics().horizontalAdvance(cell.pathLabel()->property("fullText").toString());
        ASSERT_GT(pathNeeds, 0);
        sweep.push_back({title.width(), cell.titleLabel()->sizeHint().width(), std::min(path.width(), pathNeeds), pathNeeds});
    }
    expectNameComesFirst(sweep, true);
}
