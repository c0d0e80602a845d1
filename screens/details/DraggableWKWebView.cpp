#include "screens/details/DraggableWKWebView.h"

#include <QtWidgets/QWidget>

namespace purgo {

WebPageView *makeDraggableWKWebView(QWidget *parent)
{
    auto *view = new WebPageView(parent);
    // The rich-text view draws only the page's text and images: its viewport fills its own
    // background from the palette's base colour first, else the window shows whatever the
    // window system left in its buffer (black under X11).
    for (QWidget *widget : {static_cast<QWidget *>(view), view->viewport()}) {
        widget->setProperty("mouseDownCanMoveWindow", true);
        widget->setAutoFillBackground(true);
    }
    view->viewport()->setBackgroundRole(QPalette::Base);
    return view;
}

} // namespace purgo
