#include "foundation/guard/internal/GuardLog.h"

namespace purgo::internal {

Q_LOGGING_CATEGORY(lcGuard, "purgo.foundation.guard")

} // namespace purgo::internal
