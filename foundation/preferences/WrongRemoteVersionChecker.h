#pragma once

#include <QtCore/QString>

#include <memory>
#include <optional>

namespace purgo::platform {
class UserDefaults;
}

namespace purgo {

/// Remembers, per application, the one declared update version that proved wrong (installed,
/// yet the application still reports an older version), so that it is not offered again.
///
/// The record is the string under "WrongRemoteVersion.<bundle identifier>" in the main
/// application's standard suite. The fixed prefix keeps every record apart from the other
/// settings, whatever the identifier holds.
class WrongRemoteVersionChecker final
{
public:
    WrongRemoteVersionChecker() = delete;

    /// "WrongRemoteVersion." followed directly by the identifier.
    [[nodiscard]] static QString keyForBundleIdentifier(const QString &bundleIdentifier);

    /// Stores `version` as the application's record, replacing an earlier one.
    static void recordWrongVersion(const QString &bundleIdentifier, const QString &version);

    /// False only when the application's record equals `version` (case-sensitive, under Unicode
    /// canonical equivalence); true without an identifier or a record.
    [[nodiscard]] static bool isAllowedVersion(const std::optional<QString> &bundleIdentifier,
                                               const QString &version);
    /// The same check against the records of `suite`, which another program of the suite reads
    /// as the main application's standard suite.
    [[nodiscard]] static bool isAllowedVersion(const std::shared_ptr<platform::UserDefaults> &suite,
                                               const std::optional<QString> &bundleIdentifier,
                                               const QString &version);
};

} // namespace purgo
