#pragma once

#include "foundation/base/Atomic.h"
#include "platform/Clock.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <functional>
#include <mutex>
#include <optional>

namespace purgo {

/// Display names of paths (as file lists show them) from a process-wide cache; each lookup of
/// the system gets at most 1 ms, after which the last path component stands in.
///
/// A path whose lookup timed out is asked again once `RetryAfterMs` have passed (until then its
/// last path component is answered), rather than keeping the stand-in for the life of the
/// process; names that were found stay cached.
///
/// The time limit comes from a runner the program installs at start (the foundation's
/// time-limited performer); without one the lookup runs inline. Any thread may ask; lookups run
/// one at a time.
class DisplayNameCacher final
{
public:
    /// Runs `lookup` for at most `maxTime` seconds; nothing when it did not finish in time.
    /// `identifier` names an overrun in the log.
    using BoundedRunner = std::function<std::optional<QString>(double maxTime, const QString &identifier,
                                                               std::function<QString()> lookup)>;
    /// The system's display-name lookup for a path.
    using Lookup = std::function<QString(const QString &path)>;

    static constexpr double TimeLimitSeconds = 0.001;
    static constexpr qint64 RetryAfterMs = 60 * 1000;
    /// Remembered time-outs beyond this many are forgotten (they are then simply asked again).
    static constexpr qsizetype MaxRememberedTimeouts = 10000;

    [[nodiscard]] static DisplayNameCacher &shared();
    /// Sets the runner of the shared cacher (the program does this once at start).
    static void setSharedBoundedRunner(BoundedRunner runner);

    /// A cacher of its own (tests). Empty arguments mean the defaults.
    DisplayNameCacher(Lookup lookup, BoundedRunner runner, platform::ClockPtr clock);
    DisplayNameCacher(const DisplayNameCacher &) = delete;
    DisplayNameCacher &operator=(const DisplayNameCacher &) = delete;

    [[nodiscard]] bool useSimplified() const { return m_useSimplified.value(); }
    void setUseSimplified(bool value) { m_useSimplified.setValue(value); }

    [[nodiscard]] QString displayNameAtPath(const QString &path);

    void setBoundedRunner(BoundedRunner runner);
    /// Whether lookups run under a runner's time limit (else inline).
    [[nodiscard]] bool hasBoundedRunner() const;
    /// True when a name is cached for `path` (tests and diagnostics).
    [[nodiscard]] bool isCached(const QString &path) const;

    /// The stand-in for the platform's lookup: the last path component, with the ".app"
    /// extension hidden as the file browser hides it, and the ".localized" suffix of a
    /// localised folder removed. No file-system access.
    [[nodiscard]] static QString platformDisplayName(const QString &path);

private:
    const Lookup m_lookup;
    const platform::ClockPtr m_clock;
    Atomic<bool> m_useSimplified{false};

    mutable std::mutex m_lock;                // Guards the members below; held during a lookup.
    BoundedRunner m_runner;
    QHash<QString, QString> m_cache;
    QHash<QString, qint64> m_timedOutUntil;   // path → monotonic time of the next attempt
};

/// `NSFileManager(Utils) tq_displayNameAtPath:`: the shared cacher's answer.
[[nodiscard]] QString tq_displayNameAtPath(const QString &path);

} // namespace purgo
