#pragma once

#include "toolkit/cocoa/LayerHostView.h"
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/cocoa/View.h"

#include <QtGui/QColor>

#include <optional>

namespace purgo {

/// A read-only label that can show its text with a moving shine: a band of a second colour sweeps
/// over the letters from left to right, again and again. While it shines, the field does not draw
/// its text; a gradient layer cut out by the text's shape (a text mask, cut at the end, one line)
/// shows instead.
///
/// The colours and the duration are read when the shine starts: base colour `shimmerBaseColor`,
/// else the text colour, else the palette's text colour; shine colour `shimmerHighlightColor`,
/// else the base colour darkened by `shimmerDarkeningFactor` (clamped to 0…1).
class TQShimmerTextField : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQShimmerTextField)

public:
    explicit TQShimmerTextField(QWidget *parent = nullptr);

    [[nodiscard]] const std::optional<QColor> &shimmerBaseColor() const { return m_shimmerBaseColor; }
    void setShimmerBaseColor(const std::optional<QColor> &colour) { m_shimmerBaseColor = colour; }
    [[nodiscard]] const std::optional<QColor> &shimmerHighlightColor() const { return m_shimmerHighlightColor; }
    void setShimmerHighlightColor(const std::optional<QColor> &colour) { m_shimmerHighlightColor = colour; }
    [[nodiscard]] double shimmerDarkeningFactor() const { return m_shimmerDarkeningFactor; }
    void setShimmerDarkeningFactor(double factor) { m_shimmerDarkeningFactor = factor; }
    [[nodiscard]] double shimmerDuration() const { return m_shimmerDuration; }
    void setShimmerDuration(double seconds) { m_shimmerDuration = seconds; }

    [[nodiscard]] QString stringValue() const { return m_text.string; }
    void setStringValue(const QString &text);
    [[nodiscard]] const AttributedString &attributedStringValue() const { return m_text; }
    void setAttributedStringValue(const AttributedString &text);
    [[nodiscard]] const std::optional<QColor> &textColor() const { return m_textColor; }
    void setTextColor(const std::optional<QColor> &colour);
    [[nodiscard]] TextAlignment alignment() const { return m_alignment; }
    void setAlignment(TextAlignment alignment);

    void setShimmering(bool on);
    void startShimmering();
    void stopShimmering();
    [[nodiscard]] bool isShimmering() const { return m_isShimmering; }
    /// The shine's gradient layer while it runs.
    [[nodiscard]] const platform::LayerPtr &shimmerLayer() const { return m_shimmerLayer; }
    [[nodiscard]] LayerHostView *layerHost() const { return m_host; }

    /// The text layer that shapes the shine, over `frame`.
    [[nodiscard]] platform::LayerPtr makeTextMaskLayer(const QRectF &frame) const;
    /// `base` with red, green and blue times `factor` clamped to 0…1; alpha unchanged.
    [[nodiscard]] static QColor derivedShineColor(const QColor &base, double factor);
    /// The base colour the shine would start with now.
    [[nodiscard]] QColor currentBaseColor() const;

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;
    void layoutView() override;

private:
    void updateMask();

    std::optional<QColor> m_shimmerBaseColor;
    std::optional<QColor> m_shimmerHighlightColor;
    double m_shimmerDarkeningFactor = 0.35;
    double m_shimmerDuration = 1.3;
    platform::LayerPtr m_shimmerLayer;
    bool m_isShimmering = false;
    AttributedString m_text;
    std::optional<QColor> m_textColor;
    TextAlignment m_alignment = TextAlignment::natural;
    LayerHostView *m_host; // Child, owned by the field.
};

} // namespace purgo
