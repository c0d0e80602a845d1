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

} // namespace purgo::platform
