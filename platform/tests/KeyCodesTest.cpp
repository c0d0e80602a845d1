/*
 * Runs macKeyCode over a table of Qt keys and modifiers and compares each answer with the macOS
 * virtual key code, or with an empty optional for a key that has no mapping.
 */
#include "platform/KeyCodes.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

using namespace purgo::platform;

TEST(KeyCodes, QtKeysMapToTheMacCodesViewsCompare)
{
    struct Row
    {
        const char *name;
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        // Empty means macKeyCode has to report no code; 0 could not stand for that, as it is
        // itself the virtual code of the A key.
        std::optional<int> expected;
    };
    // The keypad flag changes the answer for digits, dot and equal sign (Key_3 gives 85, not 20)
    // but not for arrows. Shifted symbols go back to their digit's key, so Key_NumberSign gives
    // 20.
    const Row rows[] = {
        {"tab", Qt::Key_Tab, {}, 48},
        {"shift-tab is the tab key", Qt::Key_Backtab, Qt::ShiftModifier, 48},
        {"escape", Qt::Key_Escape, {}, 53},
        {"left arrow", Qt::Key_Left, {}, 123},
        {"right arrow", Qt::Key_Right, {}, 124},
        {"arrow flagged as keypad", Qt::Key_Right, Qt::KeypadModifier, 124},
        {"up arrow", Qt::Key_Up, {}, 126},
        {"down arrow", Qt::Key_Down, {}, 125},
        {"return", Qt::Key_Return, {}, 36},
        {"keypad enter", Qt::Key_Enter, Qt::KeypadModifier, 76},
        {"enter without the keypad flag is still the keypad's", Qt::Key_Enter, {}, 76},
        {"space", Qt::Key_Space, {}, 49},
        {"equal sign", Qt::Key_Equal, {}, 24},
        {"keypad equal sign", Qt::Key_Equal, Qt::KeypadModifier, 81},
        {"dot", Qt::Key_Period, {}, 47},
        {"keypad decimal point is not the dot", Qt::Key_Period, Qt::KeypadModifier, 65},
        {"page down is not in the table", Qt::Key_PageDown, {}, std::nullopt},
        {"a letter", Qt::Key_A, {}, std::nullopt},
        {"digit 1", Qt::Key_1, {}, 18},
        {"digit 5 and 6 are not in order", Qt::Key_5, {}, 23},
        {"digit 6", Qt::Key_6, {}, 22},
        {"digit 0 is after 9", Qt::Key_0, {}, 29},
        {"shift-3 on a US keyboard is the 3 key", Qt::Key_NumberSign, Qt::ShiftModifier, 20},
        {"shift-0 on a US keyboard is the 0 key", Qt::Key_ParenRight, Qt::ShiftModifier, 29},
        {"keypad 3 is its own key", Qt::Key_3, Qt::KeypadModifier, 85},
        {"keypad 8", Qt::Key_8, Qt::KeypadModifier, 91},
    };
    for (const Row &row : rows) {
        // Puts the row's name into a failure message, since every row fails at the same line.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(macKeyCode(row.qtKey, row.modifiers), row.expected);
    }
}
