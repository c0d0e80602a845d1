/*
 * Reads, stores, applies and announces the appearance choice. The manager keeps no copy of the
 * choice: appearanceType reads it back from the group suite each time, and the suite it was given
 * supplies the old key. A change is therefore stored first, then applied, then announced, so that
 * whoever hears of it finds the new value in place.
 */
#include "foundation/preferences/AppAppearanceManager.h"

#include "platform/DistributedNotificationCenter.h"
#include "foundation/preferences/ApplicationSettings.h"

#include <QtCore/QLoggingCategory>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcAppearance, "purgo.preferences.appearance")

} // namespace

std::optional<AppAppearanceType> appAppearanceTypeFromRawValue(qint64 rawValue)
{
    switch (rawValue) {
    case 0:
        return AppAppearanceType::automatic;
    case 1:
        return AppAppearanceType::light;
    case 2:
        return AppAppearanceType::dark;
    default:
        return std::nullopt;
    }
}

namespace AppAppearanceDefaults {

QString appAppearanceTypeValueKey()
{
    return QStringLiteral("AppAppearanceTypeValueAppGroupKey");
}

QString appAppearanceTypeValueOldKey()
{
    return QStringLiteral("AppAppearanceTypeValueKey");
}

qint64 appAppearanceTypeOldValue(const platform::UserDefaults &suite)
{
    return suite.contains(appAppearanceTypeValueOldKey()) ? suite.integer(appAppearanceTypeValueOldKey()) : 0;
}

// Reading can write: with no value in the group suite and 2 under the old key, 2 is copied and
// returned. Without an old key 0 is written, and from then on the old key is no longer consulted.
qint64 appAppearanceTypeValue(const platform::UserDefaults &suite)
{
    const platform::UserDefaultsPtr group = sharedOrStandardDefaults();
    if (group->contains(appAppearanceTypeValueKey()))
        return group->integer(appAppearanceTypeValueKey());
    const qint64 old = appAppearanceTypeOldValue(suite);
    group->set(appAppearanceTypeValueKey(), old);
    return old;
}

void setAppAppearanceTypeValue(const platform::UserDefaults &, qint64 value)
{
    sharedOrStandardDefaults()->set(appAppearanceTypeValueKey(), value);
}

} // namespace AppAppearanceDefaults

AppAppearanceManager &AppAppearanceManager::shared()
{
    static AppAppearanceManager manager;
    return manager;
}

void AppAppearanceManager::prepareBeforeAppWindowAppearsWithUserDefaults(platform::UserDefaultsPtr suite)
{
    setUserDefaults(std::move(suite));
}

void AppAppearanceManager::setUserDefaults(platform::UserDefaultsPtr suite)
{
    // Has to be set before applying, which reads the choice through it.
    m_userDefaults = std::move(suite);
    applyAppearance();
}

AppAppearanceType AppAppearanceManager::appearanceType() const
{
    if (!m_userDefaults)
        return AppAppearanceType::automatic;
    // A stored number outside the range, such as 7, reads as automatic but is left in the suite.
    return appAppearanceTypeFromRawValue(AppAppearanceDefaults::appAppearanceTypeValue(*m_userDefaults))
        .value_or(AppAppearanceType::automatic);
}

void AppAppearanceManager::setAppearanceType(AppAppearanceType type)
{
    // Comes before applyAppearance, which reads the choice back from the suite and is not handed
    // the type.
    if (m_userDefaults)
        AppAppearanceDefaults::setAppAppearanceTypeValue(*m_userDefaults, qint64(type));
    applyAppearance();
    // An installed announcer takes the place of the distributed centre, so a change is announced
    // once, not twice.
    if (m_announcer) {
        m_announcer(appearanceChangedNotificationName);
        return;
    }
    const platform::Result<void> posted =
        platform::DistributedNotificationCenter::defaultCenter().post(appearanceChangedNotificationName);
    // A failed post is only logged; the choice stays stored and applied in this program.
    if (!posted)
        qCWarning(lcAppearance) << "the other programs were not told about the new appearance:" << posted.error().message();
}

void AppAppearanceManager::applyAppearance()
{
    if (m_applier)
        m_applier->applyAppearance(appearanceType());
}

} // namespace purgo
