#include "platform/HeapGrowth.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include <unistd.h>

using purgo::platform::kHeapGrowthBytes;
using purgo::platform::reserveHeapGrowth;

namespace {

// The main thread's heap ends at the program break: once the reserve is set, the heap takes the
// whole reserve from the system the first time it runs out, not just the block asked for.
TEST(HeapGrowthTest, TheHeapTakesTheWholeReserveWhenItRunsOut)
{
    if (!reserveHeapGrowth())
        GTEST_SKIP() << "this process's allocator has no top pad to set (another C library, or a sanitizer's allocator)";
    std::vector<void *> blocks;
    const char *const before = static_cast<const char *>(sbrk(0));
    std::ptrdiff_t grown = 0;
    for (int i = 0; i < 64 * 1024 && grown == 0; ++i) {
        blocks.push_back(std::malloc(1024));
        grown = static_cast<const char *>(sbrk(0)) - before;
    }
    for (void *block : blocks)
        std::free(block);
    ASSERT_NE(grown, 0) << "64 MiB of small blocks never moved the program break";
    EXPECT_GE(grown, kHeapGrowthBytes);
}

} // namespace
