/*
 * Arranges child widgets in a row or column by means of a box layout. The distribution acts
 * through two settings of that layout: the size constraint decides whether the stack sizes itself
 * or accepts a given size, and the stretch factors decide how the views share the room. The
 * factors are recomputed whenever the distribution or the set of views changes, and in the
 * proportional mode also when a layout is requested.
 */
#include "toolkit/cocoa/StackView.h"

#include <QtWidgets/QBoxLayout>

#include <QtCore/QEvent>

#include <algorithm>
#include <cmath>

namespace purgo {

StackView::StackView(Orientation orientation, QWidget *parent)
    : View(parent), m_orientation(orientation),
      m_layout(new QBoxLayout(orientation == Orientation::horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom,
                              this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(int(std::lround(m_spacing)));
    // Matches the initial distribution, gravityAreas: the stack is held at the size its views ask
    // for.
    m_layout->setSizeConstraint(QLayout::SetFixedSize);
}

void StackView::setSpacing(double spacing)
{
    m_spacing = spacing;
    m_layout->setSpacing(int(std::lround(spacing)));
}

void StackView::setDistribution(Distribution distribution)
{
    m_distribution = distribution;
    m_layout->setSizeConstraint(distribution == Distribution::gravityAreas ? QLayout::SetFixedSize
                                                                           : QLayout::SetDefaultConstraint);
    updateProportions();
}

void StackView::addArrangedSubview(QWidget *view)
{
    insertArrangedSubview(view, m_layout->count());
}

void StackView::insertArrangedSubview(QWidget *view, int index)
{
    if (!view)
        return;
    // An index out of range is no error: with three views, 9 appends and -1 puts the view first.
    m_layout->insertWidget(std::clamp(index, 0, m_layout->count()), view);
    updateProportions();
}

void StackView::removeArrangedSubview(QWidget *view)
{
    if (!view)
        return;
    m_layout->removeWidget(view);
    updateProportions();
}

void StackView::updateProportions()
{
    const bool proportional = m_distribution == Distribution::fillProportionally;
    for (QWidget *view : arrangedSubviews()) {
        // A widget without a size hint reports -1 and an empty one 0; raising both to 1 keeps the
        // factor positive, so the view still gets a share. Natural widths of 100 and 50 give
        // factors 100 and 50, that is two thirds and one third of the room.
        const QSize natural = view->sizeHint().expandedTo(QSize(1, 1));
        const int share = m_orientation == Orientation::horizontal ? natural.width() : natural.height();
        m_layout->setStretchFactor(view, proportional ? share : (m_distribution == Distribution::fillEqually ? 1 : 0));
    }
}

bool StackView::event(QEvent *event)
{
    // A member that changes its natural size changes its share.
    if (event->type() == QEvent::LayoutRequest && m_distribution == Distribution::fillProportionally)
        updateProportions();
    return View::event(event);
}

QList<QWidget *> StackView::arrangedSubviews() const
{
    QList<QWidget *> views;
    for (int i = 0; i < m_layout->count(); ++i) {
        if (QWidget *w = m_layout->itemAt(i)->widget())
            views.append(w);
    }
    return views;
}

} // namespace purgo
