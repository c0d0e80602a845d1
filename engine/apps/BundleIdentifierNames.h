#pragma once

#include "engine/kb/domains/DomainIdentifier.h"

#include <QtCore/QString>

#include <functional>

namespace purgo {

/// Whether the knowledge base counts a domain as common (a vendor-neutral leading part such as
/// "com"). Null: the shared knowledge base's `isCommonDomainIdentifier`.
using CommonDomainTest = std::function<bool(const DomainIdentifier &identifier)>;

/// A readable name from a bundle identifier: the identifier in lower case without its longest
/// leading part that the knowledge base marks as common ("com.vendor.app" → "vendor.app" when
/// "com" is common). Under the vendor prefixes "com.doruzo" and "com.xunlei" only "com" is
/// dropped. The whole lower-case identifier comes back when nothing, or everything, is common,
/// or when the common part is "cookies".
[[nodiscard]] QString developerNameFromBundleIdentifier(const QString &bundleIdentifier,
                                                        const CommonDomainTest &isCommon = {});

/// A text without "." with its first character in upper case; any text with "." unchanged.
[[nodiscard]] QString capitalizedFirstLetterUnlessDotted(const QString &text);

} // namespace purgo
