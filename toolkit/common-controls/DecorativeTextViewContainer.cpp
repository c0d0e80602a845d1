/*
 * Hosts a decorative text view and passes styling, inset and update calls on to it. The view comes
 * from the caller, the installed factory or a plain `new`, and each call tries the concrete
 * `TQDecorativeTextView` first, then the interface.
 */
#include "toolkit/common-controls/DecorativeTextViewContainer.h"

namespace purgo {

namespace {

TQDecorativeTextViewContainer::Factory &decorativeFactory()
{
    static TQDecorativeTextViewContainer::Factory factory;
    return factory;
}

} // namespace

void TQDecorativeTextViewContainer::setDecorativeTextViewFactory(Factory factory)
{
    decorativeFactory() = std::move(factory);
}

// The factory is read at construction, so installing another one leaves existing containers as
// they are.
TQDecorativeTextViewContainer::TQDecorativeTextViewContainer(QWidget *parent)
    : TQDecorativeTextViewContainer(decorativeFactory() ? decorativeFactory()() : new TQDecorativeTextView, parent)
{
}

TQDecorativeTextViewContainer::TQDecorativeTextViewContainer(TQTextView *textView, QWidget *parent)
    : TQTextViewContainer(parent), m_decorativeTextView(textView)
{
    // Parenting the view here ties its lifetime to the container; it stays hidden at 1 by 1 until
    // something lays it out.
    if (m_decorativeTextView) {
        m_decorativeTextView->setParent(this);
        m_decorativeTextView->hide();
        m_decorativeTextView->setGeometry(0, 0, 1, 1);
    }
}

TQDecorativeTextViewInterface *TQDecorativeTextViewContainer::decorative() const
{
    // `qobject_cast` would not do here, as the interface is neither a QObject nor declared to Qt
    // as one.
    return dynamic_cast<TQDecorativeTextViewInterface *>(m_decorativeTextView);
}

TQDecorativeTextView *TQDecorativeTextViewContainer::decorativeTextView() const
{
    return qobject_cast<TQDecorativeTextView *>(m_decorativeTextView);
}

void TQDecorativeTextViewContainer::setTagStyle(const TQDecorativeTextViewTagStyle &style, const QString &tag)
{
    // A null view, or one of neither kind, gives null from both casts, and the call does nothing.
    if (auto *view = decorativeTextView())
        view->setStyle(style, tag);
    else if (auto *other = decorative())
        other->setTagStyle(style, tag);
}

void TQDecorativeTextViewContainer::setCustomTextContainerInset(double width, double height)
{
    if (auto *view = decorativeTextView())
        view->setCustomTextContainerInset(QSizeF(width, height));
    else if (auto *other = decorative())
        other->setCustomTextContainerInset(width, height);
}

void TQDecorativeTextViewContainer::updateText()
{
    if (auto *view = decorativeTextView())
        view->applyTagStyles();
    else if (auto *other = decorative())
        other->updateText();
}

void TQDecorativeTextViewContainer::layoutView()
{
    TQTextViewContainer::layoutView();
    updateText();
}

} // namespace purgo
