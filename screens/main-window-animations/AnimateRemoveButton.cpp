/*
 * Shows a clickable rounded button whose content, an icon slot and a label, sits in a child view
 * that measures itself. A title change goes from the button to that child, which then asks its
 * parent to lay out again, because the place of the content depends on its new width. Mouse and
 * hover handlers end in one background state; from it, the enabled flag and the icon state follow
 * the fill colour and whether the icon is drawn open. An animated title change lays a snapshot of
 * the old content over the swap and fades it out while the new content fades in.
 */
#include "screens/main-window-animations/AnimateRemoveButton.h"

#include "screens/main-window-animations/AnimationSupport.h"
#include "screens/main-window-animations/RemoveAnimationViews.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/views/ViewAnimationGroup.h"
#include "toolkit/cocoa/ImageView.h"
#include "toolkit/cocoa/ViewExtensions.h"
#include "toolkit/common-controls/TextField.h"
#include "foundation/preferences/ShellDefaults.h"
#include "foundation/utilities/AppNotification.h"

#include "platform/Dispatch.h"

#include <QtCore/QLoggingCategory>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace purgo {

RemoveAnimationViewBase *AnimationButtonTitleView::iconView() const
{
    return m_tV;
}

Q_LOGGING_CATEGORY(lcRemoveButton, "purgo.remove-button")

std::optional<TrashIconState> trashIconStateFromRawValue(qint64 rawValue)
{
    // Matched case by case instead of cast: the enum is as wide as an int, so a cast of 4294967296
    // would be cut to 0 and pass for `hidden`. Here it gives no state, as do 3 and -1.
    switch (rawValue) {
    case 0:
        return TrashIconState::hidden;
    case 1:
        return TrashIconState::shown;
    case 2:
        return TrashIconState::animating;
    default:
        return std::nullopt;
    }
}

bool showsIcon(TrashIconState state)
{
    return state == TrashIconState::shown || state == TrashIconState::animating;
}

// ---- title view ---------------------------------------------------------------------------------

AnimationButtonTitleView::AnimationButtonTitleView(QWidget *parent)
    : View(parent), m_titleLabel(new TQTextField(this)), m_trashViewContainer(new View(this))
{
    setGeometry(0, 0, 100, 50);
    // Clicks on the label or the icon slot go on to the view beneath, so these children don't
    // swallow a press meant for the button.
    m_titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_trashViewContainer->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The handler is asked for on the main queue because it creates and removes widgets, which Qt
    // allows on the GUI thread only.
    m_removalModeObserver = platform::NotificationCenter::defaultCenter().addObserver(
        AppNotification::RemoveFilesPermanentlyDidChangeNotificationName(), {},
        [this](const platform::Notification &) { rebuildIcon(); }, platform::DispatchQueue::main());
    rebuildIcon();
    layoutView();
}

AnimationButtonTitleView::~AnimationButtonTitleView()
{
    // The handler captures a bare `this`, so its token is given up before the icon slot that
    // rebuildIcon() fills goes away.
    m_removalModeObserver.reset();
}

void AnimationButtonTitleView::setTitle(const QString &title, bool showIcon)
{
    // The single run spans the whole title, from 0 to its length, so the style also counts in the
    // label's size hint and with it in intrinsicWidth().
    if (m_titleAttributes)
        m_titleLabel->setAttributedStringValue(
            AttributedString{title, {AttributedString::Run{0, title.size(), *m_titleAttributes}}});
    else
        m_titleLabel->setStringValue(title);
    // The offset must be set before the layout below, as both layoutView() and intrinsicWidth()
    // read it.
    m_iconLeadingConstant = showIcon ? 0.0 : -trashWidth;
    m_trashViewContainer->setHidden(!showIcon);
    layoutView();
    // The first pass placed the children in the old width. The parent now sizes this view by the
    // new intrinsicWidth(), and the button's layoutView() lays the children out once more.
    if (auto *owner = qobject_cast<View *>(parentWidget()))
        owner->layoutView();
}

void AnimationButtonTitleView::setIsAnimating(bool animating)
{
    const bool changed = animating != m_isAnimating;
    m_isAnimating = animating;
    // The flag is stored even when there is no icon view; the icon itself is told only of real
    // changes, so repeating a value does not restart a running animation.
    if (!changed || !m_tV)
        return;
    if (animating)
        m_tV->startAnimating();
    else
        m_tV->stopAnimating();
}

void AnimationButtonTitleView::rebuildIcon()
{
    RemoveAnimationViewBase *icon = nullptr;
    if (ShellDefaults::removeFilesPermanently()) {
        auto *still = new RemovePermanentllyAnimationView;
        still->installImage();
        icon = still;
    } else {
        icon = new TrashAnimationView;
    }
    if (m_tV) {
        removeFromSuperview(m_tV);
        // Deletion waits for the event loop, so code further up the call stack that still uses the
        // old icon does not lose it in mid-call.
        m_tV->deleteLater();
    }
    addToContainer(icon, m_trashViewContainer);
    // Qt does not show a child that is added to an already visible parent until it is told to,
    // which is the case when the setting changes at run time.
    icon->show();
    m_tV = icon;
}

double AnimationButtonTitleView::intrinsicWidth() const
{
    // With an 80 point label this gives 0 + 30 + 2 + 80 = 112 with the icon and -30 + 30 + 2 + 80
    // = 82 without it.
    return m_iconLeadingConstant + trashWidth + 2.0 + m_titleLabel->sizeHint().width();
}

void AnimationButtonTitleView::layoutView()
{
    const QSize label = m_titleLabel->sizeHint();
    const double midY = height() / 2.0;
    // The label is held to the right edge and sits 2 points above the middle: in a view of 112 ×
    // 50 a label of 80 × 20 lands at x 32, y 13.
    m_titleLabel->setGeometry(
        QRectF(width() - label.width(), midY - 2.0 - label.height() / 2.0, label.width(), label.height()).toRect());
    // Without the icon the offset is -30, so the slot ends at the view's left edge and takes no
    // room from the label.
    m_trashViewContainer->setGeometry(
        QRectF(m_iconLeadingConstant, midY - trashHeight / 2.0, trashWidth, trashHeight).toRect());
}

// ---- button -------------------------------------------------------------------------------------

AnimateRemoveButton::AnimateRemoveButton(QWidget *parent)
    : NSViewWithTrackingArea(parent), m_titleView(new AnimationButtonTitleView(this))
{
    m_colors.insert(BackgroundState::normal, color(FigmaColor::button_main_state1).resolved());
    m_colors.insert(BackgroundState::hover, color(FigmaColor::button_main_hover1).resolved());
    m_colors.insert(BackgroundState::pressed, color(FigmaColor::button_main_pressed1).resolved());
    // Comes after the colours are in the table: the set-up computes the first background from
    // them, and a missing entry would give an invalid colour that paints nothing.
    awakeFromNib();
}

AnimateRemoveButton::~AnimateRemoveButton() = default;

void AnimateRemoveButton::awakeFromNib()
{
    NSViewWithTrackingArea::awakeFromNib();
    setAttribute(Qt::WA_Hover);
    layoutView();
    updateBackground();
}

void AnimateRemoveButton::layoutView()
{
    // The content gets the width it asks for, up to the button's width less 10. In a button 200
    // wide, content of 112 starts at 100 - 2 - 56 = 42. Content that wants 250 is cut to 190; it
    // would start at 3 and end at 193, past the limit of 190, so it is moved to 0.
    const double w = std::min(m_titleView->intrinsicWidth(), std::max(0.0, width() - 10.0));
    double x = width() / 2.0 - 2.0 - w / 2.0;
    if (x + w > width() - 10.0) // the right edge stays 10 points in
        x = width() - 10.0 - w;
    m_titleView->setGeometry(QRectF(x, 0, w, height()).toRect());
    m_titleView->layoutView();
}

void AnimateRemoveButton::setTitle(const QString &title, qint64 rawIconState, bool animated)
{
    // The raw value is checked before anything is stored, so a rejected call leaves title, icon
    // and animation as they were.
    const std::optional<TrashIconState> state = trashIconStateFromRawValue(rawIconState);
    if (!state) {
        qCWarning(lcRemoveButton) << "icon state out of range, ignored:" << rawIconState;
        return;
    }
    const TrashIconState old = m_iconState;
    // Stored ahead of updateTitleState(), which reads it to decide whether the lid is open.
    m_iconState = *state;
    if (old != *state)
        m_titleView->setIsAnimating(*state == TrashIconState::animating);
    const bool showIcon = showsIcon(*state);

    if (!animated) {
        m_titleView->setTitle(title, showIcon);
        updateTitleState();
        Q_EMIT titleChanged();
        return;
    }

    // A snapshot stays a child of the button after its fade; the next animated change removes it
    // here, also when that fade is still running.
    if (m_captureImageView) {
        removeFromSuperview(m_captureImageView);
        m_captureImageView->deleteLater();
    }
    // If the icon is visible both before and after, or in neither case, only the label fades and
    // the icon keeps still. Going from `shown` to `animating` fades the label; going from
    // `animating` to `hidden` fades the whole content.
    const bool labelOnly = showsIcon(old) == showIcon;
    QWidget *source = labelOnly ? static_cast<QWidget *>(m_titleView->titleLabel()) : m_titleView;
    // The label's geometry counts from the title view, but the snapshot is a child of the button.
    // A label at (32, 13) in a title view at (42, 0) needs its snapshot at (74, 13).
    const QRect frame = labelOnly ? m_titleView->titleLabel()->geometry().translated(m_titleView->pos())
                                  : m_titleView->geometry();
    auto *snapshot = new ImageView(this);
    // Has to happen before the title view gets the new text. A source of empty size yields no
    // image; the snapshot then stays blank and the fade still runs.
    if (const std::optional<QImage> capture = makeCapture(source))
        snapshot->setImage(*capture);
    snapshot->setAttribute(Qt::WA_TransparentForMouseEvents);
    snapshot->setGeometry(frame);
    snapshot->show();
    snapshot->raise();
    m_captureImageView = snapshot;

    setViewAlpha(source, 0.0);
    m_titleView->setTitle(title, showIcon);
    updateTitleState();
    // When the whole content fades, `source` is the title view, whose alpha updateTitleState() has
    // just set back to 1 or 0.5.
    setViewAlpha(source, 0.0); // the title state must not show the new content before the fade
    Q_EMIT titleChanged();

    // Either widget can be deleted while the fade runs. The guarded pointers then turn null, and
    // setViewAlpha() ignores null.
    QPointer<QWidget> fadingOut = snapshot;
    QPointer<QWidget> fadingIn = source;
    ViewAnimationGroup::run(crossFadeDuration,
                            {{1.0, 0.0, [fadingOut](double a) { setViewAlpha(fadingOut, a); }},
                             {0.0, 1.0, [fadingIn](double a) { setViewAlpha(fadingIn, a); }}});
}

void AnimateRemoveButton::setTitleAttributes(const std::optional<QVariantMap> &attributes)
{
    m_titleAttributes = attributes;
    m_titleView->setTitleAttributes(attributes);
    // The title view's setter just stores the attributes, so the current text is set again to take
    // on the style. isHidden() reads the slot's own flag, so an icon in a window that is not on
    // screen still counts as shown.
    m_titleView->setTitle(m_titleView->titleLabel()->stringValue(),
                          !m_titleView->trashViewContainer()->isHidden());
    Q_EMIT titleChanged();
}

void AnimateRemoveButton::setTarget(QObject *target)
{
    m_target = target;
    // The guarded pointer becomes null when the target is deleted. The flag keeps that case apart
    // from a button that had no target set, which may still send its action.
    m_hasTarget = target != nullptr;
}

void AnimateRemoveButton::setIsEnabled(bool enabled)
{
    m_isEnabled = enabled;
    updateBackground();
    updateTitleState();
}

void AnimateRemoveButton::updateBackground()
{
    QColor colour = m_colors.value(m_backgroundState);
    // Only the copy is dimmed; the table keeps the full colour for when the button is enabled
    // again.
    if (colour.isValid() && !m_isEnabled)
        colour.setAlphaF(0.5);
    m_layerBackgroundColor = colour;
    update();
}

void AnimateRemoveButton::updateTitleState()
{
    setViewAlpha(m_titleView, m_isEnabled ? 1.0 : 0.5);
    // Being disabled wins: even with the icon state `animating`, a disabled button has its lid
    // closed.
    const bool open =
        (m_iconState == TrashIconState::animating || m_backgroundState != BackgroundState::normal) && m_isEnabled;
    m_titleView->setIsTrashOpen(open);
    if (RemoveAnimationViewBase *icon = m_titleView->iconView())
        icon->setIsOpen(open);
}

void AnimateRemoveButton::setBackgroundState(BackgroundState state)
{
    m_backgroundState = state;
    updateBackground();
    updateTitleState();
}

void AnimateRemoveButton::mouseOverStateDidChange()
{
    // Replaces whatever state was there, so a hover change during a press also ends the pressed
    // look.
    setBackgroundState(m_isEnabled && isMouseOver() ? BackgroundState::hover : BackgroundState::normal);
}

void AnimateRemoveButton::mouseDown(int clickCount)
{
    Q_UNUSED(clickCount)
    if (m_isEnabled)
        setBackgroundState(BackgroundState::pressed);
}

void AnimateRemoveButton::mouseUp(int clickCount, bool inside)
{
    // Runs ahead of the checks below so that the pressed look ends even when the release sends no
    // action.
    setBackgroundState(isMouseOver() && m_isEnabled ? BackgroundState::hover : BackgroundState::normal);
    // Only a single click released over the button acts: a press dragged off and let go
    // outside starts nothing, as this button starts removals.
    if (clickCount != 1 || !m_isEnabled || !inside || !m_action)
        return;
    // A target was set and has since been deleted: the action may rely on it, so it is not sent.
    if (m_hasTarget && !m_target)
        return;
    m_action(*this);
}

void AnimateRemoveButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return NSViewWithTrackingArea::mousePressEvent(event);
    m_clickCount = 1;
    mouseDown(m_clickCount);
}

void AnimateRemoveButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return NSViewWithTrackingArea::mouseDoubleClickEvent(event);
    // Qt delivers the second press of a double click as this event. The first release came with
    // count 1 and sent the action; the second comes with 2 and is turned away in mouseUp(), so a
    // double click acts once.
    m_clickCount = 2;
    mouseDown(m_clickCount);
}

void AnimateRemoveButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return NSViewWithTrackingArea::mouseReleaseEvent(event);
    // The button that took the press also gets the release when the pointer has left it, so the
    // position decides whether the release counts as inside.
    mouseUp(m_clickCount, rect().contains(event->position().toPoint()));
}

void AnimateRemoveButton::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    Q_UNUSED(dirtyRect)
    if (!m_layerBackgroundColor.isValid())
        return;
    // Saved and restored so that the hint, pen and brush set here don't carry over to later
    // drawing with the same painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_layerBackgroundColor);
    painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.restore();
}

TQTextField *AnimationButtonTitleView::titleLabel() const
{
    return m_titleLabel;
}

View *AnimationButtonTitleView::trashViewContainer() const
{
    return m_trashViewContainer;
}

QObject *AnimateRemoveButton::target() const
{
    return m_target;
}

AnimationButtonTitleView *AnimateRemoveButton::titleView() const
{
    return m_titleView;
}

ImageView *AnimateRemoveButton::captureImageView() const
{
    return m_captureImageView;
}

} // namespace purgo
