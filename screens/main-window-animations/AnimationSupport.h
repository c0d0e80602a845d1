#pragma once

#include "platform/animation/Animation.h"
#include "platform/animation/Layer.h"

#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

/// Helpers the removal animations share: view snapshots, view alpha, the bundle's images and
/// the one way their layer animations are timed.
namespace purgo {

class LayerHostView;

/// A view for a layer timeline: y downwards, repainting only while an animation runs, and
/// letting mouse events through.
[[nodiscard]] LayerHostView *makeTimelineHost(QWidget *parent);

/// The view and its subviews rendered into a transparent image of its bounds' size (at the
/// screen's scale); none for a view of empty size.
[[nodiscard]] std::optional<QImage> makeCapture(QWidget *view);

/// The alpha of a view, kept as an opacity effect (none at 1); 1 for a null view.
[[nodiscard]] double viewAlpha(const QWidget *view);
/// Sets it, clamped to 0…1; at 1 the effect is dropped so the view draws as usual.
void setViewAlpha(QWidget *view, double alpha);

/// The main bundle's image of that name. A missing image is a packaging fault: it is logged
/// once per name ("Warning: Unable to locate image named '…'") and a null image comes back,
/// which leaves the layer that shows it empty.
[[nodiscard]] QImage removalAnimationImage(const QString &name);

/// A basic animation of `keyPath` with the removal animations' common timing: ease in and out,
/// fill mode forwards, kept on completion. Begin time and duration as given, from and to only
/// when valid.
[[nodiscard]] std::shared_ptr<platform::BasicAnimation> makeRemovalAnimation(const QString &keyPath,
                                                                           double beginTime, double duration,
                                                                           const QVariant &to,
                                                                           const QVariant &from = {});

/// The opacity animation that begins `delay` seconds after `timeBase`'s current time.
[[nodiscard]] std::shared_ptr<platform::BasicAnimation> makeOpacityAnimation(double duration, double delay,
                                                                           double toValue,
                                                                           const platform::Layer &timeBase);

} // namespace purgo
