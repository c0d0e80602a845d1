#pragma once

#include "engine/helper/model/HelperModel.h"

#include <QtCore/QAbstractTableModel>
#include <QtCore/QPointer>
#include <QtGui/QIcon>
#include <QtWidgets/QTableView>

#include <memory>
#include <vector>

namespace purgo::helper {

/// Told that the number of a list's items changed, so that an expanded block can take its new
/// height (the block view).
class ListConfiguratorChangesListener
{
public:
    virtual ~ListConfiguratorChangesListener() = default;
    virtual void listSizeDidChange() = 0;
};

/// What a block's list asks of its configurator: the number of rows, their height and the
/// cell view of each row.
class ListConfigurator
{
public:
    virtual ~ListConfigurator() = default;
    [[nodiscard]] virtual qsizetype numberOfItems() const = 0;
    /// Points; the same for every row.
    [[nodiscard]] virtual double rowHeight() const = 0;
    /// A new cell view for the row (the table takes it), or null: outside the items, or a
    /// configurator that makes no views.
    [[nodiscard]] virtual QWidget *viewForRow(QTableView *tableView, int row) = 0;
    /// The block view told of size changes; held weakly. It must implement
    /// `ListConfiguratorChangesListener`.
    virtual void setChangesListener(QObject *listener) = 0;
    /// The block's list; held weakly.
    virtual void setTableView(QTableView *tableView) = 0;
};

/// The model a block's table shows its configurator through: one column, one row per item. It
/// holds no data; the cells are the configurator's views, set on the table at each reload.
class ListConfiguratorTableModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListConfiguratorTableModel)

public:
    explicit ListConfiguratorTableModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    [[nodiscard]] int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 1; }
    [[nodiscard]] QVariant data(const QModelIndex &, int) const override { return {}; }

    /// Resets the model to `rows` rows.
    void reload(int rows);

private:
    int m_rows = 0;
};

/// Reloads `table` from `configurator`: the row count, the height of every row and each row's
/// cell view. Gives the table its configurator model on first use.
void reloadListTable(QTableView &table, ListConfigurator &configurator);

/// The common base of the feature blocks' list configurators: holds the items in display
/// order; writing them reloads the table and, when their number changed, tells the block.
/// Main thread.
template<typename Item>
class BaseBlockListConfigurator : public ListConfigurator
{
public:
    using ItemPtr = std::shared_ptr<Item>;
    static constexpr double defaultRowHeight = 26.0;

    void setChangesListener(QObject *listener) override { m_changesListener = listener; }
    [[nodiscard]] ListConfiguratorChangesListener *changesListener() const
    {
        return dynamic_cast<ListConfiguratorChangesListener *>(m_changesListener.data());
    }
    void setTableView(QTableView *tableView) override { m_tableView = tableView; }
    [[nodiscard]] QTableView *tableView() const { return m_tableView.data(); }

    [[nodiscard]] const std::vector<ItemPtr> &items() const { return m_items; }
    virtual void setItems(std::vector<ItemPtr> items)
    {
        const size_t oldCount = m_items.size();
        m_items = std::move(items);
        if (QTableView *table = m_tableView.data())
            reloadListTable(*table, *this);
        if (m_items.size() != oldCount)
            if (ListConfiguratorChangesListener *listener = changesListener())
                listener->listSizeDidChange();
    }

    [[nodiscard]] qsizetype numberOfItems() const override { return qsizetype(m_items.size()); }
    [[nodiscard]] double rowHeight() const override { return defaultRowHeight; }
    [[nodiscard]] QWidget *viewForRow(QTableView *, int) override { return nullptr; }

private:
    QPointer<QObject> m_changesListener;
    QPointer<QTableView> m_tableView;
    std::vector<ItemPtr> m_items;
};

/// The item type of the configurator a block has before its presenter gives it the real one;
/// never new. No instance of it is made.
class ListMokeItem final : public HelperListItem
{
public:
    QIcon actionIcon;
    QIcon icon;

    [[nodiscard]] bool isNew() const override { return false; }
    void markAsSeen() override {}
};

/// The configurator of a block without its presenter's: no items, no views.
class EmptyListConfigurator final : public BaseBlockListConfigurator<ListMokeItem>
{
};

} // namespace purgo::helper
