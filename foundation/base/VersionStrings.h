#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace purgo {

/// The version components of a text, as every update check reads them:
/// 1. the text before the first space (" "), or the whole text;
/// 2. split at every ".";
/// 3. each piece keeps only its numeric characters (Unicode: digits of any script, fractions,
///    Roman numeral letters);
/// 4. a piece left empty, or one that is no signed 64-bit decimal number (it holds a numeric
///    character other than 0-9, or exceeds 9223372036854775807), is dropped whole.
/// The pieces keep their leading zeros. "2.1-rc3" gives {"2", "13"}, "1.0 (45)" {"1", "0"},
/// "build 5" nothing.
[[nodiscard]] QStringList versionComponents(const QString &text);

/// Orders the version text `second` (as a rule the candidate) against `first` (as a rule the
/// installed version) by their components: the shorter list is padded with zeros and the
/// components compare by value, left to right ("01" equals "1"). Answers 1 (descending: the
/// second is the later version), 0 (the same) or -1 (ascending: the second is earlier).
///
///     if (compareVersionStrings(installed, offered) == 1) offerUpdate();
[[nodiscard]] int compareVersionStrings(const QString &first, const QString &second);

/// Orders two version texts the way a decision that must not be fooled needs them: as
/// `compareVersionStrings` (1: `second` is the later version, 0: the same, -1: earlier), but only
/// for texts it can read whole, and with a pre-release below its release. A text is read when it
/// is (surrounding white space aside) dot-separated numbers of ASCII digits, optionally followed,
/// directly or after one "-", "_" or ".", by a pre-release marker ("d" or "dev" below "a" or
/// "alpha" below "b" or "beta" below "rc", any case) and optionally, again directly or after one
/// such separator, its number: "1.0b7" < "1.0" < "1.5", "1.4-rc9" < "1.4", "2.0.0-beta.2" <
/// "2.0.0-rc.1". Anything else ("1.0 (45)", "v2", "1.2+build", "1.0pre") cannot be ordered
/// safely: nothing.
///
///     const std::optional<int> order = compareReleaseVersions(installed, update);
///     if (!order || *order < 0) refuse();
[[nodiscard]] std::optional<int> compareReleaseVersions(const QString &first, const QString &second);

} // namespace purgo
