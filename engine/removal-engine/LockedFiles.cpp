#include "engine/removal-engine/LockedFiles.h"

#include "engine/removal-tasks/ScriptObjects.h"
#include "foundation/utilities/FileManagerUtils.h"

#include <memory>

namespace purgo {

void LockedFilesRemoveAlertManager::addAppDependencyItem(const UnifiedRemoveFileItem &item)
{
    addPath(item.getUnifiedRemoveFileItemPath());
}

void LockedFilesRemoveAlertManager::addPath(const QString &path)
{
    if (path.isEmpty() || m_lockedItemsSet.contains(path))
        return;
    // An attribute that cannot be read counts as not set.
    if (!FileManagerUtils::isFileLocked(path))
        return;
    m_lockedItemsSet.insert(path);
    m_lockedItems.append(path);
}

void LockedFilesRemoveAlertManager::appendUnlockScript(CompoundBashScript &script,
                                                       const std::function<void()> &completion) const
{
    if (!m_lockedItems.isEmpty())
        script.append(std::make_shared<UnlockSystemLockedFilesScript>(m_lockedItems));
    if (completion)
        completion();
}

} // namespace purgo
