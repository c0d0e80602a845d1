/*
 * Watches the drag events of a screen's widget through an event filter and turns a drop into an
 * uninstall. A drag carries either file URLs, which draggingEntered hands to the model, or the
 * text of a dragged list row, which is parsed only at the drop. The host builds the overlay;
 * m_dragView holds it between the events, and its drop rectangle decides where a drop counts.
 * Leaving and dropping both take the overlay away, and leaving also clears the collected paths.
 */
#include "screens/main-window-dnd/DropAppToUninstallView.h"

#include "engine/main-window-core/DragAndDropManager.h"
#include "engine/main-window-core/DropAppToUninstallModel.h"

#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDropEvent>

namespace purgo {

namespace {

// Divides a row's text into an identifier and an optional path.
const QString RowSeparator = QStringLiteral("|");

QStringList fileNames(const QMimeData &data)
{
    // An empty list also serves as the sign of an inner drag: draggingEntered takes a drag without
    // file names for a dragged row.
    QStringList names;
    if (!data.hasUrls())
        return names;
    for (const QUrl &url : data.urls()) {
        // A URL that is no local file is no file name; it still counts, so that the model refuses it.
        names.append(url.isLocalFile() ? url.toLocalFile() : url.toString());
    }
    return names;
}

/// The dragged list row's parameters; empty without one.
QString rowString(const QMimeData &data)
{
    return data.hasText() ? data.text() : QString();
}

// No manager counts as disabled. Enter, move and drop each ask again, so switching it off during a
// drag takes effect.
bool managerEnabled()
{
    const auto manager = DragAndDropManager::shared();
    return manager && manager->isEnabled();
}

} // namespace

// --- transparent overlay -----------------------------------------------------------------------

DropAppTransparentView::DropAppTransparentView(const QRect &frame, const QRectF &dropRect, QWidget *parent)
    : DropAppView(parent), m_dropRect(dropRect)
{
    setGeometry(frame);
}

// Paints nothing on purpose: this overlay only supplies a drop rectangle.
void DropAppTransparentView::drawRect(QPainter &, const QRectF &) {}

// --- receiver ----------------------------------------------------------------------------------

DropAppToUninstallView::DropAppToUninstallView(const QRect &frame, QWidget *view, DropAppToUninstallHost *host)
    : QObject(view), m_frame(frame), m_view(view), m_host(host), m_model(std::make_unique<DropAppToUninstallModel>())
{
    // The view is also the QObject parent, so it deletes the receiver along with itself. Without a
    // view there are no events to filter.
    if (view) {
        view->setAcceptDrops(true);
        view->installEventFilter(this);
    }
}

// Defined here because unique_ptr can delete the model only where its full type is known.
DropAppToUninstallView::~DropAppToUninstallView() = default;

bool DropAppToUninstallView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        const QMimeData *data = drag->mimeData();
        const Qt::DropAction action = !data ? Qt::IgnoreAction
                                      : event->type() == QEvent::DragEnter ? draggingEntered(*data)
                                                                            : draggingUpdated(*data);
        if (action == Qt::CopyAction) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        // True stops the event here, refused or not, so the view's own drag handlers do not run on
        // it.
        return true;
    }
    case QEvent::DragLeave:
        draggingExited();
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const bool accepted = drop->mimeData() && performDragOperation(*drop->mimeData(), drop->position().toPoint());
        if (accepted) {
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
        } else {
            drop->ignore();
        }
        return true;
    }
    default:
        return false;
    }
}

Qt::DropAction DropAppToUninstallView::draggingEntered(const QMimeData &data)
{
    // Every drag starts from nothing: a row dropped later never hands over an earlier drag's files.
    m_model->clearCollectedPaths();
    if (!managerEnabled())
        return Qt::IgnoreAction;
    const QStringList names = fileNames(data);
    const bool isInnerDnD = names.isEmpty();
    if (!isInnerDnD) {
        // The model judges the list as a whole: if it refuses, the whole drag is refused and no
        // overlay appears.
        if (!m_model->setPaths(names))
            return Qt::IgnoreAction;
    } else if (rowString(data).isEmpty()) {
        return Qt::IgnoreAction;
    }
    if (!m_host || !m_host->isOverlayVisible())
        showDragViewForInnderDnd(isInnerDnD);
    return Qt::CopyAction;
}

Qt::DropAction DropAppToUninstallView::draggingUpdated(const QMimeData &data)
{
    if (!managerEnabled())
        return Qt::IgnoreAction;
    // An overlay on screen means the drag was accepted when it entered, so the data is not
    // examined again on each move.
    if (m_dragView)
        return Qt::CopyAction;
    // Without an overlay, only a list row's drag goes on; a move that carries file names is
    // refused.
    if (rowString(data).isEmpty() || !fileNames(data).isEmpty())
        return Qt::IgnoreAction;
    // The onboarding overlay may have closed since the drag entered, so the drop overlay gets
    // another chance to appear on each move.
    if (!m_host || !m_host->isOverlayVisible())
        showDragViewForInnderDnd(true);
    return Qt::CopyAction;
}

void DropAppToUninstallView::draggingExited()
{
    disposeDragView();
    m_model->clearCollectedPaths();
}

void DropAppToUninstallView::showDragViewForInnderDnd(bool isInnerDnD)
{
    // Builds an overlay only when there is none, so repeated calls during one drag reuse the
    // first. It is made a child of the view, whose coordinates m_frame is given in.
    if (!m_dragView && m_host && m_view) {
        m_dragView = m_host->buildDnDViewForCurrentStateInFrame(m_frame, isInnerDnD);
        if (m_dragView) {
            m_dragView->setParent(m_view);
            m_dragView->setGeometry(m_frame);
            // Over the columns while the drag is on; drag events still reach the screen's view.
            m_dragView->setAttribute(Qt::WA_TransparentForMouseEvents, true);
            m_dragView->raise();
            m_dragView->setVisible(true);
        }
    }
    // The host may answer null, and then the view does not take the focus either.
    if (!m_dragView)
        return;
    m_dragView->show();
    m_view->setFocus(Qt::OtherFocusReason);
}

void DropAppToUninstallView::disposeDragView()
{
    if (!m_dragView)
        return;
    // The member is cleared before the overlay has faded out, so a new drag can build its own at
    // once while this local pointer keeps hold of the old one.
    const QPointer<DropAppView> view = m_dragView;
    m_dragView = nullptr;
    view->dispose();
    if (m_view && m_view->hasFocus())
        m_view->clearFocus();
    // The duration is in seconds: 0.25 gives 250 ms. A negative one is raised to 0.
    const int delayMs = qMax(0, qRound(view->animationDuration() * 1000));
    // The overlay is a child of the view and may be deleted with it before the timer fires;
    // QPointer is null then, which avoids a second delete. With this as context, the timer does
    // not fire after the receiver is gone.
    QTimer::singleShot(delayMs, this, [view] {
        if (view)
            delete view.data();
    });
}

bool DropAppToUninstallView::performDragOperation(const QMimeData &data, const QPoint &position)
{
    QRectF dropRect;
    // The rectangle is in the overlay's coordinates and the drop position in the view's, so it is
    // moved by the overlay's place: a left edge of 10 in an overlay at x 100 becomes 110. It must
    // be read before disposeDragView clears m_dragView.
    if (m_dragView)
        dropRect = m_dragView->dropRect().translated(m_dragView->pos());
    disposeDragView();
    // Without an overlay the rectangle is still null and contains no point, so such a drop is
    // refused as well.
    if (!dropRect.contains(position)) {
        m_model->clearCollectedPaths();
        return false;
    }
    if (!managerEnabled())
        return false;
    // Collected files come first; when the model reports false, the drop is tried as a list row.
    if (m_model->uninstallCollectedPaths())
        return true;
    const QString text = rowString(data);
    if (text.isEmpty())
        return false;
    const QStringList parts = text.split(RowSeparator);
    // One part is an identifier alone, two are an identifier and a path. Text such as a|b|c has
    // three parts and is refused, and so is |b, whose identifier is empty.
    if (parts.size() > 2 || parts.first().isEmpty())
        return false;
    const auto manager = DragAndDropManager::shared();
    // A row without a path passes no URL at all, which the manager can tell apart from an empty
    // one.
    const std::optional<QUrl> url = parts.size() == 2 ? std::optional<QUrl>(QUrl::fromLocalFile(parts.at(1))) : std::nullopt;
    manager->uninstallDomainIdentifier(parts.first(), url);
    return true;
}

} // namespace purgo
