#pragma once

#include "platform/Error.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>

namespace purgo::platform {

/// Moves an item out of a folder that another user may change (a user's Trash) into its place
/// in a folder of root's, so that nothing but the expected item ever stands in the destination.
///
/// The item goes first into a folder made for the move inside the destination folder (so on its
/// volume), owned by the running user and open to nobody else; only there, where nobody else can
/// swap it, is it checked (`isExpected`), and only then does it take its name in the destination.
/// What fails the check was never the expected item: it goes back to the source folder, under
/// its own name when that is free, else under a fresh one; when neither can be had it stays in
/// the private folder, which the error names. The expected item that finds its name taken goes
/// back the same way. Never replaces anything; every step is by descriptor, without links.
///
///     const auto moved = StagedMove::move({trashFd, name, trashedPath}, {folderFd, finalName, originalPath},
///                                         [](int folder, const QByteArray &entry) { return isTheOne(folder, entry); });
class StagedMove final
{
public:
    StagedMove() = delete;

    struct Place
    {
        int folderFd = -1;
        QByteArray name;
        /// For messages.
        QString path;
    };
    struct Outcome
    {
        /// Where the item that did not take its place went: its name in the source folder
        /// (empty when it went in), or the path of the private folder that keeps it.
        QByteArray backInSourceAs;
        QString keptIn;
    };

    /// The moments a test may stop the move at, as another user's program could.
    enum class Step {
        /// The private folder is made and the item about to leave the source folder.
        privateFolderMade,
        /// The item is in the private folder, not yet checked: its name in the source is free.
        takenIn,
    };

    /// Moves `from` to `to` as above. `isExpected` is asked about the item in the private folder
    /// (that folder's descriptor and the entry's name). On success `outcome` is untouched; on a
    /// failure it says where the item went. PermissionDenied when the item was not the expected
    /// one, AlreadyExists when its name in the destination was taken, else the system's error.
    [[nodiscard]] static Result<void> move(const Place &from, const Place &to,
                                           const std::function<bool(int folderFd, const QByteArray &name)> &isExpected,
                                           Outcome *outcome = nullptr);

    /// Tests only: called at each step; empty removes it.
    static void setPauseForTesting(std::function<void(Step)> pause);
};

} // namespace purgo::platform
