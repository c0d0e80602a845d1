/*
 * Hands one and the same predicate to the file layer and to the shared skip list, so both judge
 * application bundles alike.
 */
#include "engine/apps/ApplicationDirectoryHooks.h"

#include "engine/files/FileLayerServices.h"
#include "engine/files/SharedSkipList.h"
#include "foundation/utilities/ApplicationDirectoryUtils.h"

namespace purgo {

void installApplicationDirectoryUtils()
{
    FileLayerServices::setApplicationTest(&ApplicationDirectoryUtils::isApplicationAtPath);
    SharedSkipList::setApplicationTest(&ApplicationDirectoryUtils::isApplicationAtPath);
}

} // namespace purgo
