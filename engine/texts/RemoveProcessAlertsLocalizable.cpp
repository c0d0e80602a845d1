// The members of RemoveProcessAlertsLocalizable that compute their arguments.
#include "engine/texts/RemoveProcessAlertsLocalizable.h"

namespace purgo {

// The bodies hand over the number of applications (its plural group chooses by it) and 1 when
// termination is offered (the English texts do not use it).

QString RemoveProcessAlertsLocalizable::closeToRemoveAlertBodyForCountOfApps(qint64 countOfApps, bool suggestTermination)
{
    return closeToRemoveAlertBody_flags(countOfApps, suggestTermination ? 1 : 0);
}

QString RemoveProcessAlertsLocalizable::closeToUpdateAlertBodyForCountOfApps(qint64 countOfApps, bool suggestTermination)
{
    return closeToUpdateAlertBody_flags(countOfApps, suggestTermination ? 1 : 0);
}

} // namespace purgo
