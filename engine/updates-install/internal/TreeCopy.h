#pragma once

#include "platform/Error.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace purgo::internal {

/// Copies the item at `source` (a file, a folder with what it holds, or a link) to `target`,
/// which must not exist. Links are copied as links and never followed; files and folders keep
/// their modes without set-user-ID, set-group-ID and sticky bits; devices, fifos and sockets
/// are left out. Everything is created new (O_EXCL, O_NOFOLLOW). On failure what was made is
/// removed.
[[nodiscard]] platform::Result<void> copyTree(const QString &source, const QString &target);

/// `copyTree` from `fromName` below the folder open as `fromDir` to `toName` below `toDir`,
/// reached through those descriptors only; on failure what was made is removed the same way.
[[nodiscard]] platform::Result<void> copyTreeAt(int fromDir, const QByteArray &fromName, int toDir, const QByteArray &toName);

/// Removes `name` below the folder open as `dir` with what it holds; links are removed, never
/// followed.
void removeTreeAt(int dir, const QByteArray &name);

/// Moves the item at `source` to `target` (which must not exist) with rename; across file
/// systems it copies (`copyTree`) and removes the source.
[[nodiscard]] platform::Result<void> moveTree(const QString &source, const QString &target);

} // namespace purgo::internal
