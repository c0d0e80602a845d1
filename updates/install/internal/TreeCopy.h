#pragma once

#include "platform/Error.h"

#include <QtCore/QString>

namespace purgo::internal {

/// Copies the item at `source` (a file, a folder with what it holds, or a link) to `target`,
/// which must not exist. Links are copied as links and never followed; files and folders keep
/// their modes without set-user-ID, set-group-ID and sticky bits; devices, fifos and sockets
/// are left out. Everything is created new (O_EXCL, O_NOFOLLOW). On failure what was made is
/// removed.
[[nodiscard]] platform::Result<void> copyTree(const QString &source, const QString &target);

/// Moves the item at `source` to `target` (which must not exist) with rename; across file
/// systems it copies (`copyTree`) and removes the source.
[[nodiscard]] platform::Result<void> moveTree(const QString &source, const QString &target);

} // namespace purgo::internal
