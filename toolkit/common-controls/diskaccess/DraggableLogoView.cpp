/*
 * Draws an application icon that the user drags out as a link to the bundle's folder, plus a
 * variant that bounces. A left press runs the whole drag: the begin hook, a blocking QDrag loop,
 * then the end hook, which asks the probe before the listener hears of a grant. The drop target
 * pulls the file URL from the mime object when it wants it. The bounce is a keyframe animation on
 * a layer that serves only as a source of the current height: a timer requests repaints and
 * drawRect shifts the painter by that height.
 */
#include "toolkit/common-controls/diskaccess/DraggableLogoView.h"

#include "platform/Bundle.h"
#include "platform/animation/Animation.h"
#include "platform/animation/Layer.h"
#include "foundation/utilities/SystemUtilities.h"

#include "platform/animation/MediaTiming.h"

#include <QtGui/QCursor>
#include <QtGui/QDrag>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QImageReader>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>

#include <cmath>
#include <limits>

namespace purgo {

namespace {

const QString UriListType = QStringLiteral("text/uri-list");

} // namespace

// ---- drag data

QStringList TQLogoDragMimeData::formats() const
{
    return {UriListType};
}

bool TQLogoDragMimeData::hasFormat(const QString &mimeType) const
{
    return mimeType == UriListType;
}

QVariant TQLogoDragMimeData::retrieveData(const QString &mimeType, QMetaType) const
{
    if (mimeType != UriListType)
        return {};
    // The method is const, hence the mutable counter. A request for another format has already
    // returned and is not counted.
    ++m_provided;
    // One line of the URI list: the fully encoded file URL, so "#", "%", spaces and non-ASCII
    // letters of the path come back unchanged.
    return QVariant(m_bundleUrl.toEncoded(QUrl::FullyEncoded) + QByteArrayLiteral("\r\n"));
}

// ---- the icon

TQDraggableLogoView::TQDraggableLogoView(QWidget *parent)
    : ImageView(parent)
    , m_bundle(platform::Bundle::mainBundle())
    , m_probe(defaultFullDiskAccessProbe())
{
    setCursor(Qt::OpenHandCursor);
}

TQDraggableLogoView::~TQDraggableLogoView() = default;

void TQDraggableLogoView::setBundle(platform::BundlePtr bundle)
{
    m_bundle = std::move(bundle);
    // A null bundle, a bundle without an icon path and a file Qt cannot read all give a null
    // image, so the one check below covers the three cases.
    QImage icon = m_bundle ? bundleIcon(*m_bundle) : QImage();
    if (icon.isNull())
        icon = applicationIcon();
    setImage(icon);
}

void TQDraggableLogoView::setProbe(FullDiskAccessProbe probe)
{
    // draggingSessionEnded calls m_probe without a check, so an empty function is swapped for the
    // default here.
    m_probe = probe ? std::move(probe) : defaultFullDiskAccessProbe();
}

QImage TQDraggableLogoView::bundleIcon(const platform::Bundle &bundle)
{
    const std::optional<QString> path = BundleUtils::iconImagePath(bundle);
    if (!path)
        return {};
    QImageReader reader(*path);
    return reader.read();
}

QImage TQDraggableLogoView::applicationIcon()
{
    const QIcon icon = QGuiApplication::windowIcon();
    if (icon.isNull())
        return {};
    const QList<QSize> sizes = icon.availableSizes();
    // The start value is a floor: listed sizes of 16x16 and 64x64 leave the request at 128x128,
    // while 256x256 replaces it. An icon that lists no sizes is asked for 128x128 too.
    QSize largest(128, 128);
    for (const QSize &size : sizes) {
        if (size.width() * size.height() > largest.width() * largest.height())
            largest = size;
    }
    return icon.pixmap(largest).toImage();
}

QUrl logoBundleUrl(const platform::BundlePtr &bundle)
{
    if (!bundle)
        return {};
    QString path = bundle->bundlePath();
    if (!path.endsWith(u'/'))
        path += u'/';
    return QUrl::fromLocalFile(path);
}

Qt::DropAction execLogoDrag(ImageView *view, QMimeData *data)
{
    // The drag takes over the mime data, and Qt disposes of the drag object after it has run, so
    // nothing is deleted here.
    auto *drag = new QDrag(view);
    drag->setMimeData(data);
    if (!view->image().isNull()) {
        const QRectF shown = view->imageRect(QRectF(view->rect()));
        QPixmap pixmap = QPixmap::fromImage(view->image().scaled(shown.size().toSize(), Qt::KeepAspectRatio,
                                                                 Qt::SmoothTransformation));
        drag->setPixmap(pixmap);
        // The hot spot is the cursor's place within the drawn image, so the dragged picture starts
        // right over the icon: a cursor at (50, 60) with the image at (10, 20) gives (40, 40).
        drag->setHotSpot(view->mapFromGlobal(QCursor::pos()) - shown.topLeft().toPoint());
    }
    // Events are handled while exec blocks, so the view may be gone when it returns. Nothing after
    // the call touches it.
    return drag->exec(Qt::LinkAction, Qt::LinkAction);
}

QUrl TQDraggableLogoView::bundleUrl() const
{
    return logoBundleUrl(m_bundle);
}

TQLogoDragMimeData *TQDraggableLogoView::makeDragData() const
{
    return new TQLogoDragMimeData(bundleUrl());
}

void TQDraggableLogoView::draggingSessionWillBegin(const QPoint &)
{
    if (const auto listener = m_listener.lock())
        listener->logoDragDidBegin();
}

void TQDraggableLogoView::draggingSessionEnded(const QPoint &, Qt::DropAction)
{
    // Where the drop landed and what it did tell nothing: the system's list takes the link on
    // its own. Only the probe knows whether access came.
    if (!m_probe())
        return;
    if (const auto listener = m_listener.lock())
        listener->logoDragDidGrantAccess();
}

void TQDraggableLogoView::mousePressEvent(QMouseEvent *event)
{
    ImageView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        beginDrag();
}

void TQDraggableLogoView::beginDrag()
{
    // The view may go while the drag runs (its window closes on a grant).
    const QPointer<TQDraggableLogoView> self(this);
    draggingSessionWillBegin(QCursor::pos());
    const Qt::DropAction result = execLogoDrag(this, makeDragData());
    if (self)
        draggingSessionEnded(QCursor::pos(), result);
}

// ---- the bouncing icon

TQJumpingDraggableLogoView::TQJumpingDraggableLogoView(QWidget *parent) : TQDraggableLogoView(parent)
{
    m_frameTimer.setInterval(16);
    connect(&m_frameTimer, &QTimer::timeout, this, [this] {
        // The timer keeps ticking while the view is hidden; only the repaint is skipped, so the
        // bounce shows again without a restart.
        if (isVisible())
            update();
    });
}

QList<double> TQJumpingDraggableLogoView::bounceValues()
{
    QList<double> values;
    values.reserve(172);
    // Sample i is a parabola that is back at zero at i = rise / 0.025. For a rise of 1.5 that is i
    // = 60, with the peak at i = 30: 45 - 22.5 = 22.5. Each count stops short of the zero because
    // the next run starts with its own.
    const auto bounce = [&values](double rise, int count) {
        for (int i = 0; i < count; ++i)
            values.append(rise * i - 0.025 * i * i);
    };
    bounce(1.5, 60);
    bounce(0.75, 30);
    bounce(0.375, 15);
    bounce(0.1666, 7);
    // The rest takes 60 of the 172 values, about 0.42 s of the 1.2 s cycle.
    for (int i = 0; i < 60; ++i)
        values.append(0.0);
    return values;
}

std::shared_ptr<platform::KeyframeAnimation> TQJumpingDraggableLogoView::makeBounceAnimation()
{
    auto animation = platform::KeyframeAnimation::create(bounceKey);
    QVariantList values;
    for (double value : bounceValues())
        values.append(value);
    animation->setValues(values);
    animation->setDuration(1.2);
    animation->setRepeatCount(std::numeric_limits<double>::infinity());
    return animation;
}

void TQJumpingDraggableLogoView::startJumping()
{
    if (!m_layer) {
        m_layer = platform::Layer::create(QStringLiteral("TQJumpingDraggableLogoView"));
        m_layer->setFrame(QRectF(QPointF(0, 0), QSizeF(size())));
    }
    // Under a key that is taken the new bounce replaces the old one, so there is never a second.
    m_layer->addAnimation(makeBounceAnimation(), bounceKey);
    m_isAnimating = true;
    m_frameTimer.start();
}

double TQJumpingDraggableLogoView::bounceOffset(double mediaTime) const
{
    if (!m_layer)
        return 0.0;
    return m_layer->presentedValue(bounceKey, mediaTime).toDouble();
}

void TQJumpingDraggableLogoView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    // The height comes from the media clock at each paint, not from counted ticks, so a late or
    // lost tick does not slow the bounce.
    const double offset = bounceOffset(platform::currentMediaTime());
    painter.save();
    // The bounce lifts the icon: up is negative y on screen.
    painter.translate(0, -offset);
    TQDraggableLogoView::drawRect(painter, dirtyRect);
    painter.restore();
}

} // namespace purgo
