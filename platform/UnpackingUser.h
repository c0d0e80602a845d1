#pragma once

#include "platform/Error.h"
#include "platform/OwnedFd.h"
#include "platform/ProcessRunner.h"

#include <optional>
#include <sys/types.h>

namespace purgo::platform {

/// A user id of its own that root runs the unpackers and readers of a user's bytes as, fresh for
/// each run: never root, never the requesting user, with no account and no group of the system's
/// database, held by no process, in no range of ids handed out for user namespaces (/etc/subuid,
/// /etc/subgid) and mapped into none that runs, drawn at random from a span of 2^24 ids far above
/// every range systems hand out, so that no file outside the run is that user's either. A run
/// holds it through its `UnpackingTurn`, and the sandbox's pid namespace ends whatever the run
/// started with it.
struct UnpackingUser
{
    uid_t uid = 0;
    gid_t gid = 0;

    /// The first id of the span the ids are drawn from, and its length.
    static constexpr uid_t FirstId = 0x71000000u;
    static constexpr uid_t IdCount = 0x01000000u;

    /// A fresh id as above (the same as user and group); nothing when none was found.
    [[nodiscard]] static std::optional<UnpackingUser> unused();
    /// Whether any process (any thread of one) that has not ended holds `id` as a user or group
    /// id, real, effective, saved or for the file system; nothing when "/proc" cannot be read.
    [[nodiscard]] static std::optional<bool> heldByAProcess(uid_t id);
};

/// What a run over a user's bytes may do, set in `options`: as `user` when one is given (root
/// only), with no supplementary groups and no capabilities; never new privileges; at most
/// `maxDescriptors` descriptors at once and no file longer than `maxFileBytes`.
void confineUnpacker(ProcessOptions &options, const std::optional<UnpackingUser> &user, qint64 maxFileBytes, int maxDescriptors);

/// A run's hold on its unpacking user while it lives: one run at a time holds an id, whichever
/// process of root takes it (a lock in a folder of root's alone, waited for a few seconds at most:
/// ids are fresh for each run, so a wait means another run was handed the same one), and nothing
/// holds the id when it is taken. Nothing is killed: the sandbox's pid namespace ends the run's
/// processes with it, and `checkEnded` says whether any is left.
class UnpackingTurn final
{
public:
    explicit UnpackingTurn(const UnpackingUser &user);
    ~UnpackingTurn();
    UnpackingTurn(const UnpackingTurn &) = delete;
    UnpackingTurn &operator=(const UnpackingTurn &) = delete;

    /// Nothing when the turn was taken and no process held the user; else why not.
    [[nodiscard]] Result<void> taken() const;
    /// Nothing once no process holds the user any more (waiting a moment for the last ones to be
    /// reaped); else an error: something of the run outlived it.
    [[nodiscard]] Result<void> checkEnded() const;

private:
    uid_t m_uid;
    OwnedFd m_lock;
    QByteArray m_lockName;
    std::optional<Error> m_error;
};

} // namespace purgo::platform
