#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <cstdint>
#include <optional>

/// Text, size-text and path helpers that the whole application shares. All functions may be
/// called from any thread. Lengths and positions count UTF-16 code units, as QString does.
namespace purgo {

namespace StringExtra {

/// True when `string` ends with `suffix`, compared without regard to case; false for an empty
/// suffix.
[[nodiscard]] bool hasCaseInsensitiveSuffix(const QString &string, const QString &suffix);

/// `string` with its first occurrence of `target` (case-sensitive) replaced; unchanged when
/// there is none or `target` is empty.
[[nodiscard]] QString stringByReplacingFirstOccuranceOfString(const QString &string, const QString &target,
                                                              const QString &replacement);

/// The value when it holds a string, otherwise nothing.
[[nodiscard]] std::optional<QString> asString(const QVariant &object);

/// True when `string` consists of `n` equal consecutive parts. n < 2 is always true (also for an
/// empty string); an empty string is false for n ≥ 2.
[[nodiscard]] bool containsEqualPartsCount(const QString &string, std::int64_t n);

/// The text inside the first pair of parentheses ("Name (x86) (arm)" → "x86"; "a () b" → ""),
/// or nothing when there is no pair. Does not cross line ends.
[[nodiscard]] std::optional<QString> extractTextBetweenBrackets(const QString &string);

} // namespace StringExtra

namespace StringFileSize {

/// The file-style byte-count text (multiples of 1000, localised) as the system shows file sizes.
[[nodiscard]] QString convertToStringFromFileSize(std::uint64_t byteCount);

} // namespace StringFileSize

namespace StringFileManager {

/// The name under which the file manager shows the item at `path`.
[[nodiscard]] QString getDisplayNameAtPath(const QString &path);

/// A file name that does not exist in `folder` yet: `fileName` itself, else "name 2.ext",
/// "name 3.ext", … (tested without following links). Only the name is returned.
[[nodiscard]] QString getNameForCopiedFile(const QString &fileName, const QString &toFolder);

/// The localised size-unit symbols from the byte upwards ("B", "KB", "MB", …), read once.
[[nodiscard]] const QStringList &allSizeMetrics();

/// [number text, unit text] of a memory size. Below 1000 bytes: the count followed by a no-break
/// space, and the kilobyte symbol.
[[nodiscard]] QStringList formatMemoryComponents(std::uint64_t byteCount);

/// "number unit" of a memory size; the short form shows one fraction digit less.
[[nodiscard]] QString formatMemoryString(std::uint64_t byteCount, bool shortForm);

/// The current locale's decimal separator.
[[nodiscard]] QString decimalSeparator();

} // namespace StringFileManager

namespace StringParentFolder {

/// True when `path` lies strictly inside `folder`, compared by whole path components after
/// cleaning both ("/Users/ann" is not inside "/Users/an"; "/a/../b" is not inside "/a").
[[nodiscard]] bool isInFolder(const QString &path, const QString &folder);

/// The outermost enclosing application, preference-pane or kernel-extension bundle of `path`
/// (never `path` itself nor its parent folder), or nothing.
[[nodiscard]] std::optional<QString> parentBundlePath(const QString &path);

} // namespace StringParentFolder

} // namespace purgo
