/*
 * Keeps one process-wide, two-way table between group types and group names. The table is filled
 * with its built-in rows on first use, and look-ups and registrations then work on it under a
 * single lock. The public functions call initDataIfNeeded before they lock, because it takes the
 * same non-recursive mutex itself.
 */
#include "engine/leftovers-engine/AppDependencyGroupName.h"

#include <QtCore/QHash>

#include <mutex>

namespace purgo {

namespace {

struct GroupNameTable
{
    std::mutex lock;
    bool filled = false;
    QHash<std::int32_t, QString> names;
    QHash<QString, std::int32_t> types;
};

GroupNameTable &groupNameTable()
{
    // A function-local static is initialised once, even when several threads arrive together.
    static GroupNameTable table;
    return table;
}

// The caller must hold table.lock. Both maps are written together, so type 11 finds "Logs" and
// "Logs" finds 11.
void registerUnlocked(GroupNameTable &table, std::int32_t type, const QString &name)
{
    table.names.insert(type, name);
    table.types.insert(name, type);
}

} // namespace

void AppDependencyGroupName::initDataIfNeeded()
{
    GroupNameTable &table = groupNameTable();
    std::lock_guard guard(table.lock);
    if (table.filled)
        return;
    // Set under the lock that also covers the filling below, so no other thread sees a half-filled
    // table.
    table.filled = true;
    const std::pair<std::int32_t, const char *> rows[] = {
        {Binaries, "Executables"},   {PrefPanes, "Preference Panes"},
        {KernelExtensions, "Kernel Extensions"}, {AppSupport, "Application Support"},
        {Plugins, "Plugins"},        {Shared, "Shared"},
        {Library, "Library"},        {Growl, "Growl"},
        {Caches, "Caches"},          {Containers, "Containers"},
        {Preferences, "Preferences"}, {Logs, "Logs"},
        {Cookies, "Cookies"},        {CrashReports, "Crash Reports"},
        {LoginItems, "Login Items"}, {DockIcon, "Dock Icon"},
        {DesktopAlias, "Aliases"},   {BrokenAlias, "Broken Alias"},
        {Uncertain, "Uncertain Ownership"},
        {Unknown, "Group not defined"},
    };
    for (const auto &[type, name] : rows)
        registerUnlocked(table, type, QString::fromLatin1(name));
}

void AppDependencyGroupName::registerGroupWithID(std::int32_t type, const QString &name)
{
    // The built-in rows go in first; otherwise a later first look-up would write them over the row
    // added here.
    initDataIfNeeded();
    GroupNameTable &table = groupNameTable();
    std::lock_guard guard(table.lock);
    registerUnlocked(table, type, name);
}

QString AppDependencyGroupName::GetUnknownGroupName()
{
    return QStringLiteral("Group not defined");
}

QString AppDependencyGroupName::GetBinariesGroupName()
{
    return QStringLiteral("Executables");
}

QString AppDependencyGroupName::GetNameByType(std::int32_t type)
{
    initDataIfNeeded();
    GroupNameTable &table = groupNameTable();
    std::lock_guard guard(table.lock);
    // Type 8 gives "Caches"; an unregistered type such as 99 gives "Group not defined".
    return table.names.value(type, GetUnknownGroupName());
}

std::int32_t AppDependencyGroupName::GetTypeByName(const QString &name)
{
    if (name.isNull())
        return Unknown;
    initDataIfNeeded();
    GroupNameTable &table = groupNameTable();
    std::lock_guard guard(table.lock);
    return table.types.value(name, Unknown);
}

} // namespace purgo
