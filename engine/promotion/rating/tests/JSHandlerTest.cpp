/*
 * Runs small scripts through the handler and checks the yes or no that comes back, then checks the
 * version, dispatch and time sources the rating code is built on. The script tests cover the
 * meaning of the returned value, the passing of arguments, the separation of calls and the limits
 * on time and size. The source tests use real queues, the real clock and bundle information
 * written by the fixture.
 */
#include "engine/promotion/rating/JSHandler.h"
#include "engine/promotion/rating/RateSources.h"
#include "engine/promotion/tests/PromotionTestSupport.h"

#include <QtCore/QUrl>

namespace purgo {
namespace {

TEST(JSHandler, AnswersByTheTruthOfShouldDisplay)
{
    // A returned value counts by JavaScript truth, so the string 'no' is a yes, and any failure is
    // a no. An Error that is returned is an object and therefore true, while a thrown 1 is false:
    // how the call ended matters before its value does.
    const struct
    {
        const char *name;
        // Raw bytes, since two rows depend on the encoding. In one, 0xC3 is not followed by a
        // continuation byte; it sits in a comment, so a lenient decoder would still answer true.
        // In the other, five bytes must become four characters.
        QByteArray script;
        bool expected;
    } cases[] = {
        {"true", "function shouldDisplay() { return true; }", true},
        {"one", "function shouldDisplay() { return 1; }", true},
        {"non-empty string", "function shouldDisplay() { return 'no'; }", true},
        {"object", "function shouldDisplay() { return {}; }", true},
        {"returned error object", "function shouldDisplay() { return new Error('x'); }", true},
        {"zero", "function shouldDisplay() { return 0; }", false},
        {"empty string", "function shouldDisplay() { return ''; }", false},
        {"nothing", "function shouldDisplay() { }", false},
        {"null", "function shouldDisplay() { return null; }", false},
        {"not a number", "function shouldDisplay() { return NaN; }", false},
        {"no such function", "function shouldShow() { return true; }", false},
        {"not callable", "var shouldDisplay = true;", false},
        {"syntax error", "function shouldDisplay() { return true; ", false},
        {"throws", "function shouldDisplay() { throw new Error('no'); }", false},
        {"throws a truthy value", "function shouldDisplay() { throw 1; }", false},
        {"top level fails after the definition", "function shouldDisplay() { return true; }\nundefinedName.x = 1;", true},
        {"empty script", "", false},
        {"no program objects", "function shouldDisplay() { return typeof console === 'undefined' && typeof setTimeout === "
                               "'undefined' && typeof Qt === 'undefined' && typeof print === 'undefined'; }",
         true},
        {"invalid UTF-8 runs nothing", "function shouldDisplay() { return true; } // \xc3\x28", false},
        {"UTF-8 text", "function shouldDisplay() { return 'caf\xc3\xa9'.length === 4; }", true},
    };
    const JSHandler handler;
    // One handler serves all rows, so a `shouldDisplay` left over from an earlier row would turn
    // "no such function" true. The row whose top level fails is still true because function
    // declarations exist before the first statement runs.
    for (const auto &row : cases)
        EXPECT_EQ(handler.shouldDisplay(row.script, {}), row.expected) << row.name;
}

TEST(JSHandler, TheScriptSeesItsArgumentsAsPlainValues)
{
    const QVariantMap snapshot{
        {QStringLiteral("remove"), QVariantMap{{QStringLiteral("successCount"), qint64(3)}, {QStringLiteral("containsPL"), 0}}},
        {QStringLiteral("rate"), QVariantMap{{QStringLiteral("in"), QVariantMap{{QStringLiteral("actions"),
                                                                                 QVariantList{QVariantMap{{QStringLiteral("version"), QStringLiteral("1580")}}}}}}}},
        {QStringLiteral("flag"), true},
    };
    // Strict comparisons demand real numbers, booleans and strings: the qint64 3 must arrive as
    // the number 3. `now` exceeds 1700000000 only if its fraction of .5 survives.
    const QByteArray script =
        "function shouldDisplay(s, variant, now, other) {"
        "  return s.remove.successCount === 3 && s.remove.containsPL === 0 && s.flag === true"
        "      && s.rate['in'].actions.length === 1 && s.rate['in'].actions[0].version === '1580'"
        "      && variant === 'pro' && now > 1700000000 && other === undefined && arguments.length === 4; }";
    const JSHandler handler;
    // A URL has no plain form and arrives as undefined, yet it keeps its place, so the script
    // still counts four arguments.
    EXPECT_TRUE(handler.shouldDisplay(script, {snapshot, QStringLiteral("pro"), 1700000000.5, QUrl(QStringLiteral("https://x"))}));
    // The variant alone is enough to make the condition false here.
    EXPECT_FALSE(handler.shouldDisplay(script, {snapshot, QStringLiteral("lite"), 1700000000.5, QVariant()}));
}

TEST(JSHandler, NothingSurvivesFromOneCallToTheNext)
{
    // In a fresh engine `runs` is undefined and becomes 1. If globals were kept, the second call
    // would count 2 and answer false.
    const QByteArray script = "var runs = (typeof runs === 'undefined') ? 1 : runs + 1;"
                              "function shouldDisplay() { return runs === 1; }";
    const JSHandler handler;
    EXPECT_TRUE(handler.shouldDisplay(script, {}));
    EXPECT_TRUE(handler.shouldDisplay(script, {}));
}

TEST(JSHandler, EndlessScriptsAreInterruptedAndOversizedOnesRefused)
{
    // The short limit keeps the test quick. One script loops at the top level and the other inside
    // the function, so both evaluation and call must be interruptible.
    const JSHandler handler(std::chrono::milliseconds(200));
    EXPECT_FALSE(handler.shouldDisplay("while (true) {} function shouldDisplay() { return true; }", {}));
    EXPECT_FALSE(handler.shouldDisplay("function shouldDisplay() { for (;;) {} return true; }", {}));
    // The engine of the next call starts uninterrupted.
    EXPECT_TRUE(handler.shouldDisplay("function shouldDisplay() { return true; }", {}));

    // The padding is a comment, so this script would answer true if it ran; only its size, the
    // limit plus the first line, makes it false.
    QByteArray big = "function shouldDisplay() { return true; }\n//";
    big.append(QByteArray(JSHandler::MaxScriptSize, 'x'));
    EXPECT_FALSE(handler.shouldDisplay(big, {}));
}

using VersionSourceTest = test::PromotionFixture;

TEST_F(VersionSourceTest, BuildVersionOrUnknown)
{
    const VersionSourceImp source;
    EXPECT_EQ(source.version(), QStringLiteral("1580"));
    // A number is not converted to text: the same 1580 as an integer gives "Unknown". The source
    // object stays the same throughout, so `version` has to read the information anew on each
    // call.
    writeMainBundleInfo({{QStringLiteral("CFBundleVersion"), 1580}});
    EXPECT_EQ(source.version(), QStringLiteral("Unknown"));
    writeMainBundleInfo({{QStringLiteral("CFBundleVersion"), QVariant()}});
    EXPECT_EQ(source.version(), QStringLiteral("Unknown"));
}

TEST(RateSources, DispatchStrategiesRunTheBlockOnTheQueue)
{
    platform::SerialQueue queue(QStringLiteral("test.rate.dispatch"));
    bool onQueue = false;
    // A plain bool is enough because the block must have finished when `dispatch` returns.
    SyncDispatchStrategy().dispatch(queue, [&] { onQueue = queue.isCurrent(); });
    EXPECT_TRUE(onQueue);

    platform::DispatchSemaphore ran;
    std::atomic_bool asyncOnQueue{false};
    RealDispatchStrategy().dispatch(queue, [&] {
        asyncOnQueue = queue.isCurrent();
        ran.signal();
    });
    // The block stores its answer before it signals, so the value is settled once the wait
    // succeeds.
    ASSERT_TRUE(ran.wait(5000));
    EXPECT_TRUE(asyncOnQueue);

    const double before = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    const double now = RealTimeSource().timeIntervalSince1970();
    EXPECT_GE(now, before);
    // The wide margin allows for a slow machine but still catches a wrong unit, as milliseconds
    // would be far beyond 60.
    EXPECT_LT(now - before, 60.0);
}

} // namespace
} // namespace purgo
