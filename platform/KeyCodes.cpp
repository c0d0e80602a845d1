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
