#include "packages/common-controls/DecorativeTextViewContainer.h"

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

TQDecorativeTextViewContainer::TQDecorativeTextViewContainer(QWidget *parent)
    : TQDecorativeTextViewContainer(decorativeFactory() ? decorativeFactory()() : nullptr, parent)
{
}

TQDecorativeTextViewContainer::TQDecorativeTextViewContainer(TQTextView *textView, QWidget *parent)
    : TQTextViewContainer(parent), m_decorativeTextView(textView)
{
    if (m_decorativeTextView) {
        m_decorativeTextView->setParent(this);
        m_decorativeTextView->hide();
        m_decorativeTextView->setGeometry(0, 0, 1, 1);
    }
}

TQDecorativeTextViewInterface *TQDecorativeTextViewContainer::decorative() const
{
    return dynamic_cast<TQDecorativeTextViewInterface *>(m_decorativeTextView);
}

void TQDecorativeTextViewContainer::setTagStyle(const TQDecorativeTextViewTagStyle &style, const QString &tag)
{
    if (auto *view = decorative())
        view->setTagStyle(style, tag);
}

void TQDecorativeTextViewContainer::setCustomTextContainerInset(double width, double height)
{
    if (auto *view = decorative())
        view->setCustomTextContainerInset(width, height);
}

void TQDecorativeTextViewContainer::updateText()
{
    if (auto *view = decorative())
        view->updateText();
}

void TQDecorativeTextViewContainer::layoutView()
{
    TQTextViewContainer::layoutView();
    updateText();
}

} // namespace purgo
