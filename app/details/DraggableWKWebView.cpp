#include "app/details/DraggableWKWebView.h"

#include <QtWidgets/QWidget>

namespace purgo {

WebPageView *makeDraggableWKWebView(QWidget *parent)
{
    auto *view = new WebPageView(parent);
    for (QWidget *widget : {static_cast<QWidget *>(view), view->viewport()}) {
        widget->setProperty("mouseDownCanMoveWindow", true);
        widget->setAttribute(Qt::WA_OpaquePaintEvent);
        widget->setAutoFillBackground(true);
    }
    return view;
}

} // namespace purgo
