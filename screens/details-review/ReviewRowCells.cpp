/*
 * Shows the rows of a removal list: item rows with a size, a result mark and a folder line, and
 * rows for the files related to an item. configureWith fills a cell and ends in layoutContent,
 * which places the parts by hand; a resize or a change of the shared width tracker runs the layout
 * again. Item rows report the width of their right-hand column to that tracker, and both kinds of
 * cell place their hover button by its value, so the buttons line up down the list. Presses go to
 * listeners or to replaceable reveal handlers.
 */
#include "screens/details-review/ReviewRowCells.h"

#include "screens/details/RemainsOutlineCells.h"
#include "screens/details/ReviewPanelViews.h"
#include "engine/texts/AppModelLocalizable.h"
#include "engine/texts/SelectedFilesLocalizable.h"
#include "engine/texts/TextTable.h"
#include "toolkit/ui-kit/controls/DisclosureButton.h"
#include "toolkit/ui-kit/controls/TitleButtons.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/FigmaTextStyle.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "toolkit/ui-kit/views/TickerScrollView.h"
#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/cocoa/ViewExtensions.h"
#include "toolkit/common-controls/TextField.h"
#include "platform/animation/Animation.h"
#include "engine/removal-engine/DependencyDisplaySource.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/files/DepFileItem.h"
#include "foundation/utilities/SystemUtilities.h"
#include "foundation/utilities/WorkspaceIcons.h"

#include <QtCore/QDebug>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>

#include <algorithm>
#include <mutex>

namespace purgo {

namespace {

// Shared by styled(), which converts text with it, and styleTicker(), which takes just its default
// attributes, so labels and tickers are styled by the same route.
std::shared_ptr<MarkupStyleBridge> bridge(FigmaTextStyle style, FigmaColor colour, TextAlignment alignment, LineBreakMode mode)
{
    return MarkupStyleBridge::attributedString(colour, alignment, mode, std::nullopt, std::nullopt, style);
}

// Expects markup. Plain text such as a file name has to pass through
// MarkupStyleBridge::prepareString first, as the callers here do, or a "<" in a name could be read
// as the start of a tag.
AttributedString styled(const QString &markup, FigmaTextStyle style, FigmaColor colour, TextAlignment alignment, LineBreakMode mode)
{
    return bridge(style, colour, alignment, mode)->convertString(markup);
}

/// The image of that name; a missing one is told once and drawn by `draw` instead.
QImage imageOr(const QString &name, const std::function<void(QPainter &)> &draw)
{
    // This test decides only about the warning. The lock guards the set of names already reported,
    // which all callers share.
    if (namedImage(name).isNull()) {
        static std::mutex lock;
        static QSet<QString> told;
        std::lock_guard guard(lock);
        if (!told.contains(name)) {
            told.insert(name);
            qWarning().noquote() << "Review cells: no image" << name << "among the resources; drawing a stand-in";
        }
    }
    // Reached whether or not the image was found; namedImageOrDrawn picks between the two itself.
    return namedImageOrDrawn(name, draw);
}

// The drawn fallback is a disc 14 wide with a margin of 1, so it fills a square of 16, the size of
// the status button. It is green with a tick for the ok name, blue with an "i" for the info name,
// and red with an exclamation mark for any other name.
QImage statusImage(const QString &name)
{
    return imageOr(name, [name](QPainter &p) {
        const bool ok = name == QLatin1String("remove_status_ok");
        const bool info = name == QLatin1String("remove_status_info");
        p.setPen(Qt::NoPen);
        p.setBrush(ok ? QColor(0x34, 0xc7, 0x59) : info ? QColor(0x0a, 0x84, 0xff) : QColor(0xff, 0x45, 0x3a));
        p.drawEllipse(QRectF(1, 1, 14, 14));
        p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (ok) {
            p.drawPolyline(QPolygonF({QPointF(4.8, 8.2), QPointF(7, 10.4), QPointF(11.2, 5.8)}));
        } else if (info) {
            p.drawLine(QPointF(8, 7.2), QPointF(8, 11.5));
            // A single point drawn with the round-capped pen of width 1.8 comes out as a small
            // dot.
            p.drawPoint(QPointF(8, 4.8));
        } else {
            p.drawLine(QPointF(8, 4.5), QPointF(8, 8.8));
            p.drawPoint(QPointF(8, 11.4));
        }
    });
}

/// A display item's icon: the image at the path, else the file manager's icon of the path.
QImage iconAt(const QString &path)
{
    // Without a path there is nothing to ask the file manager about.
    if (path.isEmpty())
        return WorkspaceIcons::genericDocumentIcon();
    // isFile() is false for folders, so an application bundle goes straight to the file manager's
    // icon. A file that cannot be read as an image gives a null QImage and ends up there too.
    if (QFileInfo(path).isFile()) {
        const QImage image(path);
        if (!image.isNull())
            return image;
    }
    return WorkspaceIcons::iconForFile(path);
}

/// The folder ticker's look: footnote 1, text 7, left, cut in the middle.
void styleTicker(TKTickerScrollView *ticker)
{
    ticker->setAttributes(
        bridge(FigmaTextStyle::footnote_1, FigmaColor::text_7, TextAlignment::left, LineBreakMode::byTruncatingMiddle)->defaultAttributes());
    ticker->setLineBreakMode(LineBreakMode::byTruncatingMiddle);
}

// A hidden field takes no height, so it adds nothing to the block of lines being centred.
int textHeight(TQTextField *field)
{
    return field->isHidden() ? 0 : field->sizeHint().height();
}

// What the startup pane reveal shares between calls; the lock guards the handler and the list of
// requests recorded while no handler is set.
struct PaneRevealState
{
    std::mutex lock;
    StartupItemsPaneReveal::Handler handler;
    QList<std::pair<QString, QString>> recorded;
};

PaneRevealState &paneRevealState()
{
    // Built on first use, so it is ready even for a call made during the start-up of another
    // source file's static objects.
    static PaneRevealState state;
    return state;
}

std::mutex &revealLock()
{
    static std::mutex lock;
    return lock;
}

ReviewCellReveal::Handler &revealHandler()
{
    static ReviewCellReveal::Handler handler;
    return handler;
}

} // namespace

// --- outside actions -----------------------------------------------------------------------------

void StartupItemsPaneReveal::setHandler(Handler handler)
{
    std::lock_guard guard(paneRevealState().lock);
    paneRevealState().handler = std::move(handler);
}

bool StartupItemsPaneReveal::hasHandler()
{
    std::lock_guard guard(paneRevealState().lock);
    return bool(paneRevealState().handler);
}

void StartupItemsPaneReveal::reveal(const LoginItemExtItemInterfacePtr &item)
{
    // The handler is copied under the lock and called after the lock is released. Called inside
    // it, a handler that itself used setHandler or hasHandler would block forever, as std::mutex
    // cannot be locked twice by one thread.
    Handler handler;
    {
        std::lock_guard guard(paneRevealState().lock);
        handler = paneRevealState().handler;
        // With no handler the request is recorded under the same lock, so setHandler cannot slip
        // in between the test and the recording.
        if (!handler)
            paneRevealState().recorded.append({PaneId, Anchor});
    }
    if (handler) {
        handler(PaneId, Anchor, item);
        return;
    }
    qInfo().noquote() << "Review: the login items pane" << PaneId << "anchor" << Anchor
                      << "of the system settings is not available here";
}

QList<std::pair<QString, QString>> &StartupItemsPaneReveal::recordedRequests()
{
    return paneRevealState().recorded;
}

void ReviewCellReveal::setHandler(Handler handler)
{
    std::lock_guard guard(revealLock());
    revealHandler() = std::move(handler);
}

// Falls back to the file manager when no handler is set, whereas the startup pane reveal can then
// only record and log the request.
void ReviewCellReveal::reveal(const QUrl &url)
{
    // Copied under the lock and called outside it, so a handler may install another one without
    // blocking.
    Handler handler;
    {
        std::lock_guard guard(revealLock());
        handler = revealHandler();
    }
    if (handler)
        handler(url);
    else
        Workspace::revealInFinderUrl(url);
}

// --- item row cell -------------------------------------------------------------------------------

class SelectedFilesCellView::Links final : public ValueTrackerListener
{
public:
    explicit Links(SelectedFilesCellView *cell) : cell(cell) {}
    void onValueTracker(ValueTracker &, double value) override
    {
        if (cell)
            cell->onValueTrackerDidChangeValue(value);
    }
    // Qt clears this when the cell is destroyed, so a notification arriving through a Links object
    // that is still held elsewhere finds no cell and does nothing.
    QPointer<SelectedFilesCellView> cell;
};

std::shared_ptr<ValueTracker> SelectedFilesCellView::sizeLabelWidthCellTracker()
{
    // The qualifier reaches the free function of the same name; without it the method would call
    // itself without end.
    return purgo::sizeLabelWidthCellTracker();
}

SelectedFilesCellView::SelectedFilesCellView(const QString &identifier, QWidget *parent)
    : TableCellViewWithTracking(parent), m_links(std::make_shared<Links>(this))
{
    setObjectName(identifier);
    setMouseTracking(true);
    m_imageViewIcon = new QLabel(this);
    m_updatedTextField = new TQTextField(this);
    m_appItemsDescription = new TQTextField(this);
    m_tickerScrollView = new TKTickerScrollView(this);
    styleTicker(m_tickerScrollView);
    // Holds the size, the spinner and the result mark, so that layoutContent can position the
    // three as one column.
    m_rightItemsStackView = new QWidget(this);
    m_sizeLabel = new TQTextField(m_rightItemsStackView);
    m_progressIndicator = new PGProgressIndicator(m_rightItemsStackView);
    m_progressIndicator->resize(14, 14);
    m_statusButton = new WhiteTitleButton(m_rightItemsStackView);
    m_statusButton->resize(16, 16);
    m_statusButton->setHidden(true);
    m_expandButton = makeRemainsDisclosureButton(this);
    m_openButton = makeRevealHoverButton(this);
    connect(m_expandButton, &CustomDisclosureButton::action, this, &SelectedFilesCellView::onExpandButtonPressed);
    // The mark is a button even when it only reports success. configureWith enables it just for a
    // displayed error, and the test here keeps the other marks from opening anything.
    connect(m_statusButton, &Button::activated, this, [this] {
        if (m_statusButton->isEnabled())
            showErrorWindow();
    });
    connect(m_openButton, &Button::activated, this, &SelectedFilesCellView::openButtonPressed);
    // Done after the child widgets exist, because a notification leads straight to layoutContent,
    // which uses them.
    sizeLabelWidthCellTracker()->registerListener(m_links);
    resize(520, identifier == AppWithItemsIdentifier ? 84 : 69);
}

SelectedFilesCellView::~SelectedFilesCellView() = default;

// Ownership stays with the caller. Either pointer may be null; a press then changes at most the
// cell's own state and nobody is told.
void SelectedFilesCellView::setListener(SelectedFilesCellViewListener *listener, SelectedFilesCellExpandStateListener *expandListener)
{
    m_listener = listener;
    m_expandListener = expandListener;
}

// Makes each show-or-hide choice anew in both directions, so a cell that served another row before
// does not keep that row's mark, spinner or description. hideErrorsWhileUpdate holds back errors
// that have not been displayed yet.
void SelectedFilesCellView::configureWith(const SelectedFilesVCRowData &row, bool hideErrorsWhileUpdate)
{
    m_expandButton->setHidden(!row.hasSubItems());
    setIsExpanded(row.isExpanded());

    m_isAppRow = row.isAppWithItems;
    const QString name = MarkupStyleBridge::prepareString(row.displayName);
    if (row.isAppWithItems) {
        // The icon is shown only when the whole application goes. For other application rows it is
        // hidden, and the text starts further left in the freed space.
        const bool uninstall = row.removeType == std::int32_t(RemoveDisplayAppItemRemoveType::Whole);
        m_imageViewIcon->setHidden(!uninstall);
        m_mainContentLeading = uninstall ? iconShownLeading : iconHiddenLeading;
        // A count of 0 gives an empty description, which hides the line below. From 1 up, the
        // wording depends on whether the row has already been removed.
        const QString description = row.countOfItems >= 1
                                        ? (row.isRemoved ? SelectedFilesLocalizable::appsSubItemsWereRemovedWithCount(row.countOfItems)
                                                         : SelectedFilesLocalizable::appsSubItemsToRemoveWithCount(row.countOfItems))
                                        : QString();
        m_appItemsDescription->setAttributedStringValue(styled(MarkupStyleBridge::prepareString(description), FigmaTextStyle::footnote_2,
                                                               FigmaColor::text_7, TextAlignment::left, LineBreakMode::byWordWrapping));
        m_appItemsDescription->setHidden(description.isEmpty());
        m_updatedTextField->setAttributedStringValue(
            styled(name, FigmaTextStyle::body_104, FigmaColor::text_3, TextAlignment::left, LineBreakMode::byWordWrapping));
    } else {
        // The other branch may have hidden the icon and moved the text, so both are put back here.
        m_imageViewIcon->setHidden(false);
        m_mainContentLeading = iconShownLeading;
        m_appItemsDescription->setHidden(true);
        m_updatedTextField->setAttributedStringValue(
            styled(name, FigmaTextStyle::body_104, FigmaColor::text_3, TextAlignment::left, LineBreakMode::byTruncatingTail));
    }
    m_updatedTextField->setToolTip(row.displayName);

    // A Dock tile or a login item is no file: its row has no folder line (its key is no path to
    // show), as in the list of an application's files.
    const bool isFile = row.depType != AppDependencyItem::DocIconKind && row.depType != AppDependencyItem::LoginItemKind;
    // Without a path the folder line is hidden, and the reveal button also stays away unless the
    // row is a login item.
    setPath(row.isRemoved || row.path.isEmpty() || !isFile ? std::nullopt : std::optional<QString>(row.path));

    // The size and the spinner exclude each other: the size appears once it has been calculated,
    // and until then the spinner runs in its place.
    m_sizeLabel->setHidden(!row.isSizeCalculated);
    m_sizeLabel->setAttributedStringValue(styled(MarkupStyleBridge::prepareString(row.displaySize), FigmaTextStyle::footnote_2,
                                                 FigmaColor::text_7, TextAlignment::right, LineBreakMode::byTruncatingTail));
    m_progressIndicator->setHidden(row.isSizeCalculated);
    if (row.isSizeCalculated)
        m_progressIndicator->stopAnimation();
    else
        m_progressIndicator->startAnimation();

    // The sizes 48 and 40 have to match iconSide in layoutContent, which sets the frame the icon
    // is shown in.
    setCellIcon(m_imageViewIcon, iconAt(row.icon), row.isAppWithItems ? 48 : 40);

    // Starts hidden whatever the pointer does; the next mouse event over the cell decides again.
    m_openButton->setHidden(true);
    m_openButton->setToolTip(SelectedFilesLocalizable::revealInFinder());
    m_depType = row.depType;
    const auto loginDisplay = std::dynamic_pointer_cast<RemoveDisplayExtensionLoginItem>(row.removeDisplayItem());
    // Null for rows whose display item is not a login item. The member is later read through
    // lock(), so the cell does not keep the login item alive.
    m_loginItem = loginDisplay ? loginDisplay->extensionLoginItem() : nullptr;
    // Kind 2 opens the system settings and not the file manager, so the general tool tip set above
    // is replaced.
    if (m_depType == 2)
        m_openButton->setToolTip(texts::usesSettingsWording() ? SelectedFilesLocalizable::manageInSystemPreferencesUPSettings()
                                                              : SelectedFilesLocalizable::manageInSystemPreferences());

    // Begins with no mark and a disabled button; the branches below add what applies, and a row
    // that is neither removed nor failed keeps this state.
    m_statusButton->setHidden(true);
    m_statusButton->setEnabled(false);
    m_statusImageName.clear();
    if (row.isRemoved) {
        m_statusImageName = QStringLiteral("remove_status_ok");
    } else if (row.error) {
        // An error is held back while hideErrorsWhileUpdate is true and the row has not displayed
        // it before. After one call with false, the row remembers it: a later call with true finds
        // displayedError() set and goes on showing the mark.
        if (!hideErrorsWhileUpdate || row.displayedError()) {
            // Remembered on the row and not on the cell, since the cell may be configured for
            // another row next.
            row.setDisplayedError(true);
            // A failed system extension gets the information mark instead of the error mark, but
            // it can be pressed in the same way.
            m_statusImageName = row.isSystemExtension() ? QStringLiteral("remove_status_info") : QStringLiteral("remove_status_error");
            m_statusButton->setEnabled(true);
        }
    }
    if (!m_statusImageName.isEmpty()) {
        m_statusButton->setImage(statusImage(m_statusImageName));
        m_statusButton->setHidden(false);
    }
    // Comes last because the layout reads which parts are hidden and how wide their texts are.
    layoutContent();
}

// Turning the state off does not bring the button back by itself; that happens with the next mouse
// event over the cell.
void SelectedFilesCellView::setIsRemovingProcessing(bool processing)
{
    m_isRemovingProcessing = processing;
    if (processing)
        m_openButton->setHidden(true);
}

void SelectedFilesCellView::setIsExpanded(bool expanded)
{
    m_isExpanded = expanded;
    m_expandButton->setIsExpanded(expanded);
}

void SelectedFilesCellView::setPath(const std::optional<QString> &path)
{
    m_path = path;
    if (path) {
        // The folder that holds it, as the system shows it ("~/Library/Caches").
        m_tickerScrollView->setStringValue(DisplayPathUtility::convertPath(QFileInfo(*path).path()));
        // The tool tip names the item itself, while the line shows only its folder: for
        // /Library/Caches/com.example the line is made from /Library/Caches.
        m_tickerScrollView->setToolTip(DisplayPathUtility::convertPath(*path));
    }
    m_tickerScrollView->setHidden(!path);
    layoutContent();
}

// The listener is told the state the row is about to have, while m_isExpanded still holds the old
// one; the cell turns its own button afterwards.
void SelectedFilesCellView::onExpandButtonPressed()
{
    if (m_expandListener)
        m_expandListener->cellViewExpandedStateChanged(*this, !m_isExpanded);
    setIsExpanded(!m_isExpanded);
}

void SelectedFilesCellView::showErrorWindow()
{
    if (m_listener)
        m_listener->cellViewOnStatusButtonPressed(*this);
}

void SelectedFilesCellView::openButtonPressed()
{
    // The button goes away with the press and returns with the next mouse move over the cell,
    // provided applyOpenButtonVisibility still allows it.
    m_openButton->setHidden(true);
    // Kind 0 with a path is revealed in the file manager and kind 2 opens the login items pane;
    // other kinds do nothing. For a login item that no longer exists, lock() passes null.
    if (m_depType == 0 && m_path)
        ReviewCellReveal::reveal(QUrl::fromLocalFile(*m_path));
    else if (m_depType == 2)
        StartupItemsPaneReveal::reveal(m_loginItem.lock());
}

void SelectedFilesCellView::applyOpenButtonVisibility(bool mouseOver)
{
    // A row qualifies by a non-empty path, unless it is of kind 1, or by being of kind 2, which
    // needs no path. Even then the button shows only with the pointer over the cell and no removal
    // running.
    const bool canAppear = (m_path && !m_path->isEmpty() && m_depType != 1) || m_depType == 2;
    m_openButton->setHidden(!canAppear || m_isRemovingProcessing || !mouseOver);
}

void SelectedFilesCellView::tryToShowOpenButton()
{
    // Asks where the pointer is now, because an enter or move event may be handled after the
    // pointer has moved on.
    applyOpenButtonVisibility(isMouseOverViewOldObjc(this));
}

void SelectedFilesCellView::mouseEntered(const MouseCrossingEvent &event)
{
    TableCellViewWithTracking::mouseEntered(event);
    tryToShowOpenButton();
}

void SelectedFilesCellView::mouseExited(const MouseCrossingEvent &event)
{
    TableCellViewWithTracking::mouseExited(event);
    m_openButton->setHidden(true);
}

void SelectedFilesCellView::mouseMoveEvent(QMouseEvent *event)
{
    TableCellViewWithTracking::mouseMoveEvent(event);
    // With mouse tracking on, moves arrive without a pressed button. This is how the button comes
    // back after a press or at the end of a removal while the pointer rests inside the cell.
    tryToShowOpenButton();
}

void SelectedFilesCellView::resizeEvent(QResizeEvent *event)
{
    TableCellViewWithTracking::resizeEvent(event);
    layoutContent();
}

void SelectedFilesCellView::onValueTrackerDidChangeValue(double value)
{
    // Once set, this value replaces the cell's own width in the layout, so the button follows the
    // shared column even if this row's column is narrower.
    m_openButtonTrailingToSuperView = value;
    layoutContent();
}

// Works from right to left: first the column with size and mark, then the hover button, and the
// text gets what remains. The last step reports this row's width to the tracker, whose
// notifications lead back here through onValueTrackerDidChangeValue, so one wide size can move the
// buttons of other rows.
void SelectedFilesCellView::layoutContent()
{
    const int w = width();
    const int mid = height() / 2;
    const int side = int(RemoveListRowView::removeListTableViewBorderOffset);

    // The right-hand column: size or spinner, then the result mark.
    int stackWidth = 0;
    const int spacing = 8;
    // The order of this list is the order on screen from left to right; hidden parts take neither
    // width nor spacing.
    QList<QWidget *> stacked;
    if (!m_sizeLabel->isHidden())
        stacked.append(m_sizeLabel);
    if (!m_progressIndicator->isHidden())
        stacked.append(m_progressIndicator);
    if (!m_statusButton->isHidden())
        stacked.append(m_statusButton);
    const int stackHeight = 20;
    for (QWidget *view : stacked) {
        // The label is measured by its current text, while the spinner and the mark keep the fixed
        // sizes given in the constructor.
        const QSize size = view == m_sizeLabel ? m_sizeLabel->sizeHint() : view->size();
        if (stackWidth > 0)
            stackWidth += spacing;
        // Positions are relative to the column. A size 50 wide followed by the 16 wide mark puts
        // the mark at 58 and makes the column 74 wide; the mark's top is (20 - 16) / 2 = 2.
        view->setGeometry(stackWidth, (stackHeight - size.height()) / 2, size.width(), size.height());
        stackWidth += size.width();
    }
    // The right edge is fixed, so a wider column grows to the left, towards the text.
    const int stackRight = w - int(rightItemsStackViewTrailing);
    m_rightItemsStackView->setGeometry(stackRight - stackWidth, mid - stackHeight / 2, stackWidth, stackHeight);
    // The button is 20 wide and starts 28 before the border offset, which leaves 8 between its
    // right edge and that offset.
    m_expandButton->setGeometry(w - side - 28, mid - 10, 20, 20);

    // Until the tracker has sent a value, the cell uses the width of its own column plus the
    // offset, the same sum it reports at the end.
    const double trailing = m_openButtonTrailingToSuperView.value_or(stackWidth + extraOffsetForTextField());
    const int openRight = w - int(trailing);
    m_openButton->move(openRight - m_openButton->width(), mid - m_openButton->height() / 2);

    const int iconSide = m_isAppRow ? 48 : 40;
    const int leading = int(m_mainContentLeading);
    // Placed back from the text, so the gap of 16 between icon and name is the same for both icon
    // sizes.
    m_imageViewIcon->setGeometry(leading - 16 - iconSide, mid - iconSide / 2, iconSide, iconSide);
    // The text stops 8 before the hover button or 8 before this row's own column, whichever lies
    // further left. The room for the button is kept free even while it is hidden, so the text does
    // not jump when the pointer enters.
    const int textRight = std::min(openRight - m_openButton->width() - 8, stackRight - stackWidth - 8);
    // In a very narrow cell the difference turns negative, and a width below 0 is no use as a
    // geometry.
    const int textWidth = std::max(0, textRight - leading);
    // The name, then the application's item count and the folder of the path, those shown.
    m_updatedTextField->setPreferredMaxLayoutWidth(textWidth);
    // The height is read after the wrapping width has been set above, since a name that wraps
    // needs more height in a narrower cell.
    QList<std::pair<QWidget *, int>> lines = {{m_updatedTextField, textHeight(m_updatedTextField)}};
    if (!m_appItemsDescription->isHidden())
        lines.append({m_appItemsDescription, textHeight(m_appItemsDescription)});
    if (!m_tickerScrollView->isHidden())
        lines.append({m_tickerScrollView, std::max(16, m_tickerScrollView->lineHeight())});
    const int gap = 3;
    int total = 0;
    for (const auto &line : std::as_const(lines))
        total += line.second;
    total += gap * int(lines.size() - 1);
    // Centres the block of visible lines. A name 18 high and a folder line of 16 with the gap of 3
    // make 37; in a cell 69 high, mid is 34, so the name starts at 34 - 18 = 16 and the folder
    // line at 37.
    int y = mid - total / 2;
    for (const auto &[view, lineHeight] : std::as_const(lines)) {
        // The name's field is no wider than its text, so its tool tip appears over the name and
        // not over the empty space after it; the other lines take the full width.
        const int lineWidth = view == m_updatedTextField ? std::min(textWidth, m_updatedTextField->sizeHint().width()) : textWidth;
        view->setGeometry(leading, y, lineWidth, lineHeight);
        y += lineHeight + gap;
    }

    // Every cell places its open button left of the widest column seen since the last reset.
    sizeLabelWidthCellTracker()->updateValue(stackWidth + extraOffsetForTextField());
}

// --- related file cell ---------------------------------------------------------------------------

namespace {

/// A related file without the leftovers model's item behind it: its own facts. A Dock icon is
/// no file: its line says "Dock Icon", never the key it is kept under.
class RelatedFileFacts final : public TreeItemCellViewDisplayItem
{
public:
    // Copies what it needs from the item and does not refer to it later. For a Dock icon the path
    // stays empty and the disk is not asked, because the condition stops before the existence
    // check.
    explicit RelatedFileFacts(const RemoveDisplayAppDependencyItem &item)
        : m_title(item.getCachedName().value_or(QString())), m_icon(item.getCachedIcon()),
          m_dockIcon(item.cachedDepItemType() == AppDependencyItem::DocIconKind),
          m_path(m_dockIcon ? QString() : item.cachedPath()), m_exists(!m_dockIcon && SelectedFilesContexMenuItem::somethingExistsAt(m_path))
    {
    }
    [[nodiscard]] QString title() const override { return m_title; }
    [[nodiscard]] std::optional<QColor> titleColor() const override { return std::nullopt; }
    // The item's own icon path comes first, then the file itself. With both empty, as for a Dock
    // icon without an icon path, iconAt gives the generic document icon.
    [[nodiscard]] QImage image() const override { return iconAt(m_icon.isEmpty() ? m_path : m_icon); }
    [[nodiscard]] bool showAliasSign() const override { return false; }
    [[nodiscard]] std::optional<QString> version() const override { return std::nullopt; }
    [[nodiscard]] bool isPathStringRepresentsPath() const override { return !m_path.isEmpty(); }
    // For a Dock icon this is a label and not a path, and isPathStringRepresentsPath() is then
    // false; callers have to ask that before treating the text as a location.
    [[nodiscard]] QString pathString() const override { return m_dockIcon ? AppModelLocalizable::depGroupNameDockIcon() : m_path; }
    [[nodiscard]] bool fileExistsAtSpecifiedPath() const override { return m_exists; }
    void setFileExistsAtSpecifiedPath(bool exists) override { m_exists = exists; }

private:
    QString m_title;
    QString m_icon;
    // Has to stay declared before m_path and m_exists: members are initialised in the order of
    // declaration, and both of those read this flag. For the same reason m_path has to precede
    // m_exists.
    bool m_dockIcon;
    QString m_path;
    bool m_exists;
};

} // namespace

TreeItemCellViewDisplayItemPtr relatedFileDisplayItem(const RemoveDisplayAppDependencyItem &item)
{
    // Only an item whose source still leads to a dependency item can use the fuller display of the
    // leftovers model; a missing source and a source without such an item both fall through to the
    // plain facts.
    if (const auto source = std::dynamic_pointer_cast<AppDependencyDisplaySource>(item.item());
        source && source->dependencyItem()) {
        auto display = TreeItemCellViewDisplayItemImp::withAppDependencyItem(*source->dependencyItem());
        // Existence is looked up now and stored in the display object, so it describes the moment
        // the row is configured.
        display->setFileExistsAtSpecifiedPath(SelectedFilesContexMenuItem::fileExists(*source->dependencyItem()));
        return display;
    }
    return std::make_shared<RelatedFileFacts>(item);
}

// Gives an empty string when there is no source, no dependency item or no file behind it, as well
// as for a file without a note. The cell treats these alike and hides the note.
QString relatedFileOwnershipNote(const RemoveDisplayAppDependencyItem &item)
{
    const auto source = std::dynamic_pointer_cast<AppDependencyDisplaySource>(item.item());
    if (!source || !source->dependencyItem())
        return {};
    const DepFileItemPtr file = source->dependencyItem()->getDepFileItem();
    return file ? file->ownershipNote : QString();
}

class SelectedFilesItemCellView::Links final : public ValueTrackerListener
{
public:
    explicit Links(SelectedFilesItemCellView *cell) : cell(cell) {}
    void onValueTracker(ValueTracker &, double value) override
    {
        if (cell)
            cell->onValueTrackerDidChangeValue(value);
    }
    // Becomes null with the cell, so a late notification is ignored.
    QPointer<SelectedFilesItemCellView> cell;
};

SelectedFilesItemCellView::SelectedFilesItemCellView(QWidget *parent)
    : TableCellViewWithTracking(parent), m_links(std::make_shared<Links>(this))
{
    setObjectName(Identifier);
    setMouseTracking(true);
    m_iconImgView = new QLabel(this);
    m_aliasIconView = new QLabel(this);
    m_aliasIconView->setHidden(true);
    m_nameField = new TQTextField(this);
    m_versionField = new TQTextField(this);
    m_ownershipNoteField = new TQTextField(this);
    m_ownershipNoteField->setHidden(true);
    m_pathControl = new TKTickerScrollView(this);
    styleTicker(m_pathControl);
    m_expandBtn = makeRemainsDisclosureButton(this);
    m_showInFinderBtn = makeRevealHoverButton(this);
    m_showInFinderBtn->setToolTip(SelectedFilesLocalizable::revealInFinder());
    connect(m_expandBtn, &CustomDisclosureButton::action, this, &SelectedFilesItemCellView::onExpandButtonPressed);
    connect(m_showInFinderBtn, &Button::activated, this, &SelectedFilesItemCellView::onShowInFinderPressed);
    // Listens to the same tracker as the item rows, which puts the hover buttons of both kinds in
    // one column. This cell does not report a width of its own.
    SelectedFilesCellView::sizeLabelWidthCellTracker()->registerListener(m_links);
    resize(520, 52);
}

SelectedFilesItemCellView::~SelectedFilesItemCellView() = default;

void SelectedFilesItemCellView::configureWith(const RemoveDisplayAppDependencyItem &item)
{
    m_isExpanded = item.isExpanded();
    m_expandBtn->setIsExpanded(m_isExpanded);
    // The expanded state is set even when the button is hidden, so the two stay in step if the
    // cell is later used for an item with parts.
    m_expandBtn->setHidden(!item.hasSubItems());

    const TreeItemCellViewDisplayItemPtr display = relatedFileDisplayItem(item);
    m_nameField->setAttributedStringValue(styled(MarkupStyleBridge::prepareString(display->title()), FigmaTextStyle::footnote_2,
                                                 FigmaColor::text_5, TextAlignment::left, LineBreakMode::byTruncatingTail));
    m_nameField->setToolTip(display->title());
    setCellIcon(m_iconImgView, display->image(), 32);

    // The reveal button needs a real path with something at it. A path whose file has gone is
    // still displayed as text, only without the button.
    m_canDisplayRevealInFinderButton = display->isPathStringRepresentsPath() && display->fileExistsAtSpecifiedPath();
    const QString pathString = display->pathString();
    // Only a real path is shortened for display; a label such as the one for a Dock icon is shown
    // as it is.
    m_pathControl->setStringValue(display->isPathStringRepresentsPath() ? DisplayPathUtility::convertPath(pathString) : pathString);
    m_pathControl->setToolTip(display->isPathStringRepresentsPath() ? DisplayPathUtility::convertPath(pathString) : pathString);
    // Holds the unconverted path, because the display form may no longer be a location that can be
    // opened.
    m_path = display->isPathStringRepresentsPath() ? std::optional<QString>(pathString) : std::nullopt;
    // The reason in the folder line's style, followed by the line's separator.
    const QString note = relatedFileOwnershipNote(item);
    // With a note the field reads as the note, a space and the separator dot, so it runs on into
    // the folder beside it. An empty note gets no separator.
    m_ownershipNoteField->setAttributedStringValue(styled(MarkupStyleBridge::prepareString(note.isEmpty() ? note : note + QStringLiteral(" ·")),
                                                          FigmaTextStyle::footnote_1, FigmaColor::text_7, TextAlignment::left,
                                                          LineBreakMode::byTruncatingTail));
    // The tool tip carries the note without the separator, and in full even when the field has to
    // cut it.
    m_ownershipNoteField->setToolTip(note);
    m_ownershipNoteField->setHidden(note.isEmpty());

    // A version of 2.1 is shown as "v.2.1". Without one the field is hidden, and layoutContent
    // leaves its place out.
    if (const std::optional<QString> version = display->version()) {
        m_versionField->setAttributedStringValue(styled(MarkupStyleBridge::prepareString(QStringLiteral("v.") + *version),
                                                        FigmaTextStyle::footnote_2, FigmaColor::text_7, TextAlignment::left,
                                                        LineBreakMode::byWordWrapping));
        m_versionField->setHidden(false);
    } else {
        m_versionField->setHidden(true);
    }
    // Hidden until a mouse event reaches the cell, since the pointer may be over a different row
    // by now.
    m_showInFinderBtn->setHidden(true);
    layoutContent();
}

void SelectedFilesItemCellView::onExpandButtonPressed()
{
    // As in the item row, the listener receives the coming state before the cell changes its own.
    if (m_listener)
        m_listener->cellViewExpandedStateChanged(*this, !m_isExpanded);
    m_isExpanded = !m_isExpanded;
    m_expandBtn->setIsExpanded(m_isExpanded);
}

void SelectedFilesItemCellView::onShowInFinderPressed()
{
    // No path is kept for a row that shows a label, and a press then does nothing.
    if (m_path)
        ReviewCellReveal::reveal(QUrl::fromLocalFile(*m_path));
}

void SelectedFilesItemCellView::onValueTrackerDidChangeValue(double value)
{
    m_openButtonTrailingToSuperView = value;
    layoutContent();
}

// Takes the pointer state as an argument, so the rule can be applied without a real pointer;
// updateRevealButton supplies the actual position.
void SelectedFilesItemCellView::applyRevealButtonVisibility(bool mouseOver)
{
    m_showInFinderBtn->setHidden(!(mouseOver && m_canDisplayRevealInFinderButton));
}

void SelectedFilesItemCellView::updateRevealButton()
{
    applyRevealButtonVisibility(isMouseOverViewBounds(this));
}

void SelectedFilesItemCellView::mouseEntered(const MouseCrossingEvent &event)
{
    TableCellViewWithTracking::mouseEntered(event);
    updateRevealButton();
}

void SelectedFilesItemCellView::mouseExited(const MouseCrossingEvent &event)
{
    TableCellViewWithTracking::mouseExited(event);
    m_showInFinderBtn->setHidden(true);
}

void SelectedFilesItemCellView::mouseMoveEvent(QMouseEvent *event)
{
    TableCellViewWithTracking::mouseMoveEvent(event);
    updateRevealButton();
}

void SelectedFilesItemCellView::resizeEvent(QResizeEvent *event)
{
    TableCellViewWithTracking::resizeEvent(event);
    layoutContent();
}

void SelectedFilesItemCellView::layoutContent()
{
    const int w = width();
    const int mid = height() / 2;
    const int side = int(RemoveListRowView::removeListTableViewBorderOffset);
    // A fixed start for the text. The icon begins 40 before it and is 32 wide, so 8 remain between
    // icon and name.
    const int leading = 91;
    m_iconImgView->setGeometry(leading - 40, mid - 16, 32, 32);
    // Sits in the lower left corner of the icon: both end at mid + 16.
    m_aliasIconView->setGeometry(leading - 40, mid + 8, 8, 8);
    m_expandBtn->setGeometry(w - side - 28, mid - 10, 20, 20);
    // Until the tracker sends a value, the constants of the item row give a starting position.
    const double trailing = m_openButtonTrailingToSuperView.value_or(SelectedFilesCellView::rightItemsStackViewTrailing
                                                                     + SelectedFilesCellView::openButtonTrailing);
    const int openRight = w - int(trailing);
    m_showInFinderBtn->move(openRight - m_showInFinderBtn->width(), mid - m_showInFinderBtn->height() / 2);
    const int textRight = openRight - m_showInFinderBtn->width() - 8;
    const int nameHeight = m_nameField->sizeHint().height();
    // The path line is as tall as its text, or its descenders and underscores are cut.
    const int pathHeight = std::max(16, m_pathControl->lineHeight());
    // Centres the name and the folder line as one block with 2 between them: heights of 16 and 16
    // make 34, so the block starts 17 above the middle.
    const int top = mid - (nameHeight + 2 + pathHeight) / 2;
    const QSize versionSize = m_versionField->isHidden() ? QSize() : m_versionField->sizeHint();
    // The version keeps its full width and the name gives way. With 300 available and a version 40
    // wide, the name gets at most 300 - 40 - 5 = 255, and in a very narrow cell it gets 0.
    const int nameWidth = std::max(0, std::min(m_nameField->sizeHint().width(), textRight - leading - versionSize.width() - 5));
    m_nameField->setGeometry(leading, top, nameWidth, nameHeight);
    if (!m_versionField->isHidden())
        m_versionField->setGeometry(leading + nameWidth + 5, top, versionSize.width(), versionSize.height());
    const int lineTop = top + nameHeight + 2;
    const int lineWidth = std::max(0, textRight - leading);
    int noteWidth = 0;
    if (!m_ownershipNoteField->isHidden()) {
        // The reason whole where it fits; the folder takes the rest.
        const QSize noteSize = m_ownershipNoteField->sizeHint();
        // Limited to the line, so a long note cannot reach under the reveal button.
        noteWidth = std::min(noteSize.width(), lineWidth);
        m_ownershipNoteField->setGeometry(leading, lineTop + (pathHeight - noteSize.height()) / 2, noteWidth, noteSize.height());
        // Adds a gap of 4 before the folder but stays within the line, which keeps the width below
        // from turning negative. On a line of 200, a note of 60 leaves the folder 136, and a note
        // of 250 takes the whole line and leaves it 0.
        noteWidth = std::min(lineWidth, noteWidth + 4);
    }
    // With the note hidden, noteWidth is 0 and the folder has the whole line.
    m_pathControl->setGeometry(leading + noteWidth, lineTop, lineWidth - noteWidth, pathHeight);
}

} // namespace purgo
