#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <memory>

namespace purgo {

class DependenciesTreeSeparator;

/// The dependency search of one separation, run against the engine on its working queue: the
/// knowledge base's domains and search rules, the aliases on the Desktop and in the application
/// folders, the records no rule used, and a second placement of what found no place.
class DepSource final
{
public:
    DepSource() = delete;

    static void FindAllDependenciesForSeparator(const std::shared_ptr<DependenciesTreeSeparator> &separator);
    /// The symbolic links directly in the user's "Desktop" folder; nothing when it cannot be listed.
    static void addDesktopAliasesForSeparator(DependenciesTreeSeparator &separator);
    /// The aliases the application search met in the application folders.
    static void addAliasesForSeparator(DependenciesTreeSeparator &separator);
    /// One alias: a link resolved to an application bundle goes with an item of the bundle's
    /// own path into the application's domain (group type 16); a broken one (17), or one to
    /// anything else, goes to the general placement.
    static void addAliasWithPath(const QString &path, const QUrl &desktopItemURL, DependenciesTreeSeparator &separator);
};

} // namespace purgo
