#pragma once

#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtWidgets/QWidget>

namespace purgo {

/// A small window that shows a content view next to a rectangle of another view.
///
/// A transient popover is a pop-up window: a click outside it or Escape closes it. Other
/// behaviours stay until `close`. Edges are those of the positioning view as it draws (y down):
/// `minY` puts the popover above the rectangle, `maxY` below it, `minX` to its left, `maxX` to
/// its right; it is centred along the other axis and kept 8 points off the rectangle, then moved
/// along that axis as little as needed to lie over the part of the positioning view in sight
/// (where it fits there) and inside the screen.
///
///     popover->setContentView(content);
///     popover->showRelativeToRect(button->rect(), button, Popover::RectEdge::maxY);
class Popover : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Popover)

public:
    enum class Behavior : int { applicationDefined = 0, transient = 1, semitransient = 2 };
    enum class RectEdge : int { minX = 0, minY = 1, maxX = 2, maxY = 3 };

    explicit Popover(QWidget *parent = nullptr);

    [[nodiscard]] Behavior behavior() const { return m_behavior; }
    void setBehavior(Behavior behavior);

    /// The view shown (the popover takes it; a former one is deleted).
    [[nodiscard]] QWidget *contentView() const { return m_content; }
    void setContentView(QWidget *view);

    void showRelativeToRect(const QRectF &rect, QWidget *positioningView, RectEdge edge);
    [[nodiscard]] bool isShown() const { return isVisible(); }
    /// Where the popover's top left goes for `rect` of `positioningView` (global coordinates).
    [[nodiscard]] QPoint originForRect(const QRectF &rect, const QWidget *positioningView, RectEdge edge) const;

    static constexpr int distanceFromRect = 8;

signals:
    void didClose();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void applyWindowFlags();

    Behavior m_behavior = Behavior::applicationDefined;
    QPointer<QWidget> m_content;
};

} // namespace purgo
