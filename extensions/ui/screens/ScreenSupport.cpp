#include "extensions/ui/screens/ScreenSupport.h"

#include "app/shell/alerts/WindowAlertSheetHost.h"
#include "app/ui-kit/style/MarkupStyleBridge.h"
#include "packages/foundation/base/MacOSVersion.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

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

bool isKeyWindowFocus(QWidget *view, QWidget *focus)
{
    if (!view || !focus)
        return false;
    return view->window() == QApplication::activeWindow() && focus->hasFocus();
}

} // namespace purgo::screens
