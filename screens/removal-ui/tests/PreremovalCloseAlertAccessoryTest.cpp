/*
 * Checks the size, the rows and the label of the accessory that lists applications to quit. A
 * helper builds numbered applications, the view is configured with them and a text, and its
 * measured heights are compared with fixed numbers. One test goes straight to the view controller;
 * the other goes through the widget made by its factory and saves a picture of the view.
 */
#include "screens/removal-ui/PreremovalCloseAlertAccessory.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTableWidget>

#include <gtest/gtest.h>

namespace purgo {
namespace {

QList<AppNameWithIcon> apps(int count)
{
    QList<AppNameWithIcon> list;
    for (int i = 0; i < count; ++i)
        list.append({QStringLiteral("Application %1").arg(i + 1), QString(), QStringLiteral("/Applications/A%1.app").arg(i), {}});
    return list;
}

TEST(PreremovalCloseAlertAccessory, TheListGrowsWithItsRowsUpToItsLimit)
{
    const QString text = QStringLiteral("Quit application(s) and click Continue to remove the selected items.");
    struct Row
    {
        int apps;
        int tableHeight;
    };
    // Rows are 26 high: 5 rows need 130 and fit, while 6 would need 156 and stop at 150, as do 20.
    for (const Row &row : {Row{1, 26}, Row{5, 130}, Row{6, 150}, Row{20, 150}}) {
        SCOPED_TRACE(row.apps);
        PreremovalCloseAlertAccessoryViewController view;
        view.configure(apps(row.apps), text);
        EXPECT_EQ(view.tableViewHeight(), row.tableHeight);
        EXPECT_EQ(view.numberOfRows(), row.apps);
        EXPECT_EQ(view.tableView()->rowHeight(0), 26);
        const int textHeight = view.labelBeneath()->heightForWidth(450);
        EXPECT_GT(textHeight, 0);
        EXPECT_EQ(view.width(), 450);
        EXPECT_EQ(view.height(), textHeight + row.tableHeight + 8);
        EXPECT_EQ(view.labelBeneath()->text(), text);
        ASSERT_TRUE(view.viewForRow(row.apps - 1));
        EXPECT_EQ(view.viewForRow(row.apps - 1)->appNameLabel()->text(), QStringLiteral("Application %1").arg(row.apps));
        // Valid rows run from 0 to count - 1; the index just past the end and a negative one both
        // give no view.
        EXPECT_FALSE(view.viewForRow(row.apps));
        EXPECT_FALSE(view.viewForRow(-1));
    }
}

TEST(PreremovalCloseAlertAccessory, GrabOfASixRowList)
{
    auto accessory = PreremovalCloseAlertAccessoryWidget::make();
    auto *widget = static_cast<PreremovalCloseAlertAccessoryWidget *>(accessory.get());
    QList<AppNameWithIcon> list = apps(6);
    // The name holds characters that mean something in HTML; the label must give them back
    // unescaped.
    list[0].name = QStringLiteral("A name with \"quotes\" & <markup>");
    widget->configure(list, QStringLiteral("Quit application(s) and click Continue to remove the selected items."));
    ASSERT_TRUE(widget->view());
    widget->view()->show();
    const QString folder = test::binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    EXPECT_TRUE(widget->view()->grab().save(folder + QStringLiteral("/close-alert-accessory.png")));
    EXPECT_EQ(widget->view()->viewForRow(0)->appNameLabel()->text(), list[0].name) << "names are plain text";
}

} // namespace
} // namespace purgo
