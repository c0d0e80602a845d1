#pragma once

#include "toolkit/cocoa/Appearance.h"

#include <QtCore/QMetaType>
#include <QtCore/QVariant>
#include <QtGui/QColor>

#include <optional>

namespace purgo {

/// A colour as a text attribute: a plain QColor when it is the same in both appearances, else
/// the dynamic colour itself, which the text's drawing resolves for the appearance it draws in
/// (so a text styled before a switch of appearance reads in the new one). Either converts to a
/// QColor with `QVariant::value<QColor>()` (a dynamic one resolved as `resolved()` does).
[[nodiscard]] QVariant colourAttribute(const DynamicColor &colour);
/// The colour a text attribute holds (a QColor, or a dynamic colour resolved against the current
/// drawing appearance); none for anything else.
[[nodiscard]] std::optional<QColor> resolvedColourAttribute(const QVariant &value);

} // namespace purgo

Q_DECLARE_METATYPE(purgo::DynamicColor)
