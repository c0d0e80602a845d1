/*
 * Writes the three gate arguments to the log at info level and returns without testing them, so
 * the caller goes on whatever year, system version or Control+Option choice it passes.
 */
#include "programs/purgo/delegate/AppTerminate.h"

#include <QtCore/QLoggingCategory>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcAppTerminate, "purgo.shell.terminate")

} // namespace

void AppTerminate::terminateWWDCUpdateYearToBeUpgraded(const QString &year, const QString &minUnsupportedVersion,
                                                       bool allowControlPlusOptionPassing)
{
    qCInfo(lcAppTerminate).noquote() << "compatibility gate: year" << year << "minimum unsupported system" << minUnsupportedVersion
                                     << "Control+Option passing" << allowControlPlusOptionPassing << "(nothing to check here)";
}

} // namespace purgo
