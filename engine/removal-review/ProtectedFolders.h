#pragma once

#include <QtCore/QString>

namespace purgo {

/// The folders a removal never takes as a whole, whatever asked for them: the root, "/System",
/// "/Library", "/Applications", "/Users", "/private", "/Volumes", the home folder, "~/Library",
/// every folder directly inside "/Library" or "~/Library", and Trash folders (".Trash",
/// ".Trashes"); also any folder that holds one of these. Paths are physical (see SystemRoot).
class ProtectedFolders final
{
public:
    ProtectedFolders() = delete;

    /// True when `path` (absolute, cleaned) is a protected folder or an ancestor of one.
    [[nodiscard]] static bool isProtected(const QString &path);
    /// True when `path` is absolute and clean: no "." or ".." component, no doubled or trailing
    /// slash, no NUL character.
    [[nodiscard]] static bool isCleanAbsolutePath(const QString &path);
    /// True when `path` lies inside the system root or the home folder (by components).
    [[nodiscard]] static bool isInsideRootOrHome(const QString &path);
};

} // namespace purgo
