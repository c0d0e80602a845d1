#pragma once

#include "toolkit/cocoa/LayerHostView.h"
#include "toolkit/cocoa/View.h"

#include "platform/Clock.h"
#include "platform/animation/Layer.h"

#include <QtGui/QImage>

#include <functional>

namespace purgo {

/// The bar shown while a removal runs. Its fill grows towards the last requested value in 30
/// equal steps (1/30 s apart, 1/150 s for the last jump to full), is clipped to rounded corners and,
/// while the candy animation is on, shows a stripe pattern sliding sideways for ever. When it
/// reaches exactly 1.0 it calls its completion once, 0.2 s later. The value only grows: a request
/// below the last one is ignored, and so is every forced request.
///
/// Steps run on a clock (`setClock`; tests drive a manual one) and are handed to the GUI thread.
class CustomProgressBar : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomProgressBar)

public:
    explicit CustomProgressBar(QWidget *parent = nullptr);
    ~CustomProgressBar() override;

    /// Builds the layers and values; then `setProgress(0, false)`.
    void awakeFromNib() override;
    [[nodiscard]] static bool wantsUpdateLayer() { return true; }
    /// The flat `bg_3` fill and the stripe pattern, for the current appearance.
    void updateLayer();

    void setProgress(float value, bool forced);
    void stopForced();
    void tick();
    void turnOnCandyAnimation(bool on);
    void cleanLayers();
    void startCandyAnimation();
    void startAnimationForLayer(const platform::LayerPtr &layer);

    [[nodiscard]] std::function<void()> completionOnFinish() const { return m_completionOnFinish; }
    void setCompletionOnFinish(std::function<void()> completion) { m_completionOnFinish = std::move(completion); }
    [[nodiscard]] const platform::LayerPtr &animateLayer() const { return m_animateLayer; }
    void setAnimateLayer(platform::LayerPtr layer) { m_animateLayer = std::move(layer); }

    void setClock(platform::ClockPtr clock) { m_clock = clock ? std::move(clock) : platform::Clock::defaultClock(); }

    [[nodiscard]] float currentValue() const { return m_progressValueCurrent; }
    [[nodiscard]] float finalValue() const { return m_progressValueFinal; }
    [[nodiscard]] bool isGrowing() const { return m_timerRunning; }
    [[nodiscard]] const platform::LayerPtr &fillLayer() const { return m_fillLayer; }
    [[nodiscard]] const platform::LayerPtr &candyLayer() const { return m_candyLayer; }
    [[nodiscard]] const platform::LayerPtr &gradient() const { return m_gradient; }
    [[nodiscard]] LayerHostView *layerHost() const { return m_host; }
    [[nodiscard]] int imageWidth() const { return m_imageWidth; }

    /// The stripe pattern ("progress1" from the main bundle, else the drawn default).
    [[nodiscard]] static QImage patternImage(int height);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void scheduleTick(qint64 intervalMs);
    void runOnGui(std::function<void()> fn);

    LayerHostView *m_host; // Child, owned by the view.
    platform::LayerPtr m_fillLayer;
    platform::LayerPtr m_gradient;
    platform::LayerPtr m_candyLayer;
    platform::LayerPtr m_animateLayer;
    int m_imageWidth = 0;
    bool m_candyAnimatable = true;
    float m_progressValueCurrent = 0.0f;
    float m_progressValueFinal = 0.0f;
    float m_progressValueStep = 0.0f;
    bool m_timerRunning = false;
    qint64 m_intervalMs = 33;
    quint64 m_timerGeneration = 0;
    platform::Clock::TimerId m_timerId = 0;
    std::function<void()> m_completionOnFinish;
    platform::ClockPtr m_clock;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace purgo
