/*
 * Fills a table view with the widgets a list configurator supplies, row by row, through a model
 * that is told only the row count.
 */
#include "screens/helper/blocks/ListConfigurator.h"

#include <QtWidgets/QHeaderView>

#include <algorithm>
#include <cmath>
#include <limits>

namespace purgo::helper {

void ListConfiguratorTableModel::reload(int rows)
{
    beginResetModel();
    m_rows = std::max(0, rows);
    endResetModel();
}

void reloadListTable(QTableView &table, ListConfigurator &configurator)
{
    auto *model = qobject_cast<ListConfiguratorTableModel *>(table.model());
    if (!model) {
        model = new ListConfiguratorTableModel(&table);
        table.setModel(model);
    }
    const int rows = int(std::min<qsizetype>(configurator.numberOfItems(), std::numeric_limits<int>::max()));
    // The reset makes the view discard its old index widgets, so it must come before the loop
    // installs new ones.
    model->reload(rows);
    const int height = int(std::lround(configurator.rowHeight()));
    // Rows cannot be resized below the header's minimum, so it is dropped first.
    table.verticalHeader()->setMinimumSectionSize(0);
    table.verticalHeader()->setDefaultSectionSize(height);
    for (int row = 0; row < rows; ++row) {
        table.setRowHeight(row, height);
        // A null view leaves the cell without a widget.
        if (QWidget *view = configurator.viewForRow(&table, row))
            table.setIndexWidget(model->index(row, 0), view);
    }
}

} // namespace purgo::helper
