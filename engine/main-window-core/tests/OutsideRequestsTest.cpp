/*
 * Checks how requests from outside the window choose what it shows. Launch arguments and helper
 * commands are reduced to a section number, menu items and screens are converted into each other,
 * and URLs open a tab or start the upgrade check. Most tests walk a table of inputs with their
 * expected results. The URL tests run on a manual clock, so a deferral is checked to the
 * millisecond without real waiting: a test reports the launch or not, advances the clock, hands
 * over the URL and looks at what the fixture's blocks recorded.
 */
#include "engine/main-window-core/AppGroupCommandsStrings.h"
#include "engine/main-window-core/LaunchArgumentsStorage.h"
#include "engine/main-window-core/LeftMenuItem.h"
#include "engine/main-window-core/OpenURLHandler.h"
#include "platform/Clock.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

#include <limits>

using namespace purgo;

namespace {

// MARK: - Section numbers and launch arguments

TEST(LaunchArgumentsTest, SectionNumbersAreSignAndDigitsThatFit64Bits)
{
    // Text that isn't wholly one number gives 0, the same value as a real zero, so "2x" doesn't
    // count as 2. Numbers beyond 64 bits give 0 too and aren't clamped: 9223372036854775807 is
    // kept and the next one is not, while the negative side reaches one further, to
    // -9223372036854775808.
    const struct
    {
        const char *text;
        std::int64_t value;
    } rows[] = {
        {"3", 3},
        {"+2", 2},
        {"-1", -1},
        {"007", 7},
        {"", 0},
        {"+", 0},
        {"-", 0},
        {"x2", 0},
        {"2x", 0},
        {" 2", 0},
        {"2 ", 0},
        {"1.5", 0},
        {"++2", 0},
        {"0x10", 0},
        {"\u0662", 0}, // an Arabic-Indic digit is no decimal digit here
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"9223372036854775808", 0},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"-9223372036854775809", 0},
        {"99999999999999999999999", 0},
    };
    // Decoded as UTF-8 so that the Arabic-Indic digit arrives as one character and not as separate
    // bytes.
    for (const auto &row : rows)
        EXPECT_EQ(LaunchArgumentsStorage::parseSectionNumber(QString::fromUtf8(row.text)), row.value) << row.text;
}

TEST(LaunchArgumentsTest, ArgumentsChooseTheSectionAndTheGrouping)
{
    // The stored text tells a missing command (no value) from one with nothing after the colon (an
    // empty string), though both give section 0. With several commands the last one wins: 3 and
    // then 1 gives 1. The grouping command needs only to begin the argument, so
    // "useUnusedGroupingPlease" counts.
    const struct
    {
        QStringList arguments;
        std::optional<QString> stored;
        std::int64_t section;
        bool grouping;
    } rows[] = {
        {{QStringLiteral("/Applications/Purgo.app/Contents/MacOS/Purgo")}, std::nullopt, 0, false},
        {{QStringLiteral("Purgo"), QStringLiteral("initialSection:+2")}, QStringLiteral("+2"), 2, false},
        {{QStringLiteral("initialSection:x2")}, QStringLiteral("x2"), 0, false},
        {{QStringLiteral("initialSection:")}, QString(), 0, false},
        {{QStringLiteral("initialSection:3"), QStringLiteral("initialSection:1")}, QStringLiteral("1"), 1, false},
        // Every occurrence of the prefix goes, not only the first.
        {{QStringLiteral("initialSection:4initialSection:")}, QStringLiteral("4"), 4, false},
        {{QStringLiteral("useUnusedGrouping")}, std::nullopt, 0, true},
        {{QStringLiteral("useUnusedGroupingPlease"), QStringLiteral("initialSection:0")}, QStringLiteral("0"), 0, true},
        // Only a leading command counts.
        {{QStringLiteral("--useUnusedGrouping"), QStringLiteral("x initialSection:2")}, std::nullopt, 0, false},
    };
    for (const auto &row : rows) {
        // A new storage for each row, so that a section or grouping read earlier can't carry over.
        LaunchArgumentsStorage storage;
        storage.readArguments(row.arguments);
        // The text is kept as it was written and turned into a number only by initialSectionValue:
        // "+2" stays "+2" and gives 2, while "x2" is kept and gives 0.
        EXPECT_EQ(storage.initialSectionNumber(), row.stored) << row.arguments.join(u' ').toStdString();
        EXPECT_EQ(storage.initialSectionValue(), row.section) << row.arguments.join(u' ').toStdString();
        EXPECT_EQ(storage.shouldUseUnusedAppsGrouping(), row.grouping) << row.arguments.join(u' ').toStdString();
    }
}

TEST(LaunchArgumentsTest, HelperCommandsGiveTheirSectionByTheSameRule)
{
    EXPECT_EQ(LaunchArgumentsStorage::sectionOfCommand(QStringLiteral("initialSection:2")), 2);
    EXPECT_EQ(LaunchArgumentsStorage::sectionOfCommand(QStringLiteral("initialSection:+5")), 5);
    // Anything after the digits spoils the whole number; the leading 2 is not taken from it.
    EXPECT_EQ(LaunchArgumentsStorage::sectionOfCommand(QStringLiteral("initialSection:2; rm")), 0);
    EXPECT_EQ(LaunchArgumentsStorage::sectionOfCommand(QStringLiteral("initialSection:99999999999999999999")), 0);
    EXPECT_EQ(LaunchArgumentsStorage::sectionOfCommand(QString()), 0);
}

TEST(LaunchArgumentsTest, SharedStorageIsMadeOnceAndReplaceable)
{
    const auto first = LaunchArgumentsStorage::shared();
    EXPECT_EQ(LaunchArgumentsStorage::shared(), first);
    // Held by the test until the end, so its address can't be used again by the storage that
    // shared() returns after the reset.
    auto mine = std::make_shared<LaunchArgumentsStorage>();
    LaunchArgumentsStorage::setShared(mine);
    EXPECT_EQ(LaunchArgumentsStorage::shared(), mine);
    LaunchArgumentsStorage::setShared(nullptr);
    EXPECT_NE(LaunchArgumentsStorage::shared(), mine);
    EXPECT_EQ(AppGroupCommandsStrings::customSelectionCommand(), QStringLiteral("customSelection"));
}

// MARK: - Left menu and screens

TEST(LeftMenuItemTest, ItemsAndScreensMapThroughOneSelfInverseTable)
{
    const struct
    {
        std::int64_t item;
        ScreenState screen;
    } rows[] = {
        {LeftMenuItemApplications, ScreenStateApplications}, {LeftMenuItemStartupPrograms, ScreenStateStartupItems},
        {LeftMenuItemExtensions, ScreenStateExtensions},     {LeftMenuItemRemains, ScreenStateRemains},
        {LeftMenuItemUpdater, ScreenStateUpdater},           {LeftMenuItemAdvertisement, ScreenStateAdvertisement},
    };
    // Each pair is checked in both directions, so changing one conversion without the other fails
    // here.
    for (const auto &row : rows) {
        EXPECT_EQ(convertToScreenStateFromSwitcherElementType(row.item), row.screen) << row.item;
        EXPECT_EQ(convertScreenStateToLeftMenuItem(row.screen), row.item) << row.item;
    }
    // The valid numbers run from 0 to 5, so -1 and 6 lie just outside. The two conversions fall
    // back to the applications, while leftMenuItemFromRawValue gives no value; callers that must
    // notice a bad number need the latter.
    for (const std::int64_t outside : {std::int64_t{-1}, std::int64_t{6}, std::numeric_limits<std::int64_t>::max()}) {
        EXPECT_EQ(convertToScreenStateFromSwitcherElementType(outside), ScreenStateApplications) << outside;
        EXPECT_EQ(convertScreenStateToLeftMenuItem(outside), LeftMenuItemApplications) << outside;
        EXPECT_FALSE(leftMenuItemFromRawValue(outside)) << outside;
    }
    EXPECT_EQ(leftMenuItemFromRawValue(5), LeftMenuItemAdvertisement);
}

// MARK: - URLs

/// A handler on a manual clock that records what it opened and what it wrote.
struct UrlFixture
{
    // The blocks capture this fixture, so it must stay where it was made. Screens are recorded by
    // number and the default applications as "openWith" in one list, which keeps the order between
    // the two kinds.
    UrlFixture()
    {
        handler->setOpenScreenStateBlock([this](ScreenState state) {
            opened.append(QString::number(state));
            return true;
        });
        handler->setOpenDefaultApps([this] {
            opened.append(QStringLiteral("openWith"));
            return true;
        });
        handler->setDiagnosticWriter([this](const QString &line) { lines.append(line); });
    }
    // Drops what a test left pending before the members that the blocks write to are destroyed.
    ~UrlFixture() { clock->cancelAllTimers(); }

    // Moving the clock is followed by a turn of Qt's event queue, so that work posted by a timer
    // has also run before the next check.
    void advance(qint64 ms)
    {
        clock->advance(ms);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // Declared before the handler, which is made from it: members are initialised in the order of
    // their declaration.
    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    std::shared_ptr<OpenURLHandler> handler = OpenURLHandler::make(clock);
    QStringList opened;
    QStringList lines;
};

TEST(OpenURLHandlerTest, UrlsOpenTheirTabByExactHostAndValue)
{
    // The host must match exactly, so "OpenTab" does nothing, and "purgo:openTab" has no host at
    // all. Scheme, user, port, path and fragment don't matter. The first "tab" wins, so remains
    // before updater opens screen 1, and its value is percent-decoded. An unknown tab opens
    // nothing but still writes its line, with "nil" where no value was given and an empty text
    // after "tab=".
    const struct
    {
        const char *url;
        const char *opened; // "" for nothing
        const char *line;   // "" for no diagnostic line
    } rows[] = {
        {"purgo://openTab?tab=applications", "0", "tab = applications"},
        {"purgo://openTab?tab=remains", "1", "tab = remains"},
        {"purgo://openTab?tab=extensions", "2", "tab = extensions"},
        {"purgo://openTab?tab=startupItems", "3", "tab = startupItems"},
        {"purgo://openTab?tab=updater", "4", "tab = updater"},
        {"purgo://openTab?tab=vornixAdvertisement", "5", "tab = vornixAdvertisement"},
        {"purgo://openTab?tab=openWith", "openWith", "tab = openWith"},
        {"purgo://openTab?tab=Extensions", "", "tab = Extensions"},
        {"purgo://openTab?tab=", "", "tab = "},
        {"purgo://openTab?tab", "", "tab = nil"},
        {"purgo://openTab", "", "tab = nil"},
        {"purgo://openTab/some/path?x=1", "", "tab = nil"},
        {"purgo://openTab?foo=1&tab=remains&tab=updater", "1", "tab = remains"},
        {"purgo://openTab?Tab=remains", "", "tab = nil"},
        {"other://user@openTab:99/p?tab=updater#x", "4", "tab = updater"},
        {"purgo://openTab?tab=re%6Dains", "1", "tab = remains"},
        {"purgo://OpenTab?tab=remains", "", ""},
        {"purgo://opentab?tab=remains", "", ""},
        {"purgo://other?tab=remains", "", ""},
        {"purgo:openTab?tab=remains", "", ""},
        {"/openTab?tab=remains", "", ""},
        {"file:///openTab?tab=remains", "", ""},
        {"", "", ""},
    };
    for (const auto &row : rows) {
        UrlFixture f;
        f.handler->onAppDidFinishLaunching();
        // Well past the five seconds after launch, so the URL is handled within the call; the
        // check for no pending timers relies on it.
        f.advance(10'000);
        f.handler->handleOpenWithURLs({QString::fromUtf8(row.url)});
        const QString expectedOpened = QString::fromUtf8(row.opened);
        EXPECT_EQ(f.opened, expectedOpened.isEmpty() ? QStringList() : QStringList{expectedOpened}) << row.url;
        const QString expectedLine = QString::fromUtf8(row.line);
        // Looks at the first character: an empty text expects no line at all, which is not the
        // same as the line "tab = nil".
        EXPECT_EQ(f.lines, *row.line ? QStringList{expectedLine} : QStringList()) << row.url;
        EXPECT_EQ(f.clock->pendingTimerCount(), 0) << row.url;
    }
}

TEST(OpenURLHandlerTest, UrlsWithinFiveSecondsOfLaunchWaitOneSecond)
{
    const QString url = QStringLiteral("purgo://openTab?tab=extensions");
    const struct
    {
        bool launched;
        qint64 sinceLaunch;
        bool atOnce;
    } rows[] = {{false, 0, false}, {true, 0, false}, {true, 5000, false}, {true, 5001, true}, {true, 10'000, true}};
    // The limit belongs to the waiting side: at 5000 ms the URL is still deferred, at 5001 ms it
    // opens at once. Before the launch is reported it is deferred as well.
    for (const auto &row : rows) {
        UrlFixture f;
        if (row.launched)
            f.handler->onAppDidFinishLaunching();
        f.advance(row.sinceLaunch);
        f.handler->handleOpenWithURLs({url});
        if (row.atOnce) {
            EXPECT_EQ(f.opened, QStringList{QStringLiteral("2")}) << row.sinceLaunch;
            continue;
        }
        // The second counts from the arrival of the URL, not from the launch: one that comes at
        // 5000 ms is still unopened at 5999 ms and opens at 6000 ms.
        f.advance(999);
        EXPECT_TRUE(f.opened.isEmpty()) << row.sinceLaunch;
        f.advance(1);
        EXPECT_EQ(f.opened, QStringList{QStringLiteral("2")}) << row.sinceLaunch;
    }
}

TEST(OpenURLHandlerTest, TwoUrlsRunInOrderEachWithItsOwnDeferral)
{
    UrlFixture f;
    f.handler->handleOpenWithURLs({QStringLiteral("purgo://openTab?tab=updater"), QStringLiteral("purgo://openTab?tab=openWith")});
    // No launch was reported, so both URLs wait, each on its own timer. Both fall due at the same
    // moment and still have to run in the order given.
    EXPECT_EQ(f.clock->pendingTimerCount(), 2);
    f.advance(1000);
    EXPECT_EQ(f.opened, (QStringList{QStringLiteral("4"), QStringLiteral("openWith")}));
    EXPECT_EQ(f.lines, (QStringList{QStringLiteral("tab = updater"), QStringLiteral("tab = openWith")}));
}

TEST(OpenURLHandlerTest, UpgradeUrlRunsTheUpgradeBlockAfterThreeTenthsOfASecond)
{
    const struct
    {
        const char *url;
        bool upgrade;
    } rows[] = {
        {"purgo://showUpgradeWindowIfHasOne", true},
        {"purgo://showUpgradeWindowIfHasOne?x=1#y", true},
        {"other://user@showUpgradeWindowIfHasOne:80/path", true},
        {"purgo://showupgradewindowifhasone", false},
        {"purgo:showUpgradeWindowIfHasOne", false},
        {"purgo://openTab?tab=showUpgradeWindowIfHasOne", false},
    };
    // The launch lies ten seconds back, so the 300 ms belong to the upgrade URL itself and aren't
    // the deferral of early URLs. Checking at 299 ms and at 300 ms pins the delay from both sides.
    for (const auto &row : rows) {
        UrlFixture f;
        int checks = 0;
        f.handler->setPerformUpgradeIfExists([&checks] { ++checks; });
        f.handler->onAppDidFinishLaunching();
        f.advance(10'000);
        f.handler->handleOpenWithURLs({QString::fromUtf8(row.url)});
        f.advance(299);
        EXPECT_EQ(checks, 0) << row.url;
        f.advance(1);
        EXPECT_EQ(checks, row.upgrade ? 1 : 0) << row.url;
        // An upgrade URL opens no tab and writes no diagnostic line.
        if (row.upgrade) {
            EXPECT_TRUE(f.opened.isEmpty()) << row.url;
            EXPECT_TRUE(f.lines.isEmpty()) << row.url;
        }
    }
    // Without a block the URL does nothing.
    UrlFixture bare;
    bare.handler->handleOpenWithURLs({QStringLiteral("purgo://showUpgradeWindowIfHasOne")});
    bare.advance(300);
    EXPECT_TRUE(bare.opened.isEmpty());
}

TEST(OpenURLHandlerTest, DeferredUrlIsDroppedWithItsHandlerAndUnsetBlocksDoNothing)
{
    UrlFixture f;
    f.handler->handleOpenWithURLs({QStringLiteral("purgo://openTab?tab=remains")});
    // A weak pointer, so that the test doesn't keep the handler alive. It expires while the timer
    // is still pending, which shows that the waiting URL holds no owning reference to its handler.
    const std::weak_ptr<OpenURLHandler> weak = f.handler;
    f.handler.reset();
    EXPECT_TRUE(weak.expired());
    // The clock lives on in the fixture, so the moment the URL was due still passes and nothing
    // may open.
    f.advance(1000);
    EXPECT_TRUE(f.opened.isEmpty());

    // This handler has no blocks set. The calls only have to return, for a screen, for the default
    // applications and for a missing tab.
    const auto bare = OpenURLHandler::make(f.clock);
    bare->openTab(QStringLiteral("remains"));
    bare->openTab(QStringLiteral("openWith"));
    bare->openTab(std::nullopt);
}

} // namespace
