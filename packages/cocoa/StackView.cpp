/*
 * Arranges child widgets in a row or column by forwarding to a QBoxLayout that Qt deletes with the
 * view. Orientation and spacing are kept here as well, so each setter updates the field and the
 * layout together.
 */
#include "packages/cocoa/StackView.h"

#include <QtWidgets/QBoxLayout>

#include <cmath>

namespace purgo {

StackView::StackView(Orientation orientation, QWidget *parent)
    : View(parent), m_orientation(orientation),
      m_layout(new QBoxLayout(orientation == Orientation::horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom,
                              this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(int(std::lround(m_spacing)));
    m_layout->setSizeConstraint(QLayout::SetFixedSize);
}

void StackView::setOrientation(Orientation orientation)
{
    m_orientation = orientation;
    m_layout->setDirection(orientation == Orientation::horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void StackView::setSpacing(double spacing)
{
    // Keeps the exact value for spacing(); the layout takes whole pixels, so 7.5 is stored as 7.5
    // but laid out as 8.
    m_spacing = spacing;
    m_layout->setSpacing(int(std::lround(spacing)));
}

void StackView::addArrangedSubview(QWidget *view)
{
    if (view)
        m_layout->addWidget(view);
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
