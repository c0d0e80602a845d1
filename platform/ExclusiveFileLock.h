#pragma once

#include "platform/Error.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace purgo::platform::internal {

/// An exclusive flock on ".<name>.lock" beside a file, held for the object's lifetime, so that
/// processes changing the file one after another never lose each other's change. The folder is
/// created when missing; the lock file goes when the lock is let go.
class ExclusiveFileLock final
{
public:
    explicit ExclusiveFileLock(const QString &guardedFilePath);
    ~ExclusiveFileLock();
    ExclusiveFileLock(const ExclusiveFileLock &) = delete;
    ExclusiveFileLock &operator=(const ExclusiveFileLock &) = delete;

    /// Set when the lock could not be taken.
    [[nodiscard]] const std::optional<Error> &error() const { return m_error; }

private:
    QByteArray m_path;
    int m_fd = -1;
    std::optional<Error> m_error;
};

} // namespace purgo::platform::internal
