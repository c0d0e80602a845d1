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
        std::optional<int> expected;
    };
    const Row rows[] = {
        {"tab", Qt::Key_Tab, {}, 48},
        {"shift-tab is the tab key", Qt::Key_Backtab, Qt::ShiftModifier, 48},
        {"escape", Qt::Key_Escape, {}, 53},
        {"left arrow", Qt::Key_Left, {}, 123},
        {"right arrow", Qt::Key_Right, {}, 124},
        {"arrow flagged as keypad", Qt::Key_Right, Qt::KeypadModifier, 124},
        {"down arrow is not in the table", Qt::Key_Down, {}, std::nullopt},
        {"a letter", Qt::Key_A, {}, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(macKeyCode(row.qtKey, row.modifiers), row.expected);
    }
}
