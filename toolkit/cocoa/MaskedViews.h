#pragma once

#include "toolkit/cocoa/ImageView.h"
#include "toolkit/cocoa/View.h"

#include "foundation/base/SmallUtilities.h"
#include "foundation/base/TextAttributes.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QColor>

#include <functional>

/// Content drawn in two colours split by the frame of another view (the mask view): inside the
/// mask in `maskedColor`, elsewhere in `defaultColor`. A label or icon on a moving highlight uses
/// it to change colour exactly where the highlight covers it.
namespace purgo {

/// Follows a mask view's frame (moves, resizes, reparenting; once at once when set) and reports it
/// in the owner's coordinates. Reports are dropped without an owner or while the mask has no
/// superview. The mask view is not owned.
class TQMaskViewObserver final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQMaskViewObserver)

public:
    TQMaskViewObserver() = default;
    ~TQMaskViewObserver() override;

    [[nodiscard]] QWidget *maskView() const { return m_maskView; }
    /// Stops following the old mask view, then follows `view` (reporting its frame at once).
    void setMaskView(QWidget *view);
    [[nodiscard]] QWidget *ownerView() const { return m_ownerView; }
    void setOwnerView(QWidget *owner) { m_ownerView = owner; }
    void setOnMaskFrameChanged(std::function<void(const QRectF &)> callback) { m_onMaskFrameChanged = std::move(callback); }

    /// The mask view's frame in `owner`'s coordinates; none without a mask view with a superview.
    [[nodiscard]] static std::optional<QRectF> maskRectIn(const QWidget *maskView, const QWidget *owner);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void report();

    QPointer<QWidget> m_maskView;
    QPointer<QWidget> m_ownerView;
    std::function<void(const QRectF &)> m_onMaskFrameChanged;
};

/// An image view whose image is drawn as its shape in two colours split by the mask view.
/// Without an image it draws as a plain image view.
class TQMaskedImageView : public ImageView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQMaskedImageView)

public:
    explicit TQMaskedImageView(QWidget *parent = nullptr);

    [[nodiscard]] const QColor &defaultColor() const { return m_defaultColor; }
    void setDefaultColor(const QColor &colour);
    [[nodiscard]] const QColor &maskedColor() const { return m_maskedColor; }
    void setMaskedColor(const QColor &colour);
    [[nodiscard]] QWidget *maskView() const { return m_maskObserver.maskView(); }
    void setMaskView(QWidget *view) { m_maskObserver.setMaskView(view); }
    [[nodiscard]] const QRectF &maskRect() const { return m_maskRect; }

    void awakeFromNib() override;
    void layoutView() override;
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

private:
    QColor m_defaultColor = Qt::transparent;
    QColor m_maskedColor = Qt::transparent;
    QRectF m_maskRect;
    TQMaskViewObserver m_maskObserver;
};

/// A text (its attributed string value) drawn in two colours split by the mask view; only the text
/// is drawn.
class TQMaskedTextField : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQMaskedTextField)

public:
    explicit TQMaskedTextField(QWidget *parent = nullptr);

    [[nodiscard]] const AttributedString &attributedStringValue() const { return m_text; }
    void setAttributedStringValue(const AttributedString &text);
    [[nodiscard]] const QColor &defaultColor() const { return m_defaultColor; }
    void setDefaultColor(const QColor &colour);
    [[nodiscard]] const QColor &maskedColor() const { return m_maskedColor; }
    void setMaskedColor(const QColor &colour);
    [[nodiscard]] QWidget *maskView() const { return m_maskObserver.maskView(); }
    void setMaskView(QWidget *view) { m_maskObserver.setMaskView(view); }
    [[nodiscard]] const QRectF &maskRect() const { return m_maskRect; }

    void awakeFromNib() override;
    void layoutView() override;
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

private:
    AttributedString m_text;
    QColor m_defaultColor = Qt::transparent;
    QColor m_maskedColor = Qt::transparent;
    QRectF m_maskRect;
    TQMaskViewObserver m_maskObserver;
};

} // namespace purgo
