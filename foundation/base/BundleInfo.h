#pragma once

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace purgo {

/// Readers of a bundle's information property list ("Contents/Info.plist" as a QVariantMap).
/// They only read, so they may run on any thread.
namespace bundleinfo {

/// The value of "CFBundle" + `suffix` when it is a string.
[[nodiscard]] std::optional<QString> infoString(const QVariantMap &info, const QString &suffix);
[[nodiscard]] std::optional<QString> bundleName(const QVariantMap &info);
[[nodiscard]] std::optional<QString> bundleVersion(const QVariantMap &info);
[[nodiscard]] std::optional<QString> shortVersionString(const QVariantMap &info);
[[nodiscard]] std::optional<QString> bundleIdentifier(const QVariantMap &info);

/// The part of the short version before the first "." as a decimal integer ("+"/"-" allowed);
/// nothing when absent, empty, not a number or out of range ("12.3.1" → 12, "beta" → nothing).
[[nodiscard]] std::optional<qint64> majorVersion(const QVariantMap &info);

/// The name without its edition word: the first of " PRO", " Pro", " pro" that ends the name and
/// is shorter than it is cut off ("Notes Pro" → "Notes"; "Pro", "Notes Professional" unchanged).
[[nodiscard]] std::optional<QString> appNameWithRemovedProSuffix(const QVariantMap &info);
[[nodiscard]] QString removingEditionWord(const QString &name);

/// The main bundle's information dictionary (empty when the program runs outside a bundle).
[[nodiscard]] QVariantMap mainBundleInfo();

} // namespace bundleinfo

/// The edition-less application name for code that reaches only static functions.
class MainBundleExtensionObj final
{
public:
    [[nodiscard]] static std::optional<QString> appNameWithRemovedProSuffix()
    {
        return bundleinfo::appNameWithRemovedProSuffix(bundleinfo::mainBundleInfo());
    }
};

} // namespace purgo
