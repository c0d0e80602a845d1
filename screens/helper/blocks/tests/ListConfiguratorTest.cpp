// The block lists' configurator base with a real table: which item changes reload the table and
// which tell the block, the row height, the empty configurator, and pictures of the states.
#include "screens/helper/blocks/ListConfigurator.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace purgo::helper {
namespace {

// The least an item can be: it is not new and ignores being seen, so the tests depend on the
// number of items and their text alone.
struct TextItem final : HelperListItem
{
    explicit TextItem(QString value) : text(std::move(value)) {}
    bool isNew() const override { return false; }
    void markAsSeen() override {}
    QString text;
};

/// A configurator whose rows show their item's text.
class TextListConfigurator final : public BaseBlockListConfigurator<TextItem>
{
public:
    QWidget *viewForRow(QTableView *, int row) override
    {
        // Valid rows run from 0 to the count less one; a row equal to the count already gives no
        // view.
        if (row < 0 || row >= int(items().size()))
            return nullptr;
        // Made without a parent: as an index widget of the table it belongs to the table, which
        // deletes it.
        auto *label = new QLabel(items()[size_t(row)]->text);
        label->setContentsMargins(8, 0, 8, 0);
        return label;
    }
};

/// Stands for the block view: counts the size changes it hears.
class BlockStandIn final : public QObject, public ListConfiguratorChangesListener
{
public:
    void listSizeDidChange() override { ++changes; }
    int changes = 0;
};

// Makes new objects on each call, so two lists share no items even where the names are equal.
std::vector<std::shared_ptr<TextItem>> itemsNamed(const QStringList &names)
{
    std::vector<std::shared_ptr<TextItem>> items;
    for (const QString &name : names)
        items.push_back(std::make_shared<TextItem>(name));
    return items;
}

class ListConfiguratorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_table.horizontalHeader()->hide();
        m_table.verticalHeader()->hide();
        m_table.horizontalHeader()->setStretchLastSection(true);
        m_table.setShowGrid(false);
        m_table.resize(260, 150);
    }
    /// The table as drawn, under build/artefacts.
    void picture(const char *name)
    {
        const QString folder = test::binaryDir() + QStringLiteral("/artefacts");
        // Saving a picture does not create its folder, so the folder is made first; one that
        // exists already is no error.
        QDir().mkpath(folder);
        EXPECT_TRUE(m_table.grab().save(folder + QStringLiteral("/helper-block-list-%1.png").arg(QLatin1String(name))));
    }

    QTableView m_table;
};

TEST_F(ListConfiguratorTest, SameCountReloadsOnlyAnotherCountAlsoTellsTheBlock)
{
    TextListConfigurator configurator;
    BlockStandIn block;
    configurator.setChangesListener(&block);
    configurator.setTableView(&m_table);

    // The count goes from 0 to 3, which is the first size change the block hears.
    configurator.setItems(itemsNamed({"Alpha", "Beta", "Gamma"}));
    auto *model = qobject_cast<ListConfiguratorTableModel *>(m_table.model());
    ASSERT_TRUE(model);
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(block.changes, 1);
    picture("three-rows");

    // Attached after the first fill, so it counts from zero for the changes that follow.
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    configurator.setItems(itemsNamed({"Delta", "Epsilon", "Zeta"}));
    EXPECT_EQ(resets.count(), 1) << "the table is reloaded";
    EXPECT_EQ(block.changes, 1) << "three for three leaves the block's height alone";
    // Reading the label in the table shows that the row views were rebuilt too, not just that the
    // model was reset.
    auto *first = qobject_cast<QLabel *>(m_table.indexWidget(model->index(0, 0)));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text(), QStringLiteral("Delta"));

    // From 3 to 5 both things happen: a second reset and a second report to the block.
    configurator.setItems(itemsNamed({"One", "Two", "Three", "Four", "Five"}));
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(block.changes, 2);
    EXPECT_EQ(model->rowCount(), 5);
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(m_table.rowHeight(row), 26);
    EXPECT_EQ(configurator.numberOfItems(), 5);
    // Five rows end at index 4, so 5 is the first row past the end.
    EXPECT_EQ(configurator.viewForRow(&m_table, 5), nullptr);
    picture("five-rows");
}

TEST_F(ListConfiguratorTest, WithoutTableOrBlockTheItemsAreStillKept)
{
    TextListConfigurator configurator;
    {
        // The listener dies at the end of this scope, before the items are set. The change from 0
        // to 1 would be reported, so a pointer left dangling would be used here.
        BlockStandIn gone;
        configurator.setChangesListener(&gone);
    }
    configurator.setItems(itemsNamed({"Alpha"}));
    EXPECT_EQ(configurator.numberOfItems(), 1);
    EXPECT_EQ(configurator.changesListener(), nullptr) << "held weakly";
    EXPECT_EQ(configurator.rowHeight(), 26.0);
}

TEST_F(ListConfiguratorTest, TheEmptyConfiguratorShowsNoRowsAndMakesNoViews)
{
    EmptyListConfigurator empty;
    BlockStandIn block;
    empty.setChangesListener(&block);
    empty.setTableView(&m_table);
    empty.setItems({});
    // Reloads explicitly, so that the zero rows come from a reload and not from a table that was
    // left untouched.
    reloadListTable(m_table, empty);
    EXPECT_EQ(empty.numberOfItems(), 0);
    EXPECT_EQ(m_table.model()->rowCount(), 0);
    EXPECT_EQ(empty.viewForRow(&m_table, 0), nullptr);
    EXPECT_EQ(empty.rowHeight(), 26.0);
    // Going from no items to no items is no size change.
    EXPECT_EQ(block.changes, 0);
    ListMokeItem item;
    EXPECT_FALSE(item.isNew());
    picture("empty");
}

} // namespace
} // namespace purgo::helper
