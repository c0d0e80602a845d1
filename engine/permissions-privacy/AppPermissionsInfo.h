#pragma once

#include "engine/permissions-privacy/TCCManager.h"

#include <memory>

namespace purgo {

/// One application's permissions, split into general access and folder access. When
/// `foldersAccesses` holds `fullDiskAccess` it holds nothing else.
class AppPermissionsInfo final
{
public:
    AppPermissionsInfo(AppPermissionTypeSet generalAccesses, AppPermissionTypeSet foldersAccesses);

    /// The split of an application's kinds: the general ones, and either Full Disk Access alone
    /// or the folder kinds among them.
    [[nodiscard]] static std::shared_ptr<AppPermissionsInfo> fromPermissionTypes(const AppPermissionTypeSet &kinds);

    [[nodiscard]] const AppPermissionTypeSet &generalAccesses() const { return m_generalAccesses; }
    void setGeneralAccesses(const AppPermissionTypeSet &kinds) { m_generalAccesses = kinds; }
    [[nodiscard]] const AppPermissionTypeSet &foldersAccesses() const { return m_foldersAccesses; }
    void setFoldersAccesses(const AppPermissionTypeSet &kinds) { m_foldersAccesses = kinds; }
    [[nodiscard]] qint64 permissionsAmount() const { return m_generalAccesses.size() + m_foldersAccesses.size(); }

private:
    AppPermissionTypeSet m_generalAccesses;
    AppPermissionTypeSet m_foldersAccesses;
};

/// The permissions attached to an application item; empty when made.
class AppPermissionsItem final
{
public:
    AppPermissionsItem() = default;

    [[nodiscard]] std::shared_ptr<AppPermissionsInfo> permissions() const { return m_permissions; }
    void setPermissions(std::shared_ptr<AppPermissionsInfo> permissions) { m_permissions = std::move(permissions); }

private:
    std::shared_ptr<AppPermissionsInfo> m_permissions;
};

/// The info of a group of applications: the first child info with at least one permission,
/// replaced only by a later one with strictly more; null when no child has a permission.
[[nodiscard]] std::shared_ptr<AppPermissionsInfo>
largestPermissionsInfo(const QList<std::shared_ptr<AppPermissionsInfo>> &childInfos);

} // namespace purgo
