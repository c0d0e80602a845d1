#include "removal/engine/LockedFiles.h"

#include "app/texts/TextTable.h"
#include "removal/tasks/ScriptObjects.h"
#include "utilities/FileManagerUtils.h"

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

// ---------------------------------------------------------------------------------------------

namespace {
const texts::TextTable &proposePermanentRemoveTable()
{
    static const texts::TextTable table(QStringLiteral("ProposePermanentRemoveLocalizable"));
    return table;
}
} // namespace

QString ProposePermanentRemoveLocalizable::alertTitleWithItemsCount(qint64 count)
{
    return proposePermanentRemoveTable().format(QStringLiteral("AlertTitle"),
                                                QStringLiteral("Confirm removing %zd file(s) without moving to Trash"),
                                                {count});
}

QString ProposePermanentRemoveLocalizable::alertDescriptionWithItemsCount(qint64 count)
{
    return proposePermanentRemoveTable().format(
        QStringLiteral("AlertDescription"),
        QStringLiteral("%zd file(s) was(were) not moved to Trash due to some Trash issues.\nDo you confirm removal?"), {count});
}

QString ProposePermanentRemoveLocalizable::confirmButtonTitle()
{
    return proposePermanentRemoveTable().text(QStringLiteral("ConfirmButtonTitle"), QStringLiteral("Confirm"));
}

QString ProposePermanentRemoveLocalizable::cancelButtonTitle()
{
    return proposePermanentRemoveTable().text(QStringLiteral("CancelButtonTitle"), QStringLiteral("Cancel"));
}

} // namespace purgo
