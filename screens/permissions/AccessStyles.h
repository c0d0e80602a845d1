#pragma once

#include "toolkit/cocoa/CustomButtonStyle.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/FigmaTextStyle.h"

#include "toolkit/cocoa/DecorativeTextView.h"
#include "toolkit/cocoa/HoverCustomButton.h"

#include "foundation/base/TextAttributes.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtGui/QFont>

#include <optional>

/// What the program's access configurators share: palette and text styles by raw value, button
/// images by name, and the help page. Folder-private.
namespace purgo::permissions_internal {

[[nodiscard]] inline FigmaColor paletteColor(int rawValue)
{
    return static_cast<FigmaColor>(rawValue);
}

[[nodiscard]] inline FigmaTextStyle figmaStyle(int rawValue)
{
    return static_cast<FigmaTextStyle>(rawValue);
}

/// The font of a text style.
[[nodiscard]] QFont fontOf(FigmaTextStyle style);
/// Three of the application's images by name (normal, hover, pressed); a missing one is empty.
[[nodiscard]] HoverCustomButton::ImagesSet imagesSet(const QString &normal, const QString &hover, const QString &pressed);
[[nodiscard]] CustomButtonStyleModifierPtr compound(QList<CustomButtonStyleModifierPtr> modifiers);
/// A word-wrapping paragraph with the given alignment, line spacing and indents.
[[nodiscard]] ParagraphStyle paragraph(TextAlignment alignment, double lineSpacing, double headIndent,
                                       double firstLineHeadIndent);
/// The step texts' decorations: "n", a step number kept on its line with `numberRightMargin`
/// after it, and "ar", the arrow image with 4.5 and 3.5 around it.
[[nodiscard]] QMap<QString, TQDecorativeTextViewTagStyle> instructionTagStyles(double numberRightMargin);
/// The full-disk-access help page; none when it does not make a URL.
[[nodiscard]] std::optional<QUrl> fullDiskAccessHelpUrl();

} // namespace purgo::permissions_internal
