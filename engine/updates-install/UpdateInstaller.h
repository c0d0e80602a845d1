#pragma once

#include "platform/Error.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

#include <sys/types.h>

namespace purgo {

/// The downloaded archive an unpacked update came out of, with the signatures its feed gave
/// (base64; empty when it gave none).
struct SignedArchive
{
    QString path;
    QByteArray edSignature;
    QByteArray dsaSignature;
};

/// Puts an unpacked update in the place of the installed application.
class UpdateInstaller
{
public:
    using Completion = std::function<void(bool success, const std::optional<platform::Error> &error)>;
    using Progress = std::function<void(double part)>;

    virtual ~UpdateInstaller() = default;
    /// Calls `completion` exactly once.
    virtual void install(const QString &oldApplication, const QString &update, const std::optional<QString> &receipt,
                         Completion completion, Progress progress) = 0;
    /// Asks a running installation to stop; the completion still comes.
    virtual void stop() = 0;
    /// True for the installer that goes through the privileged helper.
    [[nodiscard]] virtual bool isPrivileged() const { return false; }
    /// The archive the next `install`'s bundle came out of, whose signature a key of the
    /// installed application verified: an installer that acts with other rights than the user's
    /// hands it over to be checked again there. The others need it not.
    virtual void setSignedArchive(const SignedArchive &archive) { (void)archive; }
};
using UpdateInstallerPtr = std::shared_ptr<UpdateInstaller>;

/// Makes the privileged installer, through which packages and bundles the user cannot put in
/// place alone are installed: the start-up wiring sets its maker beside the update performers'
/// makers (`UpdatePerformerFactory`), and every performer asks for the installer here.
class UpdateInstallerFactory final
{
public:
    using Maker = std::function<UpdateInstallerPtr()>;
    UpdateInstallerFactory() = delete;

    /// The maker of the privileged installer (start-up wiring; tests). Without one a privileged
    /// installation fails with `CIFailedInstallHelper`.
    static void setPrivilegedMaker(Maker maker);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasPrivilegedMaker();
    /// A privileged installer from the maker (one that always fails without a maker).
    [[nodiscard]] static UpdateInstallerPtr makePrivileged();
};

/// Replaces an application in place without ever leaving the user without one: the update is
/// moved (across file systems: copied) into a hidden folder beside the application, the two are
/// swapped in one step (`renameat2(RENAME_EXCHANGE)`), and only then the old one goes to the
/// Trash; when that fails they are swapped back and the old application stays untouched.
class BundleSwap final
{
public:
    BundleSwap() = delete;

    /// The file steps a test can make fail.
    enum class Step { move, copy, swap, trash };
    /// `fault` answers an errno to fail a step with, or 0 (tests). Empty: none.
    static void setFaultForTesting(std::function<int(Step)> fault);

    using Trasher = std::function<platform::Result<QString>(const QString &path)>;
    /// Replaces `oldApplication` by `update`; `trash` moves the replaced bundle to a Trash.
    [[nodiscard]] static platform::Result<void> replace(const QString &oldApplication, const QString &update,
                                                        const Trasher &trash);

    /// An item: a name below a folder held open.
    struct Place
    {
        int folderFd = -1;
        QByteArray name;
    };
    /// An item on disk by device and inode.
    struct Identity
    {
        dev_t device = 0;
        ino_t inode = 0;
        friend bool operator==(const Identity &, const Identity &) = default;
    };
    /// Moves the item `name` below the folder open as `folderFd` to a Trash; `path` names it in
    /// messages.
    using PlaceTrasher = std::function<platform::Result<QString>(int folderFd, const QByteArray &name, const QString &path)>;
    /// `replace` on items reached only through the folders held open: the hidden folder is made
    /// and every rename, copy and removal is made relative to a descriptor, so a link put on the
    /// way leads nowhere. With `expected`, the old application must be that item, both when the
    /// replacement begins and when the two swap places (else it is swapped back and refused).
    /// `oldPath` names the old application in messages.
    [[nodiscard]] static platform::Result<void> replaceAt(const Place &oldApplication, const Place &update,
                                                          const QString &oldPath, const PlaceTrasher &trash,
                                                          const std::optional<Identity> &expected = std::nullopt);
};

/// The in-process installer: the user's own rights, `BundleSwap` with the user's Trash. Its stop
/// does nothing; an installation that started runs to its end.
class SimpleUpdaterInstaller final : public UpdateInstaller
{
public:
    void install(const QString &oldApplication, const QString &update, const std::optional<QString> &receipt,
                 Completion completion, Progress progress) override;
    void stop() override {}
};

} // namespace purgo
