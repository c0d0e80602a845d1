#pragma once

#include "toolkit/cocoa/View.h"

#include <QtCore/QPointF>
#include <QtCore/QSizeF>
#include <QtCore/QString>

#include <optional>

namespace purgo {

/// An arrow of an onboarding form, drawn from one stretchable picture from `startPoint` to its
/// tip at `endPoint`. Points are in the view's bottom-up coordinates (origin at the lower-left
/// corner) and are computed from the bounds at every draw; the class decides them and the size
/// the arrow wants. The base draws from the lower-left to the upper-right corner and wants a
/// square as wide as the picture.
class BaseArrowView : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BaseArrowView)

public:
    explicit BaseArrowView(QWidget *parent = nullptr);

    /// The picture's size, read once (20 × 20 without the picture), or as set.
    [[nodiscard]] virtual QSizeF imageSize() const;
    virtual void setImageSize(const QSizeF &size) { m_imageSize = size; }
    [[nodiscard]] virtual QPointF startPoint() const;
    [[nodiscard]] virtual QPointF endPoint() const;
    /// "overlay_stretch_arrow", a picture of the main bundle.
    [[nodiscard]] virtual QString imageName() const;
    [[nodiscard]] virtual QSizeF intrinsicContentSize() const;

    [[nodiscard]] QSize sizeHint() const override;
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

private:
    mutable std::optional<QSizeF> m_imageSize;
};

/// Tip on the left, at mid height.
class ArrowLeftView : public BaseArrowView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ArrowLeftView)

public:
    explicit ArrowLeftView(QWidget *parent = nullptr) : BaseArrowView(parent) {}
    double padding = 5.0;
    [[nodiscard]] QPointF startPoint() const override;
    [[nodiscard]] QPointF endPoint() const override;
    [[nodiscard]] QSizeF intrinsicContentSize() const override;
};

/// Tip at the top, at mid width.
class ArrowUpView : public BaseArrowView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ArrowUpView)

public:
    explicit ArrowUpView(QWidget *parent = nullptr) : BaseArrowView(parent) {}
    double padding = 5.0;
    [[nodiscard]] QPointF startPoint() const override;
    [[nodiscard]] QPointF endPoint() const override;
    [[nodiscard]] QSizeF intrinsicContentSize() const override;
};

/// From the lower-right to the upper-left corner.
class ArrowUpAndLeftView : public BaseArrowView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ArrowUpAndLeftView)

public:
    explicit ArrowUpAndLeftView(QWidget *parent = nullptr) : BaseArrowView(parent) {}
    double padding = 5.0;
    [[nodiscard]] QPointF startPoint() const override;
    [[nodiscard]] QPointF endPoint() const override;
    [[nodiscard]] QSizeF intrinsicContentSize() const override;
};

/// From the right, half a picture above the bottom, up to the left, half a picture below the top.
class ArrowLeftLeftUpView : public BaseArrowView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ArrowLeftLeftUpView)

public:
    explicit ArrowLeftLeftUpView(QWidget *parent = nullptr) : BaseArrowView(parent) {}
    double padding = 5.0;
    [[nodiscard]] QPointF startPoint() const override;
    [[nodiscard]] QPointF endPoint() const override;
    [[nodiscard]] QSizeF intrinsicContentSize() const override;
};

} // namespace purgo
