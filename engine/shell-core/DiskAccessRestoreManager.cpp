/*
 * Answers access questions from a cached flag in the singleton or from the system's `access` call,
 * and runs the delayed news check. The flag and the news hooks are separate state, each behind its
 * own mutex. A rescan updates the flag first and then queues the check, which picks up the hooks
 * when it fires.
 */
#include "engine/shell-core/DiskAccessRestoreManager.h"

#include "platform/Dispatch.h"
#include "platform/SystemRoot.h"

#include <QtCore/QFile>

#include <unistd.h>

namespace purgo {
namespace {

struct NewsState
{
    std::mutex mutex;
    DiskAccessRestoreManager::NewsHooks hooks;
};

NewsState &newsState()
{
    static NewsState state;
    return state;
}

constexpr qint64 kNewsCheckDelayMs = 8000;

} // namespace

DiskAccessRestoreManager &DiskAccessRestoreManager::GetInstance()
{
    static DiskAccessRestoreManager manager;
    return manager;
}

void DiskAccessRestoreManager::setNewsHooks(NewsHooks hooks)
{
    std::lock_guard guard(newsState().mutex);
    newsState().hooks = std::move(hooks);
}

bool DiskAccessRestoreManager::hasNewsHooks()
{
    std::lock_guard guard(newsState().mutex);
    return bool(newsState().hooks.showAutomatically);
}

QString DiskAccessRestoreManager::getUserFolderPath()
{
    return platform::SystemRoot::home();
}

bool DiskAccessRestoreManager::isUserFolderAccessibleCachedValue() const
{
    std::lock_guard guard(m_mutex);
    return m_isUserFolderAccessibleCachedValue;
}

void DiskAccessRestoreManager::updateIsUserFolderAccessibleCachedValue()
{
    // Computed before the lock is taken, so the mutex is held just for the assignment.
    const bool accessible = isUserFolderAccessibleNotCachedValue();
    {
        std::lock_guard guard(m_mutex);
        m_isUserFolderAccessibleCachedValue = accessible;
    }
    // Each call queues its own check. The hooks are read when it fires, so hooks installed during
    // the 8 seconds still count.
    platform::DispatchQueue::main().asyncAfter(kNewsCheckDelayMs, [] {
        NewsHooks hooks;
        {
            // The hooks are copied and then called without the lock; a hook that called
            // `setNewsHooks` under this non-recursive mutex would deadlock.
            std::lock_guard guard(newsState().mutex);
            hooks = newsState().hooks;
        }
        if (hooks.isAutoShowOptionAllowToShow && hooks.isAutoShowOptionAllowToShow() && hooks.showAutomatically)
            hooks.showAutomatically();
    });
}

bool DiskAccessRestoreManager::isPathHasAccessMode(const std::optional<QString> &path, int mode)
{
    return path && !path->isEmpty() && ::access(QFile::encodeName(*path).constData(), mode) == 0;
}

bool DiskAccessRestoreManager::isURLHasAccessMode(const std::optional<QUrl> &url, int mode)
{
    // Only file URLs have a path to test, so an https URL gives false whatever the mode.
    if (!url || !url->isLocalFile())
        return false;
    return isPathHasAccessMode(url->toLocalFile(), mode);
}

bool DiskAccessRestoreManager::isDiskURLAccessible(const std::optional<QUrl> &url)
{
    return isURLHasAccessMode(url, R_OK);
}

QString DiskAccessRestoreManager::userDefaultKeyForPath(const std::optional<QString> &path)
{
    // An empty path gives the bare prefix, which differs from the "access_path:nil" of a missing
    // one.
    return QStringLiteral("access_path:") + (path ? *path : QStringLiteral("nil"));
}

void DiskAccessRestoreManager::resetForTesting()
{
    std::lock_guard guard(m_mutex);
    m_bAccessToAplications = false;
    m_isUserFolderAccessibleCachedValue = false;
}

} // namespace purgo
