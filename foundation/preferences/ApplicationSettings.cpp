#include "foundation/preferences/ApplicationSettings.h"

#include "foundation/base/UserDefault.h"
#include "platform/Bundle.h"
#include "foundation/promotion-core/PlistSavable.h"

#include <QtCore/QMutex>

#include <optional>

namespace purgo {

namespace {

const QString kNeedLaunchHelperOnStart = QStringLiteral("KEY_NeedLaunchHelperOnStart");
const QString kRemoveMode = QStringLiteral("Remove:RemoveMode");
const QString kBouncingArrowSettings = QStringLiteral("View:BouncingArrowSettings");
const QString kDisplaySystemApplications = QStringLiteral("DisplaySystemApplications");
const QString kOldUnsafeUninstallMode = QStringLiteral("KEY_unsafeUninstallMode");
const QString kUnusedIntervalDate = QStringLiteral("UnusedIntervalDate");
const QString kOldUnusedInterval = QStringLiteral("KEY_largeOldMinDateInterval");
const QString kIsAISummaryEnabled = QStringLiteral("KEY_isAISummaryEnabled");
const QString kAllowShowNewUpdatesBadge = QStringLiteral("allowShowNewUpdatesBadge");
const QString kAllowShowNewStartupItemsBadge = QStringLiteral("allowShowNewStartupItemsBadge");
const QString kWorkInTestMode = QStringLiteral("workInTestMode");
const QString kHelperIsNeedResetWindowSize = QStringLiteral("helperIsNeedResetWindowSizeKey");
const QString kShowAdviceToClean = QStringLiteral("KEY_showAdviceToClean");
const QString kSuiteKey = QStringLiteral("TQP_KEY_Suite");
const QString kMakerWebsiteAddress = QStringLiteral("KEY_MakerWebsiteAddress");
const QString kArticlesHost = QStringLiteral("KEY_ArticlesHost");

// Process-wide state of this file. The setting objects are created on first use and kept.
struct SharedState
{
    QMutex mutex;
    std::optional<bool> isZeltra;
    PreferenceItem<bool>::Ptr needLaunchHelperOnStart;
    PreferenceItem<qint64>::Ptr removeMode;
    PreferenceItem<quint64>::Ptr bouncingArrowSettings;
    UserDefaultsSettings::ResetHooks hooks;
    std::function<platform::UserDefaultsPtr()> groupProvider;
};

SharedState &state()
{
    static SharedState s;
    return s;
}

template<typename T>
std::optional<T> read(const platform::UserDefaultsPtr &suite, const QString &key)
{
    return PlistSavable<T>::fromPlistObject(suite->value(key));
}

const PreferenceItem<qint64>::Ptr &removeModeItem()
{
    SharedState &s = state();
    QMutexLocker lock(&s.mutex);
    if (!s.removeMode)
        s.removeMode = PreferenceItem<qint64>::make(kRemoveMode, 1);
    return s.removeMode;
}

} // namespace

platform::UserDefaultsPtr sharedOrStandardDefaults()
{
    if (platform::UserDefaultsPtr group = UserDefaultsSettings::appGroupDefaults())
        return group;
    return platform::UserDefaults::standard();
}

// SuiteMamanger ---------------------------------------------------------------------------------

bool SuiteMamanger::isZeltra()
{
    SharedState &s = state();
    QMutexLocker lock(&s.mutex);
    if (!s.isZeltra) {
        std::optional<bool> loaded = PlistSavable<bool>::loadValue(kSuiteKey);
        if (!loaded) {
            if (const platform::BundlePtr bundle = platform::Bundle::mainBundle())
                loaded = PlistSavable<bool>::loadBundleValue(kSuiteKey, *bundle);
        }
        s.isZeltra = loaded.value_or(false);
    }
    return *s.isZeltra;
}

void SuiteMamanger::setIsZeltra(bool isZeltra)
{
    SharedState &s = state();
    QMutexLocker lock(&s.mutex);
    s.isZeltra = isZeltra;
}

// UserDefaultsSettings --------------------------------------------------------------------------

void UserDefaultsSettings::setResetHooks(ResetHooks hooks)
{
    SharedState &s = state();
    QMutexLocker lock(&s.mutex);
    s.hooks = std::move(hooks);
}

bool UserDefaultsSettings::hasResetHooks()
{
    SharedState &s = state();
    QMutexLocker lock(&s.mutex);
    return bool(s.hooks.resetShellSettings);
}

void UserDefaultsSettings::setAppGroupDefaultsProvider(std::function<platform::UserDefaultsPtr()> provider)
{
    SharedState &s = state();
    QMutexLocker lock(&s.mutex);
    s.groupProvider = std::move(provider);
}

QString UserDefaultsSettings::appGroupIdentifier()
{
    return QStringLiteral("W4R9HX2LQC.group.com.quillory.Purgo-Tri");
}

platform::UserDefaultsPtr UserDefaultsSettings::appGroupDefaults()
{
    std::function<platform::UserDefaultsPtr()> provider;
    {
        SharedState &s = state();
        QMutexLocker lock(&s.mutex);
        provider = s.groupProvider;
    }
    if (provider)
        return provider();
    return platform::UserDefaults::appGroup(appGroupIdentifier());
}

const PreferenceItem<bool>::Ptr &UserDefaultsSettings::needLaunchHelperOnStart()
{
    const bool defaultValue = !SuiteMamanger::isZeltra();
    SharedState &s = state();
    QMutexLocker lock(&s.mutex);
    if (!s.needLaunchHelperOnStart)
        s.needLaunchHelperOnStart = PreferenceItem<bool>::make(kNeedLaunchHelperOnStart, defaultValue);
    return s.needLaunchHelperOnStart;
}

const PreferenceItem<quint64>::Ptr &UserDefaultsSettings::bouncingArrowSettings()
{
    SharedState &s = state();
    QMutexLocker lock(&s.mutex);
    if (!s.bouncingArrowSettings)
        s.bouncingArrowSettings = PreferenceItem<quint64>::make(kBouncingArrowSettings, 0);
    return s.bouncingArrowSettings;
}

const PreferenceItem<qint64>::Ptr &UserDefaultsSettings::removeMode()
{
    return removeModeItem();
}

int UserDefaultsSettings::fileRemoveMode()
{
    return removeModeItem()->value() == 0 ? 0 : 1;
}

namespace {
/// The value a live UnsafeUninstallModeHeld of this thread holds.
thread_local std::optional<bool> t_heldUnsafeUninstallMode;
} // namespace

UserDefaultsSettings::UnsafeUninstallModeHeld::UnsafeUninstallModeHeld() : m_outer(t_heldUnsafeUninstallMode)
{
    t_heldUnsafeUninstallMode = unsafeUninstallMode();
}

UserDefaultsSettings::UnsafeUninstallModeHeld::~UnsafeUninstallModeHeld()
{
    t_heldUnsafeUninstallMode = m_outer;
}

bool UserDefaultsSettings::unsafeUninstallMode()
{
    if (t_heldUnsafeUninstallMode)
        return *t_heldUnsafeUninstallMode;
    const platform::UserDefaultsPtr group = sharedOrStandardDefaults();
    if (const std::optional<bool> mode = read<bool>(group, kDisplaySystemApplications))
        return *mode;
    const platform::UserDefaultsPtr standard = platform::UserDefaults::standard();
    if (const std::optional<bool> old = read<bool>(standard, kOldUnsafeUninstallMode)) {
        standard->remove(kOldUnsafeUninstallMode);
        group->set(kDisplaySystemApplications, *old);
        return *old;
    }
    return false;
}

void UserDefaultsSettings::setUnsafeUninstallMode(bool mode)
{
    sharedOrStandardDefaults()->set(kDisplaySystemApplications, mode);
}

quint64 UserDefaultsSettings::unusedMinDateInterval()
{
    if (const auto interval = read<quint64>(sharedOrStandardDefaults(), kUnusedIntervalDate))
        return *interval;
    if (const auto old = read<quint64>(platform::UserDefaults::standard(), kOldUnusedInterval))
        return *old;
    return defaultUnusedMinDateInterval;
}

void UserDefaultsSettings::setUnusedMinDateInterval(quint64 seconds)
{
    sharedOrStandardDefaults()->set(kUnusedIntervalDate, seconds);
}

bool UserDefaultsSettings::isAISummaryEnabled()
{
    // JSON data; anything that does not decode as a JSON Boolean reads as the default.
    return UserDefault<bool>::initCodable(kIsAISummaryEnabled, true).wrappedValue();
}

void UserDefaultsSettings::setIsAISummaryEnabled(bool enabled)
{
    UserDefault<bool>::initCodable(kIsAISummaryEnabled, true).setWrappedValue(enabled);
}

QString UserDefaultsSettings::makerWebsiteAddress()
{
    const QString stored = platform::UserDefaults::standard()->string(kMakerWebsiteAddress);
    return stored.isEmpty() ? QStringLiteral("https://quillory.com") : stored;
}

QString UserDefaultsSettings::articlesHost()
{
    const QString stored = platform::UserDefaults::standard()->string(kArticlesHost);
    return stored.isEmpty() ? QStringLiteral("quillory.com") : stored;
}

bool UserDefaultsSettings::shouldApplyBouncingAnimationForArrow(quint64 arrow)
{
    return (arrow & ~bouncingArrowSettings()->value()) != 0;
}

void UserDefaultsSettings::setArrowType(quint64 arrow, bool enabled)
{
    const PreferenceItem<quint64>::Ptr &bits = bouncingArrowSettings();
    bits->setValue(enabled ? bits->value() & ~arrow : bits->value() | arrow);
}

void UserDefaultsSettings::resetBouncingAnimationForTesting()
{
    bouncingArrowSettings()->setValue(0);
}

void UserDefaultsSettings::resetToDefaults()
{
    const PreferenceItem<bool>::Ptr &launchHelper = needLaunchHelperOnStart();
    launchHelper->resetToDefault();
    const platform::UserDefaultsPtr group = sharedOrStandardDefaults();
    group->set(kUnusedIntervalDate, defaultUnusedMinDateInterval);
    group->set(kDisplaySystemApplications, false);
    setIsAISummaryEnabled(true);

    ResetHooks hooks;
    {
        SharedState &s = state();
        QMutexLocker lock(&s.mutex);
        hooks = s.hooks;
    }
    if (hooks.resetShellSettings)
        hooks.resetShellSettings();
    if (hooks.resetScanLocations)
        hooks.resetScanLocations();
    if (hooks.setHelperEnabled)
        hooks.setHelperEnabled(launchHelper->value());
}

void UserDefaultsSettings::resetSharedStateForTesting()
{
    SharedState &s = state();
    QMutexLocker lock(&s.mutex);
    s.isZeltra.reset();
    s.needLaunchHelperOnStart.reset();
    s.removeMode.reset();
    s.bouncingArrowSettings.reset();
    s.hooks = {};
    s.groupProvider = {};
}

// HelperSettings --------------------------------------------------------------------------------

HelperSettings &HelperSettings::shared()
{
    static HelperSettings settings;
    return settings;
}

namespace {

// The menu-bar program's settings are user-default wrappers over the group suite (or the
// standard suite), storing plain property-list objects.
UserDefault<bool> helperSetting(const QString &key, bool defaultValue)
{
    return UserDefault<bool>::initSimple(key, defaultValue, sharedOrStandardDefaults());
}

} // namespace

bool HelperSettings::allowShowNewUpdatesBadge() const
{
    return helperSetting(kAllowShowNewUpdatesBadge, true).wrappedValue();
}

void HelperSettings::setAllowShowNewUpdatesBadge(bool allow)
{
    helperSetting(kAllowShowNewUpdatesBadge, true).setWrappedValue(allow);
}

bool HelperSettings::allowShowNewStartupItemsBadge() const
{
    return helperSetting(kAllowShowNewStartupItemsBadge, true).wrappedValue();
}

void HelperSettings::setAllowShowNewStartupItemsBadge(bool allow)
{
    helperSetting(kAllowShowNewStartupItemsBadge, true).setWrappedValue(allow);
}

bool HelperSettings::workInTestMode() const
{
    return helperSetting(kWorkInTestMode, false).wrappedValue();
}

void HelperSettings::setWorkInTestMode(bool on)
{
    helperSetting(kWorkInTestMode, false).setWrappedValue(on);
}

bool HelperSettings::helperIsNeedResetWindowSize()
{
    // The stored Bool when an object is stored, false when none is.
    return read<bool>(sharedOrStandardDefaults(), kHelperIsNeedResetWindowSize).value_or(false);
}

void HelperSettings::setHelperIsNeedResetWindowSize(bool reset)
{
    sharedOrStandardDefaults()->set(kHelperIsNeedResetWindowSize, reset);
}

// PreferencesModel ------------------------------------------------------------------------------

PreferencesModel::PreferencesModel()
    : m_showAdviceToClean(PreferenceItem<bool>::make(kShowAdviceToClean, true))
{
}

PreferencesModel::~PreferencesModel()
{
    m_showAdviceToClean->listeners().removeListener(weak_from_this(), this);
}

const std::shared_ptr<PreferencesModel> &PreferencesModel::shared()
{
    static const std::shared_ptr<PreferencesModel> model = create();
    return model;
}

std::shared_ptr<PreferencesModel> PreferencesModel::create()
{
    auto created = std::make_shared<PreferencesModel>();
    created->m_showAdviceToClean->listeners().addListener(created);
    return created;
}

BoolObjCPreferenceItem &PreferencesModel::showAdviceToCleanObjc()
{
    if (!m_showAdviceToCleanObjc)
        m_showAdviceToCleanObjc = std::make_unique<BoolObjCPreferenceItem>(m_showAdviceToClean);
    return *m_showAdviceToCleanObjc;
}

void PreferencesModel::reset()
{
    m_showAdviceToClean->removeValue();
}

void PreferencesModel::preferenceItemDidChange(PreferenceItemBase &item)
{
    if (&item != m_showAdviceToClean.get())
        return;
    if (const std::shared_ptr<NotificationsTarget> target = m_target.lock())
        target->setShowAdviceToCleanNotification(m_showAdviceToClean->value());
}

void PreferencesModel::preferenceItemDidRefuseChange(PreferenceItemBase &)
{
}

} // namespace purgo
