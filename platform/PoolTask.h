#pragma once

#include <QtCore/QThreadPool>

#include <functional>

namespace purgo::platform {

/// Runs `task` on `pool`. The task is handed to the pool thread through a runnable that is built
/// completely before the pool sees it and taken over before anything of it is read there, so a
/// sanitizer build sees the hand-off that Qt's own (uninstrumented) locks make.
void startOnPool(QThreadPool &pool, std::function<void()> task);

} // namespace purgo::platform
