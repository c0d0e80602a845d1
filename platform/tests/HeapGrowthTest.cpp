#include "platform/HeapGrowth.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

using purgo::platform::kHeapGrowthBytes;
using purgo::platform::reserveHeapGrowth;
using purgo::platform::returnFreedMemory;

namespace {

// Under a sanitizer the program's blocks come from the sanitizer's own allocator, which the C
// library's settings do not steer (and which may still take them).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizerAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitizerAllocator = true;
#else
constexpr bool kSanitizerAllocator = false;
#endif
#else
constexpr bool kSanitizerAllocator = false;
#endif

// The main thread's heap ends at the program break: once the reserve is set, the heap takes the
// whole reserve from the system the first time it runs out, not just the block asked for.
TEST(HeapGrowthTest, TheHeapTakesTheWholeReserveWhenItRunsOut)
{
    if (kSanitizerAllocator || !reserveHeapGrowth())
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

/// The process's resident anonymous memory, in KiB (-1 when unknown).
long residentAnonymousKb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("RssAnon:", 0) == 0)
            return std::strtol(line.c_str() + 8, nullptr, 10);
    }
    return -1;
}

// Threads that built much and dropped most of it leave the pages resident in their arenas, held
// in place by the few blocks still in use; giving the freed memory back releases them, while the
// blocks still in use keep their contents.
TEST(HeapGrowthTest, FreedMemoryOfEndedThreadsGoesBack)
{
    constexpr int kThreads = 4;
    constexpr std::size_t kBlocks = 16 * 1024; // 1 KiB each: 16 MiB a thread
    std::vector<std::vector<char *>> kept(kThreads);
    const auto freeKept = [&kept] {
        for (std::vector<char *> &blocks : kept) {
            for (char *block : blocks)
                std::free(block);
            blocks.clear();
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&kept, t] {
            std::vector<char *> blocks;
            for (std::size_t i = 0; i < kBlocks; ++i) {
                blocks.push_back(static_cast<char *>(std::malloc(1024)));
                std::memset(blocks.back(), int('a' + t), 1024);
            }
            // One block in 64 stays: the arena cannot shrink from its top.
            for (std::size_t i = 0; i < kBlocks; ++i) {
                if (i % 64 == 63)
                    kept[std::size_t(t)].push_back(blocks[i]);
                else
                    std::free(blocks[i]);
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    const long before = residentAnonymousKb();
    if (before < 0) {
        freeKept();
        GTEST_SKIP() << "no resident memory figures here";
    }
    if (kSanitizerAllocator || !returnFreedMemory()) {
        freeKept();
        GTEST_SKIP() << "this process's allocator gives nothing back on request (another C library, or a sanitizer's allocator)";
    }
    const long after = residentAnonymousKb();
    // 4 × 16 MiB were written and 63/64 of it freed: most of that goes back.
    EXPECT_LE(after, before - 32 * 1024) << "before " << before << " KiB, after " << after << " KiB";
    for (int t = 0; t < kThreads; ++t) {
        for (char *block : kept[std::size_t(t)]) {
            EXPECT_EQ(block[0], char('a' + t));
            EXPECT_EQ(block[1023], char('a' + t));
        }
    }
    freeKept();
}

} // namespace
