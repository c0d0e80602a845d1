#pragma once

#include <QtCore/QString>

#include <optional>

namespace purgo {

/// The MD5 digest of the text's UTF-8 bytes as 32 lower-case hexadecimal digits. Nothing when
/// the text cannot be encoded as UTF-8 (it holds an unpaired surrogate).
[[nodiscard]] std::optional<QString> md5HexString(const QString &text);

/// A stable identifier that does not show the one it is made from: with s the identifier
/// without "-", the MD5 (md5HexString) of its last 5 characters, then the characters between,
/// then its first 5. For a 36-character UUID the hashed text is s[27..31] + s[5..26] + s[0..4].
/// Used to hash machine identifiers for reports and statistics.
[[nodiscard]] std::optional<QString> makeAnonymousIdentifier(const QString &identifier);

} // namespace purgo
