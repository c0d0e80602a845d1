#include "foundation/preferences/ShellDefaults.h"

#include "platform/PropertyList.h"
#include "foundation/preferences/AlertPreferences.h"
#include "foundation/utilities/AppNotification.h"
#include "foundation/utilities/DefaultsExtensions.h"

#include <limits>

namespace purgo {
namespace {


bool isArray(const QVariant &value) { return value.typeId() == QMetaType::QVariantList; }
bool isDictionary(const QVariant &value) { return value.typeId() == QMetaType::QVariantMap; }

platform::UserDefaultsPtr standard()
{
    return platform::UserDefaults::standard();
}

bool readBool(const QString &key, bool fallback)
{
    return UserDefaultsExtra::getBoolValueForKey(*standard(), key, fallback);
}

void writeBool(const QString &key, bool value)
{
    UserDefaultsExtra::saveBoolValue(*standard(), value, key);
}

struct CachedValues
{
    QMutex mutex;
    CachedDefaultsValue::Ptr removeFilesPermanently;
    CachedDefaultsValue::Ptr showSuccessfulRemoveWindow;
    ShellResetHooks hooks;
};

CachedValues &cached()
{
    static CachedValues values;
    return values;
}

CachedDefaultsValue::Ptr cachedValue(CachedDefaultsValue::Ptr CachedValues::*member, const QString &key, bool fallback)
{
    CachedValues &c = cached();
    QMutexLocker lock(&c.mutex);
    if (!(c.*member))
        c.*member = CachedDefaultsValue::make(key, fallback);
    return c.*member;
}

} // namespace

// CachedDefaultsValue ---------------------------------------------------------------------------

CachedDefaultsValue::Ptr CachedDefaultsValue::make(const QString &key, const QVariant &defaultValue,
                                                   platform::UserDefaultsPtr defaults)
{
    if (key.isEmpty())
        return nullptr;
    if (!defaults)
        defaults = platform::UserDefaults::standard();
    return std::make_shared<CachedDefaultsValue>(Private{}, key, defaultValue, std::move(defaults));
}

CachedDefaultsValue::CachedDefaultsValue(Private, QString key, QVariant defaultValue, platform::UserDefaultsPtr defaults)
    : m_key(std::move(key))
    , m_defaultValue(std::move(defaultValue))
    , m_defaults(std::move(defaults))
{
    const QVariant stored = m_defaults->value(m_key);
    m_value = stored.isValid() ? stored : m_defaultValue;
}

void CachedDefaultsValue::saveValue()
{
    QVariant value;
    {
        QMutexLocker lock(&m_mutex);
        value = m_value;
    }
    if (value.isValid())
        m_defaults->set(m_key, value);
    else
        m_defaults->remove(m_key);
    m_defaults->synchronize();
}

bool CachedDefaultsValue::getBoolValue() const
{
    QMutexLocker lock(&m_mutex);
    if (platform::PropertyList::isNumber(m_value))
        return m_value.toBool();
    return platform::PropertyList::isNumber(m_defaultValue) && m_defaultValue.toBool();
}

std::uint64_t CachedDefaultsValue::getUnsignedLongLongValue() const
{
    QMutexLocker lock(&m_mutex);
    if (platform::PropertyList::isNumber(m_value))
        return m_value.toULongLong();
    return platform::PropertyList::isNumber(m_defaultValue) ? m_defaultValue.toULongLong() : 0;
}

std::optional<QVariantList> CachedDefaultsValue::getArrayValue() const
{
    QMutexLocker lock(&m_mutex);
    if (isArray(m_value))
        return m_value.toList();
    if (isArray(m_defaultValue))
        return m_defaultValue.toList();
    return std::nullopt;
}

std::optional<QVariantMap> CachedDefaultsValue::getDictionaryValue() const
{
    QMutexLocker lock(&m_mutex);
    if (isDictionary(m_value))
        return m_value.toMap();
    if (isDictionary(m_defaultValue))
        return m_defaultValue.toMap();
    return std::nullopt;
}

void CachedDefaultsValue::replaceAndSave(const QVariant &value)
{
    {
        QMutexLocker lock(&m_mutex);
        m_value = value;
    }
    saveValue();
}

void CachedDefaultsValue::saveBoolValue(bool value) { replaceAndSave(value); }

void CachedDefaultsValue::saveUnsignedLongLongValue(std::uint64_t value)
{
    // A property list keeps integers above the signed range as unsigned values.
    replaceAndSave(value > std::uint64_t(std::numeric_limits<qint64>::max()) ? QVariant::fromValue<quint64>(value)
                                                                             : QVariant::fromValue<qint64>(qint64(value)));
}

void CachedDefaultsValue::saveArrayValue(const std::optional<QVariantList> &value)
{
    replaceAndSave(value ? QVariant(*value) : QVariant());
}

void CachedDefaultsValue::saveDictionaryValue(const std::optional<QVariantMap> &value)
{
    replaceAndSave(value ? QVariant(*value) : QVariant());
}

// ShellResetHooks -------------------------------------------------------------------------------

void ShellResetHooks::set(ShellResetHooks hooks)
{
    CachedValues &c = cached();
    QMutexLocker lock(&c.mutex);
    c.hooks = std::move(hooks);
}

ShellResetHooks ShellResetHooks::current()
{
    CachedValues &c = cached();
    QMutexLocker lock(&c.mutex);
    return c.hooks;
}

// ShellDefaults ---------------------------------------------------------------------------------

bool ShellDefaults::isUserSelectedToMonitorTrash() { return readBool(monitorTrashFolderKey, false); }
bool ShellDefaults::hasUserSelectedToMonitorTrashValue() { return standard()->value(monitorTrashFolderKey).isValid(); }
void ShellDefaults::storeUserSelectedToMonitorTrash(bool selected) { writeBool(monitorTrashFolderKey, selected); }

bool ShellDefaults::showMonitorTrashFolderAlertButton() { return readBool(showMonitorTrashFolderAlertButtonKey, true); }

void ShellDefaults::setShowMonitorTrashFolderAlertButton(bool show)
{
    writeBool(showMonitorTrashFolderAlertButtonKey, show);
    if (show)
        AppNotification::CreateHideRecommendationWithTypeNotification(std::nullopt);
}

std::uint64_t ShellDefaults::lastRecommendationTwoDate()
{
    return UserDefaultsExtra::getUnsignedLongLongValueForKey(*standard(), lastRecommendationTwoDateKey, 0);
}

void ShellDefaults::setLastRecommendationTwoDate(std::uint64_t seconds)
{
    UserDefaultsExtra::saveUnsignedLongLongValue(*standard(), seconds, lastRecommendationTwoDateKey);
}

std::uint64_t ShellDefaults::lastRecommendationThreeDate()
{
    return UserDefaultsExtra::getUnsignedLongLongValueForKey(*standard(), lastRecommendationThreeDateKey, 0);
}

void ShellDefaults::setLastRecommendationThreeDate(std::uint64_t seconds)
{
    UserDefaultsExtra::saveUnsignedLongLongValue(*standard(), seconds, lastRecommendationThreeDateKey);
}

bool ShellDefaults::shouldForceUpdateDynamicCocoaServices() { return readBool(shouldForceUpdateDynamicCocoaServicesKey, true); }
void ShellDefaults::setShouldForceUpdateDynamicCocoaServices(bool force) { writeBool(shouldForceUpdateDynamicCocoaServicesKey, force); }

bool ShellDefaults::dontShowAlertForRemoveFromNotification() { return readBool(dontShowAlertForRemoveFromNotificationKey, false); }
void ShellDefaults::setDontShowAlertForRemoveFromNotification(bool dontShow)
{
    writeBool(dontShowAlertForRemoveFromNotificationKey, dontShow);
}

bool ShellDefaults::dontShowAlertForChangeDefaultApplication()
{
    return AlertPreferences::dontShowAlertForChangeDefaultApplication()->value();
}

void ShellDefaults::setDontShowAlertForChangeDefaultApplication(bool dontShow)
{
    AlertPreferences::dontShowAlertForChangeDefaultApplication()->setValue(dontShow);
    standard()->synchronize();
}

bool ShellDefaults::wasConfirmationFinderAlertShown() { return readBool(wasConfirmationFinderAlertShownKey, false); }
void ShellDefaults::setWasConfirmationFinderAlertShown(bool shown) { writeBool(wasConfirmationFinderAlertShownKey, shown); }
bool ShellDefaults::dontShowConfirmationFinderAlert() { return readBool(dontShowConfirmationFinderAlertKey, false); }
void ShellDefaults::setDontShowConfirmationFinderAlert(bool dontShow) { writeBool(dontShowConfirmationFinderAlertKey, dontShow); }

bool ShellDefaults::showRevealInFinderAliasAlert() { return readBool(showRevealInFinderAliasAlertKey, true); }
void ShellDefaults::setShowRevealInFinderAliasAlert(bool show) { writeBool(showRevealInFinderAliasAlertKey, show); }
bool ShellDefaults::showRevealInFinderHiddensAlert() { return readBool(showRevealInFinderHiddensAlertKey, true); }
void ShellDefaults::setShowRevealInFinderHiddensAlert(bool show) { writeBool(showRevealInFinderHiddensAlertKey, show); }

bool ShellDefaults::isFirstWindowLoading() { return readBool(isFirstWindowLoadingKey, true); }
void ShellDefaults::setIsFirstWindowLoading(bool first) { writeBool(isFirstWindowLoadingKey, first); }

bool ShellDefaults::isUserAcceptedPrivacyPolicy() { return readBool(isUserAcceptedPrivacyPolicyKey, false); }
void ShellDefaults::setUserAcceptedPrivacyPolicy(bool accepted) { writeBool(isUserAcceptedPrivacyPolicyKey, accepted); }

bool ShellDefaults::removeFilesPermanently()
{
    return cachedValue(&CachedValues::removeFilesPermanently, removeFilesPermanentlyKey, false)->getBoolValue();
}

void ShellDefaults::setRemoveFilesPermanently(bool permanently)
{
    cachedValue(&CachedValues::removeFilesPermanently, removeFilesPermanentlyKey, false)->saveBoolValue(permanently);
    AppNotification::CreateRemoveFilesPermanentlyDidChangeNotification();
}

bool ShellDefaults::showSuccessfulRemoveWindow()
{
    return cachedValue(&CachedValues::showSuccessfulRemoveWindow, showSuccessfulRemoveWindowKey, true)->getBoolValue();
}

void ShellDefaults::setShowSuccessfulRemoveWindow(bool show)
{
    cachedValue(&CachedValues::showSuccessfulRemoveWindow, showSuccessfulRemoveWindowKey, true)->saveBoolValue(show);
    AppNotification::CreateSettingsDidChangeNotification();
}

void ShellDefaults::resetCachedValuesForTesting()
{
    CachedValues &c = cached();
    QMutexLocker lock(&c.mutex);
    c.removeFilesPermanently.reset();
    c.showSuccessfulRemoveWindow.reset();
}

} // namespace purgo
