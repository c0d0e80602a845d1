#pragma once

#include "platform/Error.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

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
};
using UpdateInstallerPtr = std::shared_ptr<UpdateInstaller>;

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
