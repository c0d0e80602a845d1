// The general pasteboard over the offscreen clipboard: text put on it reads back, clearing empties it.

#include "platform/desktop/Pasteboard.h"

#include <gtest/gtest.h>

namespace purgo::platform {
namespace {

TEST(PasteboardTest, TextReadsBackAndClearingEmptiesIt)
{
    Pasteboard &board = Pasteboard::general();
    EXPECT_EQ(&board, &Pasteboard::general());
    const QString text = QStringLiteral("Version: 1.0\nBuild: 7\nBranch: —");
    ASSERT_TRUE(board.setString(text));
    EXPECT_EQ(board.string(), text);
    board.clearContents();
    EXPECT_FALSE(board.string().has_value() && !board.string()->isEmpty());
    ASSERT_TRUE(board.setString(QString()));
    EXPECT_EQ(board.string().value_or(QString()), QString());
}

} // namespace
} // namespace purgo::platform
