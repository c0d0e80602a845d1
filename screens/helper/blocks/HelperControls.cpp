/*
 * Fades a small list-row button in and out under the pointer and runs its action shortly after a
 * press. Qt's pointer events are forwarded to plain mouse methods, which change the hover and
 * click flags and then call updateAppearance; that method derives the visible state, tells the
 * delegate and starts or ends a fade. Fades and presses run as delayed blocks on the main queue
 * that hold the button weakly and check its flags or a generation number before acting.
 * awakeFromNib has to come first, since it creates the opacity effects. Two hover buttons add only
 * images and a text style.
 */
#include "screens/helper/blocks/HelperControls.h"

#include "toolkit/ui-kit/style/DesignTextStyles.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/FigmaTextStyle.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/cocoa/ViewExtensions.h"
#include "platform/Dispatch.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QGraphicsOpacityEffect>

#include <algorithm>
#include <cmath>

namespace purgo::helper {

namespace {

/// Where the action button's title starts.
constexpr int kTitleLeft = 8;

// Moves the modifier into a shared pointer to const, the element type the compound style's list
// takes.
CustomButtonStyleModifierPtr shared(CustomButtonStyleDefaultModifier modifier)
{
    return std::make_shared<const CustomButtonStyleDefaultModifier>(std::move(modifier));
}

} // namespace

// --- click-transparent views ---------------------------------------------------------------------

TransparentImageView::TransparentImageView(QWidget *parent) : ImageView(parent)
{
    // Qt then treats the image as absent for the mouse, so a press or move over the icon reaches
    // the button that holds it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

TransparentTextField::TransparentTextField(QWidget *parent) : TQTextField(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The parent owns the label; without a parent the caller does.
TransparentTextField *makeTransparentLabel(QWidget *parent)
{
    auto *label = new TransparentTextField(parent);
    label->setFocusPolicy(Qt::NoFocus);
    return label;
}

// --- HelperActionButton --------------------------------------------------------------------------

HelperActionButton::HelperActionButton(QWidget *parent)
    : View(parent), m_backgroundView(new ColoredView(this)), m_titleLabel(makeTransparentLabel(this)),
      m_imageView(new TransparentImageView(this))
{
    m_backgroundView->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without tracking, Qt sends moves only while a mouse button is held, and mouseMoved could not
    // keep the hover state current.
    setMouseTracking(true);
}

HelperActionButton::~HelperActionButton() = default;

void HelperActionButton::awakeFromNib()
{
    View::awakeFromNib();
    // A second awakening would replace the effects and reset the opacity and the enabled flag, so
    // it stops here.
    if (m_built)
        return;
    m_built = true;
    m_backgroundView->setBorderWidth(1.0);
    m_backgroundView->setCornerRadius(5.0);
    // Each effect belongs to the view it is set on; the button keeps plain pointers to them for
    // setAlpha.
    m_backgroundOpacity = new QGraphicsOpacityEffect(m_backgroundView);
    m_backgroundView->setGraphicsEffect(m_backgroundOpacity);
    m_titleOpacity = new QGraphicsOpacityEffect(m_titleLabel);
    m_titleLabel->setGraphicsEffect(m_titleOpacity);
    m_backgroundView->lower();
    m_isEnabled = true;
    // Comes after the effects exist, so that they start at 0 together with m_alpha.
    setAlpha(0.0);
    updateAppearance();
    layoutView();
}

void HelperActionButton::layoutView()
{
    const int h = height();
    m_backgroundView->setGeometry(rect());
    // The icon is a square of the button's height at its right end, 3 points in; the title ends
    // 3 points before the icon, 8 points from the left. (Its centre is 3 points above the icon's
    // where the line's extra height lies above the glyphs; here the glyphs are centred.)
    m_imageView->setGeometry(width() - 3 - h, 0, h, h);
    // At width 100 and height 22 the icon starts at 100 - 3 - 22 = 75, so the title runs from 8 to
    // 72 and is 64 wide. A button too narrow for both gets a title of width 0, not a negative one.
    const int titleHeight = m_titleLabel->sizeHint().height();
    const int titleLeft = kTitleLeft;
    const int titleRight = m_imageView->x() - 3;
    m_titleLabel->setGeometry(titleLeft, (h - titleHeight) / 2, std::max(0, titleRight - titleLeft), titleHeight);
}

void HelperActionButton::setIsEnabled(bool enabled)
{
    m_isEnabled = enabled;
    // Enabling under a resting pointer brings no enter event, so the pointer's position is tested
    // here; disabling drops the hover the same way.
    hoverTest();
}

double HelperActionButton::boxAlpha() const
{
    return m_alpha;
}

void HelperActionButton::setAlpha(double alpha)
{
    m_alpha = alpha;
    // The effects are null before awakeFromNib; until then only m_alpha and the visibility change.
    if (m_backgroundOpacity)
        m_backgroundOpacity->setOpacity(alpha);
    if (m_titleOpacity)
        m_titleOpacity->setOpacity(alpha);
    // At 0 both views are hidden outright. The icon is left alone and stays visible at any
    // opacity.
    m_backgroundView->setVisible(alpha > 0.0);
    m_titleLabel->setVisible(alpha > 0.0);
}

namespace {

/// The title's look in every state.
AttributedString actionTitle(const QString &title)
{
    const auto bridge = MarkupStyleBridge::attributedString(FigmaColor::helper_icons_remove, TextAlignment::left,
                                                            LineBreakMode::byTruncatingTail, std::nullopt, std::nullopt,
                                                            FigmaTextStyle::body_200);
    return bridge->convertString(MarkupStyleBridge::prepareString(title));
}

} // namespace

int HelperActionButton::fittingWidth(int height) const
{
    // As laid out in layoutView: 8 points, the title, 3 points, the icon square, 3 points.
    StyledTextLayout natural(actionTitle(m_title));
    natural.layout(0);
    // Has to mirror layoutView: a title 63.4 wide counts as 64, and at height 22 gives 8 + 64 + 3
    // + 22 + 3 = 100. Rounding down would cut the title's end.
    return kTitleLeft + int(std::ceil(natural.size().width())) + 3 + height + 3;
}

void HelperActionButton::updateAppearance()
{
    // Pressed wins over hover, so the pressed look stays even when the pointer leaves before the
    // action fires.
    const ButtonState state = m_isClicked ? ButtonState::pressed : m_isHovered ? ButtonState::hover : ButtonState::none;
    const ButtonState old = m_currentState;
    // Stored before the delegate is told, so a delegate that asks for currentState gets the new
    // one.
    m_currentState = state;
    if (state != old)
        if (auto *delegate = dynamic_cast<HelperActionButtonDelegate *>(m_delegate.data()))
            delegate->actionButtonStateDidChange(state);

    m_backgroundView->setBackgroundColor(state == ButtonState::pressed ? std::optional<DynamicColor>(color(FigmaColor::helper_icons_remove_select))
                                                                       : std::optional<DynamicColor>(QColor(Qt::transparent)));
    m_backgroundView->setBorderColor(state == ButtonState::none ? std::optional<DynamicColor>(QColor(Qt::transparent))
                                                                : std::optional<DynamicColor>(color(FigmaColor::helper_icons_remove)));

    const double target = state == ButtonState::none ? 0.0 : 1.0;
    // Only a change to or from none fades. Going from hover to pressed keeps the target at 1 and
    // jumps there, even in the middle of a fade-in.
    const bool fades = (old == ButtonState::none) != (state == ButtonState::none);
    if (fades) {
        fadeTo(target);
    } else {
        ++m_fadeGeneration; // a fade under way ends here
        setAlpha(target);
    }

    m_titleLabel->setAttributedStringValue(actionTitle(m_title));
    layoutView();
}

void HelperActionButton::fadeTo(double target)
{
    // The new number makes the queued steps of an earlier fade do nothing; they are not removed
    // from the queue.
    const quint64 generation = ++m_fadeGeneration;
    // Starting from the present opacity avoids a jump when the direction turns. A fade-out begun
    // at 0.6 goes through 0.48, 0.36, 0.24 and 0.12 to 0, at 40, 80, 120, 160 and 200 ms.
    const double start = m_alpha;
    QPointer<HelperActionButton> self(this);
    for (int step = 1; step <= fadeSteps; ++step) {
        const double alpha = start + (target - start) * step / fadeSteps;
        const bool last = step == fadeSteps;
        platform::DispatchQueue::main().asyncAfter(fadeDurationMs * step / fadeSteps, [self, generation, alpha, last] {
            if (!self || self->m_fadeGeneration != generation)
                return;
            self->setAlpha(alpha);
            if (last)
                self->hoverTest(); // the pointer may have left meanwhile
        });
    }
}

void HelperActionButton::hoverTest()
{
    // Asks where the pointer is now instead of relying on an event, so it can be called at any
    // time.
    const bool hovered = isMouseOverVisiblePart(this) && m_isEnabled;
    if (hovered == m_isHovered)
        return;
    m_isHovered = hovered;
    updateAppearance();
}

void HelperActionButton::mouseEntered()
{
    // The enter event itself says the pointer is here, so only the enabled flag decides.
    const bool hovered = m_isEnabled;
    if (hovered == m_isHovered)
        return;
    m_isHovered = hovered;
    updateAppearance();
}

void HelperActionButton::mouseExited()
{
    if (!m_isHovered)
        return;
    // The click flag stays as it is: an action already scheduled by a press still fires after the
    // pointer has left.
    m_isHovered = false;
    updateAppearance();
}

void HelperActionButton::mouseMoved()
{
    hoverTest();
}

void HelperActionButton::mouseDown()
{
    if (!m_isEnabled)
        return;
    m_isClicked = true;
    updateAppearance();
    // m_fireScheduled covers the 100 ms wait and m_isPending the queue turn and the action's run.
    // Presses at 0 and 60 ms therefore give one firing, at 100 ms.
    if (m_fireScheduled || m_isPending)
        return;
    m_fireScheduled = true;
    QPointer<HelperActionButton> self(this);
    platform::DispatchQueue::main().asyncAfter(clickDelayMs, [self] {
        if (!self)
            return;
        // Cleared before the attempt, so a later press can schedule again even if this one is
        // refused.
        self->m_fireScheduled = false;
        self->performActionIfPossible();
    });
}

void HelperActionButton::performActionIfPossible()
{
    if (!m_isEnabled || m_isPending)
        return;
    // The pressed look ends before the action runs; the button falls back to hover or none.
    m_isClicked = false;
    updateAppearance();
    m_isPending = true;
    QPointer<HelperActionButton> self(this);
    platform::DispatchQueue::main().async([self] {
        if (!self)
            return;
        // The block may replace itself: run a copy.
        if (const std::function<void()> block = self->m_actionBlock)
            block();
        // The action may have destroyed the button, hence the second check. Pending ends only once
        // the action has returned.
        if (self)
            self->m_isPending = false;
    });
}

void HelperActionButton::viewDidMoveToWindow()
{
    View::viewDidMoveToWindow();
    // The button may arrive under a resting pointer, or leave one behind, without an enter or
    // leave event.
    hoverTest();
}

void HelperActionButton::enterEvent(QEnterEvent *event)
{
    View::enterEvent(event);
    mouseEntered();
}

void HelperActionButton::leaveEvent(QEvent *event)
{
    View::leaveEvent(event);
    mouseExited();
}

void HelperActionButton::mouseMoveEvent(QMouseEvent *event)
{
    View::mouseMoveEvent(event);
    mouseMoved();
}

void HelperActionButton::mousePressEvent(QMouseEvent *event)
{
    View::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        mouseDown();
}

void HelperActionButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click is a press like the first.
    if (event->button() == Qt::LeftButton)
        mouseDown();
}

// --- the hover buttons ---------------------------------------------------------------------------

void LaunchMainAppButton::awakeFromNib()
{
    HoverCustomButton::awakeFromNib();
    setImagesNamed(QStringLiteral("launch_btn"));
}

// The normal and the alternate text colour are the same, so the title keeps its colour in both.
CustomButtonStyleModifierPtr LaunchMainAppButton::styleModifier() const
{
    return std::make_shared<const CompoundCustomButtonStyleModifier>(QList<CustomButtonStyleModifierPtr>{
        makeFigmaButtonStyle(FigmaTextStyle::button_text_body_202),
        shared(CustomButtonStyleDefaultModifier::kern(0.22f)),
        shared(CustomButtonStyleDefaultModifier::textMargin(15, 15)),
        shared(CustomButtonStyleDefaultModifier::baseLineOffset(1.0f)),
        shared(CustomButtonStyleDefaultModifier::textColor(color(FigmaColor::button_text_1))),
        shared(CustomButtonStyleDefaultModifier::alternateTextColor(color(FigmaColor::button_text_1))),
    });
}

void HelperSectionActionButton::awakeFromNib()
{
    HoverCustomButton::awakeFromNib();
    setImagesNamed(QStringLiteral("helper_action_button"));
}

// Sets a base text style, an offset and one colour; kerning, margins and an alternate colour are
// not given here.
CustomButtonStyleModifierPtr HelperSectionActionButton::styleModifier() const
{
    return std::make_shared<const CompoundCustomButtonStyleModifier>(QList<CustomButtonStyleModifierPtr>{
        makeFigmaButtonStyle(FigmaTextStyle::body_200),
        shared(CustomButtonStyleDefaultModifier::baseLineOffset(1.0f)),
        shared(CustomButtonStyleDefaultModifier::textColor(color(FigmaColor::helper_icons_remove))),
    });
}

} // namespace purgo::helper
