/*
 * Fills the history's outline with removal sessions and their logged items, and turns clicks and
 * keys into changes on the view models or requests to the controller's listener. A list enters
 * through showList and goes to the delegate, which indexes it by object address, reloads the
 * outline and answers the outline's questions from that index. Expansion is decided by the outline
 * and copied back to the sessions by syncExpansion. The delegate exists only once the view is
 * loaded, so showList and noGroupSelected call view() before using it.
 */
#include "engine/history/model/HRDateGroups.h"
#include "screens/history/HRRestorationViewController.h"

#include "toolkit/ui-kit/controls/CheckboxWithAccentBackground.h"
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "toolkit/ui-kit/views/EventHandleViews.h"
#include "engine/history/log/HRFileManager.h"
#include "engine/history/restore/HRCustomActionPerformers.h"
#include "screens/history/HRHistoryWidgets.h"
#include "screens/history/RestorationOutlineView.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/cocoa/Nib.h"
#include "toolkit/cocoa/StyledText.h"
#include "foundation/utilities/SystemUtilities.h"

#include <QtCore/QSet>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace purgo {

namespace {

// heightOfRowByItem picks between these two heights; an item that is not a known session gets the
// item height.
constexpr double SessionRowHeight = 37.0;
constexpr double ItemRowHeight = 33.0;

} // namespace

// --- data source -------------------------------------------------------------------------------

HRRestorationViewControllerDelegate::HRRestorationViewControllerDelegate(HRRestorationViewController *controller)
    : m_controller(controller)
{
    // Without a controller or an outline no indentation is set. viewDidLoad creates the delegate
    // after the nib builder has filled in the outline.
    if (controller && controller->outlineView())
        controller->outlineView()->setIndentationPerLevel(8.0);
}

HRRestorationViewControllerDelegate::~HRRestorationViewControllerDelegate() = default;

// The item shares ownership with the model and keeps its address, so wrapping the same session
// twice gives items that find the same index entry.
OutlineItem HRRestorationViewControllerDelegate::itemOf(const HRRemovalLogSessionViewModelPtr &session)
{
    return std::static_pointer_cast<void>(session);
}

// The log is taken as its base type before the cast to void, so index() and the lookups key on the
// same address even when the object is of a derived class.
OutlineItem HRRestorationViewControllerDelegate::itemOf(const HRLogViewModelPtr &log)
{
    return std::static_pointer_cast<void>(log);
}

// Returned for a child that cannot be given: no list, an index out of range, or a parent that is
// not a session. It is one static object that is in neither map, so it has no children, cannot be
// expanded and gets no cell.
const OutlineItem &HRRestorationViewControllerDelegate::badObjectItem()
{
    static const OutlineItem bad = std::make_shared<QString>(badObject);
    return bad;
}

// Tells an item's kind by looking up its address, since a void pointer carries no type to cast by.
// A null item, a log or an unknown item gives null.
HRRemovalLogSessionViewModelPtr HRRestorationViewControllerDelegate::sessionOf(const OutlineItem &item) const
{
    return item ? m_sessions.value(item.get()) : nullptr;
}

// The counterpart for logs: a session, the bad object or an item absent from the current list
// gives null.
HRLogViewModelPtr HRRestorationViewControllerDelegate::logOf(const OutlineItem &item) const
{
    return item ? m_logs.value(item.get()) : nullptr;
}

// Rebuilds the lookups from m_list. They describe one list only, so they must be rebuilt whenever
// m_list is replaced; with no list they stay empty.
void HRRestorationViewControllerDelegate::index()
{
    m_sessions.clear();
    m_logs.clear();
    m_lastLogs.clear();
    if (!m_list)
        return;
    for (const HRRemovalLogSessionViewModelPtr &session : m_list->items()) {
        m_sessions.insert(itemOf(session).get(), session);
        for (const HRLogViewModelPtr &log : session->logs())
            m_logs.insert(itemOf(log).get(), log);
        // last() needs a non-empty list, so a session without logs adds no end mark.
        if (!session->logs().isEmpty())
            m_lastLogs.insert(itemOf(session->logs().last()).get());
    }
}

// The order matters: the index must match the new list before the reload makes the outline ask for
// children and views, and the marks are set last, on the rows the reload leaves. A null list
// leaves the outline without items.
void HRRestorationViewControllerDelegate::setList(std::shared_ptr<HRLogsListProxy> list)
{
    m_list = std::move(list);
    index();
    if (m_controller && m_controller->outlineView())
        m_controller->outlineView()->reloadOutline();
    updateLastInSectionMarks();
}

// A null item means the root, whose children are the sessions. Logs and unknown items are leaves
// with 0 children.
int HRRestorationViewControllerDelegate::numberOfChildrenOfItem(const OutlineView &, const OutlineItem &item) const
{
    if (!m_list)
        return 0;
    if (!item)
        return int(m_list->items().size());
    if (const HRRemovalLogSessionViewModelPtr session = sessionOf(item))
        return int(session->logs().size());
    return 0;
}

// Follows the same tree as numberOfChildrenOfItem. With 3 sessions, root indexes 0 to 2 give
// sessions, while -1 or 3 gives the bad object instead of reading outside the list.
OutlineItem HRRestorationViewControllerDelegate::child(const OutlineView &, int index, const OutlineItem &item) const
{
    if (!m_list)
        return badObjectItem();
    if (!item)
        return index >= 0 && index < m_list->items().size() ? itemOf(m_list->items().at(index)) : badObjectItem();
    if (const HRRemovalLogSessionViewModelPtr session = sessionOf(item))
        return index >= 0 && index < session->logs().size() ? itemOf(session->logs().at(index)) : badObjectItem();
    return badObjectItem();
}

// A session counts as expandable even when it holds no logs.
bool HRRestorationViewControllerDelegate::isItemExpandable(const OutlineView &, const OutlineItem &item) const
{
    return sessionOf(item) != nullptr;
}

// Builds a new cell on each call and wires both directions: the cell reports presses to this
// delegate, and the model reports its changes to the cell. weak_from_this needs the delegate to be
// owned by a shared_ptr, as viewDidLoad arranges. An item in neither map gets no view.
QWidget *HRRestorationViewControllerDelegate::viewForItem(OutlineView &outline, int, const OutlineItem &item)
{
    if (const HRRemovalLogSessionViewModelPtr session = sessionOf(item)) {
        auto *cell = new HRSessionCellView;
        cell->setObjectName(sessionCellIdentifier);
        // The session's expansion is the outline's before the cell reads it.
        session->setExpanded(outline.isItemExpanded(item));
        cell->configure(session);
        cell->setListener(weak_from_this());
        session->setListener(cell->sessionListener());
        return cell;
    }
    if (const HRLogViewModelPtr log = logOf(item)) {
        auto *cell = new HRRestorationFileCellView;
        cell->setObjectName(fileCellIdentifier);
        cell->configure(log);
        cell->setListener(weak_from_this());
        log->setViewListener(cell->itemListener());
        return cell;
    }
    return nullptr;
}

double HRRestorationViewControllerDelegate::heightOfRowByItem(const OutlineView &, const OutlineItem &item) const
{
    return sessionOf(item) ? SessionRowHeight : ItemRowHeight;
}

TableRowView *HRRestorationViewControllerDelegate::rowViewForItem(OutlineView &, const OutlineItem &item)
{
    if (sessionOf(item))
        return new HRFilesTableSessionRowView;
    auto *row = new HRFilesTableFileRowView;
    // The items of an expanded session fill the rows below it: its last item ends the section.
    // (Anything else shown as a row has no section to end.)
    row->setLastInSection(!logOf(item) || m_lastLogs.contains(item.get()));
    return row;
}

// Works from the rows as they stand, because expanding or collapsing changes a row's neighbour
// without changing the list. A file row ends its section when it is the bottom row or the row
// below is not a log. For rows 0 to 4 holding session, file, file, session, file, the marks go to
// rows 2 and 4.
void HRRestorationViewControllerDelegate::updateLastInSectionMarks()
{
    if (!m_controller || !m_controller->outlineView())
        return;
    OutlineView &outline = *m_controller->outlineView();
    const int rows = outline.numberOfRows();
    for (int row = 0; row < rows; ++row) {
        // The cast gives null for a session row and for a missing row view, so only file rows are
        // marked.
        if (auto *fileRow = qobject_cast<HRFilesTableFileRowView *>(outline.rowViewAtRow(row, false)))
            fileRow->setLastInSection(row + 1 >= rows || !logOf(outline.itemAtRow(row + 1)));
    }
}

// Flips the model's own value and does not read the box, unlike the session variant below. The
// cell holds its item weakly, so the item may be gone.
void HRRestorationViewControllerDelegate::fileCellCheckboxPressed(HRRestorationFileCellView &cell)
{
    if (const HRLogViewModelPtr item = cell.item())
        item->setSelected(!item->selected());
}

// Looks for a restored file at its original place and for any other in the trash. If nothing
// exists there, the listener is asked to show an alert with the path. Items that are not removal
// logs are ignored.
void HRRestorationViewControllerDelegate::fileCellShowInFinder(HRRestorationFileCellView &cell)
{
    const auto file = std::dynamic_pointer_cast<HRRemovalLogViewModel>(cell.item());
    if (!file)
        return;
    const QUrl location = file->status().kind() == HRRemovalLogStatus::Case::restored ? file->originalUrl()
                                                                                       : file->trashUrl();
    // toLocalFile is empty for a URL without the file scheme, so a URL holding just /a/b takes the
    // path() branch and still becomes a local file URL for /a/b.
    const QUrl url = QUrl::fromLocalFile(location.isLocalFile() ? location.toLocalFile() : location.path());
    if (HRFileManagerImpl().fileExists(url)) {
        Workspace::revealInFinderUrl(url);
        return;
    }
    if (m_controller)
        if (const auto listener = m_controller->listener())
            listener->showCustomAlert(HRCustomAlert::cannotShowRestoredFile(url.toLocalFile()));
}

// Passes the file on as a list of one, the same kind of request restoreAllFiles makes for a whole
// group; the restoring is left to the listener.
void HRRestorationViewControllerDelegate::fileCellRestore(HRRestorationFileCellView &cell)
{
    const auto file = std::dynamic_pointer_cast<HRRemovalLogViewModel>(cell.item());
    if (!file || !m_controller)
        return;
    if (const auto listener = m_controller->listener())
        listener->restore({file});
}

void HRRestorationViewControllerDelegate::sessionCellCheckboxPressed(HRSessionCellView &cell)
{
    const HRRemovalLogSessionViewModelPtr session = cell.session();
    if (!session)
        return;
    // The box has already turned: on selects every restorable file, off deselects them.
    const bool select = cell.checkbox()->state() == ControlStateValue::on;
    for (const HRLogViewModelPtr &log : session->logs())
        log->setSelected(select);
}

// The flag sent by the cell is ignored: the outline's own state, read when the queued call runs,
// decides between expanding and collapsing.
void HRRestorationViewControllerDelegate::cellViewExpandedStateChanged(HRSessionCellView &cell, bool)
{
    if (!m_controller || !m_controller->outlineView())
        return;
    OutlineView &outline = *m_controller->outlineView();
    // The cell does not know its row, so the row is found by position. Going through global
    // coordinates works however deeply the cell is nested in the outline.
    const int row = outline.rowAtPoint(QPointF(outline.mapFromGlobal(cell.mapToGlobal(cell.rect().center()))));
    if (row < 0)
        return;
    // The item shares ownership of its model, so the queued call can still use it if the list is
    // replaced meanwhile.
    const OutlineItem item = outline.itemAtRow(row);
    // The cell goes with its row when the outline reloads: act after its press is over.
    QMetaObject::invokeMethod(
        m_controller.data(),
        [controller = m_controller, item] {
            // Checked again when the call runs, since the controller or its outline may have gone
            // while it waited.
            if (!controller || !controller->outlineView())
                return;
            OutlineView &o = *controller->outlineView();
            if (o.isItemExpanded(item))
                o.collapseItem(item);
            else
                o.expandItem(item);
        },
        Qt::QueuedConnection);
}

// --- controller ----------------------------------------------------------------------------------

HRRestorationViewController::HRRestorationViewController(QObject *parent)
    : MoveResponderSupportViewController(nibName, parent)
{
    // The builder is registered once under the name and serves later controllers too: it captures
    // nothing and fills in whichever controller is passed as owner. An owner of another type makes
    // it return false.
    if (!NibRegistry::hasNib(nibName)) {
        NibRegistry::registerNib(nibName, [](QObject *owner) {
            auto *controller = qobject_cast<HRRestorationViewController *>(owner);
            if (!controller)
                return false;
            auto *root = new ColoredView;
            root->setBackgroundColor(color(FigmaColor::bg_10));
            auto *grid = new QGridLayout(root);
            grid->setContentsMargins(0, 0, 0, 0);
            auto *outline = new RestorationOutlineView;
            auto *scroll = makeHistoryScrollArea(root, outline);
            auto *overlay = new ColoredView(root);
            overlay->setBackgroundColor(color(FigmaColor::bg_10));
            auto *column = new QVBoxLayout(overlay);
            column->addStretch(1);
            auto *indicator = new PGProgressIndicator(overlay);
            indicator->setFixedSize(32, 32);
            column->addWidget(indicator, 0, Qt::AlignHCenter);
            auto *label = new HRStyledLabel(overlay);
            label->setMinimumHeight(24);
            column->addWidget(label);
            column->addStretch(1);
            // Both widgets share one grid cell, so the overlay lies exactly over the list; it is
            // raised above it and starts hidden.
            grid->addWidget(scroll, 0, 0);
            grid->addWidget(overlay, 0, 0);
            overlay->raise();
            overlay->hide();
            controller->m_scrollView = scroll;
            controller->m_outlineView = outline;
            controller->m_progressView = overlay;
            controller->m_progressIndicator = indicator;
            controller->m_progressLabel = label;
            controller->setView(root);
            return true;
        });
    }
}

// The outline was given a raw pointer to the delegate, and m_delegate is released only after this
// body, so the outline has to let go of it first. The outline itself may already be gone.
HRRestorationViewController::~HRRestorationViewController()
{
    if (m_outlineView)
        m_outlineView->setDataSource(nullptr);
}

void HRRestorationViewController::loadView()
{
    MoveResponderSupportViewController::loadView();
}

// Creates the delegate before handing it to the outline. The outline gets only a raw pointer, so
// m_delegate must keep the object alive as long as it is the data source.
void HRRestorationViewController::viewDidLoad()
{
    MoveResponderSupportViewController::viewDidLoad();
    m_delegate = std::make_shared<HRRestorationViewControllerDelegate>(this);
    m_outlineView->setDataSource(m_delegate.get());
    m_outlineView->setKeyEventHandler(this);
    // Space, Return and Enter take the ordinary way to `keyDown`.
    m_outlineView->setKeyCodes({KeyCode::tab, KeyCode::arrowLeft, KeyCode::arrowRight});
    // Lets eventFilter see the outline's key presses before the outline handles them.
    m_outlineView->installEventFilter(this);
    connect(m_outlineView, &OutlineView::itemDidExpand, this, &HRRestorationViewController::syncExpansion);
    connect(m_outlineView, &OutlineView::itemDidCollapse, this, &HRRestorationViewController::syncExpansion);
    // A row draws its separator by its neighbour's selection: redraw the rows on every change.
    connect(m_outlineView, &TableView::selectionDidChange, m_outlineView, [outline = m_outlineView] {
        for (TableRowView *row : outline->findChildren<TableRowView *>(Qt::FindDirectChildrenOnly))
            row->update();
    });
}

// Writes to a session only where it differs from the outline, so sessions already in step are not
// touched. The marks follow, because a fold or unfold gives rows new neighbours.
void HRRestorationViewController::syncExpansion()
{
    if (!m_delegate || !m_delegate->list())
        return;
    for (const HRRemovalLogSessionViewModelPtr &session : m_delegate->list()->items()) {
        const bool expanded = m_outlineView->isItemExpanded(HRRestorationViewControllerDelegate::itemOf(session));
        if (session->isExpanded() != expanded)
            session->setExpanded(expanded);
    }
    m_delegate->updateLastInSectionMarks();
}

// A null group leaves the present list in place; noGroupSelected is the call that empties it.
void HRRestorationViewController::groupSelected(const HRRemovalLogGroupViewModelPtr &group)
{
    if (!group)
        return;
    showList(std::make_shared<HRLogsListProxyImpl>(group->sessions()));
}

// Loads the view first, since the delegate and the widgets used here come from loading it. A null
// list is allowed and leaves nothing to expand.
void HRRestorationViewController::showList(const std::shared_ptr<HRLogsListProxy> &list)
{
    static_cast<void>(view());
    hideProgress();
    // The old list's performers are removed before the new ones are attached. In the other order,
    // a log present in both lists would lose the performer it had just been given.
    if (m_delegate->list()) {
        for (const HRRemovalLogSessionViewModelPtr &session : m_delegate->list()->items())
            for (const HRLogViewModelPtr &log : session->logs())
                log->setContextMenuActionsPerformer(nullptr);
    }
    if (list)
        attachActionPerformers(list->items());
    m_delegate->setList(list);
    // Expanding has to wait for setList, because the delegate recognises a session only once it is
    // indexed.
    if (list)
        for (const HRRemovalLogSessionViewModelPtr &session : list->items())
            m_outlineView->expandItem(HRRestorationViewControllerDelegate::itemOf(session), true);
    syncExpansion();
}

// Gives each log a performer whose restore action ends at the controller's listener, as the cell's
// restore button does. The performers are kept by the logs, which can outlive the controller, so
// the callback holds a QPointer and does nothing once the controller is gone.
void HRRestorationViewController::attachActionPerformers(const QList<HRRemovalLogSessionViewModelPtr> &sessions)
{
    const QPointer<HRRestorationViewController> self(this);
    for (const HRRemovalLogSessionViewModelPtr &session : sessions) {
        for (const HRLogViewModelPtr &log : session->logs()) {
            log->setContextMenuActionsPerformer(HRCustomActionPerformersFactory::performer(
                log, [self](const HRLogViewModelPtr &item) {
                    const auto file = std::dynamic_pointer_cast<HRRemovalLogViewModel>(item);
                    if (!self || !file)
                        return;
                    if (const auto listener = self->listener())
                        listener->restore({file});
                }));
        }
    }
}

// Swaps the list for the overlay. With animated false the indicator and the label are both hidden,
// so the text is set but not seen and a plain background remains.
void HRRestorationViewController::showProgress(const QString &text, bool animated)
{
    static_cast<void>(view());
    m_progressView->show();
    m_progressView->raise();
    m_scrollView->hide();
    m_progressLabel->setAttributedStringValue(historyStyledText(text, FigmaColor::text_3, FigmaTextStyle::body_102,
                                                                TextAlignment::center,
                                                                LineBreakMode::byWordWrapping));
    // The static cast relies on the nib builder having stored a PGProgressIndicator in this
    // member.
    auto *indicator = static_cast<PGProgressIndicator *>(m_progressIndicator.data());
    if (animated) {
        indicator->show();
        indicator->startAnimation();
        indicator->show();
        m_progressLabel->show();
    } else {
        indicator->stopAnimation();
        indicator->hide();
        m_progressLabel->hide();
    }
}

// The indicator and label are children of the overlay, so hiding the overlay hides them too; the
// animation is stopped separately.
void HRRestorationViewController::hideProgress()
{
    static_cast<void>(view());
    m_progressView->hide();
    m_scrollView->show();
    static_cast<PGProgressIndicator *>(m_progressIndicator.data())->stopAnimation();
}

// isHidden is true only for a widget that is itself hidden, so the answer does not depend on
// whether the window is on screen. It is also true for the blank overlay of noGroupSelected, and
// false before the view is loaded.
bool HRRestorationViewController::isShowingProgress() const
{
    return m_progressView && !m_progressView->isHidden();
}

// Empties the outline and covers it with the blank form of the overlay; the next showList takes
// the overlay away again.
void HRRestorationViewController::noGroupSelected()
{
    static_cast<void>(view());
    m_delegate->setList(nullptr);
    showProgress(QString(), false);
}

// Sorts the group's removal files by status, then either asks the listener to restore them or
// shows the alert that explains why nothing can be restored. Logs of other kinds are not counted.
// The locked listener stays alive for the whole call.
void HRRestorationViewController::restoreAllFiles(const HRRemovalLogGroupViewModelPtr &group)
{
    const auto listener = m_listener.lock();
    if (!group || !listener)
        return;
    qint64 total = 0;
    qint64 restored = 0;
    qint64 notRestorable = 0;
    QList<HRRemovalLogViewModelPtr> toRestore;
    for (const HRRemovalLogSessionViewModelPtr &session : group->sessions()) {
        for (const HRLogViewModelPtr &log : session->logs()) {
            const auto file = std::dynamic_pointer_cast<HRRemovalLogViewModel>(log);
            if (!file)
                continue;
            ++total;
            // A file adds to one count at most, with restorable tested first. A file of any other
            // status is counted in total alone.
            if (file->isRestorable())
                toRestore.append(file);
            else if (file->status().kind() == HRRemovalLogStatus::Case::restored)
                ++restored;
            else if (file->status().kind() == HRRemovalLogStatus::Case::restorationNotAvailable)
                ++notRestorable;
        }
    }
    // The order of the tests matters. All files restored, or none counted (0 == 0), means nothing
    // to restore. With 5 files, 3 restored and 2 unavailable, 5 == 2 + 3 gives the alert for 2.
    // With 4 of 4 unavailable the last branch reports 4. With 1 restorable, 2 restored and 2
    // unavailable, the one file goes to the listener.
    if (group->sessions().isEmpty() || total == restored)
        listener->showCustomAlert(HRCustomAlert::noFilesToRestore());
    else if (restored >= 1 && total == notRestorable + restored)
        listener->showCustomAlert(HRCustomAlert::cannotRestoreSomeFiles(notRestorable));
    else if (total != notRestorable)
        listener->restore(toRestore);
    else
        listener->showCustomAlert(HRCustomAlert::cannotRestoreAllFiles(notRestorable));
}

// The completion is moved on to the listener and is not called here.
void HRRestorationViewController::removeLogs(const QList<HRRemovalLogGroupViewModelPtr> &groups, bool all,
                                             HRClearCompletion completion)
{
    if (const auto listener = m_listener.lock())
        listener->removeLogs(groups, all, std::move(completion));
}

// Returning true makes eventFilter swallow the press. Without a selected row, or for another key,
// the event goes on to the outline.
bool HRRestorationViewController::keyDown(const QKeyEvent &event)
{
    if (m_outlineView && m_outlineView->selectedRow() >= 0 && KeyCode::isEnterEvent(event)) {
        toggleSelection({m_outlineView->selectedRow()});
        return true;
    }
    return false;
}

// Brings all the given rows to one common state: if anything among them is selected, everything is
// deselected, otherwise everything is selected. Of two files with one checked, the first press
// clears both and the next checks both.
void HRRestorationViewController::toggleSelection(const QList<int> &rows)
{
    QList<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    QSet<qint64> sessionIDs;
    QList<HRRemovalLogSessionViewModelPtr> sessions;
    QList<HRRemovalLogViewModelPtr> loneFiles;
    for (const int row : sorted) {
        const OutlineItem item = m_outlineView->itemAtRow(row);
        if (const HRRemovalLogSessionViewModelPtr session = m_delegate->sessionOf(item)) {
            // A session without an id is left out, and a repeated id adds its session once.
            if (const std::optional<qint64> id = session->uniqueID(); id && !sessionIDs.contains(*id)) {
                sessionIDs.insert(*id);
                sessions.append(session);
            }
        } else if (const auto file = std::dynamic_pointer_cast<HRRemovalLogViewModel>(m_delegate->logOf(item))) {
            // In ascending order a session's row comes before its files, so most of its files are
            // dropped here already. Only files with an id get in, which is why the removal below
            // may dereference sessionID().
            if (const std::optional<qint64> id = file->sessionID(); id && !sessionIDs.contains(*id))
                loneFiles.append(file);
        }
    }
    // A file whose session row is selected too goes with its session.
    loneFiles.removeIf([&](const HRRemovalLogViewModelPtr &file) { return sessionIDs.contains(*file->sessionID()); });
    // States 1 and -1 both count as selected, so a session in either is cleared and not completed.
    bool newState = true;
    for (const HRRemovalLogSessionViewModelPtr &session : sessions)
        if (session->selectionState() == 1 || session->selectionState() == -1)
            newState = false;
    for (const HRRemovalLogViewModelPtr &file : loneFiles)
        if (file->selected())
            newState = false;
    // A session with nothing restorable keeps its logs as they are, though its state was counted
    // when newState was chosen.
    for (const HRRemovalLogSessionViewModelPtr &session : sessions)
        if (session->hasRestorableItems())
            for (const HRLogViewModelPtr &log : session->logs())
                log->setSelected(newState);
    for (const HRRemovalLogViewModelPtr &file : loneFiles)
        file->setSelected(newState);
}

// Takes the focus and selects the first row only when no row is selected, so returning to the list
// keeps the user's place.
void HRRestorationViewController::makeFirstResponder()
{
    if (!m_outlineView)
        return;
    m_outlineView->setFocus(Qt::OtherFocusReason);
    if (m_outlineView->selectedRow() < 0)
        m_outlineView->selectRow(0);
}

// Only key presses on the outline are offered to keyDown; whatever it does not handle follows the
// base class.
bool HRRestorationViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_outlineView && event->type() == QEvent::KeyPress && keyDown(*static_cast<QKeyEvent *>(event)))
        return true;
    return MoveResponderSupportViewController::eventFilter(watched, event);
}

} // namespace purgo
