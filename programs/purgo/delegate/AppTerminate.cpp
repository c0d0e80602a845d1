#include "programs/purgo/delegate/AppTerminate.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QMutex>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcAppTerminate, "purgo.shell.terminate")

QMutex g_lock;
std::optional<AppTerminate::Call> g_lastCall; // Guarded by g_lock.

} // namespace

void AppTerminate::terminateWWDCUpdateYearToBeUpgraded(const QString &year, const QString &minUnsupportedVersion,
                                                       bool allowControlPlusOptionPassing)
{
    qCInfo(lcAppTerminate).noquote() << "compatibility gate: year" << year << "minimum unsupported system" << minUnsupportedVersion
                                     << "Control+Option passing" << allowControlPlusOptionPassing << "(nothing to check here)";
    const QMutexLocker lock(&g_lock);
    g_lastCall = Call{year, minUnsupportedVersion, allowControlPlusOptionPassing};
}

std::optional<AppTerminate::Call> AppTerminate::lastCall()
{
    const QMutexLocker lock(&g_lock);
    return g_lastCall;
}

} // namespace purgo
