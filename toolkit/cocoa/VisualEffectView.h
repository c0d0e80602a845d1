#pragma once

#include "toolkit/cocoa/View.h"

#include <QtGui/QImage>

namespace purgo {

/// A translucent backdrop: a blurred picture of what lies behind it in its window, under a tint.
/// The picture is taken when the view is shown or resized and on `updateBackdrop()`; it does not
/// follow later changes of the views behind it.
class VisualEffectView : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VisualEffectView)

public:
    enum class BlendingMode : int { behindWindow = 0, withinWindow = 1 };
    enum class State : int { followsWindowActiveState = 0, active = 1, inactive = 2 };

    explicit VisualEffectView(QWidget *parent = nullptr);

    /// The material by the platform's raw value; it picks the tint.
    [[nodiscard]] int material() const { return m_material; }
    void setMaterial(int material);
    [[nodiscard]] BlendingMode blendingMode() const { return m_blendingMode; }
    void setBlendingMode(BlendingMode mode) { m_blendingMode = mode; }
    [[nodiscard]] State state() const { return m_state; }
    void setState(State state) { m_state = state; }

    /// Takes a new picture of the views behind this one and blurs it.
    void updateBackdrop();
    /// The blurred picture (null before the first one).
    [[nodiscard]] const QImage &backdrop() const { return m_backdrop; }

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    /// How far the picture behind is blurred, in pixels.
    [[nodiscard]] virtual int backdropBlurRadius() const { return 24; }
    /// The tint laid over the blurred picture (by the appearance).
    [[nodiscard]] virtual QColor tintColor() const;
    void scheduleBackdrop();

private:

    int m_material = 0;
    BlendingMode m_blendingMode = BlendingMode::behindWindow;
    State m_state = State::followsWindowActiveState;
    QImage m_backdrop;
    bool m_grabbing = false;
    bool m_scheduled = false;
};

/// A backdrop view whose background drags the window.
class NSVisualEffectViewDrable : public VisualEffectView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NSVisualEffectViewDrable)

public:
    explicit NSVisualEffectViewDrable(QWidget *parent = nullptr) : VisualEffectView(parent) {}
    [[nodiscard]] std::optional<bool> mouseDownCanMoveWindow() const override { return true; }
};

/// `image` blurred with a box blur of about `radius` pixels (three passes at a quarter size).
[[nodiscard]] QImage blurredImage(const QImage &image, int radius);

} // namespace purgo
