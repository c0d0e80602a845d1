/*
 * Fills, lays out and paints the rows of the removal-history table: a header cell for a session, a
 * cell for a removed item, and the row views that draw the card behind them. Both cells hold their
 * view model weakly and are told of changes through a small `Links` object, while presses go out
 * to a weakly held listener. `configure` binds a cell to its model, sets the texts and ends in
 * `layoutContent`, which places the children by hand and runs again on every resize. Texts and
 * hidden flags must therefore be set before the layout, which reads them. Widths shared by the
 * file rows are measured once and kept, so that the columns line up from row to row.
 */
#include "screens/history/HRRestorationRows.h"

#include "toolkit/ui-kit/controls/CheckboxWithAccentBackground.h"
#include "toolkit/ui-kit/controls/DisclosureButton.h"
#include "toolkit/ui-kit/views/CommonComponentsDrawer.h"
#include "toolkit/ui-kit/views/LayoutHelpers.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "engine/history/model/HRStringsLocalizable.h"
#include "screens/history/HRHistoryWidgets.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/cocoa/ViewExtensions.h"
#include "platform/Dispatch.h"
#include "foundation/utilities/StringExtensions.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace purgo {

namespace {

// Used by the cells for placing their children and by the row views for painting, so the contents
// stay inside the painted card.
constexpr double Inset = HRFilesTableRowViewSettings::horizontalInset;
constexpr double CheckboxSize = 16;
constexpr double ActionButtonSize = 24;
// Children of a session cell are centred in this height rather than in the widget's own: the
// middle is at 16.5, so the 16-point check box starts at 8.5.
constexpr double SessionContentHeight = 33; // the session row less its bottom inset

// The status and size texts' styles.
constexpr FigmaTextStyle StatusStyle = FigmaTextStyle::body_302;
constexpr FigmaTextStyle SizeStyle = FigmaTextStyle::footnote_2;

// Every name other than `tq_figma_text_7` gives `text_5`, so a new colour name in the status model
// has no effect until it is added here.
FigmaColor paletteColour(const QString &name)
{
    return name == QStringLiteral("tq_figma_text_7") ? FigmaColor::text_7 : FigmaColor::text_5;
}

// The longest of the texts by characters (the earlier one on equal counts).
QString longest(const QStringList &texts)
{
    // An empty list gives an empty string. The callers measure just the returned text, so the
    // character count stands in for the drawn width.
    QString best;
    for (const QString &text : texts)
        if (text.size() > best.size())
            best = text;
    return best;
}

// The kinds for which the action button has a picture and an action. A kind added here also needs
// its case in `updateActionButtonImages` and `fileActionButtonWasPressed`.
bool isActionStatus(HRRemovalLogStatus::Case kind)
{
    return kind == HRRemovalLogStatus::Case::restored || kind == HRRemovalLogStatus::Case::canBeRestored
        || kind == HRRemovalLogStatus::Case::restorationCompletedWithError;
}

void setToolTipOrNone(QWidget *widget, const std::optional<QString> &text)
{
    // Setting an empty string removes the tip left by a previous item. Qt then passes the tool-tip
    // event on to the parent widget, so a child without a tip shows that of its cell.
    widget->setToolTip(text.value_or(QString()));
}

/// A row check box with the pictures of "checkbox0", "checkbox1" and "checkbox2" (read once).
CheckboxWithAccentBackground *makeRowCheckbox(QWidget *parent)
{
    auto *box = new CheckboxWithAccentBackground(parent);
    QHash<int, QImage> images;
    const auto add = [&](int state, const QString &name) {
        const QImage image = historyImage(name);
        // A picture that could not be read is left out of the table instead of being stored as a
        // null image.
        if (!image.isNull())
            images.insert(state, image);
    };
    add(ControlStateValue::off, QStringLiteral("checkbox0"));
    add(ControlStateValue::on, QStringLiteral("checkbox1"));
    add(ControlStateValue::mixed, QStringLiteral("checkbox2"));
    box->setImages(images, historyImage(QStringLiteral("checkbox0")));
    box->setProperty("tag", CheckboxTag);
    return box;
}

} // namespace

// --- session cell ------------------------------------------------------------------------------

/// The cell's shared links to its session: the session holds listeners weakly.
class HRSessionCellView::Links final : public HRRemovalLogSessionViewModelListener, public ExpansionStateListener
{
public:
    explicit Links(HRSessionCellView *cell) : m_cell(cell) {}
    void sessionSelectionChanged(const HRRemovalLogSessionViewModelPtr &, int state) override
    {
        if (m_cell)
            m_cell->sessionSelectionChanged(state);
    }
    void expansionStateChanged(bool expanded) override
    {
        if (m_cell)
            m_cell->expansionStateChanged(expanded);
    }

private:
    // Becomes null when the cell is destroyed. A session that is just notifying its listeners can
    // still hold the links for a moment, and the report then does nothing.
    QPointer<HRSessionCellView> m_cell;
};

HRSessionCellView::HRSessionCellView(QWidget *parent)
    : TableCellView(parent), m_links(std::make_shared<Links>(this))
{
    m_titleLabel = new HRStyledLabel(this);
    m_checkbox = makeRowCheckbox(this);
    m_expandBtn = new CustomDisclosureButton(this);
    connect(m_checkbox, &Button::activated, this, &HRSessionCellView::checkboxWasPressed);
    // The disclosure button's target is the cell.
    connect(m_expandBtn, &CustomDisclosureButton::action, this, &HRSessionCellView::onExpandButtonPressed);
}

HRSessionCellView::~HRSessionCellView()
{
    // Takes the links off the session's expansion listeners while `m_links` still exists; members
    // are destroyed after this body.
    setSession(nullptr);
}

std::shared_ptr<HRRemovalLogSessionViewModelListener> HRSessionCellView::sessionListener() const
{
    // The same object serves both listener interfaces. `setSession` registers it for expansion,
    // while the selection side is handed out here.
    return m_links;
}

void HRSessionCellView::setSession(const HRRemovalLogSessionViewModelPtr &session)
{
    // Table cells can be given another session, and the old one must stop reporting to this cell.
    // If the old session is already gone, `lock` gives null and there is nothing to leave.
    if (const HRRemovalLogSessionViewModelPtr old = m_session.lock(); old && old != session)
        old->listeners().removeListener(std::static_pointer_cast<ExpansionStateListener>(m_links));
    // Has to be worked out before `m_session` is overwritten; afterwards each non-null session
    // would look joined and none would be registered. Configuring the cell again with the same
    // session adds no second registration.
    const bool joined = session && m_session.lock() == session;
    m_session = session;
    if (session && !joined)
        session->listeners().addListener(std::static_pointer_cast<ExpansionStateListener>(m_links));
}

void HRSessionCellView::configure(const HRRemovalLogSessionViewModelPtr &session)
{
    setSession(session);
    // A null session is signed off above, and the texts and the box keep what they showed.
    if (!session)
        return;
    const QString time = HRHistoryDateFormatter::timeString(session->removalDate());
    const HRRemovalLogSessionPtr removal = session->session();
    // A session that also switched a startup program is titled with its time alone.
    const QString title = removal && !removal->hasOnlyRemoval()
        ? time
        : HRStringsLocalizable::buildSessionTitleWithLocalizedDate(time);
    // The time stands alone only if the underlying session is there and holds more than removals;
    // without an underlying session the full title is used.
    m_titleLabel->setAttributedStringValue(
        historyStyledText(title, FigmaColor::text_3, FigmaTextStyle::footnote_3, TextAlignment::left));
    if (session->hasRestorableItems()) {
        m_checkbox->setHidden(false);
        // The box covers 16 to 32 points from the left, so a title at 41 leaves a gap of 9.
        // Without a box the title moves to 17, about where the box would have started.
        m_titleLeftConstraint = 41;
        m_checkbox->setNewState(session->selectionState());
    } else {
        m_checkbox->setHidden(true);
        m_titleLeftConstraint = 17;
    }
    updateToolTips();
    m_isExpanded = session->isExpanded();
    m_expandBtn->setIsExpanded(m_isExpanded);
    // The title's left edge may have changed without any change of size, so no resize event would
    // move it.
    layoutContent();
}

void HRSessionCellView::updateToolTips()
{
    const HRRemovalLogSessionViewModelPtr session = m_session.lock();
    if (!session)
        return;
    std::optional<QString> tip;
    if (!session->hasRestorableItems()) {
        tip = HRStringsLocalizable::cellTooltipCannotSelect();
    } else {
        // The same numbers go to the check box through `setNewState`: 1 when all is selected, 0
        // when nothing is, -1 in between. Any other value leaves the tip empty.
        switch (session->selectionState()) {
        case -1:
            tip = HRStringsLocalizable::checkboxTooltipClickToSelectAll();
            break;
        case 0:
            tip = HRStringsLocalizable::checkboxTooltipSelectToRestoreAll();
            break;
        case 1:
            tip = HRStringsLocalizable::checkboxTooltipAllSelected();
            break;
        default:
            break;
        }
    }
    // The tip is set on the title and the box as well, so the pointer finds the same text over
    // each of them.
    for (QWidget *widget : {static_cast<QWidget *>(this), static_cast<QWidget *>(m_titleLabel),
                            static_cast<QWidget *>(m_checkbox)})
        setToolTipOrNone(widget, tip);
}

void HRSessionCellView::checkboxWasPressed()
{
    // The cell does not change the selection itself; the new state comes back through
    // `sessionSelectionChanged`, which sets the box and the tips together.
    if (const auto listener = m_listener.lock())
        listener->sessionCellCheckboxPressed(*this);
}

void HRSessionCellView::sessionSelectionChanged(int state)
{
    m_checkbox->setNewState(state);
    updateToolTips();
}

void HRSessionCellView::expansionStateChanged(bool expanded)
{
    // The block may run after the cell is gone, hence the guarded pointer instead of `this`. A
    // report of the state already shown, such as the echo of the cell's own button, ends here
    // without touching the button.
    platform::onMain([cell = QPointer<HRSessionCellView>(this), expanded] {
        if (!cell || cell->m_isExpanded == expanded)
            return;
        cell->m_isExpanded = expanded;
        cell->m_expandBtn->setIsExpanded(expanded);
    });
}

void HRSessionCellView::onExpandButtonPressed()
{
    // The target is fixed before the listener is called, because the listener may change the
    // session and its report may already update `m_isExpanded`. Toggling the member afterwards
    // could then turn the button back.
    const bool expanded = !m_isExpanded;
    if (const auto listener = m_listener.lock())
        listener->cellViewExpandedStateChanged(*this, expanded);
    m_isExpanded = expanded;
    m_expandBtn->setIsExpanded(expanded);
}

void HRSessionCellView::setBackgroundStyle(BackgroundStyle style)
{
    TableCellView::setBackgroundStyle(style);
    // The selected state belongs to the row view, so it is asked for only while the cell sits in
    // one.
    if (qobject_cast<TableRowView *>(parentWidget()))
        m_checkbox->updateWithEmphasizeState(getRowViewSelectedState(this));
}

void HRSessionCellView::resizeEvent(QResizeEvent *event)
{
    TableCellView::resizeEvent(event);
    layoutContent();
}

void HRSessionCellView::layoutContent()
{
    const double left = Inset + contentsMargins().left();
    const double right = width() - Inset;
    const double midY = SessionContentHeight / 2;
    m_checkbox->setGeometry(QRectF(left + 16, midY - CheckboxSize / 2, CheckboxSize, CheckboxSize).toRect());
    const double buttonSize = 20;
    // The button covers the stretch from 32 to 12 points before the right edge. The title below
    // ends at 40, which leaves 8 points between them, and its width is held at zero when the row
    // is too narrow.
    m_expandBtn->setGeometry(QRectF(right - 12 - buttonSize, midY - buttonSize / 2, buttonSize, buttonSize).toRect());
    const double titleLeft = left + m_titleLeftConstraint;
    m_titleLabel->setGeometry(
        QRectF(titleLeft, 0, std::max(0.0, right - 40 - titleLeft), SessionContentHeight).toRect());
}

// --- file cell ---------------------------------------------------------------------------------

class HRRestorationFileCellView::Links final : public HRRemovalLogViewModelListener
{
public:
    explicit Links(HRRestorationFileCellView *cell) : m_cell(cell) {}
    void selectionChanged(bool selected) override
    {
        if (m_cell)
            m_cell->m_checkbox->setNewState(selected ? ControlStateValue::on : ControlStateValue::off);
    }
    void itemChanged() override
    {
        // Runs the whole refresh, since a change of status can alter the texts, the tips, the
        // colours and the columns.
        if (m_cell)
            m_cell->refresh();
    }

private:
    QPointer<HRRestorationFileCellView> m_cell;
};

HRRestorationFileCellView::HRRestorationFileCellView(QWidget *parent)
    : TableCellViewWithTracking(parent), m_maxWidthOfSize(computeMaxWidthOfSize()),
      m_links(std::make_shared<Links>(this))
{
    m_checkbox = makeRowCheckbox(this);
    m_pathLabel = new HRStyledLabel(this);
    m_sizeLabel = new HRStyledLabel(this);
    m_statusLabel = new HRStyledLabel(this);
    m_fileActionButton = new Button(this);
    m_fileActionButton->setImagePosition(ImagePosition::imageOnly);
    // The button stays hidden until the pointer is over a row whose status offers an action; see
    // `updateActionButtonVisibility`.
    m_fileActionButton->setHidden(true);
    m_statusLabel->setHidden(true);
    connect(m_checkbox, &Button::activated, this, &HRRestorationFileCellView::checkboxWasPressed);
    connect(m_fileActionButton, &Button::activated, this, &HRRestorationFileCellView::fileActionButtonWasPressed);
    // Without tracking, Qt sends move events only while a mouse button is held, and
    // `mouseMoveEvent` could not follow the pointer over the row.
    setMouseTracking(true);
}

HRRestorationFileCellView::~HRRestorationFileCellView() = default;

std::shared_ptr<HRRemovalLogViewModelListener> HRRestorationFileCellView::itemListener() const
{
    // The cell registers this nowhere itself: neither `setItem` nor `configure` joins the item's
    // listeners.
    return m_links;
}

double HRRestorationFileCellView::computeMaxWidthOfSize()
{
    // Measured on the first call and kept for the rest of the run, so all file cells share one
    // size column.
    static const double width = [] {
        QStringList candidates{StringFileSize::convertToStringFromFileSize(0)};
        // The prefix makes a long number in each unit: if 1000 bytes read "1 KB", the candidate is
        // "111.1 KB".
        for (const std::uint64_t bytes : {1ULL, 1000ULL, 1000000ULL, 1000000000ULL, 1000000000000ULL})
            candidates.append(QStringLiteral("111.") + StringFileSize::convertToStringFromFileSize(bytes));
        // At least 59 points. The dropped fraction is covered by the 4 points of padding that
        // `layoutContent` adds.
        return std::max(59.0, std::trunc(historyTextWidth(longest(candidates), SizeStyle)));
    }();
    return width;
}

double HRRestorationFileCellView::maxStatusWidth()
{
    static const double width = [] {
        QStringList texts;
        for (const HRRemovalLogStatus &status : measuredStatuses())
            texts.append(status.statusText());
        // The status column is at least 100 points wide, even if the longest status text in the
        // current language is shorter.
        return std::max(100.0, std::trunc(historyTextWidth(longest(texts), StatusStyle)));
    }();
    return width;
}

double HRRestorationFileCellView::switchStatusWidth()
{
    // Takes the wider of the two words, rounded up, so either one fits in the same column.
    static const double width = std::ceil(std::max(historyTextWidth(HRStringsLocalizable::enabledStatus(), StatusStyle),
                                                   historyTextWidth(HRStringsLocalizable::disabledStatus(), StatusStyle)));
    return width;
}

void HRRestorationFileCellView::setItem(const HRLogViewModelPtr &item)
{
    m_item = item;
    updateActionButtonImages();
}

void HRRestorationFileCellView::configure(const HRLogViewModelPtr &item)
{
    setItem(item);
    // A row without an item, or with one that cannot be restored, shows no box, so it offers
    // nothing to select.
    m_checkbox->setHidden(!item || !item->isRestorable());
    if (item && item->isRestorable())
        m_checkbox->setNewState(item->selected() ? ControlStateValue::on : ControlStateValue::off);
    // The box covers 20 to 36 points from the left, so the path starts 11 points after it. Rows
    // without a box keep the same start unless their path would be cut.
    m_pathLeftConstraint = 47;
    refresh();
}

void HRRestorationFileCellView::refresh()
{
    // The order matters at the end: `updateStatus` already lays the row out, but with the former
    // path width and size label. The layout in `updateColumns` is the one that sees all the new
    // values, so it has to come last.
    updateStatus();
    updateToolTips();
    updatePath();
    updateSize();
    updateColumns();
}

void HRRestorationFileCellView::updateActionButtonImages()
{
    const HRLogViewModelPtr item = m_item.lock();
    if (!item)
        return;
    switch (item->status().kind()) {
    case HRRemovalLogStatus::Case::restored:
        m_fileActionButton->setImage(historyImage(QStringLiteral("history_reveal_base")));
        m_fileActionButton->setAlternateImage(historyImage(QStringLiteral("history_reveal_pressed")));
        break;
    case HRRemovalLogStatus::Case::canBeRestored:
    case HRRemovalLogStatus::Case::restorationCompletedWithError:
        m_fileActionButton->setImage(historyImage(QStringLiteral("history_restore_base")));
        m_fileActionButton->setAlternateImage(historyImage(QStringLiteral("history_restore_pressed")));
        break;
    // The old pictures stay for these kinds, which does not show, as
    // `updateActionButtonVisibility` hides the button for them.
    case HRRemovalLogStatus::Case::undefined:
    case HRRemovalLogStatus::Case::restorationNotAvailable:
    case HRRemovalLogStatus::Case::customStatus:
        break;
    }
}

void HRRestorationFileCellView::updateActionButtonVisibility(bool pointerOver)
{
    const HRLogViewModelPtr item = m_item.lock();
    // All the conditions must hold together: an item that still exists, a status with an action,
    // an active item, and the pointer over the row.
    const bool shows = item && isActionStatus(item->status().kind()) && item->isActive() && pointerOver;
    m_fileActionButton->setHidden(!shows);
}

void HRRestorationFileCellView::updateStatus()
{
    const HRLogViewModelPtr item = m_item.lock();
    // When the item is gone an undefined status stands in, and the label is hidden and emptied
    // below.
    const HRRemovalLogStatus status = item ? item->status() : HRRemovalLogStatus::undefined();
    m_statusLabel->setHidden(!item || status.hidesStatusLabel());
    const FigmaColor colour = item ? paletteColour(status.statusLabelColor()) : FigmaColor::text_7;
    m_statusLabel->setAttributedStringValue(
        historyStyledText(item ? item->statusText() : QString(), colour, StatusStyle, TextAlignment::left));
    // Rounded up, because `layoutContent` uses it as the least width of the status column; a lost
    // fraction could cut the text.
    m_statusTextWidth = std::ceil(historyTextWidth(m_statusLabel->stringValue(), StatusStyle));
    layoutContent(); // the path takes the status's column while there is none
}

std::optional<QString> HRRestorationFileCellView::actionButtonToolTip() const
{
    const HRLogViewModelPtr item = m_item.lock();
    if (!item)
        return std::nullopt;
    switch (item->status().kind()) {
    case HRRemovalLogStatus::Case::canBeRestored:
        return HRStringsLocalizable::tooltipRestoreForActionButton();
    case HRRemovalLogStatus::Case::restored:
        return HRStringsLocalizable::tooltipShowInFinderForActionButton();
    case HRRemovalLogStatus::Case::undefined:
    case HRRemovalLogStatus::Case::restorationNotAvailable:
    case HRRemovalLogStatus::Case::restorationCompletedWithError:
    case HRRemovalLogStatus::Case::customStatus:
        break;
    }
    return std::nullopt;
}

std::optional<QString> HRRestorationFileCellView::rowToolTip() const
{
    const HRLogViewModelPtr item = m_item.lock();
    if (!item)
        return std::nullopt;
    const QString path = item->originalUrl().path();
    switch (item->status().kind()) {
    case HRRemovalLogStatus::Case::canBeRestored:
        return HRStringsLocalizable::tooltipCellRestorableWithPath(path);
    case HRRemovalLogStatus::Case::restored:
        return HRStringsLocalizable::tooltipCellCannotSelectRestoredWithPath(path);
    case HRRemovalLogStatus::Case::restorationNotAvailable:
        return HRStringsLocalizable::tooltipCellCannotSelectNotRestorableWithPath(path);
    case HRRemovalLogStatus::Case::undefined:
    case HRRemovalLogStatus::Case::restorationCompletedWithError:
    case HRRemovalLogStatus::Case::customStatus:
        break;
    }
    // Kinds without a sentence of their own still show the full path, which the middle-truncated
    // label may not.
    return path;
}

void HRRestorationFileCellView::updateToolTips()
{
    setToolTipOrNone(m_fileActionButton, actionButtonToolTip());
    setToolTipOrNone(this, rowToolTip());
}

void HRRestorationFileCellView::updatePath()
{
    const HRLogViewModelPtr item = m_item.lock();
    m_pathLabel->setAttributedStringValue(historyStyledText(item ? item->title() : QString(), FigmaColor::text_3,
                                                            FigmaTextStyle::body_301, TextAlignment::left,
                                                            LineBreakMode::byTruncatingMiddle));
    // `layoutContent` compares this with the room on offer to decide whether the path would be
    // cut.
    m_pathTextWidth = m_pathLabel->sizeHint().width();
}

void HRRestorationFileCellView::updateSize()
{
    const HRLogViewModelPtr item = m_item.lock();
    if (!item || !item->isFileLog()) {
        // The hidden flag is also what tells `layoutContent` that the row has no size column.
        m_sizeLabel->setHidden(true);
        return;
    }
    m_sizeLabel->setHidden(false);
    m_sizeLabel->setAttributedStringValue(historyStyledText(StringFileSize::convertToStringFromFileSize(item->size()),
                                                            paletteColour(item->status().sizeLabelColor()), SizeStyle,
                                                            TextAlignment::left));
}

void HRRestorationFileCellView::updateColumns()
{
    const HRLogViewModelPtr item = m_item.lock();
    m_sizeLeadingConstraint = m_maxWidthOfSize + 1;
    m_statusLeadingConstraint = m_sizeLeadingConstraint + maxStatusWidth() + 20;
    static const double restoredWidth = historyTextWidth(HRRemovalLogStatus::restored().statusText(), StatusStyle);
    m_statusTrailingConstraint = item && item->isActive() ? m_statusLeadingConstraint - restoredWidth - 20
                                                          : m_sizeLeadingConstraint;
    layoutContent();
}

void HRRestorationFileCellView::layoutContent()
{
    // From the right edge of the card: the action button, the status column, the size column;
    // the path takes what is left after the check box.
    const double left = Inset + contentsMargins().left();
    const double right = width() - Inset - 8;
    const double h = height();
    // The button's place is kept free even while it is hidden, so the columns do not jump when the
    // pointer enters the row.
    const QRectF action(right - ActionButtonSize, (h - ActionButtonSize) / 2, ActionButtonSize, ActionButtonSize);
    m_fileActionButton->setGeometry(action.toRect());
    const double statusRight = action.left() - 8;
    m_checkbox->setGeometry(QRectF(left + 20, (h - CheckboxSize) / 2, CheckboxSize, CheckboxSize).toRect());
    // Each text gets 2 points of padding on either side, as text fields draw it. A row without
    // a status gives its column to the path, so that long paths can be told apart.
    const bool hasStatus = !m_statusLabel->isHidden() && !m_statusLabel->stringValue().isEmpty();
    // A row without a size (a switched startup program, the Dock) has the room of both
    // columns for its title: its status stands at the right end, as wide as a switch's word.
    const bool hasSize = !m_sizeLabel->isHidden();
    const bool hasCheckbox = !m_checkbox->isHidden();
    const double ownStatusWidth = hasStatus ? m_statusTextWidth + 1 : 0.0; // as its label needs it
    // The 4 points of padding are added only when there is a status. With a widest status of 100
    // and a switch word of 50, a row with a size gets 104, one without gets 54, and one without a
    // status gets 0.
    const double sharedStatusWidth =
        !hasStatus ? 0.0 : (hasSize ? maxStatusWidth() : std::min(maxStatusWidth(), switchStatusWidth())) + 4;
    // The rows line up their paths after the check box's place and their sizes before the widest
    // status; a row whose path would be cut there gives it the room it does not use itself: the
    // place of a check box it does not show and the part of the status column its status leaves.
    const auto place = [&](double pathInset, double statusWidth) {
        // The column ends at `statusRight` and grows to the left, never narrower than the row's
        // own status text.
        const QRectF status(statusRight - std::max(statusWidth, ownStatusWidth), 0, std::max(statusWidth, ownStatusWidth), h);
        const QRectF size(status.left() - (hasStatus ? 16 : 0) - m_maxWidthOfSize - 4, 0, m_maxWidthOfSize + 4, h);
        const double pathLeft = left + pathInset;
        const double pathRight = hasSize ? size.left() - 16 : status.left() - (hasStatus ? 16 : 0);
        return std::tuple{status, size, QRectF(pathLeft, 0, std::max(0.0, pathRight - pathLeft), h)};
    };
    // Take a card 600 wide, a size width of 59 and a widest status of 100. The status then starts
    // at 456, the size at 377, and the path gets 47 to 361, or 314 points. If the path needs 330
    // and the row's own status 61, the second placing moves the status to 499 and the size to 420.
    // The path now reaches 404 and has 357 points, or 384 when no box is shown and it starts at
    // 20.
    auto [status, size, path] = place(m_pathLeftConstraint, sharedStatusWidth);
    if (path.width() < m_pathTextWidth)
        std::tie(status, size, path) = place(hasCheckbox ? m_pathLeftConstraint : 20.0, ownStatusWidth);
    m_statusLabel->setGeometry(status.toRect());
    m_sizeLabel->setGeometry(size.toRect());
    m_pathLabel->setGeometry(path.toRect());
}

void HRRestorationFileCellView::checkboxWasPressed()
{
    const auto listener = m_listener.lock();
    if (listener)
        listener->fileCellCheckboxPressed(*this);
    // The item's own report sets the box; a press the item refused must not leave it flipped.
    if (const HRLogViewModelPtr item = m_item.lock())
        m_checkbox->setNewState(item->selected() ? ControlStateValue::on : ControlStateValue::off);
}

void HRRestorationFileCellView::fileActionButtonWasPressed()
{
    const HRLogViewModelPtr item = m_item.lock();
    const auto listener = m_listener.lock();
    if (!item || !listener)
        return;
    switch (item->status().kind()) {
    case HRRemovalLogStatus::Case::canBeRestored:
    // An item whose restoration ended with an error is offered for restoring again, the same way
    // as one not yet restored.
    case HRRemovalLogStatus::Case::restorationCompletedWithError:
        listener->fileCellRestore(*this);
        break;
    case HRRemovalLogStatus::Case::restored:
        listener->fileCellShowInFinder(*this);
        break;
    case HRRemovalLogStatus::Case::undefined:
    case HRRemovalLogStatus::Case::restorationNotAvailable:
    case HRRemovalLogStatus::Case::customStatus:
        break;
    }
}

std::unique_ptr<QMenu> HRRestorationFileCellView::menu()
{
    const HRLogViewModelPtr item = m_item.lock();
    const HRCustomActionPerformerPtr performer = item ? item->contextMenuActionsPerformer() : nullptr;
    // Null means there is no menu: the item is gone or has no performer. Otherwise the caller owns
    // the new menu.
    return performer ? makeHistoryContextMenu(performer->menu()) : nullptr;
}

void HRRestorationFileCellView::setBackgroundStyle(BackgroundStyle style)
{
    TableCellViewWithTracking::setBackgroundStyle(style);
    const bool selected = getRowViewSelectedState(this);
    // The box is updated only when the selected state really changes, not on each change of
    // background style.
    if (selected != m_isSelected) {
        m_isSelected = selected;
        m_checkbox->updateWithEmphasizeState(selected);
    }
}

void HRRestorationFileCellView::mouseEntered(const MouseCrossingEvent &event)
{
    TableCellViewWithTracking::mouseEntered(event);
    // The status may have changed since `setItem`, so the pictures are chosen again before the
    // button can appear.
    updateActionButtonImages();
    if (!m_item.lock())
        m_statusLabel->setHidden(true);
    updateActionButtonVisibility(isMouseOverVisiblePart(this));
}

void HRRestorationFileCellView::mouseExited(const MouseCrossingEvent &event)
{
    TableCellViewWithTracking::mouseExited(event);
    // The pointer's actual position decides, not the kind of event; entering, moving and leaving
    // share this one test.
    updateActionButtonVisibility(isMouseOverVisiblePart(this));
}

void HRRestorationFileCellView::mouseMoveEvent(QMouseEvent *event)
{
    TableCellViewWithTracking::mouseMoveEvent(event);
    updateActionButtonVisibility(isMouseOverVisiblePart(this));
}

void HRRestorationFileCellView::resizeEvent(QResizeEvent *event)
{
    TableCellViewWithTracking::resizeEvent(event);
    layoutContent();
}

// --- row views ---------------------------------------------------------------------------------

bool isRowEmphasized(const TableRowView &row)
{
    const QWidget *table = row.parentWidget();
    // Focus has to be on the table, the row's direct parent. A row without a parent counts as not
    // emphasized.
    return table && table->hasFocus();
}

HRFilesTableSessionRowView::HRFilesTableSessionRowView(QWidget *parent) : TableRowView(parent)
{
    setObjectName(identifier);
    // The card has rounded corners and side insets, so the row does not cover its whole rectangle
    // and Qt must still paint what lies behind it.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void HRFilesTableSessionRowView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    // The card is painted before the base class draws, so whatever the base adds lies on top of
    // it.
    CommonComponentsDrawer::drawSessionRowBackground(painter, DynamicColor(QColor(Qt::transparent)),
                                                     color(FigmaColor::bg_5), color(FigmaColor::stroke_1), 8, Inset,
                                                     QRectF(rect()), EdgeInsets{0, 0, 4, 0});
    TableRowView::drawRect(painter, dirtyRect);
}

void HRFilesTableSessionRowView::drawSelectionInRect(QPainter &painter, const QRectF &)
{
    // Shape, border and insets repeat those of `drawRect`, so the selection covers the card
    // exactly. Without focus the fill is also the same, and the row looks like an unselected one.
    const FigmaColor fill = isRowEmphasized(*this) ? FigmaColor::bg_4 : FigmaColor::bg_5;
    CommonComponentsDrawer::drawSessionRowBackground(painter, DynamicColor(QColor(Qt::transparent)), color(fill),
                                                     color(FigmaColor::stroke_1), 8, Inset, QRectF(rect()),
                                                     EdgeInsets{0, 0, 4, 0});
}

HRFilesTableFileRowView::HRFilesTableFileRowView(QWidget *parent) : TableRowView(parent)
{
    setObjectName(identifier);
}

void HRFilesTableFileRowView::setLastInSection(bool last)
{
    m_isLastInSection = last;
    // The flag decides whether the separator is drawn, so the row has to be repainted.
    update();
}

bool HRFilesTableFileRowView::isNextRowSelected() const
{
    const auto *table = qobject_cast<const TableView *>(parentWidget());
    if (!table || table->selectedRow() < 0)
        return false;
    // The row view keeps no index, so it looks up its own row by its centre; `geometry` is already
    // in the table's coordinates. With row 4 selected, the view of row 3 answers true.
    const int row = table->rowAtPoint(QPointF(geometry().center()));
    return row >= 0 && table->selectedRow() == row + 1;
}

bool HRFilesTableFileRowView::drawsSeparator() const
{
    // A line would touch the rounded selection shape of this row or the one below, and after the
    // last row there is nothing left to separate.
    return !m_isLastInSection && !isSelected() && !isNextRowSelected();
}

void HRFilesTableFileRowView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    TableRowView::drawRect(painter, dirtyRect);
    // One point high along the bottom edge, drawn after the base class so that its drawing does
    // not cover the line.
    if (drawsSeparator())
        painter.fillRect(QRectF(Inset, height() - 1, std::max(0.0, width() - 2 * Inset), 1),
                         color(FigmaColor::stroke_2).resolved());
}

void HRFilesTableFileRowView::drawSelectionInRect(QPainter &painter, const QRectF &)
{
    // Kept one point off the top and bottom, so a row 40 high gets a shape of 38 and does not
    // touch its neighbours. With focus the shape has a border; without it, only a fill.
    const QRectF shape = QRectF(rect()).adjusted(Inset, 1, -Inset, -1);
    if (isRowEmphasized(*this))
        CommonComponentsDrawer::drawRectangleWithRect(painter, shape, 8, color(FigmaColor::bg_4),
                                                      color(FigmaColor::stroke_1), 1);
    else
        CommonComponentsDrawer::drawRectangleWithRect(painter, shape, 8, color(FigmaColor::stroke_10), std::nullopt, 1);
}

} // namespace purgo
