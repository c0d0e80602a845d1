#pragma once

#include "toolkit/ui-kit/views/LayoutHelpers.h"
#include "toolkit/cocoa/TableView.h"
#include "toolkit/cocoa/ViewController.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QScrollArea>

#include <memory>

namespace purgo {

class TQTextField;

/// A scroll view that never scrolls: wheel events go on, unchanged, to the view around it.
class ScrollDisabledScrollView final : public QScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScrollDisabledScrollView)

public:
    explicit ScrollDisabledScrollView(QWidget *parent = nullptr);

protected:
    void wheelEvent(QWheelEvent *event) override;
};

/// One row of the information table: a title on the left, its value on the right. The title
/// column's width follows a shared `EqualWidthController` when one is set, so that cells sharing
/// it line their values up on the widest title. A value too long for its column is cut in the
/// middle and shown whole as the tool tip.
class InformationTableCellView final : public TableCellView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InformationTableCellView)

public:
    /// The cell's reuse identifier.
    static const QString CellIdentifier;

    explicit InformationTableCellView(QWidget *parent = nullptr);
    ~InformationTableCellView() override;

    void configure(const QString &title, const QString &info);

    [[nodiscard]] const std::shared_ptr<EqualWidthController> &widthController() const { return m_widthController; }
    /// Leaves the previous controller's listeners and joins the new one's.
    void setWidthController(std::shared_ptr<EqualWidthController> controller);
    /// The title column's width.
    [[nodiscard]] double widthConstraint() const { return m_widthConstraint; }

    QPointer<TQTextField> titleLabel;
    QPointer<TQTextField> dataLabel;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class WidthListener;
    void layoutLabels();
    void showInfo();

    std::shared_ptr<EqualWidthController> m_widthController;
    std::shared_ptr<WidthListener> m_listener;
    double m_widthConstraint = 110;
    QString m_info;
};

/// A small two-column table of titles and values (an application's version and dates, a startup
/// item's details). Every row is 26 points high; nothing can be selected.
///
///     auto table = instantiateFromNib<InformationTable>();
///     table->setDatas({{QStringLiteral("Version"), QStringLiteral("2.1")}});
class InformationTable final : public ViewController, public TableViewDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InformationTable)

public:
    struct CellData
    {
        QString title;
        QString info;
        friend bool operator==(const CellData &, const CellData &) = default;
    };
    static constexpr double rowHeight = 26;

    explicit InformationTable(const QString &nibName = QStringLiteral("InformationTable"));
    ~InformationTable() override;

    void loadView() override;

    [[nodiscard]] const QList<CellData> &datas() const { return m_datas; }
    /// Replaces the rows and reloads the table.
    void setDatas(const QList<CellData> &datas);
    /// The controller handed to every cell made from now on (null: none).
    void setWidthController(std::shared_ptr<EqualWidthController> controller) { m_widthController = std::move(controller); }

    QPointer<TableView> tableView;

    // TableViewDelegate
    int numberOfRows(const TableView &table) const override;
    double heightOfRow(const TableView &table, int row) const override;
    QWidget *viewForCell(TableView &table, int column, int row) override;
    bool shouldSelectRow(const TableView &table, int row) const override;

private:
    QList<CellData> m_datas;
    std::shared_ptr<EqualWidthController> m_widthController;
};

} // namespace purgo
