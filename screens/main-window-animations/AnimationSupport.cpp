/*
 * Gathers the small helpers with which the removal animations picture a view, fade it, load images
 * and time their layer animations. Alpha lives in a QGraphicsOpacityEffect on the widget itself,
 * so viewAlpha() and setViewAlpha() need no state of their own. Both animation makers end in
 * makeRemovalAnimation(), which expects an absolute begin time.
 */
#include "screens/main-window-animations/AnimationSupport.h"

#include "toolkit/ui-kit/views/SmallViews.h"
#include "toolkit/cocoa/LayerHostView.h"
#include "platform/animation/Animation.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QSet>
#include <QtGui/QRegion>
#include <QtWidgets/QGraphicsOpacityEffect>

namespace purgo {

Q_LOGGING_CATEGORY(lcRemovalAnimations, "purgo.removal-animations")

LayerHostView *makeTimelineHost(QWidget *parent)
{
    auto *host = new LayerHostView(parent);
    host->setFlipped(true);
    host->setAttribute(Qt::WA_TransparentForMouseEvents);
    return host;
}

std::optional<QImage> makeCapture(QWidget *view)
{
    if (!view || view->width() <= 0 || view->height() <= 0)
        return std::nullopt;
    // What the view and its subviews draw, on a clear ground: a view that fills no background
    // leaves its snapshot transparent there.
    const double scale = view->devicePixelRatioF();
    // The image is sized in device pixels: a view of 100 × 40 at ratio 2 gets 200 × 80. With the
    // ratio set on the image, painting still uses the view's own coordinates.
    QImage image(view->size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    // A new QImage holds undefined pixels, so it must be cleared before anything is rendered onto
    // it.
    image.fill(Qt::transparent);
    view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

double viewAlpha(const QWidget *view)
{
    const auto *effect = view ? qobject_cast<const QGraphicsOpacityEffect *>(view->graphicsEffect()) : nullptr;
    return effect ? effect->opacity() : 1.0;
}

void setViewAlpha(QWidget *view, double alpha)
{
    if (!view)
        return;
    alpha = std::clamp(alpha, 0.0, 1.0);
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(view->graphicsEffect());
    if (alpha >= 1.0) {
        // Passing null makes Qt delete the installed effect, so the pointer must not be used
        // afterwards. An effect of another kind is left alone at full alpha but replaced at lower
        // ones.
        if (effect)
            view->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(view);
        view->setGraphicsEffect(effect);
    }
    effect->setOpacity(alpha);
}

QImage removalAnimationImage(const QString &name)
{
    QImage image = namedImage(name);
    if (image.isNull()) {
        static QSet<QString> reported; // GUI thread only
        if (!reported.contains(name)) {
            reported.insert(name);
            qCWarning(lcRemovalAnimations).noquote()
                << QStringLiteral("Warning: Unable to locate image named '%1'").arg(name);
        }
    }
    return image;
}

std::shared_ptr<platform::BasicAnimation> makeRemovalAnimation(const QString &keyPath, double beginTime,
                                                             double duration, const QVariant &to,
                                                             const QVariant &from)
{
    auto animation = platform::BasicAnimation::create(keyPath);
    animation->setBeginTime(beginTime);
    animation->setDuration(duration);
    animation->setTimingFunction(platform::TimingFunction::named(platform::TimingFunction::Name::EaseInEaseOut));
    // Together with the next setting this holds the end value after the animation ends, although
    // the layer's own property is not changed.
    animation->setFillMode(platform::FillMode::Forwards);
    animation->setRemovedOnCompletion(false);
    if (from.isValid())
        animation->setFromValue(from);
    if (to.isValid())
        animation->setToValue(to);
    return animation;
}

std::shared_ptr<platform::BasicAnimation> makeOpacityAnimation(double duration, double delay, double toValue,
                                                             const platform::Layer &timeBase)
{
    // The delay becomes an absolute time on the layer's clock: at 12.0 with a delay of 0.2 the
    // animation begins at 12.2. No start value is given.
    return makeRemovalAnimation(QStringLiteral("opacity"), timeBase.currentTime() + delay, duration, toValue);
}

} // namespace purgo
