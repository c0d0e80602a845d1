#pragma once

#include "platform/Error.h"
#include "platform/OwnedFd.h"
#include "platform/ProcessRunner.h"

#include <optional>
#include <sys/types.h>

namespace purgo::platform {

/// A user id of its own that root runs the unpackers and readers of a user's bytes as: never
/// root, never the requesting user, with no account and no group of the system's database. One
/// run at a time is that user on the system (`UnpackingTurn`), and nothing it starts outlives its
/// turn.
struct UnpackingUser
{
    uid_t uid = 0;
    gid_t gid = 0;

    /// The first of the ids 65533 down to 65520 that no account and no group holds; nothing when
    /// none is free.
    [[nodiscard]] static std::optional<UnpackingUser> unused();
};

/// What a run over a user's bytes may do, set in `options`: as `user` when one is given (root
/// only), with no supplementary groups and no capabilities; never new privileges; at most
/// `maxDescriptors` descriptors at once and no file longer than `maxFileBytes`.
void confineUnpacker(ProcessOptions &options, const std::optional<UnpackingUser> &user, qint64 maxFileBytes, int maxDescriptors);

/// The unpacking user's turn on the system while it lives: one at a time, whichever process of
/// root takes it (a lock in a folder of root's alone), every process of that user ended when it
/// is taken and again by `endProcesses`, so that nothing of another run goes on beside this one.
class UnpackingTurn final
{
public:
    explicit UnpackingTurn(const UnpackingUser &user);
    UnpackingTurn(const UnpackingTurn &) = delete;
    UnpackingTurn &operator=(const UnpackingTurn &) = delete;

    /// Nothing when the turn was taken and nothing of the user's runs any more; else why not.
    [[nodiscard]] Result<void> taken() const;
    /// Ends every process the user runs (the run's own and what it left behind).
    [[nodiscard]] Result<void> endProcesses() const;

private:
    uid_t m_uid;
    OwnedFd m_lock;
    std::optional<Error> m_error;
};

} // namespace purgo::platform
