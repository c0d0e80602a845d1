#pragma once

#include "toolkit/ui-kit/views/EventHandleViews.h"
#include "engine/default-apps/DefaultApplicationItem.h"
#include "toolkit/cocoa/ImageView.h"
#include "toolkit/cocoa/TableView.h"
#include "toolkit/common-controls/TextField.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>

#include <optional>

/// The application list of the chooser: a table that ignores clicks below its rows, a row view
/// drawn as a rounded card with a thin separator, and the cell of one application.
namespace purgo {

/// A table on which a press outside every row does nothing at all (no selection change, no
/// drag). It remembers the row of the last press, double-click or context-menu request
/// (`clickedRow`, −1 outside the rows) and reports double-clicks on rows.
class IgnoreEmptyAreaEventsTableView final : public EventHandleTableView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IgnoreEmptyAreaEventsTableView)

public:
    explicit IgnoreEmptyAreaEventsTableView(QWidget *parent = nullptr) : EventHandleTableView(parent) {}

    [[nodiscard]] int clickedRow() const { return m_clickedRow; }
    void setClickedRow(int row) { m_clickedRow = row; }

signals:
    /// A double-click on `row` (the table's double action).
    void doubleClicked(int row);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    int m_clickedRow = -1;
};

/// One row of the chooser as a rounded card: palette case 24 at rest, 22 while selected in the
/// focused table of the active window, 184 while selected otherwise; a one-point line (case 21)
/// along its bottom unless it is the last row, selected, or above the selected row.
class SelectDefaultApplicationRowView final : public TableRowView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SelectDefaultApplicationRowView)

public:
    /// "SelectDefaultApplicationRowView" unless changed.
    [[nodiscard]] static QString identifier();

    explicit SelectDefaultApplicationRowView(QWidget *parent = nullptr);

    [[nodiscard]] bool isLastInSection() const { return m_isLastInSection; }
    void setIsLastInSection(bool last);
    [[nodiscard]] bool isNextRowSelected() const { return m_nextRowSelected; }
    void setNextRowSelected(bool selected);
    /// The table that holds the row has the focus in the active window.
    [[nodiscard]] bool isEmphasized() const;
    /// The palette case of the card as it would be drawn now.
    [[nodiscard]] int cardColour() const;
    /// Whether a separator would be drawn now.
    [[nodiscard]] bool drawsSeparator() const;

    void drawRowBackground(QPainter &painter, bool selected);
    void drawBackgroundInRect(QPainter &painter, const QRectF &dirtyRect);
    void drawSelectionInRect(QPainter &painter, const QRectF &dirtyRect) override;
    void drawSeparatorInRect(QPainter &painter, const QRectF &dirtyRect);
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

private:
    bool m_isLastInSection = false;
    bool m_nextRowSelected = false;
};

/// One application of the chooser: its icon, name and date of last use, and a check image on the
/// type's current default (`isSelected`, which is not the table's selection).
class SelectDefaultApplicationCell final : public TableCellView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SelectDefaultApplicationCell)

public:
    static inline const QString Identifier = QStringLiteral("SelectDefaultApplicationCell");

    explicit SelectDefaultApplicationCell(QWidget *parent = nullptr);

    [[nodiscard]] TQTextField *applicationNameLabel() const { return m_applicationNameLabel; }
    [[nodiscard]] TQTextField *dateLabel() const { return m_dateLabel; }
    [[nodiscard]] ImageView *iconIngView() const { return m_iconIngView; }
    [[nodiscard]] ImageView *checkImgView() const { return m_checkImgView; }

    [[nodiscard]] bool isSelected() const { return m_isSelected; }
    /// The check image shows exactly while true.
    void setIsSelected(bool selected);
    /// Shows the item and the date ("-" for none).
    void configure(const DefaultApplicationItemPtr &item, const std::optional<QDateTime> &date);

    void awakeFromNib() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutContent();

    TQTextField *m_applicationNameLabel;
    TQTextField *m_dateLabel;
    ImageView *m_iconIngView;
    ImageView *m_checkImgView;
    bool m_isSelected = false;
};

} // namespace purgo
