#pragma once

#include <QtCore/QLoggingCategory>

namespace purgo::internal {

/// The guarded-scans log category ("purgo.foundation.guard"); stands for the system log.
Q_DECLARE_LOGGING_CATEGORY(lcGuard)

} // namespace purgo::internal
