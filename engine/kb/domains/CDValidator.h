#pragma once

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <optional>

namespace purgo {

/// The actions of the custom-domain rule language, by their raw text.
enum class CDValidationAction {
    and_,        // "and"
    or_,         // "or"
    not_,        // "!"
    compare,     // "compare"
    contains,    // "contains"
    excludes,    // "excludes"
    equalSign,   // "="
    hasPrefix,   // "hasPrefix"
    hasSuffix,   // "hasSuffix"
    lessSign,    // "<"
    greaterSign, // ">"
    regexp,      // "regexp"
    unknown,     // "unknown"
};

[[nodiscard]] QString rawValue(CDValidationAction action);
/// Exact, case-sensitive match of the raw text; nothing for any other text.
[[nodiscard]] std::optional<CDValidationAction> cdValidationActionFromRawValue(const QString &text);

/// The one error of the rule language: the rule does not fit the value.
enum class CDValidationError { BadParameters };

/// A rule's answer: true, false or an error.
class CDValidationResult final
{
public:
    CDValidationResult(bool value) : m_value(value) {} // NOLINT: a plain answer converts
    CDValidationResult(CDValidationError) {}            // NOLINT: so does the error

    [[nodiscard]] bool isError() const { return !m_value.has_value(); }
    /// The answer; false for an error.
    [[nodiscard]] bool value() const { return m_value.value_or(false); }
    friend bool operator==(const CDValidationResult &a, const CDValidationResult &b) { return a.m_value == b.m_value; }

private:
    std::optional<bool> m_value;
};

/// The kinds of value the validators handle, tried in this order.
enum class CDValueType { Dictionary, Array, String, Number };

/// One rule applied to one value: the action (from the rule's first element), the value under
/// test and the rule array itself (`options`; element 0 is the action).
struct CDValidationInfo
{
    /// Sets `action` from the rule's first element: `unknown` when it is missing, not a text
    /// or no known action.
    CDValidationInfo(QVariant object, QVariantList options, int depth = 0);

    CDValidationAction action;
    QVariant object;
    QVariantList options;
    /// How many rules enclose this one; deep rules are refused.
    int depth = 0;

    /// The element at `index` when it exists and has the type; otherwise nothing.
    [[nodiscard]] std::optional<QVariant> optionAtIndex(int index, CDValueType type) const;
    /// The same value under a sub-rule (the action is read anew from it).
    [[nodiscard]] CDValidationInfo withOptions(const QVariantList &subRule) const;
    /// A value under a sub-rule (one level deeper).
    [[nodiscard]] CDValidationInfo withObject(const QVariant &value, const QVariantList &subRule) const;

    /// How deep rules may nest; deeper ones are `BadParameters`.
    static constexpr int MaxDepth = 64;
};

/// True when `value` is of that kind (property-list booleans are numbers).
[[nodiscard]] bool isValueOfType(const QVariant &value, CDValueType type);

/// Entry and logic: "and", "or", "!", else dispatch on the value's type.
class CDValidatorForAny final
{
public:
    CDValidatorForAny() = delete;
    [[nodiscard]] static CDValidationResult validate(const CDValidationInfo &info);
};

/// "contains", "excludes" and "compare" on a dictionary.
class CDValidatorForNSDictionary final
{
public:
    CDValidatorForNSDictionary() = delete;
    [[nodiscard]] static CDValidationResult validate(const CDValidationInfo &info);
};

/// "=" on an array: one sub-rule per position, or a count of matching elements.
class CDValidatorForNSArray final
{
public:
    CDValidatorForNSArray() = delete;
    [[nodiscard]] static CDValidationResult validate(const CDValidationInfo &info);
};

/// "contains" (case-insensitive, with an optional start offset), "=", "hasPrefix", "hasSuffix"
/// and "regexp" (case-sensitive, unanchored) on a text.
class CDValidatorForNSString final
{
public:
    CDValidatorForNSString() = delete;
    [[nodiscard]] static CDValidationResult validate(const CDValidationInfo &info);
};

/// ">", "<" and "=" on a number.
class CDValidatorForNSNumber final
{
public:
    CDValidatorForNSNumber() = delete;
    [[nodiscard]] static CDValidationResult validate(const CDValidationInfo &info);
};

/// Whether an Info dictionary satisfies a custom-domain rule. Never fails: a malformed rule
/// answers false.
///
///     // ["and", ["contains", "CFBundleName"], ["compare", "CFBundleName", ["hasPrefix", "Tool"]]]
///     bool ok = CDValidator::testPlist(info, rule);
class CDValidator final
{
public:
    CDValidator() = delete;
    [[nodiscard]] static bool testPlist(const QVariant &plist, const QVariantList &rule);
    /// The rule as JSON text; text that is not a JSON array answers false.
    [[nodiscard]] static bool testPlist(const QVariant &plist, const QByteArray &jsonRule);
};

} // namespace purgo
