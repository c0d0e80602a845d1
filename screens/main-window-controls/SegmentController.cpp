/*
 * Draws and runs a filter control of three segments, with one capsule marking the selected segment
 * and another the hovered one. loadView builds the widgets and viewDidLoad gives them titles and
 * indices and selects the first. A press travels from the button's activated signal through
 * onSegmentPressed to activateSegment, which slides the capsule and ends in setActiveSegment,
 * where the selection callback runs. Horizontal positions all derive from segmentWidth and
 * segmentLeadingOffset, which read the background view's current width, so that view has to be
 * sized before anything else is placed.
 */
#include "screens/main-window-controls/SegmentController.h"

#include "engine/texts/StartupItemsLocalizable.h"
#include "toolkit/ui-kit/style/DesignTextStyles.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/views/LayoutHelpers.h"
#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/CustomButtonStyle.h"
#include "toolkit/cocoa/StyledText.h"

#include <QtCore/QEvent>
#include <QtCore/QMetaMethod>
#include <QtCore/QPropertyAnimation>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <functional>

namespace purgo {

namespace {

constexpr int ControlHeight = 36;
constexpr double CapsuleRadius = 15.0;

/// The controller's root view: lays the segments out on every resize and tells the controller
/// when it goes away.
class SegmentRootView final : public View
{
public:
    // The controller is held through a QPointer because the view can outlive it; the overrides
    // test it before each call.
    explicit SegmentRootView(SegmentController *controller) : m_controller(controller) {}
    void layoutView() override
    {
        if (m_controller)
            m_controller->layoutSegments();
    }

protected:
    void hideEvent(QHideEvent *event) override
    {
        // Qt also sends this event when an ancestor is hidden, so the controller hears of it even
        // if nobody hid this view directly.
        View::hideEvent(event);
        if (m_controller)
            m_controller->viewDidDisappear();
    }

private:
    QPointer<SegmentController> m_controller;
};

/// Runs `changed` when a palette change reaching `view` comes with a switch of the application's
/// appearance.
class ApplicationAppearanceFollower final : public QObject
{
public:
    // Made a child of the view, so it needs no other owner. The current appearance is recorded at
    // once, so the first palette event without a real switch triggers nothing.
    ApplicationAppearanceFollower(QWidget *view, std::function<void()> changed)
        : QObject(view), m_changed(std::move(changed)), m_last(AppAppearance::effective())
    {
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
            const Appearance now = AppAppearance::effective();
            if (now != m_last) {
                // Stored before the callback runs: if restyling causes another palette event, the
                // nested call finds the appearance unchanged and stops instead of recursing.
                m_last = now;
                m_changed();
            }
        }
        // The base filter returns false, so the event still reaches the view.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_changed;
    Appearance m_last;
};

} // namespace

// ---- segment button ----------------------------------------------------------------------------

SegmentButton::SegmentButton(QWidget *parent) : HoverCustomButton(parent)
{
    // The title's colour is resolved when the style is applied: a switch of the application's
    // appearance applies it again (the button's inherited palette keeps a light ground, so it
    // cannot tell).
    new ApplicationAppearanceFollower(this, [this] { withApplicationEffectiveAppearance([this] { updateStyle(); }); });
}

// A cross-cast from the stored object to the interface. It gives null when there is no listener or
// the object does not implement the interface, so callers test the result.
SegmentButtonHoverStateChangesListener *SegmentButton::listener() const
{
    return dynamic_cast<SegmentButtonHoverStateChangesListener *>(m_listener.data());
}

void SegmentButton::setSegmentIndex(qint64 index)
{
    // The index plays no part in the style; the call below restyles for the current selection
    // state.
    m_segmentIndex = index;
    updateStyle();
}

void SegmentButton::setIsSelected(bool selected)
{
    m_isSelected = selected;
    updateStyle();
}

// Builds the style anew for the current state: text_5 when selected, text_3 otherwise. The same
// colour goes to the normal and the alternate title so that the two cannot differ, and both images
// are set to null ones, leaving a text-only button.
CustomButtonStyleModifierPtr SegmentButton::segmentStyleModifier() const
{
    const DynamicColor text = color(m_isSelected ? FigmaColor::text_5 : FigmaColor::text_3);
    return std::make_shared<const CompoundCustomButtonStyleModifier>(QList<CustomButtonStyleModifierPtr>{
        sharedModifier(CustomButtonStyleDefaultModifier::textColor(text)),
        sharedModifier(CustomButtonStyleDefaultModifier::alternateTextColor(text)),
        makeFigmaButtonStyle(FigmaTextStyle::callou2),
        sharedModifier(CustomButtonStyleDefaultModifier::baseLineOffset(1.5f)),
        sharedModifier(CustomButtonStyleDefaultModifier::customHeadIndent(4.0)),
        sharedModifier(CustomButtonStyleDefaultModifier::customImage(QImage())),
        sharedModifier(CustomButtonStyleDefaultModifier::customAlternateImage(QImage())),
    });
}

void SegmentButton::updateStyle()
{
    applyStyleModifier(*segmentStyleModifier());
    update();
}

// The state is read before and after the base call, so the listener hears of real changes only,
// and not of a repeated value. The base goes first because updateHoverEffectView asks the buttons
// for isHovered and must find the new value.
void SegmentButton::setIsHovered(bool hovered)
{
    const bool before = isHovered();
    HoverCustomButton::setIsHovered(hovered);
    if (isHovered() != before) {
        if (SegmentButtonHoverStateChangesListener *l = listener())
            l->segmentButtonHoverStateDidChange();
    }
}

void SegmentButton::mouseDown(QMouseEvent *event)
{
    // With a receiver connected, a left press fires at once, without waiting for the release, and
    // the base class's press handling is skipped. Other buttons, a null event or an unconnected
    // signal take the ordinary path.
    if (event && event->button() == Qt::LeftButton && isSignalConnected(QMetaMethod::fromSignal(&Button::activated))) {
        emit activated();
        return;
    }
    HoverCustomButton::mouseDown(event);
}

// ---- decorative views ----------------------------------------------------------------------------

SegmentControllerBackgroundView::SegmentControllerBackgroundView(QWidget *parent) : ColoredView(parent)
{
    setBorderWidth(1.0);
    // Half of ControlHeight: at 36 high, a radius of 18 makes both ends half circles.
    setCornerRadius(18.0);
    setBorderColor(color(FigmaColor::tabs_stroke));
    setBackgroundColor(DynamicColor(QColor(Qt::transparent)));
}

SegmentCapsuleView::SegmentCapsuleView(QWidget *parent, DynamicColor fill, bool bordered)
    : View(parent), m_fill(std::move(fill)), m_bordered(bordered)
{
    updateColors();
}

// Turns the dynamic colour into a concrete one for the current appearance. Painting uses only the
// stored result, so this must run again after each appearance change or the capsule keeps its old
// colour.
void SegmentCapsuleView::updateColors()
{
    m_resolvedFill = appropriateAppearance_cgColor(m_fill);
    update();
}

void SegmentCapsuleView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    View::drawRect(painter, dirtyRect);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    // The half-pixel inset keeps a stroke of width 1 inside the widget. At a width of 100 the path
    // runs from 0.5 to 99.5 and the stroke centred on it covers 0 to 100; without the inset its
    // outer half would be cut off.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    capsule.addRoundedRect(box, CapsuleRadius, CapsuleRadius);
    painter.fillPath(capsule, m_resolvedFill);
    if (m_bordered)
        painter.strokePath(capsule, QPen(m_resolvedFill, 1.0));
}

void SegmentCapsuleView::changeEvent(QEvent *event)
{
    View::changeEvent(event);
    // Colours are resolved under the application's appearance, not under whatever palette this
    // widget inherited.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        withApplicationEffectiveAppearance([this] { updateColors(); });
}

// The border has the fill's colour, so it shows no outline but fills the half pixel that the inset
// leaves free on each side.
SelectedSegmentView::SelectedSegmentView(QWidget *parent) : SegmentCapsuleView(parent, color(FigmaColor::tabs_select), true) {}

// Without a border it is half a pixel smaller on each side than the selected capsule.
SegmentHoverEffectView::SegmentHoverEffectView(QWidget *parent) : SegmentCapsuleView(parent, color(FigmaColor::tabs_hover), false) {}

// ---- controller ------------------------------------------------------------------------------------

SegmentController::SegmentController(const QString &nibName, QObject *parent) : ViewController(nibName, parent) {}

// Creation order is stacking order, as Qt puts later siblings on top: the hover capsule lies
// lowest, the selected capsule covers it, and the buttons stay above both so that their titles
// remain readable and they receive the mouse.
void SegmentController::loadView()
{
    auto *root = new SegmentRootView(this);
    root->setObjectName(QStringLiteral("SegmentController"));
    root->resize(300, ControlHeight);
    m_backgroundView = new SegmentControllerBackgroundView(root);
    m_hoverEffectView = new SegmentHoverEffectView(m_backgroundView);
    m_selectedSegmentView = new SelectedSegmentView(m_backgroundView);
    m_firstButton = new SegmentButton(m_backgroundView);
    m_secondButton = new SegmentButton(m_backgroundView);
    m_thirdButton = new SegmentButton(m_backgroundView);
    for (SegmentButton *button : {m_firstButton.data(), m_secondButton.data(), m_thirdButton.data()}) {
        button->awakeFromNib();
        connect(button, &Button::activated, this, [this, button] { onSegmentPressed(button); });
    }
    // Hidden until updateHoverEffectView finds a hovered segment.
    m_hoverEffectView->hide();
    // Handed over last, when all children exist: layoutSegments tests the background view but uses
    // the two capsules directly.
    setView(root);
}

// Fills m_buttons, whose order sets both the index and the left-to-right place of each segment. A
// selection callback that is already set when the view loads is called from here for the first
// segment.
void SegmentController::viewDidLoad()
{
    m_verticalAlignment = 0.0;
    m_buttons = {{m_firstButton, StartupItemsLocalizable::allProgramsFilter()},
                 {m_secondButton, StartupItemsLocalizable::activeFilter()},
                 {m_thirdButton, StartupItemsLocalizable::disabledFilter()}};
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        SegmentButton *button = m_buttons.at(i).first;
        button->setSegmentIndex(i);
        button->setListener(this);
        button->setTitle(m_buttons.at(i).second);
    }
    // Comes before the selection because it gives the background its width, from which the
    // capsule's position is worked out.
    layoutSegments();
    setActiveSegment(m_buttons.isEmpty() ? nullptr : m_buttons.first().first);
}

// Null or an unknown button gives 0, which is also the first segment's index, so the result does
// not tell the two cases apart.
qint64 SegmentController::indexOfSegment(const SegmentButton *button) const
{
    if (!button)
        return 0;
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons.at(i).first == button)
            return i;
    }
    return 0;
}

// Shares out what is left after a gap before, between and after the segments: n segments have n +
// 1 gaps. Three segments in a width of 300 get (300 - 4 * borderOffset) / 3 each. The result is 0
// while there are no buttons or no background.
double SegmentController::segmentWidth() const
{
    const qint64 n = m_buttons.size();
    if (n == 0 || !m_backgroundView)
        return 0.0;
    return (m_backgroundView->width() - double(n + 1) * borderOffset) / double(n);
}

// Counts the gaps and whole segments to the left. Index 0 starts at borderOffset, index 2 at 3 *
// borderOffset + 2 widths, so the third segment ends exactly one borderOffset before the right
// edge. The index is not checked.
double SegmentController::segmentLeadingOffset(qint64 index) const
{
    return double(index + 1) * borderOffset + segmentWidth() * double(index);
}

// Completes a selection: it swaps the marked button, puts the capsule in place and runs the
// callback. Deselecting comes before selecting, so passing the button that is already active
// leaves it selected. The callback runs on every call, even when the segment has not changed.
void SegmentController::setActiveSegment(SegmentButton *button)
{
    if (m_activeSegment)
        m_activeSegment->setIsSelected(false);
    m_activeSegment = button;
    if (button)
        button->setIsSelected(true);
    setSelectionLeading(segmentLeadingOffset(selectedSegment()));
    if (m_onSegmentSelected)
        m_onSegmentSelected(selectedSegment());
}

// The exact value is kept and only the widget's position is rounded, so a slide starts from where
// the last one really ended. The vertical position is left alone.
void SegmentController::setSelectionLeading(double leading)
{
    m_selectionLeading = leading;
    if (m_selectedSegmentView)
        m_selectedSegmentView->move(int(std::lround(leading)), m_selectedSegmentView->y());
}

// The button must not be null; both callers ensure that. Its title changes colour at once, but
// when animated, m_activeSegment and the callback wait for the slide to finish. Without animation
// both are done before this returns.
void SegmentController::activateSegment(SegmentButton *button, bool animated)
{
    if (m_activeSegment)
        m_activeSegment->setIsSelected(false);
    button->setIsSelected(true);
    const qint64 index = indexOfSegment(button);
    if (animated) {
        auto *slide = new QPropertyAnimation(this, "selectionLeading", this);
        slide->setDuration(int(slideSeconds * 1000));
        // Starting from the capsule's current place, not the old segment's offset, avoids a jump.
        slide->setStartValue(m_selectionLeading);
        slide->setEndValue(segmentLeadingOffset(index));
        // The button could be destroyed during the slide; the guarded pointer then turns null,
        // which setActiveSegment accepts.
        const QPointer<SegmentButton> target = button;
        connect(slide, &QPropertyAnimation::finished, this, [this, target] { setActiveSegment(target); });
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        setSelectionLeading(segmentLeadingOffset(index));
        setActiveSegment(button);
    }
    updateHoverEffectView();
}

void SegmentController::selectSegmentWithIndex(qint64 index, bool animated)
{
    // A negative or too large index and the current segment are ignored without a callback. A
    // press on the current segment is different: it goes straight to activateSegment and does
    // report again.
    if (index < 0 || index == selectedSegment() || index >= m_buttons.size())
        return;
    activateSegment(m_buttons.at(index).first, animated);
}

void SegmentController::onSegmentPressed(SegmentButton *sender)
{
    // Tests for a loaded view first, so that a press never causes one to be loaded.
    QWidget *root = isViewLoaded() ? view() : nullptr;
    if (!sender || !root)
        return;
    // A view's alpha value is its opacity effect's (1 without one).
    QWidget *superview = root->parentWidget();
    // A widget with opacity 0 still receives mouse events in Qt, so presses are ignored while the
    // control or its direct parent is fully transparent. Higher ancestors are not looked at, and
    // even a faint opacity above 0 lets the press through.
    if (shownViewOpacity(root) != 0.0 && (!superview || shownViewOpacity(superview) != 0.0))
        activateSegment(sender, true);
}

void SegmentController::viewDidDisappear()
{
    // Has every button work out its hover state again, as the pointer may no longer be over it
    // once the control is hidden.
    for (const auto &pair : std::as_const(m_buttons))
        pair.first->updateHoverState();
}

// Looks for the hovered segment afresh instead of tracking enter and leave, so the order in which
// two neighbours report does not matter. If two are hovered for a moment, the leftmost wins.
void SegmentController::updateHoverEffectView()
{
    m_hoveredSegment = nullptr;
    for (const auto &pair : std::as_const(m_buttons)) {
        if (pair.first->isHovered()) {
            m_hoveredSegment = pair.first;
            break;
        }
    }
    if (!m_hoverEffectView)
        return;
    if (!m_hoveredSegment) {
        m_hoverEffectView->hide();
        return;
    }
    m_hoverViewLeading = segmentLeadingOffset(indexOfSegment(m_hoveredSegment));
    m_hoverEffectView->move(int(std::lround(m_hoverViewLeading)), m_hoverEffectView->y());
    m_hoverEffectView->show();
}

void SegmentController::layoutSegments()
{
    QWidget *root = isViewLoaded() ? view() : nullptr;
    if (!root || !m_backgroundView)
        return;
    // The alignment moves the top down and takes the same amount off the height, so the bottom
    // edge stays put: 4 in a height of 36 gives a top of 4 and a height of 32. This must precede
    // segmentWidth, which reads the new width.
    m_backgroundView->setGeometry(0, int(m_verticalAlignment), root->width(), root->height() - int(m_verticalAlignment));
    const int w = int(std::lround(segmentWidth()));
    const int capsuleHeight = m_backgroundView->height() - 2 * int(borderOffset);
    // Each position is rounded from its exact offset rather than added to the previous one, so
    // rounding errors do not pile up towards the right.
    for (qsizetype i = 0; i < m_buttons.size(); ++i)
        m_buttons.at(i).first->setGeometry(int(std::lround(segmentLeadingOffset(i))), int(borderOffset), w, capsuleHeight);
    m_selectedSegmentView->setGeometry(int(std::lround(m_selectionLeading)), int(borderOffset), w, capsuleHeight);
    m_hoverEffectView->setGeometry(int(std::lround(m_hoverViewLeading)), int(borderOffset), w, capsuleHeight);
    // A resize keeps the capsules under their segments.
    m_selectionLeading = segmentLeadingOffset(selectedSegment());
    // The leading offset kept from before belongs to the old width, so it is worked out again from
    // the selected segment.
    m_selectedSegmentView->move(int(std::lround(m_selectionLeading)), int(borderOffset));
    // With nothing hovered the capsule is hidden and its place does not matter.
    if (m_hoveredSegment)
        m_hoverEffectView->move(int(std::lround(segmentLeadingOffset(indexOfSegment(m_hoveredSegment)))), int(borderOffset));
}

} // namespace purgo
