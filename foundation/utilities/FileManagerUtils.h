#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <optional>

/// File-manager helpers: the Trash path, locked-file and link tests, fresh temporary paths.
/// Paths are physical. All functions may be called from any thread.
namespace purgo::FileManagerUtils {

/// The user's Trash folder with a trailing "/" (created when missing); nothing while it cannot
/// be found. Kept once found (per home folder).
[[nodiscard]] std::optional<QString> getTrashPath();

/// True when the item carries the immutable ("locked") flag; false when it cannot be read.
[[nodiscard]] bool isFileLocked(const QString &path);

/// True when `path` lies inside the Trash folder (the Trash folder itself is not "in" it).
[[nodiscard]] bool isFileInTrash(const QString &path);

/// A path that does not exist yet inside the private temporary folder of this process: ten (or
/// more) random letters and digits, then "." and `extension` when one is given. Nothing is
/// created; empty when the private folder cannot be made. Never a shared "/tmp" path.
[[nodiscard]] QString getTempFilePathWithExt(const QString &extension = {});

/// A new, empty, private (0700) folder inside the private temporary folder; empty when none
/// could be made. Unlike a path that merely did not exist when it was chosen, the folder is
/// created exclusively, so no other item can be there.
[[nodiscard]] QString getTempFolderPath();

/// `length` characters drawn uniformly from "a–z A–Z 0–9"; empty for length ≤ 0.
[[nodiscard]] QString randomStringWithLength(std::int64_t length);
/// The same from `alfabet`; empty when the alphabet is empty.
[[nodiscard]] QString randomStringWithLength(std::int64_t length, const QString &withAlfabet);

/// True when something is at `path`, a dangling symbolic link included. `isDirectory`, when
/// given, tells whether the item (or the folder a link points to) is a folder; false for a
/// dangling link or a missing path.
[[nodiscard]] bool fileExistsWithoutTraversingSymbolicLinkAtPath(const QString &path, bool *isDirectory = nullptr);

/// True when the item at `path` is itself a symbolic link.
[[nodiscard]] bool isFileAtPathSymbolicLink(const QString &path);

} // namespace purgo::FileManagerUtils
