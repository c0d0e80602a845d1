#pragma once

#include "toolkit/cocoa/WebPageView.h"

class QWidget;

namespace purgo {

/// A web page view whose background drags its window (a press anywhere on it may move the
/// window) and that paints opaque. Used by the windows of the application that show web content.
[[nodiscard]] WebPageView *makeDraggableWKWebView(QWidget *parent = nullptr);

} // namespace purgo
