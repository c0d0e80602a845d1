/*
 * Shows a bundle's icon, starts a drag of the bundle's URL on a left press, and can lift the icon
 * while an animation runs. Callers add animations to the layer made by setWantsLayer; a timer then
 * repaints the view, and drawRect reads the presented offset for the current media time and shifts
 * the painter by it.
 */
#include "screens/shell-ui/DraggableLogoView.h"

#include "platform/animation/Layer.h"
#include "platform/animation/MediaTiming.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

namespace purgo {

namespace {

const QString translationKey = QStringLiteral("transform.translation.y");

} // namespace

DraggableLogoView::DraggableLogoView(QWidget *parent) : ImageView(parent), m_bundle(platform::Bundle::mainBundle())
{
    // The open hand over the whole bounds.
    setCursor(Qt::OpenHandCursor);
    m_frameTimer.setInterval(16);
    connect(&m_frameTimer, &QTimer::timeout, this, [this] {
        // The timer stops itself on the first tick that finds no layer or no animation, and only
        // setWantsLayer(true) starts it again. An animation must therefore be added before the
        // next tick, or that call made again.
        if (!m_layer || m_layer->animationKeys().isEmpty()) {
            m_frameTimer.stop();
            return;
        }
        if (isVisible())
            update();
    });
}

DraggableLogoView::DraggableLogoView(const QSizeF &iconSize, QWidget *parent) : DraggableLogoView(parent)
{
    m_iconSize = iconSize;
}

DraggableLogoView::~DraggableLogoView() = default;

void DraggableLogoView::setBundle(platform::BundlePtr bundle)
{
    m_bundle = std::move(bundle);
    // A null bundle and a bundle without an icon both fall back to the running program's icon, so
    // the image is null only if that one is null too.
    QImage icon = m_bundle ? TQDraggableLogoView::bundleIcon(*m_bundle) : QImage();
    if (icon.isNull())
        icon = TQDraggableLogoView::applicationIcon();
    if (!icon.isNull() && m_iconSize && !m_iconSize->isEmpty())
        icon = icon.scaled(m_iconSize->toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    setImage(icon);
}

QUrl DraggableLogoView::bundleUrl() const
{
    return logoBundleUrl(m_bundle);
}

TQLogoDragMimeData *DraggableLogoView::makeDragData() const
{
    return new TQLogoDragMimeData(bundleUrl());
}

void DraggableLogoView::setWantsLayer(bool wants)
{
    if (!wants) {
        m_layer.reset();
        m_frameTimer.stop();
        update();
        return;
    }
    if (!m_layer) {
        m_layer = platform::Layer::create(QStringLiteral("DraggableLogoView"));
        m_layer->setFrame(QRectF(QPointF(0, 0), QSizeF(size())));
    }
    // Animations are added to the layer by callers; the view redraws while any runs.
    m_frameTimer.start();
}

double DraggableLogoView::translationY(double mediaTime) const
{
    if (!m_layer || m_layer->animationKeys().isEmpty())
        return 0.0;
    return m_layer->presentedValue(translationKey, mediaTime).toDouble();
}

void DraggableLogoView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    // Saving the state keeps the shift from leaking into later painting with the same painter.
    painter.save();
    // A positive translation lifts the icon: up is negative y on screen.
    painter.translate(0, -translationY(platform::currentMediaTime()));
    ImageView::drawRect(painter, dirtyRect);
    painter.restore();
}

void DraggableLogoView::mousePressEvent(QMouseEvent *event)
{
    ImageView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        beginDrag();
}

void DraggableLogoView::beginDrag()
{
    execLogoDrag(this, makeDragData());
}

} // namespace purgo
