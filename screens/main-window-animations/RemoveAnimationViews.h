#pragma once

#include "toolkit/cocoa/View.h"

#include "platform/animation/Layer.h"

#include <QtCore/QPointer>

namespace purgo {

class ImageView;
class LayerHostView;

/// The trash icon shown inside the animated Remove button: a lid that opens and closes, and an
/// animation that runs between `startAnimating` and `stopAnimating`. The base only stores the
/// lid state; both operations do nothing.
class RemoveAnimationViewBase : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RemoveAnimationViewBase)

public:
    explicit RemoveAnimationViewBase(QWidget *parent = nullptr);

    [[nodiscard]] virtual bool isOpen() const { return m_isOpen; }
    virtual void setIsOpen(bool open) { m_isOpen = open; }
    virtual void startAnimating() {}
    virtual void stopAnimating() {}

private:
    bool m_isOpen = false;
};

/// The still icon used while files are deleted permanently ("remove_btn_permanent_icon", drawn
/// unscaled). Its lid state is stored but not shown, and it never animates.
class RemovePermanentllyAnimationView final : public RemoveAnimationViewBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RemovePermanentllyAnimationView)

public:
    static inline const QString ImageName = QStringLiteral("remove_btn_permanent_icon");

    explicit RemovePermanentllyAnimationView(QWidget *parent = nullptr);

    /// Pins the image view into this view; called once by the creator.
    void installImage();
    [[nodiscard]] ImageView *imageView() const;

private:
    QPointer<ImageView> m_imageView;
};

/// The layered trash can: a lid ("cap") that tilts open by 25° about its right end, the can
/// with its lines, and, while animating, a second copy of the lines that keeps dropping into the
/// can about every 0.7 s. Layer coordinates have y downwards.
class TrashAnimationView final : public RemoveAnimationViewBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrashAnimationView)

public:
    static inline const QString CapImageName = QStringLiteral("PastedImage-14");
    static inline const QString CanImageName = QStringLiteral("PastedImage-22");
    static inline const QString LinesImageName = QStringLiteral("PastedImage-23");
    /// The key of the falling lines' animation.
    static inline const QString LinesAnimationKey = QStringLiteral("positionYAnimation3");
    /// The lid's angle when open, radians.
    static constexpr double OpenAngle = 0.4363323129985824;

    explicit TrashAnimationView(QWidget *parent = nullptr);

    void setIsOpen(bool open) override;
    void startAnimating() override;
    void stopAnimating() override;

    /// The view's root layer.
    [[nodiscard]] const platform::LayerPtr &layer() const;
    [[nodiscard]] const platform::LayerPtr &capLayer() const { return m_capLayer; }
    [[nodiscard]] const platform::LayerPtr &trashLinesLayer1() const { return m_trashLinesLayer1; }
    [[nodiscard]] LayerHostView *layerHost() const;

private:
    void setupLayers();

    LayerHostView *m_host; // child of the view
    platform::LayerPtr m_capLayer;
    platform::LayerPtr m_trashLinesLayer1;
};

} // namespace purgo
