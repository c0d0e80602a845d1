#pragma once

#include "toolkit/ui-kit/views/CommonComponentsDrawer.h"

#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

#include <memory>
#include <variant>

namespace purgo {

class ValueTracker;


/// A row object of the review list that is no group name, marker or spacer: an application row
/// and an update row open a group frame, a file row continues it.
class ReviewRowObject
{
public:
    virtual ~ReviewRowObject() = default;
    [[nodiscard]] virtual bool opensGroupFrame() const = 0;
};

/// One row of the review list: a group's name (or the "emptyRow" marker between groups), the
/// height of the spacer that closes a group frame, or a row object.
using ReviewRowItem = std::variant<QString, double, std::shared_ptr<ReviewRowObject>>;

/// The kind of a review row view.
struct SelectedFilesRowViewType
{
    enum class Kind { cellBackgroudType, section, empty };

    Kind kind = Kind::empty;
    /// The row's part of the group frame (`cellBackgroudType` only).
    CellBackgroundType cellBackgroundType = CellBackgroundType::single;

    friend bool operator==(const SelectedFilesRowViewType &, const SelectedFilesRowViewType &) = default;
};

/// The row kind of an item: "emptyRow" empty, another text a section, a spacer the bottom of a
/// frame, a row that opens a frame its top, anything else its middle.
[[nodiscard]] SelectedFilesRowViewType rowViewTypeForItem(const ReviewRowItem &item);

/// The width of the widest size label of the review cells, shared by every review cell.
[[nodiscard]] std::shared_ptr<ValueTracker> sizeLabelWidthCellTracker();

/// A row of the review list: a row inside a group frame draws its part of the rounded frame;
/// group names and the rows between groups draw nothing. Never draws a selection.
class RemoveListRowView final : public QWidget
{
    Q_OBJECT

public:
    /// The distance of the group frames from the list's edges.
    static constexpr double removeListTableViewBorderOffset = 10.0;

    explicit RemoveListRowView(QWidget *parent = nullptr);

    [[nodiscard]] const SelectedFilesRowViewType &type() const { return m_type; }
    /// Redraws the row.
    void setType(const SelectedFilesRowViewType &type);
    /// Draws a row of `type` in `rect`: its part of the group frame, or nothing.
    static void drawRow(QPainter &painter, const QRectF &rect, const SelectedFilesRowViewType &type);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SelectedFilesRowViewType m_type;
};

/// Gives the review list its row views; the list is held weakly.
class SelectedFilesRowViewsProvider final
{
public:
    [[nodiscard]] static QString emptyRowID() { return QStringLiteral("emptyRow"); }

    explicit SelectedFilesRowViewsProvider(QWidget *outlineView) : m_outlineView(outlineView) {}

    /// A row view of the list with the item's type; null once the list is gone. `reusable`, when
    /// given, is used instead of a new view.
    [[nodiscard]] RemoveListRowView *rowViewForItem(const ReviewRowItem &item, RemoveListRowView *reusable = nullptr) const;

private:
    QPointer<QWidget> m_outlineView;
};

/// The outline of the open context menu's row: 16 points from the list's left edge, 14 points
/// below the row's top for a top-level row and 4 for a nested one (top-down coordinates).
[[nodiscard]] QRectF contextMenuHighlightRect(const QRectF &rowRect, int level);
/// Strokes that outline, 1 point wide, in the stroke-6 colour.
void drawContextMenuHighlight(QPainter &painter, const QRectF &rowRect, int level);

/// The rounded, bordered frame around the review list; its border follows the appearance.
class SelectedFilesContainerView final : public QWidget
{
    Q_OBJECT

public:
    static constexpr double borderWidth = 1.0;
    static constexpr double cornerRadius = 14.0;

    using QWidget::QWidget;

    /// The border colour under the current appearance.
    [[nodiscard]] static QColor borderColor();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
};

} // namespace purgo
