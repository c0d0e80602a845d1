#pragma once

#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/cocoa/StackView.h"
#include "toolkit/cocoa/Window.h"

#include "foundation/base/MacOSVersion.h"

#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtWidgets/QAbstractButton>

#include <functional>
#include <memory>

namespace purgo {

/// A title-bar button drawn from images: `hoveredImage` while the pointer is over it in the key
/// window, `mainImage` otherwise. A drag does nothing; 0.1 second after a click the hover state
/// is read again from the pointer (a click that minimised the window leaves no hover behind).
class CustomControlButton : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomControlButton)

public:
    explicit CustomControlButton(QWidget *parent = nullptr);

    [[nodiscard]] const QImage &mainImage() const { return m_mainImage; }
    void setMainImage(const QImage &image);
    [[nodiscard]] const QImage &hoveredImage() const { return m_hoveredImage; }
    void setHoveredImage(const QImage &image);
    [[nodiscard]] bool isHovered() const { return m_isHovered; }
    /// The image shown now.
    [[nodiscard]] const QImage &image() const { return m_isHovered ? m_hoveredImage : m_mainImage; }

    /// What the button does when clicked (a window's own button action); runs while `target` lives.
    void setTarget(QObject *target, std::function<void()> action);
    /// The accessibility subrole ("AXCloseButton", "AXMinimizeButton", "AXZoomButton" or empty).
    [[nodiscard]] const QString &accessibilitySubrole() const { return m_subrole; }
    void setAccessibilitySubrole(const QString &subrole);

    /// Reads the hover state from the pointer again.
    void refreshHover();

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setHovered(bool hovered);

    QImage m_mainImage;
    QImage m_hoveredImage;
    bool m_isHovered = false;
    QPointer<QObject> m_target;
    std::function<void()> m_action;
    QString m_subrole;
};

/// The suite's window: the system's title-bar buttons never show; three buttons of its own
/// (close, miniaturise, zoom) sit in a row at `controlsLeading`, `controlsTop` from the content
/// view's top-leading corner, over a transparent, hidden title bar. The buttons follow the
/// window's key state (grey when not key), its style mask (a button shows only with its bit),
/// full screen, the Option key (zoom instead of full screen), and whether the window hangs on
/// another (then only close shows).
class WindowWithCustomControls : public Window
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WindowWithCustomControls)

public:
    /// The image set: `modern` takes the images named with "m_" and a wider spacing.
    enum class ControlsType { legacy, modern };

    explicit WindowWithCustomControls(const QRect &contentRect = {}, quint64 styleMask = WindowStyleMask::titled,
                                      QWidget *parent = nullptr);
    ~WindowWithCustomControls() override;

    [[nodiscard]] ControlsType controlsType() const { return m_controlsType; }
    void setControlsType(ControlsType type);
    [[nodiscard]] StackView *stackView() const { return m_stackView; }
    [[nodiscard]] double controlsLeading() const { return m_controlsLeading; }
    void setControlsLeading(double leading);
    [[nodiscard]] double controlsTop() const { return m_controlsTop; }
    void setControlsTop(double top);
    [[nodiscard]] LayoutConstraintPtr controlsLeadingConstraint() const { return m_controlsLeadingConstraint; }
    [[nodiscard]] LayoutConstraintPtr controlsTopConstraint() const { return m_controlsTopConstraint; }
    [[nodiscard]] CustomControlButton *button(WindowButton type) const { return m_buttons.value(type); }

    void setContentView(QWidget *view) override;
    void setStyleMask(quint64 mask) override;
    void toggleFullScreen() override;
    [[nodiscard]] bool canBecomeKeyWindow() const override { return true; }
    [[nodiscard]] bool canBecomeMainWindow() const override { return false; }

    /// Sets what the button of `type` does, when the window has it.
    void setTarget(QObject *target, std::function<void()> action, WindowButton forButton);
    /// Sets the key equivalent of the button of `type`, when the window has it.
    void setKeyEquivalent(const QString &key, WindowButton forButton);
    /// Shows and hides the buttons by style mask and parent, and sets their images and spacing.
    void updateButtons();
    [[nodiscard]] virtual bool shouldShowButton(WindowButton type) const;
    /// The images of the button of `type` for the window's state now.
    void updateButtonImages(WindowButton type);

    /// Runs when the window became key (`becameKey`) or resigned it.
    void onWindowKeyStateChanged(bool becameKey);

protected:
    void flagsChanged(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CustomControlButton *makeButton(WindowButton type);
    void layoutControls();

    ControlsType m_controlsType = ControlsType::legacy;
    QPointer<StackView> m_stackView;
    std::unique_ptr<StackView> m_unplacedStackView; // Until a content view takes it.
    LayoutConstraintPtr m_controlsLeadingConstraint;
    double m_controlsLeading = 24.0;
    LayoutConstraintPtr m_controlsTopConstraint;
    double m_controlsTop = 24.0;
    QMap<WindowButton, CustomControlButton *> m_buttons;
};

/// On macOS 10.14 (and only there) clears the titled bit of `window`'s style mask.
void disableTitledFor10_14(Window *window, const MacOSVersion &version = MacOSVersion::GetInstance());

} // namespace purgo
