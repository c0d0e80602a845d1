/*
 * Evaluates rules against property-list values. A rule is a list whose first element names an
 * action and whose others are operands, often rules themselves. CDValidatorForAny handles the
 * logical actions and passes the others to the validator for the value's type; the dictionary and
 * array validators call back into it for nested values, one level deeper each time. An error,
 * meaning that a rule does not fit the value, stays distinct from a plain false until testPlist
 * turns both into false.
 */
#include "engine/kb/domains/CDValidator.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonParseError>
#include <QtCore/QRegularExpression>

#include <cmath>
#include <limits>

namespace purgo {

namespace {

struct ActionName
{
    CDValidationAction action;
    const char *text;
};

// Read in both directions, by rawValue and cdValidationActionFromRawValue, so an action needs an
// entry here to be usable in a rule.
constexpr ActionName kActionNames[] = {
    {CDValidationAction::and_, "and"},          {CDValidationAction::or_, "or"},
    {CDValidationAction::not_, "!"},            {CDValidationAction::compare, "compare"},
    {CDValidationAction::contains, "contains"}, {CDValidationAction::excludes, "excludes"},
    {CDValidationAction::equalSign, "="},       {CDValidationAction::hasPrefix, "hasPrefix"},
    {CDValidationAction::hasSuffix, "hasSuffix"}, {CDValidationAction::lessSign, "<"},
    {CDValidationAction::greaterSign, ">"},     {CDValidationAction::regexp, "regexp"},
    {CDValidationAction::unknown, "unknown"},
};

bool isIntegral(const QVariant &value)
{
    switch (value.metaType().id()) {
    // Booleans count as numbers, so true compares equal to 1.
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// True for values above the signed 64-bit maximum, which toLongLong could not represent.
bool isUnsignedLarge(const QVariant &value)
{
    return (value.metaType().id() == QMetaType::ULongLong || value.metaType().id() == QMetaType::ULong)
        && value.toULongLong() > quint64(std::numeric_limits<qint64>::max());
}

/// -1, 0 or 1 (0 also when either is NaN).
template<typename T>
int order(T x, T y)
{
    return x < y ? -1 : (x > y ? 1 : 0);
}

/// -1, 0 or 1; numbers of different kinds compare by value.
int compareNumbers(const QVariant &a, const QVariant &b)
{
    if (isIntegral(a) && isIntegral(b)) {
        const bool bigA = isUnsignedLarge(a);
        const bool bigB = isUnsignedLarge(b);
        // A large unsigned value exceeds anything that fits the signed type, so with one on a
        // single side the answer needs no conversion: 18446744073709551615 against -1 gives 1.
        if (bigA || bigB) {
            if (bigA && bigB)
                return order(a.toULongLong(), b.toULongLong());
            return bigA ? 1 : -1;
        }
        return order(a.toLongLong(), b.toLongLong());
    }
    // Reached when at least one side is a floating-point number. Integers beyond 2^53 may be
    // rounded here, so close values can compare equal.
    return order(a.toDouble(), b.toDouble());
}

/// A number operand taken as its integer value (fractions cut towards zero).
qint64 integerValue(const QVariant &value)
{
    if (isIntegral(value))
        return isUnsignedLarge(value) ? std::numeric_limits<qint64>::max() : value.toLongLong();
    const double d = value.toDouble();
    if (std::isnan(d))
        return 0;
    // Converting a double outside the target's range is undefined behaviour, so values near the
    // 64-bit limits are clamped first. In between, -2.7 becomes -2.
    if (d >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (d <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return qint64(d);
}

// Brings both list forms that CDValueType::Array accepts to one type, so callers can pass string
// lists as rules or elements.
QVariantList asList(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QStringList) {
        QVariantList list;
        for (const QString &s : value.toStringList())
            list << s;
        return list;
    }
    return value.toList();
}

// Joins the operands' results and skips those that are errors: "and" over false, error, true gives
// false. If each operand ends in an error, so does the whole. An operand that is not a list is an
// error too, unless an earlier operand has already settled the answer.
CDValidationResult combine(const CDValidationInfo &info, bool isAnd)
{
    if (info.options.size() < 2)
        return CDValidationError::BadParameters;
    std::optional<bool> running;
    // Index 0 holds the action name, so operands start at 1.
    for (int i = 1; i < info.options.size(); ++i) {
        const auto operand = info.optionAtIndex(i, CDValueType::Array);
        if (!operand)
            return CDValidationError::BadParameters;
        const CDValidationResult result = CDValidatorForAny::validate(info.withOptions(asList(*operand)));
        if (result.isError())
            continue;
        // The first usable result is kept without returning early. For "and" over false, true the
        // loop runs to its end and returns the kept false; for true, false the second operand
        // returns at once.
        if (!running) {
            running = result.value();
            continue;
        }
        if (isAnd && !result.value())
            return false;
        if (!isAnd && result.value())
            return true;
    }
    if (!running)
        return CDValidationError::BadParameters;
    return *running;
}

/// Foundation's searches find no empty text; ours agree so that a rule means the same here.
bool hasText(const QString &pattern)
{
    return !pattern.isEmpty();
}

} // namespace

QString rawValue(CDValidationAction action)
{
    for (const auto &entry : kActionNames) {
        if (entry.action == action)
            return QString::fromLatin1(entry.text);
    }
    return {};
}

std::optional<CDValidationAction> cdValidationActionFromRawValue(const QString &text)
{
    for (const auto &entry : kActionNames) {
        if (text == QLatin1String(entry.text))
            return entry.action;
    }
    return std::nullopt;
}

bool isValueOfType(const QVariant &value, CDValueType type)
{
    const int id = value.metaType().id();
    switch (type) {
    case CDValueType::Dictionary:
        return id == QMetaType::QVariantMap || id == QMetaType::QVariantHash;
    case CDValueType::Array:
        return id == QMetaType::QVariantList || id == QMetaType::QStringList;
    case CDValueType::String:
        return id == QMetaType::QString;
    case CDValueType::Number:
        return isIntegral(value) || id == QMetaType::Double || id == QMetaType::Float;
    }
    return false;
}

CDValidationInfo::CDValidationInfo(QVariant value, QVariantList rule, int nesting)
    : action(CDValidationAction::unknown)
    , object(std::move(value))
    , options(std::move(rule))
    , depth(nesting)
{
    // Reads `options`, not `rule`, which has been moved from. An empty rule, a first element that
    // is not text and an unlisted name all leave the action unknown.
    if (!options.isEmpty() && isValueOfType(options.first(), CDValueType::String))
        action = cdValidationActionFromRawValue(options.first().toString()).value_or(CDValidationAction::unknown);
}

// A missing operand and one of the wrong type give the same empty answer, which lets callers try
// one type after another at the same index.
std::optional<QVariant> CDValidationInfo::optionAtIndex(int index, CDValueType type) const
{
    if (index < 0 || index >= options.size() || !isValueOfType(options.at(index), type))
        return std::nullopt;
    return options.at(index);
}

// Same value, inner rule. The increased depth is what lets validate stop overly deep nesting.
CDValidationInfo CDValidationInfo::withOptions(const QVariantList &subRule) const
{
    return CDValidationInfo(object, subRule, depth + 1);
}

CDValidationInfo CDValidationInfo::withObject(const QVariant &value, const QVariantList &subRule) const
{
    return CDValidationInfo(value, subRule, depth + 1);
}

CDValidationResult CDValidatorForAny::validate(const CDValidationInfo &info)
{
    // Checked before any descent, so a deeply nested rule ends in an error instead of exhausting
    // the stack.
    if (info.depth > CDValidationInfo::MaxDepth)
        return CDValidationError::BadParameters;

    // Logical actions come before the type dispatch, so they work on a value of any type. The
    // other actions are listed without a default, so a compiler can warn when a new one is not
    // handled.
    switch (info.action) {
    case CDValidationAction::and_:
        return combine(info, true);
    case CDValidationAction::or_:
        return combine(info, false);
    case CDValidationAction::not_: {
        const auto operand = info.optionAtIndex(1, CDValueType::Array);
        if (!operand)
            return CDValidationError::BadParameters;
        const CDValidationResult result = validate(info.withOptions(asList(*operand)));
        // An error is passed on as it is; negating it would let a rule that does not fit count as
        // a match.
        if (result.isError())
            return result;
        return !result.value();
    }
    case CDValidationAction::compare:
    case CDValidationAction::contains:
    case CDValidationAction::excludes:
    case CDValidationAction::equalSign:
    case CDValidationAction::hasPrefix:
    case CDValidationAction::hasSuffix:
    case CDValidationAction::lessSign:
    case CDValidationAction::greaterSign:
    case CDValidationAction::regexp:
    case CDValidationAction::unknown:
        break;
    }

    // A value of none of these four types, including an invalid one, ends in the error below.
    if (isValueOfType(info.object, CDValueType::Dictionary))
        return CDValidatorForNSDictionary::validate(info);
    if (isValueOfType(info.object, CDValueType::Array))
        return CDValidatorForNSArray::validate(info);
    if (isValueOfType(info.object, CDValueType::String))
        return CDValidatorForNSString::validate(info);
    if (isValueOfType(info.object, CDValueType::Number))
        return CDValidatorForNSNumber::validate(info);
    return CDValidationError::BadParameters;
}

// Needs a key as the first operand. For {"Version": "2"} the rule ["compare", "Version", ["=",
// "2"]] fetches "2" and applies the inner rule to it, which the string validator answers with
// true.
CDValidationResult CDValidatorForNSDictionary::validate(const CDValidationInfo &info)
{
    if (!isValueOfType(info.object, CDValueType::Dictionary))
        return CDValidationError::BadParameters;
    const auto key = info.optionAtIndex(1, CDValueType::String);
    if (!key)
        return CDValidationError::BadParameters;
    const QString name = key->toString();
    const QVariant stored = info.object.metaType().id() == QMetaType::QVariantHash
        ? info.object.toHash().value(name)
        : info.object.toMap().value(name);
    // A missing key gives an invalid variant, so presence does not depend on the stored value's
    // content.
    const bool present = stored.isValid();

    switch (info.action) {
    case CDValidationAction::contains:
        return present;
    case CDValidationAction::excludes:
        return !present;
    case CDValidationAction::compare: {
        // A missing key is an error here, not false, so an enclosing "and" or "or" skips this
        // operand.
        if (!present)
            return CDValidationError::BadParameters;
        const auto subRule = info.optionAtIndex(2, CDValueType::Array);
        if (!subRule)
            return CDValidationError::BadParameters;
        return CDValidatorForAny::validate(info.withObject(stored, asList(*subRule)));
    }
    case CDValidationAction::and_:
    case CDValidationAction::or_:
    case CDValidationAction::not_:
    case CDValidationAction::equalSign:
    case CDValidationAction::hasPrefix:
    case CDValidationAction::hasSuffix:
    case CDValidationAction::lessSign:
    case CDValidationAction::greaterSign:
    case CDValidationAction::regexp:
    case CDValidationAction::unknown:
        break;
    }
    return CDValidationError::BadParameters;
}

// Supports "=" in two forms: a list of rules, one for each element, or a count followed by one
// rule that so many elements must match.
CDValidationResult CDValidatorForNSArray::validate(const CDValidationInfo &info)
{
    if (!isValueOfType(info.object, CDValueType::Array) || info.action != CDValidationAction::equalSign)
        return CDValidationError::BadParameters;
    const QVariantList elements = asList(info.object);

    // One sub-rule per position.
    if (const auto perPosition = info.optionAtIndex(1, CDValueType::Array)) {
        const QVariantList rules = asList(*perPosition);
        bool allRules = true;
        for (const QVariant &rule : rules)
            allRules = allRules && isValueOfType(rule, CDValueType::Array);
        // An empty rule list also gets here and matches just an empty array. A list with some
        // other element falls through and ends in the error below, being neither a number nor a
        // text.
        if (allRules) {
            if (rules.size() != elements.size())
                return false;
            for (int i = 0; i < rules.size(); ++i) {
                const CDValidationResult result = CDValidatorForAny::validate(info.withObject(elements.at(i), asList(rules.at(i))));
                // The first failing position decides, and its error is handed on, unlike in the
                // counting form, where an error just does not count.
                if (result.isError() || !result.value())
                    return result;
            }
            return true;
        }
    }

    // A count of matching elements.
    qint64 needed = 0;
    if (const auto number = info.optionAtIndex(1, CDValueType::Number)) {
        needed = integerValue(*number);
        // A negative count is taken from the end: -1 with four elements needs three matches.
        if (needed < 0)
            needed += elements.size();
    } else if (const auto text = info.optionAtIndex(1, CDValueType::String); text && text->toString() == QLatin1String("all")) {
        needed = elements.size();
    } else {
        return CDValidationError::BadParameters;
    }
    // Tested before the count, so a missing rule is an error even when the count alone would give
    // false.
    const auto subRule = info.optionAtIndex(2, CDValueType::Array);
    if (!subRule)
        return CDValidationError::BadParameters;
    // Covers "all" on an empty array and counts such as -4 with four elements: both come to 0 and
    // give false.
    if (needed <= 0)
        return false;
    const QVariantList rule = asList(*subRule);
    qint64 matched = 0;
    for (const QVariant &element : elements) {
        const CDValidationResult result = CDValidatorForAny::validate(info.withObject(element, rule));
        // Stops as soon as enough elements match, so the count is a minimum, not an exact number.
        if (!result.isError() && result.value() && ++matched >= needed)
            return true;
    }
    return false;
}

// Needs a text as the first operand. The search in "contains" ignores letter case, while equality,
// prefix and suffix are exact.
CDValidationResult CDValidatorForNSString::validate(const CDValidationInfo &info)
{
    if (!isValueOfType(info.object, CDValueType::String))
        return CDValidationError::BadParameters;
    const auto patternOption = info.optionAtIndex(1, CDValueType::String);
    if (!patternOption)
        return CDValidationError::BadParameters;
    const QString text = info.object.toString();
    const QString pattern = patternOption->toString();

    switch (info.action) {
    case CDValidationAction::contains: {
        qint64 offset = 0;
        // The optional third element skips leading UTF-16 units: with 2, "abcdef" is searched from
        // "cdef" on. Without it the search starts at 0.
        if (const auto start = info.optionAtIndex(2, CDValueType::Number))
            offset = integerValue(*start);
        if (offset < 0)
            return false; // a range before the text matches nothing
        // An offset at or past the end leaves nothing to search. Negative offsets are already
        // gone, so the subtraction cannot overflow.
        if (qint64(text.size()) - offset < 1)
            return false;
        return hasText(pattern) && QStringView(text).mid(offset).contains(pattern, Qt::CaseInsensitive);
    }
    case CDValidationAction::equalSign:
        return text == pattern;
    case CDValidationAction::hasPrefix:
        return hasText(pattern) && text.startsWith(pattern);
    case CDValidationAction::hasSuffix:
        return hasText(pattern) && text.endsWith(pattern);
    case CDValidationAction::regexp: {
        // The pattern may match anywhere in the text unless it carries its own anchors. With
        // Unicode properties on, classes such as \w and \d also match characters outside ASCII.
        const QRegularExpression expression(pattern, QRegularExpression::UseUnicodePropertiesOption);
        if (!expression.isValid())
            return CDValidationError::BadParameters;
        return expression.match(text).hasMatch();
    }
    case CDValidationAction::and_:
    case CDValidationAction::or_:
    case CDValidationAction::not_:
    case CDValidationAction::compare:
    case CDValidationAction::excludes:
    case CDValidationAction::lessSign:
    case CDValidationAction::greaterSign:
    case CDValidationAction::unknown:
        break;
    }
    return CDValidationError::BadParameters;
}

CDValidationResult CDValidatorForNSNumber::validate(const CDValidationInfo &info)
{
    if (!isValueOfType(info.object, CDValueType::Number))
        return CDValidationError::BadParameters;
    const auto operand = info.optionAtIndex(1, CDValueType::Number);
    if (!operand)
        return CDValidationError::BadParameters;
    // The value is the left side: 5 under [">", 3] gives 1 and so true. This local hides the
    // function template `order` for the rest of the method.
    const int order = compareNumbers(info.object, *operand);
    switch (info.action) {
    case CDValidationAction::greaterSign:
        return order > 0;
    case CDValidationAction::lessSign:
        return order < 0;
    case CDValidationAction::equalSign:
        return order == 0;
    case CDValidationAction::and_:
    case CDValidationAction::or_:
    case CDValidationAction::not_:
    case CDValidationAction::compare:
    case CDValidationAction::contains:
    case CDValidationAction::excludes:
    case CDValidationAction::hasPrefix:
    case CDValidationAction::hasSuffix:
    case CDValidationAction::regexp:
    case CDValidationAction::unknown:
        break;
    }
    return CDValidationError::BadParameters;
}

bool CDValidator::testPlist(const QVariant &plist, const QVariantList &rule)
{
    const CDValidationResult result = CDValidatorForAny::validate(CDValidationInfo(plist, rule));
    // A rule that does not fit looks the same as one that fails. Since "!" passes errors on,
    // negating such a rule does not make it true either.
    return !result.isError() && result.value();
}

bool CDValidator::testPlist(const QVariant &plist, const QByteArray &jsonRule)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(jsonRule, &error);
    // Text that does not parse, or whose top level is not an array, gives false without evaluating
    // anything.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return false;
    return testPlist(plist, document.array().toVariantList());
}

} // namespace purgo
