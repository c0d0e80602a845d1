#pragma once

namespace purgo::platform {

/// Lets the C library's allocator take memory from the system in large steps.
///
/// Each thread's arena otherwise grows one page at a time, and every step is a call that holds
/// the process's address-space lock for writing while the other threads' page faults wait: a
/// scan made some 18,000 of them. With a top pad of `kHeapGrowthBytes` an arena is made
/// writable that far ahead at once (address space only: pages cost memory when first touched),
/// and at most that much free memory stays at the top of an arena instead of going back.
///
/// Call once, at the top of main(), before the first thread starts. True when the allocator took
/// the setting (always false where the C library has no such setting).
bool reserveHeapGrowth();

inline constexpr int kHeapGrowthBytes = 16 * 1024 * 1024;

/// Gives the memory the allocator holds free back to the system, in every thread's arena.
///
/// Each thread allocates from an arena of its own, and memory one thread frees serves only the
/// threads that later allocate from that arena: after a step whose threads built and dropped
/// much (the separation's judgement of thousands of items), the freed pages stay resident, and
/// the next step's threads grow other arenas beside them. Called at the end of such a step, the
/// free pages go back (their address space stays; a page costs memory again when next used).
/// Takes a few milliseconds and locks each arena in turn, so it belongs at the end of a large
/// step, never in a loop. True when the allocator gave memory back.
bool returnFreedMemory();

/// As `returnFreedMemory`, on a thread of the pool, so that the caller does not wait for it.
void returnFreedMemorySoon();

} // namespace purgo::platform
