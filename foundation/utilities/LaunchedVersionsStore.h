#pragma once

#include "platform/UserDefaults.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// Every version of the application that has been launched on this account, so that the report
/// can list the history and the settings code can see which version ran before this one.
///
/// The record is the dictionary under "LaunchedVersionsStore" in the standard user defaults:
/// key release + "(" + build + ")" (9.1(1234)), value [release, build]. Entries are only added.
///
/// Main thread only.
class LaunchedVersionsStore final
{
public:
    /// Gives the running program's release version ("CFBundleShortVersionString") and build
    /// ("CFBundleVersion"); either may be missing.
    using VersionSource = std::function<std::optional<QString>()>;

    /// The one store of the process, over the standard user defaults and the main bundle.
    [[nodiscard]] static LaunchedVersionsStore &shared();

    /// A store over other defaults and version sources (tests).
    LaunchedVersionsStore(platform::UserDefaultsPtr defaults, VersionSource releaseVersion, VersionSource buildVersion);

    static inline const QString recordKey = QStringLiteral("LaunchedVersionsStore");

    /// Records the current launch (once per launch, after start-up).
    void onAppDidFinishLaunching();
    /// The record's keys in plain string order ("9.10(…)" before "9.9(…)").
    [[nodiscard]] QStringList allVersions() const;
    /// The greatest release version recorded before this launch was recorded.
    [[nodiscard]] std::optional<QString> previousLaunchedVersion();

    [[nodiscard]] bool isDidFinishLaucnhingCalled() const { return m_isDidFinishLaucnhingCalled; }

    /// Compares two version texts as the update discovery does (`purgo::compareVersionStrings`):
    /// -1 when `second` is lower, 0 when the same, 1 when `second` is higher.
    [[nodiscard]] static int compareVersionStrings(const QString &first, const QString &second);

private:
    [[nodiscard]] std::optional<QString> greatestRecordedVersion() const;

    platform::UserDefaultsPtr m_defaults;
    VersionSource m_releaseVersion;
    VersionSource m_buildVersion;
    bool m_isDidFinishLaucnhingCalled = false;
    std::optional<QString> m_previousLaunchedVersion;
};

} // namespace purgo
