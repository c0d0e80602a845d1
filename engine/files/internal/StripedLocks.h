#pragma once

#include <mutex>

namespace purgo::internal {

/// One of a fixed set of mutexes, chosen by address, for objects too numerous to carry a lock
/// each (file items). Hold it only for a few plain reads or writes and never call out meanwhile.
[[nodiscard]] std::mutex &stripedLock(const void *object);

} // namespace purgo::internal
