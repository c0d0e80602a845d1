#pragma once

#include <functional>

namespace purgo::internal {

/// Runs `work` later on the main (GUI) thread, also when called on the main thread itself:
/// the call always returns before `work` runs.
void postToMain(std::function<void()> work);

} // namespace purgo::internal
