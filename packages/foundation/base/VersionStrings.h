#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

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

} // namespace purgo
