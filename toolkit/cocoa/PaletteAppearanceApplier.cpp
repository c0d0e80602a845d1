/*
 * Switches the whole application between a light, a dark and the initial palette. The two fixed
 * palettes are built from a handful of colours by one helper, while the initial one is captured at
 * construction and handed back for the automatic choice. Construction may also replace the
 * application's style by a proxy that draws disabled text flat, and that change stays in place
 * whichever palette is applied later.
 */
#include "toolkit/cocoa/PaletteAppearanceApplier.h"

#include <QtGui/QColor>
#include <QtWidgets/QApplication>
#include <QtWidgets/QProxyStyle>

namespace purgo {

namespace {

// Spreads seven colours over the palette's roles: `text` also serves window, button and tooltip
// text, `highlight` also links, and `disabledText` also placeholders.
QPalette paletteOf(const QColor &window, const QColor &base, const QColor &alternateBase, const QColor &text,
                   const QColor &button, const QColor &highlight, const QColor &disabledText)
{
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, alternateBase);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, disabledText);
    palette.setColor(QPalette::BrightText, Qt::red);
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, highlight);
    // `setColor` without a group writes every colour group, so the disabled colours have to come
    // after the general ones or they would be overwritten.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    return palette;
}

/// The application's style, except that a disabled text is drawn flat in its palette colour:
/// the etched look (the text again one pixel off in the palette's light colour) shows as a
/// white shadow in the dark appearance.
class FlatDisabledTextStyle final : public QProxyStyle
{
public:
    // Given a style name, `QProxyStyle` creates a base style of its own, so the proxy does not
    // depend on the style object that `setStyle` replaces.
    explicit FlatDisabledTextStyle(const QString &base) : QProxyStyle(base) {}

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget, QStyleHintReturn *returnData) const override
    {
        // Both hints are answered with 0 for every widget; all others go to the base style.
        if (hint == SH_EtchDisabledText || hint == SH_DitherDisabledText)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

// The palette is read in the initializer list, before the body can change the style.
PaletteAppearanceApplier::PaletteAppearanceApplier() : m_startPalette(QApplication::palette())
{
    // The cast fails for a null or non-widget application, which has no widget style to ask. Once
    // the proxy is installed the hint is 0, so a second applier does not wrap it again. `setStyle`
    // takes ownership of the new object.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())
        && QApplication::style()->styleHint(QStyle::SH_EtchDisabledText) != 0)
        QApplication::setStyle(new FlatDisabledTextStyle(QApplication::style()->name()));
}

QPalette PaletteAppearanceApplier::lightPalette()
{
    return paletteOf(QColor(0xEC, 0xEC, 0xEC), Qt::white, QColor(0xF5, 0xF5, 0xF5), QColor(0x1D, 0x1D, 0x1F),
                     QColor(0xFF, 0xFF, 0xFF), QColor(0x00, 0x7A, 0xFF), QColor(0xA0, 0xA0, 0xA0));
}

QPalette PaletteAppearanceApplier::darkPalette()
{
    return paletteOf(QColor(0x32, 0x32, 0x32), QColor(0x1E, 0x1E, 0x1E), QColor(0x2A, 0x2A, 0x2A),
                     QColor(0xF5, 0xF5, 0xF7), QColor(0x46, 0x46, 0x46), QColor(0x0A, 0x84, 0xFF),
                     QColor(0x80, 0x80, 0x80));
}

void PaletteAppearanceApplier::applyAppearance(AppAppearanceType type)
{
    switch (type) {
    case AppAppearanceType::automatic:
        QApplication::setPalette(m_startPalette);
        return;
    case AppAppearanceType::light:
        QApplication::setPalette(lightPalette());
        return;
    case AppAppearanceType::dark:
        QApplication::setPalette(darkPalette());
        return;
    }
}

} // namespace purgo
