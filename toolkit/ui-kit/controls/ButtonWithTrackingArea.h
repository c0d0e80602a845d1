#pragma once

#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/TrackingArea.h"

#include <optional>

namespace purgo {

/// A button of the older screens that swaps between a main and a hovered image and shows a
/// shadow while hovered. Its one tracking area (enter and exit, moves, in the key window) covers
/// the bounds of the moment it was made; making it reports the hover state at once. Entering and
/// leaving swap the images only while `trackingEnabled`; the shadow follows `isHovered` always.
/// When the window stops being key an enabled button drops its hover look (no exit event comes).
/// `disabled` swallows clicks while the button still looks enabled. Titles are drawn in the
/// toolbar text colour with the older screens' regular face.
class ButtonWithTrackingArea : public Button
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ButtonWithTrackingArea)

public:
    static constexpr quint32 trackingOptions = TrackingAreaOption::mouseEnteredAndExited
        | TrackingAreaOption::mouseMoved | TrackingAreaOption::activeInKeyWindow;

    explicit ButtonWithTrackingArea(QWidget *parent = nullptr);
    ~ButtonWithTrackingArea() override;

    [[nodiscard]] bool trackingEnabled() const { return m_trackingEnabled; }
    void setTrackingEnabled(bool enabled) { m_trackingEnabled = enabled; }
    [[nodiscard]] bool disabled() const { return m_disabled; }
    void setDisabled(bool disabled) { m_disabled = disabled; }
    /// A flag for owners; the button never reads or writes it.
    [[nodiscard]] bool hovered() const { return m_hovered; }
    void setHovered(bool hovered) { m_hovered = hovered; }
    [[nodiscard]] bool isHovered() const { return m_isHovered; }
    /// Stores the state; the shadow becomes `hoveredShadow` while hovered, none otherwise.
    void setIsHovered(bool hovered);
    [[nodiscard]] const QImage &mainImage() const { return m_mainImage; }
    void setMainImage(const QImage &image) { m_mainImage = image; }
    [[nodiscard]] const QImage &hoveredImage() const { return m_hoveredImage; }
    void setHoveredImage(const QImage &image) { m_hoveredImage = image; }
    [[nodiscard]] const std::optional<Shadow> &hoveredShadow() const { return m_hoveredShadow; }
    void setHoveredShadow(const std::optional<Shadow> &shadow) { m_hoveredShadow = shadow; }
    [[nodiscard]] const TrackingAreaPtr &trackingArea() const { return m_trackingArea; }

    /// Makes the tracking area over the current bounds and reports whether the pointer is over
    /// the button (a made-up entry or exit).
    void createTrackingArea();
    /// When `window` is the button's own: `resetButton`.
    void userWindowDidResignKey(QWidget *window);
    /// An enabled button drops its hover look.
    void resetButton();
    /// Rebuilds the title in `colour` with the older screens' regular face at the current size.
    void setSelfColor(const QColor &colour);

    void awakeFromNib() override;
    void setTitle(const QString &title) override;
    void mouseEntered(QEvent *event) override;
    void mouseExited(QEvent *event) override;
    void mouseDown(QMouseEvent *event) override;
    void mouseDragged(QMouseEvent *event) override;
    void windowDidResignKey(QWidget *window) override;

private:
    TrackingAreaPtr m_trackingArea;
    bool m_trackingEnabled = false;
    bool m_disabled = false;
    bool m_hovered = false;
    bool m_isHovered = false;
    QImage m_mainImage;
    QImage m_hoveredImage;
    std::optional<Shadow> m_hoveredShadow;
};

} // namespace purgo
