#include "toolkit/cocoa/View.h"

#include "toolkit/cocoa/Window.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>

namespace purgo {

QWidget *windowOf(const QWidget *view)
{
    if (!view)
        return nullptr;
    // Every widget without a parent is a window to Qt; only a window object, a dialog-like window
    // or one the window system knows (created, shown before) is a window here.
    QWidget *top = view->window();
    if (top->testAttribute(Qt::WA_WState_Created) || qobject_cast<Window *>(top) || top->windowType() != Qt::Window)
        return top;
    return nullptr;
}

View::View(QWidget *parent) : QWidget(parent)
{
    m_window = windowOf(this);
}

View::~View() = default;

void View::drawRect(QPainter &, const QRectF &) {}

void View::setNeedsDisplay()
{
    update();
}

void View::setNeedsLayout()
{
    if (m_layoutPending)
        return;
    m_layoutPending = true;
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

void View::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    drawRect(painter, QRectF(event->rect()));
}

void View::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_layoutPending = false;
    layoutView();
}

bool View::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::LayoutRequest:
        if (m_layoutPending) {
            m_layoutPending = false;
            layoutView();
        }
        break;
    case QEvent::ParentChange: {
        const bool result = QWidget::event(event);
        viewDidMoveToSuperview();
        checkWindowChange();
        return result;
    }
    case QEvent::Show:
    case QEvent::WinIdChange:
        checkWindowChange();
        break;
    case QEvent::ScreenChangeInternal: {
        const bool result = QWidget::event(event);
        viewDidChangeBackingProperties();
        return result;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

void View::checkWindowChange()
{
    QWidget *now = windowOf(this);
    if (now == m_window.data())
        return;
    m_window = now;
    viewDidMoveToWindow();
}

} // namespace purgo
