/*
 * Splits a flat set of permission kinds into general and folder access, and picks the largest info
 * of a group. The split makes a new object, while the pick hands back one of its inputs.
 */
#include "engine/permissions-privacy/AppPermissionsInfo.h"

namespace purgo {

AppPermissionsInfo::AppPermissionsInfo(AppPermissionTypeSet generalAccesses, AppPermissionTypeSet foldersAccesses)
    : m_generalAccesses(std::move(generalAccesses))
    , m_foldersAccesses(std::move(foldersAccesses))
{
}

std::shared_ptr<AppPermissionsInfo> AppPermissionsInfo::fromPermissionTypes(const AppPermissionTypeSet &kinds)
{
    AppPermissionTypeSet general;
    AppPermissionTypeSet folders;
    for (const AppPermissionType kind : kinds) {
        if (AppPermissionTypes::isFolderAccess(kind))
            folders.insert(kind);
        else
            general.insert(kind);
    }
    // Full Disk Access replaces the narrower folder kinds: {camera, downloads, fullDiskAccess}
    // gives general {camera} and folders {fullDiskAccess}, an amount of 2, not 3.
    if (folders.contains(AppPermissionType::fullDiskAccess))
        folders = {AppPermissionType::fullDiskAccess};
    return std::make_shared<AppPermissionsInfo>(std::move(general), std::move(folders));
}

std::shared_ptr<AppPermissionsInfo> largestPermissionsInfo(const QList<std::shared_ptr<AppPermissionsInfo>> &childInfos)
{
    std::shared_ptr<AppPermissionsInfo> largest;
    for (const auto &info : childInfos) {
        if (!info || info->permissionsAmount() < 1)
            continue;
        // With amounts 2, 3, 3 the second info wins, and the caller shares that child's object.
        if (!largest || info->permissionsAmount() > largest->permissionsAmount())
            largest = info;
    }
    return largest;
}

} // namespace purgo
