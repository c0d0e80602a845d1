#include "platform/KeyCodes.h"

#include <array>

namespace purgo::platform {

namespace {

struct KeyCodeRow
{
    int qtKey;
    bool keypad; // the row is for the numeric keypad's key
    int macCode;
};

// One row per key; keys that exist on the main keyboard and on the keypad have a row each.
constexpr std::array KeyCodeTable{
    KeyCodeRow{Qt::Key_Tab, false, MacKeyCode::tab},
    KeyCodeRow{Qt::Key_Backtab, false, MacKeyCode::tab},
    KeyCodeRow{Qt::Key_Escape, false, MacKeyCode::escape},
    KeyCodeRow{Qt::Key_Left, false, MacKeyCode::arrowLeft},
    KeyCodeRow{Qt::Key_Right, false, MacKeyCode::arrowRight},
    KeyCodeRow{Qt::Key_Up, false, MacKeyCode::arrowUp},
    KeyCodeRow{Qt::Key_Down, false, MacKeyCode::arrowDown},
    KeyCodeRow{Qt::Key_Return, false, MacKeyCode::enter},
    // The keypad's Enter is its own key; Qt names it apart from Return even without the flag.
    KeyCodeRow{Qt::Key_Enter, true, MacKeyCode::secondEnter},
    KeyCodeRow{Qt::Key_Space, false, MacKeyCode::space},
    KeyCodeRow{Qt::Key_Equal, false, MacKeyCode::equalSign},
    KeyCodeRow{Qt::Key_Equal, true, MacKeyCode::keypadEquals},
    KeyCodeRow{Qt::Key_Period, false, MacKeyCode::dot},
    KeyCodeRow{Qt::Key_Period, true, MacKeyCode::keypadDecimal},
    // The digit keys by position (the preferences' Ctrl-number shortcuts): the digit itself, and
    // the sign Shift gives it on a US keyboard, so Ctrl-Shift-3 is still the 3 key.
    KeyCodeRow{Qt::Key_1, false, MacKeyCode::digit1},
    KeyCodeRow{Qt::Key_Exclam, false, MacKeyCode::digit1},
    KeyCodeRow{Qt::Key_2, false, MacKeyCode::digit2},
    KeyCodeRow{Qt::Key_At, false, MacKeyCode::digit2},
    KeyCodeRow{Qt::Key_3, false, MacKeyCode::digit3},
    KeyCodeRow{Qt::Key_NumberSign, false, MacKeyCode::digit3},
    KeyCodeRow{Qt::Key_4, false, MacKeyCode::digit4},
    KeyCodeRow{Qt::Key_Dollar, false, MacKeyCode::digit4},
    KeyCodeRow{Qt::Key_5, false, MacKeyCode::digit5},
    KeyCodeRow{Qt::Key_Percent, false, MacKeyCode::digit5},
    KeyCodeRow{Qt::Key_6, false, MacKeyCode::digit6},
    KeyCodeRow{Qt::Key_AsciiCircum, false, MacKeyCode::digit6},
    KeyCodeRow{Qt::Key_7, false, MacKeyCode::digit7},
    KeyCodeRow{Qt::Key_Ampersand, false, MacKeyCode::digit7},
    KeyCodeRow{Qt::Key_8, false, MacKeyCode::digit8},
    KeyCodeRow{Qt::Key_Asterisk, false, MacKeyCode::digit8},
    KeyCodeRow{Qt::Key_9, false, MacKeyCode::digit9},
    KeyCodeRow{Qt::Key_ParenLeft, false, MacKeyCode::digit9},
    KeyCodeRow{Qt::Key_0, false, MacKeyCode::digit0},
    KeyCodeRow{Qt::Key_ParenRight, false, MacKeyCode::digit0},
    // The keypad's digits are keys of their own.
    KeyCodeRow{Qt::Key_0, true, MacKeyCode::keypad0},
    KeyCodeRow{Qt::Key_1, true, MacKeyCode::keypad1},
    KeyCodeRow{Qt::Key_2, true, MacKeyCode::keypad2},
    KeyCodeRow{Qt::Key_3, true, MacKeyCode::keypad3},
    KeyCodeRow{Qt::Key_4, true, MacKeyCode::keypad4},
    KeyCodeRow{Qt::Key_5, true, MacKeyCode::keypad5},
    KeyCodeRow{Qt::Key_6, true, MacKeyCode::keypad6},
    KeyCodeRow{Qt::Key_7, true, MacKeyCode::keypad7},
    KeyCodeRow{Qt::Key_8, true, MacKeyCode::keypad8},
    KeyCodeRow{Qt::Key_9, true, MacKeyCode::keypad9},
};

} // namespace

std::optional<int> macKeyCode(int qtKey, Qt::KeyboardModifiers modifiers)
{
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    const KeyCodeRow *fallback = nullptr;
    for (const KeyCodeRow &row : KeyCodeTable) {
        if (row.qtKey != qtKey)
            continue;
        if (row.keypad == keypad)
            return row.macCode;
        fallback = &row;
    }
    // Arrow keys report the keypad flag on some systems; a key with a single row is that key.
    if (fallback)
        return fallback->macCode;
    return std::nullopt;
}

} // namespace purgo::platform
