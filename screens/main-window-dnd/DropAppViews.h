#pragma once

#include "toolkit/cocoa/View.h"
#include "platform/animation/Layer.h"

#include <QtCore/QPointer>
#include <QtCore/QRectF>

#include <memory>
#include <optional>

namespace purgo {

class DashedBorderedView;
class DnDHintViewController;
class ImageView;
class TQTextField;

/// What the main window shows while applications are dragged over it. The window's drag
/// receiver places the overlay below itself, calls `show`, and at the end `dispose`, removing it
/// `animationDuration` seconds later; only drops inside `dropRect` are acted on. This base shows
/// nothing and accepts no drop.
class DropAppView : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DropAppView)

public:
    explicit DropAppView(QWidget *parent = nullptr);
    ~DropAppView() override;

    [[nodiscard]] double animationDuration() const { return m_animationDuration; }
    void setAnimationDuration(double seconds) { m_animationDuration = seconds; }
    virtual void show() {}
    virtual void dispose() {}
    /// Where drops count, in the overlay's coordinates.
    [[nodiscard]] virtual QRectF dropRect() const { return {}; }

    /// The overlay's layer (null while it is not layer-backed): its background, opacity and the
    /// animations of `show` and `dispose` under their keys.
    [[nodiscard]] const platform::LayerPtr &layer() const { return m_layer; }
    void setWantsLayer(bool wants);

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

private:
    platform::LayerPtr m_layer;
    double m_animationDuration = 0.2;
};

/// The overlay over the whole window: a big drop icon, a dashed frame inset by 32 points and the
/// hint "Drag and Drop the unneeded application to uninstall it" on a dimmed background. Without
/// the icon image it stays empty and transparent but still accepts drops anywhere.
class DropAppToUninstallViewInner final : public DropAppView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DropAppToUninstallViewInner)

public:
    static constexpr double scaleBoost = 0.02;

    /// Lays out its content for `frame`'s size; the icon and frame do not follow later resizes.
    explicit DropAppToUninstallViewInner(const QRect &frame, QWidget *parent = nullptr);

    void show() override;
    void dispose() override;
    QRectF dropRect() const override { return QRectF(rect()); }

    [[nodiscard]] double shift() const { return m_shift; }

    QPointer<ImageView> imageView;
    QPointer<DashedBorderedView> dashedView;
    QPointer<TQTextField> label;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    double m_shift = 0;
    QRectF m_labelFraction; // the label's place relative to the size, kept on resize
};

/// The dimmed overlay whose drop area starts at the right pane's drag-and-drop hint (the small
/// area) and, while shown, grows upward to 39 points below the overlay's top edge.
class DropAppInSmallAreaView final : public DropAppView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DropAppInSmallAreaView)

public:
    /// How far below the top edge the expanded hint ends.
    static constexpr double expandedTop = 39;

    /// `smallAreaRect` in the overlay's coordinates (y down).
    DropAppInSmallAreaView(const QRect &frame, const QRectF &smallAreaRect, QWidget *parent = nullptr);
    ~DropAppInSmallAreaView() override;

    void show() override;
    void dispose() override;
    /// The drop area from the hint's top edge down to the small area's bottom edge.
    QRectF dropRect() const override;

    [[nodiscard]] const std::optional<QRectF> &areaToDrop() const { return m_areaToDrop; }
    [[nodiscard]] DnDHintViewController *dndAreaVC() const { return m_dndAreaVC.get(); }
    /// The distance of the hint's top edge from the overlay's top edge.
    [[nodiscard]] double topConstraint() const { return m_topConstraint; }
    [[nodiscard]] double minSizeTopConstraint() const { return m_minSizeTopConstraint; }

private:
    void setUp(const QRectF &smallArea);
    void setTopConstraint(double value);

    std::optional<QRectF> m_areaToDrop;
    std::shared_ptr<DnDHintViewController> m_dndAreaVC;
    double m_topConstraint = 0;
    double m_minSizeTopConstraint = 0;
    int m_generation = 0; // the newest animation group of the hint
};

} // namespace purgo
