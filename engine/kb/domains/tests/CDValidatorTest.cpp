/*
 * Runs JSON rules against one fixed dictionary and checks three outcomes: true, false, and an
 * error for a rule that cannot be evaluated. The table sends each rule through the validator,
 * which reports errors, and through the entry point testPlist(), which turns them into false. The
 * other tests cover malformed and very deep rules, the texts of the actions and the typed access
 * to a rule's elements.
 */
#include "engine/kb/domains/CDValidator.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

using namespace purgo;

namespace {

// Turns a rule's JSON text into the list the validator takes.
QVariantList rule(const char *json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json), &error);
    // Without this check a typing error in a row's JSON would give an empty list, which is itself
    // an invalid rule, and a row that expects Bad would pass for the wrong reason.
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    return document.array().toVariantList();
}

const QVariantMap &info()
{
    // Holds a value for each kind the table tests: text, number, boolean, array, dictionary, and a
    // date that no validator handles. Rows depend on the exact contents: "Maker" starts at
    // position 5 of "Tool Maker", which the offset rows use, and two of the three Kinds contain a
    // "t".
    static const QVariantMap map{
        {QStringLiteral("CFBundleName"), QStringLiteral("Tool Maker")},
        {QStringLiteral("CFBundleExecutable"), QStringLiteral("toolmaker")},
        {QStringLiteral("Version"), 12},
        {QStringLiteral("Ratio"), 2.5},
        {QStringLiteral("Flag"), true},
        {QStringLiteral("Off"), false},
        {QStringLiteral("Kinds"), QVariantList{QStringLiteral("doc"), QStringLiteral("txt"), QStringLiteral("rtf")}},
        {QStringLiteral("Empty"), QVariantList{}},
        {QStringLiteral("Nested"), QVariantMap{{QStringLiteral("Inner"), QStringLiteral("value")}}},
        {QStringLiteral("Stamp"), QDateTime::fromSecsSinceEpoch(0, Qt::UTC)},
    };
    return map;
}

// Bad stands for an error, which the validator keeps apart from a plain False.
enum Expect { False, True, Bad };

struct Row
{
    const char *name;
    const char *json;
    Expect expect;
};

} // namespace

// The logic rows fix how failures and early ends combine. "and" passes over an operand that fails
// to evaluate, while "or" with nothing but a failing operand is an error. The first operand sets
// the running result without ending the rule: ["or", true, malformed] is Bad, whereas ["or",
// false, true, malformed] is True, because the second operand ends it before the malformed one is
// reached.
TEST(CDValidatorTest, OperatorTable)
{
    // The array rows use two forms of "=". A list of rules is matched by position and needs as
    // many rules as elements. A number or "all" followed by one rule counts matching elements: "T"
    // is found in "txt" and "rtf", so 2 is True and 3 is False, and -1 is True with those two
    // matches of three but False with one. An element that fails to evaluate makes the first form
    // Bad, but in the second it is simply not a match, so the result is False.
    const Row rows[] = {
        // Dictionary
        {"contains key", R"(["contains","CFBundleName"])", True},
        {"contains missing key", R"(["contains","Nope"])", False},
        {"excludes missing key", R"(["excludes","Nope"])", True},
        {"excludes present key", R"(["excludes","CFBundleName"])", False},
        {"compare into text", R"(["compare","CFBundleName",["hasPrefix","Tool"]])", True},
        {"compare missing key", R"(["compare","Nope",["=","x"]])", Bad},
        {"compare without sub-rule", R"(["compare","CFBundleName"])", Bad},
        {"compare into nested dictionary", R"(["compare","Nested",["compare","Inner",["=","value"]]])", True},
        {"key not a text", R"(["contains",5])", Bad},
        {"key missing", R"(["contains"])", Bad},
        {"text action on a dictionary", R"(["hasPrefix","CFBundleName"])", Bad},
        // Logic
        {"and all true", R"(["and",["contains","CFBundleName"],["excludes","Nope"]])", True},
        {"and one false", R"(["and",["contains","CFBundleName"],["contains","Nope"]])", False},
        {"and skips failing operand", R"(["and",["compare","Nope",["=","x"]],["contains","CFBundleName"]])", True},
        {"and without operands", R"(["and"])", Bad},
        {"and with a non-array operand", R"(["and",["contains","CFBundleName"],"x"])", Bad},
        {"and stops before a malformed operand", R"(["and",["contains","Nope"],["contains","X"],"x"])", False},
        {"or one true", R"(["or",["contains","Nope"],["contains","CFBundleName"]])", True},
        {"or all false", R"(["or",["contains","Nope"],["contains","Nope2"]])", False},
        {"or only failing operand", R"(["or",["compare","Nope",["=","x"]]])", Bad},
        {"or ends at a later true", R"(["or",["contains","Nope"],["contains","CFBundleName"],"not a rule"])", True},
        {"the first operand only sets the running result", R"(["or",["contains","CFBundleName"],"not a rule"])", Bad},
        {"not", R"(["!",["contains","Nope"]])", True},
        {"not of true", R"(["!",["contains","CFBundleName"]])", False},
        {"not around a failure", R"(["!",["compare","Nope",["=","x"]]])", Bad},
        {"not without operand", R"(["!"])", Bad},
        {"empty rule", R"([])", Bad},
        {"unknown action", R"(["matches","CFBundleName"])", Bad},
        {"action not a text", R"([1,"CFBundleName"])", Bad},
        {"action case matters", R"(["AND",["contains","CFBundleName"]])", Bad},
        // Text
        {"contains is case-insensitive", R"(["compare","CFBundleName",["contains","MAKER"]])", True},
        {"contains with offset", R"(["compare","CFBundleName",["contains","tool",1]])", False},
        {"contains with offset inside", R"(["compare","CFBundleName",["contains","maker",5]])", True},
        {"contains with offset beyond the text", R"(["compare","CFBundleName",["contains","r",40]])", False},
        {"contains with negative offset", R"(["compare","CFBundleName",["contains","tool",-3]])", False},
        {"equality is exact", R"(["compare","CFBundleName",["=","tool maker"]])", False},
        {"equality", R"(["compare","CFBundleName",["=","Tool Maker"]])", True},
        {"prefix is case-sensitive", R"(["compare","CFBundleName",["hasPrefix","tool"]])", False},
        {"suffix", R"(["compare","CFBundleName",["hasSuffix","Maker"]])", True},
        {"suffix is case-sensitive", R"(["compare","CFBundleName",["hasSuffix","maker"]])", False},
        {"regexp matches anywhere", R"(["compare","CFBundleName",["regexp","l M"]])", True},
        {"regexp is case-sensitive", R"(["compare","CFBundleName",["regexp","^tool"]])", False},
        {"regexp anchored", R"(["compare","CFBundleExecutable",["regexp","^tool[a-z]+$"]])", True},
        {"invalid regexp", R"(["compare","CFBundleName",["regexp","(unclosed"]])", Bad},
        {"text pattern missing", R"(["compare","CFBundleName",["hasPrefix"]])", Bad},
        {"ordering on a text", R"(["compare","CFBundleName",[">","A"]])", Bad},
        // Number
        {"greater", R"(["compare","Version",[">",11]])", True},
        {"greater on equal", R"(["compare","Version",[">",12]])", False},
        {"less than a fraction", R"(["compare","Version",["<",12.5]])", True},
        {"equal across integer and real", R"(["compare","Version",["=",12.0]])", True},
        {"real compare", R"(["compare","Ratio",[">",2]])", True},
        {"boolean is a number", R"(["compare","Flag",[">",0]])", True},
        {"false is zero", R"(["compare","Off",["=",0]])", True},
        {"number operand missing", R"(["compare","Version",[">","11"]])", Bad},
        {"prefix on a number", R"(["compare","Version",["hasPrefix","1"]])", Bad},
        // Array
        {"per position", R"(["compare","Kinds",["=",[["=","doc"],["hasPrefix","t"],["contains","R"]]]])", True},
        {"per position count differs", R"(["compare","Kinds",["=",[["=","doc"]]]])", False},
        {"per position failure passes on", R"(["compare","Kinds",["=",[["=","doc"],[">",1],["=","rtf"]]]])", Bad},
        {"empty rule list matches the empty array", R"(["compare","Empty",["=",[]]])", True},
        {"count two", R"(["compare","Kinds",["=",2,["contains","T"]]])", True},
        {"count not reached", R"(["compare","Kinds",["=",3,["contains","t"]]])", False},
        {"count minus one", R"(["compare","Kinds",["=",-1,["contains","t"]]])", True},
        {"count minus one not reached", R"(["compare","Kinds",["=",-1,["=","doc"]]])", False},
        {"count all", R"(["compare","Kinds",["=","all",["contains",""]]])", False},
        {"count all true", R"(["compare","Kinds",["=","all",["regexp","^[a-z]{3}$"]]])", True},
        {"count all on empty", R"(["compare","Empty",["=","all",["=","x"]]])", False},
        {"count zero", R"(["compare","Kinds",["=",0,["=","doc"]]])", False},
        {"count with failing elements", R"(["compare","Kinds",["=",1,[">",1]]])", False},
        {"count without sub-rule", R"(["compare","Kinds",["=",1]])", Bad},
        {"mixed operand is neither form", R"(["compare","Kinds",["=",[["=","doc"],"txt"],["=","x"]]])", Bad},
        {"other action on an array", R"(["compare","Kinds",["contains","doc"]])", Bad},
        // Values no validator handles
        {"date value", R"(["compare","Stamp",["=",0]])", Bad},
    };
    for (const Row &row : rows) {
        // Adds the row's name to a failure message, since all rows share the same checks.
        SCOPED_TRACE(row.name);
        const CDValidationResult result = CDValidatorForAny::validate(CDValidationInfo(info(), rule(row.json)));
        switch (row.expect) {
        case Bad:
            EXPECT_TRUE(result.isError()) << row.json;
            break;
        case True:
        case False:
            // An assertion, because value() is read next and an error holds no answer. A failure
            // here ends the whole test, while a failed Bad row lets the later rows run.
            ASSERT_FALSE(result.isError()) << row.json;
            EXPECT_EQ(result.value(), row.expect == True) << row.json;
            break;
        }
        // Checked for all rows: the entry point gives true for True rows and false for both False
        // and Bad ones.
        EXPECT_EQ(CDValidator::testPlist(QVariant(info()), rule(row.json)), row.expect == True) << "the entry point never fails";
    }
}

TEST(CDValidatorTest, MalformedRulesAnswerFalseWithoutCrashing)
{
    // Valid JSON, but an object where a rule must be an array; the next line is no JSON at all.
    // Both give false.
    EXPECT_FALSE(CDValidator::testPlist(QVariant(info()), QByteArray("{\"and\":1}")));
    EXPECT_FALSE(CDValidator::testPlist(QVariant(info()), QByteArray("not json")));
    // Shows that the byte-array form does evaluate rules, so the two false answers above come from
    // their input.
    EXPECT_TRUE(CDValidator::testPlist(QVariant(info()), QByteArray(R"(["contains","CFBundleName"])")));

    // A rule nested far deeper than any real one is refused instead of exhausting the stack.
    QVariantList deep{QStringLiteral("contains"), QStringLiteral("CFBundleName")};
    // Each pass wraps the rule in one more negation, which gives 5000 levels around a rule that is
    // true.
    for (int i = 0; i < 5000; ++i)
        deep = QVariantList{QStringLiteral("!"), deep};
    // Asks the validator and not testPlist(), whose false could not be told from an ordinary
    // answer.
    EXPECT_TRUE(CDValidatorForAny::validate(CDValidationInfo(info(), deep)).isError());
    QVariantList shallow{QStringLiteral("contains"), QStringLiteral("CFBundleName")};
    // Ten negations are an even number and give back true; nine or eleven would give false. As
    // testPlist() answers false on an error, the true below also proves that this depth is
    // accepted.
    for (int i = 0; i < 10; ++i)
        shallow = QVariantList{QStringLiteral("!"), shallow};
    EXPECT_TRUE(CDValidator::testPlist(QVariant(info()), shallow)) << "ten negations of true";

    // The rule is well formed; the error comes from the value, since raw bytes have no validator
    // even at the top level.
    EXPECT_TRUE(CDValidatorForAny::validate(CDValidationInfo(QVariant(QByteArray("raw")), rule(R"(["=","x"])"))).isError());
}

TEST(CDValidatorTest, ActionsByRawText)
{
    // Each action must survive the way to its text and back, `unknown` included. The list is
    // written out by hand, so a new action has to be added here to be covered.
    for (const auto action : {CDValidationAction::and_, CDValidationAction::or_, CDValidationAction::not_,
                              CDValidationAction::compare, CDValidationAction::contains, CDValidationAction::excludes,
                              CDValidationAction::equalSign, CDValidationAction::hasPrefix, CDValidationAction::hasSuffix,
                              CDValidationAction::lessSign, CDValidationAction::greaterSign, CDValidationAction::regexp,
                              CDValidationAction::unknown})
        EXPECT_EQ(cdValidationActionFromRawValue(rawValue(action)), action);
    // The round trip would hold with any distinct texts, so one text is fixed literally.
    EXPECT_EQ(rawValue(CDValidationAction::not_), QStringLiteral("!"));
    // Action names are matched with their case, as the "AND" row of the table also shows.
    EXPECT_FALSE(cdValidationActionFromRawValue(QStringLiteral("Contains")).has_value());

    // An empty rule can still be constructed: its action is `unknown` and it has no options. The
    // error appears when it is validated, as in the "empty rule" row.
    const CDValidationInfo empty(info(), {});
    EXPECT_EQ(empty.action, CDValidationAction::unknown);
    EXPECT_FALSE(empty.optionAtIndex(0, CDValueType::String).has_value());
    const CDValidationInfo typed(info(), rule(R"(["compare","k",["x"]])"));
    // Index 0 is the action itself, so index 1 is the text "k" and the nested ["x"] would be index
    // 2.
    EXPECT_TRUE(typed.optionAtIndex(1, CDValueType::String).has_value());
    EXPECT_FALSE(typed.optionAtIndex(1, CDValueType::Array).has_value()) << "a wrong type counts as missing";
    // A negative index counts as missing, like one past the end.
    EXPECT_FALSE(typed.optionAtIndex(-1, CDValueType::String).has_value());
}
