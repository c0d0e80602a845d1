#include "apps/ApplicationDirectoryHooks.h"

#include "leftovers/files/FileLayerServices.h"
#include "leftovers/files/SharedSkipList.h"
#include "utilities/ApplicationDirectoryUtils.h"

namespace purgo {

void installApplicationDirectoryUtils()
{
    FileLayerServices::setApplicationTest(&ApplicationDirectoryUtils::isApplicationAtPath);
    SharedSkipList::setApplicationTest(&ApplicationDirectoryUtils::isApplicationAtPath);
}

} // namespace purgo
