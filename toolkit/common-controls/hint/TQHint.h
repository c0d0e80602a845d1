#pragma once

#include "toolkit/cocoa/Event.h"
#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/cocoa/Shadow.h"
#include "toolkit/common-controls/hint/TQHintContentView.h"
#include "platform/Dispatch.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QGraphicsEffect>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// A side of the window's content that a bubble crosses.
enum class CollisionSide : int { top = 0, bottom = 1, left = 2, right = 3 };

/// Where a hint goes, worked out in the content view's bottom-up coordinates: the arrow's side
/// and slide, the arrow's sizes (swapped when the arrow turned to the other axis) and the frame.
struct TQHintPlacement
{
    TQHintArrowDirection direction = TQHintArrowDirection::top;
    double arrowShift = 0.0;
    double arrowWidth = 0.0;
    double arrowHeight = 0.0;
    QRectF frame;
    /// Placements made (1 to 3).
    int placements = 1;
    bool centred = false;

    /// The placement of a bubble whose content is `contentSize`, pointing at `point` of a content
    /// view of `container` size: the asked direction, shift and offsets first; a bubble that
    /// crosses an edge flips its arrow, slides to stay 10 points inside or, in a small window,
    /// is centred with its arrow on top.
    [[nodiscard]] static TQHintPlacement place(const QSizeF &container, const QPointF &point, const QSizeF &contentSize,
                                               TQHintArrowDirection direction, double shift, double offsetX,
                                               double offsetY, double arrowWidth, double arrowHeight);
    /// One placement: the bubble's size for the direction and its origin, the arrow tip on
    /// `point` plus the offsets; the shift is cut to what keeps the arrow on the bubble.
    [[nodiscard]] static TQHintPlacement placeOnce(const QPointF &point, const QSizeF &contentSize,
                                                   TQHintArrowDirection direction, double shift, double offsetX,
                                                   double offsetY, double arrowWidth, double arrowHeight);
    /// The sides of `container` that `frame` crosses, in the order top, bottom, left, right.
    [[nodiscard]] static QList<CollisionSide> collisionSides(const QRectF &container, const QRectF &frame);
};

/// The hint's look over its whole view: its opacity (what fades) and the shadow behind the
/// bubble, drawn outside the view's bounds.
class TQHintEffect final : public QGraphicsEffect
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQHintEffect)
    Q_PROPERTY(double opacity READ opacity WRITE setOpacity)

public:
    TQHintEffect() = default;
    [[nodiscard]] double opacity() const { return m_opacity; }
    void setOpacity(double opacity);
    [[nodiscard]] const std::optional<Shadow> &shadow() const { return m_shadow; }
    void setShadow(const std::optional<Shadow> &shadow);

    [[nodiscard]] QRectF boundingRectFor(const QRectF &rect) const override;

protected:
    void draw(QPainter *painter) override;

private:
    double m_opacity = 1.0;
    std::optional<Shadow> m_shadow;
};

/// The controller of a hint's bubble: it puts the bubble into the window's content view, places
/// it so that the arrow tip lands on the target point, corrects the placement at the window's
/// edges, keeps it attached while the window moves or resizes and while the target scrolls, and
/// removes it when the user clicks or types (0.2 s later), when the window becomes inactive or
/// when the target scrolls out of view. Its form "TQHintVC" is built in code.
class TQHintVC final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQHintVC)

public:
    /// Left presses and key presses.
    static constexpr quint64 defaultHidingEvents = 1026;
    /// The delay between the user's input and the removal.
    static constexpr qint64 hidingDelayMs = 200;

    TQHintVC();
    /// Removes the bubble without running `actionOnClose`.
    ~TQHintVC() override;

    [[nodiscard]] QWidget *view() const { return m_view; }
    [[nodiscard]] TQHintContentView *hintContentView() const { return m_hintContentView; }
    [[nodiscard]] QWidget *contentContainerView() const { return m_contentContainerView; }
    [[nodiscard]] LayoutConstraintPtr containerLeadingConstraint() const { return m_containerLeadingConstraint.lock(); }
    [[nodiscard]] LayoutConstraintPtr containerTrailingConstraint() const { return m_containerTrailingConstraint.lock(); }
    [[nodiscard]] LayoutConstraintPtr containerTopConstraint() const { return m_containerTopConstraint.lock(); }
    [[nodiscard]] LayoutConstraintPtr containerBottomConstraint() const { return m_containerBottomConstraint.lock(); }

    [[nodiscard]] QWidget *content() const { return m_content; }
    /// Puts `content` into the container, filling it.
    void setContent(QWidget *content);
    [[nodiscard]] QWidget *relativeView() const { return m_relativeView; }
    void setRelativeView(QWidget *view) { m_relativeView = view; }
    QPointF prefferedTargetPoint;
    TQHintArrowDirection prefferedArrowDirection = TQHintArrowDirection::top;
    std::optional<double> animationDuration;
    quint64 hidingEvents = defaultHidingEvents;
    bool trackWindowChanges = false;
    [[nodiscard]] QWidget *observedWindow() const { return m_observedWindow; }
    [[nodiscard]] QAbstractScrollArea *parentScrollView() const { return m_parentScrollView; }
    /// Follows the scroll area's scrolling (none: stops).
    void setParentScrollView(QAbstractScrollArea *scrollView);
    std::function<void()> actionOnClose;
    [[nodiscard]] const std::optional<Shadow> &shadow() const { return m_shadow; }
    void setShadow(const std::optional<Shadow> &shadow);

    /// Places the bubble (and adds it to `window`'s content when `addsSubview`), then shows it.
    /// `point` is in `target`'s bottom-up coordinates.
    void placeHint(QWidget *window, QWidget *target, TQHintArrowDirection direction, bool addsSubview,
                   const QPointF &point, double arrowShift, double offsetX, double offsetY);
    /// Places it again for the remembered target, point and direction.
    void reanchor();
    void reanchorDebounced() { reanchor(); }
    void onScroll();
    /// Fades out over `animationDuration` when animated and set, then removes the bubble.
    void dismissHint(bool animated);
    /// Takes the bubble away and runs `actionOnClose`.
    void removeHint();
    void startTrackingWindow(QWidget *window);
    void stopTrackingWindow();

    /// The window's content view, into which the bubble goes.
    [[nodiscard]] static QWidget *contentViewOf(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend struct TQHintForm;
    void awakeFromNib();
    void viewWillAppear();
    void viewDidAppear();
    void viewDidDisappear();
    void viewDidLayout();
    void onWindowGeometryChanged(bool liveResize);
    void applyArrowDirection(TQHintArrowDirection direction);
    void showPlaced();
    void finishRemoval();
    [[nodiscard]] TQHintEffect *effect() const;

    QPointer<QWidget> m_view;
    QPointer<TQHintContentView> m_hintContentView;
    QPointer<QWidget> m_contentContainerView;
    std::weak_ptr<LayoutConstraint> m_containerLeadingConstraint;
    std::weak_ptr<LayoutConstraint> m_containerTrailingConstraint;
    std::weak_ptr<LayoutConstraint> m_containerTopConstraint;
    std::weak_ptr<LayoutConstraint> m_containerBottomConstraint;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_relativeView;
    LocalEventMonitor::Token m_eventsMonitor;
    QPointer<QWidget> m_observedWindow;
    QPointer<QWidget> m_observedContent;
    QPointer<QWidget> m_keyWindow;
    QPointer<QAbstractScrollArea> m_parentScrollView;
    QList<QMetaObject::Connection> m_scrollConnections;
    std::optional<Shadow> m_shadow;
    std::optional<QRect> m_oldBounds;
    QTimer m_debounce;
    bool m_appeared = false;
};

/// A bubble with an arrow that shows any view next to a target view, pointing at a chosen point
/// of the target; closed by the host or by the user. No screen of the programs makes one; the
/// package offers it.
///
///     TQHint hint(TQHintVC::defaultHidingEvents, label, true, 8, 16);
///     hint.setFillColor(Qt::white);
///     hint.showHint(window, button, TQHintArrowDirection::top, 0.2, {40, 0}, 0, 0, 0, 0.0);
class TQHint final
{
public:
    TQHint(quint64 hidingEvents, QWidget *content, bool trackWindowChanges, double arrowHeight, double arrowWidth);
    TQHint(const TQHint &) = delete;
    TQHint &operator=(const TQHint &) = delete;

    [[nodiscard]] TQHintVC *vc() const { return m_vc.get(); }

    void setActionOnClose(std::function<void()> action);
    void setRectInset(const EdgeInsets &inset);
    void setCornerRadius(double radius);
    void setBorderWidth(double width);
    void setFillColor(const DynamicColor &colour);
    void setStrokeColor(const DynamicColor &colour);
    void setShadow(const std::optional<Shadow> &shadow);
    void setArrowCornerRadius(double radius);
    void setCustomCornersRadius(const QMap<TQHintCorner, double> &radii);
    void setArrowHeight(double height);
    void setArrowWidth(double width);

    /// Shows the hint for `target` after `delaySeconds`, pointing at `targetPoint` (bottom-up, in
    /// the target); nothing while it is shown for that target already.
    void showHint(QWidget *window, QWidget *target, TQHintArrowDirection arrowDirection,
                  std::optional<double> animationDuration, const QPointF &targetPoint, double arrowShift,
                  double offsetX, double offsetY, double delaySeconds);
    /// Fades the hint out (when a duration is set) and removes it.
    void closeHint();

private:
    std::unique_ptr<TQHintVC> m_vc;
};

} // namespace purgo
