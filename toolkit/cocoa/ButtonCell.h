#pragma once

#include "toolkit/cocoa/BackgroundStyle.h"
#include "foundation/base/SmallUtilities.h"

#include <QtCore/QRectF>
#include <QtGui/QImage>

class QPainter;
class QWidget;

/// The button's drawing piece ("cell") and its variant whose title draws without font smoothing.
/// A cell draws into a frame of its control view with the painter that is current for that
/// drawing; a null painter means no drawing is under way, and a cell then draws nothing.
namespace purgo {

/// Draws a button's title and image. The cell keeps the state its drawing reads: whether the
/// control is enabled, the control's own attributed title, its background style, and whether
/// images dim while disabled (the button keeps them up to date).
class ButtonCell
{
public:
    virtual ~ButtonCell() = default;

    [[nodiscard]] bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    [[nodiscard]] const AttributedString &attributedTitle() const { return m_attributedTitle; }
    void setAttributedTitle(const AttributedString &title) { m_attributedTitle = title; }
    [[nodiscard]] BackgroundStyle backgroundStyle() const { return m_backgroundStyle; }
    void setBackgroundStyle(BackgroundStyle style) { m_backgroundStyle = style; }
    [[nodiscard]] bool imageDimsWhenDisabled() const { return m_imageDimsWhenDisabled; }
    void setImageDimsWhenDisabled(bool dims) { m_imageDimsWhenDisabled = dims; }

    /// Draws `title` centred vertically in `frame`, placed horizontally by its paragraph
    /// alignment; returns the rectangle the title took (empty without a painter).
    virtual QRectF drawTitle(QPainter *painter, const AttributedString &title, const QRectF &frame,
                             QWidget *controlView);
    /// Draws `image` centred in `frame`, scaled down proportionally when it does not fit.
    virtual void drawImage(QPainter *painter, const QImage &image, const QRectF &frame, QWidget *controlView);

private:
    bool m_enabled = true;
    AttributedString m_attributedTitle;
    BackgroundStyle m_backgroundStyle = BackgroundStyle::normal;
    bool m_imageDimsWhenDisabled = true;
};

class NSUnsmoothableButtonCell : public ButtonCell
{
public:
    QRectF drawTitle(QPainter *painter, const AttributedString &title, const QRectF &frame,
                     QWidget *controlView) override;
    void drawImage(QPainter *painter, const QImage &image, const QRectF &frame, QWidget *controlView) override;
};

} // namespace purgo
