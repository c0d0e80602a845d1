// The members of RemoveProcessAlertsLocalizable that compute their arguments.
#include "engine/texts/RemoveProcessAlertsLocalizable.h"

namespace purgo {

namespace {

/// The two values the alert bodies hand to the translations: 1 when the count is not 1, and 1
/// when termination is offered. The English texts use neither.
std::pair<qint64, qint64> closeRequestFlags(qint64 countOfApps, bool suggestTermination)
{
    return {countOfApps != 1 ? 1 : 0, suggestTermination ? 1 : 0};
}

} // namespace

QString RemoveProcessAlertsLocalizable::closeToRemoveAlertBodyForCountOfApps(qint64 countOfApps, bool suggestTermination)
{
    const auto [plural, termination] = closeRequestFlags(countOfApps, suggestTermination);
    return closeToRemoveAlertBody_flags(plural, termination);
}

QString RemoveProcessAlertsLocalizable::closeToUpdateAlertBodyForCountOfApps(qint64 countOfApps, bool suggestTermination)
{
    const auto [plural, termination] = closeRequestFlags(countOfApps, suggestTermination);
    return closeToUpdateAlertBody_flags(plural, termination);
}

} // namespace purgo
