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
inline constexpr int digit1 = 18;
inline constexpr int digit2 = 19;
inline constexpr int digit3 = 20;
inline constexpr int digit4 = 21;
inline constexpr int digit6 = 22;
inline constexpr int digit5 = 23;
inline constexpr int digit9 = 25;
inline constexpr int digit7 = 26;
inline constexpr int digit8 = 28;
inline constexpr int digit0 = 29;
inline constexpr int keypad0 = 82;
inline constexpr int keypad1 = 83;
inline constexpr int keypad2 = 84;
inline constexpr int keypad3 = 85;
inline constexpr int keypad4 = 86;
inline constexpr int keypad5 = 87;
inline constexpr int keypad6 = 88;
inline constexpr int keypad7 = 89;
inline constexpr int keypad8 = 91;
inline constexpr int keypad9 = 92;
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
