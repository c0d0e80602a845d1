#pragma once

#include <QtCore/QString>
#include <QtCore/QVariant>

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
};

} // namespace purgo::platform
