/*
 * Builds a row of selectable segments with a highlight that slides to the chosen one. The outer
 * controller turns items into segment views and passes them to the view controller, whose form
 * supplies the background, the highlight and the stack. A press travels from a segment through its
 * callback to the view controller, which deactivates the old segment, moves the highlight by
 * changing two constraints, and then activates the new segment and tells its listener. The outer
 * controller is that listener and passes the index on. Layout events put the highlight back over
 * the selected segment, except while it slides.
 */
#include "toolkit/cocoa/SegmentedControl.h"

#include "toolkit/cocoa/Nib.h"
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/cocoa/ViewExtensions.h"

#include <QtCore/QPropertyAnimation>
#include <QtCore/QVariantAnimation>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLayout>

namespace purgo {

namespace {

// The name under which the form is registered and the view controller asks for it; both sides have
// to use the same one.
const QString SegmentedFormName = QStringLiteral("TQSegmentedViewController");
const QString SegmentIdentifierPrefix = QStringLiteral("TQSegmentItem:");

// Makes `item`'s attribute equal to `to`'s plus `constant`. For bottom and trailing edges the
// callers pass the root as `item`, so a positive constant is an inset there as well.
LayoutConstraintPtr pin(QWidget *item, LayoutAttribute attribute, QWidget *to, LayoutAttribute toAttribute,
                        double constant = 0.0)
{
    return LayoutConstraint::make(item, attribute, LayoutRelation::equal, to, toAttribute, 1.0, constant);
}

} // namespace

// ---- hover background --------------------------------------------------------------------------

void TQSegmentHoverBackground::setAlphaValue(double alpha)
{
    m_alpha = alpha;
    setNeedsDisplay();
}

void TQSegmentHoverBackground::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    if (m_alpha <= 0.0)
        return;
    painter.save();
    // Multiplying keeps an opacity already set on the painter: 0.5 outside and 0.5 here draw at
    // 0.25. The save and restore confine the change to this view.
    painter.setOpacity(painter.opacity() * m_alpha);
    ColoredView::drawRect(painter, dirtyRect);
    painter.restore();
}

// ---- segment -----------------------------------------------------------------------------------

TQSegmentView::TQSegmentView(const Look &look, TQSegmentItem segment)
    : m_look(look), m_segment(std::move(segment)), m_title(m_segment.title), m_hoverBG(new TQSegmentHoverBackground(this))
{
    // The background is placed by hand in `layoutView`, not by constraints.
    setTranslatesAutoresizingMaskIntoConstraints(m_hoverBG, false);
    m_hoverBG->setCornerRadius(look.cornerRadius);
    m_hoverBG->setBackgroundColor(look.hoverColor);
    m_hoverBG->setBorderColor(look.hoverBorderColor);
    m_hoverBG->setBorderWidth(look.hoverBorderWidth);
    m_hoverBG->setAlphaValue(0.0);
    m_hoverBG->lower();
    // Presses pass through the background to the segment beneath it, which handles them.
    m_hoverBG->setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_tracker = new TrackingAreaTracker(this, {.entered = [this](QEvent *, const TrackingAreaPtr &) { mouseEntered(); },
                                               .exited = [this](QEvent *, const TrackingAreaPtr &) { mouseExited(); },
                                               .moved = {},
                                               .cursorUpdate = {},
                                               .geometryChanged = {}});
    updateTrackingAreas();
}

void TQSegmentView::setTitleText(const AttributedString &title)
{
    // Replaces only the title on show. `m_segment` keeps its two titles, so the next `setActive`
    // puts one of those back.
    m_title = title;
    setProperty("accessibilityLabel", title.string);
    setNeedsDisplay();
}

void TQSegmentView::setActive(bool active)
{
    // The flag has to be set before `updateHoverBackground`, which reads it to decide whether the
    // background may show.
    m_isActive = active;
    setTitleText(active ? m_segment.activeTitle : m_segment.title);
    updateHoverBackground();
    setProperty("accessibilityValue", active);
}

void TQSegmentView::setWidthSource(TQSegmentView *source)
{
    // The size hint now depends on another view, so the layout is told to ask for it again.
    m_widthSource = source;
    updateGeometry();
}

void TQSegmentView::mouseEntered()
{
    m_isHovered = true;
    updateHoverBackground();
}

void TQSegmentView::mouseExited()
{
    m_isHovered = false;
    updateHoverBackground();
}

void TQSegmentView::updateTrackingAreas()
{
    if (m_trackingArea)
        m_tracker->removeTrackingArea(m_trackingArea);
    m_trackingArea = std::make_shared<TrackingArea>(QRectF(), TrackingAreaOption::mouseEnteredAndExited
                                                                  | TrackingAreaOption::activeInKeyWindow
                                                                  | TrackingAreaOption::inVisibleRect);
    // The new area takes over the hover state of the one it replaces, so a pointer already inside
    // stays known as inside.
    m_trackingArea->setInside(m_isHovered);
    m_tracker->addTrackingArea(m_trackingArea);
}

void TQSegmentView::updateHoverBackground()
{
    // Without a hover colour there is nothing to fade, so the background stays hidden and no
    // animation is made.
    if (!m_look.hoverColor) {
        m_hoverBG->setAlphaValue(0.0);
        return;
    }
    // The active segment shows no hover background, even with the pointer over it.
    const double target = m_isHovered && !m_isActive ? 1.0 : 0.0;
    auto *fade = new QPropertyAnimation(m_hoverBG, "alphaValue", m_hoverBG);
    fade->setDuration(100);
    // Starting at the current alpha avoids a jump when the pointer turns back midway: leaving at
    // 0.4 fades from 0.4 to 0. Starting a property animation makes Qt stop a running one on the
    // same property.
    fade->setStartValue(m_hoverBG->alphaValue());
    fade->setEndValue(target);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// Takes the same path as a mouse press, and answers true even when no callback is set.
bool TQSegmentView::accessibilityPerformPress()
{
    if (onSegmentPressed)
        onSegmentPressed(this);
    return true;
}

void TQSegmentView::viewDidMoveToWindow()
{
    View::viewDidMoveToWindow();
    setProperty("accessibilityRole", QStringLiteral("AXRadioButton"));
    setProperty("accessibilitySubrole", QStringLiteral("AXTabButton"));
    setProperty("accessibilityLabel", m_title.string);
    setProperty("accessibilityValue", m_isActive);
    setAccessibleName(m_title.string);
}

void TQSegmentView::layoutView()
{
    View::layoutView();
    const double x = m_look.contentInsetX;
    const double y = m_look.contentInsetY;
    // With insets of 2 and 3, a segment of 100×30 gets a background of 96×24 at (2, 3).
    m_hoverBG->setGeometry(QRectF(x, y, width() - 2 * x, height() - 2 * y).toRect());
}

QSizeF TQSegmentView::titleSize() const
{
    StyledTextLayout layout(m_title, font());
    layout.layout(0);
    return layout.size();
}

QSize TQSegmentView::sizeHint() const
{
    // Only the width is borrowed; the height stays the segment's own. The test against `this`
    // stops endless recursion, and sources must not form a longer cycle either.
    if (m_widthSource && m_widthSource != this)
        return QSize(m_widthSource->sizeHint().width(), View::sizeHint().height());
    const QSizeF text = titleSize().expandedTo(QSizeF(0, 0));
    // The active title is measured along with the shown one, so that the segment need not change
    // its width when it is selected.
    StyledTextLayout active(m_segment.activeTitle, font());
    active.layout(0);
    const double textWidth = std::max(text.width(), active.size().width());
    // The shift counts on both sides because the title is centred before it is shifted. A text 44
    // wide with shift 3 and title margin 10 needs 44 + 2 × (4 + 3) + 10 = 68.
    double w = textWidth + 2 * (4.0 + std::abs(m_segment.shift.width())) + m_segment.titleMargin;
    if (m_segment.minWidth)
        w = std::max(w, *m_segment.minWidth);
    const double h = std::max(text.height(), active.size().height()) + 2 * m_look.contentInsetY + 6.0;
    // Rounded up, as a fraction cut off would leave the text short of room.
    return QSize(int(std::ceil(w)), int(std::ceil(h)));
}

void TQSegmentView::drawRect(QPainter &painter, const QRectF &)
{
    StyledTextLayout layout(m_title, font());
    layout.layout(0);
    const QSizeF text = layout.size();
    const double maxRight = width() - 4.0 - m_segment.titleMargin;
    double left = width() / 2.0 + m_segment.shift.width() - text.width() / 2.0;
    const double top = height() / 2.0 + m_segment.shift.height() - text.height() / 2.0;
    // A centred title that would run into the right margin is pushed left. With width 100 and
    // margin 16 the limit is 80: a text 70 wide would span 15 to 85, so it starts at 10 instead.
    if (left + text.width() > maxRight)
        left = maxRight - text.width();
    painter.save();
    // The clip keeps the margin free of text. Its width is held at 0 or more for segments narrower
    // than the margin.
    painter.setClipRect(QRectF(0, 0, std::max(0.0, maxRight), height()), Qt::IntersectClip);
    drawWithDisabledFontSmoothing(painter, [&] { layout.draw(painter, QPointF(left, top)); });
    painter.restore();
}

void TQSegmentView::mousePressEvent(QMouseEvent *event)
{
    View::mousePressEvent(event);
    // Accepting after the base handler settles the event here, so the press does not go on to the
    // parent widget.
    event->accept();
    if (event->button() == Qt::LeftButton && onSegmentPressed)
        onSegmentPressed(this);
}

// ---- stack -------------------------------------------------------------------------------------

SegmentedContainerView::SegmentedContainerView(QWidget *parent) : StackView(Orientation::horizontal, parent)
{
    // Placed by its constraints, not by its content's size.
    layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    setProperty("accessibilityRole", QStringLiteral("AXTabGroup"));
}

QList<TQSegmentView *> SegmentedContainerView::segmentViews() const
{
    QList<TQSegmentView *> views;
    // Arranged views of other types are skipped, so an index here can differ from the index in the
    // stack.
    for (QWidget *view : arrangedSubviews())
        if (auto *segment = qobject_cast<TQSegmentView *>(view))
            views.append(segment);
    return views;
}

// ---- the form ----------------------------------------------------------------------------------

void registerSegmentedControlForm()
{
    // Each view controller's constructor calls this, so a repeated call has to do nothing.
    if (NibRegistry::hasNib(SegmentedFormName))
        return;
    NibRegistry::registerNib(SegmentedFormName, [](QObject *owner) {
        // The form fits one kind of owner; for another it reports failure before anything is
        // created.
        auto *vc = qobject_cast<TQSegmentedViewController *>(owner);
        if (!vc)
            return false;
        auto *root = new View;
        auto *background = new ColoredView(root);
        addFillingSubview(root, background, std::optional<EdgeInsets>());
        // Siblings are stacked in the order they are made: the highlight lies over the background
        // and under the segments, whose titles stay visible.
        auto *selection = new ColoredView(root);
        auto *stack = new SegmentedContainerView(root);
        setTranslatesAutoresizingMaskIntoConstraints(selection, false);
        setTranslatesAutoresizingMaskIntoConstraints(stack, false);
        vc->backgroundView = background;
        vc->selectionView = selection;
        vc->stackView = stack;
        // Leading and width start at 0 and are the two values that `moveSelectionView` changes
        // later. The remaining constants are the insets set in `updateInsetConstraints`.
        vc->selectionViewLeading = pin(selection, LayoutAttribute::leading, root, LayoutAttribute::leading);
        vc->selectionViewWidth = LayoutConstraint::make(selection, LayoutAttribute::width, LayoutRelation::equal,
                                                        nullptr, LayoutAttribute::notAnAttribute, 1.0, 0.0);
        vc->selectionViewTop = pin(selection, LayoutAttribute::top, root, LayoutAttribute::top);
        vc->selectionViewBottom = pin(root, LayoutAttribute::bottom, selection, LayoutAttribute::bottom);
        vc->stackLeading = pin(stack, LayoutAttribute::leading, root, LayoutAttribute::leading);
        vc->stackTrailing = pin(root, LayoutAttribute::trailing, stack, LayoutAttribute::trailing);
        LayoutConstraint::activate({vc->selectionViewLeading, vc->selectionViewWidth, vc->selectionViewTop,
                                    vc->selectionViewBottom, vc->stackLeading, vc->stackTrailing,
                                    pin(stack, LayoutAttribute::top, root, LayoutAttribute::top),
                                    pin(root, LayoutAttribute::bottom, stack, LayoutAttribute::bottom)});
        vc->setView(root);
        return true;
    });
}

// ---- view controller ---------------------------------------------------------------------------

TQSegmentedViewController::TQSegmentedViewController(QObject *parent) : ViewController(SegmentedFormName, parent)
{
    // The base receives only the form's name; the form itself is registered here, before the view
    // is first asked for.
    registerSegmentedControlForm();
}

TQSegmentedViewController::~TQSegmentedViewController() = default;

void TQSegmentedViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // The segments get the same filter in `setSegments`. The highlight is not watched, so moving
    // it does not by itself lead back here.
    view()->installEventFilter(this);
    if (stackView)
        stackView->installEventFilter(this);
}

bool TQSegmentedViewController::eventFilter(QObject *watched, QEvent *event)
{
    const bool geometry = event->type() == QEvent::Resize || event->type() == QEvent::Move
                          || event->type() == QEvent::LayoutRequest;
    // The event is only observed and still goes to the base filter.
    if (geometry && (watched == view() || watched == stackView.data() || qobject_cast<TQSegmentView *>(watched)))
        viewDidLayout();
    return ViewController::eventFilter(watched, event);
}

void TQSegmentedViewController::viewDidLayout()
{
    // A slide lays out the views at every step; without this test such a pass could snap the
    // highlight to its end position.
    if (!m_isAnimatingSelection)
        moveSelectionView(false, {});
}

void TQSegmentedViewController::updateInsetConstraints()
{
    if (stackLeading)
        stackLeading->setConstant(m_contentInsetX);
    if (stackTrailing)
        stackTrailing->setConstant(m_contentInsetX);
    if (selectionViewTop)
        selectionViewTop->setConstant(m_contentInsetY);
    if (selectionViewBottom)
        selectionViewBottom->setConstant(m_contentInsetY);
    // The highlight is inset within its segment on both sides, so the insets already make up part
    // of the visible gap. A gap of 10 with insets of 2 needs a spacing of 6, as 2 + 6 + 2 = 10.
    if (stackView)
        stackView->setSpacing(m_interItemGap - 2 * m_contentInsetX);
    if (isViewLoaded())
        LayoutConstraint::layoutViews(view());
}

void TQSegmentedViewController::setSegments(const QList<TQSegmentView *> &views, bool equalWidths, int selectedIndex)
{
    // The former segment views are deleted here, so pointers to them must not be used after this
    // call.
    if (stackView)
        for (QWidget *old : stackView->arrangedSubviews())
            delete old;
    m_segments.clear();
    for (TQSegmentView *view : views)
        m_segments.append(view);
    // The index is stored unchecked: one out of range, such as −1, leaves every segment inactive
    // and the highlight where it was. The listener is not told about this initial selection.
    m_selectedSegmentIndex = selectedIndex;
    if (views.isEmpty())
        return;
    // The callbacks hold a guarded pointer, so a press after the controller is gone does nothing.
    QPointer<TQSegmentedViewController> self(this);
    for (int i = 0; i < views.size(); ++i) {
        TQSegmentView *segment = views.at(i);
        segment->setActive(i == selectedIndex);
        segment->onSegmentPressed = [self](TQSegmentView *pressed) {
            if (self)
                self->segmentPressed(pressed);
        };
        if (stackView)
            stackView->addArrangedSubview(segment);
        segment->setObjectName(SegmentIdentifierPrefix + QString::number(i));
        segment->setProperty("accessibilityIdentifier", segment->objectName());
        // Equal widths means the width of the first segment, which keeps its own size hint and has
        // no source.
        if (equalWidths && i > 0)
            segment->setWidthSource(views.first());
        // The highlight is not moved in this method; the layout events that follow adding the
        // segments place it through this filter.
        segment->installEventFilter(this);
    }
}

void TQSegmentedViewController::segmentPressed(TQSegmentView *view)
{
    // The index is looked up at the time of the press; a view that is not in the current list is
    // ignored.
    for (int i = 0; i < m_segments.size(); ++i)
        if (m_segments.at(i) == view) {
            selectSegment(i, true, true);
            return;
        }
}

void TQSegmentedViewController::selectSegment(int index, bool animated, bool notifyListener)
{
    if (index < 0 || index >= m_segments.size())
        return;
    // The old segment loses its active look at once, while the new one gains it only when the move
    // completes, so during a slide no segment is active. Selecting the current index again runs
    // through the same steps and notifies again.
    if (m_selectedSegmentIndex >= 0 && m_selectedSegmentIndex < m_segments.size())
        if (TQSegmentView *current = m_segments.at(m_selectedSegmentIndex))
            current->setActive(false);
    m_selectedSegmentIndex = index;
    QPointer<TQSegmentedViewController> self(this);
    moveSelectionView(animated, [self, index, notifyListener] {
        if (self)
            self->activateSegment(index, notifyListener);
    });
}

void TQSegmentedViewController::activateSegment(int index, bool notifyListener)
{
    // The range is tested again because the segments may have been replaced while the highlight
    // was sliding.
    if (index >= 0 && index < m_segments.size())
        if (TQSegmentView *segment = m_segments.at(index))
            segment->setActive(true);
    if (notifyListener)
        if (TQSegmentedViewControllerListener *listener = m_listener.get())
            listener->segmentedViewControllerDidSelectSegmentAt(index);
}

void TQSegmentedViewController::moveSelectionView(bool animated, std::function<void()> completion)
{
    const int index = m_selectedSegmentIndex;
    TQSegmentView *segment = index >= 0 && index < m_segments.size() ? m_segments.at(index).data() : nullptr;
    // The completion still runs when there is nothing to move, for instance before the view is
    // loaded, so the segment is activated and the listener told all the same.
    if (!segment || !isViewLoaded()) {
        if (completion)
            completion();
        return;
    }
    // The segment's bounds in the view controller's view.
    const QPoint origin = view()->isAncestorOf(segment) ? segment->mapTo(view(), QPoint(0, 0)) : segment->pos();
    // A segment at x 50, 80 wide, with an inset of 2 gives a leading of 52 and a width of 76.
    const double leading = origin.x() + m_contentInsetX;
    const double width = std::max(0.0, segment->width() - 2 * m_contentInsetX);
    if (!animated) {
        setSelectionLeading(leading);
        setSelectionWidth(width);
        if (completion)
            completion();
        return;
    }
    // A slide still running is taken over: its segment is no longer the selected one.
    if (m_slide) {
        // Disconnecting first makes sure that the old slide moves nothing more and that its
        // completion does not run: the segment it was heading for is neither activated nor
        // reported.
        m_slide->disconnect(this);
        m_slide->stop();
    }
    m_isAnimatingSelection = true;
    // Read from the constraints as they stand, so a slide that takes over from another continues
    // at the point reached.
    const double fromLeading = selectionLeading();
    const double fromWidth = selectionWidth();
    auto *slide = new QVariantAnimation(this);
    slide->setDuration(150);
    slide->setStartValue(0.0);
    slide->setEndValue(1.0);
    connect(slide, &QVariantAnimation::valueChanged, this, [=, this](const QVariant &value) {
        const double t = value.toDouble();
        // Linear between the two ends: from 10 to 52, halfway through, the leading is 10 + 42 ×
        // 0.5 = 31.
        setSelectionLeading(fromLeading + (leading - fromLeading) * t);
        setSelectionWidth(fromWidth + (width - fromWidth) * t);
    });
    connect(slide, &QVariantAnimation::finished, this, [this, completion] {
        // Cleared before the completion, so that layout passes caused by it can place the
        // highlight again.
        m_isAnimatingSelection = false;
        if (completion)
            completion();
    });
    m_slide = slide;
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

double TQSegmentedViewController::selectionLeading() const
{
    return selectionViewLeading ? selectionViewLeading->constant() : 0.0;
}

void TQSegmentedViewController::setSelectionLeading(double leading)
{
    if (!selectionViewLeading)
        return;
    // The new constant shows only after a layout pass, which is run at once so that each animation
    // step becomes visible.
    selectionViewLeading->setConstant(leading);
    if (isViewLoaded())
        LayoutConstraint::layoutViews(view());
}

double TQSegmentedViewController::selectionWidth() const
{
    return selectionViewWidth ? selectionViewWidth->constant() : 0.0;
}

void TQSegmentedViewController::setSelectionWidth(double width)
{
    if (!selectionViewWidth)
        return;
    selectionViewWidth->setConstant(width);
    if (isViewLoaded())
        LayoutConstraint::layoutViews(view());
}

// ---- controller --------------------------------------------------------------------------------

TQSegmentedContoller::TQSegmentedContoller(const Style &style, QObject *parent)
    : QObject(parent), m_vc(std::make_unique<TQSegmentedViewController>())
{
    // Asking for the view loads the form, which fills the outlets used below; the returned pointer
    // itself is not needed.
    QWidget *root = m_vc->view();
    static_cast<void>(root);
    if (ColoredView *background = m_vc->backgroundView) {
        background->setBorderWidth(style.backgroundBorderWidth);
        background->setBorderColor(style.backgroundBorderColor);
        background->setCornerRadius(style.backgroundCornerRadius);
        background->setBackgroundColor(DynamicColor(QColor(Qt::transparent)));
    }
    // Without a radius of their own, the segments and the highlight take the background's.
    const double itemCornerRadius = style.itemCornerRadius.value_or(style.backgroundCornerRadius);
    if (ColoredView *selection = m_vc->selectionView) {
        selection->setCornerRadius(itemCornerRadius);
        selection->setBackgroundColor(style.selectionColor);
        selection->setBorderColor(style.selectionBorderColor);
        selection->setBorderWidth(style.selectionBorderWidth);
    }
    // Filled by position, so the order has to match the fields of the look. The hover background
    // borrows the highlight's border colour and width.
    m_look = {itemCornerRadius, style.hoverColor, style.contentInsetX, style.contentInsetY,
              style.selectionBorderColor, style.selectionBorderWidth};
    m_vc->setInterItemGap(style.interItemGap);
    if (m_vc->stackView)
        m_vc->stackView->setSpacing(style.interItemGap - 2 * m_vc->contentInsetX());
    // Each `updateInsetConstraints` recomputes the stack's spacing from the gap and the horizontal
    // inset, so the style's inset is in effect at the end.
    m_vc->setContentInsetX(style.contentInsetX);
    m_vc->updateInsetConstraints();
    m_vc->setContentInsetY(style.contentInsetY);
    m_vc->updateInsetConstraints();
    m_vc->setListener(this);
}

TQSegmentedContoller::~TQSegmentedContoller() = default;

void TQSegmentedContoller::setSegments(const QList<TQSegmentItem> &segments, bool equalWidths, int selectedIndex)
{
    QList<TQSegmentView *> views;
    // The views are made without a parent and with the look fixed at construction; the view
    // controller then adds them to its stack.
    for (const TQSegmentItem &item : segments)
        views.append(new TQSegmentView(m_look, item));
    m_segments = segments;
    m_vc->setSegments(views, equalWidths, selectedIndex);
}

void TQSegmentedContoller::selectSegment(int index, bool animated, bool notifyListener)
{
    m_vc->selectSegment(index, animated, notifyListener);
}

void TQSegmentedContoller::segmentedViewControllerDidSelectSegmentAt(int index)
{
    if (TQSegmentedControllerListener *listener = m_listener.get())
        listener->segmentedControllerDidSelectSegmentAt(*this, index);
}

} // namespace purgo
