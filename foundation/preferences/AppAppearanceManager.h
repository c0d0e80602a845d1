#pragma once

#include "platform/UserDefaults.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// The user's appearance choice, in the order the choices are offered.
enum class AppAppearanceType : int {
    automatic = 0, ///< follow the system appearance ("auto")
    light = 1,
    dark = 2,
};

/// The type of a raw value; none outside 0 to 2.
[[nodiscard]] std::optional<AppAppearanceType> appAppearanceTypeFromRawValue(qint64 rawValue);

/// Makes the running application look light, dark or as the system does. The widget layer
/// implements it; the start-up wiring installs it.
class AppearanceApplier
{
public:
    virtual ~AppearanceApplier() = default;
    virtual void applyAppearance(AppAppearanceType type) = 0;
};

/// The appearance choice as the suites store it: an integer under
/// "AppAppearanceTypeValueAppGroupKey" of the application-group suite (the standard suite when
/// the group suite cannot be opened); earlier versions kept it under "AppAppearanceTypeValueKey"
/// of the suite the manager was given.
namespace AppAppearanceDefaults {
[[nodiscard]] QString appAppearanceTypeValueKey();    // "AppAppearanceTypeValueAppGroupKey"
[[nodiscard]] QString appAppearanceTypeValueOldKey(); // "AppAppearanceTypeValueKey"

/// The stored choice. When the group suite has none yet, the old key of `suite` (0 without one)
/// is copied there first; the old key stays.
[[nodiscard]] qint64 appAppearanceTypeValue(const platform::UserDefaults &suite);
/// Writes the group suite; `suite` itself is not written.
void setAppAppearanceTypeValue(const platform::UserDefaults &suite, qint64 value);
/// The integer under the old key of `suite`, 0 when there is none.
[[nodiscard]] qint64 appAppearanceTypeOldValue(const platform::UserDefaults &suite);
} // namespace AppAppearanceDefaults

/// Keeps the appearance choice, applies it to the running application and tells the suite's
/// other programs about a change ("AppearanceChangedNotificationName", distributed, without
/// object and user info).
///
/// Until a suite is given, reads answer `automatic` and a new choice is applied and announced
/// but not stored. Main thread only.
///
///     AppAppearanceManager::shared().prepareBeforeAppWindowAppearsWithUserDefaults(groupSuite);
///     AppAppearanceManager::shared().setAppearanceType(AppAppearanceType::dark);
class AppAppearanceManager final
{
public:
    [[nodiscard]] static AppAppearanceManager &shared();

    static inline const QString appearanceChangedNotificationName = QStringLiteral("AppearanceChangedNotificationName");

    /// Sets the suite and applies the stored choice (at start, before the first window).
    void prepareBeforeAppWindowAppearsWithUserDefaults(platform::UserDefaultsPtr suite);
    void setUserDefaults(platform::UserDefaultsPtr suite);
    [[nodiscard]] platform::UserDefaultsPtr userDefaults() const { return m_userDefaults; }

    [[nodiscard]] AppAppearanceType appearanceType() const;
    /// Stores (when a suite is set), applies and announces `type`.
    void setAppearanceType(AppAppearanceType type);
    void resetToDefault() { setAppearanceType(AppAppearanceType::automatic); }
    /// Applies the current choice through the installed applier (none installed: nothing).
    void applyAppearance();

    void setApplier(std::shared_ptr<AppearanceApplier> applier) { m_applier = std::move(applier); }

    /// How the change is announced; by default the distributed notification centre. Tests count
    /// the announcements here, since other programs on a shared bus announce too.
    using Announcer = std::function<void(const QString &notificationName)>;
    void setAnnouncer(Announcer announcer) { m_announcer = std::move(announcer); }
    /// Whether the program has set the applier and the announcer.
    [[nodiscard]] bool hasApplierAndAnnouncer() const { return m_applier && m_announcer; }

private:
    AppAppearanceManager() = default;

    platform::UserDefaultsPtr m_userDefaults;
    std::shared_ptr<AppearanceApplier> m_applier;
    Announcer m_announcer;
};

} // namespace purgo
