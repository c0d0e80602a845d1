/*
 * Decides whether every dragged path stands for an application and hands the accepted ones to the
 * shared drag-and-drop manager. setPaths runs each path through acceptedPath, whose answer is the
 * path itself, the resolved target of a symbolic link, or an empty string that refuses the drop.
 * uninstallCollectedPaths later empties the stored list and passes it on. Link targets are also
 * tested through one process-wide PathAccessibility object that can be replaced.
 */
#include "engine/main-window-core/DropAppToUninstallModel.h"

#include "engine/main-window-core/DragAndDropManager.h"
#include "engine/files/PathsGenerator.h"
#include "platform/SystemRoot.h"
#include "platform/Trash.h"
#include "foundation/utilities/ApplicationDirectoryUtils.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace purgo {

namespace {

class SystemPathAccessibility final : public PathAccessibility
{
public:
    [[nodiscard]] bool isPathAccessible(const QString &path) const override
    {
        return !path.isEmpty() && ::access(QFile::encodeName(path).constData(), R_OK | X_OK) == 0;
    }
};

std::shared_ptr<const PathAccessibility> &sharedAccessibility()
{
    static std::shared_ptr<const PathAccessibility> accessibility = std::make_shared<SystemPathAccessibility>();
    return accessibility;
}

bool isAlias(const QString &path)
{
    // lstat describes the link itself; stat would follow it and report the target, so S_ISLNK
    // could not match.
    struct stat st{};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

/// The canonical form of a folder of ours, for comparing with canonical targets.
QString canonicalFolder(const QString &folder)
{
    // canonicalFilePath is empty for a folder that does not exist, and the given spelling is then
    // used instead.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? folder : canonical;
}

bool insideTree(const QString &path)
{
    using platform::SystemRoot;
    return SystemRoot::isInside(path, canonicalFolder(SystemRoot::root()))
        || SystemRoot::isInside(path, canonicalFolder(SystemRoot::home()));
}

bool inTrash(const QString &path)
{
    if (PathsGenerator::GetInstance().pathInTrash(path))
        return true;
    const platform::Result<QString> volumeTrash = platform::Trash::trashFolderFor(path);
    return volumeTrash && platform::SystemRoot::isStrictlyInside(path, canonicalFolder(*volumeTrash));
}

} // namespace

std::shared_ptr<const PathAccessibility> PathAccessibility::shared()
{
    return sharedAccessibility();
}

void PathAccessibility::setShared(std::shared_ptr<const PathAccessibility> accessibility)
{
    sharedAccessibility() = accessibility ? std::move(accessibility) : std::make_shared<SystemPathAccessibility>();
}

bool DropAppToUninstallModel::setPaths(const QStringList &paths)
{
    if (paths.isEmpty())
        return false;
    // Cleared before any item is checked, and filled only after the loop, so a refusal at the
    // third item does not leave the first two behind.
    m_paths.clear();
    QStringList accepted;
    for (const QString &path : paths) {
        QString application = acceptedPath(path);
        if (application.isEmpty())
            return false;
        accepted.append(std::move(application));
    }
    m_paths = std::move(accepted);
    return true;
}

bool DropAppToUninstallModel::uninstallCollectedPaths()
{
    // The member is emptied before the manager is called, so a second call without a new drop
    // hands over nothing.
    const QStringList collected = std::exchange(m_paths, {});
    if (const auto manager = DragAndDropManager::shared())
        manager->uninstallPaths(collected);
    return !collected.isEmpty();
}

QString DropAppToUninstallModel::acceptedPath(const QString &path) const
{
    if (ApplicationDirectoryUtils::isApplicationAtPath(path))
        return path;
    if (!m_keys.contains(IsAliasFileKey) || !isAlias(path))
        return {};
    const QString link = platform::SystemRoot::linkTarget(path);
    // Resolves any links left in the path and gives an empty string when the target does not
    // exist.
    const QString target = link.isEmpty() ? QString() : QFileInfo(link).canonicalFilePath();
    if (target.isEmpty() || !insideTree(target)) // dangling, looping or leading out of the tree
        return {};
    if (!ApplicationDirectoryUtils::isApplicationAtPath(target) || !PathAccessibility::shared()->isPathAccessible(target)
        || inTrash(target))
        return {};
    // The target is returned, not the link, so the uninstall request names the bundle.
    return target;
}

} // namespace purgo
