#include "screens/bouncing-arrows/BouncingArrow.h"

namespace purgo {

// Each arrow is one bit of the stored set, so that the set can hold any combination.
static_assert((BouncingArrow::ScanResults | BouncingArrow::NoAppsForSearchQuery | BouncingArrow::NoRemainsFotSearchQuery
               | BouncingArrow::SelectApplication | BouncingArrow::SelectRemains
               | BouncingArrow::NoExtensionsForSearchQuery | BouncingArrow::NoDefaultApplicationsForSearchQuery)
              == 127);

} // namespace purgo
