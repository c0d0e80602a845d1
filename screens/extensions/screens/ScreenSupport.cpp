/*
 * Gathers the text, layout and window helpers that the extension screens call from their own code.
 * They are free functions without shared state; the two text helpers form a chain, in which
 * `styledText` escapes its text and passes it to `styledMarkup` for the conversion.
 */
#include "screens/extensions/screens/ScreenSupport.h"

#include "screens/shell-alerts/WindowAlertSheetHost.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/common-controls/TextField.h"
#include "foundation/base/MacOSVersion.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QWidget>

#include <algorithm>

namespace purgo::screens {

AttributedString styledText(const QString &text, int colour, int style, TextAlignment alignment, LineBreakMode mode)
{
    return styledMarkup(MarkupStyleBridge::prepareString(text), colour, style, alignment, mode);
}

AttributedString styledMarkup(const QString &markup, int colour, int style, TextAlignment alignment, LineBreakMode mode)
{
    return MarkupStyleBridge::attributedString(static_cast<FigmaColor>(colour), alignment, mode, std::nullopt, std::nullopt,
                                               static_cast<FigmaTextStyle>(style))
        ->convertString(markup);
}

void placeTextLine(TQTextField *field, int x, int y, int width, int minimumHeight)
{
    // A row too narrow for its text gives a negative width, which is raised to 0 here so that
    // callers need not check.
    field->setGeometry(x, y, std::max(0, width), std::max(minimumHeight, field->sizeHint().height()));
}

bool isMacOS13OrLater()
{
    return MacOSVersion().isMacOSHasVersion(QStringLiteral("13"), false, true);
}

std::shared_ptr<AlertSheetHost> alertHostFor(QWidget *view)
{
    if (!view)
        return nullptr;
    return std::make_shared<WindowAlertSheetHost>(view->window());
}

QScrollArea *makeListScrollArea(QWidget *parent, QWidget *list)
{
    list->setObjectName(list->objectName().isEmpty() ? QStringLiteral("tableView") : list->objectName());
    list->setFocusPolicy(Qt::StrongFocus);
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // `setWidget` makes the scroll area the owner of `list` and turns on the list's background
    // filling, so the call that turns it off has to come after this one.
    scroll->setWidget(list);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    // The scroll area fills its widget; the screen's colour shows through instead.
    list->setAutoFillBackground(false);
    return scroll;
}

void layoutSearchRow(QWidget *button, QWidget *searchContainer, QWidget *bar, int width, int top, int rowHeight)
{
    // The button takes its final size first, because its centring and the start of the search
    // container depend on it.
    button->adjustSize();
    button->move(18, top + (rowHeight - button->height()) / 2);
    // A button 100 wide covers x 18 to 117, so the container starts at 141; with a `width` of 500
    // it gets 500 - 18 - 141 = 341. It never gets narrower than 34, even if it then passes the
    // right margin.
    const int searchLeft = button->geometry().right() + 24;
    searchContainer->setGeometry(searchLeft, top + (rowHeight - 34) / 2, std::max(34, width - 18 - searchLeft), 34);
    if (bar)
        bar->setGeometry(0, 0, searchContainer->width(), searchContainer->height());
}

bool isKeyWindowFocus(QWidget *view, QWidget *focus)
{
    if (!view || !focus)
        return false;
    return view->window() == QApplication::activeWindow() && focus->hasFocus();
}

} // namespace purgo::screens
