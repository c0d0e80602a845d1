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
/// second is the later version), 0 (the same) or -1 (ascending: the second is earlier). It reads
/// digits alone ("1.0b7" as 1.7), so it never decides whether an update is newer or older (that
/// is `compareReleaseVersions`): it orders system versions and the program's own versions.
///
///     if (compareVersionStrings(kernelRelease, minimum) != 1) ...
[[nodiscard]] int compareVersionStrings(const QString &first, const QString &second);

/// The one order of releases, for every decision whether an update is newer or older (1: `second`
/// is the later version, 0: the same, -1: earlier; nothing: they cannot be ordered). A version
/// text (surrounding white space aside) begins, after at most one lower-case "v" ("v1.0.15" reads
/// as "1.0.15"; "V2.0", "v" alone and "vv1" do not read), with dot-separated numbers of ASCII digits, which
/// decide first (a missing number counts as 0: "1.0" equals "1.0.0" and "1.0."). What may follow
/// them:
/// - a pre-release marker, directly or after one "-", "_" or ".": "d" or "dev" below "a" or
///   "alpha" below "b" or "beta" below "rc" (any case), optionally followed, again directly or
///   after one such separator, by its number; a pre-release orders below its release:
///   "1.0b7" < "1.0" < "1.5", "1.4-rc9" < "1.4", "2.0.0-beta.2" < "2.0.0-rc.1";
/// - any other annotation that begins, directly or after one separator, space or "+", with
///   neither a digit nor another of those ("128.5.0esr", "1.0 (45)", "1.2+build.5"): with equal
///   numbers it orders only against the very same annotation (equal), else the two cannot be
///   ordered.
/// Anything else cannot be ordered ("V2", "1..2", "1.2-3": a digit after the numbers might be one
/// more number), nor two texts with equal numbers of which one has an annotation. A text of
/// white space only (no version stated) is earlier than every version it reads. It is a partial
/// order: where it answers, it is antisymmetric and transitive.
///
///     const std::optional<int> order = compareReleaseVersions(installed, update);
///     if (!order || *order < 0) refuse();
[[nodiscard]] std::optional<int> compareReleaseVersions(const QString &first, const QString &second);

/// True when `candidate` is later than `installed` by `compareReleaseVersions`; false when it is
/// not or they cannot be ordered.
///
///     if (isLaterRelease(installed.version, offered)) offer();
[[nodiscard]] bool isLaterRelease(const QString &installed, const QString &candidate);

} // namespace purgo
