#pragma once

#include "platform/Error.h"

#include <QtCore/QString>

namespace purgo::platform::internal {

/// The error for a failed system call: "<what>: <the system's text for err>". A missing entry
/// (ENOENT, ENOTDIR) is NotFound, a refusal (EACCES, EPERM) PermissionDenied, any other error
/// `otherwise`; a caller that tells more errors apart passes the code it chose for them.
[[nodiscard]] Error systemError(int err, const QString &what, Error::PlatformCode otherwise = Error::IoError);

} // namespace purgo::platform::internal
