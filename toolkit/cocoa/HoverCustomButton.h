#pragma once

#include "toolkit/cocoa/ButtonCell.h"
#include "toolkit/cocoa/CustomButton.h"
#include "toolkit/cocoa/StateStyle.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>

#include <memory>

namespace purgo {

class HoverCustomButtonCell;

/// Lets the owner of a `HoverCustomButtonCell` draw the cell's image itself.
class HoverCustomButtonCellDelegate
{
public:
    virtual ~HoverCustomButtonCellDelegate() = default;
    /// Draws `image` and answers true, or answers false to let the cell draw it.
    virtual bool hoverCustomButtonCell(HoverCustomButtonCell &cell, QPainter *painter, const QImage &image,
                                       const QRectF &frame, QWidget *controlView) = 0;
};

/// The hover button's cell: it asks its delegate (held weakly) before drawing the image, and draws
/// its title without font smoothing.
class HoverCustomButtonCell : public NSUnsmoothableButtonCell
{
public:
    /// The delegate, or null (also once the object behind it is gone).
    [[nodiscard]] HoverCustomButtonCellDelegate *delegate() const;
    /// `delegate` must be a QObject that adopts `HoverCustomButtonCellDelegate`; null clears it.
    void setDelegate(QObject *delegate);

    void drawImage(QPainter *painter, const QImage &image, const QRectF &frame, QWidget *controlView) override;

private:
    QPointer<QObject> m_delegate;
};

/// The push button that changes its look with the pointer, the press and the enabled state. On
/// top of `CustomButton` it keeps, per visual state, a style modifier (title look and images), a
/// draw style of its own layer and an optional image drawer.
///
/// The state is never stored: `currentState` is `disabled` when not enabled, else `hovered` when
/// the hover flag is set or the pointer is over the visible part of the button in the key window,
/// else `normal`. A change of the hover flag or the enabled state re-applies the look (unless
/// `isStyleChangeable` is off); presses, releases and layout passes redraw the layer.
class HoverCustomButton : public CustomButton, public HoverCustomButtonCellDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HoverCustomButton)

public:
    enum class State { normal, hovered, disabled };
    /// The states in their order.
    [[nodiscard]] static const QList<State> &allStates();

    /// A button's images: `image` in the normal state, `hoverImage` while hovered,
    /// `alternativeImage` while pressed in both.
    struct ImagesSet
    {
        QImage image;
        QImage hoverImage;
        QImage alternativeImage;
    };

    /// Draws the image in place of the cell.
    class ImageDrawer
    {
    public:
        virtual ~ImageDrawer() = default;
        /// Draws and answers true, or answers false to leave the drawing to the cell.
        virtual bool drawImage(QPainter *painter, const QImage &image, const QRectF &frame, QWidget *view,
                               bool isPressed, State state) = 0;
    };

    explicit HoverCustomButton(QWidget *parent = nullptr);
    ~HoverCustomButton() override;

    [[nodiscard]] const std::shared_ptr<ImageDrawer> &drawer() const { return m_drawer; }
    void setDrawer(std::shared_ptr<ImageDrawer> drawer) { m_drawer = std::move(drawer); }
    [[nodiscard]] const QHash<State, CustomButtonStyleModifierPtr> &stateModifiers() const { return m_stateModifiers; }
    void setStateModifiers(const QHash<State, CustomButtonStyleModifierPtr> &modifiers) { m_stateModifiers = modifiers; }
    [[nodiscard]] bool isStyleChangeable() const { return m_isStyleChangeable; }
    void setIsStyleChangeable(bool changeable);
    [[nodiscard]] bool isHovered() const { return m_isHovered; }
    /// Sets the hover flag and re-applies the look; subclasses may watch changes.
    virtual void setIsHovered(bool hovered);
    [[nodiscard]] bool resetHoverOnHiding() const { return m_resetHoverOnHiding; }
    void setResetHoverOnHiding(bool reset) { m_resetHoverOnHiding = reset; }
    [[nodiscard]] const QHash<State, StateStyle> &drawStates() const { return m_drawStates; }
    [[nodiscard]] bool isPressed() const { return m_isPressed; }
    void setIsPressed(bool pressed);

    /// Sets the hover flag from the pointer test.
    void updateHoverState();
    void setImages(const ImagesSet &images);
    /// Makes the button layer-backed and draws `style` in `state`.
    void setDrawState(const StateStyle &style, State state);
    /// Normal: image and alternative image; hovered: hover image and alternative image. Applies
    /// the normal look at once, whatever the state.
    void setWithImage(const QImage &image, const QImage &hoverImage, const QImage &alternativeImage);
    /// The same; a disabled image (when there is one) becomes the disabled look's image and
    /// alternate image.
    void setWith(const QImage &image, const QImage &hoverImage, const QImage &alternativeImage,
                 const std::optional<QImage> &disabledImage);
    /// The images base, base + "_hover", base + "_click" (pressed) and base + "_disabled" from the
    /// application's images; a missing disabled image leaves the disabled look as it was.
    void setImagesNamed(const QString &base);
    /// Replaces the modifier of each state given, keeps the others, and re-applies the look.
    void setStateModifiers(const CustomButtonStyleModifierPtr &normal, const CustomButtonStyleModifierPtr &hovered,
                           const CustomButtonStyleModifierPtr &disabled);
    [[nodiscard]] State currentState() const;
    /// Applies the modifier of `state` (else of normal, else `styleModifier`), then redraws the
    /// layer with animation.
    void applyState(State state);
    /// Draws the current state's draw style (its pressed item while pressed) onto the layer;
    /// without animation inside a transaction that disables actions.
    void updateDrawState(bool animated);
    /// The modifier loading installs for `state`; the base gives none.
    [[nodiscard]] virtual CustomButtonStyleModifierPtr defaultStateModifier(State state) const;
    /// The button's window stopped being key: the hover flag drops (no exit event arrives).
    void userWindowDidResignKey(QWidget *window);

    // CustomButton / Button
    void awakeFromNib() override;
    void setEnabled(bool enabled) override;
    void setVisible(bool visible) override;
    void viewDidUnhide() override;
    void updateTrackingAreas() override;
    void layoutView() override;
    void mouseEntered(QEvent *event) override;
    void mouseExited(QEvent *event) override;
    void mouseDown(QMouseEvent *event) override;
    void mouseUp(QMouseEvent *event) override;
    void windowDidResignKey(QWidget *window) override;

    // HoverCustomButtonCellDelegate
    bool hoverCustomButtonCell(HoverCustomButtonCell &cell, QPainter *painter, const QImage &image,
                               const QRectF &frame, QWidget *controlView) override;

private:
    /// The pointer is over the visible part, the window is key, nothing hides the button.
    [[nodiscard]] bool pointerTest() const;
    [[nodiscard]] HoverCustomButtonCell *hoverCell() const;

    std::shared_ptr<ImageDrawer> m_drawer;
    QHash<State, CustomButtonStyleModifierPtr> m_stateModifiers;
    bool m_isStyleChangeable = true;
    bool m_isHovered = false;
    bool m_resetHoverOnHiding = false;
    QHash<State, StateStyle> m_drawStates;
    bool m_isPressed = false;
};

[[nodiscard]] inline size_t qHash(HoverCustomButton::State state, size_t seed = 0)
{
    return ::qHash(int(state), seed);
}

} // namespace purgo
