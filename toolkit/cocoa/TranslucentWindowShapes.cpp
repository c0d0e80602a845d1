#include "toolkit/cocoa/TranslucentWindowShapes.h"

#include "platform/desktop/Compositor.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QBitmap>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace purgo {

namespace {

/// Marks a window whose shape this file set, so that only that shape is ever taken away.
constexpr char ShapedProperty[] = "purgoShapedToPaint";
/// Marks a window whose shaping waits for the event loop (one for many resizes).
constexpr char PendingProperty[] = "purgoShapePending";
/// A shape outside the window: it shows nothing (an empty shape would mean "no shape").
const QRect Nowhere(-1, -1, 1, 1);

bool isTranslucentWindow(const QWidget *widget)
{
    return widget->isWindow() && widget->testAttribute(Qt::WA_TranslucentBackground) && widget->windowType() != Qt::ToolTip
           && widget->windowType() != Qt::Desktop;
}

/// Shapes a window once the events of this turn (its layout, its first paint) are through.
void scheduleShape(QWidget *window)
{
    if (window->property(PendingProperty).toBool())
        return;
    window->setProperty(PendingProperty, true);
    QTimer::singleShot(0, window, [guard = QPointer<QWidget>(window)] {
        if (!guard)
            return;
        guard->setProperty(PendingProperty, false);
        TranslucentWindowShapes::shape(guard);
    });
}

class Watcher final : public QObject
{
public:
    explicit Watcher(QObject *parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::Resize)
            return false;
        if (auto *widget = qobject_cast<QWidget *>(watched); widget && isTranslucentWindow(widget) && widget->isVisible())
            scheduleShape(widget);
        return false;
    }
};

void install()
{
    // One watcher for the application object's life.
    static QPointer<QObject> installed;
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app || installed)
        return;
    installed = new Watcher(app);
    app->installEventFilter(installed);
}

} // namespace

void TranslucentWindowShapes::startWithApplication()
{
    qAddPreRoutine([] { QTimer::singleShot(0, install); });
}

void TranslucentWindowShapes::start()
{
    install();
}

QRegion TranslucentWindowShapes::paintedRegion(QWidget *window)
{
    if (!window || window->size().isEmpty())
        return {};
    QImage picture(window->size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    window->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return QRegion(QBitmap::fromImage(picture.createAlphaMask(Qt::ThresholdAlphaDither)));
}

void TranslucentWindowShapes::shape(QWidget *window)
{
    if (!window)
        return;
    const bool shapedBefore = window->property(ShapedProperty).toBool();
    if (!isTranslucentWindow(window) || platform::Compositor::isCompositing()) {
        if (shapedBefore) {
            window->clearMask();
            window->setProperty(ShapedProperty, false);
        }
        return;
    }
    // What it paints now, the earlier cut aside (a window paints only inside its shape); both
    // requests leave in one go, with nothing drawn between them.
    if (shapedBefore)
        window->clearMask();
    const QRegion painted = paintedRegion(window);
    window->setMask(painted.isEmpty() ? QRegion(Nowhere) : painted);
    window->setProperty(ShapedProperty, true);
}

} // namespace purgo
