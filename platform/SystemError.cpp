#include "platform/SystemError.h"

#include <cerrno>
#include <cstring>

namespace purgo::platform::internal {

Error systemError(int err, const QString &what, Error::PlatformCode otherwise)
{
    const QString message = QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(::strerror(err)));
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return Error::platform(Error::NotFound, message);
    case EACCES:
    case EPERM:
        return Error::platform(Error::PermissionDenied, message);
    default:
        return Error::platform(otherwise, message);
    }
}

} // namespace purgo::platform::internal
