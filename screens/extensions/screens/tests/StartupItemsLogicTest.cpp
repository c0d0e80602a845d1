// The startup-programs screen's decisions without views: row identity, the bottom bar's action
// kind and title, breakable names and the popover's anchor.
#include "engine/extensions/startup/StartupItemController.h"
#include "screens/extensions/screens/StartupItemsLogic.h"

#include "screens/extensions/screens/tests/FakeStartupItemController.h"

#include <gtest/gtest.h>

namespace purgo::test {
namespace {

using extensions::StartupProgramStateFilter;

// Row equality is what lets the screen recognise an unchanged list. Headers compare by title and
// program rows by the item inside the controller, so a and b make equal rows although they are
// different controllers; a header never equals the program row compared with it here.
TEST(StartupRowsTest, RowsAreEqualByTitleOrByTheWrappedItem)
{
    const auto item = FakeStartupItemController::makeItem();
    const auto a = std::make_shared<FakeStartupItemController>(item);
    const auto b = std::make_shared<FakeStartupItemController>(item); // another controller, same item
    const auto other = std::make_shared<FakeStartupItemController>(FakeStartupItemController::makeItem());

    EXPECT_EQ(StartupCellObject::makeHeader(QStringLiteral("A")), StartupCellObject::makeHeader(QStringLiteral("A")));
    EXPECT_NE(StartupCellObject::makeHeader(QStringLiteral("A")), StartupCellObject::makeHeader(QStringLiteral("B")));
    EXPECT_EQ(StartupCellObject::makeRegular(a), StartupCellObject::makeRegular(b));
    EXPECT_NE(StartupCellObject::makeRegular(a), StartupCellObject::makeRegular(other));
    EXPECT_NE(StartupCellObject::makeRegular(a), StartupCellObject::makeHeader(QStringLiteral("A")));

    // Lists are the same only with equal rows in equal order: the cases are a match through
    // another controller, a missing row, and the same two rows swapped.
    const std::vector<StartupCellObject> first{StartupCellObject::makeHeader(QStringLiteral("Agents")), StartupCellObject::makeRegular(a)};
    EXPECT_TRUE(sameStartupRows(first, {StartupCellObject::makeHeader(QStringLiteral("Agents")), StartupCellObject::makeRegular(b)}));
    EXPECT_FALSE(sameStartupRows(first, {StartupCellObject::makeHeader(QStringLiteral("Agents"))}));
    EXPECT_FALSE(sameStartupRows(first, {StartupCellObject::makeRegular(b), StartupCellObject::makeHeader(QStringLiteral("Agents"))}));
}

TEST(StartupButtonTest, KindAndTitleMatrix)
{
    struct Row
    {
        const char *name;
        bool selected, canBeDisabled, enabled, loading;
        // What the button showed before the call; empty means that no kind was stored yet.
        std::optional<StartupButtonType> previous;
        StartupButtonType expected;
        const char *title;
    };
    // With nothing selected the kind is remove, yet the title is "Disable", because the filter and
    // not the kind then decides the title. In "busy keeps its kind" the item already reads as
    // disabled, which would give enable when idle; the stored disable wins, so the button does not
    // flip in the middle of a switch.
    const std::vector<Row> rows{
        {"nothing selected", false, true, true, false, std::nullopt, StartupButtonType::remove, "Disable"},
        {"enabled switchable", true, true, true, false, std::nullopt, StartupButtonType::disable, "Disable"},
        {"disabled switchable", true, true, false, false, std::nullopt, StartupButtonType::enable, "Enable"},
        {"cannot be switched", true, false, true, false, std::nullopt, StartupButtonType::remove, "Remove"},
        {"busy keeps its kind", true, true, false, true, StartupButtonType::disable, StartupButtonType::disable, "Disable"},
        {"busy without a kind", true, true, false, true, std::nullopt, StartupButtonType::remove, "Remove"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        auto controller = std::make_shared<FakeStartupItemController>(FakeStartupItemController::makeItem());
        controller->canBeDisabledValue = row.canBeDisabled;
        controller->enabledValue = row.enabled;
        controller->loading = row.loading;
        // A copy, because requestedButtonType writes the kind of an idle item into it and the
        // table is constant.
        auto previous = row.previous;
        const auto kind = requestedButtonType(row.selected ? controller.get() : nullptr, previous);
        EXPECT_EQ(kind, row.expected);
        EXPECT_EQ(startupActionTitle(row.selected, kind, StartupProgramStateFilter::all), QString::fromUtf8(row.title));
        if (row.selected && !row.loading)
            EXPECT_EQ(previous, row.expected) << "an idle item stores its kind";
    }
    // With no selection the kind passed in is ignored: remove gives "Enable" under the disabled
    // filter and "Disable" under the active one.
    EXPECT_EQ(startupActionTitle(false, StartupButtonType::remove, StartupProgramStateFilter::disabled), QStringLiteral("Enable"));
    EXPECT_EQ(startupActionTitle(false, StartupButtonType::remove, StartupProgramStateFilter::active), QStringLiteral("Disable"));
    EXPECT_EQ(startupBottomBarAnalyticsIdentifier(StartupButtonType::enable), 2);
    EXPECT_EQ(startupBottomBarAnalyticsIdentifier(StartupButtonType::disable), 3);
}

// In "com.example.MyApp" a break goes after each dot and before the A. The M follows a dot and
// gets one break, not two, and a capital at the very start, as in "Helper", gets none. A digit
// counts as a non-letter, so "v2" ends in a break.
TEST(BreakableNameTest, ZeroWidthSpacesAfterNonLettersAndBeforeCapitals)
{
    // U+200B has no width but permits a line break, so long identifiers can wrap without a visible
    // mark.
    const QString z(QChar(0x200B));
    struct Row
    {
        QString name;
        QString expected;
    };
    const std::vector<Row> rows{
        {QStringLiteral("com.example.MyApp"), QStringLiteral("com.") + z + QStringLiteral("example.") + z + QStringLiteral("My") + z + QStringLiteral("App")},
        {QStringLiteral("Helper"), QStringLiteral("Helper")},
        {QStringLiteral("ABC"), QStringLiteral("A") + z + QStringLiteral("B") + z + QStringLiteral("C")},
        {QStringLiteral("v2"), QStringLiteral("v2") + z},
        {QStringLiteral("a-b"), QStringLiteral("a-") + z + QStringLiteral("b")},
        {QString(), QString()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        EXPECT_EQ(makeNameBreakable(row.name), row.expected);
    }
}

TEST(LoginItemPopoverAnchorTest, SitsBesideTheRowsSwitch)
{
    // The row spans y 128 to 192. The anchor is 30 high and starts 17 below the top, which leaves
    // 17 under it, so it is centred. Its right edge is 332 + 34 = 366, which is 34 short of the
    // row's end at 400.
    EXPECT_EQ(loginItemPopoverAnchor(QRectF(0, 128, 400, 64)), QRectF(332, 145, 34, 30));
}

} // namespace
} // namespace purgo::test
