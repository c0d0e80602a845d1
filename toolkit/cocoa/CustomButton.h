#pragma once

#include "toolkit/cocoa/Button.h"

#include <memory>
#include <optional>

namespace purgo {

class CustomButtonAttributedStringGenerator;
using CustomButtonAttributedStringGeneratorPtr = std::shared_ptr<CustomButtonAttributedStringGenerator>;
class CustomButtonStyle;
using CustomButtonStylePtr = std::shared_ptr<CustomButtonStyle>;
class CustomButtonStyleModifier;
using CustomButtonStyleModifierPtr = std::shared_ptr<const CustomButtonStyleModifier>;

/// The kit's push button whose titles are never set directly: it keeps a `CustomButtonStyle`
/// and two title generators and, whenever its title, enabled state or style changes, makes its
/// attributed title and alternate title from the title text, sets its images and alpha from the
/// style and measures its intrinsic size anew.
///
/// A subclass states its look by overriding `styleModifier`, applied when the button is loaded
/// (`awakeFromNib`, after the form's font, alignment, images and line breaking were copied into
/// the style); anyone may apply more with `applyStyleModifier`. Until loaded, titles show plain
/// and style changes wait.
///
/// Its enabled state is its own (`clickEnabled`): a disabled button drops presses, key
/// equivalents and accessibility presses and shows itself only through the style's disabled
/// alpha; the control underneath stays enabled.
class CustomButton : public Button
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomButton)

public:
    explicit CustomButton(QWidget *parent = nullptr);
    ~CustomButton() override;

    [[nodiscard]] bool isLoaded() const { return m_isLoaded; }
    void setIsLoaded(bool loaded) { m_isLoaded = loaded; }
    /// The button's style (the `style` of the platform's button; renamed beside QWidget::style).
    [[nodiscard]] const CustomButtonStylePtr &buttonStyle() const { return m_style; }
    [[nodiscard]] const CustomButtonAttributedStringGeneratorPtr &normalTitleGenerator() const
    {
        return m_normalTitleGenerator;
    }
    [[nodiscard]] const CustomButtonAttributedStringGeneratorPtr &alternateTitleGenerator() const
    {
        return m_alternateTitleGenerator;
    }
    [[nodiscard]] quint32 trackingAreaOptions() const { return m_trackingAreaOptions; }
    void setTrackingAreaOptions(quint32 options);

    /// Applies `modifier` to the style, writes the style into the generators and refreshes.
    virtual void applyStyleModifier(const CustomButtonStyleModifier &modifier);

    [[nodiscard]] bool clickEnabled() const { return m_clickEnabled; }
    /// The look this class gives its buttons when loaded; the base gives an empty compound.
    [[nodiscard]] virtual CustomButtonStyleModifierPtr styleModifier() const;
    /// Makes titles, images, alpha and background style from the style and the title; nothing
    /// until loaded.
    virtual void updateAppearance();
    [[nodiscard]] const std::optional<QSizeF> &intrinsicContentSizeCached() const { return m_intrinsicContentSizeCached; }
    [[nodiscard]] virtual AttributedString makeAttributedTitle(const QString &text) const;
    [[nodiscard]] virtual AttributedString makeAttributedAlternateTitle(const QString &text) const;
    /// Title width + 4 + the indents, combined with the image by the image position, plus the
    /// size increase, at least the minimum width, both rounded up to whole points.
    [[nodiscard]] virtual QSizeF calculateContentSize(const AttributedString &title) const;
    /// The same for a plain title made with the normal generator (the cache stays as it is).
    [[nodiscard]] QSizeF contentSize(const QString &forTitle) const;

    [[nodiscard]] const std::optional<Qt::CursorShape> &useCursor() const { return m_useCursor; }
    /// The cursor over the whole button; none removes it at the next cursor update.
    void setUseCursor(const std::optional<Qt::CursorShape> &cursor);
    [[nodiscard]] const TrackingAreaPtr &trackingArea() const { return m_trackingArea; }
    [[nodiscard]] bool isTrackingEnable() const { return m_isTrackingEnable; }
    void setIsTrackingEnable(bool enable);
    /// Replaces the button's tracking area: none unless tracking is on and the button enabled.
    virtual void updateTrackingArea();

    // Button
    void awakeFromNib() override;
    [[nodiscard]] QString title() const override;
    void setTitle(const QString &title) override;
    [[nodiscard]] bool isEnabled() const override { return m_clickEnabled; }
    void setEnabled(bool enabled) override;
    bool performKeyEquivalent(QKeyEvent *event) override;
    [[nodiscard]] QSizeF intrinsicContentSize() const override;
    void mouseDown(QMouseEvent *event) override;
    void mouseUp(QMouseEvent *event) override;
    bool accessibilityPerformPress() override;
    void resetCursorRects() override;
    void updateTrackingAreas() override;

protected:
    /// The drawing size of a title; `calculateContentSize` measures with it.
    [[nodiscard]] virtual QSizeF titleDrawingSize(const AttributedString &title) const;

private:
    [[nodiscard]] static AttributedString generate(const CustomButtonAttributedStringGenerator &generator,
                                                   const QString &text);

    bool m_isLoaded = false;
    const CustomButtonStylePtr m_style;
    CustomButtonAttributedStringGeneratorPtr m_normalTitleGenerator;
    CustomButtonAttributedStringGeneratorPtr m_alternateTitleGenerator;
    quint32 m_trackingAreaOptions;
    bool m_clickEnabled = true;
    mutable std::optional<QSizeF> m_intrinsicContentSizeCached;
    std::optional<Qt::CursorShape> m_useCursor;
    TrackingAreaPtr m_trackingArea;
    bool m_isTrackingEnable = false;
};

/// A plain button that shows the pointing-hand cursor over its whole bounds (and no other
/// cursor rectangle).
class ButtonWithPointingHandCursor : public Button
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ButtonWithPointingHandCursor)

public:
    explicit ButtonWithPointingHandCursor(QWidget *parent = nullptr) : Button(parent) {}
    void resetCursorRects() override;
};

} // namespace purgo
