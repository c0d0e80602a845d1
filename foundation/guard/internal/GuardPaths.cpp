#include "foundation/guard/internal/GuardPaths.h"

#include "foundation/base/PathsManager.h"

namespace purgo::internal {

GuardPaths GuardPaths::current()
{
    const TQPathsManager &manager = TQPathsManager::shared();
    GuardPaths paths;
    paths.home = manager.homeURL();
    paths.applicationSupportFolder = manager.applicationFolderPathInApplicationSupport();
    paths.safeLogsFolder = manager.applicationSafeLogsFolder();
    paths.downloads = manager.systemDownloadsFolder();
    paths.desktop = manager.systemDesktopFolder();
    paths.documents = manager.systemDocumentsFolder();
    return paths;
}

} // namespace purgo::internal
