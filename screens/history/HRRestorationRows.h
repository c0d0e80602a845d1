#pragma once

#include "toolkit/ui-kit/views/TableExtensions.h"
#include "engine/history/model/HRViewModels.h"
#include "screens/history/RestorationOutlineView.h"

#include <QtCore/QPointer>

#include <memory>

/// The two kinds of rows of the history's files list: a removal session (its time, a check box
/// for all its restorable files, a disclosure button) and a logged item under it (check box, path,
/// size, status, and while hovered a restore or reveal button), with the row views that draw their
/// rounded backgrounds, selections and separators.
///
///     auto *cell = new HRRestorationFileCellView;
///     cell->setListener(dataSource);
///     cell->configure(fileViewModel);
///     fileViewModel->setViewListener(cell->itemListener());
namespace purgo {

class Button;
class CheckboxWithAccentBackground;
class CustomDisclosureButton;
class HRStyledLabel;
class HRSessionCellView;
class HRRestorationFileCellView;

/// The shared inset of the files list's row backgrounds, selections and separators.
class HRFilesTableRowViewSettings final
{
public:
    static constexpr double horizontalInset = 23.0;
};

class HRSessionCellViewListener
{
public:
    virtual ~HRSessionCellViewListener() = default;
    virtual void sessionCellCheckboxPressed(HRSessionCellView &cell) = 0;
    /// The disclosure button asks to expand (true) or collapse the cell's session.
    virtual void cellViewExpandedStateChanged(HRSessionCellView &cell, bool expanded) = 0;
};

class HRRestorationFileCellViewListener
{
public:
    virtual ~HRRestorationFileCellViewListener() = default;
    virtual void fileCellCheckboxPressed(HRRestorationFileCellView &cell) = 0;
    virtual void fileCellShowInFinder(HRRestorationFileCellView &cell) = 0;
    virtual void fileCellRestore(HRRestorationFileCellView &cell) = 0;
};

/// A session row's content: title (the removal time), check box, disclosure button.
class HRSessionCellView final : public TableCellView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HRSessionCellView)

public:
    explicit HRSessionCellView(QWidget *parent = nullptr);
    ~HRSessionCellView() override;

    [[nodiscard]] std::shared_ptr<HRSessionCellViewListener> listener() const { return m_listener.lock(); }
    void setListener(const std::weak_ptr<HRSessionCellViewListener> &listener) { m_listener = listener; }
    [[nodiscard]] HRRemovalLogSessionViewModelPtr session() const { return m_session.lock(); }
    /// Moves the cell from the old session's expansion listeners to the new one's.
    void setSession(const HRRemovalLogSessionViewModelPtr &session);
    /// What the session's selection reports go to (the data source makes it the session's
    /// listener).
    [[nodiscard]] std::shared_ptr<HRRemovalLogSessionViewModelListener> sessionListener() const;

    [[nodiscard]] HRStyledLabel *titleLabel() const { return m_titleLabel; }
    [[nodiscard]] CheckboxWithAccentBackground *checkbox() const { return m_checkbox; }
    [[nodiscard]] CustomDisclosureButton *expandBtn() const { return m_expandBtn; }
    /// The title's distance from the left edge of the row's card.
    [[nodiscard]] double titleLeftConstraint() const { return m_titleLeftConstraint; }
    [[nodiscard]] bool isExpanded() const { return m_isExpanded; }

    void configure(const HRRemovalLogSessionViewModelPtr &session);
    void checkboxWasPressed();
    void sessionSelectionChanged(int state);
    void updateToolTips();
    /// A session reported its expansion: applied on the main queue.
    void expansionStateChanged(bool expanded);
    void onExpandButtonPressed();

    void setBackgroundStyle(BackgroundStyle style) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class Links;
    void layoutContent();

    std::weak_ptr<HRSessionCellViewListener> m_listener;
    std::weak_ptr<HRRemovalLogSessionViewModel> m_session;
    HRStyledLabel *m_titleLabel = nullptr;
    CheckboxWithAccentBackground *m_checkbox = nullptr;
    double m_titleLeftConstraint = 17;
    CustomDisclosureButton *m_expandBtn = nullptr;
    bool m_isExpanded = false;
    std::shared_ptr<Links> m_links;
};

/// A logged item's row content.
class HRRestorationFileCellView final : public TableCellViewWithTracking, public MenuConfigurableCellView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HRRestorationFileCellView)

public:
    explicit HRRestorationFileCellView(QWidget *parent = nullptr);
    ~HRRestorationFileCellView() override;

    [[nodiscard]] std::shared_ptr<HRRestorationFileCellViewListener> listener() const { return m_listener.lock(); }
    void setListener(const std::weak_ptr<HRRestorationFileCellViewListener> &listener) { m_listener = listener; }
    [[nodiscard]] HRLogViewModelPtr item() const { return m_item.lock(); }
    /// Sets the action button's images for the item's status.
    void setItem(const HRLogViewModelPtr &item);
    /// What the item's reports go to (the data source makes it the item's view listener).
    [[nodiscard]] std::shared_ptr<HRRemovalLogViewModelListener> itemListener() const;

    [[nodiscard]] Button *fileActionButton() const { return m_fileActionButton; }
    [[nodiscard]] HRStyledLabel *pathLabel() const { return m_pathLabel; }
    [[nodiscard]] HRStyledLabel *statusLabel() const { return m_statusLabel; }
    [[nodiscard]] HRStyledLabel *sizeLabel() const { return m_sizeLabel; }
    [[nodiscard]] CheckboxWithAccentBackground *checkbox() const { return m_checkbox; }
    [[nodiscard]] double pathLeftConstraint() const { return m_pathLeftConstraint; }
    [[nodiscard]] double sizeLeadingConstraint() const { return m_sizeLeadingConstraint; }
    [[nodiscard]] double statusLeadingConstraint() const { return m_statusLeadingConstraint; }
    [[nodiscard]] double statusTrailingConstraint() const { return m_statusTrailingConstraint; }
    [[nodiscard]] double maxWidthOfSize() const { return m_maxWidthOfSize; }
    [[nodiscard]] bool isSelected() const { return m_isSelected; }

    /// The width of the status column, for every cell: the longest status text in the status
    /// style, at least 100 points.
    [[nodiscard]] static double maxStatusWidth();
    /// The width of the status of a row without a size (a switched startup program): the
    /// longer of "Enabled" and "Disabled", at the row's right end.
    [[nodiscard]] static double switchStatusWidth();
    /// The width of the size column: the longest size text in the size style, at least 59 points.
    [[nodiscard]] static double computeMaxWidthOfSize();

    void configure(const HRLogViewModelPtr &item);
    void refresh();
    void checkboxWasPressed();
    void fileActionButtonWasPressed();
    /// Shows or hides the action button for the item's status, with the pointer over the cell or
    /// not.
    void updateActionButtonVisibility(bool pointerOver);
    [[nodiscard]] std::optional<QString> actionButtonToolTip() const;
    [[nodiscard]] std::optional<QString> rowToolTip() const;

    // MenuConfigurableCellView
    [[nodiscard]] std::unique_ptr<QMenu> menu() override;

    void setBackgroundStyle(BackgroundStyle style) override;
    void mouseEntered(const MouseCrossingEvent &event) override;
    void mouseExited(const MouseCrossingEvent &event) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    class Links;
    void updateActionButtonImages();
    void updateStatus();
    void updateToolTips();
    void updatePath();
    void updateSize();
    void updateColumns();
    void layoutContent();

    Button *m_fileActionButton = nullptr;
    double m_pathLeftConstraint = 47;
    double m_sizeLeadingConstraint = 0;
    double m_statusLeadingConstraint = 0;
    double m_statusTrailingConstraint = 0;
    HRStyledLabel *m_pathLabel = nullptr;
    HRStyledLabel *m_statusLabel = nullptr;
    CheckboxWithAccentBackground *m_checkbox = nullptr;
    HRStyledLabel *m_sizeLabel = nullptr;
    std::weak_ptr<HRRestorationFileCellViewListener> m_listener;
    std::weak_ptr<HRLogViewModel> m_item;
    const double m_maxWidthOfSize;
    double m_statusTextWidth = 0; // the status's own natural width
    double m_pathTextWidth = 0;   // the width the path takes whole
    bool m_isSelected = false;
    std::shared_ptr<Links> m_links;
};

/// The row view of a session: the head of a rounded section.
class HRFilesTableSessionRowView final : public TableRowView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HRFilesTableSessionRowView)

public:
    static inline const QString identifier = QStringLiteral("HRFilesTableSessionRowView");
    explicit HRFilesTableSessionRowView(QWidget *parent = nullptr);
    /// Never opaque.
    [[nodiscard]] bool isOpaque() const { return false; }
    void setOpaque(bool) {}

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;
    void drawSelectionInRect(QPainter &painter, const QRectF &dirtyRect) override;
};

/// The row view of a logged item: a rounded selection and a separator line below unselected rows.
class HRFilesTableFileRowView final : public TableRowView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HRFilesTableFileRowView)

public:
    static inline const QString identifier = QStringLiteral("HRFilesTableFileRowView");
    explicit HRFilesTableFileRowView(QWidget *parent = nullptr);

    [[nodiscard]] bool isLastInSection() const { return m_isLastInSection; }
    void setLastInSection(bool last);
    /// Whether the row below this one is selected (asked of the table).
    [[nodiscard]] bool isNextRowSelected() const;
    /// Whether the separator line is drawn.
    [[nodiscard]] bool drawsSeparator() const;

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;
    void drawSelectionInRect(QPainter &painter, const QRectF &dirtyRect) override;

private:
    bool m_isLastInSection = false;
};

/// Whether a row view of the files list draws its selection emphasized (its table has the focus).
[[nodiscard]] bool isRowEmphasized(const TableRowView &row);

} // namespace purgo
