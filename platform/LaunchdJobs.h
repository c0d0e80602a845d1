#pragma once

#include "platform/Error.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <optional>

namespace purgo::platform {

/// The jobs launchd has loaded, by domain: each job a dictionary with (at least) "Label" and, as
/// launchd reports them, "PID", "EnableTransactions", "ProgramArguments" and "OnDemand".
///
/// Stand-in: each domain's loaded jobs are a property-list array of job dictionaries in a file
/// under the system root, "/private/var/db/launchd-standin/system.plist" for the system domain
/// and "/private/var/db/launchd-standin/gui-<uid>.plist" for the user's. A missing or unreadable
/// file means no loaded jobs; entries that are not dictionaries are left out.
///
/// Thread-safe (reads the file at each call).
class LaunchdJobs final
{
public:
    LaunchdJobs() = delete;

    enum class Domain { user, system };

    /// The job dictionaries of the domain, in the file's order.
    [[nodiscard]] static QVariantList jobDictionaries(Domain domain);
    /// The stand-in file of the domain (physical path under the system root).
    [[nodiscard]] static QString standInFilePath(Domain domain);

    // What the launchd tool's legacy "load" and "unload" do to the stand-in (the program
    // `purgo-launchctl` runs these).

    /// The overrides the flag -w records, beside the domain's file ("overrides-system.plist",
    /// "overrides-gui-<uid>.plist"): a dictionary of labels, each {"Disabled": bool}.
    [[nodiscard]] static QString overridesFilePath(Domain domain);
    /// The recorded override of a label; none when nothing was recorded.
    [[nodiscard]] static std::optional<bool> overrideDisabled(Domain domain, const QString &label);
    /// The domain a job file is loaded into: the system's for a daemon of the system's
    /// "/Library/LaunchDaemons" (or "/System/Library/LaunchDaemons"), the user's otherwise.
    [[nodiscard]] static Domain domainForJobFile(const QString &physicalPath);

    struct Change
    {
        bool load = true;
        /// -w: record the job as enabled (load) or disabled (unload) in the overrides.
        bool writeOverride = false;
        /// -F: load even when the job is disabled.
        bool force = false;
    };
    /// Loads or unloads the job described by the property list at `physicalPath` (a regular
    /// file, not a link, with a "Label" text) in its domain. Loading adds the job's dictionary
    /// ("Label", "Program", "ProgramArguments", and "OnDemand" unless it keeps itself alive),
    /// replacing one of the same label; a disabled job (its override, else its own "Disabled")
    /// is refused unless forced or enabled by -w. Unloading removes the label's entries; a job
    /// that was not loaded is left as it is. The files change under one lock, atomically.
    ///
    /// A job switched off and on again comes back as it was: unloading a loaded job (or
    /// recording an override for it) keeps what it took out beside the store
    /// (`parkedJobsFilePath`), and loading the same job file again puts back that very entry
    /// (its running instance and every key it had) at its place among the others, and the
    /// override as it was (none when there was none). When the result is what the store or the
    /// overrides held before a switch, their files are written back byte for byte as they were
    /// (an overrides file that did not exist is removed). A job file changed meanwhile loads
    /// anew.
    [[nodiscard]] static Result<void> changeJob(const QString &physicalPath, const Change &change);
    /// What unloading kept for loading again, beside the domain's store ("parked-system.plist",
    /// "parked-gui-<uid>.plist"); there only while a job is switched off. A switch changes its
    /// own job's record alone: a job whose file is away meanwhile (in the Trash, or a job file
    /// written anew at each switch) keeps its record until that job is switched again.
    [[nodiscard]] static QString parkedJobsFilePath(Domain domain);
};

} // namespace purgo::platform
