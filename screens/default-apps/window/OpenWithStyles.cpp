/*
 * Builds the styled strings, markup bridges, scroll areas and truncation-aware label for the
 * window's panes. Colours and text styles arrive as plain integers and are cast to the design
 * enums here without a range check. The label's hover path runs from event() through
 * effectiveToolTip() to isTruncated().
 */
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "screens/default-apps/window/OpenWithStyles.h"

#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/FigmaTextStyle.h"

#include <QtGui/QHelpEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QWidget>

namespace purgo::openwith {

AttributedString styledText(const QString &text, int colour, int style, TextAlignment alignment, LineBreakMode mode)
{
    // The text is prepared before it is converted, so a "<" in a type's name is shown instead of
    // starting a tag.
    return MarkupStyleBridge::attributedString(static_cast<FigmaColor>(colour), alignment, mode, std::nullopt, std::nullopt,
                                               static_cast<FigmaTextStyle>(style))
        ->convertString(MarkupStyleBridge::prepareString(text));
}

MarkupStyleBridgePtr boldTagBridge(int style, int colour, int boldStyle, int boldColour, TextAlignment alignment,
                                   LineBreakMode mode)
{
    MarkupStyleBridgePtr bridge = MarkupStyleBridge::attributedString(static_cast<FigmaColor>(colour), alignment, mode, std::nullopt,
                                                                       std::nullopt, static_cast<FigmaTextStyle>(style));
    bridge->objcApplyWithFigmaStyle(static_cast<FigmaTextStyle>(boldStyle), static_cast<FigmaColor>(boldColour), alignment, mode,
                                    QStringLiteral("b"));
    return bridge;
}

QScrollArea *makeTableScrollArea(QWidget *parent, QWidget *table)
{
    table->setFocusPolicy(Qt::StrongFocus);
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the table here and deletes it with itself.
    scroll->setWidget(table);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget() turns the widget's background filling on, so this must come after
    // it.
    table->setAutoFillBackground(false);
    return scroll;
}

bool hasKeyWindowFocus(const QWidget *table)
{
    return table && table->hasFocus() && table->isActiveWindow();
}

bool ExpansionTextField::isTruncated() const
{
    // An exact fit is not truncated: with a width of 120, a hint of 120 gives false and 121 gives
    // true.
    return sizeHint().width() > width();
}

QString ExpansionTextField::effectiveToolTip() const
{
    if (!toolTip().isEmpty())
        return toolTip();
    if (m_allowsExpansionToolTips && isTruncated())
        return stringValue();
    return {};
}

bool ExpansionTextField::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const QString tip = effectiveToolTip();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), tip, this);
        // The request counts as handled even with nothing to show, so no parent widget's tool tip
        // appears in its place.
        return true;
    }
    return TQTextField::event(event);
}

} // namespace purgo::openwith
