#pragma once

#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/cocoa/StackView.h"
#include "toolkit/cocoa/TrackingArea.h"
#include "toolkit/cocoa/View.h"
#include "toolkit/cocoa/ViewController.h"
#include "toolkit/cocoa/WeakDelegate.h"

#include "foundation/base/SmallUtilities.h"
#include "foundation/base/TextAttributes.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtCore/QSizeF>

#include <functional>
#include <optional>

/// A segmented control built from plain views: segments in a stack over a rounded background, a
/// selection view that slides under the selected segment, a hover background inside each segment,
/// titles that change when their segment becomes active, and tab-group accessibility (segments
/// are page tabs in a page-tab list; the platform's role strings are kept as properties).
namespace purgo {

/// One segment: its title, the title while selected (the title when none is given), the offset
/// of the title's centre from the segment's, extra room right of the title and a minimum width.
struct TQSegmentItem
{
    TQSegmentItem(AttributedString title, std::optional<AttributedString> activeTitle = std::nullopt,
                  QSizeF shift = {}, double titleMargin = 0.0, std::optional<double> minWidth = std::nullopt)
        : title(title), activeTitle(activeTitle.value_or(title)), shift(shift), titleMargin(titleMargin),
          minWidth(minWidth)
    {
    }

    AttributedString title;
    AttributedString activeTitle;
    QSizeF shift;
    double titleMargin = 0.0;
    std::optional<double> minWidth;
};

class TQSegmentedContoller;

class TQSegmentedControllerListener
{
public:
    virtual ~TQSegmentedControllerListener() = default;
    virtual void segmentedControllerDidSelectSegmentAt(TQSegmentedContoller &controller, int index) = 0;
};

class TQSegmentedViewControllerListener
{
public:
    virtual ~TQSegmentedViewControllerListener() = default;
    virtual void segmentedViewControllerDidSelectSegmentAt(int index) = 0;
};

/// A hover background whose opacity fades (`alphaValue`, 0 at first).
class TQSegmentHoverBackground final : public ColoredView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQSegmentHoverBackground)
    Q_PROPERTY(double alphaValue READ alphaValue WRITE setAlphaValue)

public:
    explicit TQSegmentHoverBackground(QWidget *parent = nullptr) : ColoredView(parent) {}
    [[nodiscard]] double alphaValue() const { return m_alpha; }
    void setAlphaValue(double alpha);
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

private:
    double m_alpha = 0.0;
};

/// One segment: its title (centred, shifted), its hover background inset by the content insets,
/// and a tracking area over its visible part in the key window (545). Made only by the controller.
class TQSegmentView final : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQSegmentView)

public:
    struct Look
    {
        double cornerRadius = 0.0;
        std::optional<DynamicColor> hoverColor;
        double contentInsetX = 0.0;
        double contentInsetY = 0.0;
        std::optional<DynamicColor> hoverBorderColor;
        double hoverBorderWidth = 0.0;
    };

    TQSegmentView(const Look &look, TQSegmentItem segment);

    std::function<void(TQSegmentView *)> onSegmentPressed;

    [[nodiscard]] const TQSegmentItem &segment() const { return m_segment; }
    [[nodiscard]] const Look &look() const { return m_look; }
    [[nodiscard]] TQSegmentHoverBackground *hoverBG() const { return m_hoverBG; }
    /// The shown title.
    [[nodiscard]] const AttributedString &titleText() const { return m_title; }
    void setTitleText(const AttributedString &title);
    [[nodiscard]] bool isActive() const { return m_isActive; }
    /// Shows the active or the plain title, updates the hover background and the accessibility
    /// value.
    void setActive(bool active);
    [[nodiscard]] bool isHovered() const { return m_isHovered; }
    [[nodiscard]] const TrackingAreaPtr &trackingArea() const { return m_trackingArea; }
    /// The segment whose width this one takes (equal widths), or null.
    [[nodiscard]] TQSegmentView *widthSource() const { return m_widthSource; }
    void setWidthSource(TQSegmentView *source);

    void mouseEntered();
    void mouseExited();
    void updateTrackingAreas();
    /// Fades the hover background (0.1 s) to 1 while hovered and not active, else 0; without a
    /// hover colour sets 0 at once.
    void updateHoverBackground();
    /// Press handling without a click (assistive technologies); always succeeds.
    bool accessibilityPerformPress();

    void viewDidMoveToWindow() override;
    void layoutView() override;
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    [[nodiscard]] QSizeF titleSize() const;

    Look m_look;
    TQSegmentItem m_segment;
    AttributedString m_title;
    TQSegmentHoverBackground *m_hoverBG;
    bool m_isActive = false;
    bool m_isHovered = false;
    TrackingAreaPtr m_trackingArea;
    TrackingAreaTracker *m_tracker;
    QPointer<TQSegmentView> m_widthSource;
};

/// The stack of segments; as a page-tab list its accessibility children are its segment views.
class SegmentedContainerView final : public StackView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SegmentedContainerView)

public:
    explicit SegmentedContainerView(QWidget *parent = nullptr);
    [[nodiscard]] QList<TQSegmentView *> segmentViews() const;
};

/// The view controller of the control, loaded from the form "TQSegmentedViewController": a
/// background view, a selection view behind the stack, and the constraints that place them.
class TQSegmentedViewController final : public ViewController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQSegmentedViewController)
    Q_PROPERTY(double selectionLeading READ selectionLeading WRITE setSelectionLeading)
    Q_PROPERTY(double selectionWidth READ selectionWidth WRITE setSelectionWidth)

public:
    explicit TQSegmentedViewController(QObject *parent = nullptr);
    ~TQSegmentedViewController() override;

    // Outlets (set by the form).
    QPointer<SegmentedContainerView> stackView;
    QPointer<ColoredView> backgroundView;
    QPointer<ColoredView> selectionView;
    LayoutConstraintPtr selectionViewWidth;
    LayoutConstraintPtr selectionViewLeading;
    LayoutConstraintPtr selectionViewTop;
    LayoutConstraintPtr selectionViewBottom;
    LayoutConstraintPtr stackLeading;
    LayoutConstraintPtr stackTrailing;

    [[nodiscard]] TQSegmentedViewControllerListener *listener() const { return m_listener.get(); }
    void setListener(TQSegmentedViewControllerListener *listener) { m_listener.set(listener); }
    [[nodiscard]] bool isAnimatingSelection() const { return m_isAnimatingSelection; }
    [[nodiscard]] double interItemGap() const { return m_interItemGap; }
    void setInterItemGap(double gap) { m_interItemGap = gap; }
    [[nodiscard]] double contentInsetX() const { return m_contentInsetX; }
    void setContentInsetX(double inset) { m_contentInsetX = inset; }
    [[nodiscard]] double contentInsetY() const { return m_contentInsetY; }
    void setContentInsetY(double inset) { m_contentInsetY = inset; }
    [[nodiscard]] const QList<QPointer<TQSegmentView>> &segments() const { return m_segments; }
    [[nodiscard]] int selectedSegmentIndex() const { return m_selectedSegmentIndex; }

    void viewDidLoad() override;
    /// After a layout pass: places the selection view at once, unless it is sliding.
    void viewDidLayout();
    void setSegments(const QList<TQSegmentView *> &views, bool equalWidths, int selectedIndex);
    /// Deactivates the selected segment, slides the selection view to `index`, then activates it
    /// (and tells the listener when asked). An index outside the segments changes nothing and
    /// tells nobody; a current index outside them skips the deactivation. A new selection during
    /// a slide takes the slide over: the interrupted one activates nothing and tells nobody.
    void selectSegment(int index, bool animated, bool notifyListener);
    void moveSelectionView(bool animated, std::function<void()> completion);
    void activateSegment(int index, bool notifyListener);
    void updateInsetConstraints();

    [[nodiscard]] double selectionLeading() const;
    void setSelectionLeading(double leading);
    [[nodiscard]] double selectionWidth() const;
    void setSelectionWidth(double width);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void segmentPressed(TQSegmentView *view);

    WeakDelegate<TQSegmentedViewControllerListener> m_listener;
    bool m_isAnimatingSelection = false;
    double m_interItemGap = 4.0;
    double m_contentInsetY = 0.0;
    double m_contentInsetX = 0.0;
    QList<QPointer<TQSegmentView>> m_segments;
    int m_selectedSegmentIndex = 0;
    QPointer<QVariantAnimation> m_slide;
};

/// What a client makes and talks to.
class TQSegmentedContoller final : public QObject, public TQSegmentedViewControllerListener
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQSegmentedContoller)

public:
    struct Style
    {
        DynamicColor backgroundBorderColor;
        DynamicColor selectionColor;
        std::optional<DynamicColor> hoverColor;
        DynamicColor selectionBorderColor;
        std::optional<double> itemCornerRadius;
        double backgroundBorderWidth = 0.0;
        double backgroundCornerRadius = 0.0;
        double contentInsetX = 0.0;
        double contentInsetY = 0.0;
        double selectionBorderWidth = 0.0;
        double interItemGap = 4.0;
    };

    explicit TQSegmentedContoller(const Style &style, QObject *parent = nullptr);
    ~TQSegmentedContoller() override;

    [[nodiscard]] TQSegmentedViewController &vc() const { return *m_vc; }
    [[nodiscard]] QWidget *view() const { return m_vc->view(); }
    [[nodiscard]] TQSegmentedControllerListener *listener() const { return m_listener.get(); }
    void setListener(TQSegmentedControllerListener *listener) { m_listener.set(listener); }
    [[nodiscard]] const QList<TQSegmentItem> &segments() const { return m_segments; }
    [[nodiscard]] int selectedSegmentIndex() const { return m_vc->selectedSegmentIndex(); }

    void setSegments(const QList<TQSegmentItem> &segments, bool equalWidths, int selectedIndex);
    void selectSegment(int index, bool animated, bool notifyListener);
    void segmentedViewControllerDidSelectSegmentAt(int index) override;

private:
    std::unique_ptr<TQSegmentedViewController> m_vc;
    WeakDelegate<TQSegmentedControllerListener> m_listener;
    TQSegmentView::Look m_look;
    QList<TQSegmentItem> m_segments;
};

/// Registers the form "TQSegmentedViewController" (once; the controller does it when needed).
void registerSegmentedControlForm();

} // namespace purgo
