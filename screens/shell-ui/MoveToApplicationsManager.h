#pragma once

#include "toolkit/cocoa/SystemAlert.h"

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

namespace purgo {

/// Offers to move the running application into the local Applications folder when it runs from
/// anywhere else (a disk image, the Downloads folder), because the companions can only be
/// registered from an Applications folder. After a move it lets go of its place as the running
/// copy, starts the moved copy and quits; when the copy does not start, it says so first, and
/// when nothing arrived it stays and says that.
///
/// Not forced, the offer has a "do not show again" box whose choice is kept under
/// "suppressAlertMoveScoperToApplications"; a forced offer ignores that choice and never sets it.
/// GUI thread.
class MoveToApplicationsManager final
{
public:
    using Completion = std::function<void(bool alreadyInApplications)>;
    using MoveCompletion = std::function<void(const QString &destinationPath)>;

    /// What the manager does outside itself; tests give scripted parts.
    struct Environment
    {
        /// Shows the alert as a sheet of the window, or modally without one; the handler gets the
        /// response. Default: `tq_beginSheetModalForWindow`, else `runModal`.
        std::function<void(const SystemAlertPtr &alert, QWidget *window, SheetCompletion handler)> presentAlert;
        /// Moves the bundle (`MoveToApplicationsPerformer::moveAppAtPath`); the completion gets the
        /// destination, or nothing when the move failed.
        std::function<void(const QString &from, const QString &to,
                           std::function<void(std::optional<QString> destination)> completion)>
            moveApp;
        /// Starts the application at a path; true when it started. Default: the workspace.
        std::function<bool(const QString &bundlePath)> launchApplication;
        /// Stops answering as the program's running copy, so that the moved copy, started next,
        /// does not hand itself over to this one and end. Default: nothing.
        std::function<void()> releaseRunningCopy;
        /// Quits the running application, whatever shows (a review panel, sheets). Default: quits
        /// the application object.
        std::function<void()> terminate;
    };

    static inline const QString suppressKey = QStringLiteral("suppressAlertMoveScoperToApplications");

    [[nodiscard]] static MoveToApplicationsManager &shared();

    /// The offer; after a move the moved copy is started and this one quits (it stays when the
    /// start failed and nothing is at the destination). The completion gets true when the
    /// application already runs from an Applications folder, false otherwise.
    void tryToMoveToApplicationsForce(bool force, QWidget *window, Completion completion);
    /// The offer itself; `moveCompletion` gets the destination once the move has been made.
    void copyAppToApplicationsForce(bool force, QWidget *window, MoveCompletion moveCompletion, Completion completion);

    /// Forgets the "do not show again" choice.
    static void resetDontShowState();
    /// The local domain's Applications folder.
    [[nodiscard]] static QString localApplicationsDirectory();
    /// The offer's alert: move and cancel (forced) or later (not forced) buttons, the texts with
    /// the product name, and the suppression box when not forced.
    [[nodiscard]] static SystemAlertPtr buildMoveToApplicationsAlert(bool force, const QString &appPath, const QString &toPath);

    /// Where the bundle would go: the folder joined with its file name, else "<product> (n).<ext>"
    /// for the first n from 1 whose name is free.
    [[nodiscard]] static QString destinationPath(const QString &bundlePath, const QString &folder);

    [[nodiscard]] const Environment &environment() const { return m_environment; }
    /// Replaces the parts that are set in `environment` (tests); unset parts keep the defaults.
    void setEnvironment(Environment environment);
    void resetEnvironment();

private:
    MoveToApplicationsManager();
    void afterMove(const QString &destination, QWidget *window) const;

    Environment m_environment;
};

} // namespace purgo
