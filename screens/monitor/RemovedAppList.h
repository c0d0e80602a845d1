#pragma once

#include "toolkit/cocoa/ImageView.h"
#include "toolkit/cocoa/TableView.h"
#include "toolkit/common-controls/TextField.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtGui/QImage>

class QScrollArea;

namespace purgo {
class SimpleRemainsInfo;
}

namespace purgo::monitor {

/// One row of the removed-applications list: a snapshot of an application's quick leftover
/// search, taken when the row is made.
class RemovedAppDisplayItem final
{
public:
    /// The info's name, the icon of its bundle in the Trash, and its total size (empty while 0).
    explicit RemovedAppDisplayItem(const SimpleRemainsInfo &info);
    RemovedAppDisplayItem(QString name, QImage appIconImage, QString size);

    [[nodiscard]] const QString &name() const { return m_name; }
    [[nodiscard]] const QImage &appIconImage() const { return m_appIconImage; }
    [[nodiscard]] const QString &size() const { return m_size; }

private:
    QString m_name;
    QImage m_appIconImage;
    QString m_size;
};

/// The cell of a row: the application's icon, its name and the size of what it left behind.
class RemovedAppCellView final : public TableCellView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RemovedAppCellView)

public:
    explicit RemovedAppCellView(QWidget *parent = nullptr);

    void updateWithItem(const RemovedAppDisplayItem &item);

    [[nodiscard]] ImageView *iconImgView() const { return m_iconImgView; }
    [[nodiscard]] TQTextField *appNameLabel() const { return m_appNameLabel; }
    [[nodiscard]] TQTextField *sizeLabel() const { return m_sizeLabel; }

    void layoutView() override;

private:
    QPointer<ImageView> m_iconImgView;
    QPointer<TQTextField> m_appNameLabel;
    QPointer<TQTextField> m_sizeLabel;
};

/// The row behind a cell: no selection look, and a separator under every row but the last.
class RemovedAppRowView final : public TableRowView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RemovedAppRowView)

public:
    /// The separator's rectangle in a row of `bounds`: 66 points in from the left, ending 14
    /// points before the right edge, 1 point high at the bottom.
    [[nodiscard]] static QRectF separatorRect(const QRectF &bounds);

    explicit RemovedAppRowView(QWidget *parent = nullptr) : TableRowView(parent) {}

    [[nodiscard]] bool isLastRow() const { return m_isLastRow; }
    void setIsLastRow(bool last);

    void drawSelectionInRect(QPainter &painter, const QRectF &dirtyRect) override;
    void drawSeparatorInRect(QPainter &painter, const QRectF &dirtyRect);
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

private:
    bool m_isLastRow = false;
};

/// The list of applications in the leftovers window when one notice covers several: one row of
/// 41 points per item. The window decides what it shows.
///
///     appList = RemovedAppList::addToContainerView(appsContainer);
///     appList->updateWithItems(items);
class RemovedAppList final : public View, private TableViewDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RemovedAppList)

public:
    static constexpr double RowHeight = 41;

    /// A new list filling `container` (edges tied to the container's); the container owns it.
    static RemovedAppList *addToContainerView(QWidget *container);

    explicit RemovedAppList(QWidget *parent = nullptr);
    ~RemovedAppList() override;

    /// Replaces the items and reloads every row.
    void updateWithItems(QList<RemovedAppDisplayItem> items);
    [[nodiscard]] qsizetype appsCount() const { return m_items.size(); }
    [[nodiscard]] const QList<RemovedAppDisplayItem> &items() const { return m_items; }
    [[nodiscard]] TableView *tableView() const { return m_tableView; }

    void layoutView() override;

private:
    [[nodiscard]] int numberOfRows(const TableView &table) const override;
    [[nodiscard]] QWidget *viewForCell(TableView &table, int column, int row) override;
    [[nodiscard]] double heightOfRow(const TableView &table, int row) const override;
    [[nodiscard]] TableRowView *rowViewForRow(TableView &table, int row) override;

    QList<RemovedAppDisplayItem> m_items;
    QPointer<QScrollArea> m_scrollArea;
    QPointer<TableView> m_tableView;
};

} // namespace purgo::monitor
