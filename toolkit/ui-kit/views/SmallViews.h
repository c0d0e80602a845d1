#pragma once

#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/DraggableViews.h"
#include "toolkit/cocoa/View.h"

#include "foundation/base/MacOSVersion.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtGui/QPainterPath>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSplitter>

#include <memory>
#include <optional>

class QPainter;

namespace purgo::platform {
class Animation;
class BasicAnimation;
} // namespace purgo::platform

/// Small views and view helpers of the application's older view layer.
namespace purgo {

// --- autoresizing shortcuts (bits in `AutoresizingMask`) ---------------------------------------

/// Sets the bits of `mask` in the view's autoresizing mask when `value`, else clears them.
void setAutoresizingBit(QWidget *view, unsigned mask, bool value);
void fixLeftEdge(QWidget *view, bool fix);
void fixRightEdge(QWidget *view, bool fix);
void fixTopEdge(QWidget *view, bool fix);
void fixBottomEdge(QWidget *view, bool fix);
void fixWidth(QWidget *view, bool fix);
void fixHeight(QWidget *view, bool fix);
/// Keeps the margins and resizes with the superview (mask: width and height sizable).
void applyAllMasks(QWidget *view);
/// Keeps the size and lets the margins change (mask: the four margin bits).
void removeAllMasks(QWidget *view);

/// Adds `view` and ties its leading, trailing, top and bottom to the receiver's.
void addSameSizeSubview(QWidget *container, QWidget *view);
/// The pointer is over the view and, inside a scroll area, over the scroll area too (the one
/// rule of `isMouseOverVisiblePart`).
[[nodiscard]] bool isMouseOverViewOldObjc(const QWidget *view);

/// Draws the image named `imageName` (from the main bundle) standing on `startPoint`, centred
/// across the line to `endPoint` and stretched along it; nothing when the points are equal.
void drawArrowWithStratchableImageName(QPainter &painter, const QString &imageName, const QPointF &startPoint,
                                       const QPointF &endPoint);
/// The image of that name among the main bundle's resources (PNG, else SVG); null when missing.
[[nodiscard]] QImage namedImage(const QString &name);

/// One element of a path as the platform's path type lists them.
struct PathElement
{
    enum class Type { moveTo, lineTo, curveTo, closePath };
    Type type = Type::moveTo;
    QPointF point;    // end point (move, line, curve)
    QPointF control1; // curves only
    QPointF control2;

    [[nodiscard]] static PathElement moveTo(QPointF p) { return {Type::moveTo, p, {}, {}}; }
    [[nodiscard]] static PathElement lineTo(QPointF p) { return {Type::lineTo, p, {}, {}}; }
    [[nodiscard]] static PathElement curveTo(QPointF p, QPointF c1, QPointF c2) { return {Type::curveTo, p, c1, c2}; }
    [[nodiscard]] static PathElement closePath() { return {Type::closePath, {}, {}, {}}; }
};
/// The drawable path of `elements`, its last subpath closed when it ends open; none for no
/// elements.
[[nodiscard]] std::optional<QPainterPath> quartzPath(const QList<PathElement> &elements);

// --- views -----------------------------------------------------------------------------------

/// A dashed rectangle along the bounds (drop areas). Its values reset on creation and on
/// `awakeFromNib`.
class DashedBorderedView : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DashedBorderedView)

public:
    explicit DashedBorderedView(QWidget *parent = nullptr);

    QColor borderColor;
    double dashWidth = 2.0;
    double dashLength = 8.0;
    double spaceBetweenDashes = 4.0;

    void initValues();
    void awakeFromNib() override;
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;
};

/// A rounded (10 × 10), filled and outlined box behind text.
class TextContainerView : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextContainerView)

public:
    explicit TextContainerView(QWidget *parent = nullptr);

    [[nodiscard]] const QColor &backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &colour);
    void awakeFromNib() override;
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

    /// Red 177, green 191, blue 212 of 255: the default fill and the outline.
    [[nodiscard]] static QColor defaultColor();

private:
    QColor m_backgroundColor;
};

/// A scroll area with a 1-point outline along the inside of its bounds.
class ScrollViewWithBorder : public QScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScrollViewWithBorder)

public:
    explicit ScrollViewWithBorder(QWidget *parent = nullptr);
    /// Draws the outline (the overlay above the content calls it).
    void drawBorder(QPainter &painter) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_outline; // Child overlay, owned by the scroll area.
};

/// A thin scroller.
class MyScroller : public QScrollBar
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MyScroller)

public:
    explicit MyScroller(Qt::Orientation orientation = Qt::Vertical, QWidget *parent = nullptr);

    /// True for this class itself, false for subclasses.
    [[nodiscard]] virtual bool isCompatibleWithOverlayScrollers() const;
    [[nodiscard]] static double scrollerWidth() { return 5.0; }
    [[nodiscard]] static double scrollerWidthForControlSize(int) { return 11.0; }
    [[nodiscard]] QSize sizeHint() const override;
};

class ViewWithClickHandler;

/// Receives the clicks of a `ViewWithClickHandler`.
class ViewWithClickHandlerProtocol
{
public:
    virtual ~ViewWithClickHandlerProtocol() = default;
    virtual void viewClicked(ViewWithClickHandler *view) = 0;
};

/// A view that reports mouse presses to its delegate (held weakly) and handles nothing else.
class ViewWithClickHandler : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ViewWithClickHandler)

public:
    explicit ViewWithClickHandler(QWidget *parent = nullptr) : View(parent) {}
    void setDelegate(std::weak_ptr<ViewWithClickHandlerProtocol> delegate) { m_delegate = std::move(delegate); }
    [[nodiscard]] std::shared_ptr<ViewWithClickHandlerProtocol> delegate() const { return m_delegate.lock(); }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    std::weak_ptr<ViewWithClickHandlerProtocol> m_delegate;
};

/// The content view of message popovers: it takes keyboard focus, closes its popover on Escape and
/// swallows every other key.
class PopoverWithMessageView : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PopoverWithMessageView)

public:
    explicit PopoverWithMessageView(QWidget *parent = nullptr);

    /// The pop-up window the view sits in (held weakly).
    QPointer<QWidget> popover;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

/// The older names of the window-dragging views.
using NSViewWindowDraggableOldObjc = NSViewWindowDraggable;
using NSViewWindowNotDraggableOldObjc = NSViewWindowNotDraggable;

/// A split view with a 1-point divider in `separatorColor` (by default the `bg_10` fill under the
/// pane gradient), an animatable split position, and redraws whenever any window resizes. Its
/// background drags the window.
class SplitViewWithDivider : public QSplitter
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SplitViewWithDivider)
    Q_PROPERTY(double splitPosition READ splitPosition WRITE setSplitPosition)

public:
    explicit SplitViewWithDivider(Qt::Orientation orientation = Qt::Horizontal, QWidget *parent = nullptr);
    ~SplitViewWithDivider() override;

    [[nodiscard]] const std::optional<DynamicColor> &separatorColor() const { return m_separatorColor; }
    void setSeparatorColor(std::optional<DynamicColor> colour);
    [[nodiscard]] static double dividerThickness() { return 1.0; }

    /// Paints the divider into `rect` (1 point wide from macOS 16 on, else the rect's width).
    void drawDividerInRect(QPainter &painter, const QRectF &rect) const;
    /// Each component of `rect` rounded down (through single precision).
    [[nodiscard]] static QRectF getFloorRect(const QRectF &rect);
    /// The animation for `key`: 0.3 s for "splitPosition"; none otherwise.
    [[nodiscard]] static std::shared_ptr<platform::BasicAnimation> defaultAnimationForKey(const QString &key);

    /// Moves the first divider (only with at least two panes).
    void setSplitPosition(double position);
    /// Where the first pane ends (its right edge side by side, else its bottom); 0 without panes.
    [[nodiscard]] double splitPosition() const;

    /// The system version that decides the divider width (tests).
    void setSystemVersion(std::shared_ptr<const MacOSVersion> version) { m_version = std::move(version); }

protected:
    QSplitterHandle *createHandle() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::optional<DynamicColor> m_separatorColor;
    std::shared_ptr<const MacOSVersion> m_version;
};

} // namespace purgo
