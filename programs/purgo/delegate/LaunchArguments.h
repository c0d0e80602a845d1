#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

namespace purgo {

class LaunchArgumentsStorage;

/// The program's launch arguments, read once at its entry, every argument in order, the three
/// tests independent: one beginning with "appToBeRemovedPath:" hands what is left after removing
/// every "appToBeRemovedPath:" to `selectItemWithPath`; one beginning with "initialSection:"
/// stores the rest, as text, in `storage` (a later one replaces an earlier one); one beginning
/// with "useUnusedGrouping" turns the grouping by use on. Others are left to the application
/// loop.
///
///     readLaunchArguments(QCoreApplication::arguments(),
///                         [](const QString &path) { AutoSelectByDmgManager::shared()->selectItemWithPath(path); },
///                         *LaunchArgumentsStorage::shared());
void readLaunchArguments(const QStringList &arguments, const std::function<void(const QString &path)> &selectItemWithPath,
                         LaunchArgumentsStorage &storage);

} // namespace purgo
