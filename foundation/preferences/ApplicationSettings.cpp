/*
 * Builds the process-wide settings objects on first use and routes reads, writes and resets to
 * them. One mutex guards the edition flag, the main settings object and the group suite's
 * provider; it is not recursive, so code here releases it before calling anything that locks it
 * again. Group settings find their suite through sharedOrStandardDefaults(), which falls back to
 * the standard suite. A changed advice setting comes back to PreferencesModel as a listener call,
 * which passes the value to the notifications target.
 */
#include "foundation/preferences/ApplicationSettings.h"

#include "foundation/preferences/AlertPreferences.h"
#include "foundation/preferences/ShellDefaults.h"
#include "platform/Bundle.h"
#include "foundation/promotion-core/PlistSavable.h"

#include <QtCore/QMutex>

#include <optional>

namespace purgo {

namespace {

const QString kShowAdviceToClean = QStringLiteral("KEY_showAdviceToClean");
const QString kSuiteKey = QStringLiteral("TQP_KEY_Suite");

// Process-wide state of this file. The settings are made on first use and kept.
struct SharedState
{
    QMutex mutex;
    std::optional<bool> isZeltra;
    std::unique_ptr<UserDefaultsSettings::Settings> settings;
    std::function<platform::UserDefaultsPtr()> groupProvider;
};

SharedState &state()
{
    static SharedState s;
    return s;
}

} // namespace

// Setting forms hold this as a plain function pointer and call it at each access, so a provider
// set later still takes effect.
platform::UserDefaultsPtr sharedOrStandardDefaults()
{
    if (platform::UserDefaultsPtr group = UserDefaultsSettings::appGroupDefaults())
        return group;
    return platform::UserDefaults::standard();
}

// SuiteManager ---------------------------------------------------------------------------------

bool SuiteManager::isZeltra()
{
    SharedState &s = state();
    QMutexLocker lock(&s.mutex);
    if (!s.isZeltra) {
        std::optional<bool> loaded = PlistSavable<bool>::loadValue(kSuiteKey);
        // A stored false counts as found, so the bundle is asked only when the suite yields no
        // Bool.
        if (!loaded) {
            if (const platform::BundlePtr bundle = platform::Bundle::mainBundle())
                loaded = PlistSavable<bool>::loadBundleValue(kSuiteKey, *bundle);
        }
        s.isZeltra = loaded.value_or(false);
    }
    return *s.isZeltra;
}

// A call before the first read makes isZeltra() skip its lookup. Once settings() has built its
// object, the default of needLaunchHelperOnStart no longer follows the flag.
void SuiteManager::setIsZeltra(bool isZeltra)
{
    SharedState &s = state();
    QMutexLocker lock(&s.mutex);
    s.isZeltra = isZeltra;
}

// UserDefaultsSettings --------------------------------------------------------------------------

UserDefaultsSettings::Settings::Settings(bool isZeltra)
    : needLaunchHelperOnStart(list.add(QStringLiteral("KEY_NeedLaunchHelperOnStart"), !isZeltra, {.resetsWithAll = true}))
{
}

const UserDefaultsSettings::Settings &UserDefaultsSettings::settings()
{
    SharedState &s = state();
    {
        QMutexLocker lock(&s.mutex);
        if (s.settings)
            return *s.settings;
    }
    const bool isZeltra = SuiteManager::isZeltra(); // takes the lock itself
    QMutexLocker lock(&s.mutex);
    // Another thread may have built the settings while the lock was free; replacing them would
    // invalidate the reference it was given.
    if (!s.settings)
        s.settings = std::make_unique<Settings>(isZeltra);
    return *s.settings;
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
    // Copied so that it runs without the lock; a provider that calls settings() would otherwise
    // deadlock.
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

namespace {
/// The value a live UnsafeUninstallModeHeld of this thread holds.
thread_local std::optional<bool> t_heldUnsafeUninstallMode;
} // namespace

// The read answers an outer hold first, so nested holds share the outermost value. Holds must end
// on their own thread in reverse order, or the restore brings back the wrong value.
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
    return settings().unsafeUninstallMode->value();
}

// A set bit means stopped. With 5 stored, arrow 2 gives 2 & ~5 = 2, so true; arrow 4 gives 0, so
// false.
bool UserDefaultsSettings::shouldApplyBouncingAnimationForArrow(quint64 arrow)
{
    return (arrow & ~bouncingArrowSettings()->value()) != 0;
}

// With 5 stored, enabling arrow 4 clears its bit and leaves 1; disabling arrow 2 sets its bit and
// gives 7.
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
    settings().list.resetToDefaults();
    HelperSettings::settings().list.resetToDefaults();
    AlertPreferences::settings().list.resetToDefaults();
    const ShellResetHooks hooks = ShellResetHooks::current();
    if (hooks.resetShellSettings)
        hooks.resetShellSettings();
    if (hooks.resetScanLocations)
        hooks.resetScanLocations();
    // Read after the lists were reset, so the hook gets the value the reset left.
    if (hooks.setHelperEnabled)
        hooks.setHelperEnabled(needLaunchHelperOnStart()->value());
}

void UserDefaultsSettings::resetSharedStateForTesting()
{
    ShellResetHooks hooks = ShellResetHooks::current();
    hooks.resetShellSettings = {};
    hooks.resetScanLocations = {};
    hooks.setHelperEnabled = {};
    ShellResetHooks::set(std::move(hooks));
    SharedState &s = state();
    QMutexLocker lock(&s.mutex);
    s.isZeltra.reset();
    // References obtained from settings() die here; copied Ptr values keep their items alive.
    s.settings.reset();
    s.groupProvider = {};
}

// HelperSettings --------------------------------------------------------------------------------

const HelperSettings::Settings &HelperSettings::settings()
{
    static const Settings settings;
    return settings;
}

HelperSettings &HelperSettings::shared()
{
    static HelperSettings settings;
    return settings;
}

// PreferencesModel ------------------------------------------------------------------------------

PreferencesModel::PreferencesModel()
    : m_showAdviceToClean(PreferenceItem<bool>::make(kShowAdviceToClean, true))
{
}

PreferencesModel::~PreferencesModel()
{
    // weak_from_this() can no longer be locked during destruction, so the raw pointer is passed as
    // well.
    m_showAdviceToClean->listeners().removeListener(weak_from_this(), this);
}

const std::shared_ptr<PreferencesModel> &PreferencesModel::shared()
{
    static const std::shared_ptr<PreferencesModel> model = create();
    return model;
}

// Registration cannot move into the constructor, where no shared_ptr owns the model yet.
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
    // The item updates its cache and releases its lock before notifying, so value() is current
    // here; after reset() it loads the default, true.
    if (const std::shared_ptr<NotificationsTarget> target = m_target.lock())
        target->setShowAdviceToCleanNotification(m_showAdviceToClean->value());
}

void PreferencesModel::preferenceItemDidRefuseChange(PreferenceItemBase &)
{
}

} // namespace purgo
