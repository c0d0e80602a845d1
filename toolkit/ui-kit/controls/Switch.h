#pragma once

#include "toolkit/ui-kit/views/SmallViews.h"
#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/View.h"

#include "platform/animation/Layer.h"

#include <QtCore/QTimer>
#include <QtGui/QPainterPath>

#include <memory>

namespace purgo {

class AppearanceObserver;

/// The drawable path of `elements`, element by element; a subpath is closed only by a close
/// element (unlike `quartzPath`, which closes an open last subpath).
[[nodiscard]] QPainterPath cgPath(const QList<PathElement> &elements);

/// The knob of a switch: a pill-shaped layer in `color`, with a soft shadow below it.
class TQSwitchKnob final
{
public:
    TQSwitchKnob();

    [[nodiscard]] const DynamicColor &color() const { return m_color; }
    /// Stores the colour; it shows at the next layer update.
    void setColor(const DynamicColor &colour);
    [[nodiscard]] bool needsDisplay() const { return m_needsDisplay; }
    [[nodiscard]] const platform::LayerPtr &layer() const { return m_layer; }
    /// The layer's background colour becomes `color`.
    void updateLayer();
    /// Shadow and corner radius for the knob's bounds (half the height).
    void layout(const QRectF &bounds);

    [[nodiscard]] const QPainterPath &shadowPath() const { return m_shadowPath; }
    static constexpr double shadowRadius = 3.0;
    static constexpr double shadowOpacity = 0.12;

private:
    DynamicColor m_color = QColor(Qt::white);
    bool m_needsDisplay = false;
    platform::LayerPtr m_layer;
    QPainterPath m_shadowPath;
};

/// The application's on/off switch: a pill-shaped track in the colour of its state with a knob
/// that sits at the left end (off) or the right end (on). A click anywhere in it (on release)
/// or an accessibility press flips it, animated over 0.3 s, and emits `action`; a change made
/// by code shows at once. With `enableUserInteraction` off clicks do nothing (the accessibility
/// press still flips). It takes no focus (full keyboard access is off here) and is a check box
/// for accessibility. Every move into or out of a window enables it. The layers exist after
/// `awakeFromNib`; an appearance change recolours them, unanimated, at the next layer update.
class TQSwitch : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQSwitch)

public:
    explicit TQSwitch(QWidget *parent = nullptr);
    ~TQSwitch() override;

    [[nodiscard]] bool isOn() const { return m_isOn; }
    void setIsOn(bool on);
    [[nodiscard]] bool isControlEnabled() const { return m_enabled; }
    void setControlEnabled(bool enabled);
    [[nodiscard]] bool enableUserInteraction() const { return m_enableUserInteraction; }
    void setEnableUserInteraction(bool enable) { m_enableUserInteraction = enable; }
    /// Stores the four colours and shows the state unanimated.
    void setColors(const DynamicColor &onStateTint, const DynamicColor &onKnob, const DynamicColor &offStateTint,
                   const DynamicColor &offKnob);
    [[nodiscard]] const DynamicColor &onStateTintColor() const { return m_onStateTintColor; }
    [[nodiscard]] const DynamicColor &offStateTintColor() const { return m_offStateTintColor; }

    [[nodiscard]] TQSwitchKnob &knobView() { return m_knob; }
    [[nodiscard]] const platform::LayerPtr &rootLayer() const { return m_rootLayer; }
    [[nodiscard]] const platform::LayerPtr &backgroundLayer() const { return m_backgroundLayer; }
    /// The knob's leading offset (the knob's state constraint's constant).
    [[nodiscard]] double knobStateConstant() const { return m_knobStateConstant; }
    /// The knob's frame in the switch as the layer model holds it.
    [[nodiscard]] QRectF knobFrame() const;
    /// The knob's frame and the track colour as presented at `mediaTime`.
    [[nodiscard]] QRectF presentedKnobFrame(double mediaTime) const;
    [[nodiscard]] QColor presentedTrackColor(double mediaTime) const;
    /// The accessibility value (1 or 0) and how many value-changed notices were posted.
    [[nodiscard]] int accessibilityValue() const { return m_isOn ? 1 : 0; }
    [[nodiscard]] int accessibilityValueChangedCount() const { return m_valueChangedCount; }

    void awakeFromNib() override;
    void setUpLayers();
    void setUpKnobConstraints();
    void layoutView() override;
    void viewDidMoveToWindow() override;
    void viewDidChangeEffectiveAppearance();
    /// The paint pass: re-applies the colours after an appearance change.
    void updateLayer();
    /// Flips as a click does, whatever the interaction switches say; true.
    bool accessibilityPerformPress();
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

signals:
    /// The switch's action: the user flipped it.
    void action();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void applyState(bool animated);
    void flipByUser();
    void tick();
    [[nodiscard]] QRectF knobFrameAt(double leading) const;

    DynamicColor m_onStateTintColor;
    DynamicColor m_offStateTintColor;
    bool m_enableUserInteraction = true;
    DynamicColor m_onKnobColor = QColor(Qt::white);
    DynamicColor m_offKnobColor = QColor(Qt::white);
    bool m_animating = false;
    bool m_isOn = false;
    bool m_enabled = true;
    TQSwitchKnob m_knob;
    bool m_canUpdateLayer = false;
    bool m_knobConstrained = false;
    double m_knobStateConstant = 0.0;
    platform::LayerPtr m_rootLayer;
    platform::LayerPtr m_backgroundLayer;
    int m_valueChangedCount = 0;
    QTimer m_frameTimer;
    AppearanceObserver *m_appearanceObserver = nullptr;
};

} // namespace purgo
