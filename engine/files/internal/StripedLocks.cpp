/*
 * Folds an object's address into an index from 0 to 127, so unrelated objects may share one mutex.
 */
#include "engine/files/internal/StripedLocks.h"

#include <array>
#include <cstdint>

namespace purgo::internal {

std::mutex &stripedLock(const void *object)
{
    static std::array<std::mutex, 128> locks;
    const auto address = reinterpret_cast<std::uintptr_t>(object);
    return locks[(address >> 4 ^ address >> 12) % locks.size()];
}

} // namespace purgo::internal
