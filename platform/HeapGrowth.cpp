#include "platform/HeapGrowth.h"

#include "platform/Dispatch.h"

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

bool returnFreedMemory()
{
#if defined(__GLIBC__)
    return malloc_trim(0) == 1;
#else
    return false;
#endif
}

void returnFreedMemorySoon()
{
    DispatchQueue::global(QualityOfService::Background).async([] { (void)returnFreedMemory(); });
}

} // namespace purgo::platform
