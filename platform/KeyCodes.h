#pragma once

#include <QtCore/Qt>

#include <optional>

namespace purgo::platform {

/// The macOS virtual key codes (key positions on the ANSI keyboard) that views and screens
/// compare key presses with. Key events here carry Qt keys; `macKeyCode` turns one into the code
/// a Mac would report for the same key.
namespace MacKeyCode {
inline constexpr int equalSign = 24;
inline constexpr int enter = 36; // Return
inline constexpr int dot = 47;
inline constexpr int tab = 48;
inline constexpr int space = 49;
inline constexpr int escape = 53;
inline constexpr int keypadDecimal = 65;
inline constexpr int secondEnter = 76; // Enter of the numeric keypad
inline constexpr int keypadEquals = 81;
inline constexpr int arrowLeft = 123;
inline constexpr int arrowRight = 124;
inline constexpr int arrowDown = 125;
inline constexpr int arrowUp = 126;
} // namespace MacKeyCode

/// The macOS key code of Qt key `qtKey`, or none for a key the table does not know. Shift-Tab
/// arrives as `Qt::Key_Backtab` and is the Tab key (48), as on a Mac. `modifiers` tells keys of
/// the numeric keypad (`Qt::KeypadModifier`) from their main-keyboard twins.
[[nodiscard]] std::optional<int> macKeyCode(int qtKey, Qt::KeyboardModifiers modifiers = {});

} // namespace purgo::platform
