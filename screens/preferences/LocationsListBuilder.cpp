/*
 * Sorts scan locations by their source into the rows of a list: a folder goes to the top level or
 * into one shared group, which comes last. Each build asks the manager again and makes new folder
 * rows, while the group object stays and only gets new children.
 */
#include "screens/preferences/LocationsListBuilder.h"

#include "toolkit/ui-kit/views/SmallViews.h"
#include "engine/apps/ScanLocationManager.h"
#include "engine/files/PathsGenerator.h"
#include "foundation/preferences/PreferencesWCLocalizable.h"
#include "foundation/utilities/SystemUtilities.h"
#include "foundation/utilities/WorkspaceIcons.h"

namespace purgo {

// The icon and the shown name read `path` before it is moved away: members are initialised in the
// order the class declares them, so m_path must stay declared after both.
LocationPath::LocationPath(QString path)
    : m_icon(WorkspaceIcons::iconForFile(path)), m_name(DisplayPathUtility::convertPath(path)), m_path(std::move(path))
{
}

LocationsGroup::LocationsGroup(QString title, QList<LocationsItemPtr> children)
    : m_icon(namedImage(QStringLiteral("auto_folder"))), m_name(std::move(title)), m_children(std::move(children))
{
}

LocationsListBuilder::LocationsListBuilder(std::shared_ptr<ScanLocationManager> manager, std::function<QString()> homeDirectory)
    : m_manager(std::move(manager)), m_homeDirectory(std::move(homeDirectory)),
      m_group(std::make_shared<LocationsGroup>(PreferencesWCLocalizable::automaticallyAddedPathsGroupTitle(),
                                               QList<LocationsItemPtr>{}))
{
    if (!m_homeDirectory)
        m_homeDirectory = [] { return PathsGenerator().getHomeDirectory(); };
}

QList<LocationsItemPtr> LocationsListBuilder::buildItems() const
{
    const auto manager = m_manager ? m_manager : ScanLocationManager::shared();
    QList<LocationsItemPtr> topLevel;
    QList<LocationsItemPtr> grouped;
    for (const QString &path : manager->getLocations()) {
        auto item = std::make_shared<LocationPath>(path);
        switch (manager->sourceForLocation(path)) {
        case ScanLocationSource::defaultPath:
        case ScanLocationSource::user:
            topLevel.append(item);
            break;
        case ScanLocationSource::activeApp:
        case ScanLocationSource::searchInPath:
            grouped.append(item);
            break;
        }
    }
    if (!grouped.isEmpty()) {
        // Although buildItems is const, this changes the shared group, so a row list returned
        // earlier shows the new children too.
        m_group->setChildren(grouped);
        topLevel.append(m_group);
    }
    return topLevel;
}

} // namespace purgo
