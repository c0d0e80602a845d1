/*
 * Swaps presenters' views inside one host widget, directly or with a timed slide. A transition
 * first places and stacks the views, then starts a slide, and the slide's end removes the old view
 * and records the new one as current. Sheets use the same slide but never become the current view,
 * so they lie over whatever is shown. Widgets are held through QPointer, which turns null when a
 * widget is deleted.
 */
#include "toolkit/ui-kit/views/AnimatedViewContainer.h"

#include "toolkit/cocoa/LayoutConstraint.h"

#include <QtCore/QPropertyAnimation>
#include <QtCore/QVariantAnimation>

namespace purgo {

namespace internal {

constexpr unsigned presentedViewMask = AutoresizingMask::widthSizable | AutoresizingMask::heightSizable;

// Starts a slide of `view` to `to` (or, without a view, a slide of nothing that still takes the
// time) and calls `done` at its end. The animation lives with the view it moves.
void slide(QWidget *view, const QPoint &to, QObject *owner, std::function<void()> done)
{
    QVariantAnimation *animation = nullptr;
    if (view) {
        // No start value is set, so Qt starts from the position the view has when the animation
        // starts; callers must place the view first. As the view is the animation's parent,
        // deleting the view also deletes the animation, and `done` is then not called.
        auto *move = new QPropertyAnimation(view, "pos", view);
        move->setEndValue(to);
        animation = move;
    } else {
        animation = new QVariantAnimation(owner);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
    }
    animation->setDuration(AtomPresenterContainerImpl::slideDuration);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    // The `finished` signal comes at the natural end of the run. DeleteWhenStopped then frees the
    // animation and with it the stored callback.
    QObject::connect(animation, &QAbstractAnimation::finished, animation, std::move(done));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void removeFromSuperview(QWidget *view)
{
    if (!view)
        return;
    view->hide();
    // Without a parent the view is no longer deleted with the container, so its lifetime is up to
    // whoever owns it. Hiding it first keeps it from staying visible as a window of its own.
    view->setParent(nullptr);
}

void addOnTop(QWidget *container, QWidget *view)
{
    // Changing the parent hides a widget in Qt, so show() has to come after it.
    if (view->parentWidget() != container)
        view->setParent(container);
    view->raise();
    view->show();
}

} // namespace internal

std::shared_ptr<AtomPresenterContainerImpl> AtomPresenterContainerImpl::make(QWidget *container)
{
    return std::shared_ptr<AtomPresenterContainerImpl>(new AtomPresenterContainerImpl(container));
}

void AtomPresenterContainerImpl::setPresenter(const std::shared_ptr<AtomPresenter> &presenter)
{
    QWidget *view = presenter ? presenter->view() : nullptr;
    if (!view || !m_container || view == m_currentVisibleView)
        return;
    // The old view leaves before the new one is recorded, since the member is the one reference to
    // it here.
    internal::removeFromSuperview(m_currentVisibleView);
    m_currentVisibleView = view;
    view->setGeometry(m_container->rect());
    internal::addOnTop(m_container, view);
    setAutoresizingMask(view, internal::presentedViewMask);
}

void AtomPresenterContainerImpl::transition(const std::shared_ptr<AtomPresenter> &presenter, AnimationType animation)
{
    QWidget *view = presenter ? presenter->view() : nullptr;
    if (!view || !m_container || view == m_currentVisibleView)
        return;
    const int w = m_container->width();
    const QSize size = m_container->size();
    const std::weak_ptr<AtomPresenterContainerImpl> weakSelf = weak_from_this();
    const QPointer<QWidget> newView = view;
    // Runs when the slide ends. The order matters: m_currentVisibleView still names the old view
    // until the last step, so removal must come before the assignment. During the 500 ms,
    // currentVisibleView() therefore returns the old view.
    auto done = [weakSelf, newView] {
        const std::shared_ptr<AtomPresenterContainerImpl> self = weakSelf.lock();
        if (self)
            internal::removeFromSuperview(self->m_currentVisibleView);
        if (newView)
            setAutoresizingMask(newView, internal::presentedViewMask);
        if (self)
            self->m_currentVisibleView = newView;
    };
    switch (animation) {
    case AnimationType::push:
        // In a container 800 wide the view starts at x = 800, just past the right edge, and slides
        // to 0.
        view->setGeometry(QRect(QPoint(w, 0), size));
        internal::addOnTop(m_container, view);
        internal::slide(view, QPoint(0, 0), m_container, done);
        break;
    case AnimationType::pop:
        view->setGeometry(QRect(QPoint(0, 0), size));
        // stackUnder() works between siblings, so the new view must be a child of the container
        // before it is placed under the current one.
        if (view->parentWidget() != m_container)
            view->setParent(m_container);
        if (m_currentVisibleView)
            view->stackUnder(m_currentVisibleView);
        else
            view->lower();
        view->show();
        // The current view is the one that moves here. If there is none, the slide moves nothing
        // but still takes its time and then runs `done`, so the new view is recorded just the
        // same.
        internal::slide(m_currentVisibleView, QPoint(w, 0), m_container, done);
        break;
    }
}

// Without a view or a container this returns at once and `completion` is not called, so a caller
// can't rely on it as a signal in that case.
void AtomPresenterContainerImpl::presentSheet(const std::shared_ptr<SheetPresenter> &presenter,
                                              std::function<void()> completion)
{
    QWidget *view = presenter ? presenter->view() : nullptr;
    if (!view || !m_container)
        return;
    internal::addOnTop(m_container, view);
    setAutoresizingMask(view, internal::presentedViewMask);
    const QRect frame = m_container->geometry();
    view->setGeometry(QRect(QPoint(frame.x(), frame.height()), frame.size()));
    // Called once the view has its parent and full size but still lies below, so the presenter can
    // lay out its content before it comes into sight.
    presenter->prepareForPresentation();
    internal::slide(view, QPoint(frame.x(), 0), m_container, [completion = std::move(completion)] {
        if (completion)
            completion();
    });
}

void AtomPresenterContainerImpl::dismissSheet(const std::shared_ptr<AtomPresenter> &presenter)
{
    QWidget *view = presenter ? presenter->view() : nullptr;
    if (!view)
        return;
    const QRect frame = view->geometry();
    const QPointer<QWidget> sheet = view;
    // A sheet 600 high slides to y = 600 before it is removed. The QPointer lets the callback do
    // nothing if the sheet is gone by then.
    internal::slide(view, QPoint(frame.x(), frame.height()), m_container, [sheet] { internal::removeFromSuperview(sheet); });
}

} // namespace purgo
