#pragma once

#include "screens/helper/blocks/HelperBlockListeners.h"
#include "toolkit/cocoa/HoverableViews.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtWidgets/QTableView>

#include <memory>
#include <optional>
#include <set>
#include <utility>

namespace purgo {
class ColoredView;
class ImageView;
class PGProgressIndicator;
class TQTextField;
} // namespace purgo

namespace purgo::helper {

class HelperActionButton;
class HelperListItem;
using HelperListItemPtr = std::shared_ptr<HelperListItem>;

/// A row of a block list that draws a light rounded highlight behind itself while the pointer
/// is over it.
class HelperTableCellView : public TableCellViewWithTrackingArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HelperTableCellView)

public:
    explicit HelperTableCellView(QWidget *parent = nullptr);

    /// The highlight's rectangle in a cell of `bounds`.
    [[nodiscard]] static QRectF highlightRect(const QRectF &bounds);

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

protected:
    /// Redraws; subclasses add their own reaction.
    virtual void hoverStateDidChange(bool hovered);
    void hoveredStateDidChange(bool hovered) final { hoverStateDidChange(hovered); }
};

class CellViewWithActionButton;

/// The list configurator of a row with an action button: told when the button was pressed; true
/// means the action started and the row shows its progress.
class CellViewWithActionButtonListener
{
public:
    virtual ~CellViewWithActionButtonListener() = default;
    virtual bool cellDidRequestAction(CellViewWithActionButton &cell) = 0;
};

/// The row of the updates and unused-applications lists: the item's icon and name, a green dot
/// for a new item, and an action button shown while the row is hovered, replaced by a spinning
/// indicator while the row's action runs.
class CellViewWithActionButton final : public HelperTableCellView, public HelperActionButtonDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CellViewWithActionButton)

public:
    static constexpr int rowInset = 6;

    explicit CellViewWithActionButton(QWidget *parent = nullptr);
    ~CellViewWithActionButton() override;

    /// Hides the button, gives it the row's action, styles the dot.
    void awakeFromNib() override;

    /// What a feature shows in its row.
    struct Content
    {
        QImage icon;
        QString name;
        QString buttonTitle;
        QImage buttonImage;
    };
    /// Fills the row for `item`; the button is rebuilt only when its title changes.
    void configure(const HelperListItemPtr &item, const Content &content, bool processing);

    void setListener(const std::weak_ptr<CellViewWithActionButtonListener> &listener) { m_listener = listener; }
    [[nodiscard]] HelperListItemPtr item() const { return m_item.lock(); }
    [[nodiscard]] bool isProcessing() const { return m_isProcessing; }
    void setIsProcessing(bool processing);
    [[nodiscard]] bool appNameLeadingConstraintIsActive() const { return m_appNameLeadingConstraintActive; }

    [[nodiscard]] ImageView *iconImgView() const { return m_iconImgView; }
    [[nodiscard]] TQTextField *appNameLabel() const { return m_appNameLabel; }
    [[nodiscard]] HelperActionButton *actionButton() const { return m_actionButton; }
    [[nodiscard]] PGProgressIndicator *progressIndicator() const { return m_progressIndicator; }
    [[nodiscard]] ColoredView *newBadgeView() const { return m_newBadgeView; }

    /// Button shown while hovered and idle, indicator while processing, dot while not hovered
    /// and new.
    virtual void updateControls();
    void actionButtonStateDidChange(ButtonState state) override;
    void layoutView() override;

protected:
    void hoverStateDidChange(bool hovered) override;

private:
    void onAction();

    ImageView *m_iconImgView;
    TQTextField *m_appNameLabel;
    HelperActionButton *m_actionButton;
    PGProgressIndicator *m_progressIndicator;
    ColoredView *m_newBadgeView;
    bool m_appNameLeadingConstraintActive = false;
    std::weak_ptr<CellViewWithActionButtonListener> m_listener;
    std::weak_ptr<HelperListItem> m_item;
    bool m_isProcessing = false;
    bool m_awoken = false;
};

/// The row of a block list whose cell is `cell`, or -1.
[[nodiscard]] int rowOfCell(const QTableView &table, const QWidget &cell);

/// Watches a block's list while the user scrolls it and reports the rows that were visible and
/// have been scrolled out of view (rows that came into view are never reported).
///
/// A live scroll starts with a press on the scroll bar's knob, or with the first wheel step or
/// click on the bar's arrows or track; it goes on with every change of the scroll position and
/// ends with the knob's release, or 0.2 s of the main queue's clock after the last step. Scroll
/// changes outside a live scroll (a reload, a scroll the block makes) report nothing.
class ScrolledRowsTracker final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScrolledRowsTracker)

public:
    static constexpr qint64 wheelEndDelayMs = 200;
    using RowRange = std::optional<std::pair<int, int>>;

    /// The delegate must be a QObject implementing `ScrolledRowsTrackerDelegate`; held weakly.
    ScrolledRowsTracker(QTableView *tableView, QObject *delegate);
    ~ScrolledRowsTracker() override;

    /// The first and last visible rows; none without a table, a visible area or rows.
    [[nodiscard]] static RowRange visibleRowRange(const QTableView *tableView);

    void willStart();
    void didLive();
    void didEnd();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void stepScrolled();

    QPointer<QObject> m_delegate;
    QPointer<QTableView> m_tableView;
    std::optional<int> m_prevTop;
    std::optional<int> m_prevBottom;
    bool m_sliderDown = false;
    bool m_stepScrolling = false;
    quint64 m_stepGeneration = 0;
};

} // namespace purgo::helper
