#pragma once

#include "platform/UserDefaults.h"

#include <QtCore/QString>

#include <optional>

namespace purgo {

/// The analytics package's persistent state in a user-defaults suite (the standard one unless
/// told otherwise): launch count, launch times, the installation's client identifier and the
/// user's consent to anonymous usage statistics.
///
/// The consent's key is "a_sendAnonymousData". The application's older key
/// "KEY_sendAnonymousData" is still read when the new one holds nothing, but never written.
///
/// Thread-safe as the suite is.
///
///     AnalyticsDefaults::migrateToNewAnalyticsUD();   // first thing at start
///     if (AnalyticsDefaults().sendAnonymousData()) ...
class AnalyticsDefaults final
{
public:
    explicit AnalyticsDefaults(platform::UserDefaultsPtr defaults = {});

    /// The older key of the consent, read as a fallback only.
    [[nodiscard]] static QString legacySendAnonymousDataKey();

    /// Moves the values of the older "ga…" keys to their current keys (a present old value wins)
    /// and removes the old keys, then synchronises. Runs at every start; later runs change nothing.
    static void migrateToNewAnalyticsUD();
    void migrate();

    /// "a_numberOfLaunches", 0 when absent.
    [[nodiscard]] qint64 numberOfLaunches() const;
    void setNumberOfLaunches(qint64 count);

    /// The consent: "a_sendAnonymousData", else "KEY_sendAnonymousData", else true.
    [[nodiscard]] bool sendAnonymousData() const;
    void setSendAnonymousData(bool send);

    /// Seconds since 1970 of the first launch; stores the current time when absent.
    [[nodiscard]] double firstLaunchTimeStamp();
    /// Seconds since 1970 of the latest counted launch, when stored.
    [[nodiscard]] std::optional<double> currentLaunchTimeStamp() const;
    /// The launch before it, when stored.
    [[nodiscard]] std::optional<double> previousLaunchTimeStamp() const;

    /// The installation's client identifier: the string under "a:user_id", else a new random
    /// UUID in upper case (8-4-4-4-12), stored there first.
    [[nodiscard]] QString analyticsClientID();

    [[nodiscard]] const platform::UserDefaultsPtr &defaults() const { return m_defaults; }

private:
    platform::UserDefaultsPtr m_defaults;
};

} // namespace purgo
