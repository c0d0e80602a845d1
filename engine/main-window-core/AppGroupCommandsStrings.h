#pragma once

#include <QtCore/QString>

namespace purgo {

/// The commands the menu-bar helper and the launch arguments use to open a screen of the main
/// window. The helper builds from the same sources, so both sides share these texts.
struct AppGroupCommandsStrings
{
    /// Prefix of the initial-section command; the decimal screen number follows.
    static QString initialSectionCommand() { return QStringLiteral("initialSection:"); }
    /// Groups the applications list by unused applications.
    static QString useUnusedAppsGroupingCommand() { return QStringLiteral("useUnusedGrouping"); }
    /// The user-info key of the helper's section request that carries the initial-section command.
    static QString customSelectionCommand() { return QStringLiteral("customSelection"); }
};

} // namespace purgo
