#include "platform/HeapGrowth.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace purgo::platform {

bool reserveHeapGrowth()
{
#if defined(__GLIBC__)
    return mallopt(M_TOP_PAD, kHeapGrowthBytes) == 1;
#else
    return false;
#endif
}

} // namespace purgo::platform
