#pragma once

#include <unistd.h>
#include <utility>

namespace purgo::platform {

/// A file descriptor that closes when its holder goes; moves, never copies. `fd` is -1 when
/// there is none.
///
///     const OwnedFd folder(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
///     if (folder.fd < 0)
///         return posixError(errno);
struct OwnedFd
{
    int fd = -1;

    OwnedFd() = default;
    explicit OwnedFd(int value) : fd(value) {}
    OwnedFd(const OwnedFd &) = delete;
    OwnedFd &operator=(const OwnedFd &) = delete;
    OwnedFd(OwnedFd &&other) noexcept : fd(std::exchange(other.fd, -1)) {}
    OwnedFd &operator=(OwnedFd &&other) noexcept
    {
        if (this != &other) {
            if (fd >= 0)
                ::close(fd);
            fd = std::exchange(other.fd, -1);
        }
        return *this;
    }
    ~OwnedFd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace purgo::platform
