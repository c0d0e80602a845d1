#include "toolkit/cocoa/TrackingArea.h"

#include "toolkit/cocoa/Screens.h"
#include "toolkit/cocoa/View.h"

#include <QtGui/QEnterEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>

namespace purgo {

QRectF visibleRectOf(const QWidget *view)
{
    if (!view)
        return {};
    QRectF visible(QPointF(0, 0), QSizeF(view->size()));
    const QWidget *child = view;
    QPoint offset; // child's origin in the ancestor's coordinates, summed up
    while (!child->isWindow() && child->parentWidget()) {
        offset += child->pos();
        const QWidget *ancestor = child->parentWidget();
        visible &= QRectF(QPointF(-offset), QSizeF(ancestor->size()));
        child = ancestor;
    }
    return visible.isValid() ? visible : QRectF();
}

QRectF TrackingArea::effectiveRect(const QWidget *view) const
{
    return (m_options & TrackingAreaOption::inVisibleRect) ? visibleRectOf(view) : m_rect;
}

bool TrackingArea::isActive(const QWidget *view) const
{
    if (!(m_options & TrackingAreaOption::enabledDuringMouseDrag) && QGuiApplication::mouseButtons() != Qt::NoButton)
        return false;
    if (m_options & TrackingAreaOption::activeAlways)
        return true;
    const bool keyWindow = view && view->isActiveWindow();
    if (m_options & TrackingAreaOption::activeInActiveApp)
        return QGuiApplication::applicationState() == Qt::ApplicationActive || keyWindow;
    if (m_options & TrackingAreaOption::activeInKeyWindow)
        return keyWindow;
    return false;
}

TrackingAreaTracker::TrackingAreaTracker(QWidget *view, Handlers handlers)
    : QObject(view), m_view(view), m_handlers(std::move(handlers))
{
    if (view) {
        view->setMouseTracking(true);
        view->installEventFilter(this);
        watchAncestors();
    }
}

void TrackingAreaTracker::watchAncestors()
{
    for (const QPointer<QWidget> &ancestor : std::as_const(m_ancestors))
        if (ancestor)
            ancestor->removeEventFilter(this);
    m_ancestors.clear();
    if (!m_view || !m_handlers.geometryChanged)
        return;
    for (QWidget *ancestor = m_view->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        ancestor->installEventFilter(this);
        m_ancestors.append(ancestor);
        if (ancestor->isWindow())
            break;
    }
}

TrackingAreaTracker::~TrackingAreaTracker() = default;

void TrackingAreaTracker::addTrackingArea(const TrackingAreaPtr &area)
{
    if (area && !m_areas.contains(area))
        m_areas.append(area);
}

void TrackingAreaTracker::removeTrackingArea(const TrackingAreaPtr &area)
{
    m_areas.removeAll(area);
}

void TrackingAreaTracker::evaluate(QEvent *event, const std::optional<QPointF> &pointer)
{
    if (!m_view)
        return;
    // A copy: a handler may replace the areas.
    const QList<TrackingAreaPtr> areas = m_areas;
    for (const TrackingAreaPtr &area : areas) {
        if (!m_areas.contains(area))
            continue; // removed by an earlier handler of this evaluation
        const QRectF rect = area->effectiveRect(m_view);
        // The platform's point-in-rectangle test: the upper edges lie outside.
        const bool inside = pointer && pointer->x() >= rect.left() && pointer->y() >= rect.top()
                            && pointer->x() < rect.right() && pointer->y() < rect.bottom();
        const bool active = area->isActive(m_view);
        if (inside != area->isInside()) {
            if (inside && !active)
                continue;
            area->setInside(inside);
            if (inside && (area->options() & TrackingAreaOption::cursorUpdate) && m_handlers.cursorUpdate)
                m_handlers.cursorUpdate(event, area);
            if (area->options() & TrackingAreaOption::mouseEnteredAndExited) {
                if (inside && m_handlers.entered)
                    m_handlers.entered(event, area);
                else if (!inside && m_handlers.exited)
                    m_handlers.exited(event, area);
            }
            continue;
        }
        if (inside && active && event && event->type() == QEvent::MouseMove
            && (area->options() & TrackingAreaOption::mouseMoved) && m_handlers.moved)
            m_handlers.moved(event, area);
    }
}

bool TrackingAreaTracker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view) {
        // A view around the view: its moves and resizes move the view's visible part.
        if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && m_handlers.geometryChanged
            && m_view && m_view->isVisible() && !static_cast<QWidget *>(watched)->isWindow())
            m_handlers.geometryChanged();
        else if (event->type() == QEvent::ParentChange)
            watchAncestors();
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::Enter:
        evaluate(event, static_cast<QEnterEvent *>(event)->position());
        break;
    case QEvent::Leave:
    case QEvent::Hide:
        evaluate(event, std::nullopt);
        break;
    case QEvent::MouseMove:
        evaluate(event, static_cast<QMouseEvent *>(event)->position());
        break;
    case QEvent::ParentChange:
        watchAncestors();
        break;
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
        // Qt has set the new geometry before it sends these.
        if (m_handlers.geometryChanged && m_view->isVisible())
            m_handlers.geometryChanged();
        break;
    case QEvent::WindowDeactivate:
        // No exit event arrives once the window is no longer key: such areas start afresh.
        for (const TrackingAreaPtr &area : std::as_const(m_areas))
            if (!area->isActive(m_view))
                area->setInside(false);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace purgo
