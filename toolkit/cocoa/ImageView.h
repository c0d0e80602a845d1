#pragma once

#include "toolkit/cocoa/View.h"

#include <QtGui/QImage>

namespace purgo {

/// A view that shows one image, scaled down proportionally when it does not fit and centred
/// (never scaled up). The image's device pixel ratio gives its size in points.
class ImageView : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImageView)

public:
    explicit ImageView(QWidget *parent = nullptr);

    [[nodiscard]] const QImage &image() const { return m_image; }
    void setImage(const QImage &image);

    /// Where the image lands inside `bounds`.
    [[nodiscard]] QRectF imageRect(const QRectF &bounds) const;

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;
    [[nodiscard]] QSize sizeHint() const override;

private:
    QImage m_image;
};

/// An image view whose background drags the window.
class NSImageViewDrable : public ImageView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NSImageViewDrable)

public:
    explicit NSImageViewDrable(QWidget *parent = nullptr) : ImageView(parent) {}
    [[nodiscard]] std::optional<bool> mouseDownCanMoveWindow() const override { return true; }
};

} // namespace purgo
