/*
 * Holds the process-wide reset hooks behind a mutex and the single `Settings` object that the
 * accessors of `ShellDefaults` share. The two post functions are the write notices that `Settings`
 * hands to its items.
 */
#include "foundation/preferences/ShellDefaults.h"

#include "foundation/utilities/AppNotification.h"

#include <QtCore/QMutex>

namespace purgo {
namespace {

struct Hooks
{
    QMutex mutex;
    ShellResetHooks hooks;
};

Hooks &hooks()
{
    static Hooks h;
    return h;
}

} // namespace

void ShellResetHooks::set(ShellResetHooks newHooks)
{
    Hooks &h = hooks();
    QMutexLocker lock(&h.mutex);
    h.hooks = std::move(newHooks);
}

ShellResetHooks ShellResetHooks::current()
{
    // The copy is made before the lock is released, so a caller runs the hooks without holding the
    // mutex, and a hook may itself call `set` without a deadlock.
    Hooks &h = hooks();
    QMutexLocker lock(&h.mutex);
    return h.hooks;
}

void ShellDefaults::Settings::postRemoveFilesPermanentlyDidChange()
{
    AppNotification::CreateRemoveFilesPermanentlyDidChangeNotification();
}

void ShellDefaults::Settings::postSettingsDidChange()
{
    AppNotification::CreateSettingsDidChangeNotification();
}

const ShellDefaults::Settings &ShellDefaults::settings()
{
    static const Settings settings;
    return settings;
}

bool ShellDefaults::hasUserSelectedToMonitorTrashValue()
{
    // Asks the suite itself, because a stored false and no value at all would both read as false
    // through the item.
    return settings().monitorTrashFolder->suite()->value(monitorTrashFolderKey).isValid();
}

void ShellDefaults::setShowMonitorTrashFolderAlertButton(bool show)
{
    settings().showMonitorTrashFolderAlertButton->setValue(show);
    if (show)
        AppNotification::CreateHideRecommendationWithTypeNotification(std::nullopt);
}

} // namespace purgo
